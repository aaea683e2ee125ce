#pragma once
// Where the hydrodynamic results come from: the result type IRESTYP of the
// solver's run file in a time-domain run (RDSOLV), the snapshot times and
// scale factors of the snapshot file (RDSNAP, RDSCAL), and the input driver
// that hands over to the interface-file reader or to the reader of the
// solver's time series (RDHYDR).

#include <cstdint>
#include <string>
#include <string_view>

namespace tavik::stru {

// The solver's or the snapshot program's run file of a results prefix: the
// trimmed prefix with its last four characters replaced by file_name (the
// name alone for a prefix of fewer than four characters).
std::string run_file_name(std::string_view prefix, std::string_view file_name);

// PREFIX the results prefix (GRIPRE), ISWITCH 1 (the interface file or
// the time series; below 1 first the save file save_file through ADDF04,
// its MD data to MD-file c7), FROUDE out; IERR 0 or negative.
void RDHYDR(const std::string& PREFIX, int32_t ISWITCH, std::string_view extension, int32_t c31,
            int32_t c7, int32_t save_file, float& FROUDE, const std::string& run_prefix,
            int32_t& IERR);
void RDSOLV(std::string_view PREFIX, int32_t LUNIT);
void RDSCAL(std::string_view PREFIX);
void RDSNAP(std::string_view PREFIX);

}  // namespace tavik::stru
