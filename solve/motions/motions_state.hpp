#pragma once
// The state of the body's motions: the integrator between its stages, the
// prescribed-motion files and readers, what the start-up left of the
// wind-turbine program's data sets, the table of prescribed auxiliary forces
// the local-flow mode matrices that enter the equations of motion, and the
// motion histories. size_mode_forces allocates the mode matrices and
// size_motion_histories the histories from the solver's dimensions; the rest
// is filled by the start-up and the stages.

#include <array>
#include <cstdint>

#include "runtime/farray.hpp"
#include "solve/motions/auxiliary_force_table.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/prescribed_motion.hpp"
#include "solve/motions/rotavo.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/body_pose.hpp"

namespace tavik::solve {

struct MotionsState {
  MotionState integrator;             // Runge-Kutta and predictor-corrector state, Euler matrices
  PrescribedMotions prescribed;       // prescribed-motion files and their readers
  ROTAVOPRESCRIBED rotavo;            // the wind-turbine program's headers and locations
  AUXILIARY_FORCES auxiliary_forces;  // prescribed auxiliary forces (solver units)
  // Local-flow mode matrices, nmot x nmot (non-dimensional): the added mass
  // (the pressure step adds that of the wetted points), the damping and the
  // stiffness of the local flow.
  rt::FArray<float, 2> mode_force_a, mode_force_c, mode_force_d;
  // Motion histories, 0:4 x nmot (non-dimensional, time level first): the
  // earth-axes displacement and velocity, the integral of the displacement over time, the
  // total force of the equations of motion, the earth-axes acceleration and
  // the body-axes velocity and acceleration; the Morison added mass of the
  // beams, 0:4 x 6 x 6.
  rt::FArray<float, 2> SDIS, SVEL, sdis_integral_hist, force_hist, SACC, body_vel_hist,
      body_acc_hist;
  rt::FArray<float, 3> morison_added_mass_hist;
  // The body's track, five levels each [L]: the travelling frame's origin in
  // the earth plane and the time integral of the body-axis surge velocity.
  // Written by the motions' own operations (MOTION, start_body_pose, the
  // ageing) and the restart; every other step reads them through pose().
  std::array<float, 5> x0ssg{}, y0ssg{}, origin_aux{};

  // The body's pose of the pass: the rotation of the latest Euler-angle step
  // (or of the start) and the track.
  BodyPose pose() const { return {integrator.euler.m.rot_body_to_earth, x0ssg, y0ssg, origin_aux}; }
};

// The pose at the start of the run: the rotation R body to earth of the start
// angles (by columns), the travelling frame at the earth origin and the
// surge distance of the start at levels 3 and 4.
void start_body_pose(MotionsState& state, const std::array<float, 9>& R, float surge_start);

// Allocates the mode matrices (nmot x nmot, zero-filled); a failed
// allocation (or one above limits) ends the run with the sizing's listing
// records.
void size_mode_forces(MotionsState& state, int32_t listing, int32_t nmot,
                      const SizingLimits& limits = {});

// Allocates the motion histories (0:4 x nmot, the Morison added mass
// 0:4 x 6 x 6, zero-filled) with the same records on failure.
void size_motion_histories(MotionsState& state, int32_t listing, int32_t nmot,
                           const SizingLimits& limits = {});

// Ages the motion histories and the track at the end of a step: every level
// but the newest takes the next newer level's value.
void age_motion_histories(MotionsState& state);

}  // namespace tavik::solve
