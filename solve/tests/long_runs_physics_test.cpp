// Long whole-program runs of the Wigley example (L 100 m, B 10 m, T 6.25 m)
// that a time-domain analysis of irregular seas relies on: hundreds of wave
// periods, at zero speed in short waves and at Fn 0.3, the free surface
// bounded and the responses steady. Before the free surface was filtered
// each of them grew without bound: the fixed hull at Fn 0.3 left its steady
// wave after about 50 s (surge force -0.8 MN and elevations of 10 L by
// 150 s), the free hull at Fn 0.3 in head seas heaved 2e9 m after 100
// encounter periods, and at zero speed in waves of 4.8 s the heave per metre
// of wave at its stern climbed from 0.14 to 1.3 in 400 s.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/michell.hpp"
#include "solve/tests/series_fit.hpp"
#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

using testing::last_line;
using testing::run;
using testing::TempWorkdir;

constexpr double g = 9.80665, L = 100.0, rho = 1025.0;
constexpr double pi = std::numbers::pi;

// The reals of the unformatted record r (1-based) of a file.
std::vector<float> record_values(const std::string& file, size_t r) {
  std::ifstream in(file, std::ios::binary);
  int32_t n = 0;
  for (size_t k = 1; in.read(reinterpret_cast<char*>(&n), 4); ++k) {
    std::vector<float> v(static_cast<size_t>(n) / 4);
    in.read(reinterpret_cast<char*>(v.data()), n);
    in.read(reinterpret_cast<char*>(&n), 4);
    if (k == r) return v;
  }
  return {};
}

// The largest disturbance elevation of the free surface at the end of the
// run [L]: record 6 of the restart file holds every panel's.
double largest_elevation() {
  const std::vector<float> zeta = record_values("wigley.par.restar", 6);
  EXPECT_FALSE(zeta.empty());
  double m = 0;
  for (float z : zeta) {
    EXPECT_TRUE(std::isfinite(z));
    m = std::max(m, static_cast<double>(std::fabs(z)));
  }
  return m;
}

// The solver input of a free hull in regular head seas of 1 m: heave and
// pitch free (the others held, as a symmetric hull in head seas leaves
// them), the wave ramped up over 5 s, the motions written at the centre of
// gravity.
std::string head_seas(double period, double tstep, double tmax) {
  std::ostringstream s;
  s.precision(8);
  s << "  MODE = 0\n  FILEMOT = 'run.mot'\n  IWAVE_MODEL = 3\n  SEA_DEPTH = -1.0\n  NOMEGA = 1\n"
    << "  PERIOD(1) = " << period << "\n  AMPLTD(1) = 1.0\n  BETA(1) = 180.0\n  PHASE(1) = 0.0\n"
    << "  ISMOOTH = 1\n  RAMP_LENGTH = 5.0\n  MFFB = 0, 0, 1, 0, 1, 0\n  XMTN = 50.0\n  YMTN = "
       "0.0\n"
    << "  ZMTN = 3.25\n  TSTEP = " << tstep << "\n  TMAX = " << tmax;
  return s.str();
}

// The free Wigley hull at zero speed in head seas of 1 m and T = 4.8 s
// (wave length 0.36 L), 400 s (83 periods) at TSTEP 0.1 s. A linear
// response in regular waves is harmonic once the start has died out: the
// heave amplitude at the centre of gravity over the last 100 s within 10 %
// of that over 60 to 100 s (measured 0.059 per metre of wave in both; the
// growth it replaces multiplied the heave at the stern by 9), the heave at
// least 99 % at the wave frequency over the last 100 s. The total
// elevation at two points just ahead of the bow (1 m off the stem at the
// side of the hull, and 3 m ahead of it on the centre line) stays below
// three times the incident amplitude (measured 1.03 m; a short wave's run-up
// at a fine bow is well below 2 A) and the disturbance elevation anywhere
// at the end below the wave amplitude, 0.01 L (measured 0.006 L).
TEST(LongRuns, FreeWigleyAtZeroSpeedInShortHeadSeasKeepsItsHeave) {
  TempWorkdir wd("long_zero_speed");
  mesh_example("wigley");
  write_input("wigley", "run",
              head_seas(4.8, 0.1, 400.0) +
                  "\n  NWEL = 2\n  XWEL = 101.0, 103.0\n  YWEL = 5.5, 0.0\n  ZWEL = 0.0, 0.0\n"
                  "  FILEWEL = 'run.wel'");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=run"}), 0) << last_line("run.LIS");
  ASSERT_EQ(last_line("run.LIS"), " FINISHED: SUCCESS");
  const auto mot = series_rows("run.mot");
  const double w = 2 * pi / 4.8;
  const HarmonicFit early = fit_harmonic(mot, 3, w, 60.0, 100.0),
                    late = fit_harmonic(mot, 3, w, 300.0);
  std::cout << "Heave per metre of wave at T 4.8 s: " << early.amplitude << " over 60-100 s, "
            << late.amplitude << " over 300-400 s\n";
  EXPECT_GT(early.amplitude, 0.02);  // the hull does heave
  EXPECT_NEAR(late.amplitude / early.amplitude, 1.0, 0.1);
  EXPECT_GT(late.explained, 0.99);
  double bow = 0;
  for (const auto& r : series_rows("run.wel")) {
    ASSERT_EQ(r.size(), 5u);  // time, then incoming and total elevation of each point
    bow = std::max({bow, std::fabs(r[2]), std::fabs(r[4])});
  }
  std::cout << "Largest elevation ahead of the bow: " << bow << " m\n";
  EXPECT_LT(bow, 3.0);
  EXPECT_LT(largest_elevation(), 0.01);
}

