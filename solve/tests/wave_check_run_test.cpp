// Whole runs of tavik_solve with incident waves on the Wigley hull (L =
// 100 m) after tavik_mesh: the Airy kinematics check run (IWAVE_MODEL = -3)
// writes "tavikAiry.dat" and its listing table, which match linear wave
// theory in closed form (Dean and Dalrymple, ch. 3-4) for components from a
// "V2" component file and from a sea-state file; the wave lengths listed in
// "WAVE INFORMATION" satisfy the dispersion relation; an Airy run steps to
// its end; the wave kinds of later builds and bad wave input stop with their
// lines and status.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/linear_wave_reference.hpp"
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
using ::tavik::testing::write_file;

constexpr double L = 100.0, g = 9.80665;

// Two deep-water components: T = 10 s, A = 1 m, heading 0, phase 0; T = 8 s,
// A = 0.5 m, heading 30 deg, phase 45 deg.
const char* v2_file = "V2\n1.0, 0.0, 1.0, 0.0\n2\n10.0 1.0 0.0 0.0\n8.0 0.5 30.0 45.0\n";
// The same waves in the sea-state file: frequencies in rad/s, Cartesian
// directions the waves come from (180 deg: travelling along +x), phases p
// stored as 2 pi - p.
std::string sea_file() {
  std::ostringstream s;
  s.precision(9);
  s << "ident test sea\nfunit  rad/s\ndunit  deg\ndconv  cart\ncomponents\n"
    << 2 * M_PI / 10 << " 1.0 180.0 0.0\n"
    << 2 * M_PI / 8 << " 0.5 210.0 " << 2 * M_PI - M_PI / 4 << "\n";
  return s.str();
}

std::vector<reference::Component> components_non_dimensional() {
  std::vector<reference::Component> cs;
  for (auto [T, A, b, e] : {std::tuple{10.0, 1.0, 0.0, 0.0}, std::tuple{8.0, 0.5, 30.0, 45.0}}) {
    const double w = 2 * M_PI / T * std::sqrt(L / g);
    cs.push_back({A / L, w, w * w, b * M_PI / 180, e * M_PI / 180});
  }
  return cs;
}

std::vector<std::vector<double>> rows(const std::string& file) {
  std::vector<std::vector<double>> out;
  bool table = false;
  for (const auto& l : read_lines(file)) {
    if (l.rfind("  time=", 0) == 0) {
      table = true;
      continue;
    }
    if (!table) continue;
    std::istringstream in(l);
    std::vector<double> v;
    double x;
    while (in >> x) v.push_back(x);
    if (v.size() >= 9) out.push_back(v);
  }
  return out;
}

void run_check(const std::string& extra) {
  write_input("wigley", "check",
              "  IWAVE_MODEL = -3\n  SEA_DEPTH = -1\n  XMTN = 0.0\n  YMTN = 0.0\n  ZMTN = 0.0\n" + extra);
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=check"}), 0);
  EXPECT_EQ(last_line("check.LIS"), " FINISHED: SUCCESS");
  EXPECT_TRUE(stray_files().empty());
}

// The check file against the closed forms: its values are written with five
// decimals (F12.5, G18.5), so each is within half a unit of the fifth
// decimal plus the float sums' rounding (1e-6 of the unit amplitude scale).
void expect_closed_forms(const std::vector<std::vector<double>>& r) {
  ASSERT_EQ(r.size(), 11u);  // TMAX / TSTEP = 10 steps and t = 0
  const auto cs = components_non_dimensional();
  for (const auto& row : r) {
    const double t = row[0] * std::sqrt(g / L);
    SCOPED_TRACE(row[0]);
    const auto k = reference::linear_wave(cs, -1, 0, 0, 0, t);
    const double tol = 0.5e-5 + 1e-6;
    EXPECT_NEAR(row[1], k.eta, tol);
    EXPECT_NEAR(row[2], k.u, tol);
    EXPECT_NEAR(row[3], k.v, tol);
    EXPECT_NEAR(row[4], k.w, tol);
    EXPECT_NEAR(row[5], k.ax, tol);
    EXPECT_NEAR(row[6], k.ay, tol);
    EXPECT_NEAR(row[7], k.az, tol);
    EXPECT_NEAR(row[8], k.phi_t, std::max(tol, 0.5e-5 * std::abs(k.phi_t)));
  }
}

