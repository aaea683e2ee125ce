#pragma once
// Pairing of the two long sides of a rectangular sheet between hulls: walks a
// near line T and a far line S in the direction of decreasing x and emits
// point pairs that stay close in x, making up far points where S has none.

#include <cstdint>

#include "mesh/sheet_boundaries.hpp"

namespace tavik::mesh {

struct SidePairingInput {
  int32_t nt = 0, ns = 0;  // points of T and S
  int32_t mode = 0;        // 0 aft half, 1 fore half (mirrored in x)
  int32_t ngeo = 0;        // points of T's outward part
  float phi = 0.0f;  // made-up far points beyond the pivot lie along (-cos phi, sin phi) [rad]
  float xstart = 0.0f, ystart = 0.0f;  // mode 1: start of the far side
  float xa = 0.0f, xf = 0.0f;          // ends of the near hull's waterline in this half (xa < xf)
  float dfar = 0.0f, dnear = 0.0f;     // spacings along the far and the near hull side
};

// [in] in, tx, ty, sx, sy; [out] ux, uy, vx, vy (pairs); returns their number.
// Lines too short for the walk, and a walk that would exceed the 2400-point
// arrays, are reported and stop the run.
int32_t pair_tunnel_sides(const SidePairingInput& in, const Line& tx, const Line& ty,
                          const Line& sx, const Line& sy, Line& ux, Line& uy, Line& vx, Line& vy);

}  // namespace tavik::mesh
