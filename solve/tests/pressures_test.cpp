// The pressure step on the bundled hulls, read from its labelled force lines
// in debug.log: Archimedes over the wetted hull at rest, every dynamic
// component exactly zero in calm water, the hydrostatic force following a
// forced heave by rho g Awp per metre and the local-flow force equal to
// -RLA a; the pressure points' series (FILEPRESS) against hydrostatics and
// the wave elevation at the waterline, and through the Fourier program; and
// the pressure step's own routines on small cases.

#include "solve/pressures/pressures.hpp"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/threads.hpp"
#include "solve/body/body_state.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/pressures/body_kinematics.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/tests/ship_parameter_file.hpp"
#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::last_line;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;

constexpr double rho = 1025.0, g = 9.80665, L = 100.0;

// Runs the solver to its last step; a complete run deletes debug.log, so the
// run ends at its restart file (a full disk) and keeps the log for reading.
int run_keeping_debug_log(const std::string& input) {
  setenv("TAVIK_TEST_DISK_FULL", "1000:.restar", 1);
  const int status = run({TAVIK_SOLVE_EXE, "/INPUT=" + input});
  unsetenv("TAVIK_TEST_DISK_FULL");
  return status;
}

// The force lines of one label in debug.log, in the order written: the time
// (over sqrt(g)) first, then the vector times rho g.
std::vector<std::vector<double>> force_lines(const std::string& label) {
  std::vector<std::vector<double>> out;
  for (const auto& l : read_lines("debug.log")) {
    if (l.size() < 8 || l.substr(0, 8) != (label + std::string(8 - label.size(), ' '))) continue;
    std::istringstream in(l.substr(8));
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    out.push_back(v);
  }
  return out;
}

// Archimedes: at rest in calm water the hydrostatic pressure integrates to
// (0, 0, rho g V) with no moment about the midship origin (both hulls are
// symmetric fore and aft and port and starboard), the total pressure force
// equals it, and the memory-flow, incident-wave, local-flow and added-mass
// lines are exactly zero.
TEST(PressureStep, ArchimedesOverTheWettedHullAtRestInCalmWater) {
  struct Case {
    std::string hull;
    double volume;     // closed form [m^3]
    double tolerance;  // relative
  };
  // Box: L B T to the 1e-3 the meshed box's listed displacement holds (the
  // pressure integral gives 2e-4). Wigley: (4/9) L B T within the 1 % the
  // parabolic sections' panels allow.
  const Case cases[] = {{"box_barge", 100.0 * 20.0 * 10.0, 1e-3},
                        {"wigley", 4.0 / 9.0 * 100 * 10 * 6.25, 0.01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hull);
    TempWorkdir wd("pressures_" + c.hull);
    mesh_example(c.hull);
    write_input(c.hull, "rest", "  DEBUGLOG = T\n  TMAX = 0.3");
    ASSERT_EQ(run_keeping_debug_log("rest"), 2) << last_line("rest.LIS");
    const auto fhs = force_lines("FHS"), fpress = force_lines("fpress");
    ASSERT_EQ(fhs.size(), 4u);  // the initial state and three steps
    ASSERT_EQ(fpress.size(), fhs.size());
    const double F3 = rho * g * c.volume / (L * L * L);  // F / L^3 of the debug line
    for (size_t n = 0; n < fhs.size(); ++n) {
      SCOPED_TRACE("line " + std::to_string(n));
      ASSERT_EQ(fhs[n].size(), 7u);
      EXPECT_NEAR(fhs[n][3], F3, c.tolerance * F3);
      for (int k : {1, 2, 4, 5, 6})
        EXPECT_NEAR(fhs[n][static_cast<size_t>(k)], 0.0, 1e-4 * F3) << "mode " << k;
      for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(fpress[n][static_cast<size_t>(k)], fhs[n][static_cast<size_t>(k)]);
      for (const char* label : {"FM", "FK", "Flocal", "frla"})
        for (size_t k = 1; k <= 6; ++k)
          EXPECT_EQ(force_lines(label)[n][k], 0.0) << label << " mode " << k;
    }
  }
}

// Forced heave of the box, a cos(phi - w t): the hydrostatic force is
// rho g (V - Awp z) with Awp = L B (linear theory on the mean hull), and the
// local-flow force at zero speed is the added-mass reaction turned round,
// -RLA a, with frla = RLA33 a3 from the ship-parameter file's RLA.
TEST(PressureStep, ForcedHeaveMovesTheHydrostaticForceAndTheLocalFlowIsTheAddedMass) {
  TempWorkdir wd("pressures_heave");
  mesh_example("box_barge");
  const double amplitude = 0.5, period = 8.0, phase = 30.0, dt = 0.1, B = 20, T = 10;
  write_input("box_barge", "heave",
              "  MODE = 3\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 0.5\n  PHASE(1) = 30.0\n "
              " DEBUGLOG = T");
  // A complete run first: its ship-parameter file lists RLA.
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=heave"}), 0) << last_line("heave.LIS");
  const auto RLA = matrix_block("box_barge.par", "RLA:");
  ASSERT_EQ(run_keeping_debug_log("heave"), 2) << last_line("heave.LIS");
  const auto fhs = force_lines("FHS"), flocal = force_lines("Flocal"), frla = force_lines("frla");
  ASSERT_EQ(fhs.size(), 11u);
  ASSERT_EQ(flocal.size(), fhs.size());
  ASSERT_EQ(RLA.size(), 6u);
  const double a33 = RLA[2][2] / (rho * L * L * L);  // solver units
  const double a = amplitude / L, w = 2 * M_PI / period * std::sqrt(L / g),
               phi = phase * M_PI / 180;
  const double eps = std::numeric_limits<float>::epsilon();
  const double scale = rho * g;
  const double V = L * B * T / (L * L * L), Awp = L * B / (L * L);
  const double rest3 = fhs[0][3] + scale * Awp * a * std::cos(phi);  // the force at z = 0
  EXPECT_NEAR(rest3, scale * V, 1e-3 * scale * V);
  for (size_t n = 0; n < fhs.size(); ++n) {
    const double t = static_cast<double>(n) * dt * std::sqrt(g / L);
    SCOPED_TRACE("step " + std::to_string(n));
    const double z = a * std::cos(phi - w * t), acc = -a * w * w * std::cos(phi - w * t);
    // The heave term, against the step's own value at rest (which holds the
    // mesh's 2e-4 of the volume), to 1 % of its size.
    EXPECT_NEAR(fhs[n][3] - rest3, -scale * Awp * z, 0.01 * scale * Awp * a);
    // The listed RLA has four digits; the local flow sums the same products
    // as the added-mass reaction, to a few float epsilons of their size.
    // (The initial state carries the start-up's accelerations, zero.)
    if (n > 0) {
      EXPECT_NEAR(frla[n][3], scale * a33 * acc, 2e-3 * scale * a33 * a * w * w);
    }
    EXPECT_NEAR(flocal[n][3], -frla[n][3], 64 * eps * scale * a33 * a * w * w);
  }
}

