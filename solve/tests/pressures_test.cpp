// The pressure step on the bundled hulls, read from its labelled force lines
// in debug.log: Archimedes over the wetted hull at rest, every dynamic
// component exactly zero in calm water, the hydrostatic force following a
// forced heave by rho g Awp per metre and the local-flow force equal to
// -RLA a; and the pressure step's own routines on small cases.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "solve/pressures.hpp"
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

// Dimensional matrix of the ship-parameter file's block under label.
std::vector<std::vector<double>> matrix_block(const std::string& file, const std::string& label) {
  const auto lines = read_lines(file);
  std::vector<std::vector<double>> m;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(label) == std::string::npos) continue;
    for (size_t r = 1; r <= 6 && i + r < lines.size(); ++r) {
      std::istringstream in(lines[i + r]);
      std::vector<double> row(6);
      for (double& x : row) in >> x;
      m.push_back(row);
    }
    break;
  }
  return m;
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
  const Case cases[] = {{"box_barge", 100.0 * 20.0 * 10.0, 1e-3}, {"wigley", 4.0 / 9.0 * 100 * 10 * 6.25, 0.01}};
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
      for (int k : {1, 2, 4, 5, 6}) EXPECT_NEAR(fhs[n][static_cast<size_t>(k)], 0.0, 1e-4 * F3) << "mode " << k;
      for (int k = 1; k <= 6; ++k) EXPECT_EQ(fpress[n][static_cast<size_t>(k)], fhs[n][static_cast<size_t>(k)]);
      for (const char* label : {"FM", "FK", "Flocal", "frla"})
        for (size_t k = 1; k <= 6; ++k) EXPECT_EQ(force_lines(label)[n][k], 0.0) << label << " mode " << k;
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
              "  MODE = 3\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 0.5\n  PHASE(1) = 30.0\n  DEBUGLOG = T");
  // A complete run first: its ship-parameter file lists RLA.
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=heave"}), 0) << last_line("heave.LIS");
  const auto RLA = matrix_block("box_barge.par", "RLA:");
  ASSERT_EQ(run_keeping_debug_log("heave"), 2) << last_line("heave.LIS");
  const auto fhs = force_lines("FHS"), flocal = force_lines("Flocal"), frla = force_lines("frla");
  ASSERT_EQ(fhs.size(), 11u);
  ASSERT_EQ(flocal.size(), fhs.size());
  ASSERT_EQ(RLA.size(), 6u);
  const double a33 = RLA[2][2] / (rho * L * L * L);  // solver units
  const double a = amplitude / L, w = 2 * M_PI / period * std::sqrt(L / g), phi = phase * M_PI / 180;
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

}  // namespace
}  // namespace tavik::solve
