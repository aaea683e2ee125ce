// Cards written straight onto interface files (WRTCRD, WRDATE) and the body
// data both frequency- and time-domain interface files carry, read back
// through the data-group layer.

#include "support/results/interface_cards.hpp"

#include <cmath>

#include "results_test_support.hpp"
#include "runtime/text.hpp"
#include "support/results/body_cards.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::support {
namespace {

using namespace results_testing;

// Files written by a test go back in through the layer's own GREC73, so cards put there directly
// by WRTCRD or WRDATE face the same reader as cards written with put. The writer must have closed
// the file before read_back opens it.
class InterfaceCards : public ResultsTest {
 protected:
  // Every card of a sequential file, as the layer reads them.
  std::vector<Record> read_back(const std::string& file) {
    open_input_file(file, false);
    std::vector<Record> out;
    // The bound stops a reader that never reports an end from hanging the test; a file with more
    // than 100 cards would come back cut short.
    for (int guard = 0; guard < 100; ++guard) {
      Record r;
      std::vector<float> rec(256);
      int32_t nwr = 0, lenrec = 256;
      GREC73(r.name, nwr, rec, lenrec, r.flag);
      // Positive flags tell what was handed out (a predefined group, the
      // end of the data); negative ones are failures.
      if (r.flag < 0 || r.name.rfind("ENDFILE", 0) == 0) {
        // Set only on a failure or ENDFILE. A file that ends normally at IEND leaves the earlier
        // value, which the assertions print as a diagnostic.
        last_flag_ = r.flag;
        break;
      }
      r.words.assign(rec.begin(), rec.begin() + std::max(nwr, 0));
      out.push_back(r);
      // IEND is stored before the loop ends, so the card counts expected by the tests include it,
      // whereas ENDFILE is never stored.
      if (r.name.rfind("IEND", 0) == 0) break;
    }
    close_input_file();
    return out;
  }
  int32_t last_flag_ = 0;
};

TEST_F(InterfaceCards, FormattedCardLinesAndLineCount) {
  rt::OpenSpec spec;
  spec.file = path("cards.QIF");
  spec.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(file_unit, spec).ok());
  // Starting status at 9 makes the later check for 0 prove that WRTCRD sets it.
  int32_t lino = 0, status = 9;
  const std::vector<float> five = {1.0f, -2.5f, 3.0f, 4.0f, 7302.0f};
  WRTCRD(file_unit, true, "WBODCON", five, 5, {}, lino, status);
  EXPECT_EQ(status, 0);
  const std::vector<std::string> text = {"title of the run"};
  const std::vector<float> head = {1.0f, 0.0f, 1.0f, 16.0f};
  WRTCRD(file_unit, true, "TEXT", head, 4, text, lino, status);
  EXPECT_EQ(status, 0);
  // The count runs on across calls: five values take two lines, then the TEXT card takes one line
  // plus one for its text, giving 4.
  EXPECT_EQ(lino, 4);
  ASSERT_TRUE(rt::close_unit(file_unit).ok());
  // Each line is 72 characters, an 8-character name field and four 16-character values.
  // Continuation lines leave the name blank, unused value fields are written as zeros, and the
  // 16-character title gets 56 blanks.
  const std::vector<std::string> expected = {
      "WBODCON   1.00000000E+00 -2.50000000E+00  3.00000000E+00  4.00000000E+00",
      "          7.30200000E+03  0.00000000E+00  0.00000000E+00  0.00000000E+00",
      "TEXT      1.00000000E+00  0.00000000E+00  1.00000000E+00  1.60000000E+01",
      "title of the run" + std::string(56, ' ')};
  EXPECT_EQ(testing::read_lines(path("cards.QIF")), expected);
}

TEST_F(InterfaceCards, UnformattedWallLoadTailIsOneRecord) {
  rt::OpenSpec spec;
  spec.file = path("cards.QIU");
  spec.status = rt::FileStatus::Replace;
  spec.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(file_unit, spec).ok());
  int32_t lino = 0, status = 0;
  // Nine values separate the two layouts: the formatted rule of four per line would need three
  // records, but here the five values after the first four share one.
  const std::vector<float> v = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  WRTCRD(file_unit, false, "BNWALO", v, 9, {}, lino, status);
  ASSERT_TRUE(rt::close_unit(file_unit).ok());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(lino, 2);
  // Two records framed by 4-byte markers: 8 + 4 x 4 bytes, then 5 x 4.
  const std::string bytes = testing::read_all(path("cards.QIU"));
  ASSERT_EQ(bytes.size(), (4 + 24 + 4) + (4 + 20 + 4));
  EXPECT_EQ(bytes.substr(4, 8), "BNWALO  ");
  // The first record fills bytes 0 to 31, so byte 32 starts the second record's length marker; its
  // low byte comes first on a little-endian machine.
  EXPECT_EQ(static_cast<unsigned char>(bytes[32]), 20u);
}

