// Whole runs of tavik_solve on the Wigley hull (L = 100 m) held fixed, after
// tavik_mesh and tavik_setup, in the component waves (kind 1), the
// constant-frequency wave from its four inputs (kind 2), the third-order
// Stokes wave (kind 4) and the extreme wave of a coefficient file (kind 6):
// each run ends "FINISHED: SUCCESS", and the wave column of its motion series
// and the incident column of its wave-elevation series follow the kind's
// closed form (linear wave theory; the third-order elevation with the root
// of A^2 k^3 + k = w^2; the linear wave the coefficient file was written
// from). The constant-frequency and FFT waves (kind 10) from a wave-elevation
// record give the record's waves back. The kinds' input faults stop with
// their lines and status 2.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "solve/waves/tests/linear_wave_reference.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::last_line;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

constexpr double g = 9.80665;

std::vector<double> values(const std::string& line) {
  std::istringstream in(line);
  return std::vector<double>{std::istream_iterator<double>(in), std::istream_iterator<double>()};
}

// The records of a series: lines that begin with a number.
std::vector<std::vector<double>> records(const std::string& file) {
  std::vector<std::vector<double>> r;
  for (const std::string& l : read_lines(file)) {
    std::vector<double> v = values(l);
    if (!v.empty()) r.push_back(std::move(v));
  }
  return r;
}

// Elevation of a kind's closed form at (x, y) [m] and t [s].
using Elevation = std::function<double(double x, double y, double t)>;

// Components T [s], A [m], heading, phase [deg] at depth h [m] (h < 0:
// deep water), k of w^2 = g k tanh(k h).
Elevation linear(const std::vector<std::array<double, 4>>& cs, double h = -1) {
  return [cs, h](double x, double y, double t) {
    double e = 0;
    for (const auto& [T, A, b, p] : cs) {
      const double w = 2 * M_PI / T, br = b * M_PI / 180;
      const double k =
          h < 0 ? w * w / g : reference::dispersion_root(w * std::sqrt(h / g), 1.0) / h;
      e += A * std::cos(k * (x * std::cos(br) + y * std::sin(br)) - w * t + p * M_PI / 180);
    }
    return e;
  };
}

// The wave-elevation points in the input's frame, whose origin lies 50 m
// ahead of the solver's (the loading translation of the Wigley sheet file):
// the motion series' wave column is the elevation at the solver's origin.
const double xwel[2] = {0.0, 30.0}, ywel[2] = {0.0, -8.0}, frame_dx = -50.0;
const char* outputs =
    "  FILEMOT = 'w.mot'\n  FILEWEL = 'w.wel'\n  NWEL = 2\n  XWEL = 0.0, 30.0\n  YWEL = 0.0, -8.0\n"
    "  RAMP_LENGTH = 0.0\n  TSTEP = 0.25\n  TMAX = 5.0\n  SEA_DEPTH = -1.0\n  IFORM = 1\n";

// Runs the kind and compares both series with eta within tol [m].
void run_and_compare(const std::string& extra, const Elevation& eta, double tol) {
  write_input("wigley", "w", std::string(outputs) + extra);
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=w"}), 0) << last_line("w.LIS");
  EXPECT_EQ(last_line("w.LIS"), " FINISHED: SUCCESS");
  const auto mot = records("w.mot"), wel = records("w.wel");
  ASSERT_GE(mot.size(), 20u);
  ASSERT_GE(wel.size(), 20u);
  for (const auto& r : mot) {
    ASSERT_GE(r.size(), 8u);
    EXPECT_NEAR(r[7], eta(0.0, 0.0, r[0]), tol) << "motion series at t = " << r[0];
  }
  for (const auto& r : wel) {
    ASSERT_EQ(r.size(), 5u);
    for (int p = 0; p < 2; ++p)
      EXPECT_NEAR(r[1 + 2 * p], eta(xwel[p] + frame_dx, ywel[p], r[0]), tol)
          << "point " << p + 1 << " at t = " << r[0];
  }
}

