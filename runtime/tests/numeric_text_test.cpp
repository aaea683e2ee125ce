#include "runtime/numeric_text.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace tavik::rt {
namespace {

TEST(NumericText, Integers) {
  struct Case {
    const char* text;
    bool ok;
    int64_t value;
  };
  const Case cases[] = {
      {"12345", true, 12345},
      {"  -7  ", true, -7},
      {"+0", true, 0},
      {"-0", true, 0},
      {"", true, 0},
      {"     ", true, 0},  // a blank field reads as zero
      {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", true, std::numeric_limits<int64_t>::min()},
      {"9223372036854775808", false, 0},  // one past 64 bits
      {"-9223372036854775809", false, 0},
      {"99999999999999999999999", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"1 2", false, 0},  // embedded blanks are the formatter's business (BN/BZ)
      {"1.5", false, 0},
      {"1e3", false, 0},
      {"0x10", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t v = -12345;
    EXPECT_EQ(parse_fortran_integer(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(NumericText, RealsAsGnuFortranReadsThem) {
  // Values from gfortran reading the same texts with F20.d (d = implied).
  struct Case {
    const char* text;
    int implied;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1.5D+03", 0, true, 1500.0},
      {"1.5d+03", 0, true, 1500.0},
      {"1.5+03", 0, true, 1500.0},  // exponent without its letter
      {"1.5-03", 0, true, 1.5e-3},
      {"1.5q2", 0, true, 150.0},
      {"1.e5", 0, true, 1e5},
      {"  1.5  ", 0, true, 1.5},
      {"-.25", 0, true, -0.25},
      {"12345", 2, true, 123.45},    // implied decimals
      {"12345.", 2, true, 12345.0},  // a written point overrides them
      {"-1.25e-1", 3, true, -0.125},
      {"+1.5e+3", 0, true, 1500.0},
      {"12345E1", 2, true, 1234.5},
      {"5", 3, true, 0.005},
      {"", 2, true, 0.0},
      {"1e-400", 0, true, 0.0},  // underflow reads as zero
      {"1.5E", 0, false, 0},
      {"1.5E+", 0, false, 0},
      {"1.5.2", 0, false, 0},
      {"1.5 2", 0, false, 0},
      {"e5", 0, false, 0},
      {".", 0, false, 0},
      {"+", 0, false, 0},
      {"1,5", 0, false, 0},
      {"--1", 0, false, 0},
      {"1.5E3x", 0, false, 0},
      {"infinite", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " d=" + std::to_string(c.implied));
    double v = -1;
    EXPECT_EQ(parse_fortran_real(c.text, v, c.implied), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

TEST(NumericText, SpecialValuesAndSignedZero) {
  double v = 0;
  ASSERT_TRUE(parse_fortran_real("-0", v));
  EXPECT_TRUE(v == 0 && std::signbit(v));
  for (const char* t : {"Inf", "infinity", "+INF", "1e400"}) {
    SCOPED_TRACE(t);
    ASSERT_TRUE(parse_fortran_real(t, v));
    EXPECT_EQ(v, std::numeric_limits<double>::infinity());
  }
  ASSERT_TRUE(parse_fortran_real(" -Infinity ", v));
  EXPECT_EQ(v, -std::numeric_limits<double>::infinity());
  ASSERT_TRUE(parse_fortran_real("nan", v));
  EXPECT_TRUE(std::isnan(v));
  float f = 0;
  ASSERT_TRUE(parse_fortran_real("1e39", f));  // beyond REAL: gfortran gives Infinity
  EXPECT_EQ(f, std::numeric_limits<float>::infinity());
}

TEST(NumericText, RoundsOnceFromTheDecimalText) {
  // 2^53 + 1 lies exactly between two doubles: ties go to the even one; any
  // non-zero digit after it, however far out, rounds up.
  double v = 0;
  ASSERT_TRUE(parse_fortran_real("9007199254740993", v));
  EXPECT_EQ(v, 9007199254740992.0);
  const std::string above = "9007199254740993." + std::string(900, '0') + "1";
  ASSERT_TRUE(parse_fortran_real(above, v));
  EXPECT_EQ(v, 9007199254740994.0);
  // Leading zeros do not count against the digits kept.
  ASSERT_TRUE(parse_fortran_real("0." + std::string(1000, '0') + "15e1001", v));
  EXPECT_EQ(v, 1.5);

  // REAL is rounded from the text, not through a double: 1e-40 is the
  // subnormal gfortran stores (bits 000116C2), 0.1 the nearest float.
  float f = 0;
  ASSERT_TRUE(parse_fortran_real("1e-40", f));
  EXPECT_EQ(std::bit_cast<uint32_t>(f), 0x000116C2u);
  ASSERT_TRUE(parse_fortran_real("0.1", f));
  EXPECT_EQ(f, 0.1f);
  // 1 + 2^-24 + 2^-60 is just above the tie between 1 and 1 + 2^-23: a double
  // rounding would land on the tie and then on 1.
  ASSERT_TRUE(parse_fortran_real("1.00000005960464477606", f));
  EXPECT_EQ(f, 1.0f + std::numeric_limits<float>::epsilon());
}

TEST(NumericText, HugeExponentsDoNotOverflow) {
  double v = 0;
  ASSERT_TRUE(parse_fortran_real("1e99999999999999999999", v));
  EXPECT_EQ(v, std::numeric_limits<double>::infinity());
  ASSERT_TRUE(parse_fortran_real("-1e-99999999999999999999", v));
  EXPECT_TRUE(v == 0 && std::signbit(v));
  ASSERT_TRUE(parse_fortran_real("0e99999", v));
  EXPECT_EQ(v, 0.0);
}

TEST(NumericText, Logicals) {
  struct Case {
    const char* text;
    bool ok;
    bool value;
  };
  const Case cases[] = {
      {"T", true, true},        {"F", true, false},     {".TRUE.", true, true},
      {".false.", true, false}, {"  true", true, true}, {"  .Txyz", true, true},
      {"", false, false},       {"   ", false, false},  {".", false, false},
      {"X", false, false},      {"1", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    bool v = !c.value;
    EXPECT_EQ(parse_fortran_logical(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

}  // namespace
}  // namespace tavik::rt