TEST_F(InterfaceCards, DateCardBetweenLayerCardsKeepsOrderAndReadsBack) {
  open_output_file(path("run.QIF"), false);
  EXPECT_EQ(put("IDENT", {5, 1, 1, 0, 0}), 0);
  int32_t lino = 0, status = 0;
  WRDATE(file_unit, true, "TAVIK_FOURIER", "1.0", "19-DEC-2026", lino, status);
  EXPECT_EQ(status, 0);
  // One line for the card itself and four for its text.
  EXPECT_EQ(lino, 5);
  EXPECT_EQ(put("WGLOBDEF", {4, 9.81f, 1025.0f, 0.0f}), 0);
  EXPECT_EQ(put("IEND", {4, 2, 0, 0}), 0) << messages();
  close_output_file();

  const std::vector<std::string> lines = testing::read_lines(path("run.QIF"));
  // IDENT, WGLOBDEF and IEND take one line each and DATE takes five. The leading word given to put
  // counts the words including itself and is not written, so IDENT's other four fit on one line.
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[1], "DATE      1.00000000E+00  0.00000000E+00  4.00000000E+00  7.20000000E+01");
  for (int k = 2; k < 6; ++k) {
    SCOPED_TRACE(lines[static_cast<size_t>(k)]);
    EXPECT_EQ(lines[static_cast<size_t>(k)].size(), 72u);
    EXPECT_EQ(lines[static_cast<size_t>(k)].substr(0, 8), std::string(8, ' '));
    EXPECT_EQ(lines[static_cast<size_t>(k)], rt::to_upper(lines[static_cast<size_t>(k)]));
  }
  EXPECT_EQ(lines[2].substr(8, 5), "DATE:");
  EXPECT_EQ(lines[3].substr(8, 38), "PROGRAM:  QUARN TAVIK_FOURIER VERSION:");
  EXPECT_EQ(lines[3].substr(52, 15), "1.0 19-DEC-2026");
  EXPECT_EQ(lines[5].substr(8, 5), "USER:");

  const std::vector<Record> cards = read_back(path("run.QIF"));
  ASSERT_EQ(cards.size(), 4u) << last_flag_ << messages();
  EXPECT_EQ(cards[0].name.substr(0, 5), "IDENT");
  EXPECT_EQ(cards[1].name.substr(0, 4), "DATE");
  ASSERT_GE(cards[1].words.size(), 5u);
  // Word 0 is the count, so the number of text lines, third on the card, is at index 3.
  EXPECT_EQ(cards[1].words[3], 4.0f);
  EXPECT_EQ(cards[2].name.substr(0, 8), "WGLOBDEF");
  EXPECT_EQ(cards[2].words, (std::vector<float>{4, 9.81f, 1025.0f, 0.0f}));
  EXPECT_EQ(cards[3].name.substr(0, 4), "IEND");
}

// With fewer than four lines, or lines shorter than 72, DATTXT leaves blanks of the requested
// width instead of cut-off text.
TEST_F(InterfaceCards, DateLinesStayBlankWhenFewerOrShorter) {
  std::vector<std::string> lines(3);
  DATTXT("P", "V", "D", 3, lines, 72);
  for (const std::string& l : lines) EXPECT_EQ(l, std::string(72, ' '));
  std::vector<std::string> four(4);
  DATTXT("P", "V", "D", 4, four, 60);
  for (const std::string& l : four) EXPECT_EQ(l, std::string(60, ' '));
}

