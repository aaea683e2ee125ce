// The four-wide variant (SSE2, every x86-64 processor) and the dispatcher.
#include "solve/f2t/lf_cosine_sum.hpp"

#include <cmath>

#include "platform/system_info.hpp"
#include "solve/waves/vector_lanes4.hpp"

namespace tavik::f2t {
namespace {

using waves::Vec4;
#include "solve/f2t/lf_cosine_sum_kernel.inc"

}  // namespace

void lf_cosine_accumulate_4wide(int32_t n, float* acc, const float* phase, const float* amp,
                                float shift, float a) {
  cosine_accumulate<Vec4>(n, acc, phase, amp, shift, a);
}

void lf_cosine_accumulate(int32_t n, float* acc, const float* phase, const float* amp, float shift,
                          float a) {
  static const auto variant =
      platform::cpu_has_avx2_fma() ? &lf_cosine_accumulate_8wide : &lf_cosine_accumulate_4wide;
  variant(n, acc, phase, amp, shift, a);
}

}  // namespace tavik::f2t
