// Whole runs of tavik_solve with the fifth-order Stokes wave on the Wigley
// hull (L = 100 m) after tavik_mesh and tavik_setup. The check run
// (IWAVE_MODEL = -5: H 3 m, T 8 s, heading 30 deg, point (10, 5, -3) m)
// writes "tavikStokes.dat" over one period at 20 m depth and in deep water
// (the input checks refuse a wave file for kind 5; its route is tested in
// process, stokes5_wave_test.cpp); its elevation matches the crest and trough of Fenton's
// Fourier method (N = 30) and its kinematics obey those of a wave of
// permanent form (a = du/dt, d(phi)/dt = -c u_h); the report gives period,
// height and length in seconds and metres. A fixed-hull run in the wave ends
// "FINISHED: SUCCESS"; a kind-5 wave with no component stops.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::last_line;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::stray_files;
using ::tavik::testing::TempWorkdir;

const std::string wave =
    "  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 1.5\n  BETA(1) = 30.0\n  PHASE(1) = 0.0\n";
const std::string point = "  XMTN = 10.0\n  YMTN = 5.0\n  ZMTN = -3.0\n";

// Rows of numbers of a file (lines that parse to `width` numbers).
std::vector<std::vector<double>> rows(const std::string& file, size_t width) {
  std::vector<std::vector<double>> out;
  for (const auto& l : read_lines(file)) {
    std::istringstream in(l);
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    if (v.size() == width && in.eof()) out.push_back(v);
  }
  return out;
}

// A series sampled at 32 points over one period as its trigonometric
// interpolant (exact for the five harmonics of the wave).
struct Periodic {
  double a[17] = {}, b[17] = {}, w = 0;
  Periodic(const std::vector<double>& s, double period) : w(2 * M_PI / period) {
    const int n = 32;
    for (int m = 0; m <= 16; ++m)
      for (int i = 0; i < n; ++i) {
        const double ph = 2 * M_PI * m * i / n;
        a[m] += s[static_cast<size_t>(i)] * std::cos(ph) * (m == 0 || m == 16 ? 1.0 : 2.0) / n;
        b[m] += s[static_cast<size_t>(i)] * std::sin(ph) * 2.0 / n;
      }
  }
  double at(double t) const {
    double v = a[0];
    for (int m = 1; m < 16; ++m) v += a[m] * std::cos(m * w * t) + b[m] * std::sin(m * w * t);
    return v;
  }
  double rate(double t) const {
    double v = 0;
    for (int m = 1; m < 16; ++m)
      v += m * w * (b[m] * std::cos(m * w * t) - a[m] * std::sin(m * w * t));
    return v;
  }
  void extremes(double& hi, double& lo) const {
    hi = -1e30, lo = 1e30;
    for (int i = 0; i < 8000; ++i) {
      const double v = at(i * (2 * M_PI / w) / 8000);
      hi = std::max(hi, v), lo = std::min(lo, v);
    }
  }
};

struct Fourier {
  double crest, trough, length;
};

