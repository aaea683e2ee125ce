#include "solve/mode_shapes.hpp"

#include <gtest/gtest.h>

#include "geometry/vec3.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using geometry::Vec3;

// A rigid rotation mode is the cross product of the unit axis with the point.
TEST(ModeShapes, RigidRotationsAreAxisCrossPoint) {
  const Vec3<float> p{1.5f, -2.0f, 0.25f};
  const Vec3<float> axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int32_t j = 4; j <= 6; ++j) {
    SCOPED_TRACE(j);
    float r[3];
    SHAPE_AT_POINT(r, j, p.x, p.y, p.z);
    const Vec3<float> want = geometry::cross(axes[j - 4], p);
    EXPECT_EQ(r[0], want.x);
    EXPECT_EQ(r[1], want.y);
    EXPECT_EQ(r[2], want.z);
  }
}

TEST(ModeShapes, TranslationsAndModeBelowOne) {
  for (int32_t j = 1; j <= 3; ++j) {
    float r[3];
    SHAPE_AT_POINT(r, j, 7.0f, 8.0f, 9.0f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r[k], k == j - 1 ? 1.0f : 0.0f);
  }
  float r[3] = {5.0f, 5.0f, 5.0f};
  SHAPE_AT_POINT(r, 0, 1.0f, 1.0f, 1.0f);
  EXPECT_EQ(r[0], 5.0f);
}

TEST(ModeShapes, FlexibleModeStopsAsNotProvided) {
  testing::TempWorkdir work("mode_shapes");
  testing::CapturedUnit listing(6, "listing");
  float r[3];
  EXPECT_EQ(testing::stop_status([&] { SHAPE_AT_POINT(r, 7, 0.0f, 0.0f, 0.0f); }), 2);
  EXPECT_TRUE(testing::any_line_has(listing.lines(), "is not provided by this build."));
}

}  // namespace
}  // namespace tavik::solve
