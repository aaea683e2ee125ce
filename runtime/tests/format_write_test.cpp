/*
 * Checks formatted output against records that GNU Fortran wrote, then covers malformed formats,
 * formats that do not suit their items, copies of a parsed format, and concurrent use. Arguments
 * go through OutListBuilder into an item list, format_records turns that list and a format text
 * into records, and these are compared with the fixture. Fixture cases and statements are matched
 * by number alone, so both must keep the same order. The failure tests look at the returned
 * IoStatus rather than at the text.
 */
#include <gtest/gtest.h>

#include <array>
#include <complex>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/format_program.hpp"

namespace tavik::rt {
namespace {

// The records GNU Fortran wrote for each case (format_write_cases.f90).
std::map<int, std::vector<std::string>> gfortran_records() {
  // Keyed by the number in each "=== n" header. A file that cannot be opened leaves the map empty,
  // which the caller asserts against.
  std::map<int, std::vector<std::string>> cases;
  std::ifstream in(TAVIK_TEST_DATA "/format/format_write_cases.txt");
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      n = std::stoi(line.substr(4));
      // Creates the entry even when no line follows the header, so a case without records still
      // counts in the size comparison.
      cases[n];
    } else {
      cases[n].push_back(line);
    }
  }
  return cases;
}

// A failed status is reported with its format text but does not stop the test; whatever records
// were produced are still returned and compared.
template <class... A>
std::vector<std::string> records(std::string_view fmt, const A&... args) {
  const OutList list = OutListBuilder::build(args...);
  std::vector<std::string> out;
  const IoStatus st = format_records(fmt, list.items, out);
  EXPECT_TRUE(st.ok()) << fmt << ": " << st.message;
  return out;
}

TEST(FormatWrite, MatchesGnuFortranStatements) {
  const auto expected = gfortran_records();
  ASSERT_FALSE(expected.empty()) << "fixture missing";
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Ten values drive format reversion: (3(I2,1X),I4) takes four items per pass, so the records
  // hold 4, 4 and 2 of them.
  std::vector<int32_t> iv(10);
  for (int i = 0; i < 10; ++i) iv[i] = i + 1;
  const std::vector<int32_t> iv6(iv.begin(), iv.begin() + 6);
  const std::vector<std::string> words = {"ab  ", "cdef", "g   "};
  std::vector<double> halves;
  for (int i = 1; i <= 12; ++i) halves.push_back(0.5 * i);
  const int32_t i1 = 1, i2 = 2, i3 = 3, i4 = 4, i5 = 5, i7 = 7, i9 = 9, i42 = 42;
  const bool t = true, f = false;
  const float x15 = 1.5f;

  // Element i is case i + 1 of the fixture, so a new statement belongs at the end or needs the
  // fixture renumbered. The calls are wrapped in lambdas so that each runs inside the trace naming
  // its case.
  const std::vector<std::function<std::vector<std::string>()>> statements = {
      [&] { return records("(1PE16.8)", 7302.0, -1.0); },
      [&] { return records("(A,5X)", "a"); },
      [&] { return records("(A,5X,A)", "a", "]"); },
      [&] { return records("(A,T10,A,T3,A)", "abcdef", "X", "YY"); },
      [&] { return records("(A,TL20,A)", "abcdef", "Z"); },
      [&] { return records("(A,TR3,A)", "ab", "c"); },
      [&] { return records("(I5,' end')", i1); },
      [&] { return records("(I5,:,' end')", i1); },
      [&] { return records("(A,(I3))", "x", i1, i2, i3); },
      [&] { return records("(A,2(I3,:,','),I2)", "x", i1, i2, i3, i4, i5); },
      [&] { return records("(' hello')"); },
      [&] { return records("(I5)"); },
      [&] { return records("(I3,/)", i1); },
      [&] { return records("(2I3/I3)", i1, i2, i3, i4); },
      [&] { return records("(A3)", "abcdef"); },
      [&] { return records("(A8,A)", "abc", "]"); },
      [&] { return records("(T5,A,T1,A)", "x", "y"); },
      [&] { return records("(1P,E12.4,F8.3,E12.4)", x15, x15, x15); },
      [&] { return records("(1P,2(E12.4))", x15, x15, x15, x15); },
      [&] { return records("(SP,I4,SS,I4,SP,I4,S,I4)", i1, i2, i3, i4); },
      [&] { return records("(G10.3,G5.1,G6.1,G4.1)", i42, t, "abc", i7); },
      [&] { return records("(2F6.2)", std::complex<float>(1.0f, -2.0f)); },
      [&] { return records("(4Hab c,I2)", i5); },
      [&] { return records(R"(("a""b",'c''d'))"); },
      [&] { return records("(1X,A,2/,A)", "p", "q"); },
      [&] { return records("(3(I2,1X),I4)", iv); },
      [&] { return records("(2(2(I2),'|'))", iv6); },
      [&] { return records("(5L2)", t, f, t); },
      [&] { return records("(3A4)", words); },
      [&] { return records("(A,I0,A)", "n=", i42, "."); },
      [&] { return records("(I3,F6.2,E9.2)", int32_t{12345}, 1e10, 1e200); },
      [&] { return records("(3F8.3)", nan, inf, -inf); },
      [&] {
        return records("(F6.2,1X,E12.4,1X,ES11.3,1X,EN12.3,1X,D12.4)", -0.0, -0.0, 1e-40, 1234567.0,
                       0.5);
      },
      [&] { return records("(I3,(1PE10.2))", i1, 2.0f, 3.0f); },
      [&] { return records("(1x,10(f8.3))", halves); },
      [&] { return records("(2X,A,T1,I1)", "abc", i9); },
  };
  // Must come before the loop: at() throws for a case number the fixture lacks.
  ASSERT_EQ(statements.size(), expected.size());
  for (size_t i = 0; i < statements.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i + 1));
    EXPECT_EQ(statements[i](), expected.at(static_cast<int>(i) + 1));
  }
}

