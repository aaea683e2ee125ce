// Whole runs mesh -> set-up -> solve of the Wigley I and IV hulls of
// Journee's model tests (solve/tests/wigley_tank.hpp) under way in head
// seas, against the tests' measurements: forced heave and pitch, the loads
// on the restrained hull and the free motions.
//
// TABLES

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/wigley_tank.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

using namespace wigley_tank;
using testing::TempWorkdir;

double speed(double fn) { return fn * std::sqrt(g * L); }

// The tests' mean over the groups at one condition, and their spread
// (largest less smallest).
struct Measured {
  double mean = std::nan(""), spread = 0, w_nd = 0;
  int n = 0;
};
Measured measured(const std::vector<const DataRow*>& rows, size_t col, size_t w_col) {
  Measured m;
  double lo = 1e300, hi = -1e300, s = 0, w = 0;
  for (const DataRow* r : rows) {
    const double x = r->v[col];
    if (std::isnan(x)) continue;
    s += x, w += r->v[w_col], ++m.n, lo = std::min(lo, x), hi = std::max(hi, x);
  }
  if (m.n == 0) return m;
  m.mean = s / m.n, m.spread = hi - lo, m.w_nd = w / m.n;
  return m;
}

// --- forced heave and pitch ----------------------------------------------

struct ForcedPoint {
  const TankHull* hull;
  double fn, w_nd;  // the tests' frequency w_e sqrt(L/g), nominal
};

struct ForcedResult {
  ForcedPoint p;
  Coefficients heave, pitch;  // the run's
  std::array<Measured, 4> heave_test, pitch_test;
};

struct RunOptions {
  Grid grid = Grid::example;
  double steps_per_period = 0;  // 0: TSTEP 0.1 s
  int periods = 20;
  int threads = 1, parallel = 4;
  std::string extra;
};

double step_of(const RunOptions& o, double we) {
  return o.steps_per_period > 0 ? 2 * pi / we / o.steps_per_period : 0.1;
}

const DataTable& forced_data() {
  static const DataTable t = read_data("forced_oscillation.csv");
  return t;
}

std::array<Measured, 4> forced_tests(const ForcedPoint& p, int driven) {
  const DataTable& t = forced_data();
  const size_t cf = t.col("Fn"), cd = t.col("driven"), cw = t.col("w_nd");
  const auto rows = select(t, [&](const DataRow& r) {
    return r.hull == p.hull->name && std::fabs(r.v[cf] - p.fn) < 1e-6 && r.v[cd] == driven &&
           std::fabs(r.v[cw] - p.w_nd) < 0.05;
  });
  return {measured(rows, t.col("A_self"), cw), measured(rows, t.col("B_self"), cw),
          measured(rows, t.col("A_cross"), cw), measured(rows, t.col("B_cross"), cw)};
}

// The folder of the hull's mesh on the grid, meshed at its first use.
std::string hull_folder(const TankHull& h, Grid grid) {
  const std::string dir = "hull_" + h.name + (grid == Grid::fine_radial ? "_fine" : "");
  if (!fs::exists(fs::path(dir) / "solve.inp")) mesh_hull(h, grid, dir);
  return dir;
}

// Runs every point's forced heave and pitch side by side.
std::vector<ForcedResult> forced(const std::vector<ForcedPoint>& points, const RunOptions& o) {
  std::vector<SolverRun> runs;
  std::vector<ForcedResult> out;
  for (size_t i = 0; i < points.size(); ++i) {
    const ForcedPoint& p = points[i];
    ForcedResult r{p, {}, {}, forced_tests(p, 3), forced_tests(p, 5)};
    const double w_nd = std::isnan(r.heave_test[0].mean) ? p.w_nd : r.heave_test[0].w_nd;
    r.p.w_nd = w_nd;
    const double we = w_nd * std::sqrt(g / L);
    for (const int mode : {3, 5}) {
      runs.push_back(forced_run("f" + std::to_string(i) + "_" + std::to_string(mode), mode,
                                speed(p.fn), we, step_of(o, we), o.periods, o.threads, o.extra));
      runs.back().hull = hull_folder(*p.hull, o.grid);
    }
    out.push_back(r);
  }
  const auto status = run_side_by_side(runs, o.parallel);
  for (size_t i = 0; i < out.size(); ++i) {
    const double we = out[i].p.w_nd * std::sqrt(g / L);
    for (int m = 0; m < 2; ++m) {
      const SolverRun& r = runs[2 * i + m];
      EXPECT_EQ(status[2 * i + m], 0) << testing::last_line(fs::path(r.folder) / (r.folder + ".LIS"));
      const int mode = m == 0 ? 3 : 5;
      const Coefficients c = reduce(*out[i].p.hull, mode, we, forced_impedance(r.folder, mode, we));
      (m == 0 ? out[i].heave : out[i].pitch) = c;
    }
  }
  return out;
}

