// The output points' pressures by IBERNOULLI on two points at z = -0.5, the
// first of them a kinematics point: the hydrostatic term 0.5 enters only the
// kinematics points in the linearised form, every point in forms 1 and 2;
// the memory-flow, incident and local-flow terms add up linearly; a
// mirrored run gives both columns the same pressure when the antisymmetric
// parts are zero and the two columns differ by twice them otherwise.

#include "solve/pressures/output_point_pressures.hpp"

#include <gtest/gtest.h>

#include <string>

#include "solve/motions/motions.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/array_sizing.hpp"

namespace tavik::solve {
namespace {

constexpr int32_t nout = 2;

struct OutputPoints : ::testing::Test {
  MotionsState motions;  // the body-axes acceleration and the stage's Euler matrices
  EulerState& euler = motions.integrator.euler;
  RunState run;
  OutputPointCall call;
  bvp::OffbodyState offbody;  // the test's own output points

  void SetUp() override { input::preset_tavik_inp(*run.inp); }

  void allocate(int32_t isym) {
    run.dims = SOLVER_DIMS{};
    run.dims.isym = isym;
    offbody.dims = OFFBODY_DIMS{};
    offbody.dims.nout = nout, offbody.dims.NOFFUDF = 1;
    offbody.dims.nout_all = isym == 1 ? 2 * nout : nout;
    const int32_t nall = offbody.dims.nout_all;
    OFFBODY_ARRAYS& o = offbody.arrays;
    o = OFFBODY_ARRAYS{};
    const rt::Bounds L4{0, 4}, L2{0, 2};
    o.outpt_pressure.allocate(nall), o.outpt_value_all.allocate(nall),
        o.outpt_velocity.allocate(3, nall);
    o.outpt_bf_velocity.allocate(L4, 3, nall), o.outpt_bf_bernoulli_hist.allocate(L4, nall);
    o.outpt_scalar3_hist.allocate(L2, nout), o.outpt_scalar3_hist_asym.allocate(L2, nout);
    for (auto* a : {&o.outpt_incident1, &o.outpt_incident2, &o.outpt_incident1_asym, &o.outpt_bf_u,
                    &o.outpt_bf_v, &o.outpt_bf_w})
      a->allocate(nout);
    o.cmf_outpt_vector.allocate(3, nout);
    o.outpt_coord.allocate(3, nout);
    for (auto& a : o.outpt_local) a.allocate(6, nout);
    motions.body_acc_hist.allocate(L4, 6);
    euler = EulerState{};
    for (int32_t i = 1; i <= nout; ++i) o.outpt_coord(3, i) = -0.5f;
  }
};

TEST_F(OutputPoints, PressureFormsAndTheHydrostaticTerm) {
  struct Case {
    int32_t IBERNOULLI;
    float p1, p2;  // pressure of the kinematics point and of the other
  };
  // Memory-flow term 0.25 (level 2), incident pressure 0.125 at both points.
  const Case cases[] = {
      {0, 0.25f + 0.125f + 0.5f, 0.25f + 0.125f}, {1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("IBERNOULLI " + std::to_string(c.IBERNOULLI));
    allocate(0);
    run.inp->IBERNOULLI = c.IBERNOULLI;
    run.inp->MODE = -1;
    OUTPOINT_INCIDENT(*run.inp, run, offbody, call,
                      motions.pose());  // calm water: incident values zero, hydrostatic -z
    OFFBODY_ARRAYS& o = offbody.arrays;
    EXPECT_EQ(o.outpt_incident2(1), 0.5f);
    for (int32_t i = 1; i <= nout; ++i)
      o.outpt_scalar3_hist(2, i) = 0.25f, o.outpt_incident1(i) = 0.125f;
    OUTPOINT_PRESSURE(*run.inp, run, offbody, call, motions);
    EXPECT_EQ(o.outpt_pressure(1), c.p1);
    EXPECT_EQ(o.outpt_pressure(2), c.p2);
  }
}

TEST_F(OutputPoints, MirrorColumnsDifferByTheAntisymmetricParts) {
  allocate(1);
  run.inp->IBERNOULLI = 0;
  OFFBODY_ARRAYS& o = offbody.arrays;
  // Local flow: heave (symmetric) and sway (antisymmetric) accelerations with
  // pressures per unit acceleration 2 and 3.
  motions.body_acc_hist(4, 3) = 0.5f;
  motions.body_acc_hist(4, 2) = 0.25f;
  for (int32_t i = 1; i <= nout; ++i) {
    o.outpt_local[8](3, i) = 2.0f, o.outpt_local[8](2, i) = 0.0f;
    o.outpt_scalar3_hist(2, i) = 0.25f, o.outpt_incident1(i) = 0.125f, o.outpt_incident2(i) = 0.5f;
  }
  OUTPOINT_PRESSURE(*run.inp, run, offbody, call, motions);
  for (int32_t i = 1; i <= nout; ++i)
    EXPECT_EQ(o.outpt_pressure(i), o.outpt_pressure(i + nout)) << i;
  EXPECT_EQ(o.outpt_pressure(1), 0.25f + 1.0f + 0.125f + 0.5f);
  for (int32_t i = 1; i <= nout; ++i) {
    o.outpt_local[8](2, i) = 3.0f;
    o.outpt_scalar3_hist_asym(2, i) = 0.0625f, o.outpt_incident1_asym(i) = 0.03125f;
  }
  OUTPOINT_PRESSURE(*run.inp, run, offbody, call, motions);
  const float anti = 0.75f + 0.0625f + 0.03125f;  // 3 x 0.25, memory flow, incident wave
  for (int32_t i = 1; i <= nout; ++i)
    EXPECT_EQ(o.outpt_pressure(i) - o.outpt_pressure(i + nout), 2 * anti) << i;
}

}  // namespace
}  // namespace tavik::solve
