/*
 * Checks list-directed output and input against what GNU Fortran does with the same values and
 * records. The write tests pass arguments through OutListBuilder and list_directed_records and
 * compare each resulting record with a fixture line at the same position. The read tests build a
 * list of references to variables with make_in_list, read text records into it, and check both the
 * status and the variables, including those that must stay untouched. A final round trip feeds
 * written records back to the reader and expects identical values.
 */
#include "runtime/list_directed.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace tavik::rt {
namespace {

// A missing file is a non-fatal failure that yields an empty vector; the size assertions in the
// callers then stop the test before anything is indexed.
std::vector<std::string> read_fixture(const std::string& name) {
  std::ifstream in(std::string(TAVIK_TEST_DATA) + "/list/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Expects exactly one record however long the list is, so the arrays of 12 reals or 50 logicals
// below must not be split. An empty list also has to give one record.
template <class... A>
std::string record(const A&... args) {
  const OutList list = OutListBuilder::build(args...);
  std::vector<std::string> records;
  list_directed_records(list.items, records);
  EXPECT_EQ(records.size(), 1u);
  return records.empty() ? std::string() : records[0];
}

// The expected records are GNU Fortran's output of list/list_write.f90; each
// statement there has its counterpart here, in the same order.
TEST(ListDirectedWrite, MatchesGfortranRecords) {
  const std::vector<std::string> expected = read_fixture("list_write.txt");
  std::vector<float> r(12);
  for (int i = 0; i < 12; ++i) r[i] = static_cast<float>(i + 1) / 3.0f;
  std::vector<int32_t> ints(20);
  for (int i = 0; i < 20; ++i) ints[i] = i + 1;
  const std::string long_text =
      "a long text that is definitely longer than eighty characters in total length ok";
  // A plain array because std::vector<bool> packs its elements and cannot back a span of bool.
  bool trues[50];
  std::fill(std::begin(trues), std::end(trues), true);
  const float ones[6] = {1, 1, 1, 1, 1, 1};

  // Position ties each call to its fixture line. The braces and suffixes choose the item type, and
  // with it the field width: the same number as int32_t, int64_t, float or double gives a
  // different record.
  std::vector<std::string> got = {
      record(int32_t{1}),
      record(int32_t{-2147483647}),
      record(int32_t{0}, int32_t{42}, int32_t{-7}),
      record(int64_t{9223372036854775807}),
      record(int64_t{-1}),
      record(1.0f),
      record(0.1f),
      record(-1.5f),
      record(0.0f),
      record(-0.0f),
      record(1.0e10f),
      record(1.0e-5f),
      record(123456789.0f),
      record(0.099999f),
      record(0.1e9f, 0.99999999e9f, 1.e8f, 1.0e9f),
      record(std::numeric_limits<float>::max(), std::numeric_limits<float>::min()),
      record(1.0),
      record(0.1),
      record(1.0e100, 1.0e-100, -2.5e-3),
      record(std::numeric_limits<double>::max()),
      record(true, false),
      record("abc"),
      record("a", "b"),
      record("x=", int32_t{1}, "y=", 2.0f),
      record(int32_t{1}, "z", true, "w"),
      record(2.0f, "after"),
      record(true, "txt", false),
      record(std::complex<float>(1.0f, -2.0f)),
      record(std::complex<double>(1.0, 0.5)),
      record(r),
      record(ints),
      record(long_text),
      record("short", long_text),
      record(std::span<const bool>(trues, 50)),
      record(),
      record(""),
      record("with 'quote'"),
      record(3.0, 3.0, 3.0, 3.0),
      record(std::span<const float>(ones, 6)),
  };
  // Fatal on purpose, since the loop indexes expected by the positions of got.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "record " << i + 1;
}

// list/list_write_nonfinite.f90: infinities, NaN and the F/E boundaries.
TEST(ListDirectedWrite, MatchesGfortranSpecialValues) {
  // Several literals round onto the boundary itself: 999999999.0f is stored as 1e9, 99999999.0f as
  // 1e8, and 0.0999999999f is the same float as 0.1f. The choice between F and E form is therefore
  // tested on the stored value, not on the digits in the source.
  const std::vector<std::string> expected = read_fixture("list_write_nonfinite.txt");
  const float inf = std::numeric_limits<float>::infinity();
  const double dinf = std::numeric_limits<double>::infinity();
  const std::vector<std::string> got = {
      record(inf, -inf, std::numeric_limits<float>::quiet_NaN()),
      record(dinf, -dinf),
      record(999999999.0f, 99999999.0f, 0.0999999999f, 0.1f),
      record(9.99999999e15, 9.99999999999999999e16, 1e16, 1e17, 0.1),
      record(std::complex<double>(1.0, 2.0)),
      record(1.0f, std::complex<float>(2, 3), "tx", std::complex<float>(4, 5)),
  };
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "record " << i + 1;
}

TEST(ListDirectedWrite, SingleValuesAreTheFieldsAfterTheBlank) {
  // The integer field is 11 wide, enough for -2147483648.
  EXPECT_EQ(list_directed_value(int32_t{3}), "          3");
  // The four trailing blanks stand where an exponent would be, so F and E forms take the same
  // width.
  EXPECT_EQ(list_directed_value(1.0f), "  1.00000000    ");
  EXPECT_EQ(list_directed_value(true), "T");
  // substr(1) drops the blank that starts the record; the rest must equal the bare field.
  EXPECT_EQ(record(0.1).substr(1), list_directed_value(0.1));
}

// ---- reading ---------------------------------------------------------------

struct Targets {
  // The initial values act as markers: an item skipped by a null value or by a slash must still
  // hold its own afterwards. The expected values in the cases rely on them.
  int32_t i = -1;
  float x = -1;
  bool l = false;
  // Already padded to the five characters that read_targets declares for it, so a text left alone
  // compares equal to "none ".
  std::string s = "none ";
  std::complex<float> c{0, 0};
  int32_t j = -1;
  float y = -1;
};

IoStatus read_targets(const std::vector<std::string>& lines, Targets& t) {
  // The items refer to the members of t, and their order here is the order in which values are
  // taken from the records.
  const std::vector<InItem> items = make_in_list(t.i, t.x, t.l, fixed_text(t.s, 5), t.c, t.j, t.y);
  return read_list_directed_records(lines, items);
}

// Each input was read by GNU Fortran with READ(u,*) i, x, l, s, c, j, y
// (s CHARACTER*5, c COMPLEX) and gave these values.
TEST(ListDirectedRead, AcceptsWhatGfortranAccepts) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int32_t i;
    float x;
    bool l;
    const char* s;
    std::complex<float> c;
    int32_t j;
    float y;
  };
  // In "7,,,,,,9" the first comma ends the 7 and the other five each leave a null, for x, l, s, c
  // and j, so 9 reaches y. In "2* T" the repeat without a value skips i and x, and T goes to l. A
  // record end and the comma opening the next record count as one separator, so ",2.5" sets x.
  const std::vector<Case> cases = {
      {"blanks, rest of record skipped",
       {"1 2.5 T abc (1,2) 7 8.5 extra", "next"},
       1,
       2.5f,
       true,
       "abc  ",
       {1, 2},
       7,
       8.5f},
      {"values span records",
       {"1,", "2.5", "", ".false. \"a,b c\"", "(1,", "2) 7", "8 junk"},
       1,
       2.5f,
       false,
       "a,b c",
       {1, 2},
       7,
       8.0f},
      {"slash ends the list", {"5 / 6", "next"}, 5, -1, false, "none ", {0, 0}, -1, -1},
      {"doubled quote", {"1 2 t 'it''s' (3,4) 5 6"}, 1, 2, true, "it's ", {3, 4}, 5, 6},
      {"tabs", {"1\t2\tt xy\t(1,2)\t3\t4"}, 1, 2, true, "xy   ", {1, 2}, 3, 4},
      {"text cut to its length", {"1 2 t abcdefgh (1,2) 3 4"}, 1, 2, true, "abcde", {1, 2}, 3, 4},
      {"slash ends an unquoted text",
       {"1 2 t ab/cd (1,2) 3 4"},
       1,
       2,
       true,
       "ab   ",
       {0, 0},
       -1,
       -1},
      {"nulls keep values", {"7,,,,,,9"}, 7, -1, false, "none ", {0, 0}, -1, 9},
      {"repeated nulls", {"2* T", " x (1,1) 2*"}, -1, -1, true, "x    ", {1, 1}, -1, -1},
      {"comma after record end is no null",
       {"1", ",2.5,t /"},
       1,
       2.5f,
       true,
       "none ",
       {0, 0},
       -1,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so no value from an earlier case can pass for one that was read.
    Targets t;
    const IoStatus st = read_targets(c.lines, t);
    EXPECT_TRUE(st.ok()) << st.message;
    EXPECT_EQ(t.i, c.i);
    EXPECT_EQ(t.x, c.x);
    EXPECT_EQ(t.l, c.l);
    EXPECT_EQ(t.s, c.s);
    EXPECT_EQ(t.c, c.c);
    EXPECT_EQ(t.j, c.j);
    EXPECT_EQ(t.y, c.y);
  }
}

// GNU Fortran rejects these inputs (end of file, or an error for the item).
TEST(ListDirectedRead, RejectsWhatGfortranRejects) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int code;
    int32_t i;  // value of the first item afterwards
  };
  // The code separates input that ran out from input that is wrong: an open parenthesis or quote
  // sends the reader on to the next record, so it ends as IOSTAT_END. The last column is 1 where
  // the first value was stored before the failure, and -1 where the first item itself was refused
  // or never found.
  const std::vector<Case> cases = {
      {"end of file", {"1 2"}, IOSTAT_END, 1},
      {"empty file", {}, IOSTAT_END, -1},
      {"blank records then end", {"", "  "}, IOSTAT_END, -1},
      {"real for integer", {"1.5 2"}, IOERR_BAD_VALUE, -1},
      {"exponent for integer", {"1e3 2"}, IOERR_BAD_VALUE, -1},
      {"bad real", {"1 abc"}, IOERR_BAD_VALUE, 1},
      {"bad logical", {"1 2 7"}, IOERR_BAD_VALUE, 1},
      {"semicolon is no separator", {"1;2"}, IOERR_BAD_VALUE, -1},
      {"zero repeat", {"0*1 2"}, IOERR_BAD_VALUE, -1},
      {"real for complex", {"1 2 t a 1.0 3 4"}, IOERR_BAD_VALUE, 1},
      {"integer overflow", {"99999999999"}, IOERR_BAD_VALUE, -1},
      {"unterminated complex", {"1 2 t a (1,"}, IOSTAT_END, 1},
      {"unterminated quote", {"1 2 t 'abc"}, IOSTAT_END, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Targets t;
    const IoStatus st = read_targets(c.lines, t);
    EXPECT_EQ(st.code, c.code) << st.message;
    // End of file needs a message too, not only bad values.
    EXPECT_FALSE(st.message.empty());
    EXPECT_EQ(t.i, c.i);
  }
}

TEST(ListDirectedRead, ArraysRepeatsAndTexts) {
  std::vector<double> v(5, -1.0);
  // Passed without fixed_text, so they take the length of what was read: "x y" comes back without
  // padding.
  std::string a, b;
  // The repeat fills v[0] to v[2], the empty place between the commas leaves v[3] at -1, and 2.5+1
  // is an exponent without its letter, 2.5 * 10^1 = 25. The two texts come from the second record.
  const std::vector<std::string> lines = {"3*1.5d0 , , 2.5+1", "  'x y' unquoted"};
  const std::vector<InItem> items = make_in_list(v, a, b);
  EXPECT_TRUE(read_list_directed_records(lines, items).ok());
  EXPECT_EQ(v, (std::vector<double>{1.5, 1.5, 1.5, -1.0, 25.0}));
  EXPECT_EQ(a, "x y");
  EXPECT_EQ(b, "unquoted");

  // A repeat count longer than the list uses only what the list takes.
  std::vector<int32_t> n(3, 0);
  const std::vector<std::string> huge = {"1000000000*7"};
  EXPECT_TRUE(read_list_directed_records(huge, make_in_list(n)).ok());
  EXPECT_EQ(n, (std::vector<int32_t>{7, 7, 7}));
}

// Statements of numbers only are read where they stand in the record until
// something else turns up (a null, a repeat, '/', a D exponent, a value on
// the next record); the result must not depend on where that happens.
// Codes and values as GNU Fortran reads the same records into four reals.
TEST(ListDirectedRead, NumbersMixedWithOtherForms) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    int code;
    std::vector<double> v;  // the four reals afterwards (-1 where untouched)
  };
  // In "1.5, ,3,," the second and fourth reals are nulls and stay -1. In "1.5 2.5! 3 4" the mark
  // is part of the second value, so that value is refused and not stored as 2.5, whereas "3.5x"
  // spoils only the third and the two before it remain.
  const std::vector<Case> cases = {
      {"plain forms", {" +1.5e+3 -.5 5. 7"}, IOSTAT_OK, {1500, -0.5, 5, 7}},
      {"commas and tabs", {"1.5,2.5\t,3.5 ,\t4.5\r"}, IOSTAT_OK, {1.5, 2.5, 3.5, 4.5}},
      {"D and bare exponents", {"1.5 2.5d0 3.5D+1 2.5+1"}, IOSTAT_OK, {1.5, 2.5, 35, 25}},
      {"repeat after a value", {"1.5 3*4.0"}, IOSTAT_OK, {1.5, 4, 4, 4}},
      {"null values", {"1.5, ,3,,"}, IOSTAT_OK, {1.5, -1, 3, -1}},
      {"slash", {"1.5 2 / 3 4"}, IOSTAT_OK, {1.5, 2, -1, -1}},
      {"next record", {"1.5 2", "", "3 4 5"}, IOSTAT_OK, {1.5, 2, 3, 4}},
      {"overflow reads as infinity",
       {"1 1e400 -1e400 1e-400"},
       IOSTAT_OK,
       {1, HUGE_VAL, -HUGE_VAL, 0}},
      {"bad value after good ones", {"1.5 2.5 3.5x 4"}, IOERR_BAD_VALUE, {1.5, 2.5, -1, -1}},
      {"punctuation belongs to the value", {"1.5 2.5! 3 4"}, IOERR_BAD_VALUE, {1.5, -1, -1, -1}},
      {"end of file", {"1.5 2.5"}, IOSTAT_END, {1.5, 2.5, -1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> v(4, -1.0);
    const IoStatus st = read_list_directed_records(c.lines, make_in_list(v));
    EXPECT_EQ(st.code, c.code) << st.message;
    // Exact comparison also holds for the infinities, but a NaN among the expected values would
    // never compare equal.
    EXPECT_EQ(v, c.v);
  }
  // Integers and reals of both sizes in one statement.
  int32_t n = 0;
  // 3000000000 is above 2147483647, so this value needs the 64-bit item.
  int64_t m = 0;
  float f = 0;
  double d = 0;
  EXPECT_TRUE(read_list_from(" -12 3000000000 0.1 0.1", n, m, f, d).ok());
  EXPECT_EQ(n, -12);
  EXPECT_EQ(m, 3000000000);
  // Each 0.1 must be rounded to the type of its own item; a double filled by way of float would
  // hold about 0.1000000015 and fail the next check.
  EXPECT_EQ(f, 0.1f);
  EXPECT_EQ(d, 0.1);
  // An integer item refuses 2.5 instead of truncating it to 2.
  EXPECT_EQ(read_list_from("2.5 1", n, d).code, IOERR_BAD_VALUE);
}

TEST(ListDirectedRead, FromInternalRecord) {
  int32_t n = 0;
  double d = 0;
  EXPECT_TRUE(read_list_from(" 12  -3.25D2", n, d).ok());
  EXPECT_EQ(n, 12);
  // D2 scales by 100: -3.25 * 100.
  EXPECT_EQ(d, -325.0);
}

TEST(ListDirectedRoundTrip, WrittenValuesReadBackExactly) {
  // Picked from the ends of the range: near the largest float, the smallest normal one, and 1e-45,
  // which is stored as the smallest subnormal. The doubles include the lowest finite value and
  // 1/3, which has no exact decimal form.
  std::vector<float> f = {0.1f, -3.4e38f, 1.17549435e-38f, 123456.789f, 7.0f, 1e-45f};
  std::vector<double> d = {0.1, -1.7976931348623157e308, 2.2250738585072014e-308, 1.0 / 3.0};
  std::vector<std::string> records;
  const OutList out = OutListBuilder::build(f, d);
  list_directed_records(out.items, records);
  std::vector<float> f2(f.size());
  std::vector<double> d2(d.size());
  ASSERT_TRUE(read_list_directed_records(records, make_in_list(f2, d2)).ok());
  // Equality is exact, with no tolerance: the writer has to give enough digits to identify each
  // value, which takes up to 9 for float and 17 for double.
  EXPECT_EQ(f2, f);
  EXPECT_EQ(d2, d);
}

}  // namespace
}  // namespace tavik::rt