// Forced pitch of the box, theta = theta0 cos(w t) (1 degree): the hydrostatic
// force stays rho g V along the earth vertical, so the body axes see
// F1 = -rho g V theta, and its moment about the waterline midship origin is
// the buoyancy's about the moved centre of buoyancy, M5 = -rho g (I_L + V z_B)
// theta with I_L = B L^3 / 12 and z_B = -T/2 (linear theory on the mean
// hull). The panels' midpoint rule of x^2 over 2.5 m panels and the meshed
// volume hold 2e-3.
TEST(PressureStep, ForcedPitchTurnsTheBuoyancyAboutTheCentreOfBuoyancy) {
  TempWorkdir wd("pressures_pitch");
  mesh_example("box_barge");
  const double theta0 = M_PI / 180, period = 8.0, dt = 0.1, B = 20, T = 10;
  write_input("box_barge", "pitch",
              "  MODE = 5\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 1.0\n  PHASE(1) = 0.0\n  "
              "DEBUGLOG = T\n"
              "  TMAX = 0.5");
  ASSERT_EQ(run_keeping_debug_log("pitch"), 2) << last_line("pitch.LIS");
  const auto fhs = force_lines("FHS");
  ASSERT_EQ(fhs.size(), 6u);
  const double V = L * B * T, IL = B * L * L * L / 12, w = 2 * M_PI / period;
  const double F1 = -rho * g * V * theta0 / (L * L * L);
  const double M5 = -rho * g * (IL + V * (-T / 2)) * theta0 / (L * L * L * L);
  for (size_t n = 0; n < fhs.size(); ++n) {
    const double c = std::cos(w * static_cast<double>(n) * dt);
    SCOPED_TRACE("step " + std::to_string(n));
    EXPECT_NEAR(fhs[n][1], F1 * c, 2e-3 * std::fabs(F1));
    EXPECT_NEAR(fhs[n][5], M5 * c, 2e-3 * std::fabs(M5));
  }
}

// The slamming dump without slamming pressures needs the nonlinear run: a
// linear run stops at its first pressure step with the error on debug.log
// and the listing, status 2, and writes no dump record.
TEST(PressureStep, SlammingDumpOfALinearRunStopsAtThePressureStep) {
  TempWorkdir wd("pressures_dump");
  mesh_example("box_barge");
  write_input("box_barge", "dump", "  FILE_SLAM = 'DumpNoCalc'");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=dump"}), 2);
  EXPECT_TRUE(testing::any_line_has(read_lines("dump.LIS"), "ERROR: Error detected in PRESSURES"));
  EXPECT_TRUE(
      testing::any_line_has(read_lines("debug.log"), "ilin should be 3 if you want slamming."));
  EXPECT_FALSE(std::filesystem::exists("yorl2slam"));
}

// The incident-wave (Froude-Krylov) force on the fixed box in a regular wave
// of amplitude a, wave number k (deep water), along x, elevation a cos(kx -
// wt) about the midship origin: the bottom gives
// F3 = rho g a e^(-kT) B (2/k) sin(kL/2) cos(wt), the end walls
// F1 = -rho g a B (1 - e^(-kT))/k 2 sin(kL/2) sin(wt). The panels sum the
// pressure at their centres: the midpoint rule's (k dx)^2/24 of 2.5 m panels
// is 3e-4, so 1e-3 of the heave amplitude holds both.
TEST(PressureStep, FroudeKrylovForceOnTheBoxInARegularWave) {
  TempWorkdir wd("pressures_wave");
  mesh_example("box_barge");
  const double period = 11.319, amplitude = 1.0, B = 20, T = 10, dt = 0.1;
  write_input(
      "box_barge", "wave",
      "  DEBUGLOG = T\n  TMAX = 0.5\n  NOMEGA = 1\n  PERIOD(1) = 11.319\n  AMPLTD(1) = 1.0\n"
      "  BETA(1) = 0.0\n  PHASE(1) = 0.0");
  ASSERT_EQ(run_keeping_debug_log("wave"), 2) << last_line("wave.LIS");
  const auto fk = force_lines("FK");
  ASSERT_EQ(fk.size(), 6u);
  const double w = 2 * M_PI / period, k = w * w / g;
  const double F3 =
      rho * g * amplitude * std::exp(-k * T) * B * (2 / k) * std::sin(k * L / 2) / (L * L * L);
  const double F1 =
      -rho * g * amplitude * B * (1 - std::exp(-k * T)) / k * 2 * std::sin(k * L / 2) / (L * L * L);
  for (size_t n = 0; n < fk.size(); ++n) {
    const double t = static_cast<double>(n) * dt;
    SCOPED_TRACE("t = " + std::to_string(t));
    EXPECT_NEAR(fk[n][3], F3 * std::cos(w * t), 1e-3 * F3);
    EXPECT_NEAR(fk[n][1], F1 * std::sin(w * t), 1e-3 * F3);
    EXPECT_NEAR(fk[n][2], 0.0, 1e-5 * F3);
  }
}

