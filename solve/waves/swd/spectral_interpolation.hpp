#pragma once
// Value and time derivative of complex amplitudes between stored time steps
// (three polynomial schemes), and the extrapolated step one step before the
// first or after the last of three steps.

#include <complex>
#include <cstdint>

namespace tavik::waves::swd {

using cplx = std::complex<double>;

struct SPECTRAL_INTERPOLATION {
  using Interpolate = void (*)(const SPECTRAL_INTERPOLATION&, double x, cplx y1, cplx y2, cplx y3,
                               cplx y4, cplx s1, cplx s2, cplx s3, cplx s4, cplx& value,
                               cplx& rate);
  using Extrapolate = void (*)(const SPECTRAL_INTERPOLATION&, cplx y1, cplx y2, cplx y3, cplx s1,
                               cplx s2, cplx s3, cplx& value, cplx& rate);
  int32_t ipol = 0;
  double dt = 0.0;
  Interpolate interpolate = nullptr;
  Extrapolate extrapolate_before = nullptr;
  Extrapolate extrapolate_after = nullptr;
};

// status := 0, or 1 for an ipol other than 0, 1 or 2 (nothing bound).
void spectral_interpolation_construct(SPECTRAL_INTERPOLATION& self, int32_t ipol, double dt,
                                      int32_t& status);

}  // namespace tavik::waves::swd
