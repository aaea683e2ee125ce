// The base flow's vertical curvature d2(Phi)/dz2 = -(du/dx + dv/dy) at the
// free-surface entries next to the ghost ring (the first column along the
// waterline above all) against closed forms.

#include "solve/free_surface/base_flow_curvature.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>

#include "geometry/panel_geometry.hpp"

namespace tavik::solve {
namespace {

// One free-surface sheet of n1 x n2 real panels in its ghost ring, the
// collocation points x = (c - 1.5) h along the first direction and, across
// it, rows of width h, h g, h g^2, ... from y = 0 at the ring (as the radial
// lines grow away from the hull), each point at its row's middle. The ghost
// ring keeps its collocation points at the origin and a base flow of
// `ghost`, as the solver's arrays hold them (no point, no flow of their own);
// here a flow that would spoil any fit it entered.
struct Sheet {
  geometry::PANEL_ARRAYS pa;
  rt::FArray<float, 1> u, v;
  int32_t n1, n2;
  int64_t at(int32_t r, int32_t c) const { return static_cast<int64_t>(r - 1) * n1 + c; }
};

using Velocity = std::function<void(double x, double y, double& u, double& v)>;

Sheet make_sheet(int32_t real1, int32_t real2, double h, double g, const Velocity& flow,
                 float ghost = 1.0e3f) {
  Sheet s;
  s.n1 = real1 + 2, s.n2 = real2 + 2;
  geometry::PANEL_ARRAYS& pa = s.pa;
  for (auto* a : {&pa.NP1, &pa.NP2, &pa.NP, &pa.KP}) a->allocate(1);
  pa.NP1(1) = s.n1, pa.NP2(1) = s.n2, pa.NP(1) = s.n1 * s.n2, pa.KP(1) = 3;
  const int64_t n = pa.NP(1);
  pa.neighbour_stencil.allocate(9, n);
  geometry::build_neighbour_stencil(1, pa.NP1, pa.NP2, n, pa.neighbour_stencil);
  pa.xct.allocate(3, n);
  s.u.allocate(n), s.v.allocate(n);
  double edge = 0, dy = h;  // the row's inner edge and its width
  for (int32_t r = 1; r <= s.n2; ++r) {
    const double y = edge + dy / 2;
    if (r > 1 && r < s.n2) edge += dy, dy *= g;
    for (int32_t c = 1; c <= s.n1; ++c) {
      const int64_t p = s.at(r, c);
      if (r == 1 || r == s.n2 || c == 1 || c == s.n1) {
        s.u(p) = s.v(p) = ghost;
        continue;
      }
      const double x = (c - 1.5) * h;
      double uu, vv;
      flow(x, y, uu, vv);
      pa.xct(1, p) = static_cast<float>(x), pa.xct(2, p) = static_cast<float>(y);
      s.u(p) = static_cast<float>(uu), s.v(p) = static_cast<float>(vv);
    }
  }
  return s;
}

float curvature(const Sheet& s, int32_t r, int32_t c) {
  return base_flow_curvature(s.pa, s.u, s.v, 1, r, c, s.at(r, c));
}

// Velocities quadratic in x and y with -(du/dx + dv/dy) = -(1 + 5x + 1.4y):
// the quadratic surfaces through a real block reproduce it exactly at every
// entry next to the ring, whatever the ghost ring holds and however the rows
// are stretched; on evenly spaced rows the plane through the 3 x 3
// neighbours of an interior entry does too.
TEST(BaseFlowCurvature, QuadraticFlowExactNextToTheGhostRing) {
  const Velocity flow = [](double x, double y, double& u, double& v) {
    u = 0.2 + 0.5 * x + 1.5 * x * x - 0.7 * y * y + 0.4 * x * y;
    v = -0.1 + 0.5 * y + 2.0 * x * y + 0.5 * y * y - 0.9 * x * x;
  };
  for (const double g : {1.0, 1.15}) {
    const Sheet s = make_sheet(8, 6, 0.05, g, flow);
    for (int32_t r = 2; r < s.n2; ++r)
      for (int32_t c = 2; c < s.n1; ++c) {
        const bool next_to_ring = r == 2 || c == 2 || r == s.n2 - 1 || c == s.n1 - 1;
        if (!next_to_ring && g != 1.0) continue;
        SCOPED_TRACE(::testing::Message()
                     << "row growth " << g << ", row " << r << ", column " << c);
        const int64_t p = s.at(r, c);
        const double exact = -(1 + 5 * s.pa.xct(1, p) + 1.4 * s.pa.xct(2, p));
        // Single-precision points and velocities of order 1 on panels of
        // 0.05: a few float epsilons over the panel, amplified by the fit.
        EXPECT_NEAR(curvature(s, r, c), exact, 2e-4);
      }
  }
}

// The flow of a source beside the sheet and below it (a hull's near field
// beside the first column, y < 0): the curvature next to the ring
// converges as the panels shrink. The largest error over each side's
// entries next to the ring, scaled by the largest curvature of the sheet,
// on panels of h = 0.05 to 0.00625 over the same square, and the observed
// order of each halving, measured:
//   h         first row       first column    last row        last column
//   0.05      0.147           0.0406          0.0107          0.0406
//   0.025     0.0489 (1.59)   0.0119 (1.77)   0.00186 (2.52)  0.0119 (1.77)
//   0.0125    0.0139 (1.81)   0.00307 (1.96)  0.00039 (2.26)  0.00307 (1.96)
//   0.00625   0.00371 (1.91)  0.00079 (1.96)  0.000088 (2.15) 0.00079 (1.96)
// The first row, half a panel from the source's nearest point at h = 0.05,
// comes to second order as the panels shrink against the source's distance.
// (Zero curvature next to the ring leaves an error of 0.2 to 1 of the
// largest curvature that does not fall; a one-sided plane, its slope half a
// panel off the entry, gives order 1; the plane through the 3 x 3
// neighbours with the ring's points and flow in it does not converge at
// all.) The check: the order of the finest halving above 1.85 on every side.
TEST(BaseFlowCurvature, SecondOrderNextToTheGhostRing) {
  const double xs = 0.2, ys = -0.2, zs = 0.2;
  const Velocity flow = [&](double x, double y, double& u, double& v) {
    const double R = std::sqrt((x - xs) * (x - xs) + (y - ys) * (y - ys) + zs * zs);
    u = -(x - xs) / (R * R * R), v = -(y - ys) / (R * R * R);
  };
  // d2(1/R)/dz2 at z = 0 for the potential 1/R of the flow above.
  const auto exact = [&](double x, double y) {
    const double R = std::sqrt((x - xs) * (x - xs) + (y - ys) * (y - ys) + zs * zs);
    return 3 * zs * zs / std::pow(R, 5) - 1 / std::pow(R, 3);
  };
  const char* side[4] = {"first row", "first column", "last row", "last column"};
  constexpr int sizes = 4;
  double error[sizes][4] = {};
  for (int k = 0; k < sizes; ++k) {
    const int32_t n = 8 << k;
    const Sheet s = make_sheet(n, n, 0.4 / n, 1.0, flow);
    double scale = 0;
    for (int32_t r = 2; r < s.n2; ++r)
      for (int32_t c = 2; c < s.n1; ++c) {
        const int64_t p = s.at(r, c);
        scale = std::max(scale, std::fabs(exact(s.pa.xct(1, p), s.pa.xct(2, p))));
      }
    for (int32_t r = 2; r < s.n2; ++r)
      for (int32_t c = 2; c < s.n1; ++c) {
        const int64_t p = s.at(r, c);
        const double e = std::fabs(curvature(s, r, c) - exact(s.pa.xct(1, p), s.pa.xct(2, p)));
        const bool on[4] = {r == 2, c == 2, r == s.n2 - 1, c == s.n1 - 1};
        for (int q = 0; q < 4; ++q)
          if (on[q]) error[k][q] = std::max(error[k][q], e / scale);
      }
  }
  for (int k = 0; k < sizes; ++k) {
    std::cout << "h " << 0.4 / (8 << k);
    for (int q = 0; q < 4; ++q) {
      std::cout << "  " << side[q] << " " << error[k][q];
      if (k > 0) std::cout << " (order " << std::log2(error[k - 1][q] / error[k][q]) << ")";
    }
    std::cout << "\n";
  }
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(side[q]);
    EXPECT_GT(std::log2(error[sizes - 2][q] / error[sizes - 1][q]), 1.85);
  }
}

}  // namespace
}  // namespace tavik::solve
