/*
 * Exercises the helpers that hand out unit numbers, open and check input files and derive names,
 * judging them by return values, unit state and the exact text they write. Each test starts from a
 * fixture that resets the shared state and opens a listing on unit 60. Calls that may end the run
 * go through stop_status, which gives the stop code, or -1 when the call simply returned. The
 * listing is then closed and read back, so a test that provokes several stops has to run the
 * set-up again before each one.
 */
#include "input/input_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/fp_env.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::input {
namespace {

using tavik::testing::read_lines;
using tavik::testing::stop_status;
using tavik::testing::write_file;

constexpr int32_t listing = 60;

class InputFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input_files_state = InputFilesState{};
    tavik::testing::open_output(listing, "run.LIS");
  }
  // Closes the listing before reading it, so that everything written has reached the file. Nothing
  // more can be logged on the unit until SetUp opens it again.
  std::vector<std::string> messages() {
    (void)rt::close_unit(listing);
    return read_lines("run.LIS");
  }
  tavik::testing::TempWorkdir dir_;
};

TEST_F(InputFilesTest, FreeUnitsAreNeverHandedOutTwice) {
  EXPECT_EQ(get_free_unit(), 130);
  tavik::testing::open_output(131, "taken.txt");
  EXPECT_EQ(get_free_unit(), 132);
  // 132 was handed out but never opened, so the next number has to come from a remembered
  // position, not from a search for the first closed unit.
  EXPECT_EQ(get_free_unit(), 133);
  (void)rt::close_unit(131);
  EXPECT_EQ(get_free_unit(), 134);  // 131 was passed over for good
}

TEST_F(InputFilesTest, OpensAnExistingFileForReading) {
  write_file("sheet.ssg", "line one\n");
  // The name is blank-padded, and the padding must not count as part of the file name.
  OPEN_INPUT_FILES(listing, 70, "sheet.ssg   ", "formatted");
  std::string record;
  ASSERT_TRUE(rt::read_text_record(70, record).ok());
  EXPECT_EQ(record, "line one");
  EXPECT_EQ(rt::inquire_unit(70).action, rt::Action::Read);
  write_file("matrix.jou1", "");
  OPEN_INPUT_FILES(listing, 71, "matrix.jou1", "UNFORMATTED");
  EXPECT_EQ(rt::inquire_unit(71).form, rt::Form::Unformatted);
  EXPECT_TRUE(messages().empty());
}

TEST_F(InputFilesTest, OpenFailuresEndTheRunWithTheirMessages) {
  // This file exists, so the cases that use it can fail only on the form or on the unit number.
  write_file("here.txt", "x\n");
  tavik::testing::open_output(72, "busy.txt");
  ::chmod("here.txt", 0644);
  const struct {
    const char* what;
    int32_t unit;
    const char* name;
    const char* form;
    std::vector<std::string> lines;
  } cases[] = {
      {"missing",
       73,
       "absent.txt",
       "formatted",
       {" ERROR: Error detected in OPEN_INPUT_FILES:",
        " The following input file does not exist!!!", " absent.txt",
        " cannot open 'absent.txt': No such file or directory"}},
      {"mixed-case form",
       73,
       "here.txt",
       "Formatted",
       {" ERROR: Error detected in OPEN_INPUT_FILES:", " form = Formatted"}},
      {"busy unit",
       72,
       "here.txt",
       "formatted",
       {" ERROR: Error detected in OPEN_INPUT_FILES:", " Busy unit number. luopn =           72"}},
  };
  // SetUp is called by hand because messages() closed the listing in the previous pass. It leaves
  // unit 72 open, which the busy-unit case relies on.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    EXPECT_EQ(stop_status([&] { OPEN_INPUT_FILES(listing, c.unit, c.name, c.form); }), 2);
    EXPECT_EQ(messages(), c.lines);
  }

  // A folder exists but cannot be opened as a file: reported at once, no waiting.
  std::filesystem::create_directory("folder.ssg");
  SetUp();
  EXPECT_EQ(stop_status([&] { OPEN_INPUT_FILES(listing, 74, "folder.ssg", "formatted"); }), 2);
  const auto lines = messages();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], " ERROR: Error detected in OPEN_INPUT_FILES:");
  EXPECT_EQ(lines[2], " folder.ssg");

  // A FIFO is refused at once too: neither the open nor the check whether
  // the failure may pass waits for a writer.
  const tavik::testing::FifoInput fifo("pipe.ssg");
  SetUp();
  EXPECT_EQ(stop_status([&] { OPEN_INPUT_FILES(listing, 75, "pipe.ssg", "formatted"); }), 2);
  const auto fifo_lines = messages();
  ASSERT_EQ(fifo_lines.size(), 4u);
  EXPECT_EQ(fifo_lines[2], " pipe.ssg");
  EXPECT_NE(fifo_lines[3].find("'pipe.ssg' is a FIFO (named pipe), not a regular file"),
            std::string::npos)
      << fifo_lines[3];
}

