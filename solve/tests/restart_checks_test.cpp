// What a restart and the journals are checked against, read from whole
// solver runs: a restart written for another time step, mode, set of free
// modes, speed or sea is refused naming the member; so is another run's
// restart file, one of a longer run and one without its record; journals of
// a set-up with another length scale or depth, or of a sheet file whose
// symmetry flag or contents changed after the set-up, are refused naming the
// member; journals without a set-up record are taken after a warning. A
// refusal leaves every file as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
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

// The fixed box barge in a regular head sea of 8 s (10 steps of 0.1 s unless
// TMAX is given), its motions written.
const std::string head_sea =
    "  IWAVE_MODEL = 3\n  NOMEGA = 1\n  PERIOD(1) = 8.0\n  AMPLTD(1) = 1.0\n  BETA(1) = 180.0\n"
    "  FILEMOT = 'run.mot'\n";

int solve_run(const std::string& name) {
  return run({TAVIK_SOLVE_EXE, "/INPUT=" + name});
}

std::map<std::string, std::string> contents(const std::vector<std::string>& files) {
  std::map<std::string, std::string> out;
  for (const std::string& f : files) out[f] = read_all(f);
  return out;
}

void expect_refused(const std::string& listing, const std::string& routine,
                    const std::string& line) {
  const auto lines = read_lines(listing);
  EXPECT_TRUE(any_line_has(lines, "ERROR: Error detected in " + routine + ":"))
      << last_line(listing);
  EXPECT_TRUE(any_line_has(lines, line)) << last_line(listing);
  EXPECT_FALSE(any_line_has(lines, "FINISHED: SUCCESS"));
}

