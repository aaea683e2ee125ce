// The body kinematics on one real panel of a mirrored hull sheet: the
// velocity from the B-spline coefficients through the panel's gradient
// matrix (identity here), the rate in the moving frame by the backward
// difference, the records of the point and its mirror image for the
// symmetric and the antisymmetric problem; and the base flow of the
// displaced body; the slamming dump's record layout.

#include "solve/pressures/body_kinematics.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "geometry/panel_mode_sums.hpp"
#include "platform/threads.hpp"
#include "runtime/units.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace pc = geometry::pressure_component;

// One sheet of 3 x 3 positions: its one real panel is position 5, the body
// point 1, mirrored as point 2; `components` sized for the two points.
void one_panel_sheet(RunState& run, geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state,
                     FA<float, 3>& components, int32_t kp) {
  const int32_t n = 9;
  run.dims = SOLVER_DIMS{};
  run.dims.isym = 1, run.dims.npan = 2, run.dims.nmot = 6;
  run.nsheet = 1, run.ntot = run.ntot_asym = n;
  run.panel_counts.nbody = 2;
  pa = geometry::PANEL_ARRAYS{};
  for (auto* a : {&pa.NP1, &pa.NP2, &pa.NP, &pa.KP, &pa.MP}) a->allocate(1);
  pa.NP1(1) = pa.NP2(1) = 3, pa.NP(1) = n, pa.KP(1) = kp, pa.MP(1) = 1;
  pa.indom.allocate(n), pa.indom(5) = 1;
  pa.neighbour_stencil.allocate(9, n);
  for (int m = 1; m <= 9; ++m) pa.neighbour_stencil(m, 5) = m;
  pa.panel_jacobian_inv.allocate(3, 3, n);
  for (int i = 1; i <= 3; ++i) pa.panel_jacobian_inv(i, i, 5) = 1.0f;
  pa.xct.allocate(3, 2 * n);
  pa.body_slot.allocate(2), pa.body_slot(1) = 5, pa.body_slot(2) = n + 5;
  const rt::Bounds L4{0, 4}, L2{0, 2};
  for (auto* a : {&bvp_state.hist[0].potential, &bvp_state.hist[1].potential}) a->allocate(L4, n);
  for (auto* a : {&bvp_state.hist[0].potential_coef, &bvp_state.hist[1].potential_coef,
                  &bvp_state.hist[0].normal_velocity, &bvp_state.hist[1].normal_velocity})
    a->allocate(L2, n);
  for (auto* a : {&bvp_state.hist[0].flow_vector, &bvp_state.hist[1].flow_vector})
    a->allocate(L4, 3, n);
  for (auto* a : {&bvp_state.fs_term_1, &bvp_state.fs_term_2}) a->allocate(n);
  components.allocate(5, 2, 15);
}