// Printed to seven digits; single-precision phases of a few radians.
constexpr double tol = 2e-5;

TEST(WaveModelRuns, ComponentWaves) {
  TempWorkdir wd("kind1_run");
  mesh_example("wigley");
  run_and_compare(
      "  IWAVE_MODEL = 1\n  NOMEGA = 2\n  PERIOD = 8.0, 11.0\n  AMPLTD = 1.0, 0.5\n  BETA = 180.0, "
      "150.0\n"
      "  PHASE = 0.0, 40.0",
      linear({{8.0, 1.0, 180.0, 0.0}, {11.0, 0.5, 150.0, 40.0}}), tol);
  // At 15 m depth (journals set up for it): the finite-depth wave numbers.
  mesh_example("wigley", "  SEA_DEPTH = 15.0");
  run_and_compare(
      "  IWAVE_MODEL = 1\n  NOMEGA = 2\n  PERIOD = 8.0, 11.0\n  AMPLTD = 1.0, 0.5\n  BETA = 180.0, "
      "150.0\n  PHASE = 0.0, 40.0\n  SEA_DEPTH = 15.0",
      linear({{8.0, 1.0, 180.0, 0.0}, {11.0, 0.5, 150.0, 40.0}}, 15.0), tol);
}

// The same two headings of three components, 0.5 to 0.9 rad/s, in the
// component list, the frequency range and the period range; one heading
// from the sea-state file.
TEST(WaveModelRuns, ConstantFrequencyWaveFromItsFourInputs) {
  TempWorkdir wd("kind2_run");
  mesh_example("wigley");
  std::vector<std::array<double, 4>> cs;
  std::ostringstream v2, v3, v4;
  v2.precision(12);
  v4.precision(12);
  const double w[3] = {0.5, 0.7, 0.9}, A[3] = {0.4, 0.6, 0.3}, b[2] = {180.0, 135.0};
  v2 << "V2\n1 0 1 0\n6\n";
  v3 << "V3\n3 2\n0.5 0.9\n";
  v4 << "V4\n2\n";
  for (int h = 0; h < 2; ++h) {
    v3 << b[h] << "\n";
    v4 << b[h] << "\n" << 2 * M_PI / 0.9 << " " << 2 * M_PI / 0.5 << "\n3\n";
    for (int j = 0; j < 3; ++j) {
      const double ph = 30.0 * j + 10.0 * h;
      cs.push_back({2 * M_PI / w[j], A[j] * (h + 1) / 2, b[h], ph});
      v2 << 2 * M_PI / w[j] << " " << A[j] * (h + 1) / 2 << " " << b[h] << " " << ph << "\n";
      v3 << A[j] * (h + 1) / 2 << " " << ph << "\n";
      v4 << A[j] * (h + 1) / 2 << " " << ph << "\n";
    }
  }
  const Elevation eta = linear(cs);
  for (const auto& [name, text] :
       {std::pair{"V2", v2.str()}, std::pair{"V3", v3.str()}, std::pair{"V4", v4.str()}}) {
    SCOPED_TRACE(name);
    write_file("c.dat", text);
    run_and_compare("  IWAVE_MODEL = 2\n  IWAVE_FILE = 'c.dat'", eta, tol);
  }
  // Sea-state file: rad/s, Cartesian directions turned by 180 degrees (0
  // gives the heading 180), a phase p < 0 stored as -p.
  std::ostringstream sea;
  sea.precision(12);
  sea << "funit  rad/s\ndunit  deg\ndconv  cart\ncomponents\n";
  std::vector<std::array<double, 4>> one;
  for (int j = 0; j < 3; ++j) {
    sea << w[j] << " " << A[j] << " 0.0 " << -(30.0 * j) * M_PI / 180 << "\n";
    one.push_back({2 * M_PI / w[j], A[j], 180.0, 30.0 * j});
  }
  write_file("waves.SEA", sea.str());
  SCOPED_TRACE("SEA");
  run_and_compare("  IWAVE_MODEL = 2\n  IROTAVOSEA_FILE = 'waves.SEA'", linear(one), tol);
}