TEST(WaveCheckRun, ComponentAndSeaStateFilesGiveTheClosedForms) {
  TempWorkdir wd("waves_check");
  mesh_example("wigley");
  write_file("comps.dat", v2_file);
  run_check("  IWAVE_FILE = 'comps.dat'");
  const auto from_file = rows("tavikAiry.dat");
  expect_closed_forms(from_file);

  // The listing's table is dimensional: elevation in metres, d(phi)/dt in
  // m^2/s^2 (g L times the file's values), at the same times.
  const auto listed = rows("check.LIS");
  ASSERT_EQ(listed.size(), from_file.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(listed[i][0], from_file[i][0]);
    EXPECT_NEAR(listed[i][1], from_file[i][1] * L, 1e-3);
    EXPECT_NEAR(listed[i][8], from_file[i][8] * g * L, 1e-2);
  }

  // Wave lengths of "WAVE INFORMATION" (columns 45-56) against the deep-water
  // dispersion relation g T^2 / (2 pi) of the listed period (columns 20-25),
  // to the five digits written.
  int rows_seen = 0;
  for (const auto& l : read_lines("check.LIS")) {
    if (l.size() < 135 || l.substr(10, 4) != "Airy") continue;
    const double T = std::stod(l.substr(19, 6)), length = std::stod(l.substr(44, 12));
    EXPECT_NEAR(length, g * T * T / (2 * M_PI), 1e-4 * length) << l;
    ++rows_seen;
  }
  EXPECT_EQ(rows_seen, 2);

  write_file("wave.SEA", sea_file());
  run_check("  IROTAVOSEA_FILE = 'wave.SEA'");
  expect_closed_forms(rows("tavikAiry.dat"));
}

TEST(WaveCheckRun, AnAiryRunStepsToItsEnd) {
  TempWorkdir wd("waves_run");
  mesh_example("wigley");
  write_file("comps.dat", v2_file);
  write_input("wigley", "airy", "  IWAVE_MODEL = 3\n  SEA_DEPTH = -1\n  IWAVE_FILE = 'comps.dat'");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=airy"}), 0);
  EXPECT_EQ(last_line("airy.LIS"), " FINISHED: SUCCESS");
  EXPECT_TRUE(any_line_has(read_lines("airy.LIS"), "WAVE INFORMATION"));
}

TEST(WaveCheckRun, LaterWaveKindsAndBadWaveInputStop) {
  struct Case {
    std::string extra, line;
    int status;
  };
  const Case cases[] = {
      {"  IWAVE_MODEL = 5", "ERROR: GET_WAVES: wave kind 5 is not provided by this build.", 2},
      {"  IWAVE_MODEL = -9", "ERROR: GET_WAVES: wave kind -9 is not provided by this build.", 2},
      {"  IWAVE_MODEL = 10\n  NOMEGA = 0", "Inconsistent input:", 2},
      {"  IWAVE_MODEL = 3\n  NOMEGA = 0", "Inconsistent input:", 2},
      {"  IWAVE_MODEL = -4", "I'm not able to interpret IWAVE_MODEL =", 2},
      {"  IWAVE_MODEL = 2\n  SEA_DEPTH = 30.0\n  NOMEGA = 1", "this wave option is not available.", 2},
      {"  IWAVE_MODEL = 3\n  IWAVELEV_FILE = 'elev.dat'",
       "ERROR: get_waves_airy: the wave components of a wave-elevation record (IWAVELEV_FILE) is not provided by "
       "this build.",
       2},
      {"  IWAVE_MODEL = 3\n  IROTAVOSEA_FILE = 'nofunit.SEA'", "Error: funit can not be found in SEA file.", 6},
      {"  IWAVE_MODEL = 3\n  IWAVE_FILE = 'short.dat'", "The total number of wave component input is", 2},
  };
  TempWorkdir wd("waves_stops");
  mesh_example("wigley");
  write_file("nofunit.SEA", "dunit  deg\ndconv  naut\ncomponents\n0.1 1.0 0.0 0.0\n");
  write_file("short.dat", "3\n10.0 1.0 0.0 0.0\n8.0 0.5 30.0 45.0\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    write_input("wigley", "stop", c.extra);
    EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=stop"}), c.status);
    EXPECT_TRUE(any_line_has(read_lines("stop.LIS"), c.line)) << last_line("stop.LIS");
    EXPECT_FALSE(any_line_has(read_lines("stop.LIS"), "FINISHED: SUCCESS"));
  }
}

}  // namespace
}  // namespace tavik::solve
