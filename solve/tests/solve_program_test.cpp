// Whole runs of tavik_solve on the bundled hulls, meshed by tavik_mesh: a
// calm-water fixed hull stays at rest, its listing shows the displacement of
// the closed forms, a run resumed from its restart file writes the straight
// run's restart file byte for byte, and the stops of this build end with
// their ERROR line and status 2.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/process.hpp"
#include "solve/tests/harmonic_series.hpp"
#include "solve/tests/heave_mode_file.hpp"
#include "solve/tests/michell.hpp"
#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace fs = std::filesystem;
using ::tavik::testing::any_line_has;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

using ::tavik::testing::last_line;
using ::tavik::testing::run;

// Unformatted sequential records of a file.
std::vector<std::vector<char>> records(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::vector<char>> out;
  int32_t n = 0;
  while (in.read(reinterpret_cast<char*>(&n), 4)) {
    std::vector<char> r(static_cast<size_t>(n));
    in.read(r.data(), n);
    int32_t tail = 0;
    in.read(reinterpret_cast<char*>(&tail), 4);
    EXPECT_EQ(tail, n) << file;
    out.push_back(std::move(r));
  }
  return out;
}

int32_t first_int(const std::vector<char>& r) {
  int32_t v = 0;
  std::memcpy(&v, r.data(), 4);
  return v;
}

double listed_displacement(const std::string& listing) {
  for (const auto& l : read_lines(listing))
    if (l.find("Displacement") != std::string::npos) return std::stod(l.substr(l.find(':') + 1));
  return -1;
}

// The value after the colon of the listing's first line holding key, and of
// the line after it.
std::pair<double, double> listed_pair(const std::string& listing, const std::string& key) {
  const auto lines = read_lines(listing);
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].find(key) != std::string::npos)
      return {std::stod(lines[i].substr(lines[i].find(':') + 1)),
              std::stod(lines[i + 1].substr(lines[i + 1].find(':') + 1))};
  return {-1, -1};
}

// The six rows of the listing's "Restoring matrix" block, as printed.
std::vector<std::vector<std::string>> listed_restoring(const std::string& listing) {
  const auto lines = read_lines(listing);
  std::vector<std::vector<std::string>> rows;
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("Restoring matrix") != std::string::npos) {
      for (size_t r = 1; r <= 6 && i + r < lines.size(); ++r) {
        std::istringstream in(lines[i + r]);
        rows.emplace_back(std::istream_iterator<std::string>(in),
                          std::istream_iterator<std::string>());
      }
      break;
    }
  return rows;
}

TEST(SolveExamples, CalmWaterFixedHullStaysAtRestAndFinishes) {
  struct Case {
    std::string hull;
    double volume;                  // closed form of the wetted hull [m^3]
    double tolerance;               // relative
    double awp, gm_roll, gm_pitch;  // waterplane area [m^2], metacentric heights [m]
    double gm_tolerance;            // relative
  };
  // Box: L B T exactly (flat panels fit a box). Wigley: (4/9) L B T, within
  // the 1 % the panel discretisation of the parabolic sections allows.
  // Hydrostatic restoring (GM = BM + zB - zG, zG from the input's ZCG above
  // the keel): box BM = B^2/12T, L^2/12T, zB = -T/2, zG = -5 m; Wigley
  // BM = 3 B^2/35T, 3 L^2/40T, zB = -3T/8, zG = -3 m, Awp = 2/3 L B. The
  // centre-point rule over the panels underestimates the second moment of the
  // waterplane by about 1/n^2 for n panels across it, hence 1.5 %.
  const double box_bm = 20.0 * 20.0 / 120.0, wig_bm = 3.0 * 100.0 / (35.0 * 6.25);
  const Case cases[] = {
      {"box_barge", 100.0 * 20.0 * 10.0, 1e-3, 2000.0, box_bm - 5.0 + 5.0, 1e4 / 120.0, 0.015},
      {"wigley", 4.0 / 9.0 * 100 * 10 * 6.25, 0.01, 2.0 / 3.0 * 1000.0, wig_bm - 3 * 6.25 / 8 + 3.0,
       3e4 / 250.0 - 3 * 6.25 / 8 + 3.0, 0.015}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hull);
    TempWorkdir wd("solve_" + c.hull);
    mesh_example(c.hull);
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
    EXPECT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
    EXPECT_NEAR(listed_displacement("solve.LIS"), c.volume, c.tolerance * c.volume);
    EXPECT_NEAR(listed_pair("solve.LIS", "Waterplane Area").first, c.awp,
                2e-3 * c.awp);  // the listing's digits of the panels' waterplane
    const auto gm = listed_pair("solve.LIS", "Metacentric height");
    EXPECT_NEAR(gm.first, c.gm_roll, c.gm_tolerance * c.gm_roll);
    EXPECT_NEAR(gm.second, c.gm_pitch, c.gm_tolerance * c.gm_pitch);
    // The mirrored half body: a symmetric mode (surge, heave, pitch) and an
    // antisymmetric one (sway, roll, yaw) never couple.
    const auto rows = listed_restoring("solve.LIS");
    ASSERT_EQ(rows.size(), 6u);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        if ((i % 2) != (j % 2)) {
          EXPECT_EQ(rows[i].at(j), "0.000E+00") << i + 1 << ", " << j + 1;
        }
    EXPECT_FALSE(fs::exists("debug.log"));

    // time.info: start block, the lap before the loop and one per step (TMAX /
    // TSTEP = 10 steps), the stop lap, an empty line and the stop stamp.
    const auto info = read_lines("time.info");
    ASSERT_GE(info.size(), 8u);
    EXPECT_EQ(info[0].rfind(" START:  date yyyymmdd = ", 0), 0u);
    int laps = 0;
    for (const auto& l : info) laps += l.rfind("L= ", 0) == 0;
    EXPECT_EQ(laps, 1 + 10 + 1);
    EXPECT_EQ(info.back().rfind(" STOP :  date yyyymmdd = ", 0), 0u);
    // The listing gives the loop's elapsed time beside its processor time.
    const auto lis = read_lines("solve.LIS");
    int timings = 0;
    for (const auto& l : lis)
      timings += l.find(" simulation time ") != std::string::npos ||
                 l.rfind(" elapsed (wall-clock) time of the simulation ", 0) == 0;
    EXPECT_EQ(timings, 2);

    // The restart file holds the last step, and every history of a fixed
    // hull in calm water is still exactly zero; the force history (after the
    // step, seven flow histories of each half and three motion histories)
    // holds the balance of weight and buoyancy, zero only to rounding. The
    // continuation state follows the layout's records.
    const auto recs = records(c.hull + ".par.restar");
    ASSERT_GT(recs.size(), 5u);
    EXPECT_EQ(first_int(recs[0]), 10);
    const size_t force_record = 1 + 2 * 7 + 3;
    size_t layout = 1;
    while (layout < recs.size() &&
           std::string(recs[layout].begin(), recs[layout].end()).rfind("CONTINUATION STATE", 0) !=
               0)
      ++layout;
    EXPECT_LT(layout, recs.size()) << "no continuation state after the layout's records";
    for (size_t r = 1; r < layout; ++r)
      if (r != force_record) {
        for (char b : recs[r]) ASSERT_EQ(b, 0) << "record " << r + 1;
      }
  }
}

