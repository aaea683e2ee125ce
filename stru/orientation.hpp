#pragma once
// Orientation of a superelement occurrence and small geometric routines:
// the decoding of a 3 x 3 transformation into a reflection and three
// rotation angles (DECODT with MXROTA, MXREFL, MXORTH, VDOTPR), the area and
// unit normal of an element face (ELMNAR) and a search within a tolerance
// (FNDTOL). Matrices are single precision, column by column; angles in
// degrees; a logical result is an integer, -1 true and 0 false.

#include <array>
#include <cstdint>
#include <span>

namespace tavik::stru {

// R(m x n) := 0, then its 3 x 3 block the rotation by ANGLE about axis IAXIS.
// IERR 0, -1 for m != 3 or n not 3 or 4, -2 for an axis outside 1..3.
void MXROTA(float* R, int32_t M, int32_t N, int32_t IAXIS, float ANGLE, int32_t& IERR);
// R(3 x n) := the unit matrix with R(IAXIS, IAXIS) = -1. IERR as MXROTA.
void MXREFL(float* R, int32_t M, int32_t N, int32_t IAXIS, int32_t& IERR);
// RESULT -1 when the columns of T(n x n) are orthonormal within TOL, else 0.
void MXORTH(const float* T, int32_t N, float TOL, int32_t& RESULT);
// SUM := x . y over n components; 0 for n <= 0.
void VDOTPR(const float* X, const float* Y, int32_t N, float& SUM);

// Decodes T(m x n; 3 x 3 or 3 x 4, the fourth column ignored) into the
// reflection about the XY-plane (IREFL -1 when the determinant is negative)
// and the angles of Rz(A3) Ry(A2) Rx(A1) [deg]. IERR 0, -1 bad size, -2 a
// fixed rotation failed, -3 columns not orthonormal within TOL, -4 IOPT
// outside 1..6.
void DECODT(const float* T, int32_t M, int32_t N, int32_t IOPT, float TOL, float ANGTOL,
            int32_t& IREFL, float& A1, float& A2, float& A3, float& DET, int32_t& IERR);

// Area and unit normal of a face with corners P1..P3 and, when has4, P4:
// the normal (P2 - P1) x (P3 - P2), for a quadrilateral tried on the next
// edge pairs while shorter than 1.0e-5; Heron areas of (P1, P2, P3) and
// (P3, P4, P1). A face without area gives area 0 and a zero normal.
void face_area_normal(const std::array<std::array<float, 3>, 4>& P, bool has4, float& AREA,
                      std::array<float, 3>& NORMAL);
// The same for the face of internal nodes N1..N4 (N4 = 0: a triangle) of
// the current superelement occurrence.
void ELMNAR(int32_t N1, int32_t N2, int32_t N3, int32_t N4, float& AREA,
            std::array<float, 3>& NORMAL);

// The first i in 1..n with |x - list(i)| <= tol, else -1.
int32_t FNDTOL(float X, std::span<const float> LIST, int32_t N, float TOL);

}  // namespace tavik::stru
