// Whole runs mesh -> set-up -> solve of the bundled half-body hulls, free,
// at zero speed in regular beam seas (beta = 90 deg): in waves ten hull
// lengths long a floating body rides the surface, so its heave and sway are
// the water particles' (1 per metre of wave) and its roll follows the wave
// slope (1 per k A) the closer the longer the wave; a hull symmetric fore
// and aft feels no yaw moment and neither pitches nor yaws. Motions are read
// at the centre of gravity (XMTN, YMTN, ZMTN), forces there too.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

using testing::last_line;
using testing::read_lines;
using testing::run;
using testing::TempWorkdir;

constexpr double g = 9.80665, L = 100.0;

// The rows of a series file (t, seven values) after its three header lines.
std::vector<std::array<double, 8>> series(const std::string& file) {
  std::vector<std::array<double, 8>> rows;
  const auto lines = read_lines(file);
  for (size_t i = 3; i < lines.size(); ++i) {
    std::istringstream in(lines[i]);
    std::array<double, 8> r{};
    for (double& v : r) in >> v;
    if (in) rows.push_back(r);
  }
  return rows;
}

// Amplitude of the harmonic at omega in column c over t0 <= t <= t1, by a
// least-squares fit of a + b t + p cos(omega t) + q sin(omega t): the trend
// takes the slow sway drift that a free body keeps from its start.
double amplitude(const std::vector<std::array<double, 8>>& rows, size_t c, double omega, double t0, double t1) {
  double N[4][5] = {};
  for (const auto& r : rows) {
    if (r[0] < t0 || r[0] > t1) continue;
    const double f[4] = {1.0, r[0], std::cos(omega * r[0]), std::sin(omega * r[0])};
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) N[i][j] += f[i] * f[j];
      N[i][4] += f[i] * r[c];
    }
  }
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) {
      if (k == i) continue;
      const double m = N[k][i] / N[i][i];
      for (int j = i; j < 5; ++j) N[k][j] -= m * N[i][j];
    }
  return std::hypot(N[2][4] / N[2][2], N[3][4] / N[3][3]);
}

struct BeamSeaResponse {
  double T = 0;                              // wave period [s]
  double heave = 0, sway = 0;                // per metre of wave
  double roll = 0, pitch = 0, yaw = 0;       // per k A
  double sway_force = 0, yaw_moment = 0;     // amplitudes [N], [N m]
};

// The free hull in a beam sea of period T and 1 m amplitude (a soft surge
// mooring holds the start-up drift, as in the examples), the harmonic parts
// over the last four periods of six. The angles of the motion file are in
// degrees.
BeamSeaResponse beam_sea_run(const std::string& hull, double T, double zcg, double tstep) {
  const std::string name = "beam" + std::to_string(static_cast<int>(T));
  std::ostringstream extra;
  extra.precision(8);
  const double tmax = 8 * T;
  extra << "  MODE = 0\n  FILEMOT = '" << name << ".mot'\n  FILEFRC = '" << name << ".frc'\n  IWAVE_MODEL = 3\n"
        << "  SEA_DEPTH = -1.0\n  NOMEGA = 1\n  PERIOD = " << T << "\n  BETA = 90.0\n  AMPLTD = 1.0\n"
        << "  PHASE = 0.0\n  T_NATURAL(1) = 100.0\n  CDAMP1 = 0.5\n  ISMOOTH = 1\n  RAMP_LENGTH = 20.0\n"
        << "  XMTN = 50.0\n  YMTN = 0.0\n  ZMTN = " << zcg << "\n  TSTEP = " << tstep << "\n  TMAX = " << tmax;
  write_input(hull, name, extra.str());
  BeamSeaResponse r;
  r.T = T;
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + name}), 0);
  EXPECT_EQ(last_line(name + ".LIS"), " FINISHED: SUCCESS");
  const auto mot = series(name + ".mot"), frc = series(name + ".frc");
  if (mot.empty() || frc.empty()) {
    ADD_FAILURE() << "no motion or force series";
    return r;
  }
  const double w = 2 * std::numbers::pi / T, k = w * w / g, t0 = tmax - 4 * T;
  const double A = amplitude(mot, 7, w, t0, tmax);
  const double kA = k * A * 180 / std::numbers::pi;  // the wave slope in degrees
  r.sway = amplitude(mot, 2, w, t0, tmax) / A;
  r.heave = amplitude(mot, 3, w, t0, tmax) / A;
  r.roll = amplitude(mot, 4, w, t0, tmax) / kA;
  r.pitch = amplitude(mot, 5, w, t0, tmax) / kA;
  r.yaw = amplitude(mot, 6, w, t0, tmax) / kA;
  r.sway_force = amplitude(frc, 2, w, t0, tmax);
  r.yaw_moment = amplitude(frc, 6, w, t0, tmax);
  return r;
}

