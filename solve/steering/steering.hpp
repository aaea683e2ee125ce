#pragma once
// Rudders, water jets and their autopilot.
//
// INIT_PILOT linearises every entry's side force into sway/roll/yaw damping,
// restoring and integral matrices, sums them into the autopilot matrices that
// the restoring model adds to the equations of motion, checks the sway-yaw
// stability of the closed loop and sets the filter window and the initial
// state. PILOT, at every force evaluation, updates the commanded angles by the
// steering mode, moves the actual angles toward them within the rate and
// angle limits and forms each entry's generalised force (a row of Frud).
// WRITE_RUDDER_OUTPUT writes one record a step of the angles, the sway, the
// yaw and the side forces. Everything is in the solver's units: angles [rad],
// rates [rad per solver time], forces per DENSITY GRAV.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "runtime/farray.hpp"
#include "solve/body/body_state.hpp"
#include "solve/state/run_state.hpp"
#include "solve/steering/pilot_arrays.hpp"

namespace tavik::solve {

inline constexpr int32_t max_rudder_entries = 100;

// The per-entry steering input, 1-based, entries 1 .. IRUD (the last IJET of
// them water jets: CL holds the jet velocity, AR the nozzle area).
struct RudderTable {
  rt::FArray<float, 1>* CL = nullptr;  // lift coefficient per radian (jet: velocity)
  rt::FArray<float, 1>* AR = nullptr;  // lifting area (jet: nozzle area)
  rt::FArray<float, 1>* XR = nullptr;  // point of action, body frame
  rt::FArray<float, 1>* YR = nullptr;
  rt::FArray<float, 1>* ZR = nullptr;
  std::array<rt::FArray<float, 1>*, 5> K{};  // gains: yaw, yaw rate, sway, integral, roll
  rt::FArray<float, 1>* DRMAX = nullptr;     // angle limit [rad]
  rt::FArray<float, 1>* RATEMAX = nullptr;   // rate limit; <= 1e-8 a passive entry
  rt::FArray<float, 1>* DEADBAND = nullptr;  // smallest command of the autopilot law [rad]
  rt::FArray<float, 1>* U = nullptr;         // inflow speed; below 1e-8 becomes 1.2 SPEEDX
  rt::FArray<float, 1>* ANGLE0 = nullptr;    // initial angle [rad]
};

// The steering keys the routines read (solver units).
struct PilotSettings {
  int32_t ndof = 6;
  int32_t IRUD = 0, IJET = 0;
  int32_t MODE_PILOT = 0;
  int32_t ILIN = 0;
  int32_t IRUD_WAVE = 0;
  float SPEEDX = 0, SPEEDY = 0;
  float TPILOT = 0, TSTEP = 1, GRAV = 1;
  float XMTN = 0, ZMTN = 0, XMTN_RUD = 0, ZMTN_RUD = 0;  // motion and autopilot reference points
  std::array<float, 6> SDIS0{};
  std::string FILE_PILOT = "0";  // rudder-angle file of mode 4 (degrees)
  bool DEBUGLOG = false;
  int32_t listing = 6;
};

// The rudder state beside the actual angles (which the restart file keeps
// with the run), and the autopilot scalars.
struct RudderState {
  rt::FArray<float, 1> angle_old{max_rudder_entries};  // angle at the latest law update
  rt::FArray<float, 1> command{max_rudder_entries};    // commanded angle R
  rt::FArray<float, 1> rate{max_rudder_entries};       // rate that moves delta
  float dyaw = 0, dyaw0 = 0;                           // filtered and initial yaw [rad]
  float dsway = 0;         // filtered sway at the autopilot reference point
  float vyaw = 0;          // yaw-rate estimate
  float yaw_integral = 0;  // integral term of the law
  // PILOT's own state between calls.
  bool zigzag_first_leg = true;
  int32_t pilot_file_unit = 0;
};

// The body matrices of the stability check (ndof x ndof, by columns).
struct PilotBodyMatrices {
  const float* mass = nullptr;        // body mass
  const float* added_mass = nullptr;  // local-flow added mass
  const float* RLB = nullptr;         // local-flow damping
  const float* RLC = nullptr;         // local-flow restoring
};

// The outcome of the sway-yaw stability check.
struct PilotStability {
  bool stable = false;
  float a = 0, b = 0, c = 0, disc = 0;  // a l^2 + b l + c = 0 in l = omega^2
  float period_1 = 0, period_2 = 0;     // natural periods [solver time] when stable
};

//   [in] s, body  [in,out] rud (U), pa, st  [out] angle (the actual angles)  -> the stability check
PilotStability INIT_PILOT(const PilotSettings& s, const RudderTable& rud,
                          const PilotBodyMatrices& body, PILOT_ARRAYS& pa, RudderState& st,
                          rt::FArray<float, 1>& angle);

// The motion of history level L (0 .. 4 x ndof histories, level first).
struct PilotMotion {
  const rt::FArray<float, 2>* sdis = nullptr;
  const rt::FArray<float, 2>* motion_vel = nullptr;
  const rt::FArray<float, 2>* body_vel = nullptr;
  const rt::FArray<float, 2>* motion_disp_integral = nullptr;
  float track_x = 0, track_y = 0;  // the moving frame's position at level L
  int32_t level = 4;
};

// Incident-wave velocity (earth frame) at a point and time; none: calm water.
using PilotWaveVelocity = std::function<std::array<float, 3>(const std::array<float, 3>&, float)>;
// Mode shape (x, y, z) of flexible mode j at a body point.
using PilotModeShape = std::function<std::array<float, 3>(int32_t, const std::array<float, 3>&)>;

// One evaluation: first_stage is 1 at the first stage of a step (the law
// update), 0 otherwise (a history entry).
//   [in] s, rud, m, time, first_stage  [in,out] pa, st, angle  [out] Frud (100 x ndof, entry first)
void PILOT(const PilotSettings& s, const RudderTable& rud, const PilotMotion& m, float time,
           int32_t first_stage, PILOT_ARRAYS& pa, RudderState& st, rt::FArray<float, 1>& angle,
           rt::FArray<float, 2>& Frud, const PilotWaveVelocity& wave = {},
           const PilotModeShape& shape = {});

// One record of the rudder output file: time [s], the first angle [deg],
// sway [m], yaw [deg] and the first side force [N], then angle and side
// force of every further entry. L is the solver's length unit [m].
void WRITE_RUDDER_OUTPUT(int32_t unit, int32_t listing, float time,
                         const rt::FArray<float, 2>& sdis, int32_t IRUD, float DENSITY, float GRAV,
                         float L, const rt::FArray<float, 1>& angle,
                         const rt::FArray<float, 2>& Frud);

// The program's steering input and keys (solver units after the input
// interpretation).
RudderTable rudder_table(input::TavikInp& inp);
PilotSettings pilot_settings(const input::TavikInp& inp, const RunState& run);
// The program's calls: once before the time loop; once a step after the
// result output.
// INIT_PILOT reads the local-flow mode matrices of the motions.
struct SteeringState;
struct MotionsState;
void INIT_PILOT(const input::TavikInp& inp, RunState& run, const BodyState& body, SteeringState& ss,
                const MotionsState& motions);
// The force assembly's call at history level (3 initial, 4 in the loop);
// the forces are left in the force assembly's Frud (100 x ndof); the
// motions give the integral of the displacement.
void PILOT(const input::TavikInp& inp, const RunState& run, const ModeShapes& shapes,
           const MotionsState& motions, int32_t level, int32_t first_stage, SteeringState& ss,
           rt::FArray<float, 2>& Frud);
// The rudder record of the step, with the steering's angles.
void WRITE_RUDDER_OUTPUT(const input::TavikInp& inp, const RunState& run,
                         const MotionsState& motions, const SteeringState& ss,
                         const rt::FArray<float, 2>& Frud);

}  // namespace tavik::solve
