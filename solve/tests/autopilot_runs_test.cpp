// Autopilot mode 3 (the adaptive rudder) in whole runs of the box barge:
// its navigation diary across runs of one condition.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::last_line;
using testing::read_all;
using testing::read_lines;
using testing::run;
using testing::TempWorkdir;
using testing::write_file;

// The box barge at speed, free in sway and yaw, one rudder from 5 deg:
// fits every 0.4 s of a log every 0.1 s, four fits in 1.6 s.
int32_t adaptive_run(const std::string& speed) {
  write_input(
      "box_barge", "pilot",
      "  SPEEDX = " + speed +
          "\n  MODE = 0\n  MFFB = 0, 1, 0, 0, 0, 1\n  IRUD = 1\n  RUD_CL = 3.0\n  RUD_AR = 20.0\n"
          "  RUD_ZR = -5.0\n  RUD_DRMAX = 10.0\n  RUD_RATEMAX = 3.0\n  RUD_ANGLE0 = 5.0\n  "
          "MODE_PILOT = 3\n"
          "  TPILOT = 0.4\n  TPOSLOG = 0.1\n  TMAX = 1.6\n  FILE_NAV = 'run.nav'\n  FILE_DRIFT = "
          "'run.drift'\n");
  return run({TAVIK_SOLVE_EXE, "/INPUT=pilot"});
}

size_t count_of(const std::vector<std::string>& lines, const std::string& text) {
  size_t n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// A new diary gets its four header lines, a 20-character check sum and the
// fourth fit's row; the same input again accepts it (both sums listed
// equal) and appends its diary line and rows, also after valid rows were
// added by hand; another SPEEDX is refused, and so is a data line of seven
// numbers, both with status 2.
TEST(AutopilotRuns, NavigationDiaryAcrossRuns) {
  TempWorkdir wd("solve_adaptive_rudder");
  mesh_example("box_barge");
  ASSERT_EQ(adaptive_run("5.0"), 0) << last_line("pilot.LIS");
  auto lines = read_lines("run.nav");
  ASSERT_GE(lines.size(), 5u);
  const std::string head = " # Check sum to identify condition: ";
  ASSERT_EQ(lines[0].substr(0, head.size()), head);
  const std::string sum = lines[0].substr(head.size());
  EXPECT_EQ(sum.size(), 20u);
  EXPECT_EQ(lines[1], " //caption \"Navigation Log\"  # Easyplot label text");
  EXPECT_EQ(count_of(lines, "# Diary date: "), 1u);
  EXPECT_EQ(lines[4].substr(0, 5), "    4");
  EXPECT_EQ(lines.size(), 5u);
  // A line per evaluation of a fit step: four stages at step 4 (the start-up), two at 8, 12, 16.
  EXPECT_EQ(read_lines("update_rudder.dat").size(), 4u + 3 * 2);

  write_file("run.nav", read_all("run.nav") +
                            "    5  1.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  "
                            "0.0000E+00  1.0000E-03\n");
  ASSERT_EQ(adaptive_run("5.0"), 0) << last_line("pilot.LIS");
  const std::string listing = read_all("pilot.LIS");
  EXPECT_NE(listing.find("Check sum from nav-file      = " + sum), std::string::npos) << listing;
  EXPECT_NE(listing.find("Check sum based on inp-file  = " + sum), std::string::npos) << listing;
  lines = read_lines("run.nav");
  EXPECT_EQ(count_of(lines, "# Diary date: "), 2u);
  EXPECT_GT(lines.size(), 7u);

  const std::string kept = read_all("run.nav");
  EXPECT_EQ(adaptive_run("5.5"), 2);
  EXPECT_NE(read_all("pilot.LIS").find("The difference in above check sum is suspicious!!!"),
            std::string::npos);
  write_file("run.nav", kept + "    9  1.0  0.0  0.0  0.0  0.0  0.0\n");
  EXPECT_EQ(adaptive_run("5.0"), 2);
  EXPECT_NE(read_all("pilot.LIS").find("Missing columns in NAV file"), std::string::npos);
}

}  // namespace
}  // namespace tavik::solve
