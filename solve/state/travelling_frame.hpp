#pragma once
// The frame that travels with the ship's mean forward motion, placed in the
// earth plane. The incident wave's headings and phases are defined in the
// earth-fixed frame, so every step that evaluates the wave at a point of the
// travelling frame (the free-surface and body conditions, the wave at the
// panels, the pressures on the hull) places the point by this one rule: a
// hull under way then meets the wave at the encounter frequency whichever
// wave kind the run has.

#include <cstddef>
#include <cstdint>

#include "solve/state/body_pose.hpp"

namespace tavik::solve {

struct TravellingFrame {
  float x0 = 0, y0 = 0;  // the frame's origin in the earth plane [L]

  // The earth-fixed position of the point p of the travelling frame, in place.
  void to_earth(float p[3]) const {
    p[0] += x0;
    p[1] += y0;
  }
};

// The travelling frame at history level L (0 to 4) of the body's track.
inline TravellingFrame travelling_frame(const BodyPose& pose, int32_t L) {
  const size_t l = static_cast<size_t>(L);
  return {pose.x0ssg[l], pose.y0ssg[l]};
}

}  // namespace tavik::solve
