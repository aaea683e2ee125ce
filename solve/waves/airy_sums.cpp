// The four-wide variant (SSE2, every x86-64 processor) and the dispatcher.
#include "solve/waves/airy_sums.hpp"

#include <immintrin.h>
#include <sleef.h>

namespace tavik::waves {
namespace {

struct Vec4 {
  using T = __m128;
  static constexpr int32_t W = 4;
  static T load(const float* p) { return _mm_loadu_ps(p); }
  static void store(float* p, T a) { _mm_storeu_ps(p, a); }
  static T set1(float a) { return _mm_set1_ps(a); }
  static T zero() { return _mm_setzero_ps(); }
  static T add(T a, T b) { return _mm_add_ps(a, b); }
  static T sub(T a, T b) { return _mm_sub_ps(a, b); }
  static T mul(T a, T b) { return _mm_mul_ps(a, b); }
  static void sincos(T a, T& s, T& c) {
    const Sleef___m128_2 r = Sleef_sincosf4_u10(a);
    s = r.x;
    c = r.y;
  }
  static T exp(T a) { return Sleef_expf4_u10(a); }
  // The four partial sums, added at the end.
  static float hsum(T a) {
    alignas(16) float b[4];
    _mm_store_ps(b, a);
    return (b[0] + b[1]) + (b[2] + b[3]);
  }
};

#include "solve/waves/airy_sums_kernel.inc"

}  // namespace

void airy_sums_4wide(unsigned what, const AiryLanes& lanes, float t, float x, float y, float z,
                     AirySums& out) {
  sum_quantities<Vec4>(what, lanes, t, x, y, z, out);
}

void airy_point_sums_4wide(unsigned what, const AiryLanes& lanes, float t, const float* x,
                           const float* y, const float* z, AiryPointSums& out) {
  sum_quantities_at_points<Vec4>(what, lanes, t, x, y, z, out);
}

int32_t airy_point_block() {
  return airy_sums_use_8wide() ? 8 : 4;
}

void airy_point_sums(unsigned what, const AiryLanes& lanes, float t, const float* x, const float* y,
                     const float* z, AiryPointSums& out) {
  static const auto variant =
      airy_sums_use_8wide() ? &airy_point_sums_8wide : &airy_point_sums_4wide;
  variant(what, lanes, t, x, y, z, out);
}

bool airy_sums_use_8wide() {
  static const bool use = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return use;
}

void airy_sums(unsigned what, const AiryLanes& lanes, float t, float x, float y, float z,
               AirySums& out) {
  static const auto variant = airy_sums_use_8wide() ? &airy_sums_8wide : &airy_sums_4wide;
  variant(what, lanes, t, x, y, z, out);
}

}  // namespace tavik::waves
