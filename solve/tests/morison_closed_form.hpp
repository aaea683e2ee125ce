#pragma once
// Morison's equation for a fixed vertical cylinder in a regular deep-water
// Airy wave (Morison et al. 1950), integrated in closed form over the
// cylinder from its bottom to its top or to the incident-wave surface,
// whichever is lower: u = A w e^{kz} cos psi, du/dt = A w^2 e^{kz} sin psi,
// eta = A cos psi, psi = k x - w t.

#include <algorithm>
#include <cmath>

namespace tavik::solve::morison_closed_form {

struct AiryWave {
  double rho = 1025.0, g = 9.80665, T = 8.0, A = 1.0;
  double w() const { return 2 * M_PI / T; }
  double k() const { return w() * w() / g; }
  double eta(double x, double t) const { return A * std::cos(k() * x - w() * t); }
};

struct VerticalCylinder {
  double x = 0, D = 1, z_bottom = -10, z_top = 5;
  double CD = 1, CA = 1;
};

// In-line force [N] at time t [s].
inline double inline_force(const AiryWave& s, const VerticalCylinder& c, double t) {
  const double k = s.k(), w = s.w(), psi = k * c.x - w * t;
  const double top = std::min(c.z_top, s.A * std::cos(psi));
  const double I1 = (std::exp(k * top) - std::exp(k * c.z_bottom)) / k;
  const double I2 = (std::exp(2 * k * top) - std::exp(2 * k * c.z_bottom)) / (2 * k);
  return s.rho * (1 + c.CA) * M_PI * c.D * c.D / 4 * s.A * w * w * std::sin(psi) * I1 +
         0.5 * s.rho * c.CD * c.D * s.A * s.A * w * w * std::cos(psi) * std::abs(std::cos(psi)) *
             I2;
}

// The inertia and drag amplitudes together: the scale of a tolerance.
inline double force_scale(const AiryWave& s, const VerticalCylinder& c) {
  const double k = s.k(), w = s.w(), top = std::min(c.z_top, s.A);
  const double I1 = (std::exp(k * top) - std::exp(k * c.z_bottom)) / k;
  const double I2 = (std::exp(2 * k * top) - std::exp(2 * k * c.z_bottom)) / (2 * k);
  return s.rho * (1 + c.CA) * M_PI * c.D * c.D / 4 * s.A * w * w * I1 +
         0.5 * s.rho * c.CD * c.D * s.A * s.A * w * w * I2;
}

// Drag over inertia amplitude: C_D KC / (pi^2 C_M), KC = 2 pi A / D at the surface.
inline double drag_inertia_ratio(const AiryWave& s, const VerticalCylinder& c) {
  return c.CD * (2 * M_PI * s.A / c.D) / (M_PI * M_PI * (1 + c.CA));
}

}  // namespace tavik::solve::morison_closed_form
