#include "support/run/run_outputs.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/command_line.hpp"
#include "support/run/named_values.hpp"
#include "support/run/program_entry.hpp"
#include "support/run/run_startup.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

namespace fs = std::filesystem;
using tavik::testing::any_line_has;
using tavik::testing::read_all;
using tavik::testing::read_lines;
using tavik::testing::write_file;

constexpr int32_t listing = 6;
constexpr int32_t result_unit = 20;

enum class Ending { complete, error_stop, exception };

// A program as the suite's programs run: listing, one result file, an end.
void result_program(Ending ending) {
  int32_t in = 5, out = listing;
  UNITPR(1, in, out);
  std::string name = "run.LIS";
  NAMSTR("PUT", "OUTNAME", name);
  int32_t started = 0;
  PRGINI({"TAVIK_TEST", "Outputs", "1.0", "", "", "20-JUN-2025", "SHORT"}, started);
  lock_output_stem(listing, "hull");
  if (!open_output(result_unit, "hull.ssg").ok()) error_stop();
  for (int k = 0; k < 1000; ++k) (void)rt::write_list(result_unit, "sheet record", k);
  close_output(result_unit, listing, "result_program");
  rt::write_list(listing, "result written");
  if (ending == Ending::error_stop) {
    rt::write_list(listing, "ERROR: a later step failed");
    error_stop();
  }
  if (ending == Ending::exception) throw std::runtime_error("crashed");
  write_finished_success(listing);
}

class RunOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    parsed_argument_list = ParsedArgumentList{};
    write_file("hull.ssg", "the previous good sheet file\n");
  }
  void TearDown() override {
    ::unsetenv(disk_full_variable);
    rt::inject_write_failure({});
    parsed_argument_list = ParsedArgumentList{};
  }
  // Runs the program through the entry; standard error in err_.
  int run(Ending ending) {
    parsed_argument_list = ParsedArgumentList{};
    message_module = MessageModule{};
    named_values = NamedValues{};
    ::testing::internal::CaptureStderr();
    const int status = program_entry("TAVIK_TEST", std::vector<std::string>{},
                                     [ending] { result_program(ending); });
    err_ = ::testing::internal::GetCapturedStderr();
    return status;
  }
  // The files of the folder but the listing's .bak; no temporary or lock
  // file may stay behind.
  static std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(fs::current_path()))
      if (e.path().filename() != "run.LIS.bak") names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  tavik::testing::TempWorkdir dir_;
  std::string err_;
};

// One file however it is named: the same inode through another spelling of
// its path, a hard link or a symbolic link; two names of files not made yet
// are one file when their resolved paths are.
TEST_F(RunOutputs, SameFileFollowsTheInodeAndTheResolvedPath) {
  fs::create_directory("d");
  write_file("other.ssg", "another file\n");
  fs::create_hard_link("hull.ssg", "hard.ssg");
  fs::create_symlink("hull.ssg", "soft.ssg");
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"hull.ssg", "hull.ssg  ", true},    {"hull.ssg", "./hull.ssg", true},
      {"hull.ssg", "d/../hull.ssg", true}, {"hull.ssg", "hard.ssg", true},
      {"soft.ssg", "hull.ssg", true},      {"hull.ssg", "other.ssg", false},
      {"hull.ssg", "new.ssg", false},      {"new.ssg", "d/../new.ssg", true},
      {"new.ssg", "d/new.ssg", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(same_file(c.a, c.b), c.same);
    EXPECT_EQ(same_file(c.b, c.a), c.same);
  }
  const std::vector<RunFile> inputs{{"FILNAM", "hull.ssg"}, {"/INPUT", ""}};
  EXPECT_EQ(
      tavik::testing::stop_status([&] {
        refuse_outputs_on_inputs(listing, "test", inputs, {{"FILPRE", "other.ssg"}, {"X", ""}});
      }),
      tavik::testing::no_stop);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(tavik::testing::stop_status([&] {
              refuse_outputs_on_inputs(listing, "test", inputs, {{"FILPRE", "hard.ssg"}});
            }),
            error_stop_status);
  EXPECT_EQ(
      ::testing::internal::GetCapturedStderr(),
      "ERROR: Error detected in test:\nThe output FILPRE (hard.ssg) is the same file as the input "
      "FILNAM (hull.ssg) of this run: give the output another name.\n");
  EXPECT_EQ(read_all("hull.ssg"), "the previous good sheet file\n");
}

