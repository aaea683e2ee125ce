#pragma once
// Equations of motion of the body and their time integration: one stage of a
// time step per call of MOTION. Free motion solves (M + A) a = F with the
// fixed rigid-body modes as Lagrange constraints and integrates by classical
// Runge-Kutta in steps 1 to 4 and by the fourth-order Adams-Bashforth-Moulton
// predictor-corrector from step 5; forced harmonic motion sets one mode to a
// sum of harmonics. SETEUL forms the Euler-angle matrices of a level.
//
// Histories: element (level, mode), levels 0 to 3 the last four completed
// steps, level 4 the stage being built. Solver units throughout.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/farray.hpp"
#include "solve/body/euler_angles.hpp"
#include "solve/motions/motion_histories.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The system and the run's options.
struct MotionSystem {
  int32_t ndof = 6;          // modes
  int32_t nsys = 6;          // order of the system with its constraint equations
  int32_t ILIN = 0;          // 0 linear, otherwise nonlinear
  float SPEEDX = 0;          // forward speed U
  std::array<float, 3> r{};  // motion reference point (XMTN, YMTN, ZMTN), body axes
  const rt::FArray<int32_t, 1>* MFFB = nullptr;  // 0 fixes the mode
  const FA2* body_mass = nullptr;                // ndof x ndof
  const FA2* added_mass = nullptr;               // ndof x ndof
  const rt::FArray<float, 1>* FTOT = nullptr;    // forces of the latest evaluation
  // Morison added mass of each evaluation (0:4 x 6 x 6), read when present:
  // level 4 for the Runge-Kutta stages and the corrector, 3 for the predictor.
  const rt::FArray<float, 3>* morison_added_mass_history = nullptr;
  bool debuglog = false;  // the constraint overflow also goes to debug.log
};

// Forced harmonic motion: mode MODE follows sum a cos(phase - omega t).
struct ForcedMotion {
  int32_t MODE = 0;
  int32_t NOMEGA = 0;
  const float* amplitudes = nullptr;
  const float* frequencies = nullptr;  // circular [solver units]
  const float* phases = nullptr;       // [rad]
};

// The clock of a stage: the main program's time and time step are
// overwritten during the Runge-Kutta steps; step_time and step_length stay.
struct MotionClock {
  int32_t step = 1;           // the time step, counted from 1
  int32_t stage_counter = 1;  // the stage within the step
  float TSTEP = 0;            // [in,out]
  float time = 0;             // [in,out]
  float step_time = 0;        // end of the step
  float step_length = 0;
};

// The prescribed-motion window and whether a prescribed source is given.
struct PrescribedWindow {
  float TPRESCRIBE_START = 0, TPRESCRIBE = -1;
  bool source_given = false;
};

// The Euler state of a body at rest: the rotation body to earth the
// identity, the other matrices zero until first formed.
inline EulerState euler_at_rest() {
  EulerState e;
  e.m.rot_body_to_earth = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return e;
}

// Integrator state kept between stages (stage index first, 0 to 3).
struct MotionState {
  int32_t rk_stage = 1;     // Runge-Kutta stage; 1 at the start of every step
  int32_t scheme_flag = 0;  // 0 Runge-Kutta, 1 Adams-Bashforth-Moulton or forced
  FA2 rk_stage_acc, rk_stage_vel, rk_stage_disp;  // 0:3 x ndof
  std::array<float, 4> track_vel_x{}, track_vel_y{}, surge_vel_stage{};
  // The kinematic matrices of the latest SETEUL; the rotation body to earth
  // (the body's pose) is that of a body at rest until the start pose or the
  // first SETEUL forms it.
  EulerState euler = euler_at_rest();
  // The last system inverted and its inverse (nsys x nsys by columns, neq
  // equations): a stage whose system is the same bit for bit reuses it.
  std::vector<float> inverted_system, system_inverse;
  int32_t inverted_equations = 0;
};

// What a prescribed-motion reader does at the first stage inside the window.
using PrescribedReader = std::function<void(const MotionClock&, MotionHistories&)>;

// One stage of MOTION over explicit arguments.
//   [in] sys, forced, window, free_motion (1 free, 0 forced)  [in,out] clock, h, st
void motion_stage(const MotionSystem& sys, const ForcedMotion& forced,
                  const PrescribedWindow& window, int32_t free_motion, MotionClock& clock,
                  MotionHistories& h, MotionState& st, const PrescribedReader& reader);

// The constraint equations of the fixed rigid-body modes, appended to A
// (nsys x nsys by columns) from equation ndof + 1; row returns the number of
// equations.
void CONSTR(int32_t ndof, int32_t nsys, int32_t& row, float* A, const rt::FArray<int32_t, 1>& MFFB,
            const std::array<float, 3>& r, const KinematicMatrices& km, bool debuglog);
// Their right-hand sides from level 4 of the state.
void CONSTR_RHS(int32_t ndof, int32_t nsys, const std::array<float, 3>& r, const MotionHistories& h,
                const rt::FArray<int32_t, 1>& MFFB, float* b, const KinematicMatrices& km,
                bool debuglog);
// Level L of motion_acc from level L of body_acc.
void accel_to_earth(int32_t ndof, MotionHistories& h, const KinematicMatrices& km, int32_t L);
// y(1..n) = A(1..n, 1..n) x(1..n), A by columns with leading dimension lda;
// the library product above 200 equations.
void matrix_vector_product(const float* A, int32_t lda, int32_t n, const float* x, float* y);

struct BodyState;
struct MotionsState;

// The run's MOTION: one stage of the current time step.
//   [in] inp, run (the stage's clock), body (its mass matrix)
//   [in,out] motions (the integrator, the prescribed-motion readers; the
//   local-flow added mass is read)
//   [in] FTOT: the force assembly's total of the latest evaluation (ndof)
// Returns the clock after the stage: its time and step length are the next
// pass's time and step, which the main routine keeps.
MotionClock MOTION(const input::TavikInp& inp, const RunState& run, const BodyState& body,
                   MotionsState& motions, const rt::FArray<float, 1>& FTOT);
// Euler-angle matrices, body-axis velocities and free-surface frame of level;
// the rotation body to earth is the pose's (MotionsState::pose); [in,out]
// motions (the velocity history is read, the integrator's Euler state written).
void SETEUL(const input::TavikInp& inp, const RunState& run, MotionsState& motions, int32_t level);
// The same inside a Vrem or Rotavo prescribed window: ITRANSFORM decides in
// place of ILIN and the body-axis velocities stay as the reader set them.
void SETEUL2(const input::TavikInp& inp, const RunState& run, MotionsState& motions, int32_t level);

}  // namespace tavik::solve
