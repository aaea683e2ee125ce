// The four-wide variant (SSE2, every x86-64 processor) and the dispatcher.
#include "solve/waves/airy/airy_sums.hpp"

#include "platform/system_info.hpp"
#include "solve/waves/vector_lanes4.hpp"

namespace tavik::waves {
namespace {

#include "solve/waves/airy/airy_sums_kernel.inc"

}  // namespace

// The kernel text is included inside an unnamed namespace, so this file's copy has internal
// linkage and stays separate from the copy built with AVX2 flags.
void airy_sums_4wide(unsigned what, const AiryLanes& lanes, float t, float x, float y, float z,
                     AirySums& out) {
  sum_quantities<Vec4>(what, lanes, t, x, y, z, out);
}

void airy_point_sums_4wide(unsigned what, const AiryLanes& lanes, float t, const float* x,
                           const float* y, const float* z, AiryPointSums& out) {
  sum_quantities_at_points<Vec4>(what, lanes, t, x, y, z, out);
}

int32_t airy_point_block() {
  // Uses the same processor test as the choice in airy_point_sums, so the number of points callers
  // supply matches the variant's width.
  return airy_sums_use_8wide() ? 8 : 4;
}

void airy_point_sums(unsigned what, const AiryLanes& lanes, float t, const float* x, const float* y,
                     const float* z, AiryPointSums& out) {
  // Picked on the first call and kept; initialisation of a local static is thread-safe, so that
  // call may come from a parallel loop.
  static const auto variant =
      airy_sums_use_8wide() ? &airy_point_sums_8wide : &airy_point_sums_4wide;
  variant(what, lanes, t, x, y, z, out);
}

bool airy_sums_use_8wide() {
  return platform::cpu_has_avx2_fma();
}

void airy_sums(unsigned what, const AiryLanes& lanes, float t, float x, float y, float z,
               AirySums& out) {
  static const auto variant = airy_sums_use_8wide() ? &airy_sums_8wide : &airy_sums_4wide;
  variant(what, lanes, t, x, y, z, out);
}

}  // namespace tavik::waves