// The fixed Wigley hull at Fn 0.3 in calm water, 600 s (56 ship lengths) at
// TSTEP 0.2 s. Steady: the mean surge force of the pressure over the last
// two 100 s windows within 2 % of each other (measured 0.01 %), and the
// disturbance elevation anywhere below 0.05 L at the end (the stagnation
// height U^2 / 2g is 0.045 L; measured 0.013 L). The wave resistance within
// a factor of 3 of Michell's thin-ship 144 kN (the factor of the 40 s
// example check: measured 0.91). The transverse Kelvin waves behind the
// hull, steady in its frame, have the length 2 pi U^2 / g = 0.565 L of a
// wave of phase speed U: within 15 % on the profiles 0.02 L and 0.04 L off
// the centre line, 0.1 L to 1.1 L behind the stern (as in the 40 s check;
// measured 10 and 12 % short, the 40 s check's 10 %).
TEST(LongRuns, FixedWigleyAtFroudeNumberPointThreeKeepsItsSteadyWave) {
  TempWorkdir wd("long_calm_fn03");
  mesh_example("wigley");
  const double U = 0.3 * std::sqrt(g * L);
  write_input("wigley", "run",
              "  SPLINES = T\n  SPEEDX = " + std::to_string(U) +
                  "\n  FILEFRC = 'run.frc'\n  DETFRC = 'run'\n  IFOUT(8) = 1\n  SPACING = 0.01\n  "
                  "Y_DIS = 0.02\n"
                  "  TSTEP = 0.2\n  TMAX = 600.0");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=run"}), 0) << last_line("run.LIS");
  ASSERT_EQ(last_line("run.LIS"), " FINISHED: SUCCESS");
  const auto f = series_rows("run_fpress.frc");
  const double a = window_mean(f, 1, 400.0, 500.0), b = window_mean(f, 1, 500.0, 600.01);
  std::cout << "Mean surge force over 400-500 s and 500-600 s: " << a << " N, " << b << " N\n";
  EXPECT_NEAR(b / a, 1.0, 0.02);
  const double zeta = largest_elevation();
  std::cout << "Largest disturbance elevation at 600 s: " << zeta << " L\n";
  EXPECT_LT(zeta, 0.05);

  const WigleyHull wigley{L, 10.0, 6.25};
  const double michell = michell_resistance(
      [&](double lambda) { return wigley_michell_kernels(wigley, g / (U * U), lambda); }, L, U, rho,
      g);
  EXPECT_GT(-b / michell, 1.0 / 3.0);
  EXPECT_LT(-b / michell, 3.0);
  const double kelvin = 2 * pi * U * U / g / L;
  for (const char* profile : {"side_wave_profile1", "side_wave_profile2"}) {
    SCOPED_TRACE(profile);
    const double lambda = fitted_wave_length(profile, 0.6, 1.6);
    std::cout << profile << ": transverse wave length " << lambda << " L, Kelvin's " << kelvin
              << " L\n";
    EXPECT_NEAR(lambda / kelvin, 1.0, 0.15);
  }
}

