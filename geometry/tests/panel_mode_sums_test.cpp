#include "geometry/panel_mode_sums.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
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

// The local-flow identity: with PLA the pressure per unit acceleration at
// the modelled half's panels, the pressure PLA a over both halves (the
// mirror taking its twin's value, antisymmetric modes turned) integrates to
// -RLA a, RLA formed as the local-flow problems form it: twice the half's
// sum, the couplings of a symmetric with an antisymmetric mode cleared. The
// velocity and displacement parts obey the same rule with PLB and PLC; the
// hydrostatic pressure -z of the box at rest gives (0, 0, L B T). Arbitrary
// field values; sums of ~100 float products: a few dozen epsilons.
TEST_F(ModeSums, PressureComponentsIntegrateToTheLocalFlowMatricesAndArchimedes) {
  const int32_t ndof = 6, P = static_cast<int32_t>(m.pa.xct.extent(2)), n = m.counts.nbody;
  rt::FArray<float, 2> PLA(ndof, P), PLB(ndof, P), PLC(ndof, P), pot1(ndof, P), pot2(ndof, P);
  rt::FArray<float, 3> v1(3, ndof, P), v2(3, ndof, P);
  rt::FArray<float, 1> zero_p(P);
  for (int32_t g = 1; g <= P; ++g)
    for (int32_t k = 1; k <= ndof; ++k) {
      pot1(k, g) = std::sin(0.37f * g + k), PLA(k, g) = -pot1(k, g);
      pot2(k, g) = std::cos(0.11f * g - k), PLB(k, g) = -pot2(k, g);
      PLC(k, g) = 0.0f;
    }
  const std::vector<float> acc = {0.3f, -0.2f, 0.7f, 0.1f, -0.4f, 0.25f}, vel = {0.5f, 0.1f, -0.3f, 0.2f, 0.6f, -0.1f},
                           disp(6, 0.0f);
  std::vector<float> z(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i) z[static_cast<size_t>(i - 1)] = m.pa.body_xct(3, i);
  PanelPressureInputs pin;
  pin.ndof = ndof, pin.npan = n, pin.nwet = n, pin.isym = 1;
  pin.pa = &m.pa;
  pin.PLA = &PLA, pin.PLB = &PLB, pin.PLC = &PLC, pin.potloc1 = &pot1, pin.potloc2 = &pot2;
  pin.v1loc = &v1, pin.v2loc = &v2;
  pin.steady_vel_x = pin.steady_vel_y = pin.base_vel_x = pin.base_vel_y = pin.base_vel_z = &zero_p;
  pin.acc = acc, pin.vel = vel, pin.disp = disp, pin.point_z = z;
  rt::FArray<float, 3> C(5, n, 15);
  rt::FArray<float, 2> V(3, m.counts.npan_grid);
  std::vector<float> total(static_cast<size_t>(m.counts.npan_grid)), hs(static_cast<size_t>(n)),
      fk(static_cast<size_t>(n));
  panel_mode_sums_pressures(pin, {&C, total, &V, hs, fk});
  // RLA and RLB of the half body, as the local-flow problems form them.
  float RLA[6][6] = {}, RLB[6][6] = {};
  for (int32_t i = 1; i <= n / 2; ++i) {
    const int32_t g = m.pa.body_slot(i);
    for (int k = 1; k <= 6; ++k)
      for (int j = 1; j <= 6; ++j) {
        RLA[k - 1][j - 1] -= 2 * PLA(j, g) * m.pa.body_area(i) * m.pa.body_nvec(k, i);
        RLB[k - 1][j - 1] -= 2 * PLB(j, g) * m.pa.body_area(i) * m.pa.body_nvec(k, i);
      }
  }
  for (int k = 1; k <= 6; ++k) {
    double f1 = 0, f2 = 0, fz = 0, r1 = 0, r2 = 0;
    for (int32_t i = 1; i <= n; ++i) {
      const double w = m.pa.body_area(i) * m.pa.body_nvec(k, i);
      f1 += C(5, i, pressure_component::local_acc) * w;
      f2 += C(5, i, pressure_component::local_vel) * w;
      fz += hs[static_cast<size_t>(i - 1)] * w;
    }
    for (int j = 1; j <= 6; ++j) {
      if (m.pa.mode_sym(k) != m.pa.mode_sym(j)) continue;
      r1 += RLA[k - 1][j - 1] * acc[static_cast<size_t>(j - 1)];
      r2 += RLB[k - 1][j - 1] * vel[static_cast<size_t>(j - 1)];
    }
    SCOPED_TRACE("mode " + std::to_string(k));
    EXPECT_NEAR(f1, -r1, 64 * eps * 8);
    EXPECT_NEAR(f2, -r2, 64 * eps * 8);
    EXPECT_NEAR(fz, k == 3 ? 4.0 * 2.0 * 1.0 : 0.0, 64 * eps * 8);  // the 4 x 2 x 1 box
  }
  // At rest (no motion, no flow) every dynamic component is exactly zero and
  // the panel's total pressure is its hydrostatic pressure.
  const std::vector<float> none(6, 0.0f);
  pin.acc = pin.vel = none;
  panel_mode_sums_pressures(pin, {&C, total, &V, hs, fk});
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t c = 1; c <= 14; ++c) ASSERT_EQ(C(5, i, c), 0.0f) << "point " << i << " component " << c;
    EXPECT_EQ(total[static_cast<size_t>(m.pa.body_pan(i) - 1)], -z[static_cast<size_t>(i - 1)]);
  }
}

}  // namespace
}  // namespace tavik::geometry
