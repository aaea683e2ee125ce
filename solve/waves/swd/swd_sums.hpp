#pragma once
// The component sums of the wave-field evaluations over blocks of points,
// vectorised across the points in double precision: four lanes where the
// processor has AVX2 and FMA, two otherwise. A one-point evaluation runs
// the same arithmetic in one lane of the same variant, so the batch and the
// one-point forms give the same bits.

#include <complex>
#include <cstdint>

#include "solve/waves/swd/spectral_wave_data.hpp"

namespace tavik::waves::swd {

// What the long-crested sums read of a shape-1 or shape-2 object.
struct LongCrestedView {
  double x0 = 0, cbeta = 1, sbeta = 0, dk = 0, grav = 0, rho = 0;
  int32_t nsumx = 0, norder = 0;
  // Finite depth: (1 + tanh(j dk d))/2 of components j = 1..nmix; beyond
  // them tanh is 1 to the margin and the factors are plain exponentials.
  const double* depth_mix = nullptr;
  int32_t nmix = 0;
  bool finite = false;          // the depth factors of a constant finite depth
  bool stream_has_mean = true;  // the mean enters the stream function
  const std::complex<double>*c = nullptr, *ct = nullptr, *h = nullptr, *ht = nullptr;
};

// What the short-crested sums read of a shape-5 object.
struct ShortCrestedView {
  double x0 = 0, y0 = 0, cbeta = 1, sbeta = 0, dkx = 0, dky = 0, d = 0, grav = 0, rho = 0;
  int32_t ny = 0, nsumx = 0, nsumy = 0, norder = 0;
  // (1 + tanh(k d))/2 per pair, m fastest; negative: plain exponentials.
  const double* pair_mix = nullptr;
  const std::complex<double>*c = nullptr, *ct = nullptr, *h = nullptr, *ht = nullptr;
  // Square grid (nsumx = nsumy, dkx = dky): the sums run over groups of the
  // four components (i, +-j), (j, +-i) of one magnitude, one set of depth
  // factors per group.
  bool grouped = false;
};

struct WAVE;
// What the sums over general components read of a shape-6 object.
struct ComponentsView {
  double x0 = 0, y0 = 0, cbeta = 1, sbeta = 0, d = 0, grav = 0, rho = 0;
  int32_t n = 0, norder = 0;
  bool same_direction = false;
  const WAVE* waves = nullptr;
};

void long_crested_points(const LongCrestedView& v, int32_t n, const float* x, const float* y,
                         const float* z, const SwdBatch& out);
void long_crested_point(const LongCrestedView& v, float x, float y, float z, const SwdBatch& out);

void short_crested_points(const ShortCrestedView& v, int32_t n, const float* x, const float* y,
                          const float* z, const SwdBatch& out);
void short_crested_point(const ShortCrestedView& v, float x, float y, float z, const SwdBatch& out);
void components_points(const ComponentsView& v, int32_t n, const float* x, const float* y,
                       const float* z, const SwdBatch& out);
void components_point(const ComponentsView& v, float x, float y, float z, const SwdBatch& out);

// One quantity of a one-point slot of `self`, through its evaluate_point.
template <class R, class Self>
R swd_one_value(const Self& self, R* SwdBatch::*slot, float x, float y, float z) {
  R r{};
  SwdBatch b;
  b.*slot = &r;
  self.evaluate_point(x, y, z, b);
  return r;
}

// The instruction-set variants (the functions above pick one once).
void long_crested_points_2wide(const LongCrestedView& v, int32_t n, const float* x, const float* y,
                               const float* z, const SwdBatch& out);
void long_crested_point_2wide(const LongCrestedView& v, float x, float y, float z,
                              const SwdBatch& out);
void long_crested_points_4wide(const LongCrestedView& v, int32_t n, const float* x, const float* y,
                               const float* z, const SwdBatch& out);
void long_crested_point_4wide(const LongCrestedView& v, float x, float y, float z,
                              const SwdBatch& out);
void short_crested_points_2wide(const ShortCrestedView& v, int32_t n, const float* x,
                                const float* y, const float* z, const SwdBatch& out);
void short_crested_point_2wide(const ShortCrestedView& v, float x, float y, float z,
                               const SwdBatch& out);
void short_crested_points_4wide(const ShortCrestedView& v, int32_t n, const float* x,
                                const float* y, const float* z, const SwdBatch& out);
void short_crested_point_4wide(const ShortCrestedView& v, float x, float y, float z,
                               const SwdBatch& out);
void components_points_2wide(const ComponentsView& v, int32_t n, const float* x, const float* y,
                             const float* z, const SwdBatch& out);
void components_point_2wide(const ComponentsView& v, float x, float y, float z,
                            const SwdBatch& out);
void components_points_4wide(const ComponentsView& v, int32_t n, const float* x, const float* y,
                             const float* z, const SwdBatch& out);
void components_point_4wide(const ComponentsView& v, float x, float y, float z,
                            const SwdBatch& out);
// True when the four-lane variant runs on this processor.
bool swd_sums_use_4wide();

}  // namespace tavik::waves::swd
