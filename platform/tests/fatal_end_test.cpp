// The end of a run cut short: the lines it leaves in the listing and on
// standard error, the files it removes, its status, and the guarded result
// area of a user library.

#include "platform/fatal_end.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/fatal_cleanup.hpp"

namespace tavik::platform {
namespace {

namespace fs = std::filesystem;

class FatalEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tavik_fatal_end_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    listing_ = (dir_ / "run.LIS").string();
    temporary_ = (dir_ / ".run.out.abcdef~").string();
    std::ofstream(listing_) << "first line\nstep counter";  // a record left open
    std::ofstream(temporary_) << "new contents";
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string listing() const {
    std::ifstream in(listing_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // What the dying child registers before it ends.
  void arm() const {
    set_fatal_listing(listing_);
    (void)rt::add_fatal_cleanup_file(temporary_);
  }

  fs::path dir_;
  std::string listing_, temporary_;
};

// A write one float past the n of the area hits the guard page inside the
// library's call: the line names the library and the overrun; the listing
// gets it on a line of its own after what it held; the temporary is gone.
TEST_F(FatalEnd, OverrunOfTheGuardedResultIsNamed) {
  EXPECT_EXIT(
      {
        arm();
        begin_run_record("TAVIK_TEST");
        set_run_phase("the time loop");
        set_run_step(27);
        guard_foreign_library("libuser.so");
        static GuardedFloats area;
        float* r = area.zeroed(6);
        for (int k = 0; k < 6; ++k) r[k] = static_cast<float>(k);  // inside: fine
        const ForeignCall call;
        volatile float* v = r;
        v[6] = 1.0f;
        std::exit(0);
      },
      ::testing::ExitedWithCode(2),
      "ERROR: the user force library libuser.so ended the run \\(SIGSEGV, an access past the end "
      "of its result\\)\nThe run stopped in time step 27.\n");
  EXPECT_EQ(
      listing(),
      "first line\nstep counter\nERROR: the user force library libuser.so ended the run (SIGSEGV, "
      "an access past the end of its result)\nThe run stopped in time step 27.\n");
  EXPECT_FALSE(fs::exists(temporary_));
}

// An exit() before the run's own end is an unfinished run; a phase without
// a step is named as the phase. After end_run_record exit() is the
// program's own again.
TEST_F(FatalEnd, ExitBeforeTheEndIsAnUnfinishedRun) {
  EXPECT_EXIT(
      {
        arm();
        begin_run_record("TAVIK_TEST");
        set_run_phase("the set-up of the run");
        std::exit(5);
      },
      ::testing::ExitedWithCode(2),
      "ERROR: TAVIK_TEST: the run ended before it was complete \\(exit status 5\\)\n"
      "The run stopped in the set-up of the run.\n");
  EXPECT_FALSE(fs::exists(temporary_));
  EXPECT_EXIT(
      {
        begin_run_record("TAVIK_TEST");
        end_run_record();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The same exit inside a call into the library names the library.
TEST_F(FatalEnd, ExitInsideTheLibraryNamesIt) {
  EXPECT_EXIT(
      {
        arm();
        begin_run_record("TAVIK_TEST");
        guard_foreign_library("libuser.so");
        const ForeignCall call;
        std::exit(0);
      },
      ::testing::ExitedWithCode(2),
      "ERROR: the user force library libuser.so ended the run \\(exit status 0\\)\n");
  EXPECT_NE(
      listing().find("ERROR: the user force library libuser.so ended the run (exit status 0)\n"),
      std::string::npos);
}

// A crash outside the library's calls is not the library's: it goes on to
// the handling it had (here the default, the signal ends the process).
TEST_F(FatalEnd, CrashOutsideTheLibraryKeepsItsHandling) {
  EXPECT_EXIT(
      {
        guard_foreign_library("libuser.so");
        ::raise(SIGABRT);
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGABRT), "");
}

}  // namespace
}  // namespace tavik::platform
