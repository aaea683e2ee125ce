#pragma once

#include <cstdint>

namespace tavik::input {

// The body's motion modes: 1 to 3 the translations (surge, sway, heave), 4
// to 6 the rotations (roll, pitch, yaw), 7 and up the flexible modes, whose
// amplitude is a length like a translation's. A matrix entry takes one
// length more per rotation index when it goes between metres and units of
// the reference length.
inline bool is_rotation_mode(int32_t mode) {
  return mode >= 4 && mode <= 6;
}

// The lengths a rotation index adds: 1 for roll, pitch and yaw, else 0.
inline int32_t rotation_lengths(int32_t mode) {
  return is_rotation_mode(mode) ? 1 : 0;
}

}  // namespace tavik::input