TEST(WaveModelRuns, ThirdOrderStokesWave) {
  TempWorkdir wd("kind4_run");
  mesh_example("wigley");
  // H = 6 m, T = 8 s (k A = 0.19) in head seas, non-dimensional root of the cubic.
  const double L = 100.0, A = 3.0 / L, w = 2 * M_PI / 8 * std::sqrt(L / g);
  double k = w * w;
  for (int i = 0; i < 50; ++i) k -= (A * A * k * k * k + k - w * w) / (3 * A * A * k * k + 1);
  const Elevation eta = [&](double x, double y, double t) {
    (void)y;
    const double th = k * (-x / L) - w * t * std::sqrt(g / L);
    return L * (A * std::cos(th) + 0.5 * k * A * A * std::cos(2 * th) +
                0.375 * k * k * A * A * A * std::cos(3 * th));
  };
  run_and_compare(
      "  IWAVE_MODEL = 4\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 3.0\n  BETA(1) = 180.0",
      eta, 5 * tol);
}

void put(std::ofstream& f, float v) {
  const uint32_t u = std::bit_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) f.put(static_cast<char>((u >> (8 * i)) & 0xff));
}

TEST(WaveModelRuns, ExtremeWaveOfACoefficientFile) {
  TempWorkdir wd("kind6_run");
  mesh_example("wigley");
  // Two linear deep-water components along the heading of BETA(1) = 160
  // degrees, frames every 0.05 s from t = 0 to 6 s.
  struct C {
    double a, w, e;
  };
  const C cs[2] = {{1.0, 0.8, 0.0}, {0.4, 1.3, 1.0}};
  const double dt = 0.05;
  {
    std::ofstream f("xtr.bin", std::ios::binary);
    put(f, std::bit_cast<float>(int32_t{2}));
    for (const C& c : cs) put(f, static_cast<float>(c.w * c.w / g));
    for (int i = 0; i <= 120; ++i) {
      const double t = i * dt;
      put(f, static_cast<float>(t));
      for (int q = 0; q < 3; ++q)
        for (const C& c : cs) {
          const double er = c.a * std::cos(c.w * t - c.e), ei = c.a * std::sin(c.w * t - c.e);
          const double re = q == 0 ? -g / c.w * ei : q == 1 ? -g * er : er;
          const double im = q == 0 ? g / c.w * er : q == 1 ? -g * ei : ei;
          put(f, static_cast<float>(re));
          put(f, static_cast<float>(im));
        }
    }
  }
  // Linear interpolation between frames: (w dt)^2 / 8 of each amplitude.
  const double bound = 1.0 * std::pow(0.8 * dt, 2) / 8 + 0.4 * std::pow(1.3 * dt, 2) / 8 + tol;
  const Elevation eta =
      linear({{2 * M_PI / 0.8, 1.0, 160.0, 0.0}, {2 * M_PI / 1.3, 0.4, 160.0, 180.0 / M_PI}});
  run_and_compare("  IWAVE_MODEL = 6\n  IWAVE_FILE = 'xtr.bin'\n  BETA(1) = 160.0", eta, bound);
}

