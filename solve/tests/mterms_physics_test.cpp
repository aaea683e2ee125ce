// The hull m-terms of the integral identity (IFSBC = 2) against those of the
// finite differences of the double-body flow along the sheets (IFSBC = 1,
// the default), on the Wigley example (L 100 m, B 10 m, T 6.25 m) free in
// heave and pitch (in one check in roll too). Both are the m-terms of one steady flow, m = -(n .
// grad) W and its moments, so the motions they give agree to the discretisation of the m-terms
// times the share of the motions the m-terms make: that share is of the order of the Froude number,
// as the m-terms scale with U. Before the identity stood on the double-body flow with its rows
// scaled alike, the free hull at Fn 0.2 diverged within 12 steps, in calm water too, and at Fn 0.1
// its heave and pitch in head seas were a seventh and a thirtieth of the
// default's. The differences of the two routes below are the same at half
// the time step (Fn 0.3: 0.41 % and 0.55 % in heave and pitch, 1.2 % and
// 2.4 % in sinkage and trim at TSTEP 0.1 s, measured before both routes took
// the incident wave into the free-surface conditions): they are the
// m-terms', not the time integration's. Since the curvature m-terms are
// panel means by Stokes's theorem, the loop round each panel's own sides with
// mirror images beyond the waterline and centre-plane edges, the routes part
// by 0.13 % and 0.02 % in heave and pitch at Fn 0.1, 0.35 % and 0.24 % at
// Fn 0.3 (0.14 % and 0.75 % in the mean sinkage and trim there), 0.06 % and
// 1.9 % in the calm-water sinkage and trim at Fn 0.2 and 3.0 % in roll at 150
// degrees (means over cells between the collocation points: 0.19 % and
// 0.21 %, 0.39 % and 0.68 %, 0.08 % and 1.7 %, 2.9 %; central differences
// with copied edge rows: 0.14 % and 0.53 %, 0.67 % and 1.0 %, 0.43 % and
// 12.8 %, 2.8 %). Both routes take the same
// linearisation about the double-body flow (the incident wave in the
// free-surface conditions and the steady flow's curvature term).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>

#include "solve/tests/series_fit.hpp"
#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

using testing::last_line;
using testing::run;
using testing::TempWorkdir;

constexpr double g = 9.80665, L = 100.0;
constexpr double pi = std::numbers::pi;

// The free hull (heave and pitch) at Froude number fn with the m-terms of
// option ifsbc, in head seas of 1 m and period T (none when T is 0), the
// motions at the centre of gravity, at the example's time step.
std::string input(double fn, int ifsbc, double T, double tmax, const std::string& name) {
  std::ostringstream s;
  s.precision(8);
  s << "  MODE = 0\n  MFFB = 0, 0, 1, 0, 1, 0\n  XMTN = 50.0\n  YMTN = 0.0\n  ZMTN = 3.25\n"
    << "  FILEMOT = '" << name << ".mot'\n  SPLINES = T\n  SPACING = 0.01\n  Y_DIS = 0.02\n"
    << "  SPEEDX = " << fn * std::sqrt(g * L) << "\n  IFSBC = " << ifsbc
    << "\n  TSTEP = 0.2\n  TMAX = " << tmax;
  if (T > 0)
    s << "\n  IWAVE_MODEL = 3\n  SEA_DEPTH = -1.0\n  NOMEGA = 1\n  PERIOD(1) = " << T
      << "\n  AMPLTD(1) = 1.0\n  BETA(1) = 180.0\n  PHASE(1) = 0.0\n  ISMOOTH = 1\n  RAMP_LENGTH = "
         "5.0";
  return s.str();
}

struct Motions {
  HarmonicFit heave, pitch, heave_early, pitch_early;  // columns 3 and 5 of the motion series
};

// Runs the free hull in head seas and fits the encounter harmonic of its
// heave and pitch over the last 40 s and over the 40 s before.
Motions head_seas(double fn, int ifsbc, double T, double tmax) {
  const std::string name =
      "fn" + std::to_string(static_cast<int>(std::lround(fn * 10))) + "_" + std::to_string(ifsbc);
  write_input("wigley", name, input(fn, ifsbc, T, tmax, name));
  Motions m;
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + name}), 0) << last_line(name + ".LIS");
  EXPECT_EQ(last_line(name + ".LIS"), " FINISHED: SUCCESS");
  const auto rows = series_rows(name + ".mot");
  const double w = 2 * pi / T, we = w + w * w / g * fn * std::sqrt(g * L);
  m.heave = fit_harmonic(rows, 3, we, tmax - 40.0);
  m.pitch = fit_harmonic(rows, 5, we, tmax - 40.0);
  m.heave_early = fit_harmonic(rows, 3, we, tmax - 80.0, tmax - 40.0);
  m.pitch_early = fit_harmonic(rows, 5, we, tmax - 80.0, tmax - 40.0);
  return m;
}

