// Autopilot mode 3 (the adaptive rudder) in whole runs of the box barge:
// its navigation diary across runs of one condition; its drift log and
// diary claimed as outputs of the run; a run killed after a restart save
// and restarted writes the straight run's diary and drift log; a fit
// interval too short for its parabolas is refused at start.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "solve/tests/solver_process.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace fs = std::filesystem;
using testing::any_line_has;
using testing::last_line;
using testing::read_all;
using testing::read_lines;
using testing::run;
using testing::TempWorkdir;
using testing::write_file;

// The box barge at 5 m/s, free in sway and yaw, one rudder from 5 deg,
// under the adaptive autopilot; members after these replace theirs.
std::string adaptive_members(const std::string& speed = "5.0") {
  return "  SPEEDX = " + speed +
         "\n  MODE = 0\n  MFFB = 0, 1, 0, 0, 0, 1\n  IRUD = 1\n  RUD_CL = 3.0\n  RUD_AR = 20.0\n"
         "  RUD_ZR = -5.0\n  RUD_DRMAX = 10.0\n  RUD_RATEMAX = 3.0\n  RUD_ANGLE0 = 5.0\n"
         "  MODE_PILOT = 3\n";
}

// Fits every 0.4 s of a log every 0.1 s, four fits in 1.6 s.
int32_t adaptive_run(const std::string& speed) {
  write_input("box_barge", "pilot",
              adaptive_members(speed) +
                  "  TPILOT = 0.4\n  TPOSLOG = 0.1\n  TMAX = 1.6\n  FILE_NAV = 'run.nav'\n"
                  "  FILE_DRIFT = 'run.drift'\n");
  return run({TAVIK_SOLVE_EXE, "/INPUT=pilot"});
}

// The solver with its standard error in stderr.txt.
int32_t run_solve(const std::string& input) {
  return run({"/bin/sh", "-c", "\"$0\" /INPUT=" + input + " 2>stderr.txt", TAVIK_SOLVE_EXE});
}

size_t count_of(const std::vector<std::string>& lines, const std::string& text) {
  size_t n = 0;
  for (const auto& l : lines) n += l.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// A new diary gets its four header lines, a 20-character check sum and the
// fourth fit's row; the same input again accepts it (both sums listed
// equal) and appends its diary line and rows, also after valid rows were
// added by hand, and moves the previous drift log to ".bak"; another
// SPEEDX is refused, and so is a data line of seven numbers, both with
// status 2.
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

  const std::string drift = read_all("run.drift");
  write_file("run.nav", read_all("run.nav") +
                            "    5  1.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  0.0000E+00  "
                            "0.0000E+00  1.0000E-03\n");
  ASSERT_EQ(adaptive_run("5.0"), 0) << last_line("pilot.LIS");
  const std::string listing = read_all("pilot.LIS");
  EXPECT_NE(listing.find("Check sum from nav-file      = " + sum), std::string::npos) << listing;
  EXPECT_NE(listing.find("Check sum based on inp-file  = " + sum), std::string::npos) << listing;
  lines = read_lines("run.nav");
  EXPECT_EQ(count_of(lines, "# Diary date: "), 2u);
  // The drift log is replaced; the previous run's stays in its ".bak".
  EXPECT_EQ(read_all("run.drift.bak"), drift);
  EXPECT_GT(lines.size(), 7u);

  const std::string kept = read_all("run.nav");
  EXPECT_EQ(adaptive_run("5.5"), 2);
  EXPECT_NE(read_all("pilot.LIS").find("The difference in above check sum is suspicious!!!"),
            std::string::npos);
  write_file("run.nav", kept + "    9  1.0  0.0  0.0  0.0  0.0  0.0\n");
  EXPECT_EQ(adaptive_run("5.0"), 2);
  EXPECT_NE(read_all("pilot.LIS").find("Missing columns in NAV file"), std::string::npos);
}

