// Whole-program runs of tavik_solve on the files of a run: a result named
// like one of the run's inputs is refused before anything replaces it, a
// second run writing the same series stops at once, every failed write names
// its file and the system's reason on the listing and standard error, and a
// run name the listing cannot hold is refused.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

namespace fs = std::filesystem;
using testing::any_line_has;
using testing::read_all;
using testing::read_lines;
using testing::run;
using testing::TempWorkdir;
using testing::write_file;

// The solver with its standard error in stderr.txt.
int run_solve(const std::string& input) {
  return run({"/bin/sh", "-c", "\"$0\" /INPUT=" + input + " 2>stderr.txt", TAVIK_SOLVE_EXE});
}

bool ends_in_success(const std::string& listing) {
  return any_line_has(read_lines(listing), "FINISHED: SUCCESS");
}

// Each output member named like an input of the same run (by the same name,
// another spelling of its path, a hard link): refused naming both members,
// status 2, and the input byte for byte as it was.
TEST(SolveRunFiles, AnOutputNamedLikeAnInputIsRefusedAndTheInputStays) {
  TempWorkdir wd("solve_clash");
  mesh_example("box_barge");
  fs::create_directory("sub");
  fs::create_hard_link("box_barge.mass", "mass_link");
  struct Case {
    const char* extra;     // the members of the run
    const char* input;     // the file that must stay
    const char* expected;  // the refusal's line
  };
  const Case cases[] = {
      {"SHIPPAR = 'clash.inp'", "clash.inp",
       "The output SHIPPAR (clash.inp) is the same file as the input /INPUT ("},
      {"FILEMOT = 'box_barge.ssg'", "box_barge.ssg",
       "The output FILEMOT (box_barge.ssg) is the same file as the input FILE_SSG (box_barge.ssg)"},
      {"FILEMOT = 'sub/../box_barge.ssg'", "box_barge.ssg",
       "The output FILEMOT (sub/../box_barge.ssg) is the same file as the input FILE_SSG"},
      {"FILEFRC = 'box_barge.jou2'", "box_barge.jou2",
       "The output FILEFRC (box_barge.jou2) is the same file as the input FILEJOU "
       "(box_barge.jou2)"},
      {"FILEMOT = 'mass_link'", "box_barge.mass",
       "The output FILEMOT (mass_link) is the same file as the input FILE_MASS (box_barge.mass)"},
      {"DETFRC = 'box_barge'\n  IFOUT(1) = 1\n  FILE_MASS = 'box_barge_inertia.frc'",
       "box_barge_inertia.frc",
       "The output DETFRC (box_barge_inertia.frc) is the same file as the input FILE_MASS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    if (!fs::exists(c.input)) fs::copy_file("box_barge.mass", c.input);
    write_input("box_barge", "clash", c.extra);
    const std::string before = read_all(c.input);
    EXPECT_EQ(run_solve("clash"), 2);
    const std::vector<std::string> listing = read_lines("clash.LIS");
    EXPECT_TRUE(any_line_has(listing, "ERROR: Error detected in FILES:")) << read_all("clash.LIS");
    EXPECT_TRUE(any_line_has(listing, c.expected)) << read_all("clash.LIS");
    EXPECT_TRUE(any_line_has(read_lines("stderr.txt"), c.expected));
    EXPECT_FALSE(ends_in_success("clash.LIS"));
    EXPECT_EQ(read_all(c.input), before);
  }
}

// The outputs named inside the regulation file (its intermediate-variable
// file on the third line) and REGOUT are held to the run's inputs as well.
TEST(SolveRunFiles, AnOutputNamedInTheRegulationFileIsRefused) {
  TempWorkdir wd("solve_reg_clash");
  mesh_example("wigley");
  struct Case {
    const char* variable_file;
    const char* extra;
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"wigley.ssg", "", "wigley.ssg",
       "The output FILE_REG (its intermediate-variable file) (wigley.ssg) is the same file as the "
       "input "
       "FILE_SSG (wigley.ssg)"},
      {"reg.inp", "", "reg.inp", "is the same file as the input /INPUT (reg.inp)"},
      {"foil.iv", "\n  REGOUT = 'foil.reg'", "foil.reg",
       "The output REGOUT (foil.reg) is the same file as the input FILE_REG (foil.reg)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable_file);
    testing::write_file("foil.reg",
                        std::string("controlled foil\n1 0\n") + c.variable_file +
                            "\n711 1 42\n"
                            "3.0 4.0E-4 30.0 0.0 -3.0 0 0 1 3 0 0 0 1 0 0 1 0.7 1.0 1.0 1 0 0 "
                            "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 5.0 1 0\n");
    write_input("wigley", "reg", std::string("  FILE_REG = 'foil.reg'") + c.extra);
    const std::string before = read_all(c.input);
    EXPECT_EQ(run_solve("reg"), 2);
    EXPECT_TRUE(any_line_has(read_lines("reg.LIS"), "ERROR: Error detected in REGSIN:"))
        << read_all("reg.LIS");
    EXPECT_TRUE(any_line_has(read_lines("reg.LIS"), c.expected)) << read_all("reg.LIS");
    EXPECT_FALSE(ends_in_success("reg.LIS"));
    EXPECT_EQ(read_all(c.input), before);
  }
}

// A run that another run's lock keeps from its series (the other run writes
// the same FILEMOT, FILEFRC or SHIPPAR under another listing name) stops at
// once and writes none of them; free again, the same input completes.
TEST(SolveRunFiles, ASecondRunOnTheSameSeriesStopsAtOnce) {
  TempWorkdir wd("solve_two_runs");
  mesh_example("box_barge");
  struct Case {
    const char* extra;
    const char* stem;    // the other run's lock
    const char* series;  // a file the refused run must not write
  };
  const Case cases[] = {
      {"FILEMOT = 'shared.mot'", "shared", "shared.mot"},
      {"FILEFRC = 'forces/shared.frc'", "forces/shared", "forces/shared.frc"},
      {"SHIPPAR = 'shared.par'", "shared", "shared.par"},
  };
  fs::create_directory("forces");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    write_input("box_barge", "second", c.extra);
    {
      const testing::OtherRunLock first_run(c.stem);
      EXPECT_EQ(run_solve("second"), 2);
      EXPECT_TRUE(
          any_line_has(read_lines("second.LIS"),
                       std::string("ERROR: Another run is writing the outputs ") + c.stem + ".*"))
          << read_all("second.LIS");
      EXPECT_FALSE(ends_in_success("second.LIS"));
      EXPECT_FALSE(fs::exists(c.series));
    }
    fs::remove(std::string(c.stem) + ".lock");
    EXPECT_EQ(run_solve("second"), 0) << read_all("second.LIS");
    EXPECT_TRUE(fs::exists(c.series));
    EXPECT_FALSE(fs::exists(std::string(c.stem) + ".lock"));
  }
}

