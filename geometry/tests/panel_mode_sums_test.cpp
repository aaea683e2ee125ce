#include "geometry/panel_mode_sums.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "geometry/mode_sum_runs.hpp"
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
  const std::vector<float> acc = {0.3f, -0.2f, 0.7f, 0.1f, -0.4f, 0.25f},
                           vel = {0.5f, 0.1f, -0.3f, 0.2f, 0.6f, -0.1f}, disp(6, 0.0f);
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
  ASSERT_TRUE(panel_mode_sums_pressures(pin, {&C, total, &V, hs, fk}).ok());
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
  ASSERT_TRUE(panel_mode_sums_pressures(pin, {&C, total, &V, hs, fk}).ok());
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t c = 1; c <= 14; ++c)
      ASSERT_EQ(C(5, i, c), 0.0f) << "point " << i << " component " << c;
    EXPECT_EQ(total[static_cast<size_t>(m.pa.body_pan(i) - 1)], -z[static_cast<size_t>(i - 1)]);
  }
}

// The sums of each mode count: 6, 12 and 18 modes take the unrolled forms, 7
// and 20 the general one, over a list longer than a run of the blocked
// forms. Modes 1 to 6 are the same in every run, so the leading 6 x 6 blocks
// of C, B, G and M are equal bit for bit, mirrored or not, whatever
// DRY_PRESS; one entry is checked against a sum in double precision, all of
// C against the single-precision sum in list order.
TEST(ModeCounts, EveryModeCountGivesTheSameRigidBlock) {
  // More hull entries than one run of the blocked sums, some left out.
  const int32_t nbody = 300, ndry = 10, n = nbody + ndry, P = 70;
  auto phi = [](int32_t k, int32_t g) { return std::sin(0.37f * g + 1.3f * k); };
  auto nvec = [](int32_t k, int32_t j) { return std::cos(0.21f * j * k + 0.5f); };
  std::vector<float> pressure(n);
  for (int32_t j = 1; j <= n; ++j) pressure[static_cast<size_t>(j - 1)] = j % 5 == 0 ? 0.0f : 0.5f;
  for (int isym : {0, 1})
    for (int32_t dry : {0, 3, 5}) {
      SCOPED_TRACE("isym " + std::to_string(isym) + ", DRY_PRESS " + std::to_string(dry));
      PanelModeSums rigid;
      for (int32_t ndof : {6, 7, 12, 18, 20}) {
        SCOPED_TRACE(std::to_string(ndof) + " modes");
        PANEL_ARRAYS pa;
        pa.body_slot.allocate(n), pa.body_pan.allocate(n), pa.body_area.allocate(n);
        pa.body_nvec.allocate(ndof, n), pa.mode_sym.allocate(ndof);
        rt::FArray<float, 2> Phi(ndof, P), Psi(ndof, n), U(ndof, ndry);
        for (int32_t k = 1; k <= ndof; ++k) pa.mode_sym(k) = k <= 6 ? k % 2 == 1 : k % 3 != 0;
        for (int32_t g = 1; g <= P; ++g)
          for (int32_t k = 1; k <= ndof; ++k) Phi(k, g) = phi(k, g);
        for (int32_t j = 1; j <= n; ++j) {
          pa.body_slot(j) = 1 + (j * 13) % P, pa.body_pan(j) = j,
          pa.body_area(j) = 0.01f * (1 + j % 3);
          for (int32_t k = 1; k <= ndof; ++k)
            pa.body_nvec(k, j) = nvec(k, j), Psi(k, j) = phi(k, j + 3);
        }
        for (int32_t i = 1; i <= ndry; ++i)
          for (int32_t k = 1; k <= ndof; ++k) U(k, i) = phi(k, i + 7);
        PanelModeSumInputs in;
        in.ndof = ndof, in.list_length = n, in.nbody = nbody, in.npan_dry = ndry, in.isym = isym;
        in.pa = &pa, in.hull_modes = &Phi, in.slam_modes = &Psi, in.dry_modes = &U;
        in.pressure = pressure.data(), in.GEOPRESS = true, in.FILE_SLAM = "slam.dat",
        in.DRY_PRESS = dry;
        PanelModeSums out;
        for (auto* a : {&out.C, &out.B, &out.G, &out.M}) a->allocate(ndof, ndof);
        panel_mode_sums(in, out);
        if (ndof == 6) {
          rigid = out;
          continue;
        }
        for (int32_t i = 1; i <= 6; ++i)
          for (int32_t k = 1; k <= 6; ++k) {
            ASSERT_EQ(out.C(i, k), rigid.C(i, k)) << i << " " << k;
            ASSERT_EQ(out.B(i, k), rigid.B(i, k)) << i << " " << k;
            ASSERT_EQ(out.G(i, k), rigid.G(i, k)) << i << " " << k;
            ASSERT_EQ(out.M(i, k), rigid.M(i, k)) << i << " " << k;
          }
        // The last hull entry in full: C(i, k) = -sum n_i Phi_k a over the
        // counted entries (a mirror entry turning its antisymmetric modes).
        const int32_t i = ndof, k = ndof - 1;
        double c = 0;
        for (int32_t j = 1; j <= nbody; ++j) {
          if (dry != 3 && dry != 5 && pressure[static_cast<size_t>(j - 1)] < 1e-7f) continue;
          const bool mirror = isym == 1 && j > nbody / 2;
          const double t =
              double(Phi(k, pa.body_slot(mirror ? j - nbody / 2 : j))) * pa.body_area(j);
          c -= double(pa.body_nvec(i, j)) * (mirror && !pa.mode_sym(k) ? -t : t);
        }
        EXPECT_NEAR(out.C(i, k), c, 1e-5);
        // Every entry of C against the sum in single precision taken in
        // list order, as each mode count takes it: equal bit for bit.
        rt::FArray<float, 2> Cf(ndof, ndof);
        Cf.fill(0.0f);
        for (int32_t j = 1; j <= nbody; ++j) {
          if (dry != 3 && dry != 5 && pressure[static_cast<size_t>(j - 1)] < 1e-7f) continue;
          const bool mirror = isym == 1 && j > nbody / 2;
          for (int32_t kk = 1; kk <= ndof; ++kk) {
            const float t = Phi(kk, pa.body_slot(mirror ? j - nbody / 2 : j)) * pa.body_area(j);
            const float w = mirror && !pa.mode_sym(kk) ? -t : t;
            for (int32_t ii = 1; ii <= ndof; ++ii) Cf(ii, kk) -= pa.body_nvec(ii, j) * w;
          }
        }
        for (int32_t kk = 1; kk <= ndof; ++kk)
          for (int32_t ii = 1; ii <= ndof; ++ii)
            ASSERT_EQ(out.C(ii, kk), Cf(ii, kk)) << ii << " " << kk;
      }
    }
}

