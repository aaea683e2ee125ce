#pragma once
// Shape 4 on square grids (nx = ny = n, dkx = dky = dk): the current
// amplitudes in groups of the four components of one wave-number magnitude,
// so that the sums form one vertical factor per group.

#include <string>
#include <string_view>

#include "solve/waves/swd/spectral_wave_data_shape_4_impl_1.hpp"

namespace tavik::waves::swd {

class SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_2 : public SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_1 {
 public:
  SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_2() { grouped = true; }
  int32_t n = 0;
  int32_t nsum = 0;
  double dk = 0.0;

  int32_t get_int(std::string_view key) override;
  float get_real(std::string_view key) override;
  std::string class_name() const override { return "spectral_wave_data_shape_4_impl_2"; }

 protected:
  bool check_counts_read() override;
  bool check_spacings_read() override;
  bool apply_counts(const SwdOptions& options) override;
  void release_shape() override {
    SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_1::release_shape();
    n = nsum = 0;
  }
};

}  // namespace tavik::waves::swd
