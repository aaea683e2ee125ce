// Whole runs mesh -> set-up -> solve of the bundled Wigley hull fixed in calm
// water at Froude number 0.3 with four off-body points (below the keel, at
// the waterline off either side, near the surface amidships, over the bow):
// a first run stores the constant memory flow, the mean of the steady
// disturbance over the last 8 pi U / g of the run; a second run of the same
// input reads it back. The stored flow enters the decomposition of the
// pressure at the output points only, not the boundary-value problem, so
// the reading run steps exactly as the storing run did: its off-body
// velocities are the storing run's, its pressures are not.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::last_line;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

// The records of the off-body kinematics file: t, then vx, vy, vz, p of each
// point (the three header lines skipped).
std::vector<std::vector<double>> records(const std::string& file) {
  std::vector<std::vector<double>> rows;
  const auto lines = read_lines(file);
  for (size_t l = 3; l < lines.size(); ++l) {
    std::istringstream in(lines[l]);
    std::vector<double> v{std::istream_iterator<double>(in), std::istream_iterator<double>()};
    if (!v.empty()) rows.push_back(std::move(v));
  }
  return rows;
}

TEST(ConstantMemoryFlowRuns, ReadingRunKeepsTheStoringRunsOffBodyVelocities) {
  TempWorkdir wd("memory_flow_offbody");
  mesh_example("wigley",
               "  NOFFUDF = 4\n  XOFF = 10.0, 10.0, 60.0, 0.0\n  YOFF = 20.0, -20.0, 20.0, 15.0\n"
               "  ZOFF = -23.75, 6.25, 5.75, 3.25");
  // 30 s: beyond 8 pi U / g = 24.1 s, the shortest run that may store.
  std::string text = read_all(std::string(TAVIK_EXAMPLES) + "/wigley/calm_fn03.inp");
  text.insert(
      text.rfind('/'),
      "  NOFFUDF = 4\n  FILE_CSTMF = 'wigley.cmf'\n  MSTEADY = 1\n  TMAX = 30.0\n  NTHRDS = 4\n"
      "  FILEFRC = 'memory.frc'\n");
  write_file("memory.inp", text);
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=memory"}), 0) << last_line("memory.LIS");
  EXPECT_TRUE(any_line_has(read_lines("memory.LIS"), "Writing out constant memory flow data..."));
  const auto stored = records("memory.off");
  const std::string flow = read_all("wigley.cmf");
  ASSERT_FALSE(flow.empty());

  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=memory"}), 0) << last_line("memory.LIS");
  const auto lines = read_lines("memory.LIS");
  EXPECT_TRUE(any_line_has(lines, "Reading in constant memory flow data..."));
  EXPECT_EQ(lines.back(), " FINISHED: SUCCESS");
  EXPECT_EQ(read_all("wigley.cmf"), flow);
  const auto read = records("memory.off");
  ASSERT_EQ(read.size(), stored.size());
  ASSERT_GT(stored.size(), 100u);
  // The file keeps six digits: the velocities agree to them; a pressure
  // differs by more than its rounding where the stored flow is felt.
  double pressure_change = 0;
  for (size_t r = 0; r < stored.size(); ++r) {
    ASSERT_EQ(read[r].size(), 17u);
    ASSERT_EQ(read[r][0], stored[r][0]);
    for (size_t c = 1; c < 17; ++c) {
      const double a = stored[r][c], b = read[r][c];
      if (c % 4 == 0) {
        pressure_change = std::max(pressure_change, std::fabs(b - a) / std::max(std::fabs(a), 1.0));
        continue;
      }
      EXPECT_NEAR(b, a, 2e-5 * std::fabs(a) + 1e-8) << "t = " << stored[r][0] << " column " << c;
    }
  }
  EXPECT_GT(pressure_change, 1e-3);
}

}  // namespace
}  // namespace tavik::solve
