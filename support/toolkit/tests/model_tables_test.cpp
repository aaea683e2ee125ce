// The small services of model access that need no loaded model: interface
// file names, the occurrence look-up, the current transformation applied to
// a point and the option word.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "runtime/format.hpp"
#include "runtime/units.hpp"
#include "support/toolkit/model_access.hpp"
#include "support/toolkit/model_loading.hpp"
#include "support/toolkit/tests/toolkit_test_support.hpp"

namespace tavik::support {
namespace {

TEST(ModelTables, InterfaceFileNames) {
  struct Case {
    int32_t i, n;
    size_t room;
    const char* name;
    int32_t ierr;
  };
  for (const Case c :
       {Case{1, 5, 0, "R5", 0}, Case{3, 5, 0, "R5H3", 0}, Case{12, 7304, 8, "R7304H12", 0},
        Case{12, 7304, 7, "H12    ", 0}, Case{123456789, 7304, 7, "", -1}, Case{0, 5, 0, "", -2},
        Case{2, 0, 0, "", -3}}) {
    SCOPED_TRACE(::testing::Message() << "I = " << c.i << ", N = " << c.n);
    std::string name(c.room, ' ');
    int32_t ierr = 9;
    QIFRNM(c.i, c.n, name, ierr);
    EXPECT_EQ(ierr, c.ierr);
    if (c.ierr == 0) {
      EXPECT_EQ(name, c.name);
    }
  }
}

TEST(ModelTables, OccurrenceLookUpAndThePointTransformation) {
  const std::array<int32_t, 4> list{1001, 1002, 2001, 1003};
  EXPECT_EQ(INDFND(2001, list, 4), 3);
  EXPECT_EQ(INDFND(1003, list, 3), -1);  // only the first N entries count
  EXPECT_EQ(INDFND(9, list, 0), -1);
  geomod = GEOMOD{};
  // A mirror in y followed by a shift (1, 2, 3): exact in single precision.
  geomod.TCUR = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
  std::array<float, 3> xyz{4, 5, 6};
  GEOXPT(xyz);
  EXPECT_EQ(xyz, (std::array<float, 3>{5, -3, 9}));
  geomod = GEOMOD{};
}

using OptionWord = toolkit_testing::ToolkitTest;

TEST_F(OptionWord, StartsAtOneKeepsWhatIsPutAndRefusesOtherWords) {
  int32_t v = 0;
  GEOLLC("GET", v);
  EXPECT_EQ(v, 1);
  v = 7;
  GEOLLC("PUT", v);
  v = 0;
  GEOLLC("GET", v);
  EXPECT_EQ(v, 7);
  GEOLLC("SET", v);
  EXPECT_TRUE(log_has("GEOLLC called with illegal value of COPT: SET")) << log_text();
}

}  // namespace
}  // namespace tavik::support

namespace tavik::support {
namespace {

using FormProbe = toolkit_testing::ToolkitTest;

TEST_F(FormProbe, ACardFileAskedForUnformattedIsReadFormattedWithTheTwoLineNotice) {
  testing::write_file(
      "L7.FEM",
      rt::format("(A8,1P,4E16.8)", std::string_view("IDENT   "), 1.0f, 7.0f, 0.0f, 0.0f) + "\n");
  std::string form = "UNFORMATTED", fullname;
  int32_t iostat = 9;
  QIFOPN("", "L", 7, form, 31, 1, fullname, iostat);
  EXPECT_EQ(iostat, 0);
  EXPECT_EQ(form, "FORMATTED");
  EXPECT_TRUE(log_has("L7.FEM is not a UNFORMATTED file.")) << log_text();
  EXPECT_TRUE(log_has("Trying FORMATTED read instead.")) << log_text();
  // The unit is left at the first card.
  std::string name(8, ' ');
  float v[4];
  EXPECT_TRUE(rt::read_fmt(31, "(A8,4E16.8)", name, v[0], v[1], v[2], v[3]).ok());
  EXPECT_EQ(name, "IDENT   ");
  EXPECT_EQ(v[1], 7.0f);

  form = "FORMATTED";
  QIFOPN("", "L", 8, form, 32, 1, fullname, iostat);  // no such file
  EXPECT_NE(iostat, 0);
}

}  // namespace
}  // namespace tavik::support
