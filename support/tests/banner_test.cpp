/*
 * Checks the banner pages and the date routines against stored pages and tables of expected
 * values. The fixture fixes the system identity in the global named_values, solver builds a
 * program identity, and masked hides the access time so that whole pages can be compared. The same
 * short page is checked both as lines from banner_lines and as a listing written by BANNER. The
 * date tests need no fixture.
 */
#include "support/run/banner.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "runtime/text.hpp"
#include "support/run/run_startup.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

class BannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The identity the banner asks of the system, fixed for the comparison.
    named_values.user_name = "anna";
    named_values.processor_type = "x86_64";
    named_values.os_version = "Linux 6.1";
    named_values.computer_name = "pc7";
  }
  // Only the header option and the title vary, so pages from two calls differ through these two or
  // the access time.
  static ProgramIdentity solver(std::string_view header,
                                std::string_view title = "Wave loading on ships") {
    return {"TAVIK_SOLVE", title, "1.0.0", "", "", "20-JUN-2025", header};
  }
  // The access time is the one field that changes from run to run.
  static std::vector<std::string> masked(std::vector<std::string> lines) {
    // The pattern fixes the digits and letters of the time, so a malformed one stays unmasked and
    // fails the comparison. The replacement has the same length, which keeps the columns.
    const std::regex time("Access time  : [0-9]{2}-[A-Z]{3}-[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}");
    for (auto& l : lines) l = std::regex_replace(l, time, "Access time  : DD-MON-YYYY hh:mm:ss");
    return lines;
  }
  tavik::testing::TempWorkdir dir_;
};

TEST_F(BannerTest, WholePagesMatchTheExpectedLayouts) {
  for (const char* option : {"SHORT", "LONG"}) {
    SCOPED_TRACE(option);
    const std::string file = std::string(TAVIK_TEST_DATA) + "/banner_" +
                             (std::string(option) == "SHORT" ? "short" : "long") + ".txt";
    EXPECT_EQ(masked(banner_lines(solver(option))), tavik::testing::read_lines(file));
  }
}

TEST_F(BannerTest, NarrowNameLineIsCentredAndWideNameSkipsTheUnderscore) {
  const auto narrow = banner_lines(solver("SHORT"));
  // Stops the test before narrow[17] could be read past the end.
  ASSERT_GE(narrow.size(), 18u);
  EXPECT_EQ(narrow[17].find("T A V I K _ S O L V E"), 28u);  // column 29
  EXPECT_TRUE(narrow[0] == " ");                             // no page eject

  const auto wide = banner_lines(solver("LONG"));
  EXPECT_EQ(wide[0], "1");
  std::array<std::string, 7> rows;
  int32_t width = 0;
  BIGTXT("TAVIKSOLVE", '*', rows, width, 131);
  // That is 63 + 6 + 18 = 87 columns. The glyphs are made from TAVIKSOLVE, the program name
  // without its underscore.
  EXPECT_EQ(width, 9 * 7 + 6 + 9 * 2);  // ten glyphs (K is 6 wide), two blanks between
  for (int r = 0; r < 7; ++r)
    EXPECT_EQ(wide[static_cast<size_t>(23 + r)].substr(21, static_cast<size_t>(width)),
              rows[static_cast<size_t>(r)].substr(0, static_cast<size_t>(width)));
}

TEST_F(BannerTest, OptionsAndLongTitles) {
  EXPECT_TRUE(banner_lines(solver("NONE")).empty());
  EXPECT_EQ(banner_lines(solver("ODD")), banner_lines(solver("LONG")));  // batch mode

  const auto small = banner_lines(solver("SHORT/SMALL"));
  EXPECT_EQ(small[4].find("Q  U  A  R  N"), 32u);

  // Characters 6 to 80 are blank, so the run of S belongs wholly to the second part and gets a
  // line of its own.
  std::string title(120, ' ');
  title.replace(0, 5, "FIRST");
  title.replace(80, 40, std::string(40, 'S'));
  const auto page = banner_lines(solver("SHORT", title));
  // The second part (characters 81 to 120) stands centred on column 40.
  const auto it = std::find(page.begin(), page.end(), std::string(19, ' ') + std::string(40, 'S'));
  EXPECT_NE(it, page.end());
}