// The placement matrix carries the body frame back to the sheet file's
// frame: for q = to_body_frame(p), q M (row-vector convention) + t = p,
// with either order of rotation and shift.
TEST(BodyCards, PlacementMatrixInvertsTheBodyFrame) {
  for (bool rotate_first : {false, true}) {
    SCOPED_TRACE(rotate_first ? "rotate first" : "shift first");
    const LoadingCondition lc{1.5f, -0.5f, 2.0f, 5.0f, -3.0f, 30.0f, rotate_first};
    const std::array<float, 16> m = body_placement_matrix(lc, 1.0f);
    const float p[3] = {10.0f, -2.0f, 1.0f};
    float q[3] = {p[0], p[1], p[2]};
    to_body_frame(lc, q[0], q[1], q[2]);
    for (int c = 0; c < 3; ++c) {
      const float back = q[0] * m[static_cast<size_t>(c)] + q[1] * m[static_cast<size_t>(4 + c)] +
                         q[2] * m[static_cast<size_t>(8 + c)] + m[static_cast<size_t>(12 + c)];
      EXPECT_NEAR(back, p[c], 16 * 1.2e-7 * 10.0);  // a few float eps of the 10 m coordinate
    }
    // The last column stays 0, 0, 0, 1, so the matrix only rotates and shifts; the shift sits in
    // elements 12 to 14.
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m[static_cast<size_t>(4 * c + 3)], 0.0f);
    EXPECT_EQ(m[15], 1.0f);
  }
}

TEST(BodyCards, BodyValuesScaleLikeTheirQuantities) {
  BodyParticulars b;
  b.length = 100.0f;
  b.mass = 5.0e6f;
  b.wetted_area = 3000.0f;
  b.waterplane_area = 1500.0f;
  b.volume = 5000.0f;
  b.cog = {50.0f, 0.0f, 4.0f};
  b.cob = {49.0f, 0.0f, -3.0f};
  b.mrp = {50.0f, 0.0f, 0.0f};
  const LoadingCondition lc{50.0f, 0.0f, 6.0f, 0.0f, 0.0f, 0.0f, false};
  const std::array<float, 31> v = body_card_values(1.0f, b, lc, 2.0f, 8.0f);
  const std::vector<float> head(v.begin(), v.begin() + 15);
  // Lengths grow by 2, areas by 4, and mass and volume by 8. Points are first taken relative to
  // the shift (50, 0, 6): the cob (49, 0, -3) becomes (-1, 0, -9), then (-2, 0, -18).
  EXPECT_EQ(head, (std::vector<float>{1, 200, 4.0e7f, 12000, 6000, 40000, 0, 0, -4, -2, 0, -18, 0,
                                      0, -12}));
  // The 16 matrix elements follow the 15 head values, so the shift begins at 15 + 12 = 27.
  EXPECT_EQ(v[27], 100.0f);  // the shift times SL
  EXPECT_EQ(v[29], 12.0f);
}

TEST_F(InterfaceCards, PanelCardsFromTheGeometryFile) {
  testing::write_file(path("hull.pr_geo"),
                      "2\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0.5 0.5 0\n0 0 -1\n1\n"
                      "0 0 -1\n2 0 -1\n2 1 -1\n0 1 -1\n1 0.5 -1\n0 0 -1\n2\n");
  open_output_file(path("load.QIF"), false);
  int32_t n = 0, status = 9;
  write_panel_cards(path("hull.pr_geo"), 17, 2.0f, n, status);
  EXPECT_EQ(put("IEND", {4, 2, 0, 0}), 0);
  close_output_file();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(n, 2);
  const std::vector<Record> cards = read_back(path("load.QIF"));
  ASSERT_EQ(cards.size(), 3u) << messages();
  EXPECT_EQ(cards[1].name.substr(0, 7), "W1PANEL");
  // This is the second panel, as each panel gets its own card. With scale 2 its area goes from 2
  // to 8 and its centre to (2, 1, -2), while the normal is unscaled. Corners are grouped by
  // coordinate: four x, four y, then four z.
  EXPECT_EQ(cards[1].words, (std::vector<float>{25, 1, 2, 1, 8, 2, 1, 2, 1,  -2, 0,  0, -1,
                                                0,  4, 4, 0, 0, 0, 2, 2, -2, -2, -2, -2}));

  // A geometry file that cannot be opened gives status -1 and no panels; status held 0 before this
  // call, so the -1 comes from it.
  int32_t n2 = 0;
  write_panel_cards(path("missing_geo"), 17, 1.0f, n2, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(n2, 0);
}

}  // namespace
}  // namespace tavik::support
