/*
 * Runs formatted reads and compares both the status and the values stored. The table-driven test
 * turns a fixture line into a read of the named type and renders the result as strings, so values,
 * bit patterns and failures all meet in one comparison. Further tests use hand-built records for
 * error messages, format reversion, round trips and scale factors. The last test sends the data
 * through unit 61 and a temporary file, where order matters: open, write, rewind, read.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::rt {
namespace {

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, sep)) parts.push_back(part);
  // getline yields no empty part after a final separator, so "a~" would give only "a"; this adds
  // the blank last record. An empty string still gives no parts.
  if (!s.empty() && s.back() == sep) parts.emplace_back();
  return parts;
}

// Meant for a failed status only: a positive code is an error, and anything else is reported as
// end of file.
std::string outcome(const IoStatus& st) {
  return st.code > 0 ? "ERR" : "END";
}

// Each fixture line is one READ that gfortran ran (format_read_cases.f90):
// format, records joined by '~', target type, and what it read.
TEST(FormatRead, MatchesGnuFortranReads) {
  std::ifstream in(TAVIK_TEST_DATA "/format/format_read_cases.txt");
  ASSERT_TRUE(in) << "fixture missing";
  std::string line;
  int checked = 0;
  while (std::getline(in, line)) {
    SCOPED_TRACE(line);
    const std::vector<std::string> f = split(line, '\t');
    ASSERT_GE(f.size(), 4u);
    const std::string& fmt = f[0];
    std::vector<std::string> recs;
    for (const std::string& r : split(f[1], '~')) recs.emplace_back(trim_right(r));
    // An empty records column splits into nothing, but the branches below read recs[0], so one
    // blank record stands in.
    if (recs.empty()) recs.emplace_back();
    const std::string& type = f[2];
    const std::vector<std::string> want(f.begin() + 3, f.end());
    std::vector<std::string> got;
    IoStatus st;
    if (type == "I") {
      const size_t n = want.size() == 1 && (want[0] == "ERR" || want[0] == "END") ? 3 : want.size();
      // The -99 fill makes an element that the read left untouched show up in the comparison.
      std::vector<int32_t> v(n, -99);
      // The fixture's item count is not known on failure; 1..3 items fail alike.
      const InItem item = make_in_span(v.data(), n);
      st = read_formatted_records(recs, fmt, std::span<const InItem>(&item, 1));
      if (st.ok()) {
        for (int32_t x : v) got.push_back(std::to_string(x));
      }
    } else if (type == "R8") {
      double v = -99;
      st = read_fmt_from(recs[0], fmt, v);
      // Only recs[0] is read here, so a successful R8 case with several records leaves got empty
      // and fails the comparison.
      if (recs.size() == 1 && st.ok()) {
        char buf[17];
        // Comparing the bits as 16 hex digits catches a last-place rounding difference and tells
        // -0.0 from 0.0.
        std::snprintf(buf, sizeof buf, "%016llX",
                      static_cast<unsigned long long>(std::bit_cast<uint64_t>(v)));
        got.push_back(buf);
      }
    } else if (type == "R4") {
      float v = -99;
      st = read_fmt_from(recs[0], fmt, v);
      if (st.ok()) {
        char buf[9];
        std::snprintf(buf, sizeof buf, "%08X", std::bit_cast<uint32_t>(v));
        got.push_back(buf);
      }
    } else if (type == "L") {
      bool v = false;
      st = read_fmt_from(recs[0], fmt, v);
      if (st.ok()) got.push_back(v ? "T" : "F");
    } else if (type == "A3") {
      std::string v = "???";
      st = read_fmt_from(recs[0], fmt, fixed_text(v, 3));
      if (st.ok()) got.push_back("[" + v + "]");
    }
    if (!st.ok()) got.push_back(outcome(st));
    // Shortens got only when a failure was expected but the three-item read succeeded; a number
    // still never equals ERR or END.
    if (type == "I" && st.ok() && got.size() > want.size()) got.resize(want.size());
    EXPECT_EQ(got, want) << st.message;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

TEST(FormatRead, BadFieldsNameTheFieldAndItem) {
  int32_t a = 0, b = 0;
  const IoStatus st = read_fmt_from("  12 x3", "(I4,F3.0)", a, b);
  ASSERT_EQ(st.code, IOERR_FORMAT);  // F cannot read an INTEGER item
  double x = 0;
  const IoStatus bad = read_fmt_from("  12  1x3", "(I4,F5.1)", a, x);
  ASSERT_EQ(bad.code, IOERR_BAD_VALUE);
  EXPECT_NE(bad.message.find("F5.1"), std::string::npos) << bad.message;
  EXPECT_NE(bad.message.find("item 2"), std::string::npos) << bad.message;
  EXPECT_NE(bad.message.find("1x3"), std::string::npos) << bad.message;
  std::vector<float> row(4);
  // The whole vector is one item, so the message must also give the element: the third six-column
  // field holds "zz".
  const IoStatus in_array = read_fmt_from("   1.0   2.0   zz   4.0", "(4F6.1)", row);
  ASSERT_EQ(in_array.code, IOERR_BAD_VALUE);
  EXPECT_NE(in_array.message.find("item 1 element 3"), std::string::npos) << in_array.message;
  EXPECT_EQ(a, 12);
}

TEST(FormatRead, ArraysComplexAndTextAcrossRecords) {
  // Reversion to the last group takes one record per repetition.
  const std::vector<std::string> recs = {"head  1.5 -2.5", "  3  4  5", "  6  7"};
  std::string title;
  std::complex<double> c;
  std::vector<int32_t> v(5);
  const std::vector<InItem> items = make_in_list(fixed_text(title, 6), c, v);
  // A4 takes "head" and the two F5.1 fields fill the complex value. The slash moves to the second
  // record for 3, 4, 5; reversion to (3I3) takes the third for 6 and 7, where the list ends.
  ASSERT_TRUE(read_formatted_records(recs, "(A4,2F5.1/(3I3))", items).ok());
  EXPECT_EQ(title, "head  ");
  EXPECT_EQ(c, std::complex<double>(1.5, -2.5));
  EXPECT_EQ(v, (std::vector<int32_t>{3, 4, 5, 6, 7}));
}

TEST(FormatRead, WrittenRecordsReadBack) {
  // What the formatter writes, it reads back to the same bits (17 digits
  // identify every double).
  const std::vector<double> values = {0.1, -1.0 / 3.0, 6.02214076e23, 4.9e-324, -0.0, 1e300};
  std::vector<std::string> recs;
  const OutList out = OutListBuilder::build(values);
  // 1P puts one digit before the point and 16 after it, 17 in all, and E3 leaves room for
  // exponents such as -324. Reading needs no 1P, because a scale factor does not apply to a field
  // with an exponent.
  ASSERT_TRUE(format_records("(1PE25.16E3)", out.items, recs).ok());
  std::vector<double> back(values.size());
  const std::vector<InItem> in = make_in_list(back);
  ASSERT_TRUE(read_formatted_records(recs, "(E25.16)", in).ok());
  for (size_t i = 0; i < values.size(); ++i) {
    // Bits are compared because -0.0 == 0.0 would hide a lost sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(back[i]), std::bit_cast<uint64_t>(values[i])) << recs[i];
  }
}

TEST(FormatRead, ScaleFactorLeavesInfinityAndNaN) {
  // A scale factor divides a number without exponent by 10^k; the words
  // Infinity and NaN that the formatter writes for non-finite values read
  // back as themselves under the same format.
  double x = 0, inf = 0, minus_inf = 0, nan = 0;
  ASSERT_TRUE(
      read_fmt_from("      1.5  Infinity -Infinity       NaN", "(1P4E10.3)", x, inf, minus_inf, nan)
          .ok());
  // 1P divides the exponentless 1.5 by 10.
  EXPECT_EQ(x, 0.15);
  EXPECT_EQ(inf, std::numeric_limits<double>::infinity());
  EXPECT_EQ(minus_inf, -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(nan));
}

}  // namespace
}  // namespace tavik::rt

namespace tavik::rt {
namespace {

TEST(FormatUnits, WriteThenReadThroughAFile) {
  const std::string path = ::testing::TempDir() + "format_units_test.txt";
  OpenSpec open_spec;
  open_spec.file = path;
  open_spec.status = FileStatus::Replace;
  ASSERT_TRUE(open_unit(61, open_spec).ok());
  // Makes three records: "n=" with 3, then 7302.0 and -1.0, then 0.5 alone after reversion. The
  // read format below has to break records at the same places.
  ASSERT_TRUE(
      write_fmt(61, "(A,I4/(1P2E16.8))", "n=", int32_t{3}, std::vector<double>{7302.0, -1.0, 0.5})
          .ok());
  // Writing leaves the unit after the last record, so it must go back to the start before the
  // read.
  ASSERT_TRUE(rewind_unit(61).ok());
  std::string head;
  int32_t n = 0;
  std::vector<double> v(3);
  ASSERT_TRUE(read_fmt(61, "(A2,I4/(2E16.8))", fixed_text(head, 2), n, v).ok());
  EXPECT_EQ(head, "n=");
  EXPECT_EQ(n, 3);
  EXPECT_EQ(v, (std::vector<double>{7302.0, -1.0, 0.5}));
  // The next read finds the end of the file.
  EXPECT_EQ(read_fmt(61, "(I4)", n).code, IOSTAT_END);
  (void)close_unit(61, true);
}

}  // namespace
}  // namespace tavik::rt
