#pragma once
// Long-crested waves over infinite depth (file shape 1), components j = 0..n
// at wave numbers j * dk; and, derived from it, the same over a constant
// finite depth d (file shape 2).

#include <cmath>
#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "solve/waves/swd/batch_point_slots.hpp"
#include "solve/waves/swd/stepped_wave_data.hpp"
#include "solve/waves/swd/swd_sums.hpp"

namespace tavik::waves::swd {

class SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1
    : public BatchPointSlots<SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1, SteppedWaveData> {
 public:
  SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1() = default;
  void constructor(std::string_view file_name, float x0_in, float y0_in, float t0_in, float beta,
                   const SwdOptions& options = {}) {
    construct(file_name, x0_in, y0_in, t0_in, beta, options);
  }

  int32_t n = 0;
  int32_t nsumx = 0;
  double dk = 0.0;

  float depth(float x, float y) const override;
  Vec3 bottom_normal(float x, float y) const override;
  void evaluate_points(int32_t count, const float* x, const float* y, const float* z,
                       const SwdBatch& out) const override;
  // The quantities of `out` at one point, in one lane of the batch sums.
  void evaluate_point(float x, float y, float z, const SwdBatch& out) const {
    long_crested_point(view(), x, y, z, out);
  }
  // What the component sums read of the object.
  LongCrestedView view() const;

  int32_t get_int(std::string_view key) override;
  float get_real(std::string_view key) override;
  std::string class_name() const override { return "spectral_wave_data_shape_1_impl_1"; }
  void convergence(float x, float y, float z, std::string_view csv_file) override;

 protected:
  bool read_shape_part(SwdReader& reader) override;
  int64_t values_per_set() const override { return static_cast<int64_t>(n) + 1; }
  bool apply_counts(const SwdOptions& options) override;
  std::vector<int32_t> used_values() const override;
  void release_shape() override {
    n = 0;
    nsumx = 0;
    depth_mix.clear();
  }
  // Depth read after dk (shape 2); infinite depth here.
  virtual bool read_depth(SwdReader&) { return true; }
  virtual double depth_value() const { return -1.0; }
  // Per-component vertical factors: F for the potential-type sums, G for
  // those differentiated once in z.
  virtual bool finite_depth() const { return false; }
  double tanh_dkd_value = 0.0;
  std::vector<double> depth_mix;  // (1 + tanh(j dk d))/2, j = 1.. while tanh < 1
  bool stream_has_mean = true;

  // body(j, E^j, k_j, F, G) for j = 1..nsumx, E the phase of component 1.
  template <class Body>
  void sum_components(float x, float y, float z, Body&& body) const;
};

class SPECTRAL_WAVE_DATA_SHAPE_2_IMPL_1 : public SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1 {
 public:
  SPECTRAL_WAVE_DATA_SHAPE_2_IMPL_1() { stream_has_mean = false; }
  double d = 0.0;
  double tanh_dkd = 0.0;
  std::string class_name() const override { return "spectral_wave_data_shape_2_impl_1"; }
  float depth(float, float) const override { return static_cast<float>(d); }

 protected:
  bool read_depth(SwdReader& reader) override;
  double depth_value() const override { return d; }
  bool check_before_allocate() override;
  bool finite_depth() const override { return true; }
};

namespace detail {
constexpr double deep_water_margin = 2.220446049250313e-14;  // 100 * 2^-52

// exp(-i dk X) for the caller's point.
inline std::complex<double> phase_step(double x0, double cbeta, double sbeta, double dk, float x,
                                       float y) {
  const double big_x = x0 + x * cbeta + y * sbeta;
  const double a = -dk * big_x;
  return {std::cos(a), std::sin(a)};
}
}  // namespace detail

template <class Body>
void SPECTRAL_WAVE_DATA_SHAPE_1_IMPL_1::sum_components(float x, float y, float z,
                                                       Body&& body) const {
  const cplx e1 = detail::phase_step(x0, cbeta, sbeta, dk, x, y);
  const double zd = z;
  const bool taylor = zd > 0.0 && norder > 0;
  const double ez = std::exp(dk * zd);
  const bool finite = finite_depth();
  const double r1 = 1.0 / ez;
  cplx ej = 1.0;
  double kj = 0.0;
  double zj = 1.0;
  double dj = 1.0;
  double tj = 0.0;
  for (int32_t j = 1; j <= nsumx; ++j) {
    ej *= e1;
    kj += dk;
    double zf;
    if (taylor) {
      const double q = j * zd * dk;
      double term = 1.0;
      zf = 1.0;
      for (int32_t m = 1; m < norder; ++m) {
        term *= q / m;
        zf += term;
      }
    } else {
      zj *= ez;
      zf = zj;
    }
    double f = zf;
    double g = zf;
    if (finite) {
      tj = (tanh_dkd_value + tj) / (1.0 + tanh_dkd_value * tj);
      if (!(1.0 - tj < detail::deep_water_margin)) {
        dj *= r1;
        const double a = (1.0 + tj) * 0.5;
        const double b = 1.0 - a;
        f = a * zf + b * dj;
        g = a * zf - b * dj;
      }
    }
    body(j, ej, kj, f, g);
  }
}

}  // namespace tavik::waves::swd