// The drift log and the diary are outputs of the run like its series: one
// named like an input of the run (the run's own mass file) is refused
// before anything replaces it; one that another run writes (its lock held)
// stops the run at once, and the other run's file stays byte for byte; one
// named like another output of the run stops it at start.
TEST(AutopilotRuns, DriftLogAndDiaryAreClaimedAsOutputs) {
  TempWorkdir wd("solve_adaptive_claims");
  mesh_example("box_barge");
  const std::string pilot = adaptive_members() + "  TPILOT = 0.4\n  TPOSLOG = 0.1\n  TMAX = 1.6\n";
  write_input("box_barge", "first",
              pilot +
                  "  SHIPPAR = 'first.par'\n  FILE_NAV = 'shared.nav'\n"
                  "  FILE_DRIFT = 'shared.drift'\n");
  ASSERT_EQ(run_solve("first"), 0) << last_line("first.LIS");
  struct Case {
    const char* files;     // the second run's diary and drift log
    const char* kept;      // the file that must stay
    const char* lock;      // the stem another run holds (nullptr: none)
    const char* expected;  // the refusal's line
  };
  const Case cases[] = {
      {"FILE_NAV = 'own.nav'\n  FILE_DRIFT = 'box_barge.mass'", "box_barge.mass", nullptr,
       "The output FILE_DRIFT (box_barge.mass) is the same file as the input FILE_MASS "
       "(box_barge.mass)"},
      {"FILE_NAV = 'box_barge.mass'\n  FILE_DRIFT = 'own.drift'", "box_barge.mass", nullptr,
       "The output FILE_NAV (box_barge.mass) is the same file as the input FILE_MASS "
       "(box_barge.mass)"},
      {"FILE_NAV = 'own.nav'\n  FILE_DRIFT = 'shared.drift'", "shared.drift", "shared",
       "ERROR: Another run is writing the outputs shared.*"},
      {"FILE_NAV = 'shared.nav'\n  FILE_DRIFT = 'own.drift'", "shared.nav", "shared",
       "ERROR: Another run is writing the outputs shared.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    write_input("box_barge", "second", pilot + "  SHIPPAR = 'second.par'\n  " + c.files + "\n");
    const std::string before = read_all(c.kept);
    ASSERT_FALSE(before.empty());
    {
      std::optional<testing::OtherRunLock> other;
      if (c.lock) other.emplace(c.lock);
      EXPECT_EQ(run_solve("second"), 2);
    }
    const auto listing = read_lines("second.LIS");
    EXPECT_TRUE(any_line_has(listing, c.expected)) << read_all("second.LIS");
    EXPECT_TRUE(any_line_has(read_lines("stderr.txt"), c.expected));
    EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
    EXPECT_EQ(read_all(c.kept), before);
    EXPECT_FALSE(fs::exists("own.nav"));
    EXPECT_FALSE(fs::exists("own.drift"));
  }
  // Nor do they share a file with another output of the run.
  for (const char* files : {"FILEMOT = 'own.mot'\n  FILE_DRIFT = 'own.mot'",
                            "FILE_NAV = 'own.drift'\n  FILE_DRIFT = 'own.drift'"}) {
    SCOPED_TRACE(files);
    write_input("box_barge", "second", pilot + "  SHIPPAR = 'second.par'\n  " + files + "\n");
    EXPECT_EQ(run_solve("second"), 2);
    const auto listing = read_lines("second.LIS");
    EXPECT_TRUE(any_line_has(listing, "ERROR: Error detected in 'init_poslog'"));
    EXPECT_TRUE(any_line_has(listing, " is written by this run already (unit "))
        << read_all("second.LIS");
    EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
  }
}

// A diary whose session line carries the time it was written, masked for
// the comparison of two runs.
std::vector<std::string> undated(std::vector<std::string> lines) {
  for (std::string& l : lines)
    if (const size_t at = l.find("# Diary date: "); at != std::string::npos) l.resize(at + 13);
  return lines;
}

// Killed by SIGKILL after a restart save (of step 100 or later): the diary
// and the drift log on the disk already hold the saved step's rows and
// blocks; restarted, the run cuts both back to that step and writes the
// straight run's diary (its one session line aside) and drift log, byte for
// byte, so a later restart takes the diary again.
TEST(AutopilotRuns, AKilledRunsDiaryAndDriftLogContinueAsTheStraightRuns) {
  TempWorkdir wd("solve_adaptive_killed");
  mesh_example("box_barge");
  // Fits every 4 steps of 0.1 s, a log every step.
  const auto input = [](const std::string& stem, double tmax, bool restart) {
    char end[32];
    std::snprintf(end, sizeof end, "%.1f", tmax);
    write_input("box_barge", stem,
                adaptive_members() + "  TPILOT = 0.4\n  TPOSLOG = 0.1\n  TMAX = " + end +
                    "\n  SHIPPAR = '" + stem + ".par'\n  FILE_NAV = '" + stem +
                    ".nav'\n  FILE_DRIFT = '" + stem + ".drift'\n" +
                    (restart ? "  ISTART = 1\n" : ""));
  };
  input("killed", 500.0, false);
  const pid_t pid = test::start_solver("killed");
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (test::restart_step("killed.par.restar") < 100 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const int32_t n = test::restart_step("killed.par.restar");
  ASSERT_GE(n, 100);
  SCOPED_TRACE(::testing::Message() << "restart step " << n);

  // On the disk at the kill: the diary's head and its rows of the fits up
  // to the saved step (the rows of the first three fits are not written),
  // the drift log's head and a block of n + 1 = 5 lines a fit from the third.
  const int32_t fits = n / 4;
  const auto diary = read_lines("killed.nav");
  ASSERT_GE(diary.size(), 4u + static_cast<size_t>(fits - 3)) << read_all("killed.nav");
  EXPECT_EQ(diary[0].rfind(" # Check sum to identify condition: ", 0), 0u);
  EXPECT_EQ(diary[3 + fits - 3].substr(0, 5),
            std::string(5 - std::to_string(fits).size(), ' ') + std::to_string(fits));
  EXPECT_GE(read_lines("killed.drift").size(), 2u + 5u * static_cast<size_t>(fits - 2));

  const double tmax = 0.1 * (n + 40);
  input("killed", tmax, true);
  ASSERT_EQ(run_solve("killed"), 0) << last_line("killed.LIS");
  input("straight", tmax, false);
  ASSERT_EQ(run_solve("straight"), 0) << last_line("straight.LIS");
  EXPECT_TRUE(read_all("killed.drift") == read_all("straight.drift"));
  const auto a = read_lines("straight.nav"), b = read_lines("killed.nav");
  EXPECT_EQ(undated(b), undated(a));
  EXPECT_EQ(b.size(), 4u + static_cast<size_t>((n + 40) / 4 - 3));
}

// The fit of each fit interval is a parabola: the interval, rounded down to
// whole log intervals of whole time steps, must hold three log intervals.
// Fewer (0.7 s of 0.3 s intervals holds two) stop the run at start naming
// the members, status 2; a whole multiple whose quotient the scaling to
// solver time leaves a rounding short of its whole value (2.1 s of 0.7 s)
// keeps its steps; 1.0 s of 0.3 s runs on 0.9 s. The drift log shows the
// fit interval: a block of n + 1 lines a fit from the third, four fits.
TEST(AutopilotRuns, AFitIntervalOfFewerThanThreeLogIntervalsIsRefusedAtStart) {
  TempWorkdir wd("solve_adaptive_intervals");
  mesh_example("box_barge");
  struct Case {
    const char *tpilot, *tposlog, *tmax;
    int32_t intervals;  // log intervals in a fit interval
  };
  const Case cases[] = {{"0.7", "0.3", "2.8", 2}, {"0.6", "0.3", "2.4", 2},
                        {"0.2", "0.1", "0.8", 2}, {"0.9", "0.3", "3.6", 3},
                        {"1.0", "0.3", "4.0", 3}, {"2.1", "0.7", "8.4", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tpilot) + " s of " + c.tposlog + " s");
    fs::remove("run.drift");
    fs::remove("run.nav");
    write_input("box_barge", "fit",
                adaptive_members() + "  TPILOT = " + c.tpilot + "\n  TPOSLOG = " + c.tposlog +
                    "\n  TMAX = " + c.tmax +
                    "\n  FILE_NAV = 'run.nav'\n  FILE_DRIFT = 'run.drift'\n");
    const int32_t status = run_solve("fit");
    const auto listing = read_lines("fit.LIS");
    if (c.intervals < 3) {
      EXPECT_EQ(status, 2);
      EXPECT_TRUE(any_line_has(listing, "ERROR: Error detected in 'init_poslog'"));
      const std::string why = std::string("The fit interval TPILOT = ") + c.tpilot +
                              "00 s, rounded down to whole log intervals TPOSLOG = " + c.tposlog +
                              "00 s of whole time steps TSTEP = 0.100 s, holds 2 log intervals";
      EXPECT_TRUE(any_line_has(listing, why)) << read_all("fit.LIS");
      EXPECT_TRUE(any_line_has(read_lines("stderr.txt"), why));
      EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
      EXPECT_FALSE(any_line_has(listing, "Lapack"));
      continue;
    }
    ASSERT_EQ(status, 0) << last_line("fit.LIS");
    EXPECT_EQ(read_lines("run.drift").size(), 2u + 2u * (c.intervals + 1));
  }
}

}  // namespace
}  // namespace tavik::solve
