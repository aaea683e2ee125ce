// The snapshot definition of the snapshot input file: the namelist group,
// its regular series, the older list format, and the listing lines of the
// worker's return codes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "snapshots/snapshot_run_data.hpp"
#include "snapshots/snapshots_main.hpp"
#include "testing/test_support.hpp"

namespace tavik::snapshots {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::CapturedUnit;
using tavik::testing::no_stop;
using tavik::testing::stop_status;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

// Reads the text as the snapshot input file; the stop status (no_stop when
// the definition is read).
int32_t read_definition(const std::string& text, SnapshotDefinition& def) {
  write_file("snaps.inp", text);
  rt::OpenSpec spec;
  spec.file = "snaps.inp";
  spec.status = rt::FileStatus::Old;
  EXPECT_TRUE(rt::open_unit(snapshot_input_unit, spec).ok());
  def = SnapshotDefinition{};
  def.FILE = std::string(name_length, ' ');
  def.PREFIX = rt::fixed("snap", name_length);
  const int32_t status = stop_status([&] { read_snapshot_input(def); });
  (void)rt::close_unit(snapshot_input_unit);
  return status;
}

TEST(SnapshotInput, DefinitionsOfTheTimes) {
  TempWorkdir wd("snap_input");
  CapturedUnit listing(print_unit, "listing.txt");
  struct Case {
    const char* what;
    std::string text;
    std::vector<float> times;
    std::string file;
  } cases[] = {
      {"a zero ends the namelist's list",
       "&SNAPSHOT_DATA FILE = 'a.inp', TIME = 5.0, 0.0, 7.0 /\n",
       {5.0f},
       "a.inp"},
      {"regular series",
       "&SNAPSHOT_DATA FILE = 'a.inp', NSTEP = 2, TSTART = 10, TLAST = 20, DELT = 5 /\n",
       {10.0f, 15.0f, 20.0f},
       "a.inp"},
      {"regular series of equal times",
       "&SNAPSHOT_DATA FILE = 'a.inp', NSTEP = 2, TSTART = 3, TLAST = 3, DELT = 0 /\n",
       {3.0f, 3.0f, 3.0f},
       "a.inp"},
      {"older list ends at a negative time", "b.inp\n1.5\n0.0\n-2\n9\n", {1.5f, 0.0f}, "b.inp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SnapshotDefinition def;
    ASSERT_EQ(read_definition(c.text, def), no_stop);
    EXPECT_EQ(def.TIME, c.times);
    EXPECT_EQ(rt::trim_right(def.FILE), c.file);
  }
  // The older list keeps its first 10,000 times.
  std::string text = "c.inp\n";
  for (int i = 1; i <= 10005; ++i) text += std::to_string(i) + ".0\n";
  SnapshotDefinition def;
  ASSERT_EQ(read_definition(text, def), no_stop);
  EXPECT_EQ(def.TIME.size(), 10000u);
}

TEST(SnapshotInput, UnusableDefinitionsStopWithTheirLines) {
  TempWorkdir wd("snap_input_bad");
  struct Case {
    const char* what;
    std::string text;
    const char* line;
  } cases[] = {
      // A misspelt member fails the group: the older list is tried, whose
      // second line is no number.
      {"misspelt member", "&SNAPSHOT_DATA\n FILE = 'a.inp'\n TIMES = 5.0\n/\n",
       "Error: Error while reading snapshot namelist."},
      {"negative start", "&SNAPSHOT_DATA FILE = 'a.inp', TSTART = -1.0 /\n",
       "HAVE TO BE LARGER THAN ZERO."},
      {"series that does not close",
       "&SNAPSHOT_DATA FILE = 'a.inp', NSTEP = 2, TSTART = 10, TLAST = 20.6, DELT = 5 /\n",
       "** ERROR: WRONG INPUT FOR TIME DOMAIN STRUCTURE ANALYSIS."},
      {"non-finite time", "&SNAPSHOT_DATA\n FILE = 'a.inp'\n TIME = NaN\n/\n", "TIME"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedUnit listing(print_unit, "listing.txt");
    SnapshotDefinition def;
    EXPECT_EQ(read_definition(c.text, def), support::error_stop_status);
    EXPECT_TRUE(any_line_has(listing.lines(), c.line));
  }
}

TEST(SnapshotInput, EveryFailureCodeHasItsLine) {
  // The codes of the Morison, auxiliary and external-library series name
  // their series; an unknown code still gives a line.
  struct Case {
    int32_t code;
    const char* words;
  } cases[] = {{-1121, "Morison load"},
               {-1122, "Morison elements or nodes"},
               {-1123, "Morison loads"},
               {-4004, "Morison loads"},
               {-4005, "auxiliary forces"},
               {-4006, "external dll forces"},
               {-3001, "Misaligned time records"},
               {-77, "code -77"}};
  for (const Case& c : cases) {
    const std::vector<std::string> lines = worker_code_lines(c.code);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ERROR:"), std::string::npos) << c.code;
    EXPECT_NE(lines[0].find(c.words), std::string::npos) << lines[0];
  }
  EXPECT_EQ(worker_code_lines(0), std::vector<std::string>{"Successful completion"});
}

}  // namespace
}  // namespace tavik::snapshots
