// The free surface's step limit at forward speed on one panel, against the
// closed form of the scheme's neutral bound.

#include "solve/free_surface/time_step_limit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tavik::solve {
namespace {

constexpr double pi = std::numbers::pi;

// With the convection explicit in the kinematic and implicit in the dynamic
// condition (ISCHEME 1), the wave of phase change theta a panel along the
// flow is neutral while dt sqrt(k) >= sqrt(1 + alpha^2) - 1, k = theta / h
// and alpha = U dt S / h the convection over a step, S = sin theta / (3/4 +
// cos theta / 4) the splines' symbol. The limit is the smallest dt over the
// waves at which that first fails (found here by bisection in double).
double closed_form_limit(double h, double U) {
  double limit = 1e30;
  for (int i = 1; i <= 2000; ++i) {
    const double th = pi * i / 2000, S = std::sin(th) / (0.75 + 0.25 * std::cos(th));
    const auto neutral = [&](double dt) {
      return dt * std::sqrt(th / h) - std::sqrt(1 + std::pow(U * dt * S / h, 2)) + 1 >= 0;
    };
    double dt = 1e-5;
    while (neutral(dt) && dt < 10) dt *= 1.01;
    double lo = dt / 1.01, hi = dt;
    for (int k = 0; k < 60; ++k) (neutral((lo + hi) / 2) ? lo : hi) = (lo + hi) / 2;
    limit = std::min(limit, lo);
  }
  return limit;
}

// Square panels in a flow along either grid direction: the searched limit
// (every wave of the patch, both directions, the filter of the step) within
// 3 % of the closed form (its waves along the flow: the filter takes 0.3 % a
// step off the wave that sets the limit, the search's 48 wave numbers along
// a direction resolve the bound's minimum to about 1 %). Grid Froude numbers
// U / sqrt(h) from 1.9 to 3.1 (the Wigley grids at Fn 0.3 and 0.4).
TEST(TimeStepLimit, SquarePanelsMeetTheNeutralBound) {
  struct Case {
    double h, U;
  };
  for (const Case& c : {Case{0.025, 0.3}, Case{0.025, 0.4}, Case{0.0167, 0.4}, Case{0.01, 0.3}}) {
    SCOPED_TRACE(::testing::Message() << "h " << c.h << " U " << c.U);
    const double exact = closed_form_limit(c.h, c.U);
    EXPECT_NEAR(cell_step_limit(FreeSurfaceCell{1, c.h, c.h, c.U, 0}, 1) / exact, 1.0, 0.03);
    EXPECT_NEAR(cell_step_limit(FreeSurfaceCell{1, c.h, c.h, 0, -c.U}, 1) / exact, 1.0, 0.03);
  }
}

}  // namespace
}  // namespace tavik::solve