TEST(FormatWrite, BlanksAndCaseInTheFormatDoNotMatter) {
  // E16.8 puts two blanks before the 14 characters of 7.30200000E+03. The four blanks before the 5
  // are two from 2X and two from the padding of I3.
  EXPECT_EQ(format(" ( 1p e16.8 , 2 x , i 3 ) ", 7302.0, int32_t{5}), "  7.30200000E+03    5");
  // format() returns a single string, so the record break made by the slash shows as a newline.
  EXPECT_EQ(format("(i3 / i3)", int32_t{1}, int32_t{2}), "  1\n  2");
}

TEST(FormatWrite, MalformedFormatsReturnAStatus) {
  const char* const bad[] = {
      "",        "I5",     "(I5",    "(I5))",  "((I5)",   "(I5,)",     "(,I5)",
      "(I)",     "(F8)",   "(E12.)", "(Q5)",   "(I5 2X)", "(0I5)",     "(2000000000I5)",
      "(P)",     "(T0)",   "(TL)",   "('abc)", "(3'x')",  "(E12.4E0)", "(A0)",
      "(5H ab)", "(I5) x", "(B)",    "(-2I5)", "(I5.6)",  "(3:)",      "(F1000000.2)",
  };
  // One plain integer is enough here, because the texts are expected to fail as formats whatever
  // the item is.
  const int32_t v = 1;
  for (const char* fmt : bad) {
    SCOPED_TRACE(fmt);
    const OutList list = OutListBuilder::build(v);
    std::vector<std::string> out;
    const IoStatus st = format_records(fmt, list.items, out);
    EXPECT_EQ(st.code, IOERR_FORMAT) << st.message;
    // The wording is checked as well as the code, so a type mismatch that returned the same code
    // without a position would not pass.
    EXPECT_NE(st.message.find("format error at position"), std::string::npos) << st.message;
  }
  // Nesting deeper than the parser keeps is refused, not recursed into.
  const std::string deep = std::string(100000, '(') + "I5" + std::string(100000, ')');
  Format parsed;
  EXPECT_EQ(Format::parse(deep, parsed).code, IOERR_FORMAT);
}

