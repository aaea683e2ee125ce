/*
 * Answers the key impl with 1 and hands other keys to the shape-5 base.
 */
#include "solve/waves/swd/spectral_wave_data_shape_4_impl_1.hpp"

namespace tavik::waves::swd {

int32_t SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_1::get_int(std::string_view key) {
  if (swd_key_is(key, "impl")) return 1;
  return SPECTRAL_WAVE_DATA_SHAPE_5_IMPL_1::get_int(key);
}

}  // namespace tavik::waves::swd