// The box barge held fixed in a long regular head wave (T = 25 s, 1 m,
// lambda = 9.75 L): the total wave-force series of the second period. In the
// long-wave limit the heave force is the Froude-Krylov force
// rho g A B e^(-kT) (2/k) sin(kL/2) = 1.853e7 N, less the diffraction's
// added-mass part omega^2 a33 A e^(-kT) (about 7 % for a33 ~ m): between 0.85
// and 1 of it, in phase with the wave at the origin (10 degrees). The surge
// force is the Froude-Krylov rho g A B ((1 - e^(-kT))/k) 2 sin(kL/2) = 1.23e6 N
// plus a diffraction part of the order of a11 / (rho V) (25 %), a quarter
// period ahead of the wave.
TEST(SolveExamples, FixedBoxInALongWaveFeelsTheFroudeKrylovForce) {
  TempWorkdir wd("solve_fixed_wave_force");
  mesh_example("box_barge");
  write_input(
      "box_barge", "wave",
      "  IWAVE_MODEL = 3\n  NOMEGA = 1\n  PERIOD(1) = 25.0\n  AMPLTD(1) = 1.0\n  BETA(1) = 180.0\n"
      "  FILEFRC = 'wave.frc'\n  DETFRC = 'wave'\n  IFOUT(14) = 1\n  TSTEP = 0.2\n  TMAX = 50.0");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=wave"}), 0) << last_line("wave.LIS");
  const auto lines = read_lines("wave.frc");
  ASSERT_EQ(lines.size(), 3u + 251u);
  EXPECT_EQ(lines[0], "title=\"wave force and moment\"");
  const double rho_g = 1025.0 * 9.80665, A = 1.0, L = 100.0, B = 20.0, T = 10.0;
  const double w = 2 * M_PI / 25.0, k = w * w / 9.80665;
  const double fk_heave = rho_g * A * B * std::exp(-k * T) * 2 / k * std::sin(k * L / 2);
  const double fk_surge = rho_g * A * B * (1 - std::exp(-k * T)) / k * 2 * std::sin(k * L / 2);
  // Fourier coefficients over the whole second period (125 samples).
  double c[3] = {0, 0, 0}, s[3] = {0, 0, 0};
  const int cols[3] = {1, 3, 7};  // surge force, heave force, wave elevation
  for (size_t l = 3 + 125; l < 3 + 250; ++l) {
    std::istringstream in(lines[l]);
    std::vector<double> v{std::istream_iterator<double>(in), std::istream_iterator<double>()};
    ASSERT_EQ(v.size(), 8u) << lines[l];
    for (int q = 0; q < 3; ++q) {
      c[q] += v[static_cast<size_t>(cols[q])] * std::cos(w * v[0]) * 2 / 125;
      s[q] += v[static_cast<size_t>(cols[q])] * std::sin(w * v[0]) * 2 / 125;
    }
  }
  const double deg = 180 / M_PI;
  EXPECT_NEAR(std::hypot(c[2], s[2]), A, 1e-4);  // E14.6 samples of the float wave
  const double wave_phase = std::atan2(s[2], c[2]);
  const double heave = std::hypot(c[1], s[1]), surge = std::hypot(c[0], s[0]);
  EXPECT_GT(heave, 0.85 * fk_heave);
  EXPECT_LT(heave, 1.0 * fk_heave);
  EXPECT_NEAR(std::remainder((std::atan2(s[1], c[1]) - wave_phase) * deg, 360.0), 0.0, 10.0);
  EXPECT_NEAR(surge, fk_surge, 0.25 * fk_surge);
  EXPECT_NEAR(std::fabs(std::remainder((std::atan2(s[0], c[0]) - wave_phase) * deg, 360.0)), 90.0,
              10.0);

  // The Froude-Krylov component alone is the closed form itself, in phase
  // with the wave: the incident pressure over the panels' midpoints (2 % for
  // the decay e^(kz) over the panel heights and kL/2 = 0.32 over the panel
  // lengths); rho g A Awp in the limit of long waves.
  const auto fk = read_lines("wave_froudek.frc");
  ASSERT_EQ(fk.size(), lines.size());
  double fc = 0, fs = 0;
  for (size_t l = 3 + 125; l < 3 + 250; ++l) {
    std::istringstream in(fk[l]);
    std::vector<double> v{std::istream_iterator<double>(in), std::istream_iterator<double>()};
    ASSERT_EQ(v.size(), 8u) << fk[l];
    fc += v[3] * std::cos(w * v[0]) * 2 / 125;
    fs += v[3] * std::sin(w * v[0]) * 2 / 125;
  }
  EXPECT_NEAR(std::hypot(fc, fs), fk_heave, 0.02 * fk_heave);
  EXPECT_NEAR(std::remainder((std::atan2(fs, fc) - wave_phase) * deg, 360.0), 0.0, 2.0);
  EXPECT_NEAR(fk_heave / (rho_g * A * L * B), 0.92,
              0.01);  // 8 % below the long-wave limit at 9.75 L
}

// The free Wigley hull at zero speed in head seas of 1 m, wave length 6 L
// (T = 19.61 s): the heave per metre of wave and the pitch per wave slope
// k A over the last three periods. Both tend to 1 as lambda / L grows; at
// 6 L a quasi-static estimate (waterplane averaging, the e^(kz) decay over
// the draft, the amplification 1 / (1 - (omega / omega_n)^2) with the heave
// period of about 5.8 s) gives 1.02 to 1.05, so heave 1 +- 0.12 and pitch
// 1 +- 0.15 leave room for the added mass and the grid. The wave is ramped
// up over 32 s and a soft surge mooring (100 s) holds the hull in place.
TEST(SolveExamples, WigleyFollowsALongHeadSea) {
  TempWorkdir wd("solve_wigley_long_wave");
  mesh_example("wigley");
  write_input(
      "wigley", "head",
      "  MODE = 0\n  FILEMOT = 'head.mot'\n  IWAVE_MODEL = 3\n  SEA_DEPTH = -1.0\n  NOMEGA = 1\n"
      "  PERIOD(1) = 19.61\n  AMPLTD(1) = 1.0\n  BETA(1) = 180.0\n  T_NATURAL(1) = 100.0\n"
      "  CDAMP1 = 0.5\n  ISMOOTH = 1\n  RAMP_LENGTH = 10.0\n  TSTEP = 0.4\n  TMAX = 92.0");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=head"}), 0) << last_line("head.LIS");
  const auto lines = read_lines("head.mot");
  const double T = 19.61, w = 2 * M_PI / T, k = w * w / 9.80665, deg = 180 / M_PI;
  const double t0 = 92.0 - 3 * T;
  EXPECT_NEAR(harmonic_amplitude(lines, 7, w, t0), 1.0, 1e-3);  // the wave at the origin
  EXPECT_NEAR(harmonic_amplitude(lines, 3, w, t0), 1.0, 0.12);
  EXPECT_NEAR(harmonic_amplitude(lines, 5, w, t0) / (k * deg), 1.0, 0.15);
}

