#pragma once
// Michell's thin-ship wave resistance (Michell 1898) of a hull held at the
// speed U in calm deep water, from its half-breadth y = f(x, z) (x forward,
// z downward from the still waterline):
//
//   R_w = (4 rho g^2 / (pi U^2)) int_1^inf (I^2 + J^2) lambda^2 / sqrt(lambda^2 - 1) dlambda,
//   I + i J = int int f_x(x, z) exp(-k0 lambda^2 z) exp(i k0 lambda x) dx dz,  k0 = g / U^2,
//
// lambda being the secant of the angle between a wave's crest normal and the
// course. The lambda integral is ours: near lambda = 1, lambda = cosh u takes
// away the inverse square root (dlambda / sqrt(lambda^2 - 1) = du); beyond,
// Gauss-Legendre panels a fraction of the kernel's oscillation long (its
// period in lambda is 2 pi / (k0 L)) out to a lambda where the integrand,
// falling as lambda^-4, leaves a tail below 1e-6 of the whole.

#include <cmath>
#include <functional>
#include <numbers>
#include <utility>

namespace tavik::solve::test {

// Gauss-Legendre nodes and weights of order 16 on [-1, 1] (the positive half).
inline constexpr double michell_gauss_x[8] = {
    0.0950125098376374, 0.2816035507792589, 0.4580167776572274, 0.6178762444026438,
    0.7554044083550030, 0.8656312023878318, 0.9445750230732326, 0.9894009349916499};
inline constexpr double michell_gauss_w[8] = {
    0.1894506104550685, 0.1826034150449236, 0.1691565193950025, 0.1495959888165767,
    0.1246289712555339, 0.0951585116824928, 0.0622535239386479, 0.0271524594117541};

// int_a^b g(t) dt by 16-point Gauss-Legendre on n equal panels.
inline double michell_gauss(const std::function<double(double)>& g, double a, double b, int n) {
  double sum = 0;
  const double h = (b - a) / n;
  for (int i = 0; i < n; ++i) {
    const double mid = a + (i + 0.5) * h, half = 0.5 * h;
    for (int k = 0; k < 8; ++k)
      sum += half * michell_gauss_w[k] *
             (g(mid - half * michell_gauss_x[k]) + g(mid + half * michell_gauss_x[k]));
  }
  return sum;
}

// The Wigley hull f(x, z) = (B/2)(1 - (2x/L)^2)(1 - (z/T)^2), |x| <= L/2,
// 0 <= z <= T [m].
struct WigleyHull {
  double L;                                 // length [m]
  double B;                                 // beam [m]
  double T;                                 // draught [m]
  double slope(double x, double z) const {  // f_x
    const double r = z / T;
    return 0.5 * B * (-8 * x / (L * L)) * (1 - r * r);
  }
  double depth_slope(double x, double z) const {  // f_z
    const double s = 2 * x / L;
    return 0.5 * B * (1 - s * s) * (-2 * z / (T * T));
  }
};

// Michell's kernels (I, J) of the Wigley hull at lambda, in closed form: f_x
// is odd in x, so I = 0, and J = (B/2) X Z with
//   X = int (-8x/L^2) sin(k x) dx over |x| <= L/2, k = k0 lambda,
//   Z = int_0^T (1 - (z/T)^2) exp(-p z) dz,        p = k0 lambda^2.
inline std::pair<double, double> wigley_michell_kernels(const WigleyHull& h, double k0,
                                                        double lambda) {
  const double k = k0 * lambda, a = 0.5 * h.L, p = k0 * lambda * lambda, T = h.T;
  const double X = -8 / (h.L * h.L) * 2 * (std::sin(k * a) / (k * k) - a * std::cos(k * a) / k);
  const double e = std::exp(-p * T);
  const double Z =
      (1 - e) / p -
      (2 / (p * p * p) - e * (T * T / p + 2 * T / (p * p) + 2 / (p * p * p))) / (T * T);
  return {0.0, 0.5 * h.B * X * Z};
}

// Michell's wave resistance [N] for the kernels (I, J)(lambda) of a hull of
// length L at the speed U [m/s], density rho [kg/m^3], gravity g [m/s^2].
inline double michell_resistance(const std::function<std::pair<double, double>(double)>& kernels,
                                 double L, double U, double rho, double g,
                                 double lambda_max = 400.0) {
  const double k0 = g / (U * U);
  auto squared = [&](double lambda) {
    const auto [I, J] = kernels(lambda);
    return I * I + J * J;
  };
  // lambda in [1, 2] as cosh u: the integrand becomes (I^2 + J^2) cosh^2 u.
  const double u_end = std::acosh(2.0);
  const double near = michell_gauss(
      [&](double u) {
        const double c = std::cosh(u);
        return squared(c) * c * c;
      },
      0.0, u_end, 32);
  // Beyond, eight panels per oscillation of the kernel.
  const double period = 2 * std::numbers::pi / (k0 * L);
  const int panels = static_cast<int>(std::ceil(8 * (lambda_max - 2.0) / period));
  const double far = michell_gauss(
      [&](double lambda) {
        return squared(lambda) * lambda * lambda / std::sqrt(lambda * lambda - 1);
      },
      2.0, lambda_max, panels);
  return 4 * rho * g * g / (std::numbers::pi * U * U) * (near + far);
}

}  // namespace tavik::solve::test
