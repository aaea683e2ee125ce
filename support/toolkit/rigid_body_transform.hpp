#pragma once
// The 6 x 6 rigid-body transformation of a point and an angle, and the
// transformation of a 6 x 6 matrix (mass, stiffness) by it.
//
// A transformation record P holds six reals: P(1 ... 3) a point
// r = (x, y, z); P(4 ... 6) three angles [rad], of which only P(5), the
// rotation about the y axis, is used.

#include <cstdint>

namespace tavik::support {

// [out] T(6 x 6) = [[R, -R S(r)], [0, R]] with R the rotation by P(5) about
// y, ((c, 0, -s), (0, 1, 0), (s, 0, c)) by rows, and S(r) the cross-product
// matrix of r. Applied to a rigid-body motion (u, theta) at the origin it
// gives (R (u + theta x r), R theta), the motion of point r in the turned
// axes. IFLAG = 0.
void GEOTMX(const float* P, float* T, int32_t& IFLAG);

// [in,out] M6(6 x 6), given for rigid-body motions at the origin, becomes
// T^-T M6 T^-1, the same matrix for motions at r in the turned axes
// (T = GEOTMX(P); T^-1 = GEOTMX of (-R r, -P(4), -P(5), -P(6))). IFLAG = 0.
void GEOT6M(const float* P, float* M6, int32_t& IFLAG);

}  // namespace tavik::support
