// The eight-wide variant of the Airy component sums: compiled for AVX2 and
// FMA (solve/CMakeLists.txt), called only where the processor has both.
#include "solve/waves/airy/airy_sums.hpp"
#include "solve/waves/vector_lanes8.hpp"

namespace tavik::waves {
namespace {

#include "solve/waves/airy/airy_sums_kernel.inc"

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