TEST(FormatWrite, FormatsThatCannotServeTheListFail) {
  std::vector<std::string> out;
  const double x = 1.5;
  const int32_t i = 3;
  // Items left over and no data descriptor to take them: no endless reversion.
  OutList list = OutListBuilder::build(x);
  EXPECT_EQ(format_records("('x',2X)", list.items, out).code, IOERR_FORMAT);
  // Descriptor and item types that do not match.
  EXPECT_EQ(format_records("(I5)", list.items, out).code, IOERR_FORMAT);
  // Now an integer item, to try the mismatch the other way round: F and A must both refuse it.
  list = OutListBuilder::build(i);
  EXPECT_EQ(format_records("(F8.2)", list.items, out).code, IOERR_FORMAT);
  EXPECT_EQ(format_records("(A)", list.items, out).code, IOERR_FORMAT);
  // Repeats that only move the position end with a status, not a hang.
  EXPECT_NE(format_records("(1000000000(1000000000(T1)),I2)", list.items, out).code, IOSTAT_OK);
  // Asks for 1000000000 * 100000 = 10^14 columns before I2 is reached, so the limit on record
  // length has to act while positions are still being skipped.
  EXPECT_EQ(format_records("(1000000000(100000X),I2)", list.items, out).code,
            IOERR_RECORD_TOO_LONG);
  // Reversion into a group without a data descriptor would repeat it forever;
  // records ended by slashes alone are bounded like other idle output.
  OutList two = OutListBuilder::build(i, i);
  // I2 takes the first item; the second would revert to ('xxx'), which can never consume it.
  EXPECT_EQ(format_records("(I2,('xxx'))", two.items, out).code, IOERR_FORMAT);
  // Here and in the next check any failure status will do; what matters is that the call returns
  // and does not report success.
  EXPECT_NE(format_records("(1000000000(1000/0X),I2)", two.items, out).code, IOSTAT_OK);
  EXPECT_NE(format_records("(100000000/,I2)", two.items, out).code, IOSTAT_OK);
}

TEST(FormatWrite, ParsedFormatAndCacheAgree) {
  Format parsed;
  ASSERT_TRUE(Format::parse("(1PE16.8)", parsed).ok());
  Format copy = parsed;  // copies stay usable after the original goes
  // Overwriting the original drops its hold on the parsed program, so the check below reads it
  // through the copy alone.
  parsed = Format();
  EXPECT_EQ(copy.program().nodes.size(), 2u);  // P and E
}

TEST(FormatWrite, ThreadsShareTheCacheSafely) {
  // Each thread formats its own texts (new cache entries) and a shared one.
  std::vector<std::thread> threads;
  // Each thread writes only its own element. These are separate bool objects, so no lock is
  // needed; a std::vector<bool> would pack them into shared words and make the writes race.
  std::array<bool, 8> ok{};
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop goes on changing it; ok by reference, because it
    // outlives the threads joined below.
    threads.emplace_back([t, &ok] {
      bool good = true;
      for (int k = 0; k < 2000; ++k) {
        // Widths run from 3 to 42. With t = 0 and k = 1000 the format is (I3), too narrow for four
        // digits, but an overflowing field is filled with asterisks to its full width. That is why
        // only the length of the result is checked.
        const std::string fmt = "(I" + std::to_string(3 + (k + t) % 40) + ")";
        const std::string shared = format("(1PE16.8)", 7302.0);
        const std::string own = format(fmt, int32_t{k});
        good = good && shared == "  7.30200000E+03" &&
               own.size() == static_cast<size_t>(3 + (k + t) % 40);
      }
      ok[t] = good;
    });
  }
  // The join must precede the checks: it makes the threads' writes to ok visible here.
  for (auto& th : threads) th.join();
  for (bool b : ok) EXPECT_TRUE(b);
}

}  // namespace
}  // namespace tavik::rt
