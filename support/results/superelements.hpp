#pragma once
// Superelement selection on addressable results files: the data groups of
// one superelement are listed in the pseudo group "PTAB", and the control
// area's "RESULTS" blocks map its reference to that list. On sequential
// slots the three routines do nothing and return 0.

#include <cstdint>

namespace tavik::support {

// CSEL73 selects superelement IREF on the input slot (0: the first, whose
// reference comes back). IFLAG 0, 7337, 7345, or -7324, -7325, -7334,
// -7337, -7346.
void CSEL73(int32_t& IREF, int32_t& IFLAG);
// PSEL73 registers the output slot's groups as superelement IREF. IFLAG 0,
// 7342, or -7314, -7315, -7318, -7324, -7344.
void PSEL73(int32_t IREF, int32_t& IFLAG);
// RSEL73 releases the groups of the current files. IFLAG 0, 1, -7311.
void RSEL73(int32_t& IFLAG);

}  // namespace tavik::support
