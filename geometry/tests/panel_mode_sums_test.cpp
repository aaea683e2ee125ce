#include "geometry/panel_mode_sums.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "geometry/tests/solver_model.hpp"
#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

using test::SolverModel;

constexpr float eps = std::numeric_limits<float>::epsilon();

struct ModeSums : ::testing::Test {
  testing::TempWorkdir work{"mode_sums"};
  testing::CapturedUnit debug_log{123, "debug.log"};
  SolverModel m;
  std::vector<float> pressure;
  PanelModeSumInputs in;
  PanelModeSums out;

  // The box 4 x 2 x 1 as a mirrored half body; the mode quantity of every
  // panel is its own generalized normal, so C(i, k) = -sum n_i n_k A.
  void SetUp() override {
    test::write_sheet_file("box.ssg", 1, test::half_box_hull(4, 2, 1, 5));
    test::read_solver_model("box.ssg", m);
    pressure.assign(m.counts.npan_grid, 1.0f);
    in.ndof = 6;
    in.list_length = in.nbody = m.counts.nbody;
    in.isym = 1;
    in.pa = &m.pa;
    in.hull_modes = &m.pa.mode_normal;
    in.slam_modes = &m.pa.body_nvec;
    in.pressure = pressure.data();
    for (auto* a : {&out.C, &out.B, &out.G, &out.M}) a->allocate(6, 6);
  }
};

// The closed box: -sum nx^2 A is the end faces' area 2 B T, -sum ny^2 A the
// sides' 2 L T, -sum nz^2 A the bottom L B; the half body with the flag gives
// the whole body's sums without it (the mirror's quantities as SSG2GEO made
// them). Sums of 50 to 150 float terms: a few dozen epsilons.
TEST_F(ModeSums, HalfBodyFlagEqualsMirroredWholeBody) {
  panel_mode_sums(in, out);
  EXPECT_NEAR(out.C(1, 1), -4.0f, 64 * eps * 4);
  EXPECT_NEAR(out.C(2, 2), -8.0f, 64 * eps * 8);
  EXPECT_NEAR(out.C(3, 3), -8.0f, 64 * eps * 8);
  EXPECT_NEAR(out.C(1, 2), 0.0f, 64 * eps);
  const PanelModeSums half = out;
  in.isym = 0;
  panel_mode_sums(in, out);
  for (int i = 1; i <= 6; ++i)
    for (int k = 1; k <= 6; ++k)
      EXPECT_NEAR(out.C(i, k), half.C(i, k), 64 * eps * 8) << i << " " << k;
  EXPECT_EQ(out.M(3, 3), out.C(3, 3));  // no slamming: M = C
}

// A panel at exactly 1e-7 counts, one at 0.99e-7 does not, and DRY_PRESS = 5
// counts it all the same; slamming adds B to M.
TEST_F(ModeSums, WetTestSlammingAndDryPress) {
  in.isym = 0;
  panel_mode_sums(in, out);
  const float all = out.C(3, 3);
  const int32_t g = m.pa.body_slot(1);
  const float own = m.pa.mode_normal(3, g) * m.pa.mode_normal(3, g) * m.pa.body_area(1);
  pressure[m.pa.body_pan(1) - 1] = 1e-7f;
  panel_mode_sums(in, out);
  EXPECT_EQ(out.C(3, 3), all);
  pressure[m.pa.body_pan(1) - 1] = 0.99e-7f;
  panel_mode_sums(in, out);
  EXPECT_NEAR(out.C(3, 3), all + own, 16 * eps * 8);
  in.DRY_PRESS = 5;
  panel_mode_sums(in, out);
  EXPECT_EQ(out.C(3, 3), all);

  in.FILE_SLAM = "DumpNoCalc" + std::string(190, ' ');
  out.B.fill(7.0f);
  panel_mode_sums(in, out);
  EXPECT_EQ(out.B(1, 1), 7.0f);  // neither cleared nor summed
  in.FILE_SLAM = "slam.dat";
  panel_mode_sums(in, out);
  EXPECT_EQ(out.B(3, 3), out.C(3, 3));  // the same quantities summed over the list
  EXPECT_EQ(out.M(3, 3), out.C(3, 3) + out.B(3, 3));
}

}  // namespace
}  // namespace tavik::geometry
