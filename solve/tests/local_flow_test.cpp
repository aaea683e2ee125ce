#include "solve/local_flow.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
        f[static_cast<size_t>(p - 1)] = ghost ? 1e6f : static_cast<float>(q * q + 3 * r * r - q * r);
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
// L^(2.5 + ...) for the damping, rho g L^(2 + ...) for the restoring, and no
// length factor on a flexible mode.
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
  const Case cases[] = {{1, 1, 3, 2.5f, 2}, {1, 4, 4, 3.5f, 3}, {4, 4, 5, 4.5f, 4}, {6, 2, 4, 3.5f, 3},
                        {7, 7, 0, 0, 0},    {7, 1, 0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.i << "," << k.j);
    EXPECT_FLOAT_EQ(Ad(k.i, k.j), rho * std::pow(L, k.a));
    EXPECT_FLOAT_EQ(Bd(k.i, k.j), rho * std::sqrt(g) * std::pow(L, k.b));
    EXPECT_FLOAT_EQ(Cd(k.i, k.j), rho * g * std::pow(L, k.c));
  }
}

}  // namespace
}  // namespace tavik::solve
