// The time series of restarted, killed and failed solver runs, read from the
// written files: a run restarted twice writes the straight run's records,
// one for one, in series of several lines per step (a line per sectional
// cut, a line per relative-motion point); a run killed after some steps
// leaves series that reach its restart file's step and continue from it; a
// restart whose series end before its step is refused and cuts nothing; a
// fresh rerun that fails leaves the previous series whole.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "solve/tests/solver_process.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace fs = std::filesystem;
using ::tavik::testing::any_line_has;
using ::tavik::testing::last_line;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;
using test::restart_step;
using test::start_solver;

constexpr double dt = 0.4;  // [s]

// The floating box barge (100 x 20 x 10 m, mass rho V), free in heave, in a
// regular head sea of 8 s; its series are named after stem: motions (and
// their velocity and acceleration files), the wave force, the hydrostatic
// force component, three transverse cuts in the tagged layout (a line per
// cut and step, with a file of the hydrostatic load component) and two
// relative-motion points (a line per point and step).
std::string series_input(const std::string& stem, int steps, bool restart) {
  std::ostringstream s;
  s << "  MODE = 0\n  LOUTGLO = F\n  FILE_MASS = '0'\n  MASS = 2.05E7\n  ZCG = 8.0\n  MFFB = 0, 0, "
       "1, 0, 0, 0\n"
    << "  IWAVE_MODEL = 3\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 1.0\n  BETA(1) = 180.0\n"
    << "  RAMP_LENGTH = 8.0\n  TSTEP = " << dt << "\n  TMAX = " << steps * dt << "\n  IFORM = 0\n"
    << "  SHIPPAR = '" << stem << ".par'\n  FILEMOT = '" << stem << ".mot'\n  FILEFRC = '" << stem
    << ".frc'\n"
    << "  DETFRC = '" << stem << "'\n  IFOUT(17) = 1\n  FILLD = '" << stem << "'\n  ILOUT(17) = 1\n"
    << "  NLOAD1 = 3\n  FILEREL = '" << stem
    << ".rel'\n  NREL = 2\n  XREL = 0.0, 100.0\n  YREL = 10.0, 10.0\n"
    << "  ZREL = 0.0, 0.0\n";
  for (int c = 1; c <= 3; ++c)
    s << "  XLOAD1(1," << c << ") = " << 25.0 * c << ", 0.0, 10.0\n  BOXLOAD1(1," << c
      << ") = " << 25.0 * c << ", 1.0E4, -1.0E4, 1.0E4, -1.0E4, 1.0E4\n";
  if (restart) s << "  ISTART = 1\n";
  return s.str();
}

// The series files of a stem: every file the run writes under it but its
// listing, input echoes, restart file and their rotations.
std::vector<std::string> series_files(const std::string& stem) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(".")) {
    const std::string n = e.path().filename().string();
    if (n.rfind(stem, 0) != 0 || n.ends_with(".bak") || n.find(".par") != std::string::npos ||
        n.find(".LIS") != std::string::npos || n.find(".inp") != std::string::npos ||
        n.find(".log") != std::string::npos || n.find(".MLG") != std::string::npos ||
        n.ends_with(".lock"))
      continue;
    out.push_back(n.substr(stem.size()));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The records after the three header lines of the tagged layout.
std::vector<std::string> records(const std::string& file) {
  auto lines = read_lines(file);
  lines.erase(lines.begin(), lines.begin() + std::min<std::ptrdiff_t>(3, std::ssize(lines)));
  return lines;
}

// Lines of one step in a series: the cut and point files write several.
size_t lines_per_step(const std::string& suffix) {
  if (suffix.ends_with(".ld")) return 3;
  if (suffix == ".rel") return 2;
  return 1;
}

// Steps in a series of a run of n steps: the cut loads start at step 1,
// the others at step 0.
size_t steps_written(const std::string& suffix, int n) {
  return static_cast<size_t>(suffix.ends_with(".ld") ? n : n + 1);
}

int solve_run(const std::string& name) {
  return run({TAVIK_SOLVE_EXE, "/INPUT=" + name});
}

// Every series of the two stems holds the same records; `steps` + 1 steps
// of each (see steps_written).
void expect_same_series(const std::string& a, const std::string& b, int steps) {
  const auto files = series_files(a);
  ASSERT_EQ(files, series_files(b));
  ASSERT_GE(files.size(), 8u);
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    const auto ra = records(a + f), rb = records(b + f);
    EXPECT_EQ(ra.size(), steps_written(f, steps) * lines_per_step(f));
    EXPECT_EQ(rb, ra);
  }
}

TEST(SeriesRestarts, ARunRestartedTwiceWritesTheStraightRunsRecords) {
  TempWorkdir wd("solve_series_restart");
  mesh_example("box_barge");
  write_input("box_barge", "straight", series_input("straight", 60, false));
  ASSERT_EQ(solve_run("straight"), 0) << last_line("straight.LIS");
  for (const auto& [steps, restart] : {std::pair{20, false}, {40, true}, {60, true}}) {
    SCOPED_TRACE(steps);
    write_input("box_barge", "split", series_input("split", steps, restart));
    ASSERT_EQ(solve_run("split"), 0) << last_line("split.LIS");
  }
  expect_same_series("straight", "split", 60);
}

