// The sheet-file header and the par-file table as the post-processing
// programs read them: both header layouts, a header cut short, and the
// three kinds of par-file field.

#include "support/results/run_files.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::support {
namespace {

using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

constexpr int32_t unit = 40;

bool open_text(const std::string& name, const std::string& text) {
  write_file(name, text);
  rt::OpenSpec spec;
  spec.file = name;
  spec.status = rt::FileStatus::Old;
  spec.action = rt::Action::Read;
  return rt::open_unit(unit, spec).ok();
}

TEST(RunFiles, SheetFileHeaderOfBothLayouts) {
  TempWorkdir wd("run_files_ssg");
  struct Case {
    const char* what;
    const char* text;
    bool ok;
    int32_t nsheets;
    float dx, dz, trim, heel;
    bool rotate_first;
  };
  const Case cases[] = {
      {"newer layout", "Version 2.0\nbarge\n1 A\n3\n1.5 0.0 -2.0 4.0 0.5 0.0\nT\n1 1 1 0\n", true,
       3, 1.5f, -2.0f, 0.5f, 4.0f, true},
      {"older layout with the shift along x", "old barge\n1\n2 -1.0 0.25 3.0\n", true, 2, 3.0f,
       -1.0f, 0.25f, 0.0f, false},
      {"older layout without it", "old barge\n1\n2 -1.0 0.25\n", true, 2, 0.0f, -1.0f, 0.25f, 0.0f,
       false},
      {"newer layout cut after the sheet count", "Version 2.0\nbarge\n1 A\n3\n", false, 3, 0, 0, 0,
       0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(open_text("hull.ssg", c.text));
    SheetFileHeader h;
    EXPECT_EQ(read_sheet_file_header(unit, h).ok(), c.ok);
    (void)rt::close_unit(unit);
    EXPECT_EQ(h.nsheets, c.nsheets);
    if (!c.ok) continue;
    EXPECT_EQ(h.placement.dx, c.dx);
    EXPECT_EQ(h.placement.dz, c.dz);
    EXPECT_EQ(h.placement.trim, c.trim);
    EXPECT_EQ(h.placement.heel, c.heel);
    EXPECT_EQ(h.placement.rotate_first, c.rotate_first);
    EXPECT_EQ(h.symmetry, 1);
    EXPECT_EQ(h.title.size(), 80u);
    EXPECT_TRUE(holds_placement(h));
  }
}

// A header read in full places the mesh only with a sheet count and finite
// shifts and angles.
TEST(RunFiles, HeaderWithoutAPlacement) {
  SheetFileHeader h;
  EXPECT_TRUE(holds_placement(h));
  h.nsheets = -1;
  EXPECT_FALSE(holds_placement(h));
  h.nsheets = 2;
  h.placement.trim = std::nanf("");
  EXPECT_FALSE(holds_placement(h));
  h.placement.trim = 0.0f;
  h.placement.dy = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(holds_placement(h));
}

// Columns 47-58 of the lines: a number, a blank field, a short line, a
// field of text and one of NaN; lines past the end of the file stay blank.
TEST(RunFiles, ShipParameterFields) {
  TempWorkdir wd("run_files_par");
  const std::string pad(46, '.');
  ASSERT_TRUE(open_text("hull.par", pad + "  1.2500E+01\n" + pad + "            \nshort\n" + pad +
                                        "  beam      \n" + pad + "         NaN\n"));
  std::vector<std::string> lines(8, std::string(ship_parameter_line_length, ' '));
  ASSERT_TRUE(read_ship_parameter_lines(unit, 7, lines).ok());
  (void)rt::close_unit(unit);
  EXPECT_EQ(lines[0].size(), ship_parameter_line_length);
  using F = ShipParameterField;
  const F expected[] = {F::number, F::blank, F::blank, F::not_a_number, F::not_a_number,
                        F::blank,  F::blank, F::blank, F::blank};
  for (int32_t line = 1; line <= 9; ++line) {
    SCOPED_TRACE(line);
    float v = -1.0f;
    EXPECT_EQ(ship_parameter_value(lines, line, v), expected[line - 1]);
    EXPECT_EQ(v, line == 1 ? 12.5f : -1.0f);
  }
}

}  // namespace
}  // namespace tavik::support
