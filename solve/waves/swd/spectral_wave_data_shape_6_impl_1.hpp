#pragma once
// A general set of linear harmonic components (file shape 6), each with its
// own amplitude, wave number, direction and phase, over infinite depth
// (d < 0) or one constant depth. The file is read whole at construction.

#include <complex>
#include <string>
#include <string_view>
#include <vector>

#include "solve/waves/swd/batch_point_slots.hpp"
#include "solve/waves/swd/spectral_wave_data.hpp"
#include "solve/waves/swd/swd_sums.hpp"

namespace tavik::waves::swd {

struct WAVE {
  double omega = 0, k = 0, kx = 0, ky = 0, amplitude = 0, phase = 0;
  double exp_m2kd = 0, cosh_norm = 0, tanh_kd = 0;
  std::complex<double> pot, pot_t, elev, elev_t;
};

class SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1
    : public BatchPointSlots<SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1, SPECTRAL_WAVE_DATA> {
 public:
  SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1() = default;
  SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1(const SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1&) = delete;
  SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1& operator=(const SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1&) = delete;
  // A constructor that failed with the file open leaves it to the object.
  ~SPECTRAL_WAVE_DATA_SHAPE_6_IMPL_1() override;
  void constructor(std::string_view file_name, float x0_in, float y0_in, float t0_in, float beta,
                   const SwdOptions& options = {});

  int32_t n = 0;
  bool same_direction = false;
  double d = 0.0;
  std::vector<WAVE> waves;

  void update_time(float t) override;
  float depth(float, float) const override { return static_cast<float>(d); }
  Vec3 bottom_normal(float, float) const override { return {0.0f, 0.0f, 1.0f}; }
  void evaluate_points(int32_t count, const float* x, const float* y, const float* z,
                       const SwdBatch& out) const override;
  // The quantities of `out` at one point, in one lane of the batch sums.
  void evaluate_point(float x, float y, float z, const SwdBatch& out) const {
    components_point(view(), x, y, z, out);
  }
  // What the component sums read of the object.
  ComponentsView view() const;
  void convergence(float x, float y, float z, std::string_view csv_file) override;
  void strip(float tmin, float tmax_new, std::string_view file_new) override;
  int32_t get_int(std::string_view key) override;
  float get_real(std::string_view key) override;
  void close() override;
  std::string class_name() const override { return "spectral_wave_data_shape_6_impl_1"; }
};

}  // namespace tavik::waves::swd
