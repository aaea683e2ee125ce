// Mode vectors, shape functions and the amplitude of the mode step's
// displacement.
#include "setup/mode_step.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "setup/setup_state.hpp"
#include "support/run/exit_program.hpp"
#include "testing/test_support.hpp"

namespace tavik::setup {
namespace {

using ::tavik::testing::read_lines;
using ::tavik::testing::stop_status;
using ::tavik::testing::write_file;

TEST(ModeVectors, RigidModesAndShapeFunctions) {
  // The rotations about the origin at (1, 2, 3).
  const float p[3] = {1, 2, 3};
  const float expected[3][3] = {{0, -3, 2}, {3, 0, -1}, {-2, 1, 0}};
  for (int k = 4; k <= 6; ++k) {
    float r[3] = {9, 9, 9};
    GET_MODE_VECTOR(r, k, p);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(r[c], expected[k - 4][c]) << "mode " << k;
  }
  float untouched[3] = {7, 7, 7};
  GET_MODE_VECTOR(untouched, 0, p);
  EXPECT_EQ(untouched[0], 7.0f);

  struct Case {
    std::vector<float> x, f;
    float at, value;
  };
  const Case cases[] = {
      {{}, {}, 0.3f, 0.0f},                  // no pair
      {{1.0f}, {2.5f}, -4.0f, 2.5f},         // one pair: its value everywhere
      {{0, 1, 3}, {0, 2, 6}, 1.0f, 2.0f},    // on an abscissa: the interval ending there
      {{0, 1, 3}, {0, 2, 6}, 0.0f, 0.0f},    // the first abscissa
      {{0, 1, 3}, {0, 2, 4}, 2.0f, 3.0f},    // inside
      {{0, 1, 3}, {0, 2, 4}, -1.0f, -2.0f},  // before: the first two pairs
      {{0, 1, 3}, {0, 2, 4}, 5.0f, 6.0f},    // after: the last two pairs
  };
  for (const Case& c : cases) {
    ModeShape e;
    e.shape_x = c.x;
    e.shape_f = c.f;
    e.shape_npt = static_cast<int32_t>(c.x.size());
    EXPECT_FLOAT_EQ(FT_VALUE(e, c.at), c.value) << c.x.size() << " pairs, x = " << c.at;
  }
}

TEST(ModeVectors, ShapeFilesAreReadAndBadOnesRefused) {
  tavik::testing::TempWorkdir wd;
  mode_shape_table = ModeShapeTable{};
  write_file("bend.txt", "z(x)\n0.0 0.0\n1.0 0.5\n");
  write_file("empty.txt", "z(x)\n");
  GET_SHAPES(6, 40, 8, {"bend.txt", "empty.txt"}, 0.0f, 0.0f);
  ASSERT_EQ(mode_shape_table.shapes.size(), 2u);
  EXPECT_EQ(mode_shape_table.shapes[0].shape_npt, 2);
  EXPECT_EQ(mode_shape_table.shapes[1].shape_npt, 0);
  // theta = 0, no offset: mode 7 moves a point at x by (0, 0, f(x))
  const float p[3] = {0.5f, 0.3f, -0.2f};
  float r[3];
  GET_MODE_VECTOR(r, 7, p);
  EXPECT_FLOAT_EQ(r[0], 0.0f);
  EXPECT_FLOAT_EQ(r[2], 0.25f);

  struct Case {
    const char* text;
    std::string message;
  };
  const Case cases[] = {
      {"y(x)\n0 0\n", "Shape definition: y(x)"},
      {"z(x)\n0 0\nnot a pair\n", "Not able to read (ti,fi) at line:            3"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    write_file("bad.txt", c.text);
    tavik::testing::open_output(6, "run.LIS");
    EXPECT_EQ(stop_status([] { GET_SHAPES(6, 40, 7, {"bad.txt"}, 0.0f, 0.0f); }),
              support::error_stop_status);
    (void)rt::close_unit(40);
    (void)rt::close_unit(6);
    EXPECT_TRUE(tavik::testing::any_line_has(read_lines("run.LIS"), c.message));
  }
}

// Panels given by their centres only: each a small square about c.
void panels_at(const std::vector<std::array<float, 3>>& centres, rt::FArray<float, 3>& corners0) {
  SetupPanelArrays& s = setup_panel_arrays;
  s = SetupPanelArrays{};
  const int32_t n = static_cast<int32_t>(centres.size());
  s.pcol.allocate(3, n);
  s.pcorner.allocate(4, 3, n);
  corners0.allocate(4, 3, n);
  const float dx[4] = {0.01f, 0.01f, -0.01f, -0.01f}, dy[4] = {0.01f, -0.01f, -0.01f, 0.01f};
  for (int32_t i = 1; i <= n; ++i)
    for (int j = 1; j <= 4; ++j) {
      corners0(j, 1, i) = centres[i - 1][0] + dx[j - 1];
      corners0(j, 2, i) = centres[i - 1][1] + dy[j - 1];
      corners0(j, 3, i) = centres[i - 1][2];
    }
}

TEST(ModeStep, AmplitudeHalvesUntilWettedCentresStayBelowTheWaterLine) {
  tavik::testing::TempWorkdir wd;
  rt::FArray<float, 3> c0;
  // heave 0.05 would lift a centre at z = -0.03 above the water: 0.025
  panels_at({{{0, 0, -0.5f}}, {{0, 0, -0.03f}}}, c0);
  displace_panels_mode(6, 2, 3, c0);
  EXPECT_EQ(mode_step_state.eps, 0.025f);
  EXPECT_FLOAT_EQ(setup_panel_arrays.pcorner(1, 3, 2), -0.005f);
  // A dry panel (centre above the water line) takes no part: no halving for
  // ever, and its corners stay no higher than the water line.
  panels_at({{{0, 0, -0.5f}}, {{0, 0, 0.4f}}}, c0);
  displace_panels_mode(6, 2, 3, c0);
  EXPECT_EQ(mode_step_state.eps, 0.05f);
  EXPECT_EQ(setup_panel_arrays.pcorner(1, 3, 2), 0.0f);
  // Pitch of a centre just below the water far aft: no amplitude down to the
  // bound keeps it below, and the run stops naming the mode.
  panels_at({{{-1e5f, 0, -0.002f}}}, c0);
  tavik::testing::open_output(6, "run.LIS");
  EXPECT_EQ(stop_status([&] { displace_panels_mode(6, 1, 5, c0); }), support::error_stop_status);
  (void)rt::close_unit(6);
  EXPECT_TRUE(tavik::testing::any_line_has(
      read_lines("run.LIS"), "ERROR: Detected in dispbf: no displacement of mode           5"));
}

}  // namespace
}  // namespace tavik::setup
