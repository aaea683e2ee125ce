/*
 * Runs the opening and closing routines of a program against real files and checks listings,
 * backups, banner and exit status. The unit numbers and the names OUTNAME, INPNAME and INPFILE
 * decide which files are opened and closed, so each test sets the ones it needs before it calls
 * PRGINI or PRGEND. These settings are global state, not arguments. A listing is read back once
 * its unit is closed or its run has ended.
 */
#include "support/run/run_startup.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/command_line.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"
#include "support/run/program_entry.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

using tavik::testing::read_lines;
using tavik::testing::stop_status;

bool contains(const std::vector<std::string>& lines, std::string_view text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

void units(int32_t in, int32_t out) {
  UNITPR(1, in, out);
}
void put(std::string_view key, std::string value) {
  NAMSTR("PUT", key, value);
}

ProgramIdentity identity(std::string_view program, std::string_view header = "SHORT") {
  return {program, "Wave loading on ships", "1.0", "", "", "20-JUN-2025", header};
}

// The argument list is global and filled by a run, so it is cleared both before and after each
// test. The user name is fixed because the banner prints it and a test compares that line.
class RunStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parsed_argument_list = ParsedArgumentList{};
    named_values.user_name = "anna";
  }
  void TearDown() override { parsed_argument_list = ParsedArgumentList{}; }
  tavik::testing::TempWorkdir dir_;
};

// A program's main routine as every program of the suite begins and ends it.
void test_program(bool fail) {
  // A blank-padded field of 60 characters takes the argument. It is trimmed before the extension
  // is added: /INPUT=run gives run.LIS, not a name with blanks before the dot.
  std::string run(60, ' ');
  int32_t status = 0;
  GetKnownArg("INPUT", run, status);
  units(5, 6);
  put("OUTNAME", std::string(rt::trim_right(run)) + ".LIS");
  int32_t started = 0;
  PRGINI(identity("TAVIK_TEST"), started);
  int32_t nstars = 5, mstaru = 5;
  MESSAG(6, nstars, mstaru);
  MSGPUT("TEST MESSAGE FROM THE RUN");
  MSGUSE(2);
  // The test expects this ERROR line to be the last of the listing, so error_stop must not come
  // back to the success line below.
  if (fail) {
    rt::write_list(6, "ERROR: the test program failed on purpose");
    error_stop();
  }
  write_finished_success(6);
}

// Covers both ends of a run: success returns 0 and closes the listing with the success line, an
// error stop returns 2 without it. The older run.LIS must survive as run.LIS.bak.
TEST_F(RunStartupTest, CompleteRunAndErrorStopThroughTheProgramEntry) {
  tavik::testing::write_file("run.LIS", "an older listing\n");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(program_entry("TAVIK_TEST", std::vector<std::string>{"/INPUT=run"},
                          [] { test_program(false); }),
            0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_lines("run.LIS.bak"), std::vector<std::string>{"an older listing"});
  const auto listing = read_lines("run.LIS");
  // The banner spaces out the letters of the program name, so the plain name would not be found.
  EXPECT_TRUE(contains(listing, "T A V I K _ T E S T"));
  EXPECT_TRUE(contains(listing, "User id      : anna"));
  EXPECT_NE(std::find(listing.begin(), listing.end(), "    ** TEST MESSAGE FROM THE RUN"),
            listing.end());
  ASSERT_FALSE(listing.empty());
  EXPECT_EQ(listing.back(), " FINISHED: SUCCESS");

  // A second run in the same process: the argument list and the message module still hold what the
  // first run left and are reset by hand.
  SetUp();
  message_module = MessageModule{};
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(program_entry("TAVIK_TEST", std::vector<std::string>{"/INPUT=bad"},
                          [] { test_program(true); }),
            2);
  ::testing::internal::GetCapturedStderr();
  const auto failed = read_lines("bad.LIS");
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed.back(), " ERROR: the test program failed on purpose");
  EXPECT_FALSE(contains(failed, "FINISHED: SUCCESS"));
}

