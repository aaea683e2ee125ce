#include "runtime/edit_fields.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tavik::rt {
namespace {

RealEdit::Kind kind_of(const std::string& k) {
  if (k == "F") return RealEdit::Kind::F;
  if (k == "ES") return RealEdit::Kind::ES;
  if (k == "EN") return RealEdit::Kind::EN;
  if (k == "G") return RealEdit::Kind::G;
  return RealEdit::Kind::E;  // E and D
}

// gfortran truncates instead of rounding the EN digits of a subnormal REAL;
// these fields keep the correctly rounded digits.
const char* const kRoundedNotTruncated[][2] = {
    {"EN 12 4 0 0 0 R4 000116C2", " 99.9995E-42"},
    {"EN 9 2 0 0 0 R4 000116C2", "*********"},  // 100.00E-42 needs ten columns
    {"EN 13 4 3 0 0 R4 000116C2", " 99.9995E-042"},
};

// Every line of the fixture is one field GNU Fortran wrote (edit_fields_cases.f90
// beside it): descriptor, w, d, e, k, SP, the value's bits and the field.
TEST(EditFields, MatchGnuFortranFields) {
  std::ifstream in(TAVIK_TEST_DATA "/format/edit_fields_cases.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    const size_t open = line.find('[');
    ASSERT_NE(open, std::string::npos) << line;
    const std::string expected = line.substr(open + 1, line.rfind(']') - open - 1);
    std::istringstream head(line.substr(0, open));
    std::string kind;
    head >> kind;
    std::string got;
    if (kind == "I") {
      int w, m, sp;
      long long v;
      head >> w >> m >> sp >> v;
      put_integer(got, v, w, m, sp != 0);
    } else {
      int w, d, e, k, sp;
      std::string type, bits;
      head >> w >> d >> e >> k >> sp >> type >> bits;
      double v;
      if (type == "R8") {
        v = std::bit_cast<double>(static_cast<uint64_t>(std::stoull(bits, nullptr, 16)));
      } else {
        v = std::bit_cast<float>(static_cast<uint32_t>(std::stoul(bits, nullptr, 16)));
      }
      RealEdit edit{kind_of(kind), w, d, e, k, kind == "D" ? 'D' : 'E', sp != 0};
      put_real(got, v, edit);
    }
    std::string want = expected;
    for (const auto& exception : kRoundedNotTruncated) {
      if (line.rfind(exception[0], 0) == 0) want = exception[1];
    }
    EXPECT_EQ(got, want) << line;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(EditFields, ShorthandsAgreeWithTheGeneralField) {
  // 1PE16.8 of 7302 and -1, the listing layout of the results tables.
  std::string out;
  put_real_e(out, 7302.0, 16, 8, 0, 1);
  put_real_e(out, -1.0, 16, 8, 0, 1);
  EXPECT_EQ(out, "  7.30200000E+03 -1.00000000E+00");
  out.clear();
  put_real_e(out, 0.5, 12, 4, 0, 0, 'D');
  put_real_f(out, 0.5, 5, 2);
  put_real_es(out, 0.5, 12, 4);
  put_real_en(out, 0.5, 12, 4);
  put_real_g(out, 0.5, 12, 4);
  EXPECT_EQ(out, "  0.5000D+00 0.50  5.0000E-01500.0000E-03  0.5000    ");
  out.clear();
  put_integer(out, -7, 5, 3);
  put_integer(out, 42, 0);
  EXPECT_EQ(out, " -00742");
}

// Doubles across the whole range, many in the range of the usual results
// (1e-20 to 1e17), exact ties of binary fractions and decimal round numbers.
std::vector<double> digit_test_values() {
  std::mt19937_64 random(20251219);
  std::vector<double> values;
  for (int i = 0; i < 3000; ++i) {
    const double v = std::bit_cast<double>(random());
    if (std::isfinite(v)) values.push_back(v);
    const double unit = std::ldexp(static_cast<double>(random() >> 11), -53);
    values.push_back(-unit * std::pow(10.0, static_cast<int>(random() % 38) - 20));
  }
  for (int k = -12; k <= 16; k += 2) {
    for (int j = 1; j <= 99; j += 7) {
      values.push_back(j * std::pow(10.0, k));
      values.push_back((j + 0.5) * std::ldexp(1.0, k));
      values.push_back(std::ldexp(1.0, 4 * k) * j);
    }
  }
  return values;
}

// The digits of E and ES fields against the C library's exactly rounded
// conversion (%.*e), for every precision a double can show.
TEST(EditFields, ExponentDigitsAgreeWithTheCLibrary) {
  auto expected = [](double v, int digits_after_first, bool leading_zero_form) {
    char buf[128];
    std::snprintf(buf, sizeof buf, "%#.*e", digits_after_first, v);
    std::string text(buf);
    const size_t e = text.find('e');
    int x = std::stoi(text.substr(e + 1));
    std::string mantissa = text.substr(0, e);
    if (leading_zero_form) {  // d1.d2d3 -> 0.d1d2d3, one more in the exponent
      const size_t point = mantissa.find('.');
      mantissa =
          mantissa.substr(0, point - 1) + "0." + mantissa[point - 1] + mantissa.substr(point + 1);
      ++x;
    }
    std::snprintf(buf, sizeof buf, "E%c%03d", x < 0 ? '-' : '+', x < 0 ? -x : x);
    const std::string field = mantissa + buf;
    return std::string(40 - field.size(), ' ') + field;
  };
  for (double v : digit_test_values()) {
    for (int d = 0; d <= 17; ++d) {
      SCOPED_TRACE(testing::Message() << std::hexfloat << v << " d=" << d);
      std::string es;
      put_real_es(es, v, 40, d, 3);
      ASSERT_EQ(es, expected(v, d, false));
      if (d == 0) continue;
      std::string e;
      put_real_e(e, v, 40, d, 3, 0);
      ASSERT_EQ(e, expected(v, d - 1, true));
    }
  }
}

// The F form of Gw.d (the list-directed layout of reals) against %.*f with
// the decimals the field shows; those are d less the digits before the point.
TEST(EditFields, GeneralFixedDigitsAgreeWithTheCLibrary) {
  for (double v : digit_test_values()) {
    for (int d = 1; d <= 17; ++d) {
      SCOPED_TRACE(testing::Message() << std::hexfloat << v << " d=" << d);
      std::string g;
      put_real_g(g, v, 40, d, 3);
      ASSERT_EQ(g.size(), 40u);
      if (g.find('E') != std::string::npos) continue;
      ASSERT_EQ(g.substr(35), "     ");
      const std::string shown = g.substr(g.find_first_not_of(' '), 35 - g.find_first_not_of(' '));
      const size_t point = shown.find('.');
      const int decimals = static_cast<int>(shown.size() - point - 1);
      const size_t first = shown.find_first_not_of("-0");
      const int before = first == point ? 0 : static_cast<int>(point - first);
      EXPECT_EQ(before + decimals, d);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%#.*f", decimals, v);
      EXPECT_EQ(shown, buf);
    }
  }
}

TEST(EditFields, LogicalIsRightJustified) {
  std::string out;
  put_logical(out, true, 1);
  put_logical(out, false, 3);
  put_logical(out, true, 0);
  EXPECT_EQ(out, "T  FT");  // gfortran's L1, L3, L0
}

TEST(EditFields, OversizedPrecisionsDoNotOverrun) {
  // Fields wider than any stack buffer still come out exact and complete.
  std::string out;
  put_real_e(out, 0.1, 3000, 2990);
  EXPECT_EQ(out.size(), 3000u);
  EXPECT_EQ(out.substr(out.size() - 4), "E+00");
  out.clear();
  put_real_f(out, 1e300, 0, 400);
  EXPECT_EQ(out.size(), 301u + 1u + 400u);
}

}  // namespace
}  // namespace tavik::rt
