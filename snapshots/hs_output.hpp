#pragma once
// "<PREFIX>_HsOutPut": per snapshot the second load vectors of the Morison
// series (those the interface file does not carry) on the Morison elements
// and nodes, free format, for the load-transfer program.

#include <cstdint>
#include <string_view>

namespace tavik::snapshots {

// Opens "<prefix>_HsOutPut" on its unit as a result file of the run.
//   [out] ok: false when it cannot be opened (reported by the caller)
[[nodiscard]] bool open_hs_output(std::string_view prefix);

// The records of snapshot isnap; nothing without a Morison model. A failed
// write is "ERROR: Not able to write into file." and the error stop.
void write_hs_output(int32_t isnap);

}  // namespace tavik::snapshots
