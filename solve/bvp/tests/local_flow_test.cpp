#include "solve/bvp/local_flow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/state/array_sizing.hpp"

namespace tavik::solve {
namespace {

// Second-order differences are exact for quadratics, one-sided ones at the
// first and last real panel included; ghost values never enter. With the
// metric the identity, the gradient is (d/dxi, d/deta, the normal derivative).
TEST(SurfaceGradientFd, ExactForQuadraticsAtEveryRealPanel) {
  const int32_t n1 = 6, n2 = 5, ntot = 2 * n1 * n2;  // two sheets of 4 x 3 real panels
  rt::FArray<int32_t, 1> NP1(2), NP2(2);
  NP1.fill(n1);
  NP2.fill(n2);
  rt::FArray<float, 3> G(3, 3, ntot), v(3, 2, ntot);
  for (int32_t p = 1; p <= ntot; ++p)
    for (int i = 1; i <= 3; ++i) G(i, i, p) = 1.0f;
  rt::FArray<float, 2> dn(2, ntot);
  std::vector<float> f(static_cast<size_t>(ntot));
  for (int32_t s = 0; s < 2; ++s)
    for (int32_t r = 1; r <= n2; ++r)
      for (int32_t q = 1; q <= n1; ++q) {
        const int32_t p = s * n1 * n2 + (r - 1) * n1 + q;
        const bool ghost = q == 1 || q == n1 || r == 1 || r == n2;
        f[static_cast<size_t>(p - 1)] =
            ghost ? 1e6f : static_cast<float>(q * q + 3 * r * r - q * r);
        dn(2, p) = 0.5f * static_cast<float>(p);
      }
  v.fill(-7.0f);
  surface_gradient_fd(2, NP1, NP2, G, f, v, 2, dn);
  for (int32_t s = 0; s < 2; ++s)
    for (int32_t r = 1; r <= n2; ++r)
      for (int32_t q = 1; q <= n1; ++q) {
        const int32_t p = s * n1 * n2 + (r - 1) * n1 + q;
        SCOPED_TRACE(::testing::Message() << "sheet " << s + 1 << " (" << q << "," << r << ")");
        EXPECT_EQ(v(1, 1, p), -7.0f);  // another mode is not touched
        if (q == 1 || q == n1 || r == 1 || r == n2) {
          EXPECT_EQ(v(1, 2, p), -7.0f);
          continue;
        }
        EXPECT_FLOAT_EQ(v(1, 2, p), static_cast<float>(2 * q - r));
        EXPECT_FLOAT_EQ(v(2, 2, p), static_cast<float>(6 * r - q));
        EXPECT_FLOAT_EQ(v(3, 2, p), dn(2, p));
      }
}

// The printed matrices: rho L^(3 + ri + rj) for the added mass, rho sqrt(g)
// L^(2.5 + ...) for the damping, rho g L^(2 + ...) for the restoring, ri
// and rj 1 for a rotation and 0 for a translation or a flexible mode.
TEST(LocalFlowReport, DimensionalMatricesCarryTheirUnits) {
  const int32_t n = 7;
  rt::FArray<float, 2> A(n, n), B(n, n), C(n, n), Ad(n, n), Bd(n, n), Cd(n, n);
  A.fill(1.0f), B.fill(1.0f), C.fill(1.0f);
  const float rho = 1025.0f, g = 9.80665f, L = 2.0f;
  dimensional_local_flow(n, rho, g, L, A, B, C, Ad, Bd, Cd);
  struct Case {
    int i, j;
    float a, b, c;  // powers of L
  };
  const Case cases[] = {{1, 1, 3, 2.5f, 2}, {1, 4, 4, 3.5f, 3}, {4, 4, 5, 4.5f, 4},
                        {6, 2, 4, 3.5f, 3}, {7, 7, 3, 2.5f, 2}, {7, 1, 3, 2.5f, 2},
                        {7, 4, 4, 3.5f, 3}};  // a flexible amplitude is a length
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.i << "," << k.j);
    EXPECT_FLOAT_EQ(Ad(k.i, k.j), rho * std::pow(L, k.a));
    EXPECT_FLOAT_EQ(Bd(k.i, k.j), rho * std::sqrt(g) * std::pow(L, k.b));
    EXPECT_FLOAT_EQ(Cd(k.i, k.j), rho * g * std::pow(L, k.c));
  }
}

