// The eight-wide variant: compiled for AVX2 and FMA (solve/f2t/CMakeLists.txt),
// called only where the processor has both.
#include <cmath>

#include "solve/f2t/lf_cosine_sum.hpp"
#include "solve/waves/vector_lanes8.hpp"

namespace tavik::f2t {
namespace {

using waves::Vec8;
#include "solve/f2t/lf_cosine_sum_kernel.inc"

}  // namespace

void lf_cosine_accumulate_8wide(int32_t n, float* acc, const float* phase, const float* amp,
                                float shift, float a) {
  cosine_accumulate<Vec8>(n, acc, phase, amp, shift, a);
}

}  // namespace tavik::f2t