// A wave-elevation record at the origin, heading 30 degrees: 400 samples of
// 0.5 s holding A = 1 m on its bin 20 (10 s) and A = 0.5 m at phase 45
// degrees on bin 25 (8 s). The constant-frequency wave (kind 2) and the FFT
// wave (kind 10) from it give those two waves back in both series.
void write_elevation_record() {
  std::string rec = "0 0 0\n30.0\n0.0 0.0\n0\n";
  for (int i = 0; i < 400; ++i) {
    const double t = 0.5 * i;
    rec +=
        std::to_string(t) + " " +
        std::to_string(std::cos(2 * M_PI / 10 * t) + 0.5 * std::cos(M_PI / 4 - 2 * M_PI / 8 * t)) +
        "\n";
  }
  write_file("rec.dat", rec);
}
const std::vector<std::array<double, 4>> recorded = {{10.0, 1.0, 30.0, 0.0},
                                                     {8.0, 0.5, 30.0, 45.0}};

TEST(WaveModelRuns, ConstantFrequencyWaveFromAnElevationRecord) {
  TempWorkdir wd("kind2_record_run");
  mesh_example("wigley");
  write_elevation_record();
  run_and_compare("  IWAVE_MODEL = 2\n  IWAVELEV_FILE = 'rec.dat'", linear(recorded), tol);
}

// The FFT wave interpolates linearly between its series samples, whose step
// is the record's length over the listed NUM_SIM samples.
TEST(WaveModelRuns, FftWaveFromAnElevationRecord) {
  TempWorkdir wd("kind10_record_run");
  mesh_example("wigley");
  write_elevation_record();
  const Elevation closed = linear(recorded);
  int n = 0;
  const Elevation sampled = [&](double x, double y, double t) {
    if (n == 0)
      for (const std::string& l : read_lines("w.LIS"))
        if (l.rfind("    NUM_SIM=", 0) == 0) n = std::stoi(l.substr(12));
    const double dt = 200.0 / n, s = t / dt;
    const double i = std::floor(s + 1e-9), f = std::max(0.0, s - i);
    const double a = closed(x, y, i * dt), b = closed(x, y, (i + 1) * dt);
    return a + f * (b - a);
  };
  run_and_compare("  IWAVE_MODEL = 10\n  IWAVELEV_FILE = 'rec.dat'", sampled, tol);
  EXPECT_GT(n, 0);
}

TEST(WaveModelRuns, InputFaultsOfTheKindsStop) {
  struct Case {
    std::string extra, line;
  };
  const Case cases[] = {
      {"  IWAVE_MODEL = 4\n  SEA_DEPTH = 30.0\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 1.0",
       "this wave option is not available"},
      {"  IWAVE_MODEL = 1\n  NOMEGA = 0", "Inconsistent input:"},
      {"  IWAVE_MODEL = 4\n  NOMEGA = 0", "Inconsistent input:"},
      {"  IWAVE_MODEL = 6", "ERROR: file of FFT coefficient for extreme wave not specified"},
      {"  IWAVE_MODEL = 6\n  IWAVE_FILE = 'short.bin'",
       "Not able to read the wave numbers of the FFT coefficient file short.bin"},
      {"  IWAVE_MODEL = 2", "Error: This wave model only supports input through a file."},
      {"  IWAVE_MODEL = 2\n  IWAVELEV_FILE = 'elev.dat'",
       "The following input file does not exist!!!"},
      {"  IWAVE_MODEL = 2\n  IWAVE_FILE = 'empty.dat'",
       "Not able to read the first record of the file empty.dat"},
      {"  IWAVE_MODEL = -4", "I'm not able to interpret IWAVE_MODEL ="},
  };
  TempWorkdir wd("kinds_stop");
  mesh_example("wigley");
  write_file("short.bin", std::string("\x01\0\0\0", 4));
  write_file("empty.dat", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    write_input("wigley", "stop", "  TSTEP = 0.25\n  TMAX = 1.0\n" + c.extra);
    EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=stop"}), 2);
    EXPECT_TRUE(any_line_has(read_lines("stop.LIS"), c.line)) << last_line("stop.LIS");
    EXPECT_FALSE(any_line_has(read_lines("stop.LIS"), "FINISHED: SUCCESS"));
  }
}

}  // namespace
}  // namespace tavik::solve
