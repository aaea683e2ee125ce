#pragma once
// Dense single-precision matrix routines of the toolkit: copy, unit matrix,
// product, block placement, LU factorisation and solution, inverse,
// determinant, integer fill.
//
// A matrix is stored column by column with the leading dimension equal to
// its row count: element (i, j) of an M-row matrix is entry i + (j - 1) * M,
// counting from 1. The arithmetic is single precision throughout, in the
// order written below, so results (and pivot orders) are those of the
// toolkit's own elimination, not of a library LU.
//
// Pivot vector IPIV (N integers): after factorisation, position k of the
// factored matrix is held in row IPIV(k) of the array; rows are never moved.

#include <cstdint>

namespace tavik::support {

// [in] A(M x N), [out] B(M x N) = A. Nothing when M or N is below 1.
void MXCOPY(const float* A, float* B, int32_t M, int32_t N);

// [out] A(M x N) = 0 with A(k, k) = 1 for k = 1 ... min(M, N). Nothing when M
// or N is below 1.
void MXUNIT(float* A, int32_t M, int32_t N);

// [out] C(M x N) = A(M x K) * B(K x N); C must not share storage with A or B.
// Nothing when M or N is below 1; C = 0 when K is below 1.
void MXMULT(const float* A, const float* B, float* C, int32_t M, int32_t K, int32_t N);

// Copies A(M x N) into B (MB x NB) at rows I0 ... I0 + M - 1, columns
// J0 ... J0 + N - 1. IERR 0, or -1 with B unchanged when the block does not
// fit: MB < M + I0 - 1, NB < N + J0 - 1, or a corner I0 or J0 below 1 (which
// would place it in front of B). M or N below 1 copies nothing.
void MXPUTB(const float* A, int32_t M, int32_t N, int32_t MB, int32_t NB, int32_t I0, int32_t J0,
            float* B, int32_t& IERR);

// IARR(1 ... N) = IVAL; nothing when N <= 0.
void MXFILL(int32_t N, int32_t IVAL, int32_t* IARR);

// Factorises A(N x N) in place by Gaussian elimination with partial pivoting
// through the row index; the earliest largest magnitude wins a tie.
// [in,out] A, [out] IPIV(N), [out] IERR: 0, -1 when N <= 0, -2 at an exactly
// zero pivot (the columns before it stay factored).
void MXLUDC(float* A, int32_t* IPIV, int32_t N, int32_t& IERR);

// With A and IPIV from MXLUDC solves A x = b, b = B(1 ... N) read in natural
// order and not changed. The solution comes out in pivot order: component j
// of x is X(IPIV(j)). IERR 0, -1 when N < 1, -2 at an exactly zero diagonal.
void MXLUSL(const float* A, const int32_t* IPIV, int32_t N, float* X, const float* B,
            int32_t& IERR);

// AINV(N x N) = inverse of A(N x N). W: work array of N * (N + 2) reals;
// IPIV: N integers. IERR as from MXLUDC and MXLUSL; AINV is unchanged when
// the factorisation fails.
void MXINVS(const float* A, int32_t N, float* AINV, float* W, int32_t* IPIV, int32_t& IERR);

// DET = determinant of A(N x N); W (N x N) receives the factors. DET = 0 when
// MXLUDC fails. After a successful factorisation IPIV holds 1 ... N again.
void MXDETM(const float* A, int32_t N, float* W, int32_t* IPIV, float& DET);

}  // namespace tavik::support
