// The particulars and point-force points a post-processing program takes
// from a solver run. The table is laid out by hand as the solver's mass-data
// report writes it (value in columns 47-58 of the lines after the sheets').
#include "input/run_description.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tavik::input {
namespace {

constexpr int32_t nsheets = 3;

// A table of nsheets + 40 lines, line l (1-based, counted after the sheets)
// holding the value l + 0.5 in columns 47-58.
std::vector<std::string> table() {
  std::vector<std::string> lines(nsheets + 40, std::string(80, ' '));
  for (int32_t l = 1; l <= 40; ++l) {
    const std::string v = std::to_string(l) + ".5";
    lines[nsheets + l - 1].replace(46 + 12 - v.size(), v.size(), v);
  }
  return lines;
}

TEST(RunParticulars, EachFieldFromItsLine) {
  RunParticulars p;
  ASSERT_EQ(read_run_particulars(table(), nsheets, false, p), 0);
  // total length line 12, beam 14, volume 16, wetted area 17, LCB 18-20,
  // waterplane area 22, mass 28, LCG 30-32.
  EXPECT_EQ(p.total_length, 12.5f);
  EXPECT_EQ(p.beam, 14.5f);
  EXPECT_EQ(p.displacement, 16.5f);
  EXPECT_EQ(p.wetted_area, 17.5f);
  EXPECT_EQ(p.LCB[0], 18.5f);
  EXPECT_EQ(p.LCB[2], 20.5f);
  EXPECT_EQ(p.waterplane_area, 22.5f);
  EXPECT_EQ(p.mass, 28.5f);
  EXPECT_EQ(p.LCG[0], 30.5f);
  EXPECT_EQ(p.LCG[2], 32.5f);
}

// A blank field is 0 or refused as the caller asks; an overflowed field is
// always refused, and the first refused field's line is named.
TEST(RunParticulars, BlankAndOverflowedFields) {
  struct Case {
    const char* field;  // written into the beam's line
    bool blank_is_zero;
    int32_t refused;  // expected table line, 0 for none
    float beam;
  };
  const Case cases[] = {{"", true, 0, 0.0f},
                        {"", false, nsheets + 14, -1.0f},
                        {"************", true, nsheets + 14, -1.0f},
                        {"NaN", false, nsheets + 14, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("field '") + c.field + "' blank_is_zero " +
                 std::to_string(c.blank_is_zero));
    std::vector<std::string> lines = table();
    std::string& l = lines[nsheets + 14 - 1];
    l.replace(46, 12, std::string(12, ' '));
    l.replace(46, std::string(c.field).size(), c.field);
    RunParticulars p;
    p.beam = -1.0f;
    EXPECT_EQ(read_run_particulars(lines, nsheets, c.blank_is_zero, p), c.refused);
    EXPECT_EQ(p.beam, c.beam);
    EXPECT_EQ(p.mass, 28.5f);  // the fields after a refused one are still read
  }
}

TEST(RunParticulars, PointForcePointsRuddersThenSides) {
  TavikInp inp;
  inp.IRUD = 2;
  inp.RUD_XR.allocate(2);
  inp.RUD_YR.allocate(2);
  inp.RUD_ZR.allocate(2);
  inp.RUD_XR(1) = -40.0f;
  inp.RUD_YR(1) = 3.0f;
  inp.RUD_ZR(1) = -2.0f;
  inp.RUD_XR(2) = -40.0f;
  inp.RUD_YR(2) = -3.0f;
  inp.RUD_ZR(2) = -2.0f;
  rt::FArray<float, 2> points;
  point_force_points(inp, points);
  ASSERT_EQ(points.extent(2), 4);
  EXPECT_EQ(points(2, 2), -3.0f);
  place_side_points(16.0f, points);
  EXPECT_EQ(points(2, 3), 8.0f);
  EXPECT_EQ(points(2, 4), -8.0f);
  EXPECT_EQ(points(1, 3), 0.0f);
  EXPECT_EQ(points(3, 4), 0.0f);

  inp.IRUD = 0;
  point_force_points(inp, points);
  ASSERT_EQ(points.extent(2), 2);
  place_side_points(10.0f, points);
  EXPECT_EQ(points(2, 1), 5.0f);
  EXPECT_EQ(points(2, 2), -5.0f);
}

}  // namespace
}  // namespace tavik::input
