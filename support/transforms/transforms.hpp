#pragma once
// Coordinate transforms shared by all programs: rotation in the horizontal
// plane, the pair of transforms between a body's own coordinates and a frame
// given by an origin and three rotation angles, the check-and-invert step of
// 6 x 6 transformation matrices, and the program version text.
// Everything is single precision; angles are in radians.

#include <cstdint>
#include <string>

namespace tavik::support {

// Expresses (x, y) in axes through the centre (xc, yc) turned by the angle
// a [rad]. The result is relative to the centre: the centre is not added back.
//   [in,out] x, y
void rotate_xy(float& x, float& y, float xc, float yc, float a);

// Rotation matrix Rz(a3)·Ry(a2)·Rx(a1), row-major: R[row][col].
// a1 is the heel, a2 the trim, a3 the rotation about the vertical [rad].
void frame_rotation(float a1, float a2, float a3, float R[3][3]);

// Point p into the frame of origin o and angles a1..a3.
//   rotate_first false: p := R·(p − o);  true: p := R·p − o.
//   [in,out] x, y, z
void to_local_coords(float& x, float& y, float& z, float x0, float y0, float z0, float a1, float a2,
                     float a3, bool rotate_first);

// Inverse of to_local_coords for the same frame and flag.
//   rotate_first false: p := Rᵀ·p + o;  true: p := Rᵀ·(p + o).
//   [in,out] x, y, z
void to_global_coords(float& x, float& y, float& z, float x0, float y0, float z0, float a1,
                      float a2, float a3, bool rotate_first);

// A 6 x 6 matrix of four 3 x 3 blocks [P Q; U V], 36 reals column by column.
// T receives [Pᵀ Qᵀ; Uᵀ Vᵀ] (each block transposed where it stands), which is
// the inverse of M when the diagonal blocks are rotations and the others zero.
// status: 0 when T inverts M (rms-type error of M·T − I below 1e-6), 1 when it
// does so within 1 %, −1 when it does not.
//   [in] M (36 reals)  [out] T (36 reals)  [out] status
void reorder_matrix_record(const float* M, float* T, int32_t& status);

// The program version text, 10 characters.
std::string get_version_text();

}  // namespace tavik::support
