// Whole runs mesh -> set-up -> solve of the bundled half-body hulls, free,
// at zero speed in regular beam seas (beta = 90 deg): in waves ten hull
// lengths long a floating body rides the surface, so its heave and sway are
// the water particles' (1 per metre of wave) and its roll follows the wave
// slope (1 per k A) the closer the longer the wave; a hull symmetric fore
// and aft feels no yaw moment and neither pitches nor yaws. Motions are read
// at the centre of gravity (XMTN, YMTN, ZMTN), forces there too.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/harmonic_series.hpp"
#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

namespace fs = std::filesystem;
using testing::last_line;
using testing::read_all;
using testing::read_lines;
using testing::run;
using testing::TempWorkdir;
using testing::write_file;

constexpr double g = 9.80665, L = 100.0;

using Lines = std::vector<std::string>;

// The amplitude of the harmonic at omega in column c over t0 <= t < t1, a
// slow drift fitted beside it.
double amplitude(const Lines& rows, size_t c, double omega, double t0, double t1) {
  return std::abs(harmonic_with_trend(rows, c, omega, t0, t1 + 1e-6));
}

struct BeamSeaResponse {
  double T = 0;                           // wave period [s]
  double heave = 0, sway = 0;             // per metre of wave
  double roll = 0, pitch = 0, yaw = 0;    // per k A
  double sway_force = 0, yaw_moment = 0;  // amplitudes [N], [N m]
  double change =
      0;  // largest relative change of sway, heave, roll: last two periods to the two before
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
  extra << "  MODE = 0\n  FILEMOT = '" << name << ".mot'\n  FILEFRC = '" << name
        << ".frc'\n  IWAVE_MODEL = 3\n"
        << "  SEA_DEPTH = -1.0\n  NOMEGA = 1\n  PERIOD = " << T
        << "\n  BETA = 90.0\n  AMPLTD = 1.0\n"
        << "  PHASE = 0.0\n  T_NATURAL(1) = 100.0\n  CDAMP1 = 0.5\n  ISMOOTH = 1\n  RAMP_LENGTH = "
           "20.0\n"
        << "  XMTN = 50.0\n  YMTN = 0.0\n  ZMTN = " << zcg << "\n  TSTEP = " << tstep
        << "\n  TMAX = " << tmax;
  write_input(hull, name, extra.str());
  BeamSeaResponse r;
  r.T = T;
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + name}), 0);
  EXPECT_EQ(last_line(name + ".LIS"), " FINISHED: SUCCESS");
  const Lines mot = read_lines(name + ".mot"), frc = read_lines(name + ".frc");
  if (mot.size() < 4 || frc.size() < 4) {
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
  for (size_t c : {2, 3, 4}) {
    const double early = amplitude(mot, c, w, t0, t0 + 2 * T),
                 late = amplitude(mot, c, w, t0 + 2 * T, tmax);
    r.change = std::max(r.change, std::fabs(late / early - 1));
  }
  return r;
}

