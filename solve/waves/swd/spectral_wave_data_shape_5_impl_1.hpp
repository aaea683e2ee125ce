#pragma once
// Short-crested waves over a constant depth d (file shape 5): components
// (jx, jy), jx = 0..nx, jy = -ny..ny, wave vectors (jx dkx, jy dky). The
// same grid over infinite depth (shape 4) derives from it; on a square grid
// the sums may run over groups of the four components (i, +-j), (j, +-i)
// that share one wave-number magnitude, one vertical factor per group.

#include <array>
#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "solve/waves/swd/batch_point_slots.hpp"
#include "solve/waves/swd/stepped_wave_data.hpp"
#include "solve/waves/swd/swd_sums.hpp"

namespace tavik::waves::swd {

class SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1
    : public BatchPointSlots<SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1, SteppedWaveData> {
 public:
  void constructor(std::string_view file_name, float x0_in, float y0_in, float t0_in, float beta,
                   const SwdOptions& options = {}) {
    window.parallel = false;  // this shape runs its loops on the calling thread
    construct(file_name, x0_in, y0_in, t0_in, beta, options);
    window.mean_index = index(0, 0);
  }

  int32_t nx = 0;
  int32_t ny = 0;
  int32_t nsumx = 0;
  int32_t nsumy = 0;
  double dkx = 0.0;
  double dky = 0.0;
  double d = 0.0;
  // (1 + tanh(k d))/2 per used pair (jx, m), m = 0..nsumy fastest; -1 where
  // tanh(k d) is 1 to the margin (plain exponential factors).
  std::vector<double> pair_mix;

  float stream_function(float, float, float) const override { return 0.0f; }
  float depth(float, float) const override { return static_cast<float>(d); }
  Vec3 bottom_normal(float, float) const override { return {0.0f, 0.0f, 1.0f}; }
  void evaluate_points(int32_t count, const float* x, const float* y, const float* z,
                       const SwdBatch& out) const override;
  // The quantities of `out` at one point, in one lane of the batch sums.
  void evaluate_point(float x, float y, float z, const SwdBatch& out) const {
    short_crested_point(view(), x, y, z, out);
  }
  // What the component sums read of the object.
  ShortCrestedView view() const;
  int32_t get_int(std::string_view key) override;
  float get_real(std::string_view key) override;
  std::string class_name() const override { return "spectral_wave_data_shape_5_impl_1"; }
  void convergence(float x, float y, float z, std::string_view csv_file) override;
  void update_time(float t) override;

 protected:
  // Infinite depth: no depth in the header, d = -1 and the vertical factor
  // exp(k z) for the potential and its z derivative alike.
  bool deep = false;
  // Sums over groups of four (square grids, nsumx = nsumy): group (i, j),
  // 0 <= j <= i <= nsumx, at [i (i + 1) / 2 + j] holds the current amplitudes
  // of (i, +j), (i, -j), (j, +i), (j, -i); a component that would repeat
  // another is 0 there.
  bool grouped = false;
  std::vector<std::array<std::complex<double>, 4>> group_cur[4];
  // A shape's check right after the counts and right after the spacings.
  virtual bool check_counts_read() { return true; }
  virtual bool check_spacings_read() { return true; }
  bool read_shape_part(SwdReader& reader) override;
  int64_t values_per_set() const override {
    return (static_cast<int64_t>(nx) + 1) * (2 * static_cast<int64_t>(ny) + 1);
  }
  bool apply_counts(const SwdOptions& options) override;
  bool check_before_allocate() override;
  std::vector<int32_t> used_values() const override;
  void release_shape() override;

 private:
  int32_t index(int32_t jx, int32_t jy) const { return jx * (2 * ny + 1) + jy + ny; }
  void regroup();
  // body(kx, ky, k, F, G, amps) per pair of components (kx, +-ky) of one
  // magnitude k, amps(set) giving (P, Q) = ((a+ Ey + a- conj(Ey)) Ex,
  // (a+ Ey - a- conj(Ey)) Ex); row(index) after each jx, or after each
  // group index i when grouped.
  template <class Body, class Row>
  void each_pair(float x, float y, float z, bool depth_factors, Body&& body, Row&& row) const;
  // body(P, Q, kx, ky, k, F, G) per component pair of set `set`.
  template <class Body>
  void sum_pairs(int set, float x, float y, float z, bool depth_factors, Body&& body) const;
};

}  // namespace tavik::waves::swd
