#pragma once
// The report of the numeric model: the parameters of the single-precision
// real, of the integers and of 9 * 10**k in 32-bit arithmetic, written with
// the runtime's formatter.

#include <cstdint>

#include "runtime/io_status.hpp"

namespace tavik::support {

// Writes the report to unit IUNIT; the first failed write is returned.
[[nodiscard]] rt::IoStatus PRMACH(int32_t IUNIT);

}  // namespace tavik::support
