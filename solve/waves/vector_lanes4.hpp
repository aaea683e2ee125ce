#pragma once
// Four single-precision lanes (SSE2, every x86-64 processor) with SLEEF's
// 1.0-ULP sine, cosine, exponential and arc tangent, for the component sums of the wave
// models. Internal linkage: each translation unit keeps its own copy, apart
// from the eight-lane ones compiled for another instruction set.
#include <immintrin.h>
#include <sleef.h>

#include <cstdint>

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
  static T cos(T a) { return Sleef_cosf4_u10(a); }
  static T exp(T a) { return Sleef_expf4_u10(a); }
  static T atan2(T y, T x) { return Sleef_atan2f4_u10(y, x); }
  static T div(T a, T b) { return _mm_div_ps(a, b); }
  static T sqrt(T a) { return _mm_sqrt_ps(a); }
  static T max(T a, T b) { return _mm_max_ps(a, b); }
  static T min(T a, T b) { return _mm_min_ps(a, b); }
  static T abs(T a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a); }
  // a where b >= c, else 0.
  static T keep_at_least(T a, T b, T c) { return _mm_and_ps(_mm_cmpge_ps(b, c), a); }
  // a where b >= c, else otherwise.
  static T select_at_least(T a, T otherwise, T b, T c) {
    const T m = _mm_cmpge_ps(b, c);
    return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, otherwise));
  }
  // The four partial sums, added at the end.
  static float hsum(T a) {
    alignas(16) float b[4];
    _mm_store_ps(b, a);
    return (b[0] + b[1]) + (b[2] + b[3]);
  }
};

}  // namespace
}  // namespace tavik::waves