TEST(BodyKinematics, SplineVelocityAndMovingFrameRateOfAPointAndItsMirror) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  RunState run;
  geometry::PANEL_ARRAYS pa;                        // the test's own panel model
  PressuresState pressures;                         // the test's own pressure-step state
  FA<float, 3>& C = pressures.pressure_components;  // the body points' pressure components
  one_panel_sheet(run, pa, bvp_state, C, 2);
  // Coefficients m (antisymmetric problem 2m) at the third level: 64 and 192
  // times the unit derivatives along the two directions (the stencils'
  // weights); normal velocity 1 (2); potential levels L (2L): the order-3
  // rate 1 / dt (2 / dt).
  for (int32_t m = 1; m <= 9; ++m)
    bvp_state.hist[0].potential_coef(2, m) = m, bvp_state.hist[1].potential_coef(2, m) = 2.0f * m;
  bvp_state.hist[0].normal_velocity(2, 5) = 1.0f, bvp_state.hist[1].normal_velocity(2, 5) = 2.0f;
  for (int L = 0; L <= 4; ++L)
    bvp_state.hist[0].potential(L, 5) = L, bvp_state.hist[1].potential(L, 5) = 2.0f * L;
  bvp_state.fs_term_1(5) = 0.5f;  // frame velocity along x: the rate less 0.5 vx
  const float dt = 0.25f;
  WVPR(*run.inp, run, pa, bvp_state, pressures, KinematicsCall{2, 3, dt, 1});
  auto record = [&](int32_t i, int32_t c) {
    return std::array<float, 4>{C(1, i, c), C(2, i, c), C(3, i, c), C(4, i, c)};
  };
  const float t = 1.0f / dt - 0.5f * 64.0f;
  EXPECT_EQ(record(1, pc::memory_sym), (std::array<float, 4>{64, 192, 1, t}));
  EXPECT_EQ(record(2, pc::memory_sym), (std::array<float, 4>{64, -192, 1, t}));
  const float ta = 2.0f / dt - 0.5f * 128.0f;
  EXPECT_EQ(record(1, pc::memory_asym), (std::array<float, 4>{128, 384, 2, ta}));
  EXPECT_EQ(record(2, pc::memory_asym), (std::array<float, 4>{-128, 384, -2, -ta}));
  EXPECT_EQ(bvp_state.hist[0].flow_vector(4, 2, 5), 192.0f);  // the current level of the history
  // The initial state takes the second level and p4 / dt.
  for (int32_t m = 1; m <= 9; ++m) bvp_state.hist[0].potential_coef(1, m) = 0.0f;
  bvp_state.hist[0].normal_velocity(1, 5) = 0.0f;
  WVPR(*run.inp, run, pa, bvp_state, pressures, KinematicsCall{1, 3, dt, 1});
  EXPECT_EQ(record(1, pc::memory_sym), (std::array<float, 4>{0, 0, 0, 3.0f / dt}));
  EXPECT_EQ(bvp_state.hist[0].flow_vector(3, 2, 5), 0.0f);
}