// The box barge held fixed in a regular head wave of T = 8 s, 1 m, over one
// period from t = 0 (no ramp). Airy theory gives the incident elevation
// A cos(k x cos b - w t) at a point of the moving frame: unit amplitude at
// every point and a phase lag k dx between points dx apart (k = w^2 / g);
// the relative motion of a hull point that does not move is minus the
// total elevation there. The sensor point of a fixed hull has no motion
// and feels gravity straight down; the panel data stream frames its records
// and carries the hull's wetted surface (4400 m^2) and, over a whole period,
// the mean bottom pressure rho g T of the 10 m draft.
TEST(SolveExamples, FixedBoxInAWaveWritesItsPointSeries) {
  TempWorkdir wd("solve_point_series");
  mesh_example("box_barge");
  write_input(
      "box_barge", "pts",
      "  IWAVE_MODEL = 3\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 1.0\n  BETA(1) = 180.0\n"
      "  RAMP_LENGTH = 0.0\n  TSTEP = 0.4\n  TMAX = 8.0\n  IFORM = 1\n"
      "  FILEWEL = 'pts.wel'\n  NWEL = 3\n  XWEL = 0.0, 25.0, 50.0\n  YWEL = 0.0, 10.0, 30.0\n"
      "  FILEREL = 'pts.rel'\n  NREL = 3\n  XREL = 0.0, 25.0, 50.0\n  YREL = 0.0, 10.0, 30.0\n"
      "  ZREL = 0.0, 0.0, 0.0\n  FILEAVD = 'pts.avd'\n  FILE_PANDAT = 'pts.pan'\n"
      "  FILEACCEL = 'pts.acc'\n  NACCEL = 1\n  XACCEL = 10.0\n  YACCEL = 5.0\n  ZACCEL = -2.0");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=pts"}), 0) << last_line("pts.LIS");
  auto values = [](const std::string& line) {
    std::istringstream in(line);
    return std::vector<double>{std::istream_iterator<double>(in), std::istream_iterator<double>()};
  };
  const auto wel = read_lines("pts.wel"), rel = read_lines("pts.rel");
  ASSERT_EQ(wel.size(), 1u + 21u);
  ASSERT_EQ(rel.size(), 1u + 21u);
  EXPECT_EQ(wel[0],
            " Time,incoming and total wave elevations at each wave elevation point defined");
  EXPECT_EQ(rel[0], " relative motions");
  const double w = 2 * M_PI / 8.0, k = w * w / 9.80665;
  double c[3] = {0, 0, 0}, s[3] = {0, 0, 0};
  for (size_t l = 1; l < 21; ++l) {  // 20 samples of one whole period
    const auto e = values(wel[l]), z = values(rel[l]);
    ASSERT_EQ(e.size(), 7u) << wel[l];
    ASSERT_EQ(z.size(), 4u) << rel[l];
    for (int p = 0; p < 3; ++p) {
      const double e1 = e[static_cast<size_t>(1 + 2 * p)], e2 = e[static_cast<size_t>(2 + 2 * p)];
      // The box's own wave at lambda = L: at most a reflected wave of the incident height.
      EXPECT_LT(std::fabs(e2 - e1), 1.0);
      EXPECT_NEAR(z[static_cast<size_t>(1 + p)], -e2, 2e-6 * (1 + std::fabs(e2)));
      c[p] += e1 * std::cos(w * e[0]) / 10;
      s[p] += e1 * std::sin(w * e[0]) / 10;
    }
  }
  const double xs[3] = {0.0, 25.0, 50.0};
  for (int p = 0; p < 3; ++p) {
    SCOPED_TRACE(xs[p]);
    // Single-precision phases over a few hundred radians: 1e-5 of the amplitude.
    EXPECT_NEAR(std::hypot(c[p], s[p]), 1.0, 1e-4);
    const double lag = std::remainder(std::atan2(s[p], c[p]) - std::atan2(s[0], c[0]), 2 * M_PI);
    EXPECT_NEAR(lag, std::remainder(-k * xs[p], 2 * M_PI), 1e-4);
  }
  // Sensor listing: the header, then per step after t = 0 the time and four
  // labelled blocks; accelerations, velocities and displacements are 0.
  const auto avd = read_lines("pts.avd");
  ASSERT_EQ(avd.size(), 1u + 20u * 9u);
  EXPECT_EQ(avd[2], " RIGID BODY ACCELERATIONS (M/S2, RAD/S2):        ");
  EXPECT_EQ(avd[8], " GRAVITY ACCELERATION COMPONENTS (M/S2):         ");
  for (int b = 0; b < 3; ++b)
    for (double v : values(avd[static_cast<size_t>(3 + 2 * b)])) EXPECT_EQ(v, 0.0);
  const auto grav = values(avd[9]);
  ASSERT_EQ(grav.size(), 3u);
  EXPECT_NEAR(grav[2], -9.80665, 1e-5);  // 1PE14.6: seven digits of 9.8
  const auto acc = read_lines("pts.acc");
  ASSERT_EQ(acc.size(), 2u + 21u);
  const auto a5 = values(acc[5]);
  ASSERT_EQ(a5.size(), 4u) << acc[5];
  for (size_t q = 1; q < 4; ++q) EXPECT_EQ(a5[q], 0.0);
  // Panel data: header (pi, 1, ILIN, N1, N2), N geometry records, then per
  // output step the time and N pressure-velocity records.
  const auto recs = records("pts.pan");
  ASSERT_GE(recs.size(), 1u);
  ASSERT_EQ(recs[0].size(), 20u);
  float pi = 0;
  std::memcpy(&pi, recs[0].data(), 4);
  EXPECT_EQ(pi, 3.1415925f);
  int32_t head[4];
  std::memcpy(head, recs[0].data() + 4, 16);
  const size_t N = static_cast<size_t>(head[2] + head[3]);
  ASSERT_GT(N, 0u);
  ASSERT_EQ(recs.size(), 1 + N + 21 * (1 + N));
  double area = 0, bottom = 0, bottom_p = 0;
  size_t nbottom = 0;
  for (size_t i = 1; i <= N; ++i) {
    ASSERT_EQ(recs[i].size(), 76u);
    float g[19];
    std::memcpy(g, recs[i].data(), 76);
    area += g[18];
    if (g[2] < -9.99f) {
      bottom += g[18];
      for (size_t l = 1; l <= 20; ++l) {
        float p = 0;
        std::memcpy(&p, recs[1 + N + l * (1 + N) + i].data(), 4);
        bottom_p += p;
      }
      ++nbottom;
    }
  }
  // The mesh's rounded corner panels (RAD) give up a few tenths of a square
  // metre (measured 0.8); 0.1 % holds that and misses a lost panel row (1 %).
  EXPECT_NEAR(area, 4400.0, 4.4);
  EXPECT_NEAR(bottom, 2000.0, 2.0);
  ASSERT_GT(nbottom, 0u);
  // Linear wave pressure averages out over a whole period; 1 % leaves room
  // for the diffraction's second-order residue.
  EXPECT_NEAR(bottom_p / (20.0 * static_cast<double>(nbottom)), 1025.0 * 9.80665 * 10.0,
              0.01 * 1025.0 * 9.80665 * 10.0);
}

