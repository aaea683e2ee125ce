// The free surface's step limit on one panel, against the closed forms of
// the scheme's neutral bounds at rest and at forward speed.

#include "solve/free_surface/time_step_limit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "solve/free_surface/free_surface_smoothing.hpp"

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

// At rest one step maps a wave of rate lambda (vertical velocity per unit
// potential) and filter gain f to zeta' = f (zeta + dt lambda phi), phi' =
// f (phi - dt zeta'): determinant f^2, trace 2 f - f^2 dt^2 lambda, so that
// it is neutral while dt <= (1 + f) / (f sqrt(lambda)) and grows beyond.
// f depends on dt through the filter's strength; the bound is found here by
// a search upward and bisection of that scalar equation. Without the filter it is dt^2 lambda
// <= 4. The step's map at 0.1 % inside the bound is neutral to rounding,
// at 0.1 % beyond it grows (by about the root of the excess, > 1e-3).
TEST(TimeStepLimit, AtRestTheStepIsNeutralUpToItsClosedForm) {
  struct Case {
    double theta, lambda;
    bool filtered;
  };
  for (const Case& c : {Case{pi, 150, false}, Case{pi / 2, 60, false}, Case{pi, 600, true},
                        Case{0.6 * pi, 120, true}, Case{0.75 * pi, 250, true}}) {
    SCOPED_TRACE(::testing::Message()
                 << "theta " << c.theta << " lambda " << c.lambda << " filtered " << c.filtered);
    const auto gain = [&](double dt) {
      return c.filtered ? selective_filter_gain(c.theta, selective_filter_strength(dt)) : 1.0;
    };
    // The first bound upward (a long enough step takes the wave out whole).
    const auto neutral = [&](double dt) {
      return dt * gain(dt) * std::sqrt(c.lambda) <= 1 + gain(dt);
    };
    double hi = 1e-3;
    while (neutral(hi)) hi *= 1.01;
    double lo = hi / 1.01;
    for (int k = 0; k < 100; ++k) (neutral((lo + hi) / 2) ? lo : hi) = (lo + hi) / 2;
    if (!c.filtered) {
      EXPECT_NEAR(lo, 2 / std::sqrt(c.lambda), 1e-12);
    }
    PatchStep p{0.02, lo * 0.999, 0.0, 1, c.filtered};
    EXPECT_LE(patch_step_growth(p, c.theta, 0, c.lambda), 1 + 1e-9);
    p.dt = lo * 1.001;
    EXPECT_GT(patch_step_growth(p, c.theta, 0, c.lambda), 1 + 1e-3);
  }
}

// A damping zone of coefficient nu takes nu (zeta - nu phi / 4) off the
// elevation's rate: inside the bound the step's determinant is 1 - dt nu
// and its eigenvalues a complex pair, so every wave decays by
// sqrt(1 - dt nu) a step (unfiltered, at rest).
TEST(TimeStepLimit, DampingZoneDecaysByTheRootOfItsDeterminant) {
  for (const double nu : {0.5, 2.0, 5.0}) {
    SCOPED_TRACE(nu);
    const PatchStep p{0.02, 0.05, 0.0, 1, false, 0, 0, nu};
    for (const double lambda : {20.0, 100.0, 1000.0})
      EXPECT_NEAR(patch_step_growth(p, pi / 2, 0, lambda), std::sqrt(1 - p.dt * nu), 1e-12);
  }
}

