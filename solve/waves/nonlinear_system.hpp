#pragma once
// A small system of n nonlinear equations f(x) = 0 in n unknowns, solved in
// single precision by Powell's hybrid method (SNS01A): a forward-difference
// Jacobian J and its inverse H, revised after every evaluation by a rank-one
// update; each step a trust-region blend of the Newton step and the
// steepest-descent step of the sum of squares, with a set of orthonormal
// search directions kept independent by extra steps. Beside it the dense LU
// routines it inverts J with (partial pivoting, condition estimate,
// determinant and inverse), on the BLAS level-1 operations.
//
// Everything lives in the arguments and in locals of one call: the routines
// are re-entrant.

#include <cstdint>

namespace tavik::waves {

// Largest system SNS01A and the LU routines take (their local work space).
inline constexpr int32_t sns01a_max_unknowns = 20;

// The residual routine: fills f(1..n) for x(1..n); p1 .. p4 are the caller's
// data, handed through unchanged.
using Sns01aResidual = void (*)(const float& p1, const float& p2, const float& p3, const float& p4,
                                int32_t n, const float* x, float* f);

// [in] n (at most 20), lda >= n, dstep (difference step and extra-step
// length), dmax (bound of the step length), acc (converged when the sum of
// squares <= acc^2), maxfun (calls of the residual routine)
// [in,out] x(n): start point in, solution or best point out
// [out] f(n): residuals at x; ajinv(lda, n): the inverse Jacobian estimate
// [in,out] iprint: > 0 prints the progress on unit 6; an error return sets it
// to -1 (a stationary point of the sum of squares is predicted, or the
// difference Jacobian is singular), -2 (maxfun calls), -3 (n + 4 calls
// without improvement), -4 (no decrease with a new Jacobian) or -5 (n > 20:
// nothing is solved); unchanged on success. The error messages go to unit 6
// whatever iprint is.
// [out] w(n (2n + 5)): work: J transposed, the best point and its residuals,
// the predicted residuals, work, the direction counts, the directions.
void SNS01A(int32_t n, float* x, float* f, int32_t lda, float* ajinv, float dstep, float dmax,
            float acc, int32_t maxfun, int32_t& iprint, float* w, Sns01aResidual calfun,
            const float& p1, const float& p2, const float& p3, const float& p4);

// Factors a(lda, n) (column-major) in place as P L U with partial pivoting,
// multipliers stored negated below the diagonal; ipvt(1..n) the pivot rows
// (1-based). rcond: the estimate of 1 / (|A|_1 |A^-1|_1), 0 for an exactly
// singular A; z(n) is work.
void lu_factor_cond(float* a, int32_t lda, int32_t n, int32_t* ipvt, float& rcond, float* z);

// From the factors of lu_factor_cond: a tens digit of job other than 0 gives
// det(1) * 10^det(2), the determinant with 1 <= |det(1)| < 10 or det(1) = 0;
// a units digit other than 0 replaces a by its inverse. work(n).
void lu_det_inverse(float* a, int32_t lda, int32_t n, const int32_t* ipvt, float det[2],
                    float* work, int32_t job);

// The factorisation of lu_factor_cond alone; info 0, or the column of a zero
// pivot (the last one met; n when the last diagonal element is 0).
void lu_factor(float* a, int32_t lda, int32_t n, int32_t* ipvt, int32_t& info);

}  // namespace tavik::waves