// The check file against the Fourier wave: crest and trough to 3e-4 of the
// amplitude (fifth order is within 1.3e-4 there; the file's five decimals
// and the interpolant add 1e-5); the acceleration is du/dt and d(phi)/dt =
// -c u_h (c = L/T, no current) to 1e-3 of their amplitudes.
void expect_fourier_wave(const Fourier& f) {
  const auto r = rows("tavikStokes.dat", 7);
  ASSERT_EQ(r.size(), 33u);  // 0 to 8 s in steps of 0.25 s
  EXPECT_EQ(r.front()[0], 0.0);
  EXPECT_EQ(r.back()[0], 8.0);
  std::vector<double> col[7];
  for (size_t i = 0; i < 32; ++i)
    for (int k = 0; k < 7; ++k) col[k].push_back(r[i][static_cast<size_t>(k)]);
  const double T = 8.0, A = 1.5;
  const Periodic eta(col[1], T), u(col[2], T), w(col[3], T);
  double hi, lo;
  eta.extremes(hi, lo);
  EXPECT_NEAR(hi, f.crest, 3e-4 * A);
  EXPECT_NEAR(lo, f.trough, 3e-4 * A);
  double amax = 0, pmax = 0;
  for (size_t i = 0; i < 32; ++i)
    amax = std::max(amax, std::fabs(col[4][i])), pmax = std::max(pmax, std::fabs(col[6][i]));
  const double c = f.length / T, cos_b = std::cos(M_PI / 6);
  for (size_t i = 0; i < 32; ++i) {
    SCOPED_TRACE(::testing::Message() << "t " << col[0][i]);
    EXPECT_NEAR(col[4][i], u.rate(col[0][i]), 1e-3 * amax);
    EXPECT_NEAR(col[5][i], w.rate(col[0][i]), 1e-3 * amax);
    EXPECT_NEAR(col[6][i], -c * col[2][i] / cos_b, 1e-3 * pmax);
  }
}

// The report row: period [s], height [m], length [m] (G12.4).
void expect_report(const std::string& listing, double length) {
  bool seen = false;
  for (const auto& l : read_lines(listing)) {
    const size_t at = l.find("STOKES 5TH");
    if (at == std::string::npos) continue;
    std::istringstream in(l.substr(at + 10));
    double T, H, L;
    in >> T >> H >> L;
    EXPECT_EQ(T, 8.0);
    EXPECT_EQ(H, 3.0);
    EXPECT_NEAR(L, length, 0.05 + 3e-4 * length);
    seen = true;
  }
  EXPECT_TRUE(seen) << "no wave report in " << listing;
}

void run_check(const std::string& extra) {
  write_input("wigley", "check", "  IWAVE_MODEL = -5\n" + point + extra);
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=check"}), 0);
  EXPECT_EQ(last_line("check.LIS"), " FINISHED: SUCCESS");
  EXPECT_TRUE(stray_files().empty());
}

TEST(Stokes5Runs, CheckRunAtFiniteDepthGivesTheFourierWave) {
  TempWorkdir wd("stokes5_finite");
  mesh_example("wigley");
  run_check(wave + "  SEA_DEPTH = 20.0");
  expect_report("check.LIS", 89.77235);
  expect_fourier_wave({1.62733, -1.37267, 89.77235});
  EXPECT_TRUE(any_line_has(read_lines("check.LIS"), "  time=     elev=       vel-x=     vel-y="));
}

TEST(Stokes5Runs, CheckRunInDeepWaterWritesTheMotionFile) {
  TempWorkdir wd("stokes5_deep");
  mesh_example("wigley");
  const Fourier deep{1.57097, -1.42901, 100.76737};
  // The motion file gets the time, six zero motions and the elevation.
  run_check(wave + "  SEA_DEPTH = -1\n  FILEMOT = 'check.mot'");
  expect_report("check.LIS", deep.length);
  expect_fourier_wave(deep);
  const auto mot = rows("check.mot", 8);
  const auto chk = rows("tavikStokes.dat", 7);
  ASSERT_EQ(mot.size(), chk.size());
  for (size_t i = 0; i < mot.size(); ++i) {
    EXPECT_EQ(mot[i][0], chk[i][0]);
    EXPECT_NEAR(mot[i][7], chk[i][1], 1e-5 + 1e-6 * std::fabs(chk[i][1]));
    for (size_t k = 1; k < 7; ++k) EXPECT_EQ(mot[i][k], 0.0);
  }
}