// Without a listing name the log is named after the program, PROG.MLG, and the status comes back
// as -1. An old log is kept as a backup just as an old listing is.
TEST_F(RunStartupTest, BlankListingNameOpensTheMessageLog) {
  tavik::testing::write_file("PROG.MLG", "old log\n");
  units(5, 40);
  int32_t status = 0;
  PRGINI(identity("PROG"), status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(read_lines("PROG.MLG.bak"), std::vector<std::string>{"old log"});
  (void)rt::close_unit(40);
  EXPECT_TRUE(contains(read_lines("PROG.MLG"), "P R O G"));
  std::string program;
  PRGNAM("GET", program);
  EXPECT_EQ(rt::trim_right(program), "PROG");
  EXPECT_EQ(named_string("INSTALLATION"), "");  // empty identifier store
}

// Two cases where the unit is connected beforehand. NOOPEN sends the banner to whatever the unit
// has open and creates no file of that name; a name equal to the file already open keeps its
// records and makes no backup.
TEST_F(RunStartupTest, NoOpenAndAlreadyOpenListings) {
  tavik::testing::open_output(41, "other.txt");
  units(5, 41);
  put("OUTNAME", "NOOPEN");
  int32_t status = 0;
  PRGINI(identity("PROG"), status);
  (void)rt::close_unit(41);
  EXPECT_TRUE(contains(read_lines("other.txt"), "P R O G"));
  EXPECT_FALSE(std::filesystem::exists("NOOPEN"));

  tavik::testing::open_output(42, "shared.lis");
  rt::write_text_record(42, "kept");
  units(5, 42);
  put("OUTNAME", "shared.lis");
  PRGINI(identity("PROG"), status);
  (void)rt::close_unit(42);
  const auto shared = read_lines("shared.lis");
  ASSERT_FALSE(shared.empty());
  // The record written before PRGINI must still come first, which shows that the file was neither
  // reopened from its start nor replaced.
  EXPECT_EQ(shared.front(), "kept");
  EXPECT_FALSE(std::filesystem::exists("shared.lis.bak"));
}

TEST_F(RunStartupTest, InputFileAndEndOfRun) {
  tavik::testing::write_file("case.inp", "data\n");
  units(43, 44);
  put("OUTNAME", "case.LIS");
  put("INPNAME", "case.inp");
  // One store entry holds key and value separated by a blank: the first word is looked up, the
  // remainder "Yard 7" is the value.
  named_values.identifier_store = {"INSTALLATION Yard 7"};
  int32_t status = 0;
  PRGINI(identity("PROG", "NONE"), status);
  EXPECT_EQ(named_string("INSTALLATION"), "Yard 7");
  std::string record;
  ASSERT_TRUE(rt::read_text_record(43, record).ok());
  EXPECT_EQ(record, "data");
  EXPECT_TRUE(read_lines("case.LIS").empty());  // header NONE: no banner

  // The end of the run closes the listing, but the input unit only when INPFILE is "yes". The
  // second call also shows that an already closed listing does no harm.
  PRGEND("PROG");
  EXPECT_FALSE(rt::is_open(44));
  EXPECT_TRUE(rt::is_open(43));  // INPFILE not set
  put("INPFILE", "yes");
  PRGEND("PROG");
  EXPECT_FALSE(rt::is_open(43));
}

// A file that cannot be opened stops with status 1, unlike the 2 of an error stop in the program
// itself.
TEST_F(RunStartupTest, FilesThatCannotBeOpenedStopWithStatusOne) {
  units(5, 45);
  put("OUTNAME", "no_such_dir/run.LIS");
  int32_t status = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(stop_status([&] { PRGINI(identity("PROG"), status); }), 1);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Error opening no_such_dir/run.LIS"),
            std::string::npos);

  // The listing name is valid now, so that PRGINI gets as far as the input file and fails there.
  put("OUTNAME", "ok.LIS");
  put("INPNAME", "missing.inp");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(stop_status([&] { PRGINI(identity("PROG"), status); }), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Error opening missing.inp"), std::string::npos);
  EXPECT_NE(err.find("29:FILE NOT FOUND"), std::string::npos);
}

}  // namespace
}  // namespace tavik::support