// The vector forms of 6, 12 and 18 modes in four and eight lanes over one
// entry list (a wet test, a mirrored half turning some modes, more entries
// than one run) against the sum in single precision taken entry by entry:
// equal bit for bit (the eight-lane forms where the processor runs them).
// Values of mixed signs and magnitudes, so that a changed order or a fused
// product shows.
TEST(ModeSumRuns, FourAndEightLaneFormsSumAsTheEntryOrder) {
  typedef float lanes4 __attribute__((vector_size(16)));
  typedef int32_t ints4 __attribute__((vector_size(16)));
  namespace mr = mode_sum_runs;
  const int32_t count = 300, columns = 41;
  std::vector<float> pressure(count), area(count);
  std::vector<int32_t> pan(count), slot(count);
  for (int32_t i = 0; i < count; ++i) {
    pan[size_t(i)] = count - i, pressure[size_t(count - i - 1)] = i % 7 == 3 ? 0.0f : 1.0f;
    slot[size_t(i)] = 1 + (i * 17) % columns, area[size_t(i)] = 0.01f * float(1 + i % 4);
  }
  for (int32_t ndof : {6, 12, 18}) {
    SCOPED_TRACE(std::to_string(ndof) + " modes");
    std::vector<float> normal(size_t(count * ndof)), modes(size_t(columns * ndof));
    std::vector<uint32_t> turn(static_cast<size_t>(ndof));
    for (int32_t i = 0; i < count; ++i)
      for (int32_t r = 0; r < ndof; ++r)
        normal[size_t(i * ndof + r)] =
            std::sin(1.7f * float(i) + 0.9f * float(r)) * std::exp2(float((i + r) % 7 - 3));
    for (int32_t c = 0; c < columns; ++c)
      for (int32_t k = 0; k < ndof; ++k)
        modes[size_t(c * ndof + k)] =
            std::cos(0.6f * float(c) - 1.1f * float(k)) * std::exp2(float((c * k) % 5 - 2));
    for (int32_t k = 0; k < ndof; ++k) turn[size_t(k)] = k % 3 == 1 ? 0x80000000u : 0u;
    mr::EntryList e;
    e.count = count, e.always_to = 10, e.pan = pan.data(), e.pressure = pressure.data(),
    e.area = area.data();
    e.normal = normal.data(), e.normal_stride = ndof, e.modes = modes.data(), e.mode_stride = ndof;
    e.slot = slot.data(), e.mirrored = true, e.half = count / 2, e.turn_sign = turn.data();
    std::vector<float> start(size_t(ndof * ndof));
    for (int32_t k = 0; k < ndof; ++k)
      for (int32_t r = 0; r < ndof; ++r) start[size_t(k * ndof + r)] = 0.25f * float(k - r);
    std::vector<float> want = start;
    for (int32_t i = 0; i < count; ++i) {
      if (i >= e.always_to && pressure[size_t(pan[size_t(i)] - 1)] < 1e-7f) continue;
      const bool mirror = i >= e.half;
      const float* q = &modes[size_t((slot[size_t(mirror ? i - e.half : i)] - 1) * ndof)];
      for (int32_t k = 0; k < ndof; ++k) {
        const float t = q[k] * area[size_t(i)], w = mirror && turn[size_t(k)] != 0 ? -t : t;
        for (int32_t r = 0; r < ndof; ++r)
          want[size_t(k * ndof + r)] -= normal[size_t(i * ndof + r)] * w;
      }
    }
    auto check = [&](const char* form, auto sum) {
      std::vector<float> C = start;
      sum(C.data());
      for (size_t x = 0; x < C.size(); ++x) ASSERT_EQ(C[x], want[x]) << form << " element " << x;
    };
    check("four lanes", [&](float* C) {
      if (ndof == 6) mr::Sums<6, lanes4, ints4>::in_runs<6>(e, C);
      if (ndof == 12) mr::Sums<12, lanes4, ints4>::in_runs<3>(e, C);
      if (ndof == 18) mr::Sums<18, lanes4, ints4>::in_runs<2>(e, C);
    });
    if (mr::eight_wide())
      check("eight lanes", [&](float* C) { ASSERT_TRUE(mr::sum_entries_8wide(ndof, e, C)); });
  }
  if (!mr::eight_wide()) GTEST_SKIP() << "no AVX2: the eight-lane forms are not run";
}