// A low wave (k A = 0.006) is the linear wave to O(kA): the wave force on
// the fixed hull and the wav column equal those of the Airy wave (kind 3) of
// the same period, height and heading to kA of their range (measured: 2.3e-4
// of the range for the forces and moments).
TEST(Stokes5Runs, LowWaveForceIsTheAiryWaveForce) {
  TempWorkdir wd("stokes5_low");
  mesh_example("wigley");
  const std::string low =
      "  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 0.1\n  BETA(1) = 30.0\n  PHASE(1) = 0.0\n"
      "  SEA_DEPTH = -1\n  TMAX = 2.0\n";
  // Linear free-surface conditions, and the quadratic terms with the
  // incident wave's own dynamic residual d(phi)/dt + eta (0 for kind 3).
  for (const std::string surf : {"0", "1"}) {
    SCOPED_TRACE("ILIN_SURF " + surf);
    std::vector<std::vector<double>> force[2];
    for (int i = 0; i < 2; ++i) {
      const std::string kind = i == 0 ? "3" : "5", name = "low" + kind + "_" + surf;
      write_input("wigley", name,
                  "  IWAVE_MODEL = " + kind + "\n  ILIN_SURF = " + surf + "\n  FILEFRC = '" + name +
                      ".frc'\n" + low);
      ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + name}), 0);
      EXPECT_EQ(last_line(name + ".LIS"), " FINISHED: SUCCESS");
      force[i] = rows(name + ".frc", 8);
    }
    ASSERT_EQ(force[0].size(), force[1].size());
    ASSERT_GE(force[0].size(), 20u);
    for (size_t k = 1; k < 8; ++k) {
      double lo = 1e300, hi = -1e300, diff = 0;
      for (size_t r = 0; r < force[0].size(); ++r) {
        lo = std::min(lo, force[0][r][k]), hi = std::max(hi, force[0][r][k]);
        diff = std::max(diff, std::fabs(force[0][r][k] - force[1][r][k]));
      }
      EXPECT_LE(diff, 0.006 * (hi - lo)) << "column " << k;
    }
  }
}

TEST(Stokes5Runs, FixedHullRunAndMissingWave) {
  TempWorkdir wd("stokes5_run");
  mesh_example("wigley");
  write_input("wigley", "run",
              "  IWAVE_MODEL = 5\n  SEA_DEPTH = -1\n  FILEMOT = 'run.mot'\n" + wave);
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=run"}), 0);
  EXPECT_TRUE(any_line_has(read_lines("run.LIS"), "STOKES 5TH"));
  EXPECT_EQ(last_line("run.LIS"), " FINISHED: SUCCESS");
  // The wav column: the elevation at the origin, no ramp: Fenton's deep-water
  // fifth-order series with k of the Fourier wave's length, 3e-4 of the
  // amplitude; at t = 0 the crest.
  const auto mot = rows("run.mot", 8);
  ASSERT_EQ(mot.size(), 11u);  // TMAX 1 s in steps of 0.1 s
  const double A = 1.5, k = 2 * M_PI / 100.76737, e = k * A, w = 2 * M_PI / 8;
  for (const auto& r : mot) {
    SCOPED_TRACE(r[0]);
    const double th = -w * r[0];
    const double eta =
        (e * std::cos(th) + e * e / 2 * std::cos(2 * th) +
         0.375 * std::pow(e, 3) * (std::cos(3 * th) - std::cos(th)) +
         std::pow(e, 4) / 3 * (std::cos(2 * th) + std::cos(4 * th)) +
         std::pow(e, 5) / 384 *
             (-422 * std::cos(th) + 297 * std::cos(3 * th) + 125 * std::cos(5 * th))) /
        k;
    EXPECT_NEAR(r[7], eta, 3e-4 * A);
  }
  EXPECT_NEAR(mot.front()[7], 1.57097, 3e-4 * A);

  for (const char* kind : {"5", "-5"}) {
    SCOPED_TRACE(kind);
    write_input("wigley", "none", std::string("  IWAVE_MODEL = ") + kind + "\n  NOMEGA = 0");
    EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=none"}), 2);
    EXPECT_TRUE(any_line_has(read_lines("none.LIS"), "Inconsistent input:"));
    EXPECT_FALSE(any_line_has(read_lines("none.LIS"), "FINISHED: SUCCESS"));
  }
}

}  // namespace
}  // namespace tavik::solve
