#pragma once
// Membership of a point in the box of a load cut. The boxes stay in the
// frame of the user's hull input while the solver's points are in its body
// frame, so the test maps a copy of the point into that frame first.

#include <cstdint>

namespace tavik::solve {

// The body placement a load cut's box test uses: origin, three rotation
// angles [rad] and the order flag of to_global_coords.
struct LoadBoxPlacement {
  float x0 = 0, y0 = 0, z0 = 0;  // origin, non-dimensional
  float a1 = 0, a2 = 0, a3 = 0;  // rotation angles [rad]
  bool order = false;            // true: rotate before the translation
};

// True when the point, mapped with to_global_coords, lies in
// box = (xmin, xmax, ymin, ymax, zmin, zmax): lower bounds exclusive, upper
// bounds inclusive. The point itself is not changed.
bool IN_LOAD_BOX(float x, float y, float z, const float box[6], const LoadBoxPlacement& placement);

}  // namespace tavik::solve