void report(double fn, const Motions& a, const Motions& b) {
  std::cout << "Fn " << fn << ", heave per metre of wave and pitch per metre (IFSBC 1, IFSBC 2): "
            << a.heave.amplitude << ", " << b.heave.amplitude << " and " << a.pitch.amplitude
            << ", " << b.pitch.amplitude << "; mean heave " << a.heave.mean << ", " << b.heave.mean
            << ", mean pitch " << a.pitch.mean << ", " << b.pitch.mean << "\n";
}

// No slow growth: the harmonic of the last 40 s within 1 % of that of the
// 40 s before (measured below 0.3 %), and the response harmonic.
void expect_steady(const Motions& m) {
  EXPECT_NEAR(m.heave.amplitude / m.heave_early.amplitude, 1.0, 0.01);
  EXPECT_NEAR(m.pitch.amplitude / m.pitch_early.amplitude, 1.0, 0.01);
  EXPECT_GT(m.heave.explained, 0.99);
  EXPECT_GT(m.pitch.explained, 0.99);
}

// Fn 0.1 in head seas of 12 s (wave length 2.25 L), 160 s (22 encounter
// periods): the heave and pitch of the two m-term routes within 1 % of each
// other (measured 0.14 % and 0.53 %). The curvature part of the m-terms (the
// part the two routes compute differently) makes 1.3 % of the pitch here
// (measured with it switched off, IKAPPA = 0): a curvature part of the
// wrong sign would part the two by 2.6 %; the routes' own difference is
// about the discretisation of the identity on a sphere of the same panel
// count, 10 to 20 % of the m-terms.
TEST(HullMTerms, MatchTheFiniteDifferenceMTermsAtLowSpeed) {
  TempWorkdir wd("mterms_fn01");
  mesh_example("wigley");
  const Motions a = head_seas(0.1, 1, 12.0, 160.0), b = head_seas(0.1, 2, 12.0, 160.0);
  report(0.1, a, b);
  expect_steady(b);
  EXPECT_NEAR(b.heave.amplitude / a.heave.amplitude, 1.0, 0.01);
  EXPECT_NEAR(b.pitch.amplitude / a.pitch.amplitude, 1.0, 0.01);
}

// Fn 0.3 in head seas of 12 s, 160 s (20 encounter periods of 8 s): bounded
// and steady, the heave and pitch within 1.5 % of the default's (measured
// 0.67 % and 1.0 %), and the mean sinkage and trim within 5 % (measured
// 1.1 % and 2.6 %). The curvature part of the m-terms makes 10 % of the
// sinkage and 6 % of the trim at this speed: one of the wrong sign would
// part the two routes by 20 % and 13 %.
TEST(HullMTerms, FreeHullAtFroudeNumber03InHeadSeasStaysBounded) {
  TempWorkdir wd("mterms_fn03");
  mesh_example("wigley");
  const Motions a = head_seas(0.3, 1, 12.0, 160.0), b = head_seas(0.3, 2, 12.0, 160.0);
  report(0.3, a, b);
  expect_steady(b);
  EXPECT_NEAR(b.heave.amplitude / a.heave.amplitude, 1.0, 0.015);
  EXPECT_NEAR(b.pitch.amplitude / a.pitch.amplitude, 1.0, 0.015);
  EXPECT_NEAR(b.heave.mean / a.heave.mean, 1.0, 0.05);
  EXPECT_NEAR(b.pitch.mean / a.pitch.mean, 1.0, 0.05);
}