// The free Wigley hull at Fn 0.3 (U = 9.39 m/s) in head seas of 1 m and wave
// length L (T = 8.00 s): it meets the waves at the encounter frequency
// omega + k U = 1.375 rad/s (period 4.57 s). Run for 100 encounter periods,
// the heave at the centre of gravity over the last 50 is a harmonic at that
// frequency: at least 98 % of its variance (measured 99.997 % at TSTEP 0.1 s
// and 99.995 % at 0.2 s; the growth round the bow left 25 % of it after 25
// periods and reached a heave of 1e9 m after 100), its amplitude that of
// periods 20 to 50 within 1 % (measured 0.01 %).
struct HeadSeasRun {
  HarmonicFit early, late;
};

HeadSeasRun wigley_at_speed_in_head_seas(double tstep, double periods) {
  const double k = 2 * pi / L, w = std::sqrt(g * k), U = 0.3 * std::sqrt(g * L);
  const double we = w + k * U, Te = 2 * pi / we;
  std::ostringstream speed;
  speed.precision(8);
  speed << "\n  SPEEDX = " << U;
  write_input("wigley", "run",
              head_seas(2 * pi / w, tstep, periods * Te + 0.5 * tstep) + speed.str());
  HeadSeasRun r;
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=run"}), 0) << last_line("run.LIS");
  EXPECT_EQ(last_line("run.LIS"), " FINISHED: SUCCESS");
  const auto mot = series_rows("run.mot");
  EXPECT_NEAR(fit_harmonic(mot, 7, we, 10 * Te).amplitude, 1.0,
              1e-3);  // the wave at the moving origin
  r.early = fit_harmonic(mot, 3, we, 20 * Te, std::min(50.0, periods) * Te);
  r.late = fit_harmonic(mot, 3, we, (periods - std::min(50.0, periods - 20)) * Te);
  std::cout << "Heave per metre of wave at TSTEP " << tstep << " s: " << r.early.amplitude
            << " from period 20, " << r.late.amplitude << " over the last periods (explained "
            << r.late.explained << ")\n";
  return r;
}

void expect_steady(const HeadSeasRun& r) {
  EXPECT_GT(r.early.amplitude, 0.3);  // the hull does heave
  EXPECT_GT(r.late.explained, 0.98);
  EXPECT_NEAR(r.late.amplitude / r.early.amplitude, 1.0, 0.01);
}

TEST(LongRuns, FreeWigleyAtFroudeNumberPointThreeInHeadSeasStaysAtTheEncounterFrequency) {
  TempWorkdir wd("long_head_seas_fn03");
  mesh_example("wigley");
  expect_steady(wigley_at_speed_in_head_seas(0.1, 100));
}

TEST(LongRuns,
     FreeWigleyAtFroudeNumberPointThreeInHeadSeasStaysAtTheEncounterFrequencyAtTwiceTheStep) {
  TempWorkdir wd("long_head_seas_fn03_coarse");
  mesh_example("wigley");
  expect_steady(wigley_at_speed_in_head_seas(0.2, 100));
}

// The heave amplitude of the same run over periods 20 to 25 at TSTEP 0.2,
// 0.1 and 0.05 s converges in the step: the differences fall by a factor
// between 1.4 (first order, 2) and 5 (second order, 4) at the halving
// (measured 1.0571 - 1.0452 = 0.0119 and 1.0623 - 1.0571 = 0.0052, a factor
// of 2.3, which extrapolates to about 1.066), and the amplitudes at 0.2 and
// 0.1 s agree within 3 % (measured 1.1 %). The filter's own share, from a
// filter three times weaker, is about 1 %. (Before the incident wave and the
// steady flow's curvature entered the free-surface conditions the heave was
// 0.90.)
TEST(LongRuns, FreeWigleyAtFroudeNumberPointThreeInHeadSeasConvergesInTheTimeStep) {
  std::vector<double> amplitude;
  for (double tstep : {0.2, 0.1, 0.05}) {
    TempWorkdir wd("long_head_seas_fn03_step");
    mesh_example("wigley");
    const HeadSeasRun r = wigley_at_speed_in_head_seas(tstep, 25);
    EXPECT_GT(r.late.explained, 0.98);
    amplitude.push_back(r.late.amplitude);
  }
  ASSERT_EQ(amplitude.size(), 3u);
  const double d1 = amplitude[1] - amplitude[0], d2 = amplitude[2] - amplitude[1];
  std::cout << "Heave differences at the halvings of the step: " << d1 << ", " << d2 << "\n";
  EXPECT_GT(d1 / d2, 1.4);
  EXPECT_LT(d1 / d2, 5.0);
  EXPECT_NEAR(amplitude[0] / amplitude[1], 1.0, 0.03);
}

}  // namespace
}  // namespace tavik::solve::test