// An additional roll restoring of -1e9 N m/rad outweighs the box barge's
// rho g V GM_T = 6.7e8 N m/rad: the listing warns and the run goes on.
TEST(SolveExamples, BodyWithoutRollStabilityIsWarnedAndRuns) {
  TempWorkdir wd("solve_unstable");
  mesh_example("box_barge");
  write_input("box_barge", "solve", "  ADD_REST(4,4) = -1.0E9\n  TMAX = 0.2");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
  const auto lines = read_lines("solve.LIS");
  const auto at =
      std::find(lines.begin(), lines.end(), " WARNING: ship has no initial stability in roll");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(*(at - 1), "");
  EXPECT_EQ(*(at + 1), "               C_44 < 0, check Zcg");
  EXPECT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
}

// The Wigley hull's mass file gives the matrix about the keel at the aft
// end; the run moves it to the computational frame (midship, waterline) and
// reads the body back from it: radii 3.5, 25, 25 m and the centre 3.25 m
// above the keel, and the pitch inertia about the frame's origin
// m (ry^2 + 3^2) by the parallel-axis theorem. The listing prints four
// digits (E10.3), so 0.05 % holds every value.
TEST(SolveExamples, MassFileReadBackThroughTheComputationalFrame) {
  TempWorkdir wd("solve_mass");
  mesh_example("wigley");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
  const auto lines = read_lines("solve.LIS");
  auto number_after = [](const std::string& l, char c) {
    return std::stod(l.substr(l.find(c) + 1));
  };
  std::vector<double> radii;
  double vcg = -1, pitch = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("Radii of Gyration") != std::string::npos)
      for (size_t k = i; k < i + 3 && k < lines.size(); ++k)
        radii.push_back(number_after(lines[k], ':'));
    if (lines[i].find("VCG (from keel)") != std::string::npos) vcg = number_after(lines[i], ':');
    if (lines[i].find("Mass matrix") != std::string::npos && i + 5 < lines.size()) {
      std::istringstream row(lines[i + 5]);
      for (int c = 0; c < 5; ++c) row >> pitch;
    }
  }
  const double m = 2.847e6, tol = 5e-4;
  ASSERT_EQ(radii.size(), 3u);
  EXPECT_NEAR(radii[0], 3.5, tol * 3.5);
  EXPECT_NEAR(radii[1], 25.0, tol * 25.0);
  EXPECT_NEAR(radii[2], 25.0, tol * 25.0);
  EXPECT_NEAR(vcg, 3.25, tol * 3.25);
  EXPECT_NEAR(pitch, m * (25.0 * 25.0 + 3.0 * 3.0), tol * m * 634.0);
}

// Eight equal point masses at the corners of a box 80 x 6 x 4 m centred at
// the Wigley hull's centre of gravity (50, 0, 3.25) in the hull system:
// the listing's comparison gives the closed-form mass, the centre back in the
// hull system and the radii sqrt(3^2 + 2^2), sqrt(40^2 + 2^2), sqrt(40^2 +
// 3^2) m. Four decimals of metres are printed; the float sums over the
// points round at 1e-6 of the pitch inertia (m 40^2), so 1e-3 m holds.
TEST(SolveExamples, PointMassFileGivesTheClosedFormMassData) {
  TempWorkdir wd("solve_points");
  mesh_example("wigley");
  std::string points = "eight corners\n8\n1 1 1 1\n";
  for (double x : {10.0, 90.0})
    for (double y : {-3.0, 3.0})
      for (double z : {1.25, 5.25})
        points += "355875 " + std::to_string(x) + " " + std::to_string(y) + " " +
                  std::to_string(z) + "\n";
  write_file("corners.mas", points);
  write_input("wigley", "solve", "  LOUTGLO = F\n  FILE_MASS = 'corners.mas'");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0) << last_line("solve.LIS");
  const auto lines = read_lines("solve.LIS");
  auto derived = [&](const std::string& label) {
    for (const auto& l : lines)
      if (l.rfind("         " + label, 0) == 0) return std::stod(l.substr(49));
    return -1.0e9;
  };
  EXPECT_TRUE(any_line_has(lines, "Input comparison                inp-file    mas-file"));
  EXPECT_NEAR(derived("Mass:"), 8 * 355875.0, 1e-4 * 8 * 355875.0);  // printed to 5 digits
  // Printed F12.4: 1e-3 holds the fourth decimal.
  EXPECT_NEAR(derived("Longitudinal c.o.g."), 50.0, 1e-3);
  EXPECT_NEAR(derived("Transverse c.o.g."), 0.0, 1e-3);
  EXPECT_NEAR(derived("Vertical center of gravity"), 3.25, 1e-3);
  EXPECT_NEAR(derived("Radius of gyration in roll:"), std::sqrt(13.0), 1e-3);
  EXPECT_NEAR(derived("Radius of gyration in pitch:"), std::sqrt(1604.0), 1e-3);
  EXPECT_NEAR(derived("Radius of gyration in yaw:"), std::sqrt(1609.0), 1e-3);
}

TEST(SolveExamples, ResumedRunWritesTheStraightRunsRestartFile) {
  TempWorkdir wd("solve_restart");
  mesh_example("box_barge");
  // 2N steps in one run.
  write_input("box_barge", "straight", "  TMAX = 2.0");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=straight"}), 0);
  const std::string straight = read_all("box_barge.par.restar");
  ASSERT_FALSE(straight.empty());
  // N steps, then resumed to 2N.
  write_input("box_barge", "first", "  TMAX = 1.0");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=first"}), 0);
  write_input("box_barge", "resumed", "  TMAX = 2.0\n  ISTART = 1");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=resumed"}), 0);
  EXPECT_TRUE(any_line_has(read_lines("resumed.LIS"), "Restart after time step no.           10"));
  EXPECT_EQ(read_all("box_barge.par.restar"), straight);
}

// A restart whose TMAX ends at or before the saved step would run no step:
// refused, naming the restart file, which stays as it was.
TEST(SolveExamples, RestartThatLeavesNoStepIsRefused) {
  TempWorkdir wd("solve_restart_no_step");
  mesh_example("box_barge");
  write_input("box_barge", "first", "  TMAX = 2.0");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=first"}), 0);
  const std::string saved = read_all("box_barge.par.restar");
  for (const char* tmax : {"1.0", "2.0"}) {
    SCOPED_TRACE(tmax);
    write_input("box_barge", "resumed", std::string("  TMAX = ") + tmax + "\n  ISTART = 1");
    EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=resumed"}), 2);
    EXPECT_TRUE(any_line_has(read_lines("resumed.LIS"), "give a TMAX beyond the restart time"));
    EXPECT_FALSE(any_line_has(read_lines("resumed.LIS"), "FINISHED: SUCCESS"));
    EXPECT_EQ(read_all("box_barge.par.restar"), saved);
  }
}

