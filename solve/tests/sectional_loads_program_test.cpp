// Whole runs of tavik_solve with load cuts: the box barge held fixed in calm
// water, read back from the group-1 sectional-load files alone (compact
// layout, a record a step from step 1).

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::last_line;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;

// The steps of a compact load file: the time and six loads per cut.
std::vector<std::vector<double>> steps(const std::string& file) {
  const auto lines = read_lines(file);
  std::vector<std::vector<double>> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::istringstream s(lines[i]);
    std::vector<double> v;
    double x;
    while (s >> x) v.push_back(x);
    out.push_back(v);
  }
  return out;
}

// Box barge L = 100 m, B = 20 m, T = 10 m at rest in calm water. Cut 1 holds
// the whole hull, cut 2 the part forward of midship, both taken at the
// midship point on the waterline (input coordinates (50, 0, 10)). The
// boxes are the run input's: a mass file's group would give its own boxes
// (or the default ones) in their place.
TEST(SectionalLoadsRun, BoxBargeInCalmWaterCarriesItsHydrostaticLoads) {
  TempWorkdir wd("solve_loads");
  mesh_example("box_barge");
  write_input("box_barge", "loads",
              "  NLOAD1 = 2\n"
              "  XLOAD1 = 50.0, 0.0, 10.0, 50.0, 0.0, 10.0\n"
              "  BOXLOAD1 = -1.0E4, 1.0E4, -1.0E4, 1.0E4, -1.0E4, 1.0E4,\n"
              "             50.0, 1.0E4, -1.0E4, 1.0E4, -1.0E4, 1.0E4\n"
              "  FILLD = 'bb'\n"
              "  IFORM = 1\n"
              "  ILOUT(17) = 1\n"
              "  LOUTGLO = F\n"
              "  FILE_MASS = '0'");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=loads"}), 0) << last_line("loads.LIS");
  EXPECT_EQ(last_line("loads.LIS"), " FINISHED: SUCCESS");
  const double rho = 1025, g = 9.80665, L = 100, B = 20, T = 10, V = L * B * T;
  const double F = rho * g * V;
  const auto hstat = steps("bb_x_hstat.ld"), fpress = steps("bb_x_fpress.ld");
  ASSERT_EQ(hstat.size(), 10u);  // TMAX / TSTEP steps, each one record
  ASSERT_EQ(fpress.size(), 10u);
  for (size_t k = 0; k < hstat.size(); ++k) {
    SCOPED_TRACE(k + 1);
    ASSERT_EQ(hstat[k].size(), 13u);
    EXPECT_NEAR(hstat[k][0], 0.1 * (k + 1), 1e-6);
    // The meshed panels (single-precision corners, collocation at the
    // corner mean) hold the box's volume to 2e-4; the pressure sums over
    // ~900 points add a few float epsilons.
    EXPECT_NEAR(std::abs(hstat[k][3]), F, 5e-4 * F);
    EXPECT_NEAR(std::abs(hstat[k][9]), F / 2, 5e-4 * F / 2);
    EXPECT_NEAR(std::abs(hstat[k][7]), rho * g * B * T * T / 2, 5e-4 * F);
    // The bow face's z^2 moment under the midpoint rule errs by at most
    // rho g B T h^2/12 (h <= 2 m, five panels over the draft): 3e-4 of M2.
    const double M2 = rho * g * B * T * (L * L / 8 - T * T / 3);
    EXPECT_NEAR(std::abs(hstat[k][11]), M2, 5e-4 * M2);
    // At rest in calm water the panels' total pressure is the hydrostatic one.
    for (size_t v = 1; v < 13; ++v) EXPECT_NEAR(fpress[k][v], hstat[k][v], 1e-6 * F * ((v - 1) % 6 >= 3 ? L : 1)) << v;
  }
  // No dynamic load on a fixed hull in calm water.
  for (const char* file : {"bb_x_local_flow_added_mass.ld", "bb_x_local_flow_damping.ld",
                           "bb_x_local_flow_stiffness.ld", "bb_x_memory_flow.ld", "bb_x_froudek.ld"}) {
    for (const auto& s : steps(file))
      for (size_t v = 1; v < s.size(); ++v) EXPECT_EQ(s[v], 0.0) << file;
  }
}

}  // namespace
}  // namespace tavik::solve
