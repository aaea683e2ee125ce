// Velocity coefficients: a half body with its symmetry plane and a bottom
// must give the velocities of the whole body panelled out explicitly (the
// mirrored and the bottom-image panels as panels of their own).

#include "setup/velocity_coefficients.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "influence_test_support.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "testing/test_support.hpp"

namespace tavik::setup {
namespace {

using testing::P3;
using testing::SheetGrid;

// A curved hull sheet in y > 0 below the calm water.
SheetGrid half_sheet() {
  return testing::make_sheet(4, 3, 2, 1, [](double s, double t) {
    return P3{-1.0 + 2.0 * s, 0.05 + 0.4 * t + 0.1 * s * s, -0.1 - 0.5 * t - 0.2 * s * t};
  });
}

SheetGrid mapped(const SheetGrid& g, double sy, double sz, double dz) {
  SheetGrid m = g;
  for (P3& p : m.nodes) p = P3{p.x, sy * p.y, sz * p.z + dz};
  return m;
}

TEST(GETVEL, HalfBodyWithImagesEqualsTheWholeBodyPanelledOut) {
  const double depth = 1.3;
  const SheetGrid h = half_sheet();
  // Whole body: the sheet, its mirror in y = 0, their images in z = -depth.
  SetupPanelArrays whole;
  const int32_t n1 = testing::build_model(
      {h, mapped(h, -1, 1, 0), mapped(h, 1, -1, -2 * depth), mapped(h, -1, -1, -2 * depth)}, whole);
  const int32_t nsh = n1 / 4;
  SetupPanelArrays half;
  testing::build_model({h}, half);

  const P3 points[] = {{0.3, 0.6, -0.2}, {-0.4, 0.2, -0.35}, {1.5, -0.8, -0.9}, {0.1, 0.0, -0.3}};
  for (int32_t m = 1; m <= nsh; ++m) {
    if (half.ipanel(m) == 0) continue;
    for (const P3& x : points) {
      SCOPED_TRACE(::testing::Message()
                   << "panel " << m << " at " << x.x << " " << x.y << " " << x.z);
      float V[4][3];
      setup_panel_arrays = whole;
      for (int k = 0; k < 4; ++k) {
        float e[6];
        ASSERT_EQ(velocity_record(0, x.x, x.y, x.z, m + k * nsh, -1.0f, e), 3);
        for (int i = 0; i < 3; ++i) V[k][i] = e[i];
      }
      setup_panel_arrays = half;
      // Tolerance: the mirror and image panels are evaluated in frames of
      // their own, rounded apart; near the switch distance (r^2 up to 40 A)
      // the closed form's edge sums cancel by a factor ~10, so its rounding
      // reaches ~1e-5 of the largest single-panel velocity.
      float scale = 0;
      for (auto& v : V)
        for (float c : v) scale = std::max(scale, std::fabs(c));
      const float tol = 3e-5f * scale;
      float r[6];
      // Half body, infinite depth: the pair with equal and opposite strengths.
      ASSERT_EQ(velocity_record(1, x.x, x.y, x.z, m, -1.0f, r), 6);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r[i], V[0][i] + V[1][i], tol) << "symmetric " << i;
        EXPECT_NEAR(r[3 + i], V[0][i] - V[1][i], tol) << "antisymmetric " << i;
      }
      // Half body on a bottom: the four panels.
      ASSERT_EQ(velocity_record(1, x.x, x.y, x.z, m, float(depth), r), 6);
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(r[i], V[0][i] + V[1][i] + V[2][i] + V[3][i], tol) << "symmetric " << i;
        EXPECT_NEAR(r[3 + i], V[0][i] - V[1][i] + V[2][i] - V[3][i], tol) << "antisymmetric " << i;
      }
      // Whole body on a bottom: the panel and its image.
      ASSERT_EQ(velocity_record(0, x.x, x.y, x.z, m, float(depth), r), 3);
      for (int i = 0; i < 3; ++i) EXPECT_NEAR(r[i], V[0][i] + V[2][i], tol) << i;
      // No image pass for depth 0 or below.
      float r0[6], rm[6];
      velocity_record(0, x.x, x.y, x.z, m, 0.0f, r0);
      velocity_record(0, x.x, x.y, x.z, m, -1.0f, rm);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(r0[i], rm[i]);
    }
  }
}

TEST(GETVEL, NoFlowThroughTheSymmetryPlaneOrTheBottom) {
  // On y = 0 the symmetric flow has no y-component and the antisymmetric
  // flow only one; on the bottom z = -depth there is no vertical flow.
  SetupPanelArrays half;
  testing::build_model({half_sheet()}, half);
  setup_panel_arrays = half;
  const int32_t m = 2 * 6 + 3;
  ASSERT_EQ(half.ipanel(m), 1);
  float r[6];
  velocity_record(1, 0.2f, 0.0f, -0.3f, m, -1.0f, r);
  EXPECT_EQ(r[1], 0.0f);
  EXPECT_EQ(r[3], 0.0f);
  EXPECT_EQ(r[5], 0.0f);
  EXPECT_NE(r[0], 0.0f);
  velocity_record(0, 0.2f, 0.5f, -1.1f, m, 1.1f, r);
  EXPECT_EQ(r[2], 0.0f);
}

TEST(GETVEL, WritesOneRecordAndStopsOnAFailedWrite) {
  tavik::testing::TempWorkdir dir;
  SetupPanelArrays half;
  testing::build_model({half_sheet()}, half);
  setup_panel_arrays = half;
  const int32_t m = 2 * 6 + 3;
  rt::OpenSpec open_spec;
  open_spec.file = "v.jou4";
  open_spec.status = rt::FileStatus::Replace;
  open_spec.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(14, open_spec).ok());
  GETVEL(1, 0.3f, 0.6f, -0.2f, m, 14, -1.0f, 6);
  GETVEL(0, 0.3f, 0.6f, -0.2f, m, 14, -1.0f, 6);
  (void)rt::close_unit(14);
  const std::string bytes = tavik::testing::read_all("v.jou4");
  EXPECT_EQ(bytes.size(), size_t(8 + 24 + 8 + 12));  // markers + 6 reals, markers + 3 reals

  // A unit that refuses writes.
  open_spec.action = rt::Action::Read;
  open_spec.status = rt::FileStatus::Old;
  ASSERT_TRUE(rt::open_unit(14, open_spec).ok());
  open_spec = rt::OpenSpec{};
  open_spec.file = "listing.txt";
  open_spec.status = rt::FileStatus::Replace;
  ASSERT_TRUE(rt::open_unit(7, open_spec).ok());
  EXPECT_EQ(tavik::testing::stop_status([&] { GETVEL(0, 0.3f, 0.6f, -0.2f, m, 14, -1.0f, 7); }),
            support::error_stop_status);
  (void)rt::close_unit(7);
  const std::string text = tavik::testing::read_all("listing.txt");
  EXPECT_NE(text.find(" GETVEL\n"), std::string::npos) << text;
  EXPECT_NE(text.find("ERROR: Not able to write data to unit:"), std::string::npos);
}

}  // namespace
}  // namespace tavik::setup