// The numbers of every line of a series after its head lines.
std::vector<std::vector<double>> series_rows(const std::string& file, size_t head) {
  std::vector<std::vector<double>> rows;
  const auto lines = read_lines(file);
  for (size_t k = head; k < lines.size(); ++k) {
    std::istringstream in(lines[k]);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    rows.push_back(v);
  }
  return rows;
}

// Pressure points on the fixed box in calm water, given in the input frame
// (keel at z = 0, the waterline at the draft T = 10 m, x from the aft end):
// one on the bottom, one on the port side and one on the aft end of the
// starboard (mirror) half. Each is matched to the nearest panel centre,
// written in the same frame, and the series gives its hydrostatic pressure
// rho g (T - z) (HS_INCLUDED on, a line per point), or 0 once the
// hydrostatic part is taken out (HS_INCLUDED off, a record per step); the
// detail lines carry the same point (in units of L) and panel pressure. The
// written values have seven digits and the solver's pressure is a float of
// the depth: 1e-5 of rho g T holds both.
TEST(PressureStep, PressurePointsOnTheFixedBoxInCalmWater) {
  TempWorkdir wd("pressures_points");
  mesh_example("box_barge");
  const double T = 10, tol = 1e-5 * rho * g * T;
  const double given[3][3] = {{60.0, 2.0, 0.0}, {30.0, 10.0, 6.0}, {0.0, -3.0, 3.0}};
  const std::string points =
      "  NPRESS = 3\n  XPRESS = 60.0, 30.0, 0.0\n  YPRESS = 2.0, 10.0, -3.0\n"
      "  ZPRESS = 0.0, 6.0, 3.0\n  TMAX = 0.2\n";
  for (const bool hs_included : {true, false}) {
    SCOPED_TRACE(hs_included ? "HS_INCLUDED on, IFORM 0" : "HS_INCLUDED off, IFORM 1");
    const std::string series = hs_included ? "box0.prs" : "box1.prs";
    write_input("box_barge", "prs",
                points + "  FILEPRESS = '" + series + "'\n" +
                    (hs_included ? "  IFORM = 0\n  TDPRS1 = 0.0\n  TDPRS2 = 100.0\n"
                                 : "  IFORM = 1\n  HS_INCLUDED = F\n"));
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=prs"}), 0) << last_line("prs.LIS");
    EXPECT_TRUE(
        testing::any_line_has(read_lines("prs.LIS"),
                              "Matching information of coordinates and panels,  in global system"));
    if (!hs_included) {
      const auto rows = series_rows(series, 1);
      ASSERT_EQ(rows.size(), 3u);  // the start and two steps
      for (const auto& r : rows) {
        ASSERT_EQ(r.size(), 4u);
        for (size_t k = 1; k <= 3; ++k) EXPECT_NEAR(r[k], 0.0, tol) << "point " << k;
      }
      continue;
    }
    const auto rows = series_rows(series, 3);
    const auto detail = series_rows(series + "2", 3);
    ASSERT_EQ(rows.size(), 3u * 3u);        // the start and two steps, a line per point
    ASSERT_EQ(detail.size(), rows.size());  // the same for the detail lines
    for (size_t n = 0; n < rows.size(); ++n) {
      const auto& r = rows[n];
      const double* in = given[n % 3];
      SCOPED_TRACE("line " + std::to_string(n));
      ASSERT_EQ(r.size(), 5u);
      // The panel centre nearest the point: within half a panel diagonal
      // of it (panels of at most 2.5 m).
      EXPECT_LT(std::hypot(r[1] - in[0], r[2] - in[1], r[3] - in[2]), 2.5);
      EXPECT_NEAR(r[4], rho * g * (T - r[3]), tol);
      const auto& d = detail[n];
      ASSERT_EQ(d.size(), 23u);
      for (size_t k = 1; k <= 3; ++k) EXPECT_NEAR(d[k] * L, r[k], 1e-5 * L);
      EXPECT_NEAR(d[18], r[4], tol);  // hydrostatic part
      EXPECT_NEAR(d[19], r[4], tol);  // panel pressure
    }
  }
}

