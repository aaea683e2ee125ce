#pragma once
// Conversion of the mass input into the mesh's axis system and the load
// transforms of the sectional-load cuts.
//
// The mass file gives the body's and every cut's section mass matrix in the
// input axis system; the sectional loads are computed in the mesh's axes.
// inp2int converts both once at input time and builds, per cut, the
// transforms that move a load to the cut point and to the cut's shear point;
// transform_load6 turns a cut's section mass and the body's motion into the
// inertia load at the cut, every time step.
//
// 6 x 6 matrices are single precision, column-major (element (i, j) at
// position i + 6(j - 1)); rows and columns 1-3 are the translational (force)
// components x, y, z, 4-6 the rotational (moment) ones.

#include <array>
#include <cstdint>
#include <span>

#include "runtime/farray.hpp"

namespace tavik::input {

using Matrix6 = std::array<float, 36>;

// Element (i, j), 1-based, of a column-major 6 x 6 matrix.
inline float& m6(Matrix6& m, int i, int j) {
  return m[(i - 1) + 6 * (j - 1)];
}
inline float m6(const Matrix6& m, int i, int j) {
  return m[(i - 1) + 6 * (j - 1)];
}

// An origin and three rotation angles about x, y and z: (x0, y0, z0, a1, a2, a3),
// lengths as the input gives them, angles [rad].
using transform_record = std::array<float, 6>;

// The load-cut arrays of the run, cut c = 1 .. ncut numbering group 1's cuts
// first, then group 2's and group 3's.
struct LoadCutData {
  // Mass matrix of the body divided by the density [m^3, m^4, m^5 by block];
  // set by the mass input, transformed into the mesh axes by inp2int.
  rt::FArray<float, 2> body_mass_matrix = rt::FArray<float, 2>(6, 6);
  // Section mass matrix of each cut divided by the density, nm x nm x ncut with
  // nm = 6 + NFLEX; allocated by the mass input, transformed by inp2int.
  rt::FArray<float, 3> cut_section_mass;
  // [[I, 0], [-S(r_c), I]] per cut, r_c the cut point: a load (F, M about the
  // origin) becomes (F, M - r_c x F), the moment about the cut point.
  rt::FArray<float, 3> cut_load_transform;
  // The same for the cut's shear point (x_c, y_c, zshear_c).
  rt::FArray<float, 3> cut_shear_transform;
};
inline LoadCutData load_cut_data;

// Rigid-body transformation of the record: with r the origin and
// R = (Rx(a1) Ry(a2) Rz(a3))^T, T = [[R, -R S(r)], [0, R]], which turns a motion
// (u, w) at the origin into the motion of the point r in the rotated axes.
//   [in] record  [out] T  [out] status (always 0)
void build_transform6(const transform_record& record, Matrix6& T, int32_t& status);

// Congruence transform M := B^T M B of a mass (or stiffness) matrix into the
// axes of the record, B the inverse of build_transform6(record) found by
// support::reorder_matrix_record.
//   [in] record  [in,out] M  [out] status of reorder_matrix_record
void transform_matrix6(const transform_record& record, Matrix6& M, int32_t& status);

// Converts the mass data into the mesh axes and builds the cut transforms.
// (x0, y0, z0): the global origin in the input system; a1, a2, a3: heel, trim
// and rotation about z [rad] of the loading condition; points: 3 x ncut cut
// points (x, y, z per column); shear_heights: ncut heights of the shear points.
// Stops the run when the transform arrays are already allocated or cannot be,
// or when the section masses or the cut lists hold fewer than ncut cuts.
void inp2int(float x0, float y0, float z0, float a1, float a2, float a3, int32_t ncut,
             const rt::FArray<float, 2>& points, std::span<const float> shear_heights);

// Inertia load at a cut: v = Ms a, plus, when switch_on is nonzero, the
// centripetal force w x (w x m r_g) and the gyroscopic moment w x (J w) of the
// section's rotation w; load = (N v)1..3, (A v)4, (N v)5..6: forces and bending
// moments about the cut point, torsion about the shear point.
// Ms is read as its leading 6 x 6 block with leading dimension ld_ms (nm of
// the section mass array); N and A are 6 x 6 column-major.
//   [out] load (6 reals)
void transform_load6(int32_t switch_on, const float* Ms, int64_t ld_ms, const float velocity[6],
                     const float acceleration[6], const float* N, const float* A, float load[6]);

// Releases the three allocatable arrays (each only if allocated), at the end
// of the run.
void release_load_cut_data();

}  // namespace tavik::input