// A hull sheet of 14 x 12 positions: its 120 inner panels (one of them a
// ghost) taken several at a time, their stencils cut at the sheet's left
// and lower edge, each panel's own gradient matrix. Every panel's velocity
// is the closed sum J (sum_m w_m c_m, sum_m w'_m c_m, vn) over the stencil
// entries it has, from the mean of the second and third levels (order 1),
// and the body points on three of the panels carry it with their mirror
// images. The panels shared over four threads give the same values bit for
// bit.
TEST(BodyKinematics, PanelsTakenTogetherKeepTheirOwnStencilsAndGradients) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  RunState run;
  const int32_t n1 = 14, n2 = 12, n = n1 * n2, npts = 3;
  run.dims = SOLVER_DIMS{};
  run.dims.isym = 1, run.dims.npan = 2 * npts, run.dims.nmot = 6;
  run.nsheet = 1, run.ntot = run.ntot_asym = n;
  run.panel_counts.nbody = 2 * npts;
  geometry::PANEL_ARRAYS pa;  // the test's own panel model
  for (auto* a : {&pa.NP1, &pa.NP2, &pa.NP, &pa.KP, &pa.MP}) a->allocate(1);
  pa.NP1(1) = n1, pa.NP2(1) = n2, pa.NP(1) = n, pa.KP(1) = 2, pa.MP(1) = 1;
  pa.indom.allocate(n), pa.neighbour_stencil.allocate(9, n),
      pa.panel_jacobian_inv.allocate(3, 3, n);
  const auto at = [&](int32_t q, int32_t r) { return (r - 1) * n1 + q; };
  const int32_t ghost = at(4, 3);
  for (int32_t r = 2; r < n2; ++r)
    for (int32_t q = 2; q < n1; ++q) {
      const int32_t p = at(q, r);
      pa.indom(p) = p == ghost ? 0 : 1;
      for (int32_t m = 0; m < 9; ++m) {
        const int32_t dq = m % 3 - 1, dr = m / 3 - 1;
        const bool cut = (q == 2 && dq < 0) || (r == 2 && dr < 0);
        pa.neighbour_stencil(m + 1, p) = cut ? 0 : at(q + dq, r + dr);
      }
      for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
          pa.panel_jacobian_inv(i, j, p) = (i == j ? 1.0f : 0.1f * j) + 0.01f * p;
    }
  pa.xct.allocate(3, 2 * n);
  // Body points on the panels (2, 2), (13, 7) and (3, 11).
  const int32_t point_panel[npts] = {at(2, 2), at(13, 7), at(3, 11)};
  pa.body_slot.allocate(2 * npts);
  for (int32_t i = 1; i <= npts; ++i)
    pa.body_slot(i) = point_panel[i - 1], pa.body_slot(i + npts) = n + point_panel[i - 1];
  const rt::Bounds L4{0, 4}, L2{0, 2};
  for (auto* a : {&bvp_state.hist[0].potential, &bvp_state.hist[1].potential}) a->allocate(L4, n);
  for (auto* a : {&bvp_state.hist[0].potential_coef, &bvp_state.hist[1].potential_coef,
                  &bvp_state.hist[0].normal_velocity, &bvp_state.hist[1].normal_velocity})
    a->allocate(L2, n);
  for (auto* a : {&bvp_state.hist[0].flow_vector, &bvp_state.hist[1].flow_vector})
    a->allocate(L4, 3, n);
  for (auto* a : {&bvp_state.fs_term_1, &bvp_state.fs_term_2}) a->allocate(n);
  PressuresState pressures;                         // the test's own pressure-step state
  FA<float, 3>& C = pressures.pressure_components;  // the body points' pressure components
  C.allocate(5, 2 * npts, 15);
  for (int32_t p = 1; p <= n; ++p) {
    for (int L = 0; L <= 2; ++L) {
      bvp_state.hist[0].potential_coef(L, p) = std::sin(0.7f * p + L);
      bvp_state.hist[1].potential_coef(L, p) = std::cos(0.3f * p - L);
      bvp_state.hist[0].normal_velocity(L, p) = 0.1f * p + L;
      bvp_state.hist[1].normal_velocity(L, p) = -0.2f * p + L;
    }
    for (int L = 0; L <= 4; ++L)
      bvp_state.hist[0].potential(L, p) = 0.5f * L * p,
                                     bvp_state.hist[1].potential(L, p) = -0.25f * L;
  }
  const float dt = 0.5f;
  const int32_t threads = platform::loop_threads();
  platform::set_loop_threads(1);
  WVPR(*run.inp, run, pa, bvp_state, pressures, KinematicsCall{2, 1, dt, npts});
  const FA<float, 3> serial_sym = bvp_state.hist[0].flow_vector,
                     serial_asym = bvp_state.hist[1].flow_vector;
  const FA<float, 3> serial_C = C;
  {
    testing::TeamsForEveryLoop teams;
    platform::set_loop_threads(4);
    WVPR(*run.inp, run, pa, bvp_state, pressures, KinematicsCall{2, 1, dt, npts});
  }
  platform::set_loop_threads(threads);
  const auto same_bits = [](const FA<float, 3>& a, const FA<float, 3>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
  };
  EXPECT_TRUE(same_bits(bvp_state.hist[0].flow_vector, serial_sym));
  EXPECT_TRUE(same_bits(bvp_state.hist[1].flow_vector, serial_asym));
  EXPECT_TRUE(same_bits(C, serial_C));
  for (int32_t part = 0; part < 2; ++part) {
    const FA<float, 2>& c =
        part == 0 ? bvp_state.hist[0].potential_coef : bvp_state.hist[1].potential_coef;
    const FA<float, 2>& vn =
        part == 0 ? bvp_state.hist[0].normal_velocity : bvp_state.hist[1].normal_velocity;
    const FA<float, 3>& G =
        part == 0 ? bvp_state.hist[0].flow_vector : bvp_state.hist[1].flow_vector;
    for (int32_t r = 2; r < n2; ++r)
      for (int32_t q = 2; q < n1; ++q) {
        const int32_t p = at(q, r);
        SCOPED_TRACE("part " + std::to_string(part) + ", panel " + std::to_string(p));
        if (p == ghost) {
          for (int d = 1; d <= 3; ++d) EXPECT_EQ(G(4, d, p), 0.0f);
          continue;
        }
        double d1 = 0, d2 = 0;
        for (int32_t m = 1; m <= 9; ++m) {
          const int32_t e = pa.neighbour_stencil(m, p);
          if (e < 1) continue;
          const double cm = 0.5 * (double{c(1, e)} + c(2, e));
          d1 += run.spline_weights_di[static_cast<size_t>(m - 1)] * cm;
          d2 += run.spline_weights_dj[static_cast<size_t>(m - 1)] * cm;
        }
        const double w = 0.5 * (double{vn(1, p)} + vn(2, p));
        for (int i = 1; i <= 3; ++i) {
          const double v = pa.panel_jacobian_inv(i, 1, p) * d1 +
                           pa.panel_jacobian_inv(i, 2, p) * d2 + pa.panel_jacobian_inv(i, 3, p) * w;
          EXPECT_NEAR(G(4, i, p), v, 1e-5 * (1 + std::abs(v))) << "component " << i;
        }
      }
    // The points and their mirror images: the symmetric part turns y, the
    // antisymmetric one x and z and the rate.
    const int32_t component = part == 0 ? pc::memory_sym : pc::memory_asym;
    for (int32_t i = 1; i <= npts; ++i) {
      const int32_t p = point_panel[i - 1];
      const float sign = part == 0 ? 1.0f : -1.0f;
      for (int d = 1; d <= 3; ++d) {
        EXPECT_EQ(C(d, i, component), G(4, d, p)) << "point " << i;
        EXPECT_EQ(C(d, i + npts, component), (d == 2 ? -sign : sign) * G(4, d, p))
            << "image of " << i;
      }
      // The order-1 rate (phi4 - phi3) / dt: p for the symmetric levels 0.5 L p,
      // -0.5 for the antisymmetric -0.25 L.
      EXPECT_FLOAT_EQ(C(4, i, component), part == 0 ? static_cast<float>(p) : -0.5f)
          << "point " << i;
      EXPECT_EQ(C(4, i + npts, component), sign * C(4, i, component));
    }
  }
}