// Two runs of different wave periods side by side in one folder over one
// set of journals, each with its own series (the usual way to compute a
// transfer function): the default regulation dump REGOUT, which neither
// writes, is not locked; the fixed trace and progress files debug.log and
// time.info go to the run's own name while another run holds them, and the
// other run's files stay byte for byte.
TEST(SolveRunFiles, RunsOfDifferentPeriodsSideBySideBothComplete) {
  TempWorkdir wd("solve_side_by_side");
  mesh_example("box_barge");
  auto period_run = [](const std::string& name, const char* period) {
    write_input("box_barge", name,
                "  FILEFRC = '" + name + ".frc'\n  SHIPPAR = '" + name +
                    ".par'\n  NOMEGA = 1\n"
                    "  PERIOD(1) = " +
                    period + "\n  AMPLTD(1) = 1.0\n  BETA(1) = 0.0\n  PHASE(1) = 0.0");
  };
  period_run("p8", "8.0");
  period_run("p11", "11.0");
  ASSERT_EQ(run_solve("p8"), 0) << read_all("p8.LIS");
  const std::string alone = read_all("p8.frc");

  {
    // The other run holds the fixed files and the default dump's stem.
    write_file("debug.log", "the other run's trace\n");
    write_file("time.info", "the other run's progress\n");
    const testing::OtherRunLock trace("debug.log"), progress("time.info"), dump("trelum_reg");
    ASSERT_EQ(run_solve("p11"), 0) << read_all("p11.LIS");
    const auto lis = read_lines("p11.LIS");
    EXPECT_TRUE(any_line_has(
        lis, "NOTE: Another run in this folder holds debug.log; this run writes p11.debug.log."));
    EXPECT_TRUE(any_line_has(
        lis, "NOTE: Another run in this folder holds time.info; this run writes p11.time.info."));
    EXPECT_EQ(read_all("debug.log"), "the other run's trace\n");
    EXPECT_EQ(read_all("time.info"), "the other run's progress\n");
    EXPECT_TRUE(any_line_has(read_lines("p11.time.info"), "STOP :  date yyyymmdd = "));
    EXPECT_FALSE(fs::exists("p11.debug.log"));  // a complete run removes its trace
    EXPECT_FALSE(fs::exists("trelum_reg.dump"));
  }
  fs::remove("debug.log");
  fs::remove("time.info");
  for (const char* lock : {"debug.log.lock", "time.info.lock", "trelum_reg.lock"}) fs::remove(lock);

  // Both at once: both complete, each series equal to the same run alone.
  EXPECT_EQ(run({"/bin/sh", "-c",
                 "\"$0\" /INPUT=p8 2>p8.err & a=$!; \"$0\" /INPUT=p11 2>p11.err & b=$!; "
                 "wait $a; s=$?; wait $b; exit $((s + $?))",
                 TAVIK_SOLVE_EXE}),
            0)
      << read_all("p8.err") << read_all("p11.err");
  EXPECT_TRUE(ends_in_success("p8.LIS"));
  EXPECT_TRUE(ends_in_success("p11.LIS"));
  EXPECT_EQ(read_all("p8.frc"), alone);
  EXPECT_NE(read_all("p11.frc"), alone);
  EXPECT_EQ(read_lines("p11.frc").size(), read_lines("p8.frc").size());
  for (const char* left :
       {"debug.log", "p8.debug.log", "p11.debug.log", "debug.log.lock", "time.info.lock"})
    EXPECT_FALSE(fs::exists(left)) << left;
}