// Long-wave limit: heave and sway within 5 % of 1, roll within 10 %
// (the excess over 1 is set by the roll period and the sway-roll coupling,
// measured 6 % for the barge and 4 % for the Wigley). Symmetry fore and
// aft: pitch and yaw within 1e-3 of the wave slope (measured 1e-5) and a
// yaw moment at the centre of gravity below 1e-4 of the sway force times the
// length (float sums of some 10^3 panel pressures times their levers;
// measured 1e-6). The time step does not set these numbers: 0.1 s and 0.2 s
// give the same to 1e-4.
void expect_rides_the_wave(const BeamSeaResponse& r) {
  SCOPED_TRACE(::testing::Message() << "T = " << r.T << " s: heave " << r.heave << ", sway " << r.sway
                                    << ", roll " << r.roll << ", pitch " << r.pitch << ", yaw " << r.yaw
                                    << " (per k A), sway force " << r.sway_force << " N, yaw moment "
                                    << r.yaw_moment << " N m");
  EXPECT_NEAR(r.heave, 1.0, 0.05);
  EXPECT_NEAR(r.sway, 1.0, 0.05);
  EXPECT_NEAR(r.roll, 1.0, 0.10);
  EXPECT_LT(r.pitch, 1e-3);
  EXPECT_LT(r.yaw, 1e-3);
  EXPECT_GT(r.sway_force, 0.0);
  EXPECT_LT(r.yaw_moment, 1e-4 * r.sway_force * L);
}

const double ten_lengths = std::sqrt(2 * std::numbers::pi * 10 * L / g);  // 25.3 s

TEST(ObliqueSeas, BoxBargeInLongBeamSeasRidesTheWave) {
  TempWorkdir wd("oblique_box");
  mesh_example("box_barge");
  expect_rides_the_wave(beam_sea_run("box_barge", ten_lengths, 5.0, 0.2));
}

TEST(ObliqueSeas, WigleyInLongBeamSeasRidesTheWave) {
  TempWorkdir wd("oblique_wigley");
  mesh_example("wigley");
  expect_rides_the_wave(beam_sea_run("wigley", ten_lengths, 3.25, 0.2));
}

// Roll tends to the wave slope as the period grows: the barge's excess at
// 40 s is below that at 25 s (measured 2 % against 6 %).
TEST(ObliqueSeas, BoxBargeRollExcessFallsAsThePeriodGrows) {
  TempWorkdir wd("oblique_box_roll");
  mesh_example("box_barge");
  const BeamSeaResponse r25 = beam_sea_run("box_barge", ten_lengths, 5.0, 0.2);
  const BeamSeaResponse r40 = beam_sea_run("box_barge", 40.0, 5.0, 0.2);
  expect_rides_the_wave(r40);
  EXPECT_LT(std::fabs(r40.roll - 1.0), std::fabs(r25.roll - 1.0)) << r25.roll << " at 25 s, " << r40.roll << " at 40 s";
}

}  // namespace
}  // namespace tavik::solve::test