// The base flow of the displaced body: saved flow + change x displacement;
// the mirrored half turns y for the symmetric modes and x, z for the
// antisymmetric ones; a zero displacement leaves the saved flow.
TEST(BodyKinematics, BaseFlowOfTheDisplacedBody) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  MotionsState motions;     // the test's own motions
  RunState run;
  geometry::PANEL_ARRAYS pa;  // the test's own panel model
  FA<float, 3> components;
  one_panel_sheet(run, pa, bvp_state, components, 2);
  bvp_state.ifsbc3_vec3.allocate(3, 9), bvp_state.ifsbc3_modes.allocate(3, 9, 6);
  for (auto* a : {&bvp_state.baseflow_vel1, &bvp_state.baseflow_vel2, &bvp_state.baseflow_vel3,
                  &bvp_state.kappa_vec_1, &bvp_state.kappa_vec_2, &bvp_state.kappa_vec_3})
    a->allocate(9);
  motions.SDIS.allocate(rt::Bounds{0, 4}, 6);
  size_mode_lists(run.mode_lists, 6, run.dims);
  for (int d = 1; d <= 3; ++d) bvp_state.ifsbc3_vec3(d, 5) = static_cast<float>(d);
  DEFORM_PANEL_GEOMETRY(run, pa, motions, bvp_state, 1);
  EXPECT_EQ(bvp_state.baseflow_vel1(5), 1.0f);
  EXPECT_EQ(bvp_state.baseflow_vel3(5), 3.0f);
  // Heave 0.5 (symmetric) with change (1, 2, 4), sway 0.25 (antisymmetric)
  // with change (8, 16, 32).
  motions.SDIS(3, 3) = 0.5f, motions.SDIS(3, 2) = 0.25f;
  const float h[3] = {1, 2, 4}, w[3] = {8, 16, 32};
  for (int d = 1; d <= 3; ++d)
    bvp_state.ifsbc3_modes(d, 5, 3) = h[d - 1], bvp_state.ifsbc3_modes(d, 5, 2) = w[d - 1];
  DEFORM_PANEL_GEOMETRY(run, pa, motions, bvp_state, 1);
  EXPECT_EQ(bvp_state.baseflow_vel1(5), 1.0f + 0.5f + 2.0f);
  EXPECT_EQ(bvp_state.baseflow_vel2(5), 2.0f + 1.0f + 4.0f);
  EXPECT_EQ(bvp_state.kappa_vec_1(5), 1.0f + 0.5f - 2.0f);
  EXPECT_EQ(bvp_state.kappa_vec_2(5), 2.0f - 1.0f - 4.0f);
  EXPECT_EQ(bvp_state.kappa_vec_3(5), 3.0f + 2.0f - 8.0f);
}

