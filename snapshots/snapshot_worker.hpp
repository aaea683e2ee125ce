#pragma once
// The whole snapshot job once the times are known: the run description, the
// interface file's definition cards, the Morison table, the series lined up,
// then per snapshot the picked records written as a load case, and the end
// card.

#include <cstdint>
#include <string>
#include <vector>

namespace tavik::snapshots {

// Code of a Morison element table whose beam elements cannot be walked (a
// segment count below 1, or segments past the table's end).
inline constexpr int32_t bad_morison_table_code = -1131;

// [in,out] FILE: the run's input file; its last four characters become
//          blanks (the run name remains)
// [in,out] TIME: the snapshot times (nsnap of them used); sorted when the
//          list is explicit and shorter than 10,000
// [out] code: 0 or the negative code of the first failure
void snapshot_worker(std::string& FILE, const std::string& PREFIX, std::vector<float>& TIME,
                     int32_t nsnap, float SC_LEN, float SC_MAS, int32_t NSTEP, int32_t print,
                     int32_t& code);

}  // namespace tavik::snapshots