// Forced heave of the box barge in calm water, one component without ramp:
// the restart file's displacement and velocity histories (levels 0 - 3 are
// the last four steps) are a cos(phi - w t) and a w sin(phi - w t) of the
// closed form, in solver units (lengths over L, times over sqrt(L/g), so
// w t is the same product in both). Every other mode stays at rest.
TEST(SolveExamples, ForcedHeaveLeavesTheHarmonicMotionInTheRestartFile) {
  TempWorkdir wd("solve_forced_heave");
  mesh_example("box_barge");
  const double L = 100.0, g = 9.80665, amplitude = 0.5, period = 8.0, phase = 30.0, dt = 0.1;
  write_input("box_barge", "heave",
              "  MODE = 3\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 0.5\n  PHASE(1) = 30.0\n"
              "  FILEMOT = 'mot'");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=heave"}), 0) << last_line("heave.LIS");
  EXPECT_EQ(last_line("heave.LIS"), " FINISHED: SUCCESS");

  // The motion series of every step (and of the start before the loop):
  // heave a cos(phi - w t), its velocity a w sin(phi - w t) and acceleration
  // -a w^2 cos(phi - w t) in metres and seconds, the other modes 0 and the
  // reference elevation "wav" the forced heave itself; E14.6 keeps 7 digits.
  {
    const double wd = 2 * M_PI / period, ph = phase * M_PI / 180;
    const std::string files[3] = {"mot", "mot_vel", "mot_acc"};
    for (int f = 0; f < 3; ++f) {
      SCOPED_TRACE(files[f]);
      const auto lines = read_lines(files[f]);
      ASSERT_EQ(lines.size(), 3u + 11u);
      EXPECT_EQ(lines[0], "title=\"response\"");
      EXPECT_EQ(lines[1], " variables=t,d1,d2,d3,d4,d5,d6,wav");
      for (size_t l = 4; l < lines.size(); ++l) {  // the start's acceleration is not formed
        std::istringstream in(lines[l]);
        std::vector<double> v{std::istream_iterator<double>(in), std::istream_iterator<double>()};
        ASSERT_EQ(v.size(), 8u) << lines[l];
        const double t = static_cast<double>(l - 3) * dt, arg = ph - wd * t;
        const double expected[3] = {amplitude * std::cos(arg), amplitude * wd * std::sin(arg),
                                    -amplitude * wd * wd * std::cos(arg)};
        EXPECT_NEAR(v[0], t, 1e-6);                                       // F14.6
        EXPECT_NEAR(v[3], expected[f], 2e-6 * amplitude) << "t = " << t;  // E14.6 of float motions
        for (int k : {1, 2, 4, 5, 6}) EXPECT_EQ(v[static_cast<size_t>(k)], 0.0);
        EXPECT_NEAR(v[7], amplitude * std::cos(arg), 2e-6 * amplitude);  // E14.6 of the float wave
      }
    }
  }
  const auto recs = records("box_barge.par.restar");
  ASSERT_GT(recs.size(), 10u);
  const int32_t nstep = first_int(recs[0]);
  ASSERT_EQ(nstep, 10);
  // The motion group: seven histories of 4 levels x 6 modes, then the
  // three track records of 4 levels.
  size_t at = 0;
  for (size_t r = 1; r + 9 < recs.size() && at == 0; ++r) {
    bool group = true;
    for (size_t k = 0; k < 7; ++k) group = group && recs[r + k].size() == 4 * 4 * 6;
    for (size_t k = 7; k < 10; ++k) group = group && recs[r + k].size() == 4 * 4;
    if (group) at = r;
  }
  ASSERT_NE(at, 0u);
  auto value = [&](size_t rec, int level, int mode) {
    float v = 0;
    std::memcpy(&v, recs[rec].data() + 4 * (level + 4 * (mode - 1)), 4);
    return static_cast<double>(v);
  };
  const double a = amplitude / L, w = 2 * M_PI / period * std::sqrt(L / g),
               phi = phase * M_PI / 180;
  // Single precision: the phase w t carries a few float epsilons of the
  // time; a 16-epsilon band of the amplitude holds both histories.
  const double eps = std::numeric_limits<float>::epsilon();
  for (int level = 0; level <= 3; ++level) {
    const double t = (nstep - 3 + level) * dt * std::sqrt(g / L);
    SCOPED_TRACE("level " + std::to_string(level) + ", t = " + std::to_string(t));
    EXPECT_NEAR(value(at, level, 3), a * std::cos(phi - w * t), 16 * eps * a);
    EXPECT_NEAR(value(at + 1, level, 3), a * w * std::sin(phi - w * t), 16 * eps * a * w);
    for (int mode : {1, 2, 4, 5, 6}) {
      EXPECT_EQ(value(at, level, mode), 0.0) << "mode " << mode;
      EXPECT_EQ(value(at + 1, level, mode), 0.0) << "mode " << mode;
    }
  }
}

// Counts of a sheet file by a reader of its own: coefficients
// sum (NP1 + 2)(NP2 + 2), nodes sum (NP1 + 1)(NP2 + 1), sheets.
struct SheetCounts {
  int isym = 0;
  long ntot = 0, nodes = 0, sheets = 0, body_panels = 0;
};
SheetCounts count_sheet_file(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  SheetCounts c;
  long n = 0;
  if (line.rfind("Version", 0) == 0) {
    std::getline(in, line);  // title
    std::getline(in, line);
    std::istringstream(line) >> c.isym;
    std::getline(in, line);
    std::istringstream(line) >> n;
    std::getline(in, line);  // loading condition
    std::getline(in, line);  // flag
  } else {
    std::getline(in, line);
    std::istringstream(line) >> c.isym;
    std::getline(in, line);
    std::istringstream(line) >> n;
  }
  for (long s = 0; s < n; ++s) {
    long np1 = 0, np2 = 0, kp = 0, mp = 0;
    std::getline(in, line);
    std::istringstream(line) >> np1 >> np2 >> kp >> mp;
    c.ntot += (np1 + 2) * (np2 + 2);
    c.nodes += (np1 + 1) * (np2 + 1);
    if (kp == 2 && mp == 1) c.body_panels += np1 * np2;
    for (long k = 0; k < (np1 + 1) * (np2 + 1); ++k) std::getline(in, line);
  }
  c.sheets = n;
  return c;
}

long dump_value(const std::vector<std::string>& log, const std::string& label) {
  for (const auto& l : log)
    if (l.rfind(" " + label, 0) == 0) return std::stol(l.substr(label.size() + 1));
  ADD_FAILURE() << "no line " << label;
  return -1;
}

