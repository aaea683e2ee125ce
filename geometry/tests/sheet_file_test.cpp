/*
 * Feeds panel sheet files, taken from the data directory or built as text, to the reader and
 * checks the model, the panel arrays, the exit status and the messages that come out. Most tests
 * go through load, or load_text on top of it, which runs one read on a Fortran-style unit and
 * returns a Loaded holding all results. The reader fails in two ways: a malformed file stops the
 * run with status 2, while too many sheets or too few panels come back in model.status with the
 * run still going. The last test covers the function that turns such a status into messages and a
 * stop. Positions count the panels of a sheet plus a ring of ghosts, so n1 x n2 panels take (n1 +
 * 2) x (n2 + 2) positions.
 */
#include "geometry/sheet_file.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::CapturedUnit;
using tavik::testing::read_all;
using tavik::testing::stop_status;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

// The reader is handed an open unit, so load opens and closes this number around each read; unit 6
// is kept for the listing.
constexpr int32_t sheet_unit = 20;
const std::string data_dir = TAVIK_TEST_DATA;

// Limits well above what the text-built sheets need (5 x 5 panels take 36 nodes and 49 positions),
// so a size error appears just where a test lowers one of them.
PanelModelSizes roomy() {
  PanelModelSizes s;
  s.max_sheets = 10;
  s.nodes = 2000;
  s.positions = 2000;
  return s;
}

// A stop of -1 means the read returned normally; after a stop, model and pa hold whatever had been
// filled by then.
struct Loaded {
  SheetFileModel model;
  PANEL_ARRAYS pa;
  int32_t stop = -1;                 // exit status when the read stopped the run
  std::vector<std::string> listing;  // what unit 6 received
};

// Runs one read from open to close. The arrays are sized first because the reader checks the
// file's nodes and positions against those sizes.
Loaded load(const std::string& file, SheetReadOptions opt = {}, PanelModelSizes sizes = roomy()) {
  Loaded r;
  size_panel_arrays(r.pa, sizes);
  const TempWorkdir wd("geometry");
  const auto& dir = wd.dir();
  CapturedUnit listing(6, dir / "listing.txt");
  rt::OpenSpec open_spec;
  open_spec.file = file;
  open_spec.status = rt::FileStatus::Old;
  open_spec.action = rt::Action::Read;
  EXPECT_TRUE(rt::open_unit(sheet_unit, open_spec).ok());
  // stop_status hands the exit status back as a value, so control returns here even after a stop
  // and the unit can be closed before a test's next load opens it again.
  r.stop = stop_status([&] { read_sheet_file(opt, sheet_unit, r.model, r.pa); });
  (void)rt::close_unit(sheet_unit);
  r.listing = listing.lines();
  return r;
}

// Writes the text to a file and reads it with load; wd stays in scope until load has returned, so
// the file is there for the whole read.
Loaded load_text(const std::string& text, SheetReadOptions opt = {},
                 PanelModelSizes sizes = roomy()) {
  const TempWorkdir wd("geometry_text");
  // BadFilesStopWithFileAndLine looks for this file name in the listing, so the two must change
  // together.
  const auto file = wd.dir() / "tavik_geometry_sheet.ssg";
  write_file(file, text);
  return load(file.string(), opt, sizes);
}

// A flat sheet of n1 x n2 unit panels at height z, x from x0, normal up.
std::string flat_sheet(int n1, int n2, int kp, int mp, float x0 = 0, float z = -1) {
  // One line of counts and kinds, then (n1 + 1) x (n2 + 1) nodes, one per line with the first
  // direction running fastest. The default z of -1 keeps the sheet off the waterline z = 0.
  std::ostringstream s;
  s << "  " << n1 << "  " << n2 << "  " << kp << "  " << mp << "\n";
  for (int j = 0; j <= n2; ++j)
    for (int i = 0; i <= n1; ++i) s << "  " << x0 + i << "  " << j << "  " << z << "\n";
  return s.str();
}

std::string current_header(int nsheet, const std::string& first_line = "Version 2.0") {
  return first_line + "\nmodel title\n  0   'o'\n  " + std::to_string(nsheet) +
         "\n  0. 0. 0. 0. 0. 0.\n F\n";
}

