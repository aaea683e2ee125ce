#pragma once
// Dense Gauss-Jordan elimination with full pivoting, single precision: inverts
// a small matrix in place and solves for a block of right-hand sides in the
// same sweep. Used for the 3 x 3 panel Jacobians and the small systems of the
// motion integrators.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavik::geometry {

// A: the n x n matrix in the first n rows and columns of a column-major array
// of leading dimension np; replaced by its inverse.
// B: m right-hand-side columns, leading dimension np; replaced by A^-1 B.
// Only an exact zero pivot counts as singular: the routine then writes its
// message to the debug log (unit 123) when the program has it open, and an
// "ERROR:" line with it to the listing (unit 6) always, and ends the run; it
// never returns in that case.
//   [in,out] A, B
void gauss_jordan_solve(float* A, int32_t n, int32_t np, float* B, int32_t m);

// The same elimination for a caller that names the matrix in its own error
// stop: false for a singular matrix, with its message ("Singular matrix,
// A(I,I) = 0") in singular; A and B are then partly reduced.
//   [in,out] A, B  [out] singular
[[nodiscard]] bool gauss_jordan_try(float* A, int32_t n, int32_t np, float* B, int32_t m,
                                    std::string& singular);

// The message of a singular matrix where the program keeps its diagnostics:
// the debug log (unit 123) when it is open ("ERROR: Not able to write into
// debug.log." on the listing when that write fails).
void write_singular_to_debug_log(std::string_view message);

}  // namespace tavik::geometry
