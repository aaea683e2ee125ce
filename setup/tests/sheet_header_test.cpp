// Header pass over sheet files: counts of sheets and spline unknowns, the
// symmetry flag, both layouts, a second file, and unreadable files.
#include "setup/sheet_header.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::setup {
namespace {

namespace fs = std::filesystem;

constexpr int32_t unit = 10;

// Gives each test its own work directory and the one shared unit number. read() leaves the unit
// open for the caller, so a test that reads more than once has to mind the unit between reads.
class SheetHeaderTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so the unit is not left connected for the next test. The close
  // status is of no interest here.
  void TearDown() override { (void)rt::close_unit(unit); }
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    tavik::testing::write_file(path, text);
    return path;
  }
  // Opens only the first file; the second goes to read_ssg_header by name, and "0" there means
  // that there is none.
  rt::IoStatus read(const std::string& first, const std::string& second, SsgHeaderCounts& c) {
    rt::OpenSpec open_spec;
    open_spec.file = first;
    open_spec.status = rt::FileStatus::Old;
    EXPECT_TRUE(rt::open_unit(unit, open_spec).ok());
    return read_ssg_header(unit, rt::fixed(second, 200), c);
  }
  // wd_ must stay declared before dir_: members are initialised in declaration order, and dir_ is
  // taken from wd_.
  tavik::testing::TempWorkdir wd_{"sheet_header"};
  const fs::path dir_ = wd_.dir();
};

// Grid-point records of a sheet of I x J panels.
std::string points(int I, int J) {
  std::string s;
  for (int k = 0; k < (I + 1) * (J + 1); ++k) s += " 1.0 2.0 3.0\n";
  return s;
}

// Announces two sheets with symmetry flag 1 and stops before the first size record, so that each
// case appends its own sheets.
const std::string current_head = "Version 2.0\nTwo sheets\n 1 'o'\n 2\n 0. 0. 0. 0. 0. 0.\n F\n";

TEST_F(SheetHeaderTest, CountsBothLayouts) {
  struct Case {
    const char* what;
    std::string text;
    SsgHeaderCounts expected;
  };
  // Expected values are nsheet, nunk, np1max and isym. A sheet adds (I + 2) * (J + 2) unknowns,
  // and np1max is the largest I + 2: the 5 x 6 sheet gives 7 * 8 unknowns and 7, not 8.
  const Case cases[] = {
      // the last sheet's grid points are not needed (and not present here)
      {"current layout",
       current_head + " 10 4 2 1\n" + points(10, 4) + " 20 8 3 0\n",
       {2, 12 * 6 + 22 * 10, 22, 1}},
      {"old layout", "Hull title\n 0 'o'\n 1 0.5 0.0\n 5 6 2 1\n", {1, 7 * 8, 7, 0}},
      {"Version 3.0 is the old layout", "Version 3.0\n 1 'o'\n 1 0. 0.\n 5 5 2 1\n", {1, 49, 7, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SsgHeaderCounts got;
    ASSERT_TRUE(read(file("a.ssg", c.text), "0", got).ok());
    EXPECT_EQ(got.nsheet, c.expected.nsheet);
    EXPECT_EQ(got.nunk, c.expected.nunk);
    EXPECT_EQ(got.np1max, c.expected.np1max);
    EXPECT_EQ(got.isym, c.expected.isym);
  }
}

TEST_F(SheetHeaderTest, SecondFileAddsSheetsAndGivesTheFlag) {
  const std::string first =
      file("hull.ssg", current_head + " 10 4 2 1\n" + points(10, 4) + " 5 5 2 1\n");
  // Its flag 0 must replace the first file's 1, and its 30 panels set np1max to 32.
  const std::string second = file("fs.ssg", "Free surface\n 0 'o'\n 1 0. 0.\n 30 6 3 0\n");
  SsgHeaderCounts got;
  ASSERT_TRUE(read(first, second, got).ok());
  EXPECT_EQ(got.nsheet, 3);
  EXPECT_EQ(got.nunk, 12 * 6 + 7 * 7 + 32 * 8);
  EXPECT_EQ(got.np1max, 32);
  EXPECT_EQ(got.isym, 0);
}

TEST_F(SheetHeaderTest, UnreadableFilesGiveAnErrorNamingTheFile) {
  struct Case {
    const char* what;
    std::string text;
    std::string second;
  };
  // The short file has 9 points where 55 are needed. In the last limit case a single count plus 2
  // already exceeds int32_t.
  const Case cases[] = {
      {"grid points cut short", current_head + " 10 4 2 1\n" + points(2, 2) + " 5 5 2 1\n", "0"},
      {"size record not numbers", current_head + " ten 4 2 1\n", "0"},
      {"negative panel count", current_head + " -3 4 2 1\n", "0"},
      // counts at the integer limit are refused, not wrapped
      {"panel counts at the integer limit", current_head + " 2147483647 2147483647 2 1\n", "0"},
      {"one panel count at the integer limit", current_head + " 2147483647 0 2 1\n", "0"},
      {"missing second file", current_head + " 10 4 2 1\n" + points(10, 4) + " 5 5 2 1\n",
       "no_such_file.ssg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SsgHeaderCounts got;
    const std::string path = file("bad.ssg", c.text);
    const rt::IoStatus st = read(path, c.second, got);
    EXPECT_FALSE(st.ok());
    // The message must name the file at fault: the second if one was given, else the first.
    EXPECT_NE(st.message.find(c.second == "0" ? path : c.second), std::string::npos) << st.message;
    (void)rt::close_unit(unit);
  }
}

}  // namespace
}  // namespace tavik::setup
