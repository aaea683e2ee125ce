#pragma once
// Short-crested waves over infinite depth (file shape 4): the grid of
// components (jx, jy), jx = 0..nx, jy = -ny..ny, of shape 5 without a depth;
// the vertical factor is exp(k z).

#include <string>
#include <string_view>

#include "solve/waves/swd/spectral_wave_data_shape_5_impl_1.hpp"

namespace tavik::waves::swd {

class SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_1 : public SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1 {
 public:
  SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_1() { deep = true; }
  int32_t get_int(std::string_view key) override;
  std::string class_name() const override { return "spectral_wave_data_shape_4_impl_1"; }
};

}  // namespace tavik::waves::swd