// A pressure point on the port side at the waterline, midship, of the fixed
// box in a long head wave (25 s, lambda = 976 m): its panel centre lies 1 m
// down, and its dynamic pressure head p / (rho g) - (T - z) follows the
// total wave elevation beside the hull, as the linearised dynamic
// free-surface condition has it at the waterline (within 2 % of the
// amplitude: the e^(kz) decay over the 1 m is 0.6 %, the free-surface
// elevation is that of the panel half a panel off the side, and the wave
// starts at once), and the incident elevation within the box's diffraction,
// of order k B = 0.13 of the amplitude.
TEST(PressureStep, WaterlinePressureFollowsTheWaveElevationInALongWave) {
  TempWorkdir wd("pressures_long_wave");
  mesh_example("box_barge");
  const double T = 10, A = 1.0;
  write_input(
      "box_barge", "wave",
      "  NPRESS = 1\n  XPRESS = 50.0\n  YPRESS = 10.0\n  ZPRESS = 10.0\n  FILEPRESS = 'box.prs'\n"
      "  NWEL = 1\n  XWEL = 50.0\n  YWEL = 10.0\n  FILEWEL = 'box.wel'\n  FILE_WLDAT = 'box.wl'\n  "
      "IFORM = 0\n"
      "  TSTEP = 0.25\n  TMAX = 7.0\n  NOMEGA = 1\n  PERIOD(1) = 25.0\n  AMPLTD(1) = 1.0\n"
      "  BETA(1) = 180.0\n");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=wave"}), 0) << last_line("wave.LIS");
  const auto p = series_rows("box.prs", 3), zeta = series_rows("box.wel", 3);
  ASSERT_EQ(p.size(), 29u);  // the start and 28 steps
  ASSERT_EQ(zeta.size(), p.size());
  for (size_t n = 0; n < p.size(); ++n) {
    SCOPED_TRACE("t = " + std::to_string(p[n][0]));
    ASSERT_EQ(p[n].size(), 5u);
    ASSERT_EQ(zeta[n].size(), 5u);
    EXPECT_NEAR(p[n][3], T - 1.0, 1e-5);  // the top row's centre
    const double head = p[n][4] / (rho * g) - (T - p[n][3]);
    EXPECT_NEAR(head, zeta[n][4], 0.02 * A);  // total elevation
    EXPECT_NEAR(head, zeta[n][3], 0.13 * A);  // incident elevation
  }
  // The incident elevation itself: a crest at the point at t = 0 falling to
  // zero a quarter period later (at 6.25 s).
  EXPECT_NEAR(zeta.front()[3], A, 1e-6);
  EXPECT_NEAR(zeta[25][3], 0.0, 1e-5);

  // The waterline file (FILE_WLDAT, little-endian stream): one header, then
  // per step the time and six values per segment. The side segment nearest
  // the same point (its midpoint 1.25 m aft of it) sees the incident and the
  // total elevation there within k 1.25 m = 0.8 % and, for the total, the
  // free-surface panel's offset (1 %); the fixed body does not move; and the
  // linear waterline pressure over rho g is the total elevation, as above.
  const std::string bytes = testing::read_all("box.wl");
  auto word = [&](size_t i) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + 4 * i, 4);
    return v;
  };
  auto real = [&](size_t i) { return std::bit_cast<float>(word(i)); };
  ASSERT_GE(bytes.size(), 16u);
  const size_t nseg = static_cast<size_t>(word(3)), head = 4 + 7 * nseg, record = 1 + 6 * nseg;
  ASSERT_EQ(bytes.size(), 4 * (head + p.size() * record));
  size_t near = 0;
  for (size_t k = 1; k < nseg; ++k)
    if (std::hypot(real(4 + 7 * k), real(5 + 7 * k) - 10.0f) <
        std::hypot(real(4 + 7 * near), real(5 + 7 * near) - 10.0f))
      near = k;
  EXPECT_NEAR(real(4 + 7 * near), 0.0, 1.3);
  for (size_t n = 0; n < p.size(); ++n) {
    const size_t at = head + n * record;
    SCOPED_TRACE("waterline record " + std::to_string(n));
    EXPECT_NEAR(real(at), p[n][0], 1e-5);
    const size_t v = at + 1 + 6 * near;  // dz, eta_i, rel_i, eta_t, rel_t, p_lin
    EXPECT_EQ(real(v), 0.0f);
    EXPECT_NEAR(real(v + 1), zeta[n][3], 0.01 * A);
    EXPECT_NEAR(real(v + 3), zeta[n][4], 0.02 * A);
    EXPECT_NEAR(real(v + 5) / (rho * g), real(v + 3), 0.02 * A);
  }
}

// Solver to Fourier program: the pressure points of the fixed box in a short
// regular wave, a line per point (IFORM 0), pass the Fourier program's check
// of the series against the run's NPRESS and come back as its steady
// pressures, the hydrostatic rho g (T - z) at each matched panel centre.
// The 2 s wave decays as e^(kz) to below 1e-2 at the points' 5 m and more of
// depth, and two whole periods average it out: the four digits of the
// table (5e-4) set the tolerance.
TEST(PressureStep, PressureSeriesComesBackThroughTheFourierProgram) {
  TempWorkdir wd("pressures_fourier");
  mesh_example("box_barge");
  const double T = 10;
  write_input(
      "box_barge", "prs",
      "  NPRESS = 3\n  XPRESS = 60.0, 30.0, 0.0\n  YPRESS = 2.0, 10.0, -3.0\n"
      "  ZPRESS = 0.0, 5.0, 3.0\n  FILEPRESS = 'box.prs'\n  IFORM = 0\n  FILEMOT = 'box.mot'\n"
      "  FILEFRC = 'box.frc'\n  TMAX = 4.1\n  NOMEGA = 1\n  PERIOD(1) = 2.0\n  AMPLTD(1) = 1.0\n"
      "  BETA(1) = 180.0\n");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=prs"}), 0) << last_line("prs.LIS");
  const auto rows = series_rows("box.prs", 3);
  ASSERT_GE(rows.size(), 3u);
  testing::write_file("four.inp", "prs.inp\n");
  ASSERT_EQ(run({TAVIK_FOURIER_EXE, "/INPUT=four", "/CYCLES=2"}), 0) << last_line("four.LIS");
  const auto listing = read_lines("four.LIS");
  EXPECT_TRUE(testing::any_line_has(listing, "Analysis of pressures completed"));
  EXPECT_FALSE(testing::any_line_has(listing, "No correct pres file"));
  EXPECT_FALSE(testing::any_line_has(listing, "selected pressure panels"));
  // The steady table: a rule, the column heads, units and a rule after its
  // title, then a row per point ending in its pressure.
  const auto prout = read_lines("four.prout");
  size_t at = 0;
  while (at < prout.size() && prout[at].find("STEADY PRESSURE") == std::string::npos) ++at;
  ASSERT_LT(at + 8, prout.size());
  for (size_t k = 0; k < 3; ++k) {
    std::istringstream row(prout[at + 6 + k]);
    double x = 0, y = 0, z = 0, speed = 0, p = 0;
    row >> x >> y >> z >> speed >> p;
    SCOPED_TRACE(prout[at + 6 + k]);
    const double expected = rho * g * (T - rows[k][3]);
    EXPECT_NEAR(p, expected, 1e-3 * expected);
  }
}

