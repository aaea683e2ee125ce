// The four-lane variant of the wave-field sums: compiled for AVX2 and FMA
// without contraction of products and sums (CMakeLists.txt), called only
// where the processor has both.
#include <algorithm>
#include <cmath>

#include "solve/waves/swd/spectral_wave_data_shape_6_impl_1.hpp"
#include "solve/waves/swd/swd_lanes.hpp"
#include "solve/waves/swd/swd_sums.hpp"

namespace tavik::waves::swd {
namespace {

#include "solve/waves/swd/swd_sums_kernel.inc"

}  // namespace

void long_crested_points_4wide(const LongCrestedView& v, int32_t n, const float* x, const float* y,
                               const float* z, const SwdBatch& out) {
  over_blocks<D4, 2>(n, x, y, z, [&](const LaneBlock<D4, 2>& in, int32_t first, int32_t count) {
    long_crested_block<D4, 2>(v, in, first, count, out);
  });
}

void long_crested_point_4wide(const LongCrestedView& v, float x, float y, float z,
                              const SwdBatch& out) {
  over_blocks<D4, 1>(1, &x, &y, &z, [&](const LaneBlock<D4, 1>& in, int32_t first, int32_t count) {
    long_crested_block<D4, 1>(v, in, first, count, out);
  });
}

void short_crested_points_4wide(const ShortCrestedView& v, int32_t n, const float* x,
                                const float* y, const float* z, const SwdBatch& out) {
  over_blocks<D4, 2>(n, x, y, z, [&](const LaneBlock<D4, 2>& in, int32_t first, int32_t count) {
    short_crested_block<D4, 2>(v, in, first, count, out);
  });
}

void short_crested_point_4wide(const ShortCrestedView& v, float x, float y, float z,
                               const SwdBatch& out) {
  over_blocks<D4, 1>(1, &x, &y, &z, [&](const LaneBlock<D4, 1>& in, int32_t first, int32_t count) {
    short_crested_block<D4, 1>(v, in, first, count, out);
  });
}

void components_points_4wide(const ComponentsView& v, int32_t n, const float* x, const float* y,
                             const float* z, const SwdBatch& out) {
  over_blocks<D4, 2>(n, x, y, z, [&](const LaneBlock<D4, 2>& in, int32_t first, int32_t count) {
    components_block<D4, 2>(v, in, first, count, out);
  });
}

void components_point_4wide(const ComponentsView& v, float x, float y, float z,
                            const SwdBatch& out) {
  over_blocks<D4, 1>(1, &x, &y, &z, [&](const LaneBlock<D4, 1>& in, int32_t first, int32_t count) {
    components_block<D4, 1>(v, in, first, count, out);
  });
}

}  // namespace tavik::waves::swd