void print_forced(const std::vector<ForcedResult>& rs) {
  std::printf(
      "hull Fn   w_nd | A33 run test(spread) | B33 | A53 | B53 | A55 | B55 | A35 | B35\n");
  for (const ForcedResult& r : rs) {
    std::printf("%-3s %.1f %.2f", r.p.hull->name.c_str(), r.p.fn, r.p.w_nd);
    const double run[8] = {r.heave.A_self, r.heave.B_self, r.heave.A_cross, r.heave.B_cross,
                           r.pitch.A_self, r.pitch.B_self, r.pitch.A_cross, r.pitch.B_cross};
    for (int k = 0; k < 8; ++k) {
      const Measured& m = k < 4 ? r.heave_test[k] : r.pitch_test[k - 4];
      std::printf(" | %.4f %.4f(%.4f)", run[k], m.mean, m.spread);
    }
    std::printf("\n");
  }
  std::fflush(stdout);
}

// --- the restrained hull and the free hull in head seas ---------------------

struct WavePoint {
  const TankHull* hull;
  double fn, lambda_L;
};

// The tests' amplitude and phase at one wave (both groups): the mean
// amplitude, the phase of the mean unit phasor, and their spreads.
struct MeasuredPhasor {
  Measured amplitude;
  double phase = std::nan(""), phase_spread = 0;  // degrees
};
MeasuredPhasor measured_phasor(const std::vector<const DataRow*>& rows, size_t amp, size_t deg,
                               size_t w_col) {
  MeasuredPhasor m;
  m.amplitude = measured(rows, amp, w_col);
  std::complex<double> sum = 0;
  std::vector<double> ph;
  for (const DataRow* r : rows)
    if (!std::isnan(r->v[deg])) {
      ph.push_back(r->v[deg]);
      sum += std::polar(1.0, r->v[deg] * pi / 180);
    }
  if (ph.empty()) return m;
  m.phase = std::arg(sum) * 180 / pi;
  for (const double a : ph)
    for (const double b : ph)
      m.phase_spread = std::max(m.phase_spread, std::fabs(std::remainder(a - b, 360.0)));
  return m;
}

double degrees(std::complex<double> z) { return std::arg(z) * 180 / pi; }
// The difference of two phases in degrees, in (-180, 180].
double phase_difference(double a, double b) { return std::remainder(a - b, 360.0); }

struct WaveResult {
  WavePoint p;
  std::complex<double> heave, pitch;  // the run's
  MeasuredPhasor heave_test, pitch_test;
};

double wave_step(const WavePoint& p, const RunOptions& o) {
  const double lambda = p.lambda_L * L, k = 2 * pi / lambda;
  const double we = std::sqrt(g * k) + k * speed(p.fn);
  return o.steps_per_period > 0 ? 2 * pi / we / o.steps_per_period : std::min(0.1, 2 * pi / we / 40);
}

