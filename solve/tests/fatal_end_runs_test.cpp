// Whole-program runs of tavik_solve cut short inside the process: a user
// force library that crashes, aborts, writes past its result or calls exit,
// and a floating-point halt. Each ends with status 2, its ERROR line and
// the time step reached in the listing and on standard error, no lock file
// and no hidden temporary or scratch file left, and the previous result
// files as they were.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

namespace fs = std::filesystem;
using testing::read_all;
using testing::run;
using testing::ScopedEnv;
using testing::stray_files;
using testing::TempWorkdir;
using testing::write_file;

// The sanitizer build's runtime keeps its hands off the signals the solver
// handles itself (a release build ignores the variable).
std::string sanitizer_options() {
  const char* v = std::getenv("ASAN_OPTIONS");
  std::string s = v ? std::string(v) + ":" : std::string();
  return s +
         "handle_segv=0:handle_sigbus=0:handle_abort=0:handle_sigill=0:handle_sigfpe=0:"
         "allow_user_segv_handler=1";
}

struct CutShortRun {
  int status = -1;
  std::string listing, err;
  std::vector<std::string> strays, scratch;
  bool previous_kept = false;
};

// Runs the box barge with the extra members in a fresh folder whose SHIPPAR
// holds an earlier run's contents; scratch files go to the folder's "tmp".
CutShortRun run_cut_short(TempWorkdir& wd, const std::string& extra) {
  CutShortRun r;
  mesh_example("box_barge");
  fs::create_directory("tmp");
  const std::string previous = "the previous run's ship parameters\n";
  write_file("box_barge.par", previous);
  write_input("box_barge", "cut",
              "  TMAX = 0.5\n  FILEMOT = 'bb.mot'\n  FILEFRC = 'bb.frc'\n" + extra);
  const ScopedEnv tmpdir("TMPDIR", wd.path("tmp"));
  const ScopedEnv asan("ASAN_OPTIONS", sanitizer_options());
  ::testing::internal::CaptureStderr();
  r.status = run({TAVIK_SOLVE_EXE, "/INPUT=cut"});
  r.err = ::testing::internal::GetCapturedStderr();
  r.listing = read_all("cut.LIS");
  r.strays = stray_files();
  for (const auto& e : fs::directory_iterator("tmp"))
    r.scratch.push_back(e.path().filename().string());
  r.previous_kept = read_all("box_barge.par") == previous;
  return r;
}

void expect_cut_short(const CutShortRun& r, const std::vector<std::string>& lines) {
  EXPECT_EQ(r.status, 2) << r.err;
  for (const std::string& line : lines) {
    EXPECT_NE(r.listing.find(line + "\n"), std::string::npos) << line << "\n" << r.listing;
    EXPECT_NE(r.err.find(line + "\n"), std::string::npos) << line << "\n" << r.err;
  }
  EXPECT_EQ(r.listing.find("FINISHED: SUCCESS"), std::string::npos);
  EXPECT_TRUE(r.strays.empty()) << r.strays.front();
  EXPECT_TRUE(r.scratch.empty()) << r.scratch.front();
  EXPECT_TRUE(r.previous_kept);
}

// The library misbehaves at its first call in the time loop (time step 1),
// each way as a row; an exit(0) from inside it is no success either. The
// overrun is caught at its first write past the result (a guard page).
TEST(CutShortRuns, UserLibraryThatCrashesOrExitsIsNamed) {
  const struct {
    const char* mode;
    const char* what;
  } rows[] = {
      {"null", "SIGSEGV, invalid memory access"},
      {"abort", "SIGABRT, abort"},
      {"exit0", "exit status 0"},
      {"exit3", "exit status 3"},
      {"overrun", "SIGSEGV, an access past the end of its result"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.mode);
    TempWorkdir wd(std::string("solve_dll_cut_") + row.mode);
    fs::copy_file(TAVIK_USER_FORCE_MISBEHAVE, "libmisbehave.so");
    const ScopedEnv mode("USER_FORCE_MODE", row.mode);
    const CutShortRun r = run_cut_short(
        wd,
        "  USE_DLL = T\n  NPOSDLL = 1\n  XDLL(1) = 50.0\n  YDLL(1) = 0.0\n  ZDLL(1) = 0.0\n"
        "  FILEDLL = 'libmisbehave.so'\n");
    expect_cut_short(r,
                     {std::string("ERROR: the user force library libmisbehave.so ended the run (") +
                          row.what + ")",
                      "The run stopped in time step 1."});
  }
}

// A trapped invalid operation at the start of time step 3 (the test seam of
// the time loop).
TEST(CutShortRuns, FloatingPointHaltNamesTheStep) {
  TempWorkdir wd("solve_fp_halt");
  const ScopedEnv halt("TAVIK_TEST_FP_HALT_STEP", "3");
  const CutShortRun r = run_cut_short(wd, "");
  expect_cut_short(
      r, {"ERROR: Floating-point halt: invalid operation.", "The run stopped in time step 3."});
}

}  // namespace
}  // namespace tavik::solve::test
