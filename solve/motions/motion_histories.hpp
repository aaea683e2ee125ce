#pragma once
// The motion histories of the body as one stage of the equations of motion
// reads and writes them, and as the prescribed-motion readers fill them.
// Element (level, mode), levels 0 to 3 the last four completed steps, level
// 4 the stage being built. Solver units throughout.

#include <array>

#include "runtime/farray.hpp"

namespace tavik::solve {

using FA2 = rt::FArray<float, 2>;

// The motion histories one stage reads and writes.
struct MotionHistories {
  FA2& sdis;                      // earth-axis displacement, Euler angles, mode amplitudes
  FA2& motion_vel;                // time derivative of sdis
  FA2& motion_acc;                // second time derivative of sdis
  FA2& body_vel;                  // body-axis velocities (u, v, w, p, q, r, modes)
  FA2& body_acc;                  // body-axis accelerations as solved
  FA2& motion_disp_integral;      // time integral of sdis
  const FA2& force_history;       // generalised force of each evaluation
  std::array<float, 5>& track_x;  // moving frame in the earth plane
  std::array<float, 5>& track_y;
  std::array<float, 5>& surge_distance;  // time integral of u
};

}  // namespace tavik::solve
