#pragma once
// The body's motion state at the start of a run from a prescribed-motion
// file, and the frame of the sheet grid at the start.

#include <cstdint>
#include <span>

#include "input/tavik_inp.hpp"
#include "solve/body/euler_angles.hpp"
#include "solve/motions/prescribed_motion.hpp"
#include "solve/motions/rotavo.hpp"
#include "solve/state/output_units.hpp"

namespace tavik::solve {

// The starting state of a prescribed-motion file's first record: translations
// over ALENGTH, angles in radians, translational velocities over sqrt(g L),
// angular rates (degrees per second) in radians times sqrt(L/g), the solver's
// time unit. Flexible modes as read. The wind-turbine program's records give
// angles and rates in radians already (degrees = false).
void prescribed_start_units(int32_t ndof, float ALENGTH, float GRAV, std::span<float> dm,
                            std::span<float> vm, bool degrees = true);

// Level 3 of the motion histories from the first record of each
// prescribed-motion file the input names, checked against SDIS0 and SVEL0;
// an unreadable first record or one that disagrees stops the run. The
// wind-turbine program's data sets are read on files' units with rotavo's
// headers and motion location; the displacement goes to SDIS, the body-axes
// velocity to body_vel_hist.
void prescribed_start(const input::TavikInp& inp, int32_t ndof, const ROTAVOPRESCRIBED& rotavo,
                      const PrescribedFiles& files, const OutputFileUnits& units,
                      rt::FArray<float, 2>& SDIS, rt::FArray<float, 2>& body_vel_hist);
struct MotionsState;

// The sheet grid's frame velocity and pose at the start from level 3.
//   [in,out] motions: the velocity history is read; the integrator's Euler
//   state gets its frame_velocity and frame_motion
void initial_grid_frame(const input::TavikInp& inp, int32_t ndof, MotionsState& motions);

}  // namespace tavik::solve