// Inputs of a body without local flow, motion or base flow (the memory-flow
// records are the tests' own), its points at height z.
struct StillBody {
  int32_t ndof = 6, P, n;
  rt::FArray<float, 2> zero_modes;
  rt::FArray<float, 3> zero_vel;
  rt::FArray<float, 1> zero_p;
  std::vector<float> none = std::vector<float>(6, 0.0f);
  std::vector<float> z;
  PanelPressureInputs pin;
  explicit StillBody(const SolverModel& m, float height)
      : P(static_cast<int32_t>(m.pa.xct.extent(2))),
        n(m.counts.nbody),
        zero_modes(ndof, P),
        zero_vel(3, ndof, P),
        zero_p(P),
        z(static_cast<size_t>(n), height) {
    pin.ndof = ndof, pin.npan = n, pin.nwet = n;
    pin.pa = &m.pa;
    pin.PLA = pin.PLB = pin.PLC = pin.potloc1 = pin.potloc2 = &zero_modes;
    pin.v1loc = pin.v2loc = &zero_vel;
    pin.steady_vel_x = pin.steady_vel_y = pin.base_vel_x = pin.base_vel_y = pin.base_vel_z =
        &zero_p;
    pin.acc = pin.vel = pin.disp = none;
    pin.point_z = z;
  }
};