TEST(SolveExamples, RunStoppedAfterTheSizingKeepsItsDumpAndThreadLines) {
  // Fixed counts of the environment; NTHRDS then bounds the loops' count.
  setenv("OMP_NUM_THREADS", "4", 1);
  setenv("OPENBLAS_NUM_THREADS", "3", 1);
  struct Case {
    int NTHRDS, omp;
  };
  // Every thread count on the box barge, the dump on both hulls.
  const std::pair<std::string, Case> runs[] = {
      {"box_barge", {0, 1}}, {"box_barge", {2, 2}}, {"box_barge", {64, 4}}, {"wigley", {2, 2}}};
  for (const auto& [hull, t] : runs) {
    {
      SCOPED_TRACE(hull + " NTHRDS " + std::to_string(t.NTHRDS));
      TempWorkdir wd("solve_sizing");
      mesh_example(hull);
      write_input(hull, "solve",
                  "  FILE_REG = 'missing.reg'\n  NTHRDS = " + std::to_string(t.NTHRDS));
      EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 2);
      EXPECT_TRUE(any_line_has(read_lines("solve.LIS"), "ERROR: Unable to open file: missing.reg"));
      ASSERT_TRUE(fs::exists("debug.log"));
      const auto log = read_lines("debug.log");
      EXPECT_EQ(dump_value(log, "Input number of threads"), t.NTHRDS);
      EXPECT_EQ(dump_value(log, "OMP THREADS number"), t.omp);
      EXPECT_EQ(dump_value(log, "MKL thread number"), 3);
      const SheetCounts c = count_sheet_file(hull + ".ssg");
      const long k = c.isym == 1 ? 2 : 1;
      EXPECT_EQ(dump_value(log, "ntot:      "), c.ntot);
      EXPECT_EQ(dump_value(log, "nnodes:    "), k * c.nodes);
      EXPECT_EQ(dump_value(log, "maxsh:     "), k * c.sheets);
      EXPECT_EQ(dump_value(log, "npan:      "), k * c.body_panels);
      EXPECT_EQ(dump_value(log, "nbodpan: "), c.body_panels);
    }
  }
  unsetenv("OMP_NUM_THREADS");
  unsetenv("OPENBLAS_NUM_THREADS");
}

TEST(SolveExamples, DryGeometryJoinsTheCountsAndTheHalfBodyIsSymmetric) {
  TempWorkdir wd("solve_dry");
  mesh_example("box_barge");
  write_input("box_barge", "solve",
              "  FILE_REG = 'missing.reg'\n  FILE_DRYGEO = 'box_barge_dry.geo'\n  ILIN = 3\n  "
              "DEBUGLOG = T");
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 2);
  const auto log = read_lines("debug.log");
  // The first record of the dry-geometry file: sheets, nodes, panels.
  long sheets = 0, nodes = 0, panels = 0;
  std::istringstream(read_lines("box_barge_dry.geo")[0]) >> sheets >> nodes >> panels;
  const SheetCounts c = count_sheet_file("box_barge.ssg");
  EXPECT_EQ(dump_value(log, "nsheet2:   "), sheets);
  EXPECT_EQ(dump_value(log, "nnodes_dry:"), nodes);
  EXPECT_EQ(dump_value(log, "nnodes:    "), nodes + 2 * c.nodes);
  EXPECT_EQ(dump_value(log, "npan:      "), panels + 2 * c.body_panels);
  // The mirrored half's generalized normals mirror the file's: surge and
  // heave components equal, sway opposite, so every difference is zero.
  for (const char* label : {"MAXVAL(abs(veldif(1,:))) = ", "MAXVAL(abs(veldif(2,:))) = ",
                            "MAXVAL(abs(veldif(3,:))) = "}) {
    bool found = false;
    for (const auto& l : log)
      if (l.find(label) != std::string::npos) {
        found = true;
        EXPECT_EQ(std::stod(l.substr(l.find('=') + 1)), 0.0) << l;
      }
    EXPECT_TRUE(found) << label;
  }
}

// The mesh's own dry geometry in a linear run: its panels have no panel of
// the hull, so they carry pressure components but no panel total; the run
// completes (the sanitizer build catches a store outside the panel totals).
TEST(SolveExamples, LinearRunWithTheMeshsDryGeometryCompletes) {
  TempWorkdir wd("solve_dry_linear");
  mesh_example("box_barge");
  write_input("box_barge", "solve", "  FILE_DRYGEO = 'box_barge_dry.geo'");
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0) << last_line("solve.LIS");
  EXPECT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
}

// The box barge with its dry freeboard (100 x 20 x 10 m wet, 5 m dry
// without deck, ALENGTH 100): the divergence theorem over wet and dry
// panels gives Vx = Vy = 0.03 and Vz = 0.02 (the open top adds nothing to
// Vz); the mesh keeps 0.01 m off the ends, 1e-4 of the length, so 0.05 %
// holds it. Every panel has its mirror partner; the drag boxes are echoed.
TEST(SolveExamples, NonlinearRunChecksTheDryHullsVolumeAndSymmetry) {
  TempWorkdir wd("solve_dry_volume");
  mesh_example("box_barge");
  write_file("drag.inp",
             "&DRAG_INP NDRAGBOX = 2,\n DB(1)%X_MIN = -50., DB(1)%X_MAX = 0., DB(1)%CDX = 1.0,\n"
             " DB(2)%X_MIN = 0., DB(2)%X_MAX = 50., DB(2)%CDY = 0.8 /\n");
  write_input("box_barge", "solve",
              "  FILE_REG = 'missing.reg'\n  FILE_DRYGEO = 'box_barge_dry.geo'\n  ILIN = 3\n"
              "  DEBUGLOG = T\n  FILE_DRAG = 'drag.inp'");
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 2);
  const auto log = read_lines("debug.log");
  auto value = [&](const std::string& label) {
    for (const auto& l : log)
      if (l.find(label) != std::string::npos)
        return std::stod(l.substr(l.find(label) + label.size()));
    ADD_FAILURE() << label;
    return 0.0;
  };
  // The dry volumes of the boxes from float panel sums, printed to their digits: 5e-4 relative.
  EXPECT_NEAR(value("Volume X: "), 0.03, 0.0005 * 0.03);
  EXPECT_NEAR(value("Volume Y: "), 0.03, 0.0005 * 0.03);
  EXPECT_NEAR(value("Volume Z: "), 0.02, 0.0005 * 0.02);
  EXPECT_EQ(value("Number of non-symmetric panels "), 0.0);
  const auto nml = read_lines("solve.log_nml");
  EXPECT_TRUE(any_line_has(nml, "&DRAG_INP"));
  EXPECT_TRUE(any_line_has(nml, "DB(2)%CDY= 0.800000012"));
}

