/*
 * Checks the text helpers on short literals: cutting and padding to a width, trimming blanks,
 * comparison that ignores trailing blanks, and case mapping.
 */
#include "runtime/text.hpp"

#include <gtest/gtest.h>

namespace tavik::rt {
namespace {

TEST(Text, FixedCutsAndPads) {
  EXPECT_EQ(fixed("abc", 5), "abc  ");
  EXPECT_EQ(fixed("abcdef", 3), "abc");
  EXPECT_EQ(fixed("", 2), "  ");
}

TEST(Text, TrimmedLengthCountsNulAsBlank) {
  // The explicit length 6 keeps the embedded NULs; of those six characters three are left once the
  // tail is dropped.
  const std::string with_nul("run\0 \0", 6);
  EXPECT_EQ(trimmed_length(with_nul), 3u);
  EXPECT_EQ(trimmed_length("   "), 0u);
  EXPECT_EQ(trim_right("a b  "), "a b");
  EXPECT_EQ(trim("  a b  "), "a b");
}

TEST(Text, PaddedComparisonAndCase) {
  EXPECT_TRUE(equal_padded("OLD", "OLD   "));
  EXPECT_FALSE(equal_padded("OLD", "OLDX"));
  EXPECT_FALSE(equal_padded("old", "OLD"));
  EXPECT_TRUE(equal_nocase("Tavik_Inp", "TAVIK_INP"));
  EXPECT_EQ(to_upper("alength1"), "ALENGTH1");
  EXPECT_EQ(to_lower("NML%Solver"), "nml%solver");
}

}  // namespace
}  // namespace tavik::rt
