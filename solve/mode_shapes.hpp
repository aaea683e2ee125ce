#pragma once
// Mode shapes of the body: the displacement of a point under a unit amplitude
// of one mode. Modes 1 to 6 are the rigid-body modes; modes 7 and up are the
// user's flexible modes.

#include <cstdint>

namespace tavik::solve {

// Displacement of mode j at the point (x, y, z), non-dimensional: modes 1 to 3
// unit translations along x, y and z; 4 to 6 unit rotations about x, y and z
// about the origin. A j below 1 writes nothing. Flexible modes (j >= 7) stop
// the run as not provided by this build.
void SHAPE_AT_POINT(float result[3], int32_t j, float x, float y, float z);

}  // namespace tavik::solve