TEST_F(RunOutputs, ACompleteRunReplacesItsOutputsAFailedOneLeavesThem) {
  for (Ending e : {Ending::error_stop, Ending::exception}) {
    EXPECT_EQ(run(e), 2);
    EXPECT_EQ(read_all("hull.ssg"), "the previous good sheet file\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"hull.ssg", "run.LIS"}));
  }
  EXPECT_EQ(run(Ending::complete), 0);
  EXPECT_TRUE(read_all("hull.ssg").starts_with(" sheet record           0\n"));
  EXPECT_EQ(read_lines("run.LIS").back(), " FINISHED: SUCCESS");
  EXPECT_EQ(files(), (std::vector<std::string>{"hull.ssg", "run.LIS"}));
}

TEST_F(RunOutputs, AFullDiskIsAnErrorNamingTheFileAndNeverSuccess) {
  // Cases: the disk fills while the result is written (the listing still
  // takes the ERROR lines), and while the listing is written (standard
  // error alone has them). The previous result survives either way.
  struct Case {
    const char* injected;
    const char* file;
    bool listing_has_error;
  };
  const Case cases[] = {{"2000:hull.ssg", "hull.ssg", true},
                        {"200:run.LIS", "run.LIS", false},
                        {"0", "hull.ssg", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.injected);
    ::setenv(disk_full_variable, c.injected, 1);
    EXPECT_EQ(run(Ending::complete), 2);
    rt::inject_write_failure({});
    EXPECT_NE(err_.find("ERROR: "), std::string::npos) << err_;
    EXPECT_NE(err_.find(std::string("file '") + c.file + "'"), std::string::npos) << err_;
    EXPECT_NE(err_.find("No space left on device"), std::string::npos) << err_;
    const auto lines = read_lines("run.LIS");
    EXPECT_FALSE(any_line_has(lines, "FINISHED: SUCCESS"));
    EXPECT_EQ(any_line_has(lines, "No space left on device"), c.listing_has_error);
    EXPECT_EQ(read_all("hull.ssg"), "the previous good sheet file\n");
    EXPECT_EQ(files(), (std::vector<std::string>{"hull.ssg", "run.LIS"}));
  }
}

TEST_F(RunOutputs, ASecondRunOnTheSameStemStopsAtOnce) {
  {
    const tavik::testing::OtherRunLock first_run("hull");  // still writing
    EXPECT_EQ(run(Ending::complete), 2);
  }
  EXPECT_NE(err_.find("ERROR: Another run is writing the outputs hull.*"), std::string::npos)
      << err_;
  EXPECT_TRUE(any_line_has(read_lines("run.LIS"), "Another run is writing the outputs hull.*"));
  EXPECT_EQ(read_all("hull.ssg"), "the previous good sheet file\n");
  // Once it has ended, the next run goes ahead and leaves no lock file.
  EXPECT_EQ(run(Ending::complete), 0);
  EXPECT_FALSE(fs::exists("hull.lock"));
}

// A file of a fixed name: the run that takes its lock writes it under that
// name; beside a run that holds it, a run writes "<run>.<name>" under the
// lock of its own name, and a second run of that name stops instead.
TEST_F(RunOutputs, AFixedNameFileBesideAnotherRunTakesTheRunsName) {
  {
    const tavik::testing::OtherRunLock other("trace.log");
    EXPECT_EQ(claim_fixed_name(6, "trace.log", "job"), "job.trace.log");
    EXPECT_TRUE(fs::exists("job.lock"));
    release_output_locks();
    const tavik::testing::OtherRunLock same_name("job");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(tavik::testing::stop_status([] { (void)claim_fixed_name(6, "trace.log", "job"); }),
              2);
    EXPECT_NE(
        ::testing::internal::GetCapturedStderr().find("Another run is writing the outputs job.*"),
        std::string::npos);
  }
  fs::remove("job.lock");  // left by the other run
  EXPECT_EQ(claim_fixed_name(6, "trace.log", "job"), "trace.log");
  release_output_locks();
  for (const char* lock : {"trace.log.lock", "job.lock"}) EXPECT_FALSE(fs::exists(lock)) << lock;
}

TEST_F(RunOutputs, ASecondRunOfTheSameNameLeavesTheFirstOnesListing) {
  write_file("run.LIS", "the first run's listing, still being written\n");
  {
    const tavik::testing::OtherRunLock first_run("run");
    EXPECT_EQ(run(Ending::complete), 2);
  }
  EXPECT_NE(err_.find("ERROR: Another run is writing the outputs run.*"), std::string::npos)
      << err_;
  EXPECT_EQ(read_all("run.LIS"), "the first run's listing, still being written\n");
  EXPECT_FALSE(fs::exists("run.LIS.bak"));
  EXPECT_EQ(read_all("hull.ssg"), "the previous good sheet file\n");
}

TEST_F(RunOutputs, TheListingHoldsEveryLineWhileTheRunGoesOn) {
  int32_t in = 5, out = listing;
  UNITPR(1, in, out);
  std::string name = "run.LIS";
  NAMSTR("PUT", "OUTNAME", name);
  OPNMLG("TAVIK_TEST", listing);
  rt::write_list(listing, "progress line 1");
  (void)rt::write_fmt(listing, "(9X,A,/)", "progress line 2");
  // Read behind the run's back, as after a kill: nothing waits in a buffer.
  EXPECT_EQ(read_all("run.LIS"), " progress line 1\n         progress line 2\n\n");
}

TEST_F(RunOutputs, StaleOutputsGoOnlyWithACompleteRun) {
  write_file("xoffbody.lis", "old points\n");
  rt::hold_outputs();
  remove_stale_output("xoffbody.lis");
  rt::discard_outputs();
  EXPECT_TRUE(fs::exists("xoffbody.lis"));
  rt::hold_outputs();
  remove_stale_output("xoffbody.lis");
  commit_run_outputs(listing);
  EXPECT_FALSE(fs::exists("xoffbody.lis"));
}

}  // namespace
}  // namespace tavik::support