// A full disk at each kind of result (a time series, the restart file, the
// namelist echo): status 2, and the listing and standard error name the
// file and the system's reason; never success. A series fails where its
// buffer reaches the disk: at a write or at its close.
TEST(SolveRunFiles, AFullDiskNamesTheFileAndTheReason) {
  TempWorkdir wd("solve_disk_full");
  mesh_example("box_barge");
  write_input("box_barge", "full",
              "FILEMOT = 'full.mot'\n  FILEFRC = 'full.frc'\n  FILESTATUS = 'replace'");
  struct Case {
    const char* seam;  // bytes and file-name suffix
    const char* line;  // the writer's line
    const char* file;
  };
  const Case cases[] = {
      {"300:.mot", "ERROR: Not able to", "full.mot"},
      {"300:.frc", "ERROR: Not able to", "full.frc"},
      {"1000:.restar", "ERROR: Not able to write into SAVE file.", "box_barge.par.restar"},
      {"100:.log_nml2", "ERROR: Error detected in read_tavik_inp:", "full.log_nml2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seam);
    setenv("TAVIK_TEST_DISK_FULL", c.seam, 1);
    EXPECT_EQ(run_solve("full"), 2);
    unsetenv("TAVIK_TEST_DISK_FULL");
    for (const char* file : {"full.LIS", "stderr.txt"}) {
      SCOPED_TRACE(file);
      const std::vector<std::string> lines = read_lines(file);
      EXPECT_TRUE(any_line_has(lines, c.line)) << read_all(file);
      EXPECT_TRUE(any_line_has(lines, c.file)) << read_all(file);
      EXPECT_TRUE(any_line_has(lines, "No space left on device")) << read_all(file);
    }
    EXPECT_FALSE(ends_in_success("full.LIS"));
  }
}

// A progress file that cannot be made (its name is a folder's, or the run
// may not write into its folder) stops the run with the file and the reason
// on standard error, where the listing cannot be had either.
TEST(SolveRunFiles, AProgressFileThatCannotBeMadeIsNamedOnStandardError) {
  TempWorkdir wd("solve_no_progress");
  mesh_example("box_barge");
  fs::create_directory("time.info");
  EXPECT_EQ(run_solve("solve"), 2);
  std::vector<std::string> err = read_lines("stderr.txt");
  EXPECT_TRUE(any_line_has(err, "ERROR: Error detected in timeinfo_start:"))
      << read_all("stderr.txt");
  EXPECT_TRUE(any_line_has(err, "time.info")) << read_all("stderr.txt");

  // A read-only folder; the superuser is bound by permissions only as another user.
  const bool superuser = ::geteuid() == 0;
  if (superuser && !fs::exists("/usr/bin/setpriv"))
    GTEST_SKIP() << "no setpriv to run as another user";
  fs::create_directory("ro");
  fs::copy_file("solve.inp", "ro/solve.inp");
  fs::permissions(wd.dir(), fs::perms::others_exec, fs::perm_options::add);
  fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  const std::string as_other =
      superuser ? "/usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  EXPECT_EQ(run({"/bin/sh", "-c", "cd ro && " + as_other + "\"$0\" /INPUT=solve 2>../stderr.txt",
                 TAVIK_SOLVE_EXE}),
            2);
  fs::permissions("ro", fs::perms::owner_all, fs::perm_options::add);
  err = read_lines("stderr.txt");
  EXPECT_TRUE(any_line_has(err, "time.info")) << read_all("stderr.txt");
  EXPECT_TRUE(any_line_has(err, "Permission denied")) << read_all("stderr.txt");
  EXPECT_EQ(std::distance(fs::directory_iterator("ro"), fs::directory_iterator()),
            1);  // solve.inp alone
}

// A run name longer than the listing's name can hold is refused before any
// file is written; the longest one that fits runs.
TEST(SolveRunFiles, ARunNameTooLongForTheListingIsRefused) {
  TempWorkdir wd("solve_long_name");
  mesh_example("box_barge");
  const std::string longest(86, 'r'), too_long(87, 'r');
  write_input("box_barge", too_long, "");
  write_input("box_barge", longest, "TMAX = 0.2");
  const auto before = testing::folder_snapshot();
  EXPECT_EQ(run({"/bin/sh", "-c", "\"$0\" /INPUT=" + too_long + " >stdout.txt", TAVIK_SOLVE_EXE}),
            2);
  EXPECT_TRUE(any_line_has(read_lines("stdout.txt"),
                           "ERROR: The run name given by /INPUT is longer than 86 characters"))
      << read_all("stdout.txt");
  fs::remove("stdout.txt");
  EXPECT_EQ(testing::folder_snapshot(), before);
  EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + longest}), 0);
  EXPECT_TRUE(ends_in_success(longest + ".LIS"));
}

}  // namespace
}  // namespace tavik::solve::test