// Green water on deck: the sub-steps of a step cover it exactly whatever the
// flow solver's stable sub-step, a rejection at sub-step k of n leaves
// 2 (n - k + 1) halves to go, and a flow that is never stable stops the run
// once the sub-step would fall below TSTEP 2^-20 (after 21 halvings).
TEST(PressureStep, GreenWaterSubStepsCoverTheStepAndStopBelowTheSmallest) {
  struct Case {
    const char* name;
    std::vector<float> stable;  // largest stable sub-step returned by each call (the last repeats)
    int accepted;               // sub-steps accepted
    int restarts;               // passes started
  };
  const float TSTEP = 0.1f;
  const Case cases[] = {
      {"stable at once", {1.0f}, 1, 1},
      {"first try rejected", {0.06f}, 2, 2},
      // n = 1 -> rejected: n = 2 of 0.05; the first accepted, the second
      // rejected (k = 2): n = 2 (2 - 2 + 1) = 2 of 0.025.
      {"rejected at sub-step 2 of 2", {0.06f, 0.06f, 0.03f}, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    size_t call = 0;
    int accepted = 0, restarts = 0;
    double covered = 0;
    DeckFlowSteps flow{[&](float) { return c.stable[std::min(call++, c.stable.size() - 1)]; },
                       [&](float dt) { ++accepted, covered += dt; }, [&] { ++restarts; }};
    greenwater_substeps(TSTEP, flow, 6);
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(restarts, c.restarts);
    // Halves and quarters of TSTEP add up exactly in binary.
    EXPECT_NEAR(covered, TSTEP, 4 * std::numeric_limits<float>::epsilon() * TSTEP);
  }
  TempWorkdir wd("pressures_grn");
  testing::CapturedUnit listing(6, "listing.txt");
  int restarts = 0;
  DeckFlowSteps never{[](float) { return 0.0f; }, [](float) {}, [&] { ++restarts; }};
  EXPECT_EQ(testing::stop_status([&] { greenwater_substeps(TSTEP, never, 6); }), 2);
  EXPECT_EQ(restarts, 21);
  EXPECT_TRUE(testing::any_line_has(listing.lines(),
                                    "ERROR: Error detected in PRESSURES: the green-water flow"));
}

// A mirrored body of npan points over 2 ntot panel positions, six modes, its
// arrays filled with distinct smooth values, for the pressure step alone.
void mirrored_body(RunState& run, bvp::BvpState& bvp_state, PressuresState& pressures,
                   BodyState& body, MotionsState& motions, int32_t ntot, int32_t npan) {
  constexpr int32_t ndof = 6;
  run.dims = SOLVER_DIMS{};
  run.dims.isym = 1, run.dims.npan = npan, run.dims.nmot = ndof, run.dims.nunk = 2 * ntot;
  run.panel_counts.nbody = npan;
  run.ntot = ntot;
  geometry::PANEL_ARRAYS& pa = body.panels;
  pa = geometry::PANEL_ARRAYS{};
  pa.body_pan.allocate(npan), pa.body_slot.allocate(npan), pa.body_area.allocate(npan);
  pa.body_xct.allocate(3, npan), pa.body_nvec.allocate(ndof, npan), pa.mode_sym.allocate(ndof);
  pa.xct.allocate(3, 2 * ntot);
  const auto field = [](size_t e, float a) { return std::sin(a * static_cast<float>(e) + 0.3f); };
  for (int32_t k = 1; k <= ndof; ++k) pa.mode_sym(k) = k % 2 == 1;
  for (int32_t i = 1; i <= npan; ++i) {
    const int32_t g = 1 + (i - 1) * 2 % ntot;
    pa.body_pan(i) = i, pa.body_slot(i) = i <= npan / 2 ? g : ntot + g;
    pa.body_area(i) = 1e-3f * (1.0f + 0.5f * field(static_cast<size_t>(i), 0.7f));
    for (int d = 1; d <= 3; ++d)
      pa.body_xct(d, i) = 0.05f * field(static_cast<size_t>(3 * i + d), 0.1f);
    for (int32_t k = 1; k <= ndof; ++k)
      pa.body_nvec(k, i) = field(static_cast<size_t>(i * k), 0.3f);
  }
  for (auto* a :
       {&bvp_state.potloc1, &bvp_state.potloc2, &bvp_state.PLA, &bvp_state.PLB, &bvp_state.PLC}) {
    a->allocate(ndof, ntot);
    for (size_t e = 0; e < a->size(); ++e) a->data()[e] = field(e, 0.013f);
  }
  for (auto* a : {&bvp_state.local_flow_vel, &bvp_state.local_flow_disp}) {
    a->allocate(3, ndof, ntot);
    for (size_t e = 0; e < a->size(); ++e) a->data()[e] = field(e, 0.011f);
  }
  for (auto* a : {&bvp_state.fs_term_1, &bvp_state.fs_term_2, &bvp_state.baseflow_vel1,
                  &bvp_state.baseflow_vel2, &bvp_state.baseflow_vel3}) {
    a->allocate(ntot);
    for (size_t e = 0; e < a->size(); ++e) a->data()[e] = 0.1f * field(e, 0.017f);
  }
  for (auto* a : {&motions.SDIS, &motions.SVEL, &motions.SACC, &motions.body_acc_hist,
                  &motions.body_vel_hist}) {
    a->allocate(rt::Bounds{0, 4}, ndof);
    for (size_t e = 0; e < a->size(); ++e) a->data()[e] = 0.01f * field(e, 0.9f);
  }
  FA<float, 3>& C = pressures.pressure_components;
  pressures.panel_total_pressure.allocate(2 * ntot),
      pressures.panel_fluid_velocity.allocate(3, 2 * ntot), C.allocate(5, npan, 15);
  for (size_t e = 0; e < C.size(); ++e) C.data()[e] = field(e, 0.019f);
  for (auto* a : {&pressures.point_hydrostatic_pressure, &pressures.point_froude_krylov_pressure,
                  &pressures.point_greenwater_pressure})
    a->allocate(npan);
  motions.mode_force_a.allocate(ndof, ndof), motions.mode_force_a.fill(0.01f);
  PressureVectors& v = pressures.vectors;
  for (auto* a : {&v.fpress, &v.FHS, &v.FK, &v.FM, &v.flocal_1, &v.flocal_2, &v.flocal_3, &v.fgeo,
                  &v.fgrw, &v.FM_OSC})
    a->allocate(ndof);
  body.panel_motion.DXCT.allocate(3, ndof, 2 * ntot);
  for (size_t e = 0; e < body.panel_motion.DXCT.size(); ++e)
    body.panel_motion.DXCT.data()[e] = 0.1f * field(e, 0.023f);
}

// A linear run's pressure step on 1 and on 8 threads (every loop on the
// whole team): the points' components, panel totals and fluid velocities and
// every force vector bit for bit the same, for the linearised and the
// quadratic Bernoulli pressure, in a regular wave and in calm water.
TEST(PressureStep, LinearStepGivesTheSameBitsOnOneAndEightThreads) {
  bvp::BvpState bvp_state;     // the test's own boundary-value state
  GreenwaterState greenwater;  // and its own deck water and slamming sections
  slamming::SlammingState slamming;
  PressuresState pressures;  // and its own pressure-step state
  BodyState body;
  MotionsState motions;
  bvp::OffbodyState offbody;  // no off-body points
  const testing::TeamsForEveryLoop teams;
  const int32_t loops = platform::loop_threads();
  platform::set_loop_threads(8);
  struct Case {
    int32_t IBERNOULLI, NOMEGA;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{1, 0}}) {
    SCOPED_TRACE("IBERNOULLI " + std::to_string(c.IBERNOULLI) + ", NOMEGA " +
                 std::to_string(c.NOMEGA));
    std::vector<std::vector<float>> results[2];
    for (int t = 0; t < 2; ++t) {
      RunState run;
      input::preset_tavik_inp(*run.inp);
      mirrored_body(run, bvp_state, pressures, body, motions, 700, 600);
      run.inp->IBERNOULLI = c.IBERNOULLI, run.inp->NOMEGA = c.NOMEGA;
      run.inp->AMPLTD(1) = 0.01f, run.inp->BETA(1) = 150.0f;
      run.wave_omega(1) = 1.2f, run.wave_k(1) = 1.44f;
      run.omp_threads = t == 0 ? 1 : 8;
      PressureCall call;
      call.IT = 2, call.step = 1, call.M = 300, call.time = 1.5f;
      PRESSURES(
          *run.inp, run, bvp_state,
          PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody},
          call);
      const PressuresState& p = pressures;
      results[t].emplace_back(p.pressure_components.data(),
                              p.pressure_components.data() + p.pressure_components.size());
      results[t].emplace_back(p.panel_fluid_velocity.data(),
                              p.panel_fluid_velocity.data() + p.panel_fluid_velocity.size());
      for (const auto* a :
           {&p.panel_total_pressure, &p.point_hydrostatic_pressure, &p.point_froude_krylov_pressure,
            &p.vectors.fpress, &p.vectors.FHS, &p.vectors.FK, &p.vectors.FM, &p.vectors.flocal_1,
            &p.vectors.flocal_2, &p.vectors.flocal_3})
        results[t].emplace_back(a->data(), a->data() + a->size());
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    for (size_t a = 0; a < results[0].size(); ++a) {
      SCOPED_TRACE("array " + std::to_string(a));
      ASSERT_EQ(results[0][a].size(), results[1][a].size());
      EXPECT_EQ(std::memcmp(results[0][a].data(), results[1][a].data(),
                            results[0][a].size() * sizeof(float)),
                0);
    }
    // The step did its work: a non-zero pressure force.
    EXPECT_NE(results[1][5][2], 0.0f);
  }
  platform::set_loop_threads(loops);
}

