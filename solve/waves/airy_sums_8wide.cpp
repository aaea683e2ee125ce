// The eight-wide variant of the Airy component sums: compiled for AVX2 and
// FMA (solve/CMakeLists.txt), called only where the processor has both.
#include <immintrin.h>
#include <sleef.h>

#include "solve/waves/airy_sums.hpp"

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
  static T exp(T a) { return Sleef_expf8_u10avx2(a); }
  // The eight partial sums, added pairwise at the end.
  static float hsum(T a) {
    alignas(32) float b[8];
    _mm256_store_ps(b, a);
    return ((b[0] + b[1]) + (b[2] + b[3])) + ((b[4] + b[5]) + (b[6] + b[7]));
  }
};

#include "solve/waves/airy_sums_kernel.inc"

}  // namespace

void airy_sums_8wide(unsigned what, const AiryLanes& lanes, float t, float x, float y, float z,
                     AirySums& out) {
  sum_quantities<Vec8>(what, lanes, t, x, y, z, out);
}

void airy_point_sums_8wide(unsigned what, const AiryLanes& lanes, float t, const float* x,
                           const float* y, const float* z, AiryPointSums& out) {
  sum_quantities_at_points<Vec8>(what, lanes, t, x, y, z, out);
}

}  // namespace tavik::waves