TEST_F(BannerTest, BannerOnTheListingUnit) {
  tavik::testing::open_output(6, "run.LIS");
  BANNER(6, solver("SHORT"));
  (void)rt::close_unit(6);
  // The unit is closed before this read, so that buffered lines have reached the file.
  EXPECT_EQ(masked(tavik::testing::read_lines("run.LIS")),
            tavik::testing::read_lines(std::string(TAVIK_TEST_DATA) + "/banner_short.txt"));
}

TEST(Dates, ConversionsAndDayNumbers) {
  // DIF gives 2 because 2024 is a leap year and 29 February lies between the dates. FORMAT answers
  // 1 for the all-digit form and 2 for the form with a month name.
  const struct {
    const char* option;
    const char* date1;
    const char* date2;  // input for DIF, expected output for LONG and SHORT
    int32_t result;
  } cases[] = {
      {"LONG", "19991231", "31-DEC-1999", 0},
      {"short", "31-dec-1999", "19991231", 0},
      {"DIF", "01-MAR-2024", "28-FEB-2024", 2},
      {"JULIAN", "20000101", "", 2451545},
      {"FORMAT", "20000101", "", 1},
      {"FORMAT", "01-JAN-2000", "", 2},
      {"LONG", "32-JAN-2024", "", -1},
      {"LONG", "123456789", "", -1},
      {"LONG", "20241301", "", -1},
      {"WEEK", "20240101", "", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " " + c.date1);
    std::string date2 = std::string(c.option) == "DIF" ? c.date2 : std::string(11, ' ');
    // 99 is no expected result, so a call that leaves it unset fails.
    int32_t result = 99;
    DATFMT(c.option, c.date1, date2, result);
    EXPECT_EQ(result, c.result);
    // Other results are day counts, form codes or errors, for which date2 is not compared.
    if (result == 0) {
      EXPECT_EQ(rt::trim_right(date2), c.date2);
    }
  }
  std::string room(4, ' ');
  int32_t result = 0;
  DATFMT("SHORT", "01-JAN-2000", room, result);
  EXPECT_EQ(result, -1);  // output too short

  // The input's form and the room together choose the conversion. Six digits with a room of 8 fit
  // no form, so the question marks stay; a blank before a one-digit day is read as 0.
  const struct {
    const char* date;
    size_t room;
    const char* expect;
  } mondat[] = {
      {"251217", 9, "17-DEC-25"},     {"20251217", 11, "17-DEC-2025"}, {"17-DEC-25", 6, "251217"},
      {"17-DEC-2025", 8, "20251217"}, {" 7-DEC-2025", 8, "20251207"},  {"251217", 8, "????????"},
  };
  for (const auto& m : mondat) {
    SCOPED_TRACE(m.date);
    std::string text(m.room, '?');
    MONDAT(m.date, text);
    EXPECT_EQ(text, m.expect);
  }
  // These depend on the clock, so only their form is checked.
  EXPECT_TRUE(std::regex_match(DATSTR(), std::regex("[0-9]{2}-[A-Z]{3}-[0-9]{4}")));
  EXPECT_TRUE(std::regex_match(TIMSTR(), std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}")));
  EXPECT_TRUE(std::regex_match(DATNOW(), std::regex("[0-9]{8}")));
}

// The build day of a compiler date: zero-padded for the mesh, set-up and
// Fourier programs, the blank kept for the solver; a short text gives blanks.
TEST(BuildDate, CompilerDatesBecomeBuildDays) {
  // The compiler's date macro pads a one-digit day with a blank, hence the two blanks after the
  // month.
  EXPECT_EQ(build_date_text("Mar  7 2025"), "07-MAR-2025");
  EXPECT_EQ(build_date_text("Mar  7 2025", true), " 7-MAR-2025");
  EXPECT_EQ(build_date_text("Dec 19 2026"), "19-DEC-2026");
  EXPECT_EQ(build_date_text("Dec 19"), std::string(11, ' '));
}

}  // namespace
}  // namespace tavik::support