// Killed by SIGKILL some steps after a restart save: each series on the disk
// reaches the restart file's step (its record of that step is there, the
// 64 KiB buffers notwithstanding), and the run resumed from the restart file
// continues every series as the straight run writes it.
TEST(SeriesRestarts, AKilledRunsSeriesReachItsRestartStepAndContinue) {
  TempWorkdir wd("solve_series_killed");
  mesh_example("box_barge");
  write_input("box_barge", "killed", series_input("killed", 5000, false));
  const pid_t pid = start_solver("killed");
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (restart_step("killed.par.restar") < 100 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const int32_t n = restart_step("killed.par.restar");
  ASSERT_GE(n, 100);
  SCOPED_TRACE(::testing::Message() << "restart step " << n);

  // Independent of the marks: the data of the restart step are in each file.
  const auto files = series_files("killed");
  ASSERT_GE(files.size(), 8u);
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    const auto recs = records("killed" + f);
    const size_t need = steps_written(f, n) * lines_per_step(f);
    ASSERT_GE(recs.size(), need);
    std::istringstream in(recs[need - 1]);
    double t = -1;
    in >> t;
    // Times are written to 1e-6 s; the force series may sit half a step back.
    EXPECT_NEAR(t, n * dt, 0.5 * dt + 1e-4);
  }

  const int more = n + 10;
  write_input("box_barge", "killed", series_input("killed", more, true));
  ASSERT_EQ(solve_run("killed"), 0) << last_line("killed.LIS");
  write_input("box_barge", "whole", series_input("whole", more, false));
  ASSERT_EQ(solve_run("whole"), 0) << last_line("whole.LIS");
  expect_same_series("whole", "killed", more);
}

// A restart whose series ends before the restart step (a line lost) is
// refused naming that file, and leaves every file as it was; so does a
// series of another run under the name. Restored, the restart continues.
TEST(SeriesRestarts, ARestartWhoseSeriesEndBeforeItsStepIsRefusedAndCutsNothing) {
  TempWorkdir wd("solve_series_refused");
  mesh_example("box_barge");
  write_input("box_barge", "short", series_input("short", 20, false));
  ASSERT_EQ(solve_run("short"), 0) << last_line("short.LIS");
  const std::string kept = read_all("short_x_total.ld");
  {
    std::ofstream out("short_x_total.ld", std::ios::binary | std::ios::trunc);
    out << kept.substr(0, kept.rfind('\n', kept.size() - 2) + 1);
  }
  write_input("box_barge", "short", series_input("short", 40, true));
  std::map<std::string, std::string> before;
  for (const auto& e : fs::directory_iterator("."))
    if (e.is_regular_file() && e.path().filename().string().rfind("short", 0) == 0 &&
        e.path().extension() != ".LIS" && e.path().extension() != ".bak")
      before[e.path().filename().string()] = read_all(e.path());
  EXPECT_EQ(solve_run("short"), 2);
  const auto listing = read_lines("short.LIS");
  EXPECT_TRUE(any_line_has(listing, "ERROR: Error detected in INITFIL:"));
  EXPECT_TRUE(
      any_line_has(listing, "The time series short_x_total.ld ends before the restart step 20"));
  EXPECT_FALSE(any_line_has(listing, "FINISHED: SUCCESS"));
  for (const auto& [name, text] : before) {
    if (name.find(".log") != std::string::npos || name.find(".MLG") != std::string::npos) continue;
    EXPECT_EQ(read_all(name), text) << name;
  }

  write_file("short_x_total.ld", kept);
  ASSERT_EQ(solve_run("short"), 0) << last_line("short.LIS");
  EXPECT_EQ(records("short_x_total.ld").size(), steps_written(".ld", 40) * 3u);
}

// A fresh rerun in the same folder (FILESTATUS preset 'new') moves the
// previous series to ".bak" and runs; when it fails (the disk fills while it
// writes the cut loads) the previous series stay whole there and the run
// ends with status 2.
TEST(SeriesRestarts, AFreshRerunThatFailsLeavesThePreviousSeriesWhole) {
  TempWorkdir wd("solve_series_rerun");
  mesh_example("box_barge");
  write_input("box_barge", "again", series_input("again", 20, false));
  ASSERT_EQ(solve_run("again"), 0) << last_line("again.LIS");
  std::map<std::string, std::string> first;
  for (const std::string& f : series_files("again")) first[f] = read_all("again" + f);
  ASSERT_GE(first.size(), 8u);

  ::setenv("TAVIK_TEST_DISK_FULL", "2000:_total.ld", 1);
  const int failed = solve_run("again");
  ::unsetenv("TAVIK_TEST_DISK_FULL");
  EXPECT_EQ(failed, 2);
  EXPECT_FALSE(any_line_has(read_lines("again.LIS"), "FINISHED: SUCCESS"));
  for (const auto& [f, text] : first) EXPECT_EQ(read_all("again" + f + ".bak"), text) << f;

  ASSERT_EQ(solve_run("again"), 0) << last_line("again.LIS");
  for (const auto& [f, text] : first) EXPECT_EQ(read_all("again" + f), text) << f;
}

}  // namespace
}  // namespace tavik::solve
