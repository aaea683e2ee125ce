// The two-lane variant of the wave-field sums (SSE2, every x86-64
// processor) and the choice between the variants.
#include "solve/waves/swd/swd_sums.hpp"

#include <algorithm>
#include <cmath>

#include "platform/system_info.hpp"
#include "solve/waves/swd/spectral_wave_data_shape_6_impl_1.hpp"
#include "solve/waves/swd/swd_lanes.hpp"

namespace tavik::waves::swd {
namespace {

#include "solve/waves/swd/swd_sums_kernel.inc"

}  // namespace

void long_crested_points_2wide(const LongCrestedView& v, int32_t n, const float* x, const float* y,
                               const float* z, const SwdBatch& out) {
  over_blocks<D2, 4>(n, x, y, z, [&](const LaneBlock<D2, 4>& in, int32_t first, int32_t count) {
    long_crested_block<D2, 4>(v, in, first, count, out);
  });
}

void long_crested_point_2wide(const LongCrestedView& v, float x, float y, float z,
                              const SwdBatch& out) {
  over_blocks<D2, 1>(1, &x, &y, &z, [&](const LaneBlock<D2, 1>& in, int32_t first, int32_t count) {
    long_crested_block<D2, 1>(v, in, first, count, out);
  });
}

void short_crested_points_2wide(const ShortCrestedView& v, int32_t n, const float* x,
                                const float* y, const float* z, const SwdBatch& out) {
  over_blocks<D2, 4>(n, x, y, z, [&](const LaneBlock<D2, 4>& in, int32_t first, int32_t count) {
    short_crested_block<D2, 4>(v, in, first, count, out);
  });
}

void short_crested_point_2wide(const ShortCrestedView& v, float x, float y, float z,
                               const SwdBatch& out) {
  over_blocks<D2, 1>(1, &x, &y, &z, [&](const LaneBlock<D2, 1>& in, int32_t first, int32_t count) {
    short_crested_block<D2, 1>(v, in, first, count, out);
  });
}

void components_points_2wide(const ComponentsView& v, int32_t n, const float* x, const float* y,
                             const float* z, const SwdBatch& out) {
  over_blocks<D2, 4>(n, x, y, z, [&](const LaneBlock<D2, 4>& in, int32_t first, int32_t count) {
    components_block<D2, 4>(v, in, first, count, out);
  });
}

void components_point_2wide(const ComponentsView& v, float x, float y, float z,
                            const SwdBatch& out) {
  over_blocks<D2, 1>(1, &x, &y, &z, [&](const LaneBlock<D2, 1>& in, int32_t first, int32_t count) {
    components_block<D2, 1>(v, in, first, count, out);
  });
}

bool swd_sums_use_4wide() {
  return platform::cpu_has_avx2_fma();
}

void long_crested_points(const LongCrestedView& v, int32_t n, const float* x, const float* y,
                         const float* z, const SwdBatch& out) {
  static const auto variant =
      swd_sums_use_4wide() ? &long_crested_points_4wide : &long_crested_points_2wide;
  variant(v, n, x, y, z, out);
}

void long_crested_point(const LongCrestedView& v, float x, float y, float z, const SwdBatch& out) {
  static const auto variant =
      swd_sums_use_4wide() ? &long_crested_point_4wide : &long_crested_point_2wide;
  variant(v, x, y, z, out);
}

void short_crested_points(const ShortCrestedView& v, int32_t n, const float* x, const float* y,
                          const float* z, const SwdBatch& out) {
  static const auto variant =
      swd_sums_use_4wide() ? &short_crested_points_4wide : &short_crested_points_2wide;
  variant(v, n, x, y, z, out);
}

void short_crested_point(const ShortCrestedView& v, float x, float y, float z,
                         const SwdBatch& out) {
  static const auto variant =
      swd_sums_use_4wide() ? &short_crested_point_4wide : &short_crested_point_2wide;
  variant(v, x, y, z, out);
}

void components_points(const ComponentsView& v, int32_t n, const float* x, const float* y,
                       const float* z, const SwdBatch& out) {
  static const auto variant =
      swd_sums_use_4wide() ? &components_points_4wide : &components_points_2wide;
  variant(v, n, x, y, z, out);
}

void components_point(const ComponentsView& v, float x, float y, float z, const SwdBatch& out) {
  static const auto variant =
      swd_sums_use_4wide() ? &components_point_4wide : &components_point_2wide;
  variant(v, x, y, z, out);
}

}  // namespace tavik::waves::swd