// Both free-surface sheets of 2 x 1 panels, read with ALENGTH = 2: file
// lengths are halved, angles turned to radians with pi = 3.1415925.
TEST(ReadSheetFile, CurrentLayoutFillsModelAndDerivesGeometry) {
  SheetReadOptions opt;
  opt.ALENGTH = 2.0f;
  const Loaded r = load(data_dir + "/two_sheets.ssg", opt);
  ASSERT_EQ(r.stop, -1);
  const SheetFileModel& m = r.model;
  EXPECT_EQ(m.status, 0);
  EXPECT_EQ(m.title, rt::fixed("two free-surface sheets side by side", 200));
  EXPECT_EQ(m.symmetry, 1);
  EXPECT_EQ(m.marker, "o");
  EXPECT_EQ(m.nsheet, 2);
  // Each sheet of 2 x 1 panels takes 4 x 3 = 12 positions with its ghosts, and there are two
  // sheets.
  EXPECT_EQ(m.npositions, 24);
  EXPECT_EQ(m.DX, 5.0f);
  EXPECT_EQ(m.DY, -1.0f);
  EXPECT_EQ(m.DZ, 0.5f);
  EXPECT_EQ(m.HEEL, 3.1415925f);  // not the single-precision pi 3.1415927
  EXPECT_NE(m.HEEL, std::numbers::pi_v<float>);
  // Compared exactly, so the reader has to round as this single-precision expression does,
  // multiplying before dividing.
  EXPECT_EQ(m.TRIM, 90.0f * 3.1415925f / 180.0f);
  EXPECT_EQ(m.ROTZ, -45.0f * 3.1415925f / 180.0f);
  EXPECT_TRUE(m.ROTATE_FIRST);
  EXPECT_EQ(m.few_panels_warning, 1);
  // The limits start at these extreme values with reversed signs, so finding them unchanged shows
  // that no corner was counted.
  EXPECT_EQ(m.xwl_max, -1.0e15f);  // free-surface sheets never contribute
  EXPECT_EQ(m.xwl_min, 1.0e15f);

  const PANEL_ARRAYS& pa = r.pa;
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(pa.NP1(k), 4);
    EXPECT_EQ(pa.NP2(k), 3);
    EXPECT_EQ(pa.NP(k), 12);
    EXPECT_EQ(pa.KP(k), 3);
    EXPECT_EQ(pa.MP(k), 0);
  }
  // Node 3 of sheet 2 is (8, 0, 0) / 2; nodes of sheet 2 follow the 6 of sheet 1.
  EXPECT_EQ(pa.sheet_nodes(1, 9), 4.0f);
  // Panel (3, 2) of sheet 1 (position 7): corners (2,1), (2,0), (1,0), (1,1).
  const float corners7[12] = {2, 2, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0};
  // The twelve values are grouped by coordinate: four x, four y, then four z, in the corner order
  // given above.
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(pa.panel_corners(k, 7), corners7[k - 1]) << k;
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(pa.panel_corners(k, 5), 0.0f);  // ghost

  // Kutta records stored at their positions.
  EXPECT_EQ(m.n_kutta, 2);
  // Column 14 holds the six fields that follow the position in the record: hull sheet, edge code,
  // two hull positions and two column codes.
  const int32_t k14[6] = {2, 4, 7, 7, 1, 1};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(pa.kutta_table(k, 14), k14[k - 1]);
  EXPECT_EQ(pa.kutta_table(1, 20), 1);
  // Sheet numbers start at 1, so a 0 in the first row marks a position without a Kutta record.
  for (int32_t l = 1; l <= 24; ++l)
    if (l != 14 && l != 20) {
      EXPECT_EQ(pa.kutta_table(1, l), 0) << l;
    }

  // Geometry of a real panel and a ghost.
  EXPECT_EQ(pa.indom(7), 1);
  // Halved, position 7 is the unit square with x from 1 to 2 and y from 0 to 1, hence the centre
  // (1.5, 0.5) and the area 1.
  EXPECT_FLOAT_EQ(pa.xct(1, 7), 1.5f);
  EXPECT_FLOAT_EQ(pa.xct(2, 7), 0.5f);
  EXPECT_FLOAT_EQ(pa.panel_moments(1, 7), 1.0f);
  EXPECT_FLOAT_EQ(pa.mode_normal(3, 7), 1.0f);
  // Ghost position 5 has length 1 although its normal is zero.
  EXPECT_EQ(pa.length_i(5), 1.0f);
  EXPECT_EQ(pa.mode_normal(3, 5), 0.0f);

  // Each real panel's inverse Jacobians invert their matrices; one real panel
  // across a sheet takes zero ghost values into the one-sided difference.
  for (int32_t l : {6, 7, 18, 19}) {
    SCOPED_TRACE(l);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        float s = 0;
        for (int k = 1; k <= 3; ++k)
          s += pa.panel_jacobian(i, k, l) * pa.panel_jacobian_inv(k, j, l);
        EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 4 * std::numeric_limits<float>::epsilon());
      }
  }
  // Position 18, panel (2, 2) of sheet 2: d(xct)/db = -3/2 xct (ghosts zero),
  // d(xct)/da = (-3 c(2) + 4 c(3) - c(4)) / 2 with c(4) a ghost.
  const float da[3] = {(-3 * 2.5f + 4 * 3.5f) / 2, (-3 * 0.5f + 4 * 0.5f) / 2, 0};
  // The halved panel centres of sheet 2 are x = 2.5 and 3.5 at y = 0.5, so da is (3.25, 0.25, 0)
  // and this row is (-3.75, -0.75, 0). With the normal as third row the matrix has determinant
  // -1.5 and can be inverted.
  const float db[3] = {-1.5f * 2.5f, -1.5f * 0.5f, 0};
  const float nrm[3] = {0, 0, 1};
  const float* rows[3] = {da, db, nrm};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float s = 0;
      for (int k = 1; k <= 3; ++k) s += rows[i - 1][k - 1] * pa.centroid_jacobian_inv(k, j, 18);
      EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 8 * std::numeric_limits<float>::epsilon()) << i << j;
    }
}