// A body translating with U through a uniform flow V (the memory-flow
// velocity, its rate t taken at the moving points): Bernoulli's equation at a
// point moving with U gives p = -t + U . V - |V|^2 / 2, so the quadratic cross
// term is exactly U . V and component 8 carries -U. Products of a few floats
// of order 1: a few epsilons.
TEST_F(ModeSums, MovingPointsInAUniformFlowGiveTheCrossTermOfBernoulli) {
  StillBody body(m, -0.5f);
  const int32_t n = body.n;
  struct Case {
    float U[3], V[3], t;
  };
  const Case cases[] = {{{0.3f, 0.0f, 0.0f}, {0.7f, 0.0f, 0.0f}, 0.0f},
                        {{0.3f, -0.2f, 0.1f}, {-0.4f, 0.5f, 0.25f}, 0.125f},
                        {{0.0f, 0.0f, 0.0f}, {0.6f, 0.1f, -0.3f}, -0.5f}};
  for (const Case& c : cases) {
    std::vector<float> u(3 * static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
      for (int d = 0; d < 3; ++d) u[3 * static_cast<size_t>(i) + static_cast<size_t>(d)] = c.U[d];
    PanelPressureInputs pin = body.pin;
    pin.IBERNOULLI = 1;
    pin.point_velocity = u;
    rt::FArray<float, 3> C(5, n, 15);
    for (int32_t i = 1; i <= n; ++i) {
      for (int d = 1; d <= 3; ++d) C(d, i, pressure_component::memory_sym) = c.V[d - 1];
      C(4, i, pressure_component::memory_sym) = c.t;
    }
    rt::FArray<float, 2> V(3, m.counts.npan_grid);
    std::vector<float> total(static_cast<size_t>(m.counts.npan_grid)), hs(static_cast<size_t>(n)),
        fk(static_cast<size_t>(n));
    ASSERT_TRUE(panel_mode_sums_pressures(pin, {&C, total, &V, hs, fk}).ok());
    const float UV = c.U[0] * c.V[0] + c.U[1] * c.V[1] + c.U[2] * c.V[2];
    const float VV = c.V[0] * c.V[0] + c.V[1] * c.V[1] + c.V[2] * c.V[2];
    SCOPED_TRACE("U . V = " + std::to_string(UV) + ", t = " + std::to_string(c.t));
    for (int32_t i = 1; i <= n; ++i) {
      for (int d = 1; d <= 3; ++d)
        ASSERT_EQ(C(d, i, pressure_component::point_motion), -c.U[d - 1]);
      EXPECT_NEAR(C(5, i, pressure_component::cross_term), UV, 8 * eps);
      EXPECT_NEAR(total[static_cast<size_t>(m.pa.body_pan(i) - 1)], 0.5f - c.t + UV - 0.5f * VV,
                  8 * eps);
    }
    // Without the quadratic pressure the points' velocity plays no part.
    pin.IBERNOULLI = 0;
    ASSERT_TRUE(panel_mode_sums_pressures(pin, {&C, total, &V, hs, fk}).ok());
    for (int32_t i = 1; i <= n; ++i)
      for (int d = 1; d <= 3; ++d) ASSERT_EQ(C(d, i, pressure_component::point_motion), 0.0f);
  }
}

// Two points above the calm waterline in an incident flow v (component 6)
// while the wetted-geometry tables first wet them and then leave them dry:
// wetted, their component 8 holds the relative flow w of their wetted part,
// so the fluid velocity is v + w and the quadratic cross term
// -(|v + w|^2 - |v|^2 - |w|^2) / 2 = -v . w; dry, component 8 is the
// points' own (zero) motion and the cross term vanishes. Products of a few
// floats of order 1: a few epsilons.
TEST_F(ModeSums, WettedDryPointsKeepTheFlowOfTheirWettedPart) {
  StillBody body(m, 0.02f);
  const int32_t n = body.n, nwet = n - 2;
  PanelPressureInputs pin = body.pin;
  pin.nwet = nwet;
  pin.IBERNOULLI = 1;
  const float v[3] = {0.3f, -0.1f, 0.2f}, w[3] = {-0.15f, 0.05f, 0.4f};
  const float vw = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
  for (const float mark : {0.0f, 1.0f}) {
    SCOPED_TRACE(mark == 0.0f ? "wetted" : "dry");
    const std::vector<float> marks(2, mark);
    pin.dry_point_marks = marks;
    rt::FArray<float, 3> C(5, n, 15);
    for (int32_t i = 1; i <= n; ++i)
      for (int d = 1; d <= 3; ++d) {
        C(d, i, pressure_component::incident) = v[d - 1];
        if (i > nwet) C(d, i, pressure_component::point_motion) = w[d - 1];
      }
    rt::FArray<float, 2> V(3, m.counts.npan_grid);
    std::vector<float> total(static_cast<size_t>(m.counts.npan_grid)), hs(static_cast<size_t>(n)),
        fk(static_cast<size_t>(n));
    ASSERT_TRUE(panel_mode_sums_pressures(pin, {&C, total, &V, hs, fk}).ok());
    for (int32_t i = nwet + 1; i <= n; ++i) {
      const bool wet = mark == 0.0f;
      EXPECT_NEAR(C(5, i, pressure_component::cross_term), wet ? -vw : 0.0f, 8 * eps) << i;
      for (int d = 1; d <= 3; ++d)
        EXPECT_NEAR(V(d, m.pa.body_pan(i)), v[d - 1] + (wet ? w[d - 1] : 0.0f), 4 * eps) << i;
    }
    // The hull points keep their own motion (none here).
    for (int32_t i = 1; i <= nwet; ++i)
      EXPECT_EQ(C(5, i, pressure_component::cross_term), 0.0f) << i;
  }
}

// Green water on deck: the deck pressure adds to the totals of the points
// above the calm waterline, after the wet/dry rules have cleared the dry
// ones; the hull points below keep their own totals.
TEST_F(ModeSums, GreenWaterAddsToThePointsAboveTheCalmWaterline) {
  StillBody body(m, -0.5f);
  const int32_t n = body.n, nwet = n - 2;
  PanelPressureInputs pin = body.pin;
  pin.nwet = nwet;
  pin.wet_dry_rules = true;
  std::vector<int32_t> marker(static_cast<size_t>(n), 0);
  marker[static_cast<size_t>(n - 2)] = marker[static_cast<size_t>(n - 1)] = 1;  // dry
  pin.wet_marker = marker;
  std::vector<float> deck(static_cast<size_t>(n), 0.25f);
  pin.greenwater = deck;
  rt::FArray<float, 3> C(5, n, 15);
  rt::FArray<float, 2> V(3, m.counts.npan_grid);
  std::vector<float> total(static_cast<size_t>(m.counts.npan_grid)), hs(static_cast<size_t>(n)),
      fk(static_cast<size_t>(n));
  ASSERT_TRUE(panel_mode_sums_pressures(pin, {&C, total, &V, hs, fk}).ok());
  for (int32_t i = 1; i <= n; ++i)
    EXPECT_EQ(total[static_cast<size_t>(m.pa.body_pan(i) - 1)], i <= nwet ? 0.5f : 0.25f)
        << "point " << i;
}

// The detail lines of two selected points: one line for each body point on
// the panel matched to a point, the time over sqrt(GRAV) in F14.6, then 22
// values in 1PE14.6 fields: the point's placed coordinates, the pressures of
// components 1 to 14, the hydrostatic and the panel's total pressure (times
// scale times GRAV), the wet marker, the body point and its panel.
TEST_F(ModeSums, DetailLinesOfTheSelectedPressurePoints) {
  StillBody body(m, 0.0f);
  const int32_t n = body.n;
  for (int32_t i = 1; i <= n; ++i) body.z[static_cast<size_t>(i - 1)] = m.pa.body_xct(3, i);
  std::vector<int32_t> marker(static_cast<size_t>(n), 0);
  marker[4] = 1;
  PanelPressureInputs& pin = body.pin;
  pin.wet_marker = marker;
  rt::FArray<float, 3> C(5, n, 15);
  for (int32_t i = 1; i <= n; ++i) C(4, i, pressure_component::memory_sym) = -0.25f;  // p4 = 0.25
  const std::vector<int32_t> panel = {m.pa.body_pan(3), m.pa.body_pan(5)};
  const std::vector<float> x = {1.5f, -2.0f}, y = {0.5f, 0.25f}, zp = {-0.5f, -1.0f};
  PressureDetail detail;
  detail.unit = 81, detail.time = 2.0f, detail.GRAV = 4.0f, detail.scale = 0.5f;  // values times 2
  detail.panel = panel, detail.x = x, detail.y = y, detail.z = zp;
  pin.detail = &detail;
  rt::FArray<float, 2> V(3, m.counts.npan_grid);
  std::vector<float> total(static_cast<size_t>(m.counts.npan_grid)), hs(static_cast<size_t>(n)),
      fk(static_cast<size_t>(n));
  testing::CapturedUnit file(81, "detail.prs");
  ASSERT_TRUE(panel_mode_sums_pressures(pin, {&C, total, &V, hs, fk}).ok());
  const auto lines = file.lines();
  ASSERT_EQ(lines.size(), 2u);  // one body point on each panel
  const int32_t j[2] = {3, 5};
  for (size_t l = 0; l < 2; ++l) {
    SCOPED_TRACE(lines[l]);
    ASSERT_EQ(lines[l].size(), 14u + 22 * 14);
    EXPECT_EQ(lines[l].substr(0, 14), "      1.000000");
    std::vector<double> v;
    for (size_t at = 14; at < lines[l].size(); at += 14)
      v.push_back(std::stod(lines[l].substr(at, 14)));
    EXPECT_EQ(v[0], x[l]);
    EXPECT_EQ(v[2], zp[l]);
    EXPECT_EQ(lines[l].substr(14, 14), l == 0 ? "  1.500000E+00" : " -2.000000E+00");
    EXPECT_EQ(v[3 + 3], 0.5);  // component 4: 0.25 times 2
    const double h = -2.0 * m.pa.body_xct(3, j[l]);
    EXPECT_NEAR(v[17], h, 1e-6 * std::abs(h) + 1e-7);
    EXPECT_NEAR(v[18], h + 0.5, 1e-6 * (std::abs(h) + 1));
    EXPECT_EQ(v[19], l == 1 ? 1.0 : 0.0);
    EXPECT_EQ(v[20], j[l]);
    EXPECT_EQ(v[21], panel[l]);
  }
}

// The points' loop on 1 and on 8 threads: every component, total, fluid
// velocity and pressure bit for bit the same, for each Bernoulli form, with
// slamming, the wet/dry rules, dry points after the hull points and two
// points on one panel (the later one's total kept). The half box of 9 x 9
// panels a face (648 points) is above the size at which the loop goes
// parallel.
TEST(PanelPressures, ThreadsGiveTheSameResultsBitForBit) {
  testing::TempWorkdir work{"mode_sums_threads"};
  testing::CapturedUnit debug_log{123, "debug.log"};
  SolverModel m;
  test::write_sheet_file("box.ssg", 1, test::half_box_hull(4, 2, 1, 10));
  test::read_solver_model("box.ssg", m);
  const int32_t ndof = 6, P = static_cast<int32_t>(m.pa.xct.extent(2)), n = m.counts.nbody;
  ASSERT_GE(n, 512);
  const int32_t own_panel = m.pa.body_pan(n);
  m.pa.body_pan(n) = m.pa.body_pan(n - 1);
  auto field = [](float a, float b) { return std::sin(a) * b; };
  rt::FArray<float, 2> PLA(ndof, P), PLB(ndof, P), PLC(ndof, P), pot1(ndof, P), pot2(ndof, P),
      slam(ndof, n);
  rt::FArray<float, 3> v1(3, ndof, P), v2(3, ndof, P);
  rt::FArray<float, 1> sx(P), sy(P), bx(P), by(P), bz(P);
  for (int32_t g = 1; g <= P; ++g) {
    sx(g) = field(0.1f * g, 1.0f), sy(g) = field(0.2f * g, 0.5f);
    bx(g) = field(0.3f * g, 0.2f), by(g) = field(0.4f * g, 0.1f), bz(g) = field(0.5f * g, 0.1f);
    for (int32_t k = 1; k <= ndof; ++k) {
      PLA(k, g) = field(0.37f * g + k, 1), PLB(k, g) = field(0.11f * g - k, 1),
             PLC(k, g) = field(0.7f * g, k);
      pot1(k, g) = field(0.13f * g + k, 2), pot2(k, g) = field(0.17f * g + k, 3);
      for (int d = 1; d <= 3; ++d)
        v1(d, k, g) = field(0.19f * g + d, k), v2(d, k, g) = field(0.23f * g - d, k);
    }
  }
  std::vector<float> z(static_cast<size_t>(n)), u(3 * static_cast<size_t>(n)),
      slam_p(static_cast<size_t>(n));
  std::vector<int32_t> marker(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    const size_t j = static_cast<size_t>(i - 1);
    z[j] = m.pa.body_xct(3, i) + field(0.29f * i, 0.05f);
    slam_p[j] = field(0.31f * i, 0.3f);
    marker[j] = i % 7 == 0;
    for (size_t d = 0; d < 3; ++d) u[3 * j + d] = field(0.41f * i + d, 0.2f);
    for (int32_t k = 1; k <= ndof; ++k) slam(k, i) = field(0.43f * i + k, 0.1f);
  }
  rt::FArray<float, 3> C0(5, n, 15);
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t c : {pressure_component::memory_sym, pressure_component::memory_asym,
                      pressure_component::incident})
      for (int e = 1; e <= 4; ++e) C0(e, i, c) = field(0.47f * i + e + c, 0.5f);
  const std::vector<float> acc = {0.3f, -0.2f, 0.7f, 0.1f, -0.4f, 0.25f},
                           vel = {0.5f, 0.1f, -0.3f, 0.2f, 0.6f, -0.1f},
                           disp = {0.05f, 0.02f, -0.03f, 0.01f, 0.04f, -0.02f};
  PanelPressureInputs pin;
  pin.ndof = ndof, pin.npan = n, pin.isym = 1;
  pin.pa = &m.pa;
  pin.PLA = &PLA, pin.PLB = &PLB, pin.PLC = &PLC, pin.potloc1 = &pot1, pin.potloc2 = &pot2;
  pin.v1loc = &v1, pin.v2loc = &v2;
  pin.steady_vel_x = &sx, pin.steady_vel_y = &sy, pin.base_vel_x = &bx, pin.base_vel_y = &by,
  pin.base_vel_z = &bz;
  pin.acc = acc, pin.vel = vel, pin.disp = disp, pin.point_z = z, pin.point_velocity = u;
  pin.slam_pressure = slam_p, pin.slam_modal = &slam, pin.wet_marker = marker;
  struct Case {
    int32_t IBERNOULLI, dry_points;
    bool slamming, wet_dry_rules;
  };
  for (const Case& c :
       {Case{1, 40, false, true}, Case{0, 0, true, false}, Case{2, 40, true, true}}) {
    SCOPED_TRACE("IBERNOULLI " + std::to_string(c.IBERNOULLI) + (c.slamming ? ", slamming" : ""));
    pin.IBERNOULLI = c.IBERNOULLI, pin.nwet = n - c.dry_points;
    pin.slamming = c.slamming, pin.wet_dry_rules = c.wet_dry_rules;
    struct Result {
      rt::FArray<float, 3> C;
      rt::FArray<float, 2> V;
      std::vector<float> total, hs, fk;
    };
    Result r[2];
    const int32_t threads[2] = {1, 8};
    for (int t = 0; t < 2; ++t) {
      r[t].C = C0;
      r[t].V.allocate(3, m.counts.npan_grid);
      r[t].total.assign(static_cast<size_t>(m.counts.npan_grid), 0.0f);
      r[t].hs.assign(static_cast<size_t>(n), 0.0f), r[t].fk.assign(static_cast<size_t>(n), 0.0f);
      pin.threads = threads[t];
      ASSERT_TRUE(
          panel_mode_sums_pressures(pin, {&r[t].C, r[t].total, &r[t].V, r[t].hs, r[t].fk}).ok());
    }
    auto same = [](std::span<const float> a, std::span<const float> b) {
      return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    };
    EXPECT_TRUE(same({r[0].C.data(), r[0].C.size()}, {r[1].C.data(), r[1].C.size()}));
    EXPECT_TRUE(same({r[0].V.data(), r[0].V.size()}, {r[1].V.data(), r[1].V.size()}));
    EXPECT_TRUE(same(r[0].total, r[1].total));
    EXPECT_TRUE(same(r[0].hs, r[1].hs));
    EXPECT_TRUE(same(r[0].fk, r[1].fk));
    // The points' stores to their panels in shares of the panels, taken in
    // reverse order: the totals and velocities of the one store (the shared
    // panel the later point's).
    Result by_shares[3];
    const int32_t shares[3] = {1, 3, 7};
    for (int k = 0; k < 3; ++k) {
      Result& h = by_shares[k];
      h.C = C0, h.V.allocate(3, m.counts.npan_grid);
      h.total.assign(static_cast<size_t>(m.counts.npan_grid), -1.0f);
      h.hs.assign(static_cast<size_t>(n), 0.0f), h.fk.assign(static_cast<size_t>(n), 0.0f);
      const PanelPressureOutputs out{&h.C, h.total, &h.V, h.hs, h.fk};
      const PanelPressureSteps steps(pin, out);
      steps.clear_panels(0, 1);
      steps.points(1, n);
      if (shares[k] == 1)
        steps.store_panels();
      else
        for (int32_t q = shares[k] - 1; q >= 0; --q) steps.store_panels(q, shares[k]);
    }
    for (int k = 1; k < 3; ++k) {
      SCOPED_TRACE(shares[k]);
      EXPECT_TRUE(same(by_shares[0].total, by_shares[k].total));
      EXPECT_TRUE(same({by_shares[0].V.data(), by_shares[0].V.size()},
                       {by_shares[k].V.data(), by_shares[k].V.size()}));
    }
    // Without the rules, the shared panel holds the later point's total: the
    // total that point gives its own panel.
    if (!c.wet_dry_rules) {
      const int32_t shared = m.pa.body_pan(n);
      m.pa.body_pan(n) = own_panel;
      Result alone;
      alone.C = C0, alone.V.allocate(3, m.counts.npan_grid);
      alone.total.assign(static_cast<size_t>(m.counts.npan_grid), 0.0f);
      alone.hs.assign(static_cast<size_t>(n), 0.0f), alone.fk.assign(static_cast<size_t>(n), 0.0f);
      ASSERT_TRUE(
          panel_mode_sums_pressures(pin, {&alone.C, alone.total, &alone.V, alone.hs, alone.fk})
              .ok());
      m.pa.body_pan(n) = shared;
      EXPECT_EQ(r[1].total[static_cast<size_t>(shared - 1)],
                alone.total[static_cast<size_t>(own_panel - 1)]);
    }
  }
}

}  // namespace
}  // namespace tavik::geometry