// Fn 0.2 in bow-quartering seas (150 degrees) of 12 s, heave, roll and
// pitch free, 120 s: the roll takes the antisymmetric m-terms. Bounded and
// steady, the roll within 6 % of the default's (measured 2.8 %; heave
// 0.3 %). The curvature part of the m-terms makes 2.6 % of
// the default's roll; on this thin hull the identity's antisymmetric
// problem (a source less its mirror image 0.1 L away) gives it about twice
// that share, so the two routes part by the order of the part itself.
TEST(HullMTerms, FreeHullAtFroudeNumber02InBowQuarteringSeasRolls) {
  TempWorkdir wd("mterms_roll");
  mesh_example("wigley");
  double roll[2], roll_early[2], heave[2];
  for (const int ifsbc : {1, 2}) {
    const std::string name = "roll_" + std::to_string(ifsbc);
    std::string text = input(0.2, ifsbc, 12.0, 120.0, name);
    text += "\n  BETA(1) = 150.0\n  MFFB = 0, 0, 1, 1, 1, 0";
    write_input("wigley", name, text);
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + name}), 0) << last_line(name + ".LIS");
    ASSERT_EQ(last_line(name + ".LIS"), " FINISHED: SUCCESS");
    const auto rows = series_rows(name + ".mot");
    const double w = 2 * pi / 12.0,
                 we = w - w * w / g * 0.2 * std::sqrt(g * L) * std::cos(150.0 * pi / 180);
    roll[ifsbc - 1] = fit_harmonic(rows, 4, we, 80.0).amplitude;
    roll_early[ifsbc - 1] = fit_harmonic(rows, 4, we, 40.0, 80.0).amplitude;
    heave[ifsbc - 1] = fit_harmonic(rows, 3, we, 80.0).amplitude;
  }
  std::cout << "Fn 0.2 at 150 degrees, roll per metre of wave (IFSBC 1, IFSBC 2): " << roll[0]
            << ", " << roll[1] << "; heave " << heave[0] << ", " << heave[1] << "\n";
  EXPECT_NEAR(roll[1] / roll_early[1], 1.0, 0.01);
  EXPECT_NEAR(roll[1] / roll[0], 1.0, 0.06);
  EXPECT_NEAR(heave[1] / heave[0], 1.0, 0.01);
}

// Fn 0.2 in calm water, started from rest, 120 s (7.5 ship lengths): the
// free hull settles to its sinkage, within 2 % of the default's over the
// last 40 s (measured 0.4 %), and to a trim near zero whose difference from
// the default's moves the ends by less than 2 % of the sinkage (measured
// 0.07 %), the oscillation of the start dying out (the hull is damped by
// its waves; measured a swing of 4 % of the sinkage over the last 40 s).
TEST(HullMTerms, FreeHullAtFroudeNumber02InCalmWaterSettles) {
  TempWorkdir wd("mterms_fn02");
  mesh_example("wigley");
  double heave[2], pitch[2], swing[2];
  for (const int ifsbc : {1, 2}) {
    const std::string name = "calm_" + std::to_string(ifsbc);
    write_input("wigley", name, input(0.2, ifsbc, 0.0, 120.0, name));
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + name}), 0) << last_line(name + ".LIS");
    ASSERT_EQ(last_line(name + ".LIS"), " FINISHED: SUCCESS");
    const auto rows = series_rows(name + ".mot");
    heave[ifsbc - 1] = window_mean(rows, 3, 80.0, 120.01);
    pitch[ifsbc - 1] = window_mean(rows, 5, 80.0, 120.01);
    double lo = 1e30, hi = -1e30;
    for (const auto& r : rows)
      if (r[0] >= 80.0) lo = std::min(lo, r[3]), hi = std::max(hi, r[3]);
    swing[ifsbc - 1] = hi - lo;
  }
  std::cout << "Fn 0.2 in calm water, sinkage [m] and trim (IFSBC 1, IFSBC 2): " << heave[0] << ", "
            << heave[1] << " and " << pitch[0] << ", " << pitch[1]
            << "; heave swing over the last 40 s " << swing[1] << " m\n";
  EXPECT_NEAR(heave[1] / heave[0], 1.0, 0.02);
  EXPECT_LT(std::fabs(pitch[1] - pitch[0]) * pi / 180 * L / 2,
            0.02 * std::fabs(heave[0]));  // pitch in degrees
  EXPECT_LT(swing[1], 0.1 * std::fabs(heave[1]));
}

// At zero speed the steady flow is at rest and every m-term is zero by both
// routes: the free hull in head seas moves exactly alike.
TEST(HullMTerms, AtZeroSpeedEqualTheDefault) {
  TempWorkdir wd("mterms_fn0");
  mesh_example("wigley");
  for (const int ifsbc : {1, 2}) {
    const std::string name = "fn0_" + std::to_string(ifsbc);
    write_input("wigley", name, input(0.0, ifsbc, 12.0, 30.0, name));
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + name}), 0) << last_line(name + ".LIS");
  }
  const auto a = series_rows("fn0_1.mot"), b = series_rows("fn0_2.mot");
  ASSERT_EQ(a.size(), b.size());
  ASSERT_GT(a.size(), 100u);
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace tavik::solve::test