// Old layout, half box; the file ends right after its last node.
TEST(ReadSheetFile, OldLayoutWithoutKuttaBlock) {
  const Loaded r = load(data_dir + "/box_barge_half_old.ssg");
  ASSERT_EQ(r.stop, -1);
  const SheetFileModel& m = r.model;
  EXPECT_EQ(m.status, 0);
  EXPECT_EQ(rt::trim(m.title), "box barge, starboard half");
  EXPECT_EQ(m.symmetry, 1);
  EXPECT_EQ(m.nsheet, 4);
  // The old header carries no DY, HEEL or rotation flag, so these must come out as zero and false.
  EXPECT_EQ(m.DY, 0.0f);
  EXPECT_EQ(m.HEEL, 0.0f);
  EXPECT_FALSE(m.ROTATE_FIRST);
  EXPECT_EQ(m.n_kutta, 0);
  for (int32_t l = 1; l <= m.npositions; ++l) ASSERT_EQ(r.pa.kutta_table(1, l), 0);
  // Hull corners on z = 0 span the barge length.
  EXPECT_EQ(m.xwl_max, 5.0f);
  EXPECT_EQ(m.xwl_min, -5.0f);
}

TEST(ReadSheetFile, OldLayoutReadsCountDzTrimDx) {
  const std::string text =
      "an old title\n  0   'o'\n  1  -0.5  180.0  3.0\n" + flat_sheet(5, 5, 2, 1);
  const Loaded r = load_text(text, {2.0f, false});
  ASSERT_EQ(r.stop, -1);
  EXPECT_EQ(r.model.nsheet, 1);
  EXPECT_EQ(r.model.DZ, -0.25f);
  EXPECT_EQ(r.model.TRIM, 3.1415925f);
  EXPECT_EQ(r.model.DX, 1.5f);
}

// Characters 1-7 "Version" and 9-11 "2.0" select the current layout; any
// other first line is an old-layout title, and the current header after it
// then fails to read as a symmetry flag (line 2).
TEST(ReadSheetFile, LayoutRecognition) {
  struct Case {
    const char* first_line;
    bool current;
  } cases[] = {{"Version 2.0", true},      {"Version-2.0", true},
               {"Version 2.0 beta", true}, {"VersionX2.0", true},
               {"version 2.0", false},     {"Version 2.1", false},
               {"Version 3.0", false},     {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first_line);
    const Loaded r = load_text(current_header(1, c.first_line) + flat_sheet(5, 5, 2, 1));
    if (c.current) {
      EXPECT_EQ(r.stop, -1);
      EXPECT_EQ(rt::trim(r.model.title), "model title");
      EXPECT_EQ(r.model.nsheet, 1);
    } else {
      EXPECT_EQ(r.stop, 2);
      EXPECT_TRUE(any_line_has(r.listing, "(line 2)"));
    }
  }
}

