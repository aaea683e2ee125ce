// The selective filter of the free surface at forward speed and the step of
// the linearised free-surface conditions on a uniform patch of panels.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "solve/bvp/free_surface_smoothing.hpp"

namespace tavik::solve {
namespace {

constexpr double pi = std::numbers::pi;

// The gain per direction for a wave of n panels: 1 - sin^12(pi / n). A wave
// of two panels is removed, one of three keeps 1 - (3/4)^6, one of eight or
// more all but 1e-5.
TEST(SelectiveFilter, GainLeavesResolvedWavesAndRemovesGridScaleOnes) {
  struct Case {
    double panels, gain, tol;
  };
  for (const Case& c : {Case{2, 0.0, 1e-15}, Case{3, 1 - std::pow(0.75, 6), 1e-15}, Case{4, 1 - 1.0 / 64, 1e-15},
                        Case{8, 1.0, 1.1e-5}, Case{20, 1.0, 1e-9}}) {
    SCOPED_TRACE(c.panels);
    EXPECT_NEAR(selective_filter_gain(2 * pi / c.panels), c.gain, c.tol);
  }
}

// On a sheet: a level field stays level; a plane wave along the rows, far
// from the ends, is multiplied by the gain (here of strength 1/2) (float rounding of the 13-point
// sums: 1e-6); the sum of squares of any field does not grow (reflecting
// ends: the operator is symmetric with eigenvalues in [0, 1]).
TEST(SelectiveFilter, SheetFilterMatchesItsGainAndGainsNoEnergy) {
  const int32_t n1 = 60, n2 = 5;
  std::vector<float> c(static_cast<size_t>(n1 * n2) + 3, 2.5f);
  selective_sheet_filter(3, n1, n2, c, 1.0);
  for (float v : c) EXPECT_FLOAT_EQ(v, 2.5f);

  for (double panels : {3.0, 4.0, 6.0}) {
    SCOPED_TRACE(panels);
    const double th = 2 * pi / panels;
    for (int32_t r = 0; r < n2; ++r)
      for (int32_t a = 0; a < n1; ++a) c[3 + static_cast<size_t>(r * n1 + a)] = static_cast<float>(std::cos(th * a));
    selective_sheet_filter(3, n1, n2, c, 0.5);
    const double g = selective_filter_gain(th, 0.5);
    for (int32_t a = 15; a < n1 - 15; ++a)
      EXPECT_NEAR(c[3 + static_cast<size_t>(2 * n1 + a)], g * std::cos(th * a), 1e-6) << "column " << a;
  }

  std::mt19937 gen(7);
  std::normal_distribution<float> noise;
  for (float& v : c) v = noise(gen);
  double before = 0, after = 0;
  for (size_t i = 3; i < c.size(); ++i) before += double(c[i]) * c[i];
  selective_sheet_filter(3, n1, n2, c, 1.0);
  for (size_t i = 3; i < c.size(); ++i) after += double(c[i]) * c[i];
  EXPECT_LT(after, before);
}

// The discrete dispersion relation of the step on a uniform patch, on the
// Wigley example's scales (L = 100 m, square panels of 0.02 to 0.05 L round
// the hull, TSTEP 0.1 and 0.2 s, i.e. 0.031 and 0.063 sqrt(L/g), Fn 0.3):
// the largest eigenvalue modulus of one step's map for every wave on the
// patch, where the step keeps its own bound (next test). As built the scheme
// is neutral, |lambda| = 1 within rounding: nothing damps the waves shorter
// than 3.3 panels, which the splines' derivative convects against the flow,
// so that they stay round the bow. With the filter every wave is neutral or
// damped. Per unit of time (sqrt(L/g)) the waves of three panels or fewer
// along the flow lose at least 0.08 / selective_filter_time of their
// logarithm (half the filter's 0.18 per direction, the leapfrog's second
// root taking the other half), those of ten panels or more in both
// directions less than 1e-5 / selective_filter_time: the steady Kelvin wave
// and the encounter waves keep their amplitude over hundreds of periods.
TEST(PatchStep, FilteredSchemeIsNeutralOrDampedForEveryWave) {
  const double time_unit = std::sqrt(100.0 / 9.80665);
  struct Case {
    int32_t scheme;
    double h, tstep;
  };
  for (const Case& c : {Case{1, 0.02, 0.1}, Case{1, 0.025, 0.1}, Case{1, 0.025, 0.2}, Case{1, 0.05, 0.1},
                        Case{1, 0.05, 0.2}, Case{2, 0.025, 0.1}, Case{2, 0.05, 0.1}, Case{2, 0.05, 0.2}}) {
    SCOPED_TRACE(::testing::Message() << "ISCHEME " << c.scheme << " h " << c.h << " TSTEP " << c.tstep);
    const PatchStep built{c.h, c.tstep / time_unit, 0.3, c.scheme, false};
    PatchStep filtered = built;
    filtered.filtered = true;
    double worst_built = 0, least_built = 2, worst = 0, short_rate = 1e300, long_rate = 0;
    for (int iu = 1; iu <= 128; ++iu)
      for (int iv = 0; iv <= 64; iv += 4) {
        const double tu = pi * iu / 128, tv = pi * iv / 64;
        const double gb = patch_step_growth(built, tu, tv), gf = patch_step_growth(filtered, tu, tv);
        worst_built = std::max(worst_built, gb);
        least_built = std::min(least_built, gb);
        worst = std::max(worst, gf);
        const double rate = -std::log(gf) / built.dt;  // loss per unit time
        if (tu >= 2 * pi / 3 - 1e-9) short_rate = std::min(short_rate, rate);
        if (tu <= 2 * pi / 10 + 1e-9 && tv <= 2 * pi / 10 + 1e-9) long_rate = std::max(long_rate, rate);
      }
    EXPECT_NEAR(worst_built, 1.0, 1e-9);
    EXPECT_NEAR(least_built, 1.0, 1e-9);
    EXPECT_LE(worst, 1.0 + 1e-9);
    EXPECT_GT(short_rate * selective_filter_time, 0.08);
    EXPECT_LT(long_rate * selective_filter_time, 1e-5);
  }
}

// The step's own bound: with the convection explicit in the kinematic and
// implicit in the dynamic condition, forward Euler is neutral only while
// dt sqrt(k) >= sqrt(1 + alpha^2) - 1 (alpha the convection over a step),
// and the leapfrog of ISCHEME 2 only while alpha <= 1. Panels of 0.0125 L
// at TSTEP 0.2 s break it for a wave of 3.4 panels, which then doubles every
// step, filter or not; at 0.05 s the step is neutral again. A forward-speed
// grid that fine needs the shorter step.
TEST(PatchStep, ConvectionBoundsTheTimeStep) {
  const double dt = 0.2 / std::sqrt(100.0 / 9.80665);
  const double th = 2 * pi / 3.4;
  for (bool filtered : {false, true}) {
    SCOPED_TRACE(filtered);
    EXPECT_GT(patch_step_growth(PatchStep{0.0125, dt, 0.3, 1, filtered}, th, 0), 1.9);
    EXPECT_GT(patch_step_growth(PatchStep{0.0125, dt, 0.3, 2, filtered}, th, 0), 3.0);
  }
  EXPECT_NEAR(patch_step_growth(PatchStep{0.0125, dt / 4, 0.3, 1, false}, th, 0), 1.0, 1e-9);
  EXPECT_NEAR(patch_step_growth(PatchStep{0.0125, dt / 4, 0.3, 2, false}, th, 0), 1.0, 1e-9);
}

}  // namespace
}  // namespace tavik::solve
