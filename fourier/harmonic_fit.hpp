#pragma once
// Continuous least-squares fit of harmonics to sampled time series.
//
// Over the window [t(I1), t(I2)] the mean-removed signal is fitted by
// sum_k a_k cos(w_k t) + b_k sin(w_k t) at the caller's frequencies followed by
// the run's extra frequencies (fourier_scalars), which absorb energy such as a
// decaying transient at a natural period so that it does not leak into the
// caller's coefficients; only the caller's coefficients are returned. The
// normal matrix holds the exact integrals of the basis products over the
// window; the right-hand sides are trapezoidal sums over the samples, formed
// for all signals at once as one matrix product with a table of weighted
// cosines and sines. Single precision throughout, LU by LAPACK.

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::fourier {

// [in] unit: listing unit for the error lines and the extra-frequency
//      printout; M caller frequencies omega(1..M) [rad/s]; NSIG signals.
// [in] t(1..I2) sample times [s]; x(NSIG, 1..I2) samples (only I1..I2 enter).
// [in,out] r(2M+1, NSIG): r(k) cosine and r(M+k) sine coefficient of
//      frequency k, r(2M+1) the mean, read as given when mean_given.
// [out] error_flag: 0, or the factorisation's or back substitution's code.
// The fourth-from-last argument of the historical routine is not read, so it
// is not taken. The frequencies must be non-zero and pairwise different.
void fourint(int32_t unit, int32_t M, int32_t NSIG, const float* omega, const float* t,
             const rt::FArray<float, 2>& x, int32_t I1, int32_t I2, rt::FArray<float, 2>& r,
             bool mean_given, int32_t& error_flag);

// The normal equations of the fit on the data as passed (no mean removed, no
// extra frequencies appended): matrix (L x 2K) and right-hand sides
// (L x NSIG) with leading dimension L, by the literal per-sample loop.
void fourint_normal_equations(int32_t L, int32_t K, int32_t NSIG, const float* Omega,
                              const float* t, const rt::FArray<float, 2>& x, int32_t I1, int32_t I2,
                              float* matrix, float* rhs);

// Exact window integrals of the basis products (2K x 2K, leading dimension L).
void fourint_normal_matrix(int32_t L, int32_t K, const float* Omega, float T1, float T2,
                           float* matrix);

// The trapezoidal right-hand sides B(2K, NSIG) (leading dimension 2K) of the
// mean-removed samples: one weighted cosine/sine table shared by every signal
// and one matrix product per block of signals.
void fourint_right_hand_sides(int32_t K, int32_t NSIG, const float* Omega, const float* t,
                              const rt::FArray<float, 2>& x, const float* mean, int32_t I1,
                              int32_t I2, float* B);

// Rebuilds the extra-frequency list from the keywords T1 .. T10 (periods [s]),
// packed in keyword order; a period is stored as 2 pi / T unchecked.
void read_extra_periods();

}  // namespace tavik::fourier