TEST_F(InputFilesTest, MissingInputFileStops) {
  write_file("run.inp", "&TAVIK_INP /\n");
  EXPECT_EQ(stop_status([] { check_input_exists("run.inp", listing); }), -1);
  // The padded name is reported trimmed, and the successful call before it adds no line to the
  // listing.
  EXPECT_EQ(stop_status([] { check_input_exists("gone.inp  ", listing); }), 2);
  EXPECT_EQ(messages(),
            std::vector<std::string>{" ERROR: The input file gone.inp does not exist!!!"});
}

TEST_F(InputFilesTest, PathLengthAgainstTheCurrentDirectory) {
  const int32_t cwd = static_cast<int32_t>(std::filesystem::current_path().string().size());
  // Directory, one separator and name may total 259 characters: with a directory of 20, a name of
  // 238 passes and 239 is refused.
  const int32_t room = 259 - cwd - 1;  // characters a name may have
  EXPECT_EQ(check_path_length(room), 0);
  EXPECT_EQ(check_path_length(room + 1), -1);
}

// Key and value match in any letter case, with or without quotes, and extra text after a known
// name is tolerated ('Linear theory' gives Linear). SecondOrderODE must therefore not be cut down
// to SecondOrder. A solver name outside the solver entry, such as stokes, is ignored, and HOSM is
// the fallback.
TEST_F(InputFilesTest, SwdSolverNameFromTheHeader) {
  const struct {
    const char* header;
    const char* name;
  } cases[] = {
      {"nml%solver='SecondOrderODE' nml%order=2", "SecondOrderODE"},
      {"NML%SOLVER = 'secondorder'  nml%x=stokes", "SecondOrder"},
      {"prog nml%solver=fenton", "Fenton"},
      {"nml%solver=unknown nml%kind=stokes", "HOSM"},
      {"no solver here stokes", "HOSM"},
      {"nml%solver='Linear theory'", "Linear"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    EXPECT_EQ(get_swd_solver_name(c.header), c.name);
  }
}

TEST_F(InputFilesTest, SmallUtilities) {
  // The cut is at the first dot, not the last, so a leading dot leaves an empty name.
  EXPECT_EQ(strip_extension("run.1.inp  "), "run");
  EXPECT_EQ(strip_extension(".hidden"), "");
  EXPECT_EQ(strip_extension("plain"), "plain");
  // The general motion file: ".mot" or ".MOT" is kept, any other ending gets ".mot".
  EXPECT_EQ(general_motion_file_name("run  "), "run.mot");
  EXPECT_EQ(general_motion_file_name("run.mot "), "run.mot");
  EXPECT_EQ(general_motion_file_name("run.MOT"), "run.MOT");
  EXPECT_EQ(general_motion_file_name("run.Mot"), "run.Mot.mot");
  EXPECT_EQ(general_motion_file_name("mot"), "mot.mot");

  rt::FArray<float, 1> a(5);
  for (int i = 1; i <= 5; ++i) a(i) = static_cast<float>(i);
  shrink_real_array(a, 3);
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a.lbound(1), 1);
  EXPECT_EQ(a(3), 3.0f);
  shrink_real_array(a, 9);  // more than it holds: nothing is invented
  EXPECT_EQ(a.size(), 3u);
  shrink_real_array(a, 0);
  EXPECT_EQ(a.size(), 0u);

  create_missing_file(75, "made.txt");
  EXPECT_TRUE(rt::is_open(75));
  EXPECT_TRUE(std::filesystem::exists("made.txt"));
  write_file("kept.txt", "keep\n");
  create_missing_file(76, "kept.txt");
  // An existing file is left alone and its unit stays closed, whereas a newly created file leaves
  // its unit open.
  EXPECT_FALSE(rt::is_open(76));
}

TEST_F(InputFilesTest, TrapModesFollowTheSwitches) {
  platform::FpEnvironmentGuard guard;
  set_my_ieee_modes(false, false, false);
  EXPECT_EQ(platform::enabled_fp_traps(), platform::fp_trap_none);
  if (platform::supported_fp_traps() == platform::fp_trap_all) {
    set_my_ieee_modes(true, false, true);
    // The whole mask is compared, so the switch left off must not enable a trap of its own.
    EXPECT_EQ(platform::enabled_fp_traps(),
              platform::fp_trap_invalid | platform::fp_trap_divide_by_zero);
    set_my_ieee_modes(false, false, false);
  }
}

}  // namespace
}  // namespace tavik::input