// Long-wave limit: heave and sway within 5 % of 1, roll within 10 %
// (the excess over 1 is set by the roll period and the sway-roll coupling,
// measured 6 % for the barge and 4 % for the Wigley). Symmetry fore and
// aft: pitch and yaw within 1e-3 of the wave slope (measured 1e-5) and a
// yaw moment at the centre of gravity below 1e-4 of the sway force times the
// length (float sums of some 10^3 panel pressures times their levers;
// measured 1e-6). The time step does not set these numbers: 0.1 s and 0.2 s
// give the same to 1e-4 (the barge at 25 s). Nothing grows: sway, heave and
// roll over the last two periods within 1 % of the two before (measured
// 0.1 %).
void expect_rides_the_wave(const BeamSeaResponse& r) {
  SCOPED_TRACE(::testing::Message()
               << "T = " << r.T << " s: heave " << r.heave << ", sway " << r.sway << ", roll "
               << r.roll << ", pitch " << r.pitch << ", yaw " << r.yaw << " (per k A), sway force "
               << r.sway_force << " N, yaw moment " << r.yaw_moment << " N m, change " << r.change);
  EXPECT_NEAR(r.heave, 1.0, 0.05);
  EXPECT_NEAR(r.sway, 1.0, 0.05);
  EXPECT_NEAR(r.roll, 1.0, 0.10);
  EXPECT_LT(r.pitch, 1e-3);
  EXPECT_LT(r.yaw, 1e-3);
  EXPECT_GT(r.sway_force, 0.0);
  EXPECT_LT(r.yaw_moment, 1e-4 * r.sway_force * L);
  EXPECT_LT(r.change, 0.01);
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
// 40 s is below that at 25 s (measured 2 % against 6 %). At 60 and more
// steps a period the step hardly moves roll: 0.4 s against 0.2 s gives
// 1.0605 against 1.0599 at 25 s and 1.0218 against 1.0216 at 40 s.
TEST(ObliqueSeas, BoxBargeRollExcessFallsAsThePeriodGrows) {
  TempWorkdir wd("oblique_box_roll");
  mesh_example("box_barge");
  const BeamSeaResponse r25 = beam_sea_run("box_barge", ten_lengths, 5.0, 0.4);
  const BeamSeaResponse r40 = beam_sea_run("box_barge", 40.0, 5.0, 0.4);
  expect_rides_the_wave(r40);
  EXPECT_LT(std::fabs(r40.roll - 1.0), std::fabs(r25.roll - 1.0))
      << r25.roll << " at 25 s, " << r40.roll << " at 40 s";
}

// The whole hull of a half-body sheet file: each sheet followed, after the
// last of its kind, by its mirror image in y = 0 with its first direction
// reversed (the normals keep pointing out of the water), the free-surface
// sheets first as the mesher writes them, and the symmetry flag 0.
std::string whole_hull_sheet_file(const std::string& half) {
  std::vector<std::string> lines;
  std::istringstream in(half);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  struct Sheet {
    std::string header;
    int n1 = 0, n2 = 0, kind = 0;
    std::vector<std::string> points;
  };
  std::vector<Sheet> sheets(static_cast<size_t>(std::stoi(lines.at(3))));
  size_t i = 6;
  for (Sheet& sh : sheets) {
    sh.header = lines.at(i++);
    std::istringstream h(sh.header);
    h >> sh.n1 >> sh.n2 >> sh.kind;
    for (int k = 0; k < (sh.n1 + 1) * (sh.n2 + 1); ++k) sh.points.push_back(lines.at(i++));
  }
  const auto mirror = [](const Sheet& sh) {
    Sheet m = sh;
    for (int r = 0; r <= sh.n2; ++r)
      for (int c = 0; c <= sh.n1; ++c) {
        std::istringstream p(sh.points[static_cast<size_t>(r * (sh.n1 + 1) + sh.n1 - c)]);
        float x = 0, y = 0, z = 0;
        p >> x >> y >> z;
        char buf[64];
        std::snprintf(buf, sizeof buf, " %13.6E   %13.6E   %13.6E   ", x, -y, z);
        m.points[static_cast<size_t>(r * (sh.n1 + 1) + c)] = buf;
      }
    return m;
  };
  std::vector<Sheet> whole;
  for (int kind : {3, 2}) {
    std::vector<Sheet> mirrored;
    for (const Sheet& sh : sheets)
      if ((sh.kind == 3) == (kind == 3)) whole.push_back(sh), mirrored.push_back(mirror(sh));
    whole.insert(whole.end(), mirrored.begin(), mirrored.end());
  }
  std::string out = lines[0] + "\n" + lines[1] + "\n  0   'o'\n           " +
                    std::to_string(whole.size()) + "\n" + lines[4] + "\n" + lines[5] + "\n";
  for (const Sheet& sh : whole) {
    out += sh.header + "\n";
    for (const std::string& p : sh.points) out += p + "\n";
  }
  for (; i < lines.size(); ++i) out += lines[i] + "\n";
  return out;
}

// The harmonic motions of the free Wigley in a bow-quartering sea (beta =
// 135 deg, lambda = 2 L, 1 m), over the last six of twelve periods, per
// metre of wave (translations) and per k A (rotations), at the encounter
// frequency of the forward speed U [m/s].
std::array<std::complex<double>, 6> quartering_sea_run(const std::string& members, double U = 0) {
  const double T = std::sqrt(2 * std::numbers::pi * 2 * L / g),
               k = std::pow(2 * std::numbers::pi / T, 2) / g;
  const double w = 2 * std::numbers::pi / T + k * U * std::cos(std::numbers::pi / 4);
  std::ostringstream extra;
  extra.precision(8);
  extra
      << "  MODE = 0\n  FILEMOT = 'q135.mot'\n  IWAVE_MODEL = 3\n  SEA_DEPTH = -1.0\n  NOMEGA = 1\n"
      << "  PERIOD = " << T
      << "\n  BETA = 135.0\n  AMPLTD = 1.0\n  PHASE = 0.0\n  T_NATURAL(1) = 100.0\n"
      << "  CDAMP1 = 0.5\n  ISMOOTH = 1\n  RAMP_LENGTH = 20.0\n  XMTN = 50.0\n  YMTN = 0.0\n  ZMTN "
         "= 3.25\n"
      << "  TSTEP = 0.2\n  TMAX = " << 12 * T << "\n"
      << members;
  // At speed a hull without a rudder has no yaw restoring: it sails with
  // heave, roll and pitch free.
  if (U > 0) extra << "\n  SPEEDX = " << U << "\n  MFFB = 0, 0, 1, 1, 1, 0\n";
  write_input("wigley", "q135", extra.str());
  std::array<std::complex<double>, 6> z{};
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=q135"}), 0);
  EXPECT_EQ(last_line("q135.LIS"), " FINISHED: SUCCESS");
  const Lines mot = read_lines("q135.mot");
  if (mot.size() < 4) {
    ADD_FAILURE() << "no motion series";
    return z;
  }
  const double t0 = 6 * T, t1 = 12 * T;
  const std::complex<double> A = harmonic_with_trend(mot, 7, w, t0, t1);
  for (size_t m = 0; m < 6; ++m)
    z[m] =
        harmonic_with_trend(mot, m + 1, w, t0, t1) / A / (m < 3 ? 1.0 : k * 180 / std::numbers::pi);
  return z;
}

// The mirrored half-body model and the whole hull (the same panels and their
// images, set up without symmetry) are one linear problem: every mode of the
// quartering-sea run agrees within 2 % of its amplitude, phase included
// (measured 1e-4, the float rounding of the two factorisations). Surge,
// sway, roll, pitch and yaw all answer this sea (0.4 to 0.9 of the wave's).
// members: set-up and solver input of both runs (the ghost-ring rule).
void expect_half_body_equals_whole_hull(const std::string& members, double U = 0) {
  mesh_example("wigley", members);
  const std::string half = read_all("wigley.ssg");
  const std::array<std::complex<double>, 6> h = quartering_sea_run(members, U);
  fs::create_directory("whole");
  fs::current_path("whole");
  write_file("wigley.ssg", whole_hull_sheet_file(half));
  std::string setup = read_all(fs::path(TAVIK_EXAMPLES) / "wigley" / "setup.inp");
  setup.insert(setup.rfind('/'), members + "\n");
  write_file("setup.inp", setup);
  fs::copy_file(fs::path(TAVIK_EXAMPLES) / "wigley" / "wigley.mass", "wigley.mass");
  EXPECT_EQ(run({TAVIK_SETUP_EXE, "/INPUT=setup"}), 0);
  EXPECT_EQ(last_line("setup.LIS"), " FINISHED: SUCCESS");
  const std::array<std::complex<double>, 6> f = quartering_sea_run(members, U);
  fs::current_path("..");
  const char* names[6] = {"surge", "sway", "heave", "roll", "pitch", "yaw"};
  for (size_t m = 0; m < 6; ++m) {
    if (U > 0 && m != 2 && m != 3 && m != 4) continue;
    SCOPED_TRACE(::testing::Message()
                 << names[m] << ": half body " << h[m] << ", whole hull " << f[m]);
    std::printf("%-5s half body |%.5f|, whole hull |%.5f|, apart %.2e of it\n", names[m],
                std::abs(h[m]), std::abs(f[m]), std::abs(h[m] - f[m]) / std::abs(f[m]));
    EXPECT_GT(std::abs(f[m]), 0.2);
    EXPECT_LT(std::abs(h[m] - f[m]), 0.02 * std::abs(f[m]));
  }
}

// The preset ghost rings: each tied to its inward neighbour, at the whole
// hull's seam in y = 0 as at the half body's symmetry plane.
TEST(ObliqueSeas, WigleyHalfBodyModelEqualsTheWholeHullInQuarteringSeas) {
  TempWorkdir wd("oblique_q135");
  expect_half_body_equals_whole_hull("");
}

// Ghost rings that honour the sheet connectivity (INFBND = 0): the whole
// hull's two free-surface sheets tied across their seam, the half body's
// antisymmetric part tied across the plane with the opposite sign.
TEST(ObliqueSeas, WigleyHalfBodyModelEqualsTheWholeHullWithSheetConnectivity) {
  TempWorkdir wd("oblique_q135_connected");
  expect_half_body_equals_whole_hull("  INFBND = 0");
}

// At Fn 0.3 the steady flow about the double body enters the free-surface
// conditions (its convection, the incident wave's base-flow terms, the
// curvature term of the kinematic condition), split into the symmetric and
// antisymmetric parts of the half body by their mirror rules: the free
// heave, roll and pitch of the half body and of the whole hull still agree
// within 2 % at the encounter frequency.
TEST(ObliqueSeas, WigleyHalfBodyModelEqualsTheWholeHullAtFroudeNumberPointThree) {
  TempWorkdir wd("oblique_q135_fn03");
  expect_half_body_equals_whole_hull("", 0.3 * std::sqrt(g * L));
}

}  // namespace
}  // namespace tavik::solve::test
