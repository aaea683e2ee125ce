/*
 * Narrows the shape-5 grid to a square one, so that the grouped sums can share one count and one
 * spacing. The two header checks run between the reads of the base's read_shape_part and fill n
 * and dk; apply_counts then needs n to settle the summed count.
 */
#include "solve/waves/swd/spectral_wave_data_shape_4_impl_2.hpp"

#include <cfloat>
#include <cmath>

namespace tavik::waves::swd {

bool SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_2::check_counts_read() {
  if (nx != ny) {
    error.swd_error_set(routine("constructor"), 1003,
                        {"SWD file: " + trimmed_file(),
                         "Number of spectral components in x and y direction should be identical "
                         "using this implementation",
                         "nx, ny = " + swd_int(nx) + ", " + swd_int(ny)});
    return false;
  }
  n = nx;
  return true;
}

bool SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_2::check_spacings_read() {
  const float fx = static_cast<float>(dkx), fy = static_cast<float>(dky);
  // The limit is an absolute difference in float precision: 0.0100000 against 0.0100001 passes,
  // 0.01 against 0.0101 fails.
  if (std::fabs(fx - fy) > 1.1920929e-7f) {
    error.swd_error_set(
        routine("constructor"), 1003,
        {"SWD file: " + trimmed_file(), "dkx and dky should be identical using this implementation",
         "dkx, dky = " + swd_real(dkx, 10) + ", " + swd_real(dky, 10)});
    return false;
  }
  // One spacing serves both directions.
  dk = dkx;
  dky = dkx;
  return true;
}

bool SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_2::apply_counts(const SwdOptions& o) {
  // An absent or negative nsumx selects all n components; nsumy in the options is not read.
  if (o.nsumx && *o.nsumx >= 0) {
    if (*o.nsumx > n) {
      error.swd_error_set(routine("constructor"), 1004,
                          {"Input file: " + trimmed_file(),
                           "Number of spectral components in SWD file (x-dir) = " + swd_int(n),
                           "Number of requested spectral components   = " + swd_int(*o.nsumx)});
      return false;
    }
    nsum = *o.nsumx;
  } else {
    nsum = n;
  }
  // regroup sizes its triangle by nsumx and reads jy up to the same number, so both counts must
  // agree.
  nsumx = nsumy = nsum;
  return true;
}

int32_t SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_2::get_int(std::string_view key) {
  if (swd_key_is(key, "impl")) return 2;
  if (swd_key_is(key, "n")) return n;
  return SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_1::get_int(key);
}

float SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_2::get_real(std::string_view key) {
  if (swd_key_is(key, "dk")) return static_cast<float>(dk);
  return SPECTRAL_WAVE_DATA_SHAPE_4_IMPL_1::get_real(key);
}

}  // namespace tavik::waves::swd
