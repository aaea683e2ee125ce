#include "input/journal_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::input {
namespace {

using tavik::testing::read_lines;
using tavik::testing::stop_status;
using tavik::testing::write_file;

constexpr int32_t listing = 60;

class JournalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { tavik::testing::open_output(listing, "run.LIS"); }
  std::vector<std::string> messages() {
    (void)rt::close_unit(listing);
    return read_lines("run.LIS");
  }
  tavik::testing::TempWorkdir dir_;
};

TEST_F(JournalFilesTest, BodyJournalsOpenAsASet) {
  for (const char* ext : {".jou1", ".jou1a", ".jou2"}) write_file(std::string("ship") + ext, "");
  int32_t error = 9;
  open_journal_files(listing, 11, 15, 12, 13, 14, "ship   ", 0, "OLD", error);
  EXPECT_EQ(error, 0);
  for (int32_t u : {11, 15, 12}) EXPECT_TRUE(rt::is_open(u));
  for (int32_t u : {13, 14}) EXPECT_FALSE(rt::is_open(u));  // .jou3 and .jou4 need not exist
  (void)rt::close_all();

  // With the count flag the missing .jou3 stops the run.
  SetUp();
  EXPECT_EQ(stop_status([&] { open_journal_files(listing, 11, 15, 12, 13, 14, "ship", 1, "old", error); }), 2);
  EXPECT_EQ(messages().back(), " ship.jou3");

  // Writing: a status other than OLD opens directly; "Old" is such a status,
  // so a missing file is an error -1 and no stop.
  open_journal_files(listing, 21, 25, 22, 23, 24, "new", 1, "NEW", error);
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(std::filesystem::exists("new.jou4"));
  (void)rt::close_all();
  open_journal_files(listing, 21, 25, 22, 23, 24, "absent", 1, "Old", error);
  EXPECT_EQ(error, -1);
  EXPECT_FALSE(rt::is_open(25));  // the first failure ends the set
  (void)rt::close_all();
  // The failure names the file and the system's reason.
  write_file("kept.jou1a", "old");
  SetUp();
  open_journal_files(listing, 21, 25, 22, 23, 24, "kept", 1, "NEW", error);
  EXPECT_EQ(error, -1);
  const auto lines = messages();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " ERROR: Could not open jou-file kept.jou1a");
  EXPECT_NE(lines[1].find("'kept.jou1a' already exists"), std::string::npos) << lines[1];
}

TEST_F(JournalFilesTest, OffBodyJournalsOnlyWhenTheSetUpMadeThem) {
  int32_t error = 9, present = 9;
  open_journal_files_off(listing, 16, 17, 18, 19, 90, "ship", "OLD", error, present);
  EXPECT_EQ(present, 0);
  EXPECT_EQ(error, 0);
  EXPECT_FALSE(rt::is_open(16));

  write_file("xoffbody.lis", "1\n");
  EXPECT_EQ(stop_status([&] { open_journal_files_off(listing, 16, 17, 18, 19, 90, "ship", "OLD", error, present); }), 2);
  EXPECT_EQ(present, 1);
  const auto lines = messages();
  EXPECT_EQ(lines.back(), " ship.jou1off");

  for (const char* ext : {".jou1off", ".jou1aoff", ".jou2off", ".jou3off", ".jouxoff"})
    write_file(std::string("ship") + ext, "");
  open_journal_files_off(listing, 16, 17, 18, 19, 90, "ship", "OLD", error, present);
  EXPECT_EQ(present, 1);
  EXPECT_TRUE(rt::is_open(90));
}

std::string numbered(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

TEST_F(JournalFilesTest, RestartKeepsTheHeaderAndWholeGroups) {
  const struct {
    int lines, g, h;
    int kept;
  } cases[] = {
      {103, 1, 3, 103},  // every group complete
      {105, 4, 3, 103},  // the last two lines are a partial group
      {2, 4, 3, 2},      // shorter than its header
      {10, 4, -1, 10},   // kept whole
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    write_file("series.dat", numbered(c.lines));
    int32_t new_file = 9;
    INITFIL(listing, 80, "series.dat", 1, c.g, c.h, new_file, "REPLACE");
    EXPECT_EQ(new_file, 0);
    rt::write_text_record(80, "restart");
    (void)rt::close_unit(80);
    const auto got = read_lines("series.dat");
    ASSERT_EQ(got.size(), static_cast<size_t>(c.kept + 1));
    EXPECT_EQ(got[static_cast<size_t>(c.kept - 1)], "line " + std::to_string(c.kept));
    EXPECT_EQ(got.back(), "restart");
  }
}

TEST_F(JournalFilesTest, NewRunsAndMissingRestartFiles) {
  int32_t new_file = 0;
  write_file("forces.dat", "old\n");
  INITFIL(listing, 81, "forces.dat", 0, 1, 3, new_file, "REPLACE");
  EXPECT_EQ(new_file, 1);
  (void)rt::close_unit(81);
  EXPECT_TRUE(read_lines("forces.dat").empty());

  INITFIL(listing, 82, "motions.dat", 1, 1, 3, new_file, "REPLACE");
  EXPECT_EQ(new_file, 1);
  EXPECT_TRUE(rt::is_open(82));

  EXPECT_EQ(stop_status([&] { INITFIL(listing, 83, "forces.dat", 0, 1, 3, new_file, "NEW"); }), 2);
  const auto lines = messages();
  const std::vector<std::string> box = {
      " ##############################################",
      " ## Warning: ",
      " ## --------",
      " ## The file ",
      "motions.dat",
      " ## did not exist -  A new file is opened",
      " ## The file will only contain data for that",
      " ## part of the time record which follows after",
      " ## the restart",
      " ##############################################",
  };
  ASSERT_EQ(lines.size(), box.size() + 4);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), box);
  EXPECT_EQ(lines[10], " Error detected in INITFIL");
  EXPECT_EQ(lines[11], " lu         =           83");
  EXPECT_EQ(lines[12], " filnam     = forces.dat");
  EXPECT_EQ(lines[13], " filestatus = NEW");
}

}  // namespace
}  // namespace tavik::input
