/*
 * Supplies the polynomials that carry complex amplitudes, and their time rates, from stored steps
 * to times between or just outside them. The construct function binds one of three interpolation
 * schemes and the two extrapolations to function pointers, which are then called with the same
 * object for its dt. In the interpolations x runs from 0 at y2 to 1 at y3, and s1 to s4 are time
 * derivatives.
 */
#include "solve/waves/swd/spectral_interpolation.hpp"

namespace tavik::waves::swd {
namespace {

// Quintic: values and derivatives at both ends, second derivatives from a
// fourth-order estimate over the neighbouring steps.
void interpolate_quintic(const SPECTRAL_INTERPOLATION& self, double x, cplx y1, cplx y2, cplx y3,
                         cplx y4, cplx s1, cplx s2, cplx s3, cplx s4, cplx& value, cplx& rate) {
  const double tau = self.dt;
  // b is half of tau squared times the estimated second derivative at y2. Below, c, e and d
  // multiply x to the powers 3, 4 and 5, so e comes before d.
  const cplx b = y1 - 2.0 * y2 + y3 + tau * (s1 - s3) / 4.0;
  const cplx c =
      -3.0 * y1 - 3.0 * y2 + 5.0 * y3 + y4 - tau * (3.0 * s1 + 23.0 * s2 + 13.0 * s3 + s4) / 4.0;
  const cplx e = 3.0 * y1 + 7.0 * y2 - 8.0 * y3 - 2.0 * y4 +
                 tau * (3.0 * s1 + 30.0 * s2 + 25.0 * s3 + 2.0 * s4) / 4.0;
  const cplx d = 3.0 * (y3 - y2) + (y4 - y1) - tau * (s1 + 11.0 * s2 + 11.0 * s3 + s4) / 4.0;
  value = y2 + x * (tau * s2 + x * (b + x * (c + x * (e + x * d))));
  // Differentiating by x gives a change per step, so all but s2 is divided by tau, which must not
  // be zero.
  rate = s2 + x * (2.0 * b + x * (3.0 * c + x * (4.0 * e + 5.0 * x * d))) / tau;
}

// Cubic Hermite over the interval's two ends.
void interpolate_cubic(const SPECTRAL_INTERPOLATION& self, double x, cplx /*y1*/, cplx y2, cplx y3,
                       cplx /*y4*/, cplx /*s1*/, cplx s2, cplx s3, cplx /*s4*/, cplx& value,
                       cplx& rate) {
  const double tau = self.dt;
  const cplx m = y3 - y2;
  const cplx a = tau * s2 - m;
  const cplx b = m - tau * s3;
  // u corrects the straight line from y2 to y3, and the factor x (1 - x) removes it at both ends.
  // With tau = 2, y2 = 0, y3 = 1 and zero slopes, x = 0.5 gives u = 0, value 0.5 and rate (1 +
  // 0.5) / 2 = 0.75.
  const cplx u = b * x + a * (1.0 - x);
  value = (1.0 - x) * y2 + x * y3 + x * (1.0 - x) * u;
  rate = (m + (b - a) * (x * (1.0 - x)) + (1.0 - 2.0 * x) * u) / tau;
}

// Degree 7: second and third derivatives at the ends from central
// differences of the stored derivatives.
void interpolate_septic(const SPECTRAL_INTERPOLATION& self, double x, cplx /*y1*/, cplx y2, cplx y3,
                        cplx /*y4*/, cplx s1, cplx s2, cplx s3, cplx s4, cplx& value, cplx& rate) {
  swd_interpolate_degree7(self.dt, x, y2, y3, s1, s2, s3, s4, self.single_differences, value, rate);
}

// The derivative extended linearly, the value by the trapezoidal rule.
void extrapolate_before(const SPECTRAL_INTERPOLATION& self, cplx y1, cplx /*y2*/, cplx /*y3*/,
                        cplx s1, cplx s2, cplx /*s3*/, cplx& value, cplx& rate) {
  // With dt = 0.5, s1 = 2 and s2 = 3 the rate is 1, and the value is y1 - 0.5 * (1 + 2) / 2 = y1 -
  // 0.75.
  rate = 2.0 * s1 - s2;
  value = y1 - self.dt * (3.0 * s1 - s2) / 2.0;
}

void extrapolate_after(const SPECTRAL_INTERPOLATION& self, cplx /*y1*/, cplx /*y2*/, cplx y3,
                       cplx /*s1*/, cplx s2, cplx s3, cplx& value, cplx& rate) {
  rate = 2.0 * s3 - s2;
  value = y3 + self.dt * (3.0 * s3 - s2) / 2.0;
}

}  // namespace

void swd_interpolate_degree7(double tau, double x, cplx y2, cplx y3, cplx s1, cplx s2, cplx s3,
                             cplx s4, bool single_differences, cplx& value, cplx& rate) {
  cplx dy, ds31, ds2;
  // Only these three differences are rounded to float32; the polynomial itself stays in float64.
  // Changing the precision here shifts the last digits of the results.
  if (single_differences) {
    using f = std::complex<float>;
    dy = cplx(f(y3) - f(y2));
    ds31 = cplx(f(s3) - f(s1));
    ds2 = cplx(f(s1) - 2.0f * f(s2) + f(s3));
  } else {
    dy = y3 - y2;
    ds31 = s3 - s1;
    ds2 = s1 - 2.0 * s2 + s3;
  }
  const cplx a2 = tau * ds31 / 4.0;
  const cplx a3 = tau * ds2 / 6.0;
  const cplx a4 = 35.0 * dy + tau * (22.0 * s1 - 241.0 * s2 - 214.0 * s3 + 13.0 * s4) / 12.0;
  const cplx a5 = -84.0 * dy + tau * (-4.0 * s1 + 47.0 * s2 + 44.0 * s3 - 3.0 * s4);
  const cplx a6 = 70.0 * dy + tau * (37.0 * s1 - 461.0 * s2 - 449.0 * s3 + 33.0 * s4) / 12.0;
  const cplx a7 = -20.0 * dy + tau * (65.0 * (s2 + s3) - 5.0 * (s1 + s4)) / 6.0;
  value = y2 + x * (tau * s2 + x * (a2 + x * (a3 + x * (a4 + x * (a5 + x * (a6 + x * a7))))));
  rate =
      s2 + x *
               (2.0 * a2 +
                x * (3.0 * a3 + x * (4.0 * a4 + x * (5.0 * a5 + x * (6.0 * a6 + 7.0 * x * a7))))) /
               tau;
}

void swd_quadratic_fill(std::span<std::complex<float>> dest,
                        std::span<const std::complex<float>> far,
                        std::span<const std::complex<float>> near,
                        std::span<const std::complex<float>> middle) {
  // The sources must be at least as long as dest, as nothing checks it. Values 1, 4, 9 at steps 1
  // to 3 give 9 + 3 (1 - 4) = 0 at step 0.
  for (size_t j = 0; j < dest.size(); ++j) dest[j] = swd_quadratic_fill(far[j], near[j], middle[j]);
}

void spectral_interpolation_construct(SPECTRAL_INTERPOLATION& self, int32_t ipol, double dt,
                                      int32_t& status) {
  // The reset also puts single_differences back to false, so it has to be set after this call.
  self = SPECTRAL_INTERPOLATION{};
  self.dt = dt;
  self.ipol = ipol;
  status = 0;
  switch (ipol) {
    case 0:
      self.interpolate = interpolate_quintic;
      break;
    case 1:
      self.interpolate = interpolate_cubic;
      break;
    case 2:
      self.interpolate = interpolate_septic;
      break;
    default:
      status = 1;
      return;
  }
  self.extrapolate_before = extrapolate_before;
  self.extrapolate_after = extrapolate_after;
}

}  // namespace tavik::waves::swd