// Options of later builds and start-up input that cannot run: each ends
// with its ERROR line and the error status.
TEST(SolveExamples, OptionsOfLaterBuildsAndBadStartUpInputStopWithTheirErrorLine) {
  struct Case {
    std::string extra, line;
  };
  const Case cases[] = {
      // A Morison model without members, and one whose model files are missing.
      {"  MOR_TOPSEL = 1", "No Anchor or TLP element defined! Blank Morison element."},
      {"  MOR_TOPSEL = 1\n  M2D_NSECT = 1\n  M2D_SREF(1) = 1\n  M2D_NSUB(1) = 1\n  M2D_DIAM(1) = "
       "1.0",
       "Unable to generate a model database on QIN format"},
      {"  FILE_SLAM = 'slam.dat'",
       "ERROR: Error detected in PRESSURES: ilin should be 3 if you want slamming."},
      {"  MODE = 8", "ERROR: Invalid option for MODE, MODE ="},
      {"  MODE = -2", "ERROR: Invalid option for MODE, MODE ="},
      {"  ISTART = 2", "ERROR: Invalid option for ISTART, ISTART = 2"},
      {"  NSTEP_OUTPUT = 0", "ERROR: Invalid option for NSTEP_OUTPUT, NSTEP_OUTPUT = 0"},
      {"  ILIN = 1", "ERROR: Invalid option for ILIN, ILIN ="},
      {"  TIMWP1 = 5.0", "ERROR: The starting time of animation is longer than"},
      {"  TMAX = 0.0", "there are none (NOMEGA = 0); give TMAX."},
      {"  MANOEUVRE = T",
       "ERROR: The manoeuvring derivatives (MANOEUVRE) need a forward speed SPEEDX > 0"},
      {"  MANOEUVRE = T\n  SPEEDX = 2.0\n  NSTATION_MAN = 1",
       "ERROR: The manoeuvring derivatives (MANOEUVRE) need at least two stations"},
      // Values no sea, ship or time step can have.
      {"  GRAV = 0.0", "ERROR: Invalid input value for GRAV,"},
      {"  DENSITY = -1025.0", "ERROR: Invalid input value for DENSITY,"},
      {"  TSTEP = 1.0e-30", "ERROR: Invalid input value for TSTEP,"},
      {"  TMAX = 1.0e30", "ERROR: Invalid input value for TMAX,"},
      {"  TSTEP = 2.0", "ERROR: Invalid input value for TMAX,"},
      {"  IWAVE_MODEL = 3\n  NOMEGA = 1\n  PERIOD = 1.0e-3\n  BETA = 180.0\n  PHASE = 0.0",
       "ERROR: Invalid input value for PERIOD(1),"},
      {"  IWAVE_MODEL = 3\n  NOMEGA = -1", "ERROR: Invalid input value for NOMEGA,"},
      // The box's draft is 10 m: a sea bed above its keel would cut it.
      {"  SEA_DEPTH = 1.0e-30", "is not greater than the draft of the hull,"},
      {"  SEA_DEPTH = 8.0", "is not greater than the draft of the hull,"},
      // A free body without mass or, about a free rotation, without inertia
      // (centre of gravity on the roll axis at the waterline, no radius of
      // gyration).
      {"  MODE = 0\n  LOUTGLO = F\n  FILE_MASS = '0'\n  MASS = -2.05E7",
       "ERROR: The mass of a free body is negative"},
      {"  MODE = 0\n  LOUTGLO = F\n  FILE_MASS = '0'\n  ZCG = 10.0\n  RGYR_X = 0.0",
       "ERROR: The moment of inertia of the free body about the x (roll) axis is not positive"},
  };
  TempWorkdir wd("solve_stops");
  mesh_example("box_barge");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    write_input("box_barge", "solve", c.extra);
    EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 2);
    EXPECT_TRUE(any_line_has(read_lines("solve.LIS"), c.line)) << last_line("solve.LIS");
    EXPECT_FALSE(any_line_has(read_lines("solve.LIS"), "FINISHED: SUCCESS"));
  }
}

// The Wigley hull meshed and set up at ALENGTH = 1, with the heave-shaped
// flexible mode's shape file "heave.shp" and its mode file "wigley.mtx" of
// seven modes; its solver input at ALENGTH = 1 with members added.
void flexible_wigley() {
  mesh_example("wigley", "  ALENGTH = 1.0");
  test::write_heave_mode_file(".");
}
void write_wigley_input(const std::string& name, const std::string& members) {
  write_input("wigley", name, "  ALENGTH = 1.0\n" + members);
}
const char* const mode_file_members =
    "  LOUTGLO = F\n  FILE_MASS = '0'\n  FILE_MTX = 'wigley.mtx'\n  FILE_SHAPE(1) = 'heave.shp'\n";

// A flexible mode the input asks for (its shape file given) is a mode of
// the run, set up from the mode file, or the run stops naming the mode and
// what it lacks, before any result is written. Without a mode file the run
// has six modes whatever the mass comes from (the input's values or a
// point-mass file); a mode file of seven modes has no eighth; a mode of the
// mode file needs its shape file; and the mass file's matrix (LOUTGLO = T)
// has no mass of a flexible mode.
TEST(SolveExamples, FlexibleModesAskedForAreSetUpOrNamed) {
  struct Row {
    const char* what;
    std::string members;
    int status;
    const char* line;  // the ERROR line, or nothing for a run that completes
  };
  const Row rows[] = {
      {"shape file, input mass values",
       "  LOUTGLO = F\n  FILE_MASS = '0'\n  FILE_SHAPE(1) = 'heave.shp'\n", 2,
       "ERROR: Mode 7 has its shape file (FILE_SHAPE(1) = 'heave.shp') but no mode file"},
      {"shape file, point-mass file", "  LOUTGLO = F\n  FILE_SHAPE(1) = 'heave.shp'\n", 2,
       "ERROR: Mode 7 has its shape file (FILE_SHAPE(1) = 'heave.shp') but no mode file"},
      {"eighth mode beside a mode file of seven",
       std::string(mode_file_members) + "  FILE_SHAPE(2) = 'heave.shp'\n", 2,
       "ERROR: Mode 8 has its shape file (FILE_SHAPE(2) = 'heave.shp'), but the mode file "
       "wigley.mtx holds 1 flexible mode: it gives the mode no mass, damping or stiffness."},
      {"mode file without the shape file",
       "  LOUTGLO = F\n  FILE_MASS = '0'\n  FILE_MTX = 'wigley.mtx'\n", 2,
       "ERROR: Mode 7 of the mode file wigley.mtx has no shape file: give its shape in "
       "FILE_SHAPE(1)."},
      {"mode file with the mass file's matrix",
       "  LOUTGLO = T\n  FILE_MTX = 'wigley.mtx'\n  FILE_SHAPE(1) = 'heave.shp'\n", 2,
       "LOUTGLO = T takes the mass matrix of the mass file, which holds the rigid-body modes "
       "only"},
      {"mode file and its shape file", mode_file_members, 0, nullptr},
  };
  TempWorkdir wd("solve_flexible_requests");
  flexible_wigley();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    write_wigley_input("flex", r.members + "  FILEMOT = 'flex.mot'\n");
    fs::remove("flex.mot");
    EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=flex"}), r.status) << last_line("flex.LIS");
    const auto lines = read_lines("flex.LIS");
    EXPECT_EQ(any_line_has(lines, "FINISHED: SUCCESS"), r.line == nullptr);
    if (r.line != nullptr) {
      EXPECT_TRUE(any_line_has(lines, r.line)) << last_line("flex.LIS");
      EXPECT_FALSE(fs::exists("flex.mot"));  // stopped before any series is opened
    } else {
      // The motion series has the flexible mode's column: seven modes.
      const auto mot = read_lines("flex.mot");
      EXPECT_TRUE(any_line_has(mot, "variables=t,d1,d2,d3,d4,d5,d6,d7,wav"))
          << read_all("flex.mot");
      EXPECT_GT(mot.size(), 10u);
    }
  }
}

