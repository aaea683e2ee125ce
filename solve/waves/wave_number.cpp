#include "solve/waves/wave_number.hpp"

#include <algorithm>
#include <cmath>

namespace tavik::waves {
namespace {

// One routine for both precisions: the arithmetic is that of Real.
template <class Real>
void solve_dispersion(Real omega, Real& k, Real g, Real h, Real tol, int32_t& status) {
  const Real tolerance = std::max(tol, static_cast<Real>(1e-5));
  if (omega == 0 || !(g > 0)) {
    k = 0;
    status = wave_number_none;
    return;
  }
  const Real k0 = omega * omega / g;
  if (!(h > 0) || h * k0 >= 20) {
    k = k0;
    status = 0;
    return;
  }
  // F(k) = k0/k - tanh(k h) is decreasing and convex and k0 lies below its
  // root: the iterates rise monotonically, so the signed step ratio is the test.
  k = k0;
  int32_t i = 0;
  while (true) {
    ++i;
    const Real t = std::tanh(h * k);
    const Real r = k0 / k;
    const Real dk = (r - t) / ((1 - t * t) * h + r * r / k0);
    k = k + dk;
    if (dk / k <= tolerance || i >= 200) break;
  }
  status = i;
}

}  // namespace

void wave_number_sp(float omega, float& k, float g, float h, float tol, int32_t& status) {
  solve_dispersion<float>(omega, k, g, h, tol, status);
}

void wave_number_dp(double omega, double& k, float g, float h, double tol, int32_t& status) {
  solve_dispersion<double>(omega, k, static_cast<double>(g), static_cast<double>(h), tol, status);
}

}  // namespace tavik::waves
