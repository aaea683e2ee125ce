#pragma once
// Eight single-precision lanes (AVX2) with SLEEF's 1.0-ULP sine, cosine and
// exponential, for the component sums of the wave models; only for
// translation units compiled for AVX2 and FMA and called where the
// processor has both. Internal linkage, as vector_lanes4.hpp.
#include <immintrin.h>
#include <sleef.h>

#include <cstdint>

namespace tavik::waves {
namespace {

struct Vec8 {
  using T = __m256;
  static constexpr int32_t W = 8;
  static T load(const float* p) { return _mm256_loadu_ps(p); }
  static void store(float* p, T a) { _mm256_storeu_ps(p, a); }
  static T set1(float a) { return _mm256_set1_ps(a); }
  static T zero() { return _mm256_setzero_ps(); }
  static T add(T a, T b) { return _mm256_add_ps(a, b); }
  static T sub(T a, T b) { return _mm256_sub_ps(a, b); }
  static T mul(T a, T b) { return _mm256_mul_ps(a, b); }
  static void sincos(T a, T& s, T& c) {
    const Sleef___m256_2 r = Sleef_sincosf8_u10avx2(a);
    s = r.x;
    c = r.y;
  }
  static T cos(T a) { return Sleef_cosf8_u10avx2(a); }
  static T exp(T a) { return Sleef_expf8_u10avx2(a); }
  static T atan2(T y, T x) { return Sleef_atan2f8_u10avx2(y, x); }
  static T div(T a, T b) { return _mm256_div_ps(a, b); }
  static T sqrt(T a) { return _mm256_sqrt_ps(a); }
  static T max(T a, T b) { return _mm256_max_ps(a, b); }
  static T min(T a, T b) { return _mm256_min_ps(a, b); }
  static T abs(T a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }
  // a where b >= c, else 0.
  static T keep_at_least(T a, T b, T c) {
    return _mm256_and_ps(_mm256_cmp_ps(b, c, _CMP_GE_OQ), a);
  }
  // a where b >= c, else otherwise.
  static T select_at_least(T a, T otherwise, T b, T c) {
    return _mm256_blendv_ps(otherwise, a, _mm256_cmp_ps(b, c, _CMP_GE_OQ));
  }
  // The eight partial sums, added pairwise at the end.
  static float hsum(T a) {
    alignas(32) float b[8];
    _mm256_store_ps(b, a);
    return ((b[0] + b[1]) + (b[2] + b[3])) + ((b[4] + b[5]) + (b[6] + b[7]));
  }
};

}  // namespace
}  // namespace tavik::waves