// An input file that is missing or empty stops the run (status 2) with an
// ERROR line and, under it, the file's name and the cause as the system
// gives it, before any result is written: the previous run's series and
// the input files stay as they were.
TEST(SolveExamples, MissingAndEmptyInputFilesStopNamingTheFileAndTheCause) {
  const std::string swd =
      "  IWAVE_MODEL = 9\n  IWAVE_FILE = 'wave.swd'\n  NSUMX_SWD = -1\n  NSUMY_SWD = -1\n";
  struct Row {
    const char* what;
    std::string members;
    const char* file;   // the input file of the row
    bool empty;         // made empty (else removed) for the row
    const char* cause;  // as the listing names it under the ERROR line
  };
  const Row rows[] = {
      {"restart file", "  ISTART = 1\n", "wigley.par.restar", false, "No such file or directory"},
      {"restart file", "  ISTART = 1\n", "wigley.par.restar", true, "the file is empty"},
      {"mode file", "  LOUTGLO = F\n  FILE_MTX = 'gone.mtx'\n", "gone.mtx", false,
       "No such file or directory"},
      {"mode file", "  LOUTGLO = F\n  FILE_MTX = 'empty.mtx'\n", "empty.mtx", true,
       "the file is empty"},
      {"shape file", mode_file_members, "heave.shp", false, "No such file or directory"},
      {"shape file", mode_file_members, "heave.shp", true, "the file is empty"},
      {"SWD file", swd, "wave.swd", false, "does not exist"},
      {"SWD file", swd, "wave.swd", true, "is empty (0 bytes)"},
      {"mass file", "  FILE_MASS = 'gone.mass'\n", "gone.mass", false, "does not exist"},
      {"mass file", "  FILE_MASS = 'empty.mass'\n", "empty.mass", true,
       "holds no namelist group MASS_INP"},
      {"calm-water waterline", "  FILE_WLDAT0 = 'gone.wl'\n", "gone.wl", false, "does not exist"},
      {"calm-water waterline", "  FILE_WLDAT0 = 'empty.wl'\n", "empty.wl", true,
       "Not able to read the number of segments of file: empty.wl"},
  };
  TempWorkdir wd("solve_missing_inputs");
  flexible_wigley();
  const std::string shape = read_all("heave.shp");
  const std::string previous = "the previous run's motions\n";
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.what) + (r.empty ? ", empty" : ", missing"));
    write_file("heave.shp", shape);
    if (r.empty)
      write_file(r.file, "");
    else
      fs::remove(r.file);
    write_file("flex.mot", previous);
    fs::remove("flex.mot.bak");
    write_wigley_input("flex", r.members + "  FILEMOT = 'flex.mot'\n");
    EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=flex"}), 2) << last_line("flex.LIS");
    const std::string listing = read_all("flex.LIS");
    const size_t error = listing.find("ERROR:");
    ASSERT_NE(error, std::string::npos) << listing;
    const std::string stop = listing.substr(error);
    EXPECT_NE(stop.find(r.file), std::string::npos) << stop;
    EXPECT_NE(stop.find(r.cause), std::string::npos) << stop;
    EXPECT_EQ(listing.find("FINISHED: SUCCESS"), std::string::npos);
    // A stop before the series are opened leaves them in place, one after
    // (the wave files are read then) in their .bak files.
    EXPECT_TRUE(read_all("flex.mot") == previous ||
                (fs::exists("flex.mot.bak") && read_all("flex.mot.bak") == previous));
    EXPECT_EQ(fs::exists(r.file), r.empty);
    if (r.empty) {
      EXPECT_EQ(fs::file_size(r.file), 0u);
      fs::remove(r.file);
    }
  }
}

// A DEBUGLOG run that stops after the interpretation has its last line in
// debug.log.
TEST(SolveExamples, InterpretedInputIsLogged) {
  TempWorkdir wd("solve_logged");
  mesh_example("box_barge");
  write_input("box_barge", "solve", "  FILE_REG = 'missing.reg'\n  DEBUGLOG = T");
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 2);
  EXPECT_TRUE(any_line_has(read_lines("debug.log"), "Input read successfully"));
}

// The box barge's restart file read by a Wigley run is refused at its first
// record of another length, naming file and record; the file stays.
TEST(SolveExamples, RestartFileOfAnotherHullIsRefused) {
  TempWorkdir wd("solve_restart_other");
  mesh_example("box_barge");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
  fs::copy_file("box_barge.par.restar", "other.par.restar");
  mesh_example("wigley");
  write_input("wigley", "solve", "  ISTART = 1\n  SHIPPAR = 'other.par'\n  TMAX = 2.0");
  const std::string before = read_all("other.par.restar");
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 2);
  EXPECT_TRUE(any_line_has(read_lines("solve.LIS"), "File other.par.restar, record 2: it holds"));
  EXPECT_EQ(read_all("other.par.restar"), before);
}

TEST(SolveExamples, FullDiskAtTheRestartFileIsAnErrorAndKeepsTheOldFile) {
  TempWorkdir wd("solve_full");
  mesh_example("box_barge");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
  const std::string good = read_all("box_barge.par.restar");
  setenv("TAVIK_TEST_DISK_FULL", "1000:.restar", 1);
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 2);
  unsetenv("TAVIK_TEST_DISK_FULL");
  EXPECT_TRUE(any_line_has(read_lines("solve.LIS"), "ERROR: Not able to write into SAVE file."));
  EXPECT_FALSE(any_line_has(read_lines("solve.LIS"), "FINISHED: SUCCESS"));
  EXPECT_EQ(read_all("box_barge.par.restar"), good);
}

// Under a file-size limit (ulimit -f) the write that would pass it fails
// instead of ending the process by its signal: an error stop with status 2,
// the restart file of the previous run as it was and its listing in .bak.
TEST(SolveExamples, AFileSizeLimitIsAnErrorStopThatKeepsThePreviousOutputs) {
  TempWorkdir wd("solve_file_size_limit");
  mesh_example("box_barge");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
  const std::string restart = read_all("box_barge.par.restar");
  const std::string listing = read_all("solve.LIS");
  // 200 KiB (bash counts the limit in KiB): less than the run's restart file.
  ASSERT_GT(restart.size(), 200u * 1024u);
  const platform::SpawnResult r = platform::run_program(
      {"/bin/bash", "-c", "ulimit -f 200 && \"$0\" /INPUT=solve", TAVIK_SOLVE_EXE});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_TRUE(any_line_has(read_lines("solve.LIS"), "ERROR:")) << last_line("solve.LIS");
  EXPECT_FALSE(any_line_has(read_lines("solve.LIS"), "FINISHED: SUCCESS"));
  EXPECT_EQ(read_all("box_barge.par.restar"), restart);
  EXPECT_EQ(read_all("solve.LIS.bak"), listing);
}

TEST(SolveExamples, DeleteFileRemovesOnlyOutputsOfTheRun) {
  TempWorkdir wd("solve_delete");
  mesh_example("box_barge");
  // Unit 24 is the ship-particulars file of the run; unit 10 held the sheet file.
  write_input("box_barge", "solve", "  DELETE_FILE(24) = T\n  DELETE_FILE(10) = T");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
  EXPECT_FALSE(fs::exists("box_barge.par"));
  EXPECT_TRUE(fs::exists("box_barge.ssg"));
}

}  // namespace
}  // namespace tavik::solve