// A restart after 10 steps with one member changed: refused at the member,
// before the motion series, the restart file or its record are touched. A
// changed TSTEP would resume at the saved step times the new step (the
// series running back in time); it is refused before the check of TMAX.
TEST(RestartChecks, ARestartWrittenForOtherValuesIsRefusedAndCutsNothing) {
  TempWorkdir wd("restart_checks_values");
  mesh_example("box_barge");
  write_input("box_barge", "run", head_sea);
  ASSERT_EQ(solve_run("run"), 0) << last_line("run.LIS");
  const std::vector<std::string> kept = {"run.mot", "box_barge.par.restar",
                                         "box_barge.par.restar.series"};
  const auto before = contents(kept);
  struct Case {
    const char* member;
    const char* line;
  };
  const Case cases[] = {
      {"  TSTEP = 0.2", "was written by a run with TSTEP = 0.1; this run has TSTEP = 0.2"},
      {"  MODE = 3", "was written by a run with MODE = -1; this run has MODE = 3"},
      {"  MFFB(3) = 0", "was written by a run with MFFB(3) = 1; this run has MFFB(3) = 0"},
      {"  PERIOD(1) = 9.0", "was written by a run with PERIOD(1) = 8; this run has PERIOD(1) = 9"},
      {"  NOMEGA = 0", "was written by a run with NOMEGA = 1; this run has NOMEGA = 0"},
      {"  SPEEDX = 2.0", "was written by a run with SPEEDX = 0; this run has SPEEDX = 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    write_input("box_barge", "run", head_sea + "  TMAX = 2.0\n  ISTART = 1\n" + c.member);
    EXPECT_EQ(solve_run("run"), 2);
    expect_refused("run.LIS", "READ_RESTART", c.line);
    EXPECT_EQ(contents(kept), before);
  }
  // The same values (a longer TMAX only) continue the run.
  write_input("box_barge", "run", head_sea + "  TMAX = 2.0\n  ISTART = 1");
  ASSERT_EQ(solve_run("run"), 0) << last_line("run.LIS");
  EXPECT_TRUE(any_line_has(read_lines("run.LIS"), "Restart after time step no.           10"));
}

// Restart files put in the place of a run's own: another run's on the same
// mesh at the same step (the fingerprint its record keeps differs), a longer
// run's (its step is none the record saw), and one whose record is gone or
// says nothing of the run.
// Each is refused and the restart file stays as it was; the run's own file
// and record continue it.
TEST(RestartChecks, ARestartFileOfAnotherRunIsRefused) {
  TempWorkdir wd("restart_checks_other_run");
  mesh_example("box_barge");
  const auto input = [](const std::string& shippar, const std::string& extra) {
    return "  SHIPPAR = '" + shippar + "'\n" + extra;
  };
  write_input("box_barge", "a",
              input("a.par",
                    "  MODE = 0\n  MFFB = 0, 0, 1, 0, 0, 0\n  LOUTGLO = F\n"
                    "  FILE_MASS = '0'\n  MASS = 1.8E7\n  ZCG = 5.0"));
  ASSERT_EQ(solve_run("a"), 0) << last_line("a.LIS");
  write_input("box_barge", "c", input("c.par", "  TMAX = 2.0"));
  ASSERT_EQ(solve_run("c"), 0) << last_line("c.LIS");
  write_input("box_barge", "b", input("b.par", ""));
  ASSERT_EQ(solve_run("b"), 0) << last_line("b.LIS");
  const std::string own = read_all("b.par.restar"), own_record = read_all("b.par.restar.series");

  write_input("box_barge", "b", input("b.par", "  TMAX = 3.0\n  ISTART = 1"));
  struct Case {
    const char* source;  // the file put in place of b.par.restar
    const char* record;  // put in place of b.par.restar.series (nullptr: kept, "": removed)
    const char* line;
  };
  const Case cases[] = {
      {"a.par.restar", nullptr,
       "The restart file b.par.restar at step 10 is not the one its record b.par.restar.series was "
       "written with"},
      {"c.par.restar", nullptr,
       "The restart file b.par.restar holds step 20, but its record b.par.restar.series was "
       "written at step 10"},
      {"b.par.restar", "", "The restart file b.par.restar has no record b.par.restar.series"},
      // A record of the series alone, as an earlier build wrote it.
      {"b.par.restar", "step 10 series 0\n",
       "The record b.par.restar.series of the restart file b.par.restar does not say what the "
       "restart file was "
       "written for"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    const std::string placed = read_all(c.source);
    write_file("b.par.restar", placed);
    if (c.record && !*c.record) fs::remove("b.par.restar.series");
    if (c.record && *c.record) write_file("b.par.restar.series", c.record);
    EXPECT_EQ(solve_run("b"), 2);
    expect_refused("b.LIS", "READ_RESTART", c.line);
    EXPECT_EQ(read_all("b.par.restar"), placed);
    write_file("b.par.restar", own);
    write_file("b.par.restar.series", own_record);
  }
  ASSERT_EQ(solve_run("b"), 0) << last_line("b.LIS");
  EXPECT_TRUE(any_line_has(read_lines("b.LIS"), "Restart after time step no.           10"));
}

// Journals of a set-up run with another ALENGTH or SEA_DEPTH than the
// solver's (record lengths that fit, results 10 to 30 % off) are refused
// before they are read. One test per set-up, so that they run side by side.
void expect_journals_refused(const std::string& setup, const std::string& line) {
  TempWorkdir wd("journal_checks_setup");
  mesh_example("box_barge", setup);
  write_input("box_barge", "solve", "");
  EXPECT_EQ(solve_run("solve"), 2);
  expect_refused("solve.LIS", "PRELIM", line);
}

TEST(JournalChecks, JournalsOfAnotherLengthScaleAreRefused) {
  expect_journals_refused(
      "  ALENGTH = 120.0",
      "The journals box_barge.jou* were set up with ALENGTH = 120 (box_barge.jousetup), and "
      "this run has ALENGTH = 100");
}

TEST(JournalChecks, JournalsOfAnotherDepthAreRefused) {
  expect_journals_refused(
      "  SEA_DEPTH = 30.0",
      "The journals box_barge.jou* were set up with SEA_DEPTH = 30 (box_barge.jousetup), and "
      "this run has SEA_DEPTH = 0");
}

// Journals holding the complete solution operator (INFINVS = -1) read by a
// run that takes them as LU factors (INFINVS = 1) would be misread.
TEST(JournalChecks, JournalsOfAnotherInfluenceSolutionFormAreRefused) {
  expect_journals_refused(
      "  INFINVS = -1",
      "The journals box_barge.jou* were set up with INFINVS = -1 (box_barge.jousetup), and "
      "this run has INFINVS = 1");
}

// The sheet file changed after the set-up: its symmetry flag (a half body
// read as a whole one) or a coordinate. Both are refused; restored, the run
// completes; without the set-up record (journals of an earlier build) it
// completes after a warning.
TEST(JournalChecks, ASheetFileChangedAfterTheSetUpIsRefused) {
  TempWorkdir wd("journal_checks_sheet");
  mesh_example("box_barge");
  const std::string sheet = read_all("box_barge.ssg");
  write_input("box_barge", "solve", "");
  ASSERT_EQ(solve_run("solve"), 0) << last_line("solve.LIS");
  EXPECT_FALSE(any_line_has(read_lines("solve.LIS"), "WARNING: The journals"));

  // The third line holds the symmetry flag, 1 for the half model.
  const size_t line3 = sheet.find('\n', sheet.find('\n') + 1) + 1;
  const size_t flag = sheet.find('1', line3);
  ASSERT_LT(flag, sheet.find('\n', line3));
  std::string whole = sheet;
  whole[flag] = '0';
  // A coordinate moved: the last digit of the last hull coordinate.
  std::string moved = sheet;
  const size_t digit = moved.rfind("E+01") - 1;
  ASSERT_LT(digit, moved.size());
  moved[digit] = moved[digit] == '1' ? '2' : '1';
  struct Case {
    const std::string* text;
    const char* line;
  };
  const Case cases[] = {
      {&whole,
       "were set up for the symmetry flag 1 of the sheet file, and the sheet file box_barge.ssg of "
       "this "
       "run has 0"},
      {&moved,
       "The sheet file box_barge.ssg (FILE_SSG) is not the one the journals box_barge.jou* were "
       "set up "
       "from"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    write_file("box_barge.ssg", *c.text);
    EXPECT_EQ(solve_run("solve"), 2);
    expect_refused("solve.LIS", "PRELIM", c.line);
  }
  write_file("box_barge.ssg", sheet);
  fs::remove("box_barge.jousetup");
  ASSERT_EQ(solve_run("solve"), 0) << last_line("solve.LIS");
  EXPECT_TRUE(
      any_line_has(read_lines("solve.LIS"), "WARNING: The journals box_barge.jou* have no record"));
}

}  // namespace
}  // namespace tavik::solve
