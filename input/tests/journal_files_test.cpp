#include "input/journal_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "input/series_marks.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::input {
namespace {

using tavik::testing::read_all;
using tavik::testing::read_lines;
using tavik::testing::stop_status;
using tavik::testing::write_file;

constexpr int32_t listing = 60;

class JournalFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    series_marks = SeriesMarksState{};
    tavik::testing::open_output(listing, "run.LIS");
  }
  void TearDown() override {
    (void)rt::close_all();
    series_marks = SeriesMarksState{};
  }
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
  EXPECT_EQ(stop_status(
                [&] { open_journal_files(listing, 11, 15, 12, 13, 14, "ship", 1, "old", error); }),
            2);
  const auto missing = messages();
  ASSERT_GE(missing.size(), 2u);
  EXPECT_EQ(missing[missing.size() - 2], " ship.jou3");
  EXPECT_EQ(missing.back(), " cannot open 'ship.jou3': No such file or directory");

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
  EXPECT_EQ(stop_status([&] {
              open_journal_files_off(listing, 16, 17, 18, 19, 90, "ship", "OLD", error, present);
            }),
            2);
  EXPECT_EQ(present, 1);
  const auto lines = messages();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], " ship.jou1off");
  EXPECT_EQ(lines.back(), " cannot open 'ship.jou1off': No such file or directory");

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

// A new run moves the previous series to ".bak" (the first time it opens
// the name) and creates the file; a restart without the file creates it
// behind the warning box; a second NEW of a name this run made stops with
// the cause.
TEST_F(JournalFilesTest, NewRunsAndMissingRestartFiles) {
  int32_t new_file = 0;
  write_file("forces.dat", "old\n");
  INITFIL(listing, 81, "forces.dat", 0, 1, 3, new_file, "NEW");
  EXPECT_EQ(new_file, 1);
  (void)rt::close_unit(81);
  EXPECT_TRUE(read_lines("forces.dat").empty());
  EXPECT_EQ(read_all("forces.dat.bak"), "old\n");

  INITFIL(listing, 82, "motions.dat", 1, 1, 3, new_file, "REPLACE");
  EXPECT_EQ(new_file, 1);
  EXPECT_TRUE(rt::is_open(82));

  EXPECT_EQ(stop_status([&] { INITFIL(listing, 83, "forces.dat", 0, 1, 3, new_file, "NEW"); }), 2);
  EXPECT_EQ(read_all("forces.dat.bak"), "old\n");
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
  ASSERT_EQ(lines.size(), box.size() + 5);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), box);
  EXPECT_EQ(lines[10], " ERROR: Error detected in INITFIL:");
  EXPECT_EQ(
      lines[11],
      " Not able to open the time series forces.dat: it exists already: FILESTATUS = 'replace' "
      "replaces it.");
  EXPECT_EQ(lines[12], " lu         =           83");
  EXPECT_EQ(lines[13], " filnam     = forces.dat");
  EXPECT_EQ(lines[14], " filestatus = NEW");
}

// Each open that cannot succeed names its cause on the listing.
TEST_F(JournalFilesTest, FailedOpensNameTheirCause) {
  std::filesystem::create_directory("series");
  write_file("plain", "");
  int32_t new_file = 0;
  INITFIL(listing, 84, "run.mot", 0, 1, 4, new_file, "NEW");
  const struct {
    const char* name;
    const char* status;
    int32_t restart;
    const char* cause;
    const char* shown_status;  // a restart opens an existing file OLD, a missing one NEW
  } cases[] = {
      {"nofolder/run.frc", "NEW", 0, "it lies in the folder nofolder, which does not exist.",
       "NEW"},
      {"series", "REPLACE", 0, "it is a directory, not a file.", "REPLACE"},
      {"series", "NEW", 1, "it is a directory, not a file.", "NEW"},
      {"plain/run.frc", "NEW", 0, "it lies under plain, which is not a folder.", "NEW"},
      {"gone.frc", "OLD", 0, "it does not exist (FILESTATUS = 'old').", "OLD"},
      // FILEFRC = FILEMOT
      {"run.mot", "NEW", 0, "The file run.mot is written by this run already (unit 84)", "NEW"},
      {"./run.mot", "NEW", 1, "The file ./run.mot is written by this run already (unit 84)", "OLD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    EXPECT_EQ(
        stop_status([&] { INITFIL(listing, 85, c.name, c.restart, 1, 4, new_file, c.status); }), 2);
    const auto lines = messages();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], " ERROR: Error detected in INITFIL:");
    EXPECT_NE(lines[1].find(c.cause), std::string::npos) << lines[1];
    EXPECT_EQ(lines.back(), std::string(" filestatus = ") + c.shown_status);
  }
  EXPECT_TRUE(std::filesystem::is_directory("series"));
}