// Bad files stop the run with the error status and ERROR lines that name the
// file and the line where reading failed; none overruns the arrays.
TEST(ReadSheetFile, BadFilesStopWithFileAndLine) {
  const std::string good = read_all(data_dir + "/two_sheets.ssg");
  auto replace = [&](const std::string& from, const std::string& to) {
    std::string t = good;
    // Only the first match is replaced, so the search strings carry enough neighbouring text to
    // hit the intended field. A string missing from the data file makes replace throw instead of
    // testing an unchanged file.
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  auto cut_after_lines = [&](int n) {
    size_t p = 0;
    // Each pass moves p just beyond the next newline, so the first n lines are kept whole. n must
    // not exceed the file's line count, or npos + 1 wraps to 0 and the search starts over.
    for (int i = 0; i < n; ++i) p = good.find('\n', p) + 1;
    return good.substr(0, p);
  };
  PanelModelSizes small = roomy();
  // The 12 positions of sheet 1 still fit; the limit is crossed when sheet 2 brings the total to
  // 24. The node limit below works the same way with 6 and 12.
  small.positions = 20;  // the file needs 24
  PanelModelSizes few_nodes = roomy();
  few_nodes.nodes = 10;  // the file has 12
  struct Case {
    const char* what;
    std::string text;
    PanelModelSizes sizes;
    std::string message;
  } cases[] = {
      {"empty file", "", roomy(), "the file is empty"},
      {"truncated in the nodes", cut_after_lines(10), roomy(),
       "ends before node 4 of sheet 1 (after line 10)"},
      {"truncated in the Kutta records", cut_after_lines(22), roomy(),
       "ends before Kutta record 2 (after line 22)"},
      {"non-numeric node", replace("2.000000E+00    2.000000E+00", "2.0000x0E+00    2.000000E+00"),
       roomy(), "node 5 of sheet 1 (line 12)"},
      {"non-numeric sheet count", replace("  2\n  10.0", "  two\n  10.0"), roomy(),
       "the number of sheets (line 4)"},
      {"negative panel count", replace("      2      1  3   0", "     -2      1  3   0"), roomy(),
       "negative panel count -2 x 1 of sheet 1 (line 7)"},
      {"negative sheet count", replace("  2\n  10.0", "  -1\n  10.0"), roomy(),
       "negative number of sheets -1"},
      {"negative Kutta count", replace("   2\n      14", "  -2\n      14"), roomy(),
       "negative number of Kutta records -2"},
      {"Kutta position 0", replace("      14  2", "       0  2"), roomy(), "names position 0"},
      {"Kutta position beyond the table", replace("      20  1", "      25  1"), roomy(),
       "names position 25, outside 1 .. 24"},
      // Every field of a Kutta record lies inside the model read so far.
      {"Kutta hull sheet 0", replace("      14  2  4", "      14  0  4"), roomy(),
       "Kutta record 1 names hull sheet 0, outside 1 .. 2 (line 22)."},
      {"Kutta hull sheet beyond the file", replace("      20  1  4", "      20  3  4"), roomy(),
       "Kutta record 2 names hull sheet 3, outside 1 .. 2 (line 23)."},
      {"Kutta edge code 9", replace("      14  2  4", "      14  2  9"), roomy(),
       "names edge code 9, outside 1 .. 4"},
      {"Kutta hull position beyond the table", replace("4       6       7", "4       6      99"),
       roomy(), "names hull position 99, outside 1 .. 24"},
      {"Kutta column code 0", replace("7  1  1", "7  0  1"), roomy(),
       "names column code 0, outside 1 .. 4"},
      // Numbers no mesh holds: not finite, or beyond any hull.
      {"NaN node", replace("2.000000E+00    2.000000E+00", "NaN    2.000000E+00"), roomy(),
       "cannot read node 5 of sheet 1 (line 12)."},
      {"infinite node", replace("4.000000E+00    0.000000E+00", "-Inf    0.000000E+00"), roomy(),
       "cannot read node 3 of sheet 1 (line 10)."},
      {"node beyond any hull", replace("2.000000E+00    2.000000E+00", "2.000000E+00    3.0E+38"),
       roomy(), "node 5 of sheet 1 lies beyond 1.0E+06 m (line 12)."},
      {"infinite loading condition", replace("  10.0  -2.0", "  10.0  1e39"), roomy(),
       "cannot read the loading condition (DX, DY, DZ, HEEL, TRIM, ROTZ) (line 5)."},
      {"loading condition beyond any hull", replace("  10.0  -2.0", "  1e37  -2.0"), roomy(),
       "a translation of the loading condition lies beyond 1.0E+06 m (line 5)."},
      {"symmetry flag 2", replace("  1   'o'", "  2   'o'"), roomy(),
       "symmetry flag 2 is neither 0 (whole body) nor 1 (half body mirrored in y = 0) (line 3)."},
      {"symmetry flag -1", replace("  1   'o'", " -1   'o'"), roomy(),
       "symmetry flag -1 is neither"},
      {"more positions than sized", good, small, "more than the panel model holds (20)"},
      {"more nodes than sized", good, few_nodes, "more than the panel model holds (10)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Loaded r = load_text(c.text, {2.0f, false}, c.sizes);
    EXPECT_EQ(r.stop, 2);
    // Must be fatal, since the next check indexes the first line.
    ASSERT_FALSE(r.listing.empty());
    EXPECT_EQ(r.listing[0], " ERROR: Error detected in read_sheet_file:");
    EXPECT_TRUE(any_line_has(r.listing, "tavik_geometry_sheet.ssg"));
    EXPECT_TRUE(any_line_has(r.listing, c.message)) << ::testing::PrintToString(r.listing);
  }
}

// A hull sheet with fewer than 5 panels in either direction gives status 4, a free-surface sheet
// only the warning. The case with three sheets has nothing after its header and still returns
// normally, so the count is checked before any sheet is read.
TEST(ReadSheetFile, SheetCountAndPanelCountStatuses) {
  PanelModelSizes two = roomy();
  two.max_sheets = 2;
  struct Case {
    const char* what;
    std::string text;
    int32_t status;
    int32_t warning;
  } cases[] = {
      {"sheets equal to the maximum",
       current_header(2) + flat_sheet(5, 5, 2, 1) + flat_sheet(5, 5, 3, 0, 10), 0, 0},
      {"one sheet more than the maximum", current_header(3), 1, 0},
      {"hull sheet of 4 x 10 panels", current_header(1) + flat_sheet(4, 10, 2, 1), 4, 0},
      {"hull sheet of 10 x 4 panels", current_header(1) + flat_sheet(10, 4, 2, 1), 4, 0},
      {"free-surface sheet of 4 x 10 panels", current_header(1) + flat_sheet(4, 10, 3, 0, 0, 0), 0,
       1},
      {"no sheets", current_header(0), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Loaded r = load_text(c.text, {}, two);
    // These conditions do not stop the read; the caller learns of them from model.status.
    EXPECT_EQ(r.stop, -1);
    EXPECT_EQ(r.model.status, c.status);
    EXPECT_EQ(r.model.few_panels_warning, c.warning);
  }
  EXPECT_EQ(load_text(current_header(0)).model.npositions, 0);
}

// The second read option decides whether a hull sheet (kind 2) of sub-kind 0 is turned into
// sub-kind 2, which also lets its corners count for the waterline.
TEST(ReadSheetFile, HullSubKindZeroJoinsBodyOnlyWhenAllowed) {
  const std::string text = current_header(1) + flat_sheet(5, 5, 2, 0);
  EXPECT_EQ(load_text(text, {1.0f, false}).pa.MP(1), 0);
  EXPECT_EQ(load_text(text, {1.0f, true}).pa.MP(1), 2);
  // Hull corners on z = 0 count for the waterline only on body sheets.
  const std::string at_waterline = current_header(1) + flat_sheet(5, 5, 2, 0, 0, 0);
  EXPECT_EQ(load_text(at_waterline, {1.0f, false}).model.xwl_max, -1.0e15f);
  EXPECT_EQ(load_text(at_waterline, {1.0f, true}).model.xwl_max, 5.0f);
}

// Both files share one model and one set of arrays. Sheets, nodes and positions add up, whereas
// title, symmetry, loading condition and Kutta records end up as the second file gives them.
TEST(OpenReadSheetFile, AppendsSecondFileWhoseHeaderAndKuttaRecordsHold) {
  const TempWorkdir wd("geometry");
  const auto& dir = wd.dir();
  const auto hull = dir / "hull.ssg", fs = dir / "fs.ssg";
  write_file(hull, current_header(1) + flat_sheet(5, 5, 2, 1, 0, 0) +
                       "   1\n       1  1  4       1       1  1  1\n");
  // Second file: its own title and loading condition, one small hull sheet of
  // sub-kind 0 (kept as read, only warned about) and a Kutta record.
  write_file(fs, "Version 2.0\nfree surface\n  1   'o'\n  1\n  4. 0. 0. 0. 0. 0.\n T\n" +
                     flat_sheet(3, 6, 2, 0, 20) + "   1\n      60  1  4      10      11  3  3\n");
  PANEL_ARRAYS pa;
  size_panel_arrays(pa, roomy());
  SheetFileModel m;
  CapturedUnit listing(6, dir / "listing.txt");
  const int32_t stop = stop_status([&] {
    // Takes the unit number and two paths rather than an open unit; the function opens the files
    // itself, and the last check makes sure that it leaves the unit closed.
    open_read_sheet_file({2.0f, true}, sheet_unit, hull.string(), fs.string(), m, pa);
  });
  ASSERT_EQ(stop, -1) << ::testing::PrintToString(listing.lines());
  EXPECT_EQ(m.status, 0);
  EXPECT_EQ(m.nsheet, 2);
  // 5 x 5 panels give 7 x 7 positions and 3 x 6 panels give 5 x 8, so the second sheet covers
  // positions 50 to 89, and Kutta position 60 lies in it.
  EXPECT_EQ(m.npositions, 49 + 40);
  EXPECT_EQ(rt::trim(m.title), "free surface");
  EXPECT_EQ(m.symmetry, 1);
  EXPECT_EQ(m.DX, 2.0f);
  EXPECT_TRUE(m.ROTATE_FIRST);
  EXPECT_EQ(m.few_panels_warning, 1);
  // Sub-kind 0 stays 0 here even though the option that converts it in a first file is set.
  EXPECT_EQ(pa.MP(2), 0);
  EXPECT_EQ(m.xwl_max, 2.5f);  // first file only, halved
  EXPECT_EQ(m.n_kutta, 1);
  // The first file's record at position 1 has been cleared, not merely left out of the count.
  EXPECT_EQ(pa.kutta_table(1, 1), 0);
  EXPECT_EQ(pa.kutta_table(3, 60), 10);
  // Nodes of the second file are scaled like the first.
  EXPECT_EQ(pa.sheet_nodes(1, 37), 10.0f);
  EXPECT_FALSE(rt::is_open(sheet_unit));
}

// Statuses 1 to 4 stop the run with 2 after their message; a warning alone prints and lets the run
// go on.
TEST(ReportSheetFileStatus, MessagesOfEachStatus) {
  const TempWorkdir wd("geometry");
  const auto& dir = wd.dir();
  struct Case {
    int32_t status, warning, stop;
    const char* first;
  } cases[] = {{1, 0, 2, " ERROR: Too many spline sheets."},
               {2, 0, 2, " ERROR: Too many panels."},
               {3, 0, 2, " ERROR: Too many nodes in first direction."},
               {4, 0, 2, " ERROR: Too few elements on some wet patches."},
               {0, 1, -1, " WARNING: Too few elements on some free surface patches."},
               // The warning is not lost to a status stop: it comes first.
               {1, 1, 2, " WARNING: Too few elements on some free surface patches."},
               {4, 1, 2, " WARNING: Too few elements on some free surface patches."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    CapturedUnit out(31, dir / "messages.txt");
    // The report is driven by the two fields set here; the rest of the model keeps its defaults.
    SheetFileModel m;
    m.status = c.status;
    m.few_panels_warning = c.warning;
    EXPECT_EQ(stop_status([&] { report_sheet_file_status(31, m); }), c.stop);
    const auto lines = out.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.first);
    if (c.status == 4 && c.warning == 0) {
      EXPECT_EQ(lines.size(), 4u);
    }
    // With both set, the first line is the warning, so the error is looked for anywhere in the
    // output by the prefix that the four error messages share.
    if (c.status != 0 && c.warning != 0) {
      EXPECT_TRUE(any_line_has(lines, " ERROR: Too ")) << ::testing::PrintToString(lines);
    }
  }
}

}  // namespace
}  // namespace tavik::geometry
