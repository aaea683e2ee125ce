// The card layout of interface files against its worked example and
// against GNU Fortran's own output of the same edit descriptors.

#include <fstream>
#include <sstream>

#include "results_test_support.hpp"
#include "support/results/pointer_tables.hpp"

namespace tavik::support {
namespace {

using namespace results_testing;

// Writes and reads through the results layer on files in the test's own path, one record at a
// time.
class CardLayout : public ResultsTest {
 protected:
  // Puts one record on a formatted file and returns the file's lines. The file is closed before it
  // is read, so that the card is complete on disk.
  std::vector<std::string> written(const std::string& name, const std::vector<float>& rec,
                                   int32_t width) {
    open_output_file(path("card.FEM"), false, width);
    EXPECT_EQ(put(name, rec), 0) << messages();
    close_output_file();
    return testing::read_lines(path("card.FEM"));
  }
  // Returns the first record with its name, flag and words. A negative count gives an empty record
  // instead of a reversed range.
  Record read_first(const std::string& file, bool unformatted, int32_t lenrec = 1028) {
    open_input_file(file, unformatted);
    Record r;
    std::vector<float> rec(static_cast<size_t>(lenrec));
    int32_t nwr = 0;
    GREC73(r.name, nwr, rec, lenrec, r.flag);
    r.words.assign(rec.begin(), rec.begin() + std::max(nwr, 0));
    close_input_file();
    return r;
  }
};

// The first word of each record is its length, itself included. GCOORD and GNODE leave it off the
// card, so a length of 5 prints four values, while HIERARCH prints it as 10. The IEND card looks
// the same at both widths. At width 24 the value 0.1f shows the digits of the single-precision
// number, 1.0000000149011612E-01.
TEST_F(CardLayout, WorkedExamplesLineForLine) {
  struct Case {
    std::string name;
    std::vector<float> rec;
    int32_t width;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"GCOORD",
       {5, 17, 1.5f, -2.25f, 0},
       16,
       {"GCOORD    1.70000000E+01  1.50000000E+00 -2.25000000E+00  0.00000000E+00"}},
      {"GCOORD",
       {5, 17, 1.5f, -2.25f, 0},
       24,
       {"GCOORD    1.7000000000000000E+01  1.5000000000000000E+00 -2.2500000000000000E+00"
        "  0.0000000000000000E+00"}},
      {"GNODE",
       {8, 1, 1, 24, 11, 12, 13, 14},
       16,
       {"GNODE     1.00000000E+00  1.00000000E+00  2.40000000E+01  1.10000000E+01",
        "          1.20000000E+01  1.30000000E+01  1.40000000E+01"}},
      {"HIERARCH",
       {10, 1, 2, 3, 4, 5, 6, 7, 8, 9},
       16,
       {"HIERARCH  1.00000000E+01  1.00000000E+00  2.00000000E+00  3.00000000E+00",
        "          4.00000000E+00  5.00000000E+00  6.00000000E+00  7.00000000E+00",
        "          8.00000000E+00  9.00000000E+00"}},
      {"IEND",
       {1, 0, 0, 0},
       16,
       {"IEND                1.00            0.00            0.00            0.00"}},
      {"IEND",
       {1, 0, 0, 0},
       24,
       {"IEND                1.00            0.00            0.00            0.00"}},
      {"GCOORD", {2, 0.1f}, 24, {"GCOORD    1.0000000149011612E-01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " at width " + std::to_string(c.width));
    EXPECT_EQ(written(c.name, c.rec, c.width), c.lines);
  }
}

// A negative first value marks a pointer table card. For code 22 with extents 50 and 4 the card
// reads -4, 22, 50, 4.
TEST_F(CardLayout, PointerTableCardsOnCardFiles) {
  struct Case {
    const char* name;
    int32_t code;
    std::vector<int32_t> extents;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      // A predefined single-precision group needs no card.
      {"GCOORD", 21, {100}, {}},
      {"MYGROUP",
       22,
       {50, 4},
       {"MYGROUP  -4.00000000E+00  2.20000000E+01  5.00000000E+01  4.00000000E+00"}},
      // Double precision: -n, the whole code, the extents, 24.16, then the
      // width card, and the file goes on at width 24.
      {"DPGROUP",
       221,
       {7},
       {"DPGROUP  -4.00000000E+00  2.21000000E+02  7.00000000E+00  2.41599998E+01",
        "FORMAT24            2.00           24.16            0.00            0.00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_output_file(path("t.FEM"), false);
    int32_t flag = 0;
    PTAB73(c.name, c.extents, c.code, flag);
    EXPECT_EQ(flag, 0);
    // Read while the file is still open, since the width belongs to the current output slot.
    const int32_t width =
        results_layer.slots.WIDTH[static_cast<size_t>(results_layer.slots.ISLOUT)];
    close_output_file();
    EXPECT_EQ(testing::read_lines(path("t.FEM")), c.lines);
    // The double-precision code 221 switches the file to width 24; codes 21 and 22 leave it at 16.
    EXPECT_EQ(width, c.code >= 200 ? 24 : 16);
  }
  // On an unformatted file the predefined group gets its card too.
  open_output_file(path("t.QIU"), true);
  int32_t flag = 0;
  PTAB73("GCOORD", std::vector<int32_t>{100}, 21, flag);
  close_output_file();
  // Two 4-byte length markers around an 8-byte name and four 4-byte values: 4 + 8 + 16 + 4 = 32.
  EXPECT_EQ(testing::read_all(path("t.QIU")).size(), 32u);
}

// The record holds the name and four values, 8 + 16 = 24 bytes; the leading count 5 is not stored.
// The expected strings are built with explicit lengths because they contain zero bytes, at which a
// plain literal would end.
TEST_F(CardLayout, WorkedExampleAsAnUnformattedRecordOf24Bytes) {
  open_output_file(path("card.QIU"), true);
  ASSERT_EQ(put("GCOORD", {5, 17, 1.5f, -2.25f, 0}), 0);
  close_output_file();
  const std::string bytes = testing::read_all(path("card.QIU"));
  // The record between its two 4-byte length markers (24, little-endian).
  const std::string want =
      std::string("\x18\0\0\0", 4) + "GCOORD  " +
      std::string("\x00\x00\x88\x41\x00\x00\xC0\x3F\x00\x00\x10\xC0\x00\x00\x00\x00", 16) +
      std::string("\x18\0\0\0", 4);
  EXPECT_EQ(bytes, want);
}

// GNODE carries no count on the file, so the reader can only tell whole lines. Seven values fill
// two lines of four, and the record comes back with a length of 9 and a trailing 0. Both file
// forms must agree on this.
TEST_F(CardLayout, AnOpenEndedRecordReadsBackPaddedToWholeLines) {
  for (const bool unformatted : {false, true}) {
    SCOPED_TRACE(unformatted ? "unformatted" : "formatted");
    const std::string file = path(unformatted ? "o.QIU" : "o.FEM");
    open_output_file(file, unformatted);
    ASSERT_EQ(put("GNODE", {8, 1, 1, 24, 11, 12, 13, 14}), 0);
    close_output_file();
    const Record r = read_first(file, unformatted);
    EXPECT_EQ(r.name, "GNODE   ");
    EXPECT_EQ(r.words, (std::vector<float>{9, 1, 1, 24, 11, 12, 13, 14, 0}));
  }
}

// One case of the reference file: the four values and GNU Fortran's lines.
struct Reference {
  std::vector<float> values;
  std::string first16, continuation16, first24;
};

// Each case takes four lines of the fixture: the values, then the three expected lines. The values
// are given as hexadecimal bit patterns, so no decimal conversion can alter them before the test.
std::vector<Reference> reference_cases() {
  // card_reference.f90 in tests/data wrote these lines with gfortran.
  std::istringstream in(testing::fixture_text("card_reference.txt"));
  std::vector<Reference> out;
  std::string hex;
  while (std::getline(in, hex)) {
    Reference r;
    std::istringstream h(hex);
    std::string w;
    while (h >> w) r.values.push_back(bits(static_cast<uint32_t>(std::stoul(w, nullptr, 16))));
    std::getline(in, r.first16);
    std::getline(in, r.continuation16);
    std::getline(in, r.first24);
    out.push_back(r);
  }
  return out;
}

TEST_F(CardLayout, LinesEqualGnuFortransByteForByte) {
  const std::vector<Reference> cases = reference_cases();
  // Guards against a fixture that is missing or cut short, with which the loops below would
  // compare little or nothing.
  ASSERT_EQ(cases.size(), 120u);
  open_output_file(path("ref16.FEM"), false, 16);
  for (const Reference& c : cases) {
    // An open-ended card (the first line) and a counted one (its second
    // line holds the same four values).
    std::vector<float> open{5, c.values[0], c.values[1], c.values[2], c.values[3]};
    // The count 8 is printed on this card, so 8, 1, 2, 3 fill its first line and the case's values
    // land together on the continuation line.
    std::vector<float> counted{8, 1, 2, 3, c.values[0], c.values[1], c.values[2], c.values[3]};
    ASSERT_EQ(put("GCOORD", open), 0);
    ASSERT_EQ(put("HIERARCH", counted), 0);
  }
  close_output_file();
  open_output_file(path("ref24.FEM"), false, 24);
  for (const Reference& c : cases)
    ASSERT_EQ(put("GCOORD", {5, c.values[0], c.values[1], c.values[2], c.values[3]}), 0);
  close_output_file();
  const auto l16 = testing::read_lines(path("ref16.FEM"));
  const auto l24 = testing::read_lines(path("ref24.FEM"));
  ASSERT_EQ(l16.size(), 3 * cases.size());
  ASSERT_EQ(l24.size(), cases.size());
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE("reference case " + std::to_string(k + 1));
    EXPECT_EQ(l16[3 * k], cases[k].first16);
    EXPECT_EQ(l16[3 * k + 2], cases[k].continuation16);
    EXPECT_EQ(l24[k], cases[k].first24);
  }
}

// Reads lines made by another formatter and compares bit patterns, which also tells -0 from 0,
// something a comparison of floats would miss.
TEST_F(CardLayout, GnuFortransLinesReadBackBitForBit) {
  const std::vector<Reference> cases = reference_cases();
  // Every value through the 16-column continuation lines of one open-ended
  // card; the 24-column first lines of the cases whose first value is not
  // negative (a negative first value makes a pointer-table card).
  {
    std::ofstream f(path("gf16.FEM"));
    // One value on the first line still takes up four places in the record, so the cases start on
    // a line boundary.
    f << "GCOORD    1.00000000E+00\n";
    for (const Reference& c : cases) f << c.continuation16 << "\n";
    std::ofstream g(path("gf24.FEM"));
    g << "FORMAT24            2.00           24.16            0.00            0.00\n";
    for (const Reference& c : cases)
      if (!(c.values[0] < 0.0f)) g << c.first24 << "\n";
  }
  const Record r = read_first(path("gf16.FEM"), false, 1028);
  // The length word, four places for the first line and four for each case: 485 words for 120
  // cases, within the 1028 allowed. Value q of case k is word 5 + 4k + q.
  ASSERT_EQ(r.words.size(), 5 + 4 * cases.size()) << messages();
  for (size_t k = 0; k < cases.size(); ++k)
    for (size_t q = 0; q < 4; ++q)
      EXPECT_EQ(bits_of(r.words[5 + 4 * k + q]), bits_of(cases[k].values[q])) << "case " << k + 1;

  open_input_file(path("gf24.FEM"), false);
  std::vector<float> rec(16);
  int32_t nwr = 0, lenrec = 16, flag = 0;
  std::string name;
  GREC73(name, nwr, rec, lenrec, flag);
  // The width card is delivered as a read of its own, with its own flag, before the first data
  // card.
  ASSERT_EQ(flag, rf::FORMAT24_READ);
  for (size_t k = 0; k < cases.size(); ++k) {
    // Must skip the same cases as the writing loop above, or the cards and the cases would fall
    // out of step.
    if (cases[k].values[0] < 0.0f) continue;
    SCOPED_TRACE("reference case " + std::to_string(k + 1));
    lenrec = 16;
    GREC73(name, nwr, rec, lenrec, flag);
    // The length word and the four values of one 24-column line.
    ASSERT_EQ(nwr, 5) << messages();
    for (size_t q = 0; q < 4; ++q) EXPECT_EQ(bits_of(rec[q + 1]), bits_of(cases[k].values[q]));
  }
}

}  // namespace
}  // namespace tavik::support
