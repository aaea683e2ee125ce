// The four-wide variant of the extreme wave's component sums and the choice
// of the widest the processor runs.
#include "solve/waves/extreme/extreme_wave_sums.hpp"

#include "solve/waves/airy/airy_sums.hpp"
#include "solve/waves/vector_lanes4.hpp"

namespace tavik::waves {
namespace {

#include "solve/waves/extreme/extreme_wave_sums_kernel.inc"

}  // namespace

void xtr_sums(const XtrSumInput& in, XtrSums& s1, XtrSums* s2) {
  if (airy_sums_use_8wide())
    xtr_sums_8wide(in, s1, s2);
  else
    xtr_sums_over<Vec4>(in, s1, s2);
}

}  // namespace tavik::waves