// The body of mirrored_body as one hull sheet of n1 x n2 positions for the
// body kinematics: inner panels with the 3 x 3 stencil of their neighbours,
// gradient matrices and potential histories of distinct values.
void kinematics_sheet(geometry::PANEL_ARRAYS& pa, RunState& run, bvp::BvpState& bvp_state,
                      int32_t n1, int32_t n2) {
  const int32_t n = n1 * n2;
  run.nsheet = 1, run.ntot_asym = n;
  for (auto* a : {&pa.NP1, &pa.NP2, &pa.NP, &pa.KP, &pa.MP}) a->allocate(1);
  pa.NP1(1) = n1, pa.NP2(1) = n2, pa.NP(1) = n, pa.KP(1) = 2, pa.MP(1) = 1;
  pa.indom.allocate(n), pa.neighbour_stencil.allocate(9, n),
      pa.panel_jacobian_inv.allocate(3, 3, n);
  const auto at = [&](int32_t q, int32_t r) { return (r - 1) * n1 + q; };
  for (int32_t r = 2; r < n2; ++r)
    for (int32_t q = 2; q < n1; ++q) {
      const int32_t p = at(q, r);
      pa.indom(p) = 1;
      for (int32_t m = 0; m < 9; ++m)
        pa.neighbour_stencil(m + 1, p) = at(q + m % 3 - 1, r + m / 3 - 1);
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          pa.panel_jacobian_inv(i, j, p) = (i == j ? 1.0f : 0.1f * j) + 0.01f * p;
    }
  const rt::Bounds L4{0, 4}, L2{0, 2};
  for (auto* a : {&bvp_state.hist[0].potential, &bvp_state.hist[1].potential}) a->allocate(L4, n);
  for (auto* a : {&bvp_state.hist[0].potential_coef, &bvp_state.hist[1].potential_coef,
                  &bvp_state.hist[0].normal_velocity, &bvp_state.hist[1].normal_velocity})
    a->allocate(L2, n);
  for (auto* a : {&bvp_state.hist[0].flow_vector, &bvp_state.hist[1].flow_vector})
    a->allocate(L4, 3, n);
  for (int32_t p = 1; p <= n; ++p) {
    for (int L = 0; L <= 2; ++L) {
      bvp_state.hist[0].potential_coef(L, p) = std::sin(0.7f * p + L),
                                          bvp_state.hist[1].potential_coef(L, p) =
                                              std::cos(0.3f * p - L);
      bvp_state.hist[0].normal_velocity(L, p) = 0.01f * p + L,
                                           bvp_state.hist[1].normal_velocity(L, p) = -0.02f * p + L;
    }
    for (int L = 0; L <= 4; ++L)
      bvp_state.hist[0].potential(L, p) = 0.05f * L * std::sin(0.1f * p),
                                     bvp_state.hist[1].potential(L, p) = -0.025f * L;
  }
}

