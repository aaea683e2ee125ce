#pragma once
// Double-precision lanes for the wave-field sums over many points: two
// lanes (SSE2, every x86-64 processor) or four (AVX2, only in translation
// units compiled for it), with SLEEF's 3.5-ULP sine and cosine and 1.0-ULP
// exponential (far below the float32 results).
// Internal linkage: each translation unit keeps its own copy.
#include <immintrin.h>
#include <sleef.h>

#include <cstdint>

namespace tavik::waves::swd {
namespace {

struct D2 {
  using T = __m128d;
  static constexpr int32_t W = 2;
  static T load(const double* p) { return _mm_load_pd(p); }
  static void store(double* p, T a) { _mm_store_pd(p, a); }
  static T set1(double a) { return _mm_set1_pd(a); }
  static T add(T a, T b) { return _mm_add_pd(a, b); }
  static T sub(T a, T b) { return _mm_sub_pd(a, b); }
  static T mul(T a, T b) { return _mm_mul_pd(a, b); }
  static T div(T a, T b) { return _mm_div_pd(a, b); }
  static T sqrt(T a) { return _mm_sqrt_pd(a); }
  // Rounded to single precision and widened again.
  static T round_float(T a) { return _mm_cvtps_pd(_mm_cvtpd_ps(a)); }
  static T positive(T a) { return _mm_cmpgt_pd(a, _mm_setzero_pd()); }
  static bool any(T mask) { return _mm_movemask_pd(mask) != 0; }
  static T select(T mask, T yes, T no) {
    return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no));
  }
  static T min(T a, T b) { return _mm_min_pd(a, b); }
  static void sincos(T a, T& s, T& c) {
    const Sleef___m128d_2 r = Sleef_sincosd2_u35sse2(a);
    s = r.x;
    c = r.y;
  }
  static T exp(T a) { return Sleef_expd2_u10sse2(a); }
};

#ifdef __AVX2__
struct D4 {
  using T = __m256d;
  static constexpr int32_t W = 4;
  static T load(const double* p) { return _mm256_load_pd(p); }
  static void store(double* p, T a) { _mm256_store_pd(p, a); }
  static T set1(double a) { return _mm256_set1_pd(a); }
  static T add(T a, T b) { return _mm256_add_pd(a, b); }
  static T sub(T a, T b) { return _mm256_sub_pd(a, b); }
  static T mul(T a, T b) { return _mm256_mul_pd(a, b); }
  static T div(T a, T b) { return _mm256_div_pd(a, b); }
  static T sqrt(T a) { return _mm256_sqrt_pd(a); }
  static T round_float(T a) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(a)); }
  static T positive(T a) { return _mm256_cmp_pd(a, _mm256_setzero_pd(), _CMP_GT_OQ); }
  static bool any(T mask) { return _mm256_movemask_pd(mask) != 0; }
  static T select(T mask, T yes, T no) { return _mm256_blendv_pd(no, yes, mask); }
  static T min(T a, T b) { return _mm256_min_pd(a, b); }
  static void sincos(T a, T& s, T& c) {
    const Sleef___m256d_2 r = Sleef_sincosd4_u35avx2(a);
    s = r.x;
    c = r.y;
  }
  static T exp(T a) { return Sleef_expd4_u10avx2(a); }
};
#endif

}  // namespace
}  // namespace tavik::waves::swd
