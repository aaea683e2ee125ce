// The eight-wide variant of the extreme wave's component sums: compiled for
// AVX2 and FMA (solve/waves/CMakeLists.txt), called only where the processor
// has both.
#include "solve/waves/extreme/extreme_wave_sums.hpp"
#include "solve/waves/vector_lanes8.hpp"

namespace tavik::waves {
namespace {

#include "solve/waves/extreme/extreme_wave_sums_kernel.inc"

}  // namespace

void xtr_sums_8wide(const XtrSumInput& in, XtrSums& s1, XtrSums* s2) {
  xtr_sums_over<Vec8>(in, s1, s2);
}

}  // namespace tavik::waves