// The body kinematics and the pressure step of a linear run's stage in one
// region on 8 threads give bit for bit what the kinematics and then the
// pressure step give on one thread: the flow velocities of both parts, the
// points' components and every force vector.
TEST(PressureStep, KinematicsAndPressuresTogetherGiveTheBitsOfOneAfterTheOther) {
  bvp::BvpState bvp_state;     // the test's own boundary-value state
  GreenwaterState greenwater;  // and its own deck water and slamming sections
  slamming::SlammingState slamming;
  PressuresState pressures;  // and its own pressure-step state
  BodyState body;
  MotionsState motions;
  bvp::OffbodyState offbody;  // no off-body points
  const int32_t loops = platform::loop_threads();
  // One serial call, then repeated calls on the team (its workers awake
  // from the call before, so that they share every stage).
  constexpr int calls = 12;
  std::vector<std::vector<float>> results[calls];
  for (int t = 0; t < calls; ++t) {
    RunState run;
    input::preset_tavik_inp(*run.inp);
    constexpr int32_t n1 = 28, n2 = 25;
    mirrored_body(run, bvp_state, pressures, body, motions, n1 * n2, 600);
    kinematics_sheet(body.panels, run, bvp_state, n1, n2);
    // The points on the last inner panels: the last pieces of the
    // kinematics that the threads take.
    for (int32_t i = 1, p = n1 * n2; i <= 300; --p)
      if (body.panels.indom(p) == 1)
        body.panels.body_slot(i) = p, body.panels.body_slot(i + 300) = n1 * n2 + p, ++i;
    run.inp->NOMEGA = 1, run.inp->AMPLTD(1) = 0.01f, run.inp->BETA(1) = 150.0f;
    run.wave_omega(1) = 1.2f, run.wave_k(1) = 1.44f;
    PressureCall call;
    call.IT = 2, call.step = 1, call.M = 300, call.time = 1.5f;
    const KinematicsCall kinematics{2, 3, 0.1f, 300};
    if (t == 0) {
      platform::set_loop_threads(1);
      run.omp_threads = 1;
      WVPR(*run.inp, run, body.panels, bvp_state, pressures, kinematics);
      PRESSURES(
          *run.inp, run, bvp_state,
          PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody},
          call);
    } else {
      const testing::TeamsForEveryLoop teams;
      platform::set_loop_threads(8);
      run.omp_threads = 8;
      PRESSURES(
          *run.inp, run, bvp_state,
          PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody},
          call,
          body_kinematics_pieces(*run.inp, run, body.panels, bvp_state, pressures, kinematics));
    }
    const bvp::BvpState& b = bvp_state;
    const PressuresState& p = pressures;
    for (const auto* a : {&p.pressure_components, &b.hist[0].flow_vector, &b.hist[1].flow_vector})
      results[t].emplace_back(a->data(), a->data() + a->size());
    for (const auto* a :
         {&p.panel_total_pressure, &p.vectors.fpress, &p.vectors.FHS, &p.vectors.FK, &p.vectors.FM,
          &p.vectors.flocal_1, &p.vectors.flocal_2, &p.vectors.flocal_3})
      results[t].emplace_back(a->data(), a->data() + a->size());
  }
  platform::set_loop_threads(loops);
  for (int t = 1; t < calls; ++t)
    for (size_t a = 0; a < results[0].size(); ++a) {
      SCOPED_TRACE("call " + std::to_string(t) + ", array " + std::to_string(a));
      ASSERT_EQ(results[0][a].size(), results[t][a].size());
      EXPECT_EQ(std::memcmp(results[0][a].data(), results[t][a].data(),
                            results[0][a].size() * sizeof(float)),
                0);
    }
  // The kinematics reached the points: a memory-flow force.
  EXPECT_NE(results[1][7][2], 0.0f);
}

