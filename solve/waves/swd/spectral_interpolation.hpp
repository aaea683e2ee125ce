#pragma once
// Value and time derivative of complex amplitudes between stored time steps
// (three polynomial schemes), and the extrapolated step one step before the
// first or after the last of three steps.

#include <complex>
#include <cstdint>
#include <span>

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
  // Scheme 2 forms its differences of stored steps in float32 (the HOSM fields).
  bool single_differences = false;
  Interpolate interpolate = nullptr;
  Extrapolate extrapolate_before = nullptr;
  Extrapolate extrapolate_after = nullptr;
};

// status := 0, or 1 for an ipol other than 0, 1 or 2 (nothing bound).
void spectral_interpolation_construct(SPECTRAL_INTERPOLATION& self, int32_t ipol, double dt,
                                      int32_t& status);

// The degree-7 scheme over one interval (x from 0 at y2 to 1 at y3, step
// tau): with single_differences the differences y3 - y2, s3 - s1 and
// s1 - 2 s2 + s3 are formed in float32 from the stored float32 values,
// otherwise in float64.
void swd_interpolate_degree7(double tau, double x, cplx y2, cplx y3, cplx s1, cplx s2, cplx s3,
                             cplx s4, bool single_differences, cplx& value, cplx& rate);

// The step one before the first (or after the last) of three stored steps by
// the quadratic through them: far + 3 (near - middle), real and imaginary
// parts in float32. `near` is the stored step next to the filled one, `far`
// the one two steps away.
inline std::complex<float> swd_quadratic_fill(std::complex<float> far, std::complex<float> near,
                                              std::complex<float> middle) {
  const std::complex<float> d = near - middle;
  return far + 3.0f * d;
}
// The same for whole columns: dest[j] = far[j] + 3 (near[j] - middle[j]).
void swd_quadratic_fill(std::span<std::complex<float>> dest,
                        std::span<const std::complex<float>> far,
                        std::span<const std::complex<float>> near,
                        std::span<const std::complex<float>> middle);

}  // namespace tavik::waves::swd
