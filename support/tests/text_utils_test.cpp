/*
 * Checks the helpers for fixed-length, blank-padded text: trimming, formatting in place, matching
 * of abbreviations, and conversion between numbers and text. Positions are counted from 1, and a
 * formatted field keeps its length. Mostly tables of cases, where the status or count matters as
 * much as the text.
 */
#include "support/run/text_utils.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::support {
namespace {

TEST(TextUtils, TrimmedLengthsTreatNulAsBlank) {
  using namespace std::string_literals;
  EXPECT_EQ(LENTRM(" \0 \0"s), 0);
  EXPECT_EQ(LENTRM("AB\0  "s), 2);
  // The X is the third character, after a NUL and a blank. In an all-blank text the answer is the
  // length plus one, here 4, whereas NBLPOS reports -1.
  EXPECT_EQ(FSTNBL("\0 X "s), 3);
  EXPECT_EQ(FSTNBL("   "), 4);
  EXPECT_EQ(NBLPOS("   "), -1);
  std::string t = "abc-z";
  UPCASE(t, 2);
  EXPECT_EQ(t, "ABc-z");
}

TEST(TextUtils, FormatOptions) {
  // With an odd number of spare blanks Centre puts the extra one on the right and CentreL on the
  // left: three spare become 1 + 2 or 2 + 1. X: drops the characters listed after the colon,
  // closes the gaps and pads the end.
  const struct {
    const char* text;
    const char* option;
    const char* expect;
  } cases[] = {
      {"AB   ", "Centre", " AB  "},
      {"AB   ", "CentreL", "  AB "},
      {"AB   ", "Right", "   AB"},
      {"  AB ", "Left", "AB   "},
      {"  AB ", "Lx", "  AB "},  // L followed by another letter: nothing
      {"Ab Cd", "Lower", "ab cd"},
      {"Ab Cd", "Upper", "AB CD"},
      {"HEAVE MOTION", "Initial", "Heave Motion"},
      {"HEAVE Motion", "Initial", "HEAVE Motion"},
      {" A B C ", "+H", " A-B-C "},
      {" A-B-C ", "-H", " A B C "},
      {" A\tB ", "-T", " A B "},
      {"1.234,5", "X:.,", "12345  "},
      {"     ", "Right", "     "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.option);
    std::string t = c.text;
    TXTFMT(t, c.option);
    EXPECT_EQ(t, c.expect);
  }
}

TEST(TextUtils, MatchByNameOrAbbreviation) {
  const std::vector<std::string> list = {"GRAVITY-CENTRE", "GRID-SIZE", "GRIDS"};
  // The hyphenated parts are abbreviated separately, so G-S fits GRID-SIZE. A positive result is
  // the position in the list, 0 means no match, and a negative one means that several entries fit.
  EXPECT_EQ(MATCHN("GRAV-C", list), 1);
  EXPECT_EQ(MATCHN("grid", list), -2);
  EXPECT_EQ(MATCHN("GRIDS", list), 3);  // exact, though it abbreviates nothing else
  EXPECT_EQ(MATCHN("G-S", list), 2);
  EXPECT_EQ(MATCHN("GRIDX", list), 0);
  const std::vector<std::string> prefix = {"ANIMATION", "ANIM"};
  EXPECT_EQ(MATCHN("ANIM", prefix), 2);  // an exact entry beats an abbreviation
}

TEST(TextUtils, IntegerIntoTextField) {
  const struct {
    int32_t value;
    const char* option;
    int32_t width;
    const char* expect;
    int32_t nchar;
  } cases[] = {
      {42, "Z", 6, "000042", 6}, {-42, "Z", 6, "-00042", 6}, {42, "R", 6, "    42", 6},
      {42, "C", 6, "  42  ", 6}, {-7, "L", 6, "-7    ", 2},  {1234567, "R", 4, "****", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    std::string text(6, '?');
    int32_t nchar = 0;
    INTTXT(c.value, c.option, text, c.width, nchar);
    // The expected text is padded to 6, so with a width of 4 the two characters beyond the field
    // must be blank as well, not the "?" they started as.
    EXPECT_EQ(text.substr(0, 6), std::string(c.expect).substr(0, 6).append(
                                     6 - std::string(c.expect).substr(0, 6).size(), ' '));
    EXPECT_EQ(nchar, c.nchar);
  }
}

TEST(TextUtils, NumbersReadWithStatus) {
  const struct {
    const char* text;
    int32_t value, status;
  } ints[] = {
      {"12.5", 12, -2}, {"1E12", 2147483647, -1}, {"-1E12", -2147483647, -1}, {"ABC", 0, -3},
      {"   ", 0, 0},    {" 42  ", 42, 0},         {"1.5D1", 15, 0},
  };
  for (const auto& c : ints) {
    SCOPED_TRACE(c.text);
    int32_t status = 99;
    EXPECT_EQ(RDNUMI(c.text, status), c.value);
    EXPECT_EQ(status, c.status);
  }
  int32_t status = 0;
  EXPECT_EQ(RDNUMD("1.2.3", status), 0.0);
  EXPECT_GT(status, 0);
  EXPECT_DOUBLE_EQ(RDNUMD("-2.5E-3", status), -2.5e-3);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace tavik::support