// The local flow at an output point below the free surface (a cloud of
// seven field points): one hull entry whose off-body influence rows make the
// field-point potentials linear fields, psi_J = J f for the unit-velocity
// problem (through the solution coefficient) and chi = g for the
// unit-displacement problem (through the known m-term). The cloud's
// differences are exact for linear fields, so psi, its gradient and the three
// coefficients C1 = -psi, C2 = W . grad psi - chi, C3 = W . grad chi follow
// with W = (U - u, -v, -w), to rounding (a few float epsilons over the cloud's
// half-width). On a half body the antisymmetric modes (2, 4, 6) read the
// antisymmetric rows, which this model does not have: they get no flow.
TEST(LOCALOFF, CarriesTheLocalFlowToAnOutputPoint) {
  bvp::BvpState bvp_state;    // the test's own boundary-value state
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  constexpr float eps = std::numeric_limits<float>::epsilon();
  bvp::OffbodyState offbody;  // the test's own off-body points
  pa.KP = rt::FArray<int32_t, 1>(1), pa.NP = rt::FArray<int32_t, 1>(1),
  pa.MP = rt::FArray<int32_t, 1>(1);
  pa.KP(1) = 2, pa.NP(1) = 1, pa.MP(1) = 1;
  pa.mode_normal = rt::FArray<float, 2>(6, 1);
  bvp_state.mterm = rt::FArray<float, 2>(6, 1);
  bvp_state.mterm.fill(1.0f);
  for (auto* a : {&bvp_state.potloc1, &bvp_state.potloc2}) *a = rt::FArray<float, 2>(6, 1);
  for (auto* a : {&bvp_state.local_flow_vel, &bvp_state.local_flow_disp})
    *a = rt::FArray<float, 3>(3, 6, 1);
  offbody.dims.noff = 7, offbody.dims.nout = 1;
  auto& o = offbody.arrays;
  for (auto* a : {&o.outpt_int1, &o.outpt_int2, &o.outpt_int3}) *a = rt::FArray<int32_t, 1>(1);
  o.outpt_int1(1) = 1, o.outpt_int2(1) = 1;
  o.outpt_coord = rt::FArray<float, 2>(3, 1);
  const float P[3] = {0.3f, 0.2f, -0.4f}, h = 0.05f;
  o.offbody_coord = rt::FArray<float, 2>(3, 7);
  // Field points 2d and 2d + 1 are the pair along coordinate d.
  for (int k = 1; k <= 7; ++k)
    for (int d = 1; d <= 3; ++d)
      o.offbody_coord(d, k) = P[d - 1] + (k / 2 == d ? (k % 2 ? h : -h) : 0.0f);
  const auto f = [](float x, float y, float z) { return 1.0f + 2 * x - 3 * y + 0.5f * z; };
  const auto g = [](float x, float y, float z) { return -0.5f + x + 0.25f * y - 2 * z; };
  const float alpha = 0.07957747f;
  o.offbody_infl1 = rt::FArray<float, 2>(1, 7), o.offbody_infl2 = rt::FArray<float, 2>(1, 7);
  for (int k = 1; k <= 7; ++k) {
    const float x = o.offbody_coord(1, k), y = o.offbody_coord(2, k), z = o.offbody_coord(3, k);
    o.offbody_infl1(1, k) = f(x, y, z) / alpha;  // point k's row, stored as column k
    o.offbody_infl2(1, k) = g(x, y, z) / alpha;
  }
  o.offbody_infl1_asym = rt::FArray<float, 2>(1, 1),
  o.offbody_infl2_asym = rt::FArray<float, 2>(1, 1);
  for (auto* a : {&o.outpt_bf_u, &o.outpt_bf_v, &o.outpt_bf_w}) *a = rt::FArray<float, 1>(1);
  o.outpt_bf_u(1) = 0.1f, o.outpt_bf_v(1) = 0.2f, o.outpt_bf_w(1) = 0.3f;
  for (auto& a : o.outpt_local) a = rt::FArray<float, 2>(6, 1);
  rt::FArray<float, 2> x_vel(6, 1), x_disp(6, 1);
  for (int32_t J = 1; J <= 6; ++J) x_vel(J, 1) = static_cast<float>(J);
  input::TavikInp inp;
  inp.SPEEDX = 0.5f, inp.SPEEDY = 0.0f;
  RunState run;
  run.dims.isym = 1;
  run.nsheet = 1, run.ntot = 1;
  LOCALOFF(inp, run, pa, x_vel, x_disp, bvp_state, offbody);
  const float W[3] = {0.4f, -0.2f, -0.3f}, df[3] = {2, -3, 0.5f}, dg[3] = {1, 0.25f, -2};
  for (int32_t J = 1; J <= 6; ++J) {
    SCOPED_TRACE(J);
    const float s = J % 2 ? static_cast<float>(J) : 0.0f, c = J % 2 ? 1.0f : 0.0f;
    const float tol = 64 * eps * 8 / h;
    const float psi = s * f(P[0], P[1], P[2]), chi = c * g(P[0], P[1], P[2]);
    EXPECT_NEAR(o.outpt_local[0](J, 1), psi, tol);
    for (int d = 0; d < 3; ++d) {
      EXPECT_NEAR(o.outpt_local[1 + d](J, 1), s * df[d], tol);
      EXPECT_NEAR(o.outpt_local[5 + d](J, 1), c * dg[d], tol);
    }
    EXPECT_NEAR(o.outpt_local[4](J, 1), chi, tol);
    EXPECT_NEAR(o.outpt_local[8](J, 1), -psi, tol);
    EXPECT_NEAR(o.outpt_local[9](J, 1), s * (W[0] * df[0] + W[1] * df[1] + W[2] * df[2]) - chi,
                tol);
    EXPECT_NEAR(o.outpt_local[10](J, 1), c * (W[0] * dg[0] + W[1] * dg[1] + W[2] * dg[2]), tol);
  }
}

}  // namespace
}  // namespace tavik::solve
