#include "solve/state/drag_boxes.hpp"

#include <gtest/gtest.h>

#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::any_line_has;
using testing::CapturedUnit;
using testing::stop_status;
using testing::TempWorkdir;

// Two boxes, one by components and one as a whole record; the echo lists
// the group with all 100 records and reads back to the same values.
TEST(GetNamelist, ReadsAndEchoesTheBoxes) {
  TempWorkdir work("drag");
  testing::write_file("drag.inp",
                      "! two boxes\n&DRAG_INP NDRAGBOX = 2,\n DB(1)%X_MIN = -5., DB(1)%CDX = 1.2,\n"
                      " DB(2) = 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 /\n");
  DRAG_INP d;
  {
    CapturedUnit log(123, "debug.log");
    EXPECT_EQ(stop_status([&] { get_namelist(123, "drag.inp" + std::string(192, ' '), d); }),
              testing::no_stop);
    const auto lines = log.lines();
    EXPECT_EQ(lines.at(0), " Reading namelist data from: drag.inp");
    EXPECT_TRUE(any_line_has(lines, "&DRAG_INP"));
  }
  EXPECT_EQ(d.NDRAGBOX, 2);
  EXPECT_EQ(d.DB(1).X_MIN, -5.0f);
  EXPECT_EQ(d.DB(1).CDX, 1.2f);
  EXPECT_EQ(d.DB(1).AZ, 0.0f);  // preset
  EXPECT_EQ(d.DB(2).AZ, 15.0f);
  EXPECT_EQ(d.DB(100).X_MAX, 0.0f);
  // The echo is a group the engine reads back to the same boxes.
  std::vector<std::string> echo = testing::read_lines("debug.log");
  echo.erase(echo.begin());
  DRAG_INP back;
  ASSERT_TRUE(drag_inp_namelist(back).read_lines(echo).ok());
  EXPECT_EQ(back.NDRAGBOX, 2);
  EXPECT_EQ(back.DB(2).CDY, 11.0f);
  EXPECT_EQ(back.DB(1).X_MIN, -5.0f);
}

TEST(GetNamelist, FailuresStop) {
  struct Case {
    const char* text;  // nullptr: no file
    const char* message;
  };
  const Case cases[] = {
      {"&DRAG_INP DB(101)%X_MIN = 1. /\n", "An error condition occurred during reading."},
      {"&DRAG_INP NDRAGBOX = x /\n", "An error condition occurred during reading."},
      {"&DRAG_INP DB(1) = 16*1. /\n", "An error condition occurred during reading."},
      {"no group here\n", "An end-of-file or end-of-record error condition"},
      {"&DRAG_INP DB(3)%AY = NaN /\n", "DB(3)%AY is not a finite number."},
      {nullptr, "Not able to open the drag-box file (FILE_DRAG): drag.inp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempWorkdir work("drag");
    if (c.text) testing::write_file("drag.inp", c.text);
    CapturedUnit log(123, "debug.log");
    DRAG_INP d;
    EXPECT_EQ(stop_status([&] { get_namelist(123, "drag.inp", d); }), 2);
    const auto lines = log.lines();
    EXPECT_TRUE(any_line_has(lines, "ERROR: Error detected in 'get_namelist'"));
    EXPECT_TRUE(any_line_has(lines, c.message));
  }
}

}  // namespace
}  // namespace tavik::solve