// Rates measured as the continuum's own, theta / h along each grid direction
// and |k| along the diagonals at the sampled phase changes, give the
// continuum's limit: the rates' model (linear in the phase change between
// samples, axis and diagonal combined by the squares) is exact for it on
// panels of any aspect, at rest and in a flow along or across the grid.
TEST(TimeStepLimit, ContinuumRatesGiveTheContinuumLimit) {
  struct Case {
    double hu, hv, Uu, Uv;
  };
  for (const Case& c : {Case{0.02, 0.02, 0, 0}, Case{0.0094, 0.025, 0, 0},
                        Case{0.025, 0.0125, 0.3, 0}, Case{0.02, 0.03, 0.1, -0.25}}) {
    SCOPED_TRACE(::testing::Message()
                 << "hu " << c.hu << " hv " << c.hv << " Uu " << c.Uu << " Uv " << c.Uv);
    FreeSurfaceCell continuum{1, c.hu, c.hv, c.Uu, c.Uv};
    FreeSurfaceCell measured = continuum;
    measured.measured = true;
    for (int j = 0; j < wave_rate_phases; ++j) {
      const double th = wave_rate_phase(j);
      const size_t k = static_cast<size_t>(j);
      measured.rate_u[k] = th / c.hu, measured.rate_v[k] = th / c.hv;
      measured.rate_p[k] = measured.rate_m[k] = std::hypot(th / c.hu, th / c.hv);
    }
    for (const double tu : {0.1, 0.9, 1.7, 2.5, pi})
      for (const double tv : {-2.9, -0.4, 0.0, 1.3, 2.2})
        EXPECT_NEAR(cell_wave_rate(measured, tu, tv) / cell_wave_rate(continuum, tu, tv), 1.0,
                    1e-12);
    const double limit = cell_step_limit(continuum, 1);
    EXPECT_GT(limit, 0);
    EXPECT_NEAR(cell_step_limit(measured, 1) / limit, 1.0, 1e-9);
  }
}

// On a grid whose lines are not at right angles (the v lines leaning by
// gamma, the u lines along x: tangents hu (1, 0) and hv (sin gamma, cos
// gamma)), the continuum's rate of the wave (theta_u, theta_v) is |k| with
// k . t_u = theta_u and k . t_v = theta_v, whose square holds the cross term
// -2 theta_u theta_v sin(gamma) / (hu hv cos^2 gamma). Rates measured as that
// along both directions and both diagonals give it back at every wave: the
// wave along x, which sets the limit in a flow along x, is not taken 10 to
// 20 % too fast on the slanted panels where a side line meets the centre
// plane at 30 to 40 degrees.
TEST(TimeStepLimit, SkewedPanelsKeepTheContinuumRate) {
  struct Case {
    double hu, hv, gamma_deg;
  };
  for (const Case& c : {Case{0.02, 0.02, 0}, Case{0.087, 0.0285, 36}, Case{0.03, 0.02, -40},
                        Case{0.0125, 0.025, 20}}) {
    SCOPED_TRACE(::testing::Message()
                 << "hu " << c.hu << " hv " << c.hv << " gamma " << c.gamma_deg);
    const double g = c.gamma_deg * pi / 180, sg = std::sin(g), cg = std::cos(g);
    // |k| from k_x hu = theta_u and hv (k_x sin gamma + k_y cos gamma) = theta_v.
    const auto exact = [&](double tu, double tv) {
      const double kx = tu / c.hu, ky = (tv / c.hv - kx * sg) / cg;
      return std::hypot(kx, ky);
    };
    FreeSurfaceCell measured{1, c.hu, c.hv, 0, 0};
    measured.measured = true;
    for (int j = 0; j < wave_rate_phases; ++j) {
      const double th = wave_rate_phase(j);
      const size_t k = static_cast<size_t>(j);
      measured.rate_u[k] = exact(th, 0), measured.rate_v[k] = exact(0, th);
      measured.rate_p[k] = exact(th, th), measured.rate_m[k] = exact(th, -th);
    }
    for (const double tu : {0.1, 0.9, 1.7, 2.5, pi})
      for (const double tv : {-2.9, -1.2, -0.4, 0.0, 0.6, 1.3, 2.2, pi})
        EXPECT_NEAR(cell_wave_rate(measured, tu, tv) / exact(tu, tv), 1.0, 1e-12)
            << "theta_u " << tu << " theta_v " << tv;
  }
}

}  // namespace
}  // namespace tavik::solve