// Restrained in head seas: the heave force per A C33 and the pitch moment per
// k A C55.
std::vector<WaveResult> restrained(const std::vector<WavePoint>& points, const RunOptions& o) {
  static const DataTable t = read_data("restrained_loads.csv");
  std::vector<SolverRun> runs;
  std::vector<WaveResult> out;
  for (size_t i = 0; i < points.size(); ++i) {
    const WavePoint& p = points[i];
    const auto rows = select(t, [&](const DataRow& r) {
      return r.hull == p.hull->name && std::fabs(r.v[t.col("Fn")] - p.fn) < 1e-6 &&
             std::fabs(r.v[t.col("lambda_L")] - p.lambda_L) < 1e-3;
    });
    const size_t cl = t.col("lambda_L");
    out.push_back({p, 0, 0, measured_phasor(rows, t.col("force3"), t.col("force3_deg"), cl),
                   measured_phasor(rows, t.col("moment5"), t.col("moment5_deg"), cl)});
    runs.push_back(restrained_run("r" + std::to_string(i), speed(p.fn), p.lambda_L * L,
                                  wave_step(p, o), o.periods, o.threads));
    runs.back().members += o.extra;
    runs.back().hull = hull_folder(*p.hull, o.grid);
  }
  const auto status = run_side_by_side(runs, o.parallel);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(status[i], 0) << runs[i].folder;
    const Loads l =
        restrained_loads(*out[i].p.hull, runs[i].folder, speed(out[i].p.fn), out[i].p.lambda_L * L);
    out[i].heave = l.heave, out[i].pitch = l.pitch;
  }
  return out;
}

// Free in heave and pitch: heave per A, pitch per k A (the tests' pitch per
// 2 pi A / L times lambda / L).
std::vector<WaveResult> free_hull(const std::vector<WavePoint>& points, const RunOptions& o) {
  static const DataTable t = read_data("free_motions.csv");
  std::vector<SolverRun> runs;
  std::vector<WaveResult> out;
  for (size_t i = 0; i < points.size(); ++i) {
    const WavePoint& p = points[i];
    const auto rows = select(t, [&](const DataRow& r) {
      return r.hull == p.hull->name && std::fabs(r.v[t.col("Fn")] - p.fn) < 1e-6 &&
             std::fabs(r.v[t.col("lambda_L")] - p.lambda_L) < 1e-3;
    });
    const size_t cl = t.col("lambda_L");
    WaveResult r{p, 0, 0, measured_phasor(rows, t.col("heave"), t.col("heave_deg"), cl),
                 measured_phasor(rows, t.col("pitch"), t.col("pitch_deg"), cl)};
    r.pitch_test.amplitude.mean *= p.lambda_L;
    r.pitch_test.amplitude.spread *= p.lambda_L;
    out.push_back(r);
    RunOptions f = o;
    if (f.steps_per_period == 0) f.steps_per_period = 60;
    runs.push_back(free_run("m" + std::to_string(i), speed(p.fn), p.lambda_L * L, wave_step(p, f),
                            o.periods, o.threads));
    runs.back().members += o.extra;
    runs.back().hull = hull_folder(*p.hull, o.grid);
  }
  const auto status = run_side_by_side(runs, o.parallel);
  for (size_t i = 0; i < out.size(); ++i) {
    EXPECT_EQ(status[i], 0) << runs[i].folder;
    const Motions m = free_motions(runs[i].folder, speed(out[i].p.fn), out[i].p.lambda_L * L);
    out[i].heave = m.heave, out[i].pitch = m.pitch;
  }
  return out;
}

void print_waves(const char* what, const std::vector<WaveResult>& rs) {
  std::printf("%s\nhull Fn  lambda/L | heave run deg | test deg (spread) | pitch run deg | test deg (spread)\n", what);
  for (const WaveResult& r : rs)
    std::printf("%-3s %.1f %.3f | %.3f %4.0f | %.3f %4.0f (%.3f %3.0f) | %.3f %4.0f | %.3f %4.0f (%.3f %3.0f)\n",
                r.p.hull->name.c_str(), r.p.fn, r.p.lambda_L, std::abs(r.heave), degrees(r.heave),
                r.heave_test.amplitude.mean, r.heave_test.phase, r.heave_test.amplitude.spread,
                r.heave_test.phase_spread, std::abs(r.pitch), degrees(r.pitch),
                r.pitch_test.amplitude.mean, r.pitch_test.phase, r.pitch_test.amplitude.spread,
                r.pitch_test.phase_spread);
  std::fflush(stdout);
}

