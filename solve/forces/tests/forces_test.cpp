#include "solve/forces/forces.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "solve/body/mass_modes.hpp"
#include "solve/forces/forces_state.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/tests/rigid_body_arrays.hpp"

namespace tavik::solve {
namespace {

// A rigid body's arrays as the array sizing leaves them, at rest.
RunState body_at_rest() {
  RunState run;
  test::allocate_rigid_body_arrays(run.dims);
  input::preset_tavik_inp(*run.inp);
  run.inp->ALENGTH = 100.0f, run.inp->GRAV = 9.80665f, run.inp->DENSITY = 1025.0f;
  run.free_motion_flag = 1;
  run.mstep = 3;
  return run;
}

// The motions of that body: no local flow, no auxiliary force, upright.
MotionsState motions_at_rest() {
  MotionsState m;
  for (auto* a : {&m.mode_force_a, &m.mode_force_c, &m.mode_force_d}) a->allocate(6, 6);
  size_motion_histories(m, 6, 6);
  m.integrator.euler.m.rot_body_to_earth = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return m;
}

// No pressure force.
PressuresState pressure_force_at_rest() {
  PressuresState p;
  p.vectors.fpress.allocate(6);
  return p;
}

// The body's per-mode matrices as the sizing leaves them: six modes, zero.
BodyState rigid_body() {
  BodyState body;
  size_mode_matrices(body, 6, 6, input::shared_input_arrays.ADD_DAMP2);
  return body;
}
// Archimedes: the calm-water pressure force of a floating box is (0, 0, V)
// with the moment V x B (solver units); a mass m = V with G on the vertical
// through B leaves no total force, whatever the height of G above B.
TEST(Forces, FloatingBodyAtRestHasNoTotalForce) {
  RunState run = body_at_rest();
  MotionsState motions = motions_at_rest();
  input::TavikInp& inp = *run.inp;
  const float V = 0.002f, xB = 0.03f, yB = 0.0f;
  PressuresState pressures;
  FA<float, 1>& fpress = pressures.vectors.fpress;
  fpress.allocate(6);
  fpress(3) = V, fpress(4) = V * yB, fpress(5) = -V * xB;
  run.interpreted.body_mass = V;
  run.particulars.V = V;
  inp.XCG = xB, inp.YCG = yB, inp.ZCG = -0.01f;  // B lies at -0.05
  BodyState body = rigid_body();
  body.restoring_matrix(4, 4) = body.restoring_matrix(5, 5) = 0.001f;
  for (int i = 1; i <= 6; ++i) body.mass_matrix(i, i) = V;
  ForcesState forces;
  size_forces_state(forces, 6, inp, run.dims);
  MORISON_DATA morison;
  SteeringState steering;
  size_regulation_forces(steering, 6, 6);
  FORCE(inp, run, bvp::BvpState{}, pressures, body, forces, morison, steering, motions, 2);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(forces.FTOT(i), 0.0f) << i;
    EXPECT_EQ(motions.force_hist(4, i), 0.0f) << i;
  }
}

// The body's structural damping and stiffness come in the units of the mass
// file (per unit density, times in seconds): FORCE applies them in solver
// units, damping times sqrt(L/g) / L^3 and stiffness times (L/g) / L^3; the
// added matrices of the input are solver units already.
TEST(Forces, BodyDampingAndStiffnessInSolverUnits) {
  RunState run = body_at_rest();
  MotionsState motions = motions_at_rest();
  input::TavikInp& inp = *run.inp;
  run.free_motion_flag = 0;
  PressuresState pressures = pressure_force_at_rest();
  BodyState body = rigid_body();
  BodyMatrices& b = body.body_matrices;
  b.body_damping.allocate(6, 6);
  b.body_stiffness.allocate(6, 6);
  b.body_damping(3, 3) = 2.0e6f;
  b.body_stiffness(3, 3) = 5.0e7f;
  inp.ADD_DAMP(3, 3) = 0.01f;
  motions.body_vel_hist(4, 3) = 0.1f, motions.SDIS(4, 3) = 0.2f;
  ForcesState forces;
  size_forces_state(forces, 6, inp, run.dims);
  MORISON_DATA morison;
  SteeringState steering;
  size_regulation_forces(steering, 6, 6);
  FORCE(inp, run, bvp::BvpState{}, pressures, body, forces, morison, steering, motions, 2);
  const float L = 100.0f, g = 9.80665f, rho = 1025.0f, T = std::sqrt(L / g), m = rho * L * L * L;
  const float B = 2.0e6f * T / m + 0.01f, K = 5.0e7f * T * T / m;
  EXPECT_NEAR(forces.FHULLB(3), -B * 0.1f, 1e-6f * B);  // ~8 float epsilons relative
  EXPECT_NEAR(forces.FHULLC(3), -K * 0.2f, 1e-6f * K);  // ~8 float epsilons relative
}

// A prescribed auxiliary force of one record is constant: it reaches the
// total at every time, its moment about the origin included.
TEST(Forces, AuxiliaryForceOfOneRecordIsConstant) {
  RunState run = body_at_rest();
  MotionsState motions = motions_at_rest();
  input::TavikInp& inp = *run.inp;
  run.free_motion_flag = 0;
  AUXILIARY_FORCES& a = motions.auxiliary_forces;
  a.nfaux = 1, a.nfaux_steps = 1, a.faux_moments = 1;
  a.faux_time.allocate(1);
  a.faux_time(1) = 5.0f;
  a.faux.allocate(6, 1, 1);
  a.faux(3, 1, 1) = 0.5f;
  a.faux_positions(1, 1) = 0.2f;
  PressuresState pressures = pressure_force_at_rest();
  BodyState body = rigid_body();
  ForcesState forces;
  size_forces_state(forces, 6, inp, run.dims);
  MORISON_DATA morison;
  SteeringState steering;
  size_regulation_forces(steering, 6, 6);
  for (float t : {0.0f, 5.0f, 9.0f}) {
    run.time = t;
    FORCE(inp, run, bvp::BvpState{}, pressures, body, forces, morison, steering, motions, 2);
    EXPECT_FLOAT_EQ(forces.FAUXTOT(3), 0.5f);
    EXPECT_FLOAT_EQ(forces.FAUXTOT(5), -0.2f * 0.5f);
    EXPECT_FLOAT_EQ(forces.FTOT(3), 0.5f);
  }
}

}  // namespace
}  // namespace tavik::solve