// Under the marks of a restart step a continued series keeps exactly what it
// held at that step, whatever its lines per step; a file that ends before
// the mark, does not end a record there, was not written by that run, or
// has no marks at all is refused and left as it was.
TEST_F(JournalFilesTest, RestartCutsEachSeriesAtItsMark) {
  // Header of 3 lines, then groups of 3 lines per step (a record and two
  // continuation lines) for the steps 0 to 5.
  std::string text = "title\nvariables\nzone\n";
  std::vector<size_t> ends;  // byte length after each step
  for (int step = 0; step <= 5; ++step) {
    text += "t" + std::to_string(step) + "\n  a\n  b\n";
    ends.push_back(text.size());
  }
  const struct {
    const char* what;
    bool has_block;
    const char* marked_name;
    int64_t mark;
    const char* refusal;  // nullptr: continued
  } cases[] = {
      {"mark at step 3 of a longer file", true, "loads.ld", static_cast<int64_t>(ends[3]), nullptr},
      {"mark at the end", true, "loads.ld", static_cast<int64_t>(ends[5]), nullptr},
      {"file ends before the mark", true, "loads.ld", static_cast<int64_t>(ends[5] + 9),
       "ends before the restart step 7"},
      {"mark inside a record", true, "loads.ld", static_cast<int64_t>(ends[3] + 2),
       "was changed since restart step 7"},
      {"series of another run", true, "other.ld", static_cast<int64_t>(ends[3]),
       "was not written by the run"},
      {"no marks for the step", false, "loads.ld", 0, "holds no record of where the series stood"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    write_file("loads.ld", text);
    series_marks.in_force = true;
    series_marks.restart_step = 7;
    series_marks.file = "ship.restar.series";
    if (c.has_block) series_marks.restart = SeriesMarkBlock{7, {{c.marked_name, c.mark}}};
    int32_t new_file = 9;
    if (c.refusal == nullptr) {
      INITFIL(listing, 86, "loads.ld", 1, 7, 3, new_file, "NEW");
      EXPECT_EQ(new_file, 0);
      ASSERT_TRUE(rt::write_text_record(86, "t4'").ok());
      (void)rt::close_unit(86);
      EXPECT_EQ(read_all("loads.ld"), text.substr(0, static_cast<size_t>(c.mark)) + "t4'\n");
      continue;
    }
    EXPECT_EQ(stop_status([&] { INITFIL(listing, 86, "loads.ld", 1, 7, 3, new_file, "NEW"); }), 2);
    EXPECT_FALSE(rt::is_open(86));
    EXPECT_EQ(read_all("loads.ld"), text);
    const auto lines = messages();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], " ERROR: Error detected in INITFIL:");
    EXPECT_NE(lines[1].find(c.refusal), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("loads.ld"), std::string::npos) << lines[1];
  }
}

// The marks file read back: the block of the step asked for, the later
// save first; a file that does not parse gives no block.
TEST_F(JournalFilesTest, SeriesMarksFileKeepsTwoSaves) {
  const std::vector<SeriesMarkBlock> blocks = {{200, {{"a.mot", 4096}, {"b b.ld", 77}}},
                                               {100, {{"a.mot", 2048}}}};
  write_file("ship.restar.series", format_series_marks(blocks));
  for (int32_t step : {200, 100, 300}) {
    load_series_marks("ship.restar   ", step);
    ASSERT_EQ(series_marks.restart.has_value(), step != 300) << step;
    if (step == 300) continue;
    const auto& want = blocks[step == 200 ? 0 : 1].marks;
    ASSERT_EQ(series_marks.restart->marks.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(series_marks.restart->marks[i].name, want[i].name);
      EXPECT_EQ(series_marks.restart->marks[i].bytes, want[i].bytes);
    }
  }
  write_file("ship.restar.series", "step 200 series 2\n4096 a.mot\n");
  load_series_marks("ship.restar", 200);
  EXPECT_FALSE(series_marks.restart.has_value());
}

}  // namespace
}  // namespace tavik::input