RunOptions options_from_environment() {
  RunOptions o;
  if (const char* s = std::getenv("TANK_STEPS")) o.steps_per_period = std::atof(s);
  if (const char* s = std::getenv("TANK_PERIODS")) o.periods = std::atoi(s);
  if (std::getenv("TANK_FINE")) o.grid = Grid::fine_radial;
  if (const char* s = std::getenv("TANK_PARALLEL")) o.parallel = std::atoi(s);
  if (const char* s = std::getenv("TANK_EXTRA")) o.extra = s;
  return o;
}

std::vector<WavePoint> wave_points_from_environment() {
  std::vector<WavePoint> pts;
  std::istringstream in(std::getenv("TANK_POINTS") ? std::getenv("TANK_POINTS") : "");
  for (std::string h; in >> h;) {
    double fn, l;
    in >> fn >> l;
    pts.push_back({h == "I" ? &wigley_I : &wigley_IV, fn, l});
  }
  return pts;
}

}  // namespace
}  // namespace tavik::solve::test

namespace tavik::solve::test {
namespace {

// The hulls: the closed form's volume and restoring against the tests'
// table (Wigley I 0.0946 m^3, C33 6119 N/m, C55 2874 N m/rad at L = 3 m in
// fresh water; IV 0.1560 m^3 and twice the restoring), to the table's last
// digit (0.1 %, 0.2 % for the rounded restoring), and the meshed hull's
// displacement within 1 % of the table (the panels are flat chords of the
// convex sections, so the mesh's volume is a little short: measured
// -0.59 % for I, -0.47 % for IV on 40 x 10 panels).
TEST(WigleyTank, HullsMadeFromTheExampleSectionsHoldTheTestsVolume) {
  TempWorkdir wd("wigley_tank_hulls");
  const double model = std::pow(3.0 / L, 2), fresh = 1000 * 9.81 / (rho * g);
  for (const TankHull* h : {&wigley_I, &wigley_IV}) {
    SCOPED_TRACE("Wigley " + h->name);
    const double twice = h == &wigley_IV ? 2 : 1;
    const Hydrostatics s = hydrostatics(*h);
    EXPECT_NEAR(s.volume / h->volume(), 1.0, 1e-3);
    EXPECT_NEAR(C33(*h) * model * fresh / (twice * 6119), 1.0, 2e-3);
    EXPECT_NEAR(C55(*h) * model * model * fresh / (twice * 2874), 1.0, 2e-3);
    const std::string dir = hull_folder(*h, Grid::example);
    const double meshed = listed_volume((fs::path(dir) / "setup.LIS").string());
    std::cout << "Wigley " << h->name << ": closed form " << s.volume << " m^3, meshed " << meshed
              << " m^3, the tests' " << h->volume() << " m^3; KB " << s.KB << " m\n";
    EXPECT_NEAR(meshed / h->volume(), 1.0, 0.01);
  }
}

TEST(WigleyTank, DISABLED_RestrainedMeasure) {
  TempWorkdir wd("wigley_tank_measure");
  RunOptions o = options_from_environment();
  if (!std::getenv("TANK_PERIODS")) o.periods = 20;
  print_waves("Restrained", restrained(wave_points_from_environment(), o));
}

TEST(WigleyTank, DISABLED_FreeMeasure) {
  TempWorkdir wd("wigley_tank_measure");
  RunOptions o = options_from_environment();
  if (!std::getenv("TANK_PERIODS")) o.periods = 16;
  print_waves("Free", free_hull(wave_points_from_environment(), o));
}

TEST(WigleyTank, DISABLED_ForcedMeasure) {
  TempWorkdir wd("wigley_tank_measure");
  const RunOptions o = options_from_environment();
  std::vector<ForcedPoint> pts;
  for (const WavePoint& w : wave_points_from_environment()) pts.push_back({w.hull, w.fn, w.lambda_L});
  print_forced(forced(pts, o));
}

}  // namespace
}  // namespace tavik::solve::test