// The slamming dump's records for the outside slamming program: the header
// of counts at the initial call only, then eight records a call, each of the
// length its contents give (4-byte values, texts of 200 characters).
TEST(BodyKinematics, SlammingDumpRecordsOfACall) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  testing::TempWorkdir wd("slam_dump");
  RunState run;
  input::preset_tavik_inp(*run.inp);
  geometry::PANEL_ARRAYS pa;  // the test's own panel model
  FA<float, 3> components;
  one_panel_sheet(run, pa, bvp_state, components, 2);
  run.dims.npan_dry = 0;
  pa.sheet_nodes.allocate(3, 4), pa.body_pan.allocate(2), pa.pan_nodes.allocate(4 * 2);
  pa.panel_moments.allocate(15, 18), pa.mode_normal.allocate(6, 18);
  MotionsState motions;  // at rest
  size_motion_histories(motions, 6, 6);
  run.inp->NOMEGA = 0;
  rt::OpenSpec spec;
  spec.file = "dump.bin", spec.status = rt::FileStatus::Replace, spec.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(140, spec).ok());
  PressureCall call;
  call.IT = 1;
  write_slamming_dump(*run.inp, run, pa, motions, call, 140);
  call.IT = 2;
  write_slamming_dump(*run.inp, run, pa, motions, call, 140);
  ASSERT_TRUE(rt::close_unit(140).ok());
  const std::string bytes = testing::read_all("dump.bin");
  std::vector<int32_t> lengths;
  for (size_t at = 0; at + 4 <= bytes.size();) {
    int32_t n = 0;
    std::memcpy(&n, bytes.data() + at, 4);
    lengths.push_back(n);
    at += 8 + static_cast<size_t>(n);
  }
  // nnodes 4, points 2, panels 2, positions 18, 6 modes, no wave components.
  const int32_t call_records[8] = {
      4 + 12 * 4, 4 * 2,  4 * 2,      16 * 2,
      12 * 18,    4 * 18, 4 * 6 * 18, 12 + 3 * 4 * 5 * 6 + 600 + 12 + 36 + 8};
  ASSERT_EQ(lengths.size(), 17u);
  EXPECT_EQ(lengths[0], 20);
  for (size_t r = 0; r < 16; ++r)
    EXPECT_EQ(lengths[1 + r], call_records[r % 8]) << "record " << r + 2;
}

}  // namespace
}  // namespace tavik::solve
