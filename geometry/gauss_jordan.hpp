#pragma once
// Dense Gauss-Jordan elimination with full pivoting, single precision: inverts
// a small matrix in place and solves for a block of right-hand sides in the
// same sweep. Used for the 3 x 3 panel Jacobians and the small systems of the
// motion integrators.

#include <cstdint>

namespace tavik::geometry {

// A: the n x n matrix in the first n rows and columns of a column-major array
// of leading dimension np; replaced by its inverse.
// B: m right-hand-side columns, leading dimension np; replaced by A^-1 B.
// Only an exact zero pivot counts as singular: the routine then writes its
// message to the debug log (unit 123) and ends the run; it never returns in
// that case.
//   [in,out] A, B
void gauss_jordan_solve(float* A, int32_t n, int32_t np, float* B, int32_t m);

}  // namespace tavik::geometry
