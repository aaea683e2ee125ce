#pragma once
// Linear (Airy) wave theory in closed form, in double precision, for the
// wave tests: g = 1, lengths non-dimensional, depth h > 0 or infinite (h < 0).
// Component: amplitude A, frequency w, wave number k, heading b, phase e;
// theta = k (x cos b + y sin b) - w t + e. Potential
// phi = (A w / k) cosh k(z+h) / sinh kh sin theta (deep: (A/w) e^kz sin theta).

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavik::solve::reference {

struct Component {
  double A, w, k, beta, eps;
};

struct Kinematics {
  double eta = 0, phi = 0, phi_t = 0, u = 0, v = 0, w = 0, ax = 0, ay = 0, az = 0, gx = 0, gy = 0;
};

// k of w^2 = k tanh(kh) (g = 1) by Newton's method in double; deep water
// (h < 0) w^2.
inline double dispersion_root(double w, double h) {
  if (h < 0) return w * w;
  double k = std::max(w * w, w / std::sqrt(h));
  for (int i = 0; i < 50; ++i)
    k -=
        (k * std::tanh(k * h) - w * w) / (std::tanh(k * h) + k * h / std::pow(std::cosh(k * h), 2));
  return k;
}

// Depth factors cosh k(z+h)/sinh kh and sinh k(z+h)/sinh kh (both e^kz deep).
inline void depth_factors(double k, double z, double h, double& ch, double& sh) {
  if (h < 0) {
    ch = sh = std::exp(k * z);
    return;
  }
  ch = std::cosh(k * (z + h)) / std::sinh(k * h);
  sh = std::sinh(k * (z + h)) / std::sinh(k * h);
}

// The wave of the components at (x, y, z) and t; the elevation and its
// gradient do not depend on z.
inline Kinematics linear_wave(const std::vector<Component>& cs, double h, double x, double y,
                              double z, double t) {
  Kinematics r;
  for (const Component& c : cs) {
    const double cb = std::cos(c.beta), sb = std::sin(c.beta);
    const double th = c.k * (x * cb + y * sb) - c.w * t + c.eps;
    double ch = 0, sh = 0;
    depth_factors(c.k, z, h, ch, sh);
    const double aw = c.A * c.w, aw2 = c.A * c.w * c.w;
    r.eta += c.A * std::cos(th);
    r.gx -= c.A * c.k * cb * std::sin(th);
    r.gy -= c.A * c.k * sb * std::sin(th);
    r.phi += aw / c.k * ch * std::sin(th);
    r.phi_t -= aw2 / c.k * ch * std::cos(th);
    r.u += aw * cb * ch * std::cos(th);
    r.v += aw * sb * ch * std::cos(th);
    r.w += aw * sh * std::sin(th);
    r.ax += aw2 * cb * ch * std::sin(th);
    r.ay += aw2 * sb * ch * std::sin(th);
    r.az -= aw2 * sh * std::cos(th);
  }
  return r;
}

}  // namespace tavik::solve::reference