// The linear pressure step as the piece of a caller's region: while a
// thread of the region still stores the stage's solution (part 0, then part
// 1, each long after the others have started), the pieces of the kinematics
// wait for their part, and the step gives bit for bit what the kinematics
// and the step give on one thread after the solution.
TEST(PressureStep, StageInACallersRegionWaitsForEachPartsSolution) {
  bvp::BvpState bvp_state;     // the test's own boundary-value state
  GreenwaterState greenwater;  // and its own deck water and slamming sections
  slamming::SlammingState slamming;
  PressuresState pressures;  // and its own pressure-step state
  BodyState body;
  MotionsState motions;
  bvp::OffbodyState offbody;  // no off-body points
  const int32_t loops = platform::loop_threads();
  constexpr int32_t n1 = 28, n2 = 25;
  const KinematicsCall kinematics{2, 3, 0.1f, 300};
  PressureCall call;
  call.IT = 2, call.step = 1, call.M = 300, call.time = 1.5f;
  // The stage's model with the solution of part `part` stored (levels 4 of
  // its potential and coefficients) or a stale one.
  const auto model = [&](RunState& run) {
    input::preset_tavik_inp(*run.inp);
    mirrored_body(run, bvp_state, pressures, body, motions, n1 * n2, 600);
    kinematics_sheet(body.panels, run, bvp_state, n1, n2);
    run.inp->NOMEGA = 1, run.inp->AMPLTD(1) = 0.01f, run.inp->BETA(1) = 150.0f;
    run.wave_omega(1) = 1.2f, run.wave_k(1) = 1.44f;
  };
  const auto store = [&](int32_t part, bool solved) {
    FA<float, 2>& phi = bvp_state.hist_of(part).potential;
    FA<float, 2>& coef = bvp_state.hist_of(part).potential_coef;
    for (int32_t p = 1; p <= n1 * n2; ++p) {
      phi(4, p) = solved ? 0.3f * std::cos(0.2f * p + part) : -1.0f;
      coef(2, p) = solved ? 0.5f * std::sin(0.4f * p - part) : -1.0f;
    }
  };
  const auto results = [&bvp_state, &pressures] {
    std::vector<std::vector<float>> r;
    const bvp::BvpState& b = bvp_state;
    const PressuresState& p = pressures;
    for (const auto* a : {&p.pressure_components, &b.hist[0].flow_vector, &b.hist[1].flow_vector})
      r.emplace_back(a->data(), a->data() + a->size());
    for (const auto* a :
         {&p.panel_total_pressure, &p.vectors.fpress, &p.vectors.FM, &p.vectors.flocal_1})
      r.emplace_back(a->data(), a->data() + a->size());
    return r;
  };
  std::vector<std::vector<float>> ref;
  {
    RunState run;
    model(run);
    store(0, true), store(1, true);
    platform::set_loop_threads(1);
    run.omp_threads = 1;
    WVPR(*run.inp, run, body.panels, bvp_state, pressures, kinematics);
    PRESSURES(*run.inp, run, bvp_state,
              PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody},
              call);
    ref = results();
  }
  RunState run;
  model(run);
  store(0, false), store(1, false);
  run.omp_threads = 4;
  std::atomic<int32_t> parts_stored{0};
  const StoredSolution stored{
      [](const void* c, int32_t part) {
        return static_cast<const std::atomic<int32_t>*>(c)->load(std::memory_order_acquire) > part;
      },
      &parts_stored};
  LinearPressureStage stage;
  ASSERT_TRUE(LinearPressureStage::fits(*run.inp, run.dims));
  ASSERT_TRUE(stage.prepare(
      *run.inp, run, bvp_state,
      PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody}, call,
      body_kinematics_pieces(*run.inp, run, body.panels, bvp_state, pressures, kinematics),
      stored));
#pragma omp parallel num_threads(4)
  {
    if (omp_get_thread_num() == 3) {
      for (int32_t part = 0; part < 2; ++part) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        store(part, true);
        parts_stored.fetch_add(1, std::memory_order_release);
      }
    }
    stage.run();
  }
  stage.finish();
  platform::set_loop_threads(loops);
  const std::vector<std::vector<float>> got = results();
  ASSERT_EQ(got.size(), ref.size());
  for (size_t a = 0; a < ref.size(); ++a) {
    SCOPED_TRACE("array " + std::to_string(a));
    ASSERT_EQ(got[a].size(), ref[a].size());
    EXPECT_EQ(std::memcmp(got[a].data(), ref[a].data(), ref[a].size() * sizeof(float)), 0);
  }
}

// The backward differences of the potential rate are exact for polynomials
// of their order minus one (order 3: quadratics ... order 5: quartics), order
// 1 and 2 for straight lines; the initial state takes p4 / dt.
TEST(PressureStep, BackwardRatesAreExactForPolynomialsOfTheirOrder) {
  const float dt = 0.5f;
  for (int order = 1; order <= 5; ++order) {
    const int degree = order <= 2 ? 1 : order - 1;
    float p[5];
    auto f = [&](double t) { return std::pow(t, degree) + 0.5 * t; };
    auto df = [&](double t) { return degree * std::pow(t, degree - 1) + 0.5; };
    for (int L = 0; L <= 4; ++L) p[L] = static_cast<float>(f((L - 4) * dt + 2.0));
    SCOPED_TRACE("order " + std::to_string(order));
    // Differences of values near 3 at dt = 0.5: a few float epsilons times
    // 3^degree over dt.
    EXPECT_NEAR(backward_rate(p, order, 2, dt), df(2.0),
                64 * std::numeric_limits<float>::epsilon() * 16 / dt);
    EXPECT_EQ(backward_rate(p, order, 1, dt), p[3] / dt);
  }
}

}  // namespace
}  // namespace tavik::solve
