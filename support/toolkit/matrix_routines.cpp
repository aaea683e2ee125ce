/*
 * Provides dense matrix operations on column-ordered float arrays. MXLUDC factorises in place and
 * records the row order in IPIV, and MXLUSL needs exactly that pair. MXINVS and MXDETM first copy
 * the matrix to W, so that A keeps its values, and then build on the factorisation.
 */
#include "support/toolkit/matrix_routines.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavik::support {

namespace {
// Entry (i, j), 1-based, of a matrix with leading dimension ld.
inline float& at(float* a, int32_t ld, int32_t i, int32_t j) {
  // The 64-bit product keeps the offset of a large matrix from overflowing.
  return a[(i - 1) + static_cast<int64_t>(j - 1) * ld];
}
inline float at(const float* a, int32_t ld, int32_t i, int32_t j) {
  return a[(i - 1) + static_cast<int64_t>(j - 1) * ld];
}
}  // namespace

void MXCOPY(const float* A, float* B, int32_t M, int32_t N) {
  if (M < 1 || N < 1) return;
  const int64_t n = static_cast<int64_t>(M) * N;
  for (int64_t k = 0; k < n; ++k) B[k] = A[k];
}

void MXUNIT(float* A, int32_t M, int32_t N) {
  if (M < 1 || N < 1) return;
  const int64_t n = static_cast<int64_t>(M) * N;
  for (int64_t k = 0; k < n; ++k) A[k] = 0.0f;
  for (int32_t k = 1; k <= std::min(M, N); ++k) at(A, M, k, k) = 1.0f;
}

void MXMULT(const float* A, const float* B, float* C, int32_t M, int32_t K, int32_t N) {
  if (M < 1 || N < 1) return;
  for (int32_t j = 1; j <= N; ++j)
    for (int32_t i = 1; i <= M; ++i) {
      float sum = 0.0f;
      for (int32_t l = 1; l <= K; ++l) sum += at(A, M, i, l) * at(B, K, l, j);
      at(C, M, i, j) = sum;
    }
}

void MXPUTB(const float* A, int32_t M, int32_t N, int32_t MB, int32_t NB, int32_t I0, int32_t J0,
            float* B, int32_t& IERR) {
  // The fit is tested before the empty case, so a bad corner gives -1 even when there is nothing
  // to copy.
  if (I0 < 1 || J0 < 1 || MB < M + I0 - 1 || NB < N + J0 - 1) {
    IERR = -1;
    return;
  }
  IERR = 0;
  if (M < 1 || N < 1) return;
  for (int32_t j = 1; j <= N; ++j)
    for (int32_t i = 1; i <= M; ++i) at(B, MB, I0 + i - 1, J0 + j - 1) = at(A, M, i, j);
}

void MXFILL(int32_t N, int32_t IVAL, int32_t* IARR) {
  for (int32_t k = 0; k < N; ++k) IARR[k] = IVAL;
}

void MXLUDC(float* A, int32_t* IPIV, int32_t N, int32_t& IERR) {
  if (N <= 0) {
    IERR = -1;
    return;
  }
  auto piv = [IPIV](int32_t k) -> int32_t& { return IPIV[k - 1]; };
  for (int32_t k = 1; k <= N; ++k) piv(k) = k;
  for (int32_t i = 1; i <= N; ++i) {
    int32_t chosen = i;
    float largest = std::fabs(at(A, N, piv(i), i));
    for (int32_t k = i + 1; k <= N; ++k) {
      const float v = std::fabs(at(A, N, piv(k), i));
      if (v > largest) {
        largest = v;
        chosen = k;
      }
    }
    std::swap(piv(i), piv(chosen));
    const int32_t prow = piv(i);
    const float p = at(A, N, prow, i);
    if (p == 0.0f) {
      IERR = -2;
      return;
    }
    for (int32_t k = i + 1; k <= N; ++k) {
      const int32_t q = piv(k);
      const float t = at(A, N, q, i) / p;
      // The multiplier takes the place of the entry it eliminates, where MXLUSL reads it. Rows
      // stay put and only IPIV is swapped, so earlier multipliers stay with their row.
      at(A, N, q, i) = t;
      for (int32_t l = i + 1; l <= N; ++l) at(A, N, q, l) -= at(A, N, prow, l) * t;
    }
  }
  IERR = 0;
}

void MXLUSL(const float* A, const int32_t* IPIV, int32_t N, float* X, const float* B,
            int32_t& IERR) {
  if (N < 1) {
    IERR = -1;
    return;
  }
  auto piv = [IPIV](int32_t k) { return IPIV[k - 1]; };
  // Forward substitution in pivot order: the X entries subtracted belong to earlier positions and
  // are already computed.
  for (int32_t i = 1; i <= N; ++i) {
    const int32_t q = piv(i);
    float sum = B[q - 1];
    for (int32_t j = 1; j <= i - 1; ++j) sum -= at(A, N, q, j) * X[piv(j) - 1];
    X[q - 1] = sum;
  }
  // Back substitution overwrites X from the last position upwards, so the entries for l > j
  // already hold solution values.
  for (int32_t j = N; j >= 1; --j) {
    const int32_t q = piv(j);
    const float d = at(A, N, q, j);
    if (d == 0.0f) {
      IERR = -2;
      return;
    }
    float sum = X[q - 1];
    for (int32_t l = j + 1; l <= N; ++l) sum -= at(A, N, q, l) * X[piv(l) - 1];
    X[q - 1] = sum / d;
  }
  IERR = 0;
}

void MXINVS(const float* A, int32_t N, float* AINV, float* W, int32_t* IPIV, int32_t& IERR) {
  MXCOPY(A, W, N, N);
  MXLUDC(W, IPIV, N, IERR);
  if (IERR != 0) return;
  // The two columns behind the factors serve as solution and right-hand side. For N = 3 they start
  // at offsets 9 and 12 of the 15 reals in W.
  float* x = &at(W, N, 1, N + 1);
  float* e = &at(W, N, 1, N + 2);
  for (int32_t i = 1; i <= N; ++i) {
    for (int32_t k = 1; k <= N; ++k) e[k - 1] = k == i ? 1.0f : 0.0f;
    MXLUSL(W, IPIV, N, x, e, IERR);
    if (IERR != 0) return;
    // x comes back in pivot order, so component k is fetched through IPIV.
    for (int32_t k = 1; k <= N; ++k) at(AINV, N, k, i) = x[IPIV[k - 1] - 1];
  }
}

void MXDETM(const float* A, int32_t N, float* W, int32_t* IPIV, float& DET) {
  MXCOPY(A, W, N, N);
  int32_t ierr = 0;
  MXLUDC(W, IPIV, N, ierr);
  if (ierr != 0) {
    DET = 0.0f;
    return;
  }
  float d = 1.0f;
  // The diagonal must be read before the loop below reorders IPIV. After any swap there, W and
  // IPIV no longer form a pair for MXLUSL.
  for (int32_t k = 1; k <= N; ++k) d *= at(W, N, IPIV[k - 1], k);
  // Sign of the row permutation: put IPIV in order by swaps.
  float s = 1.0f;
  // For IPIV = 2, 3, 1 the first swap gives 1, 3, 2 and the second 1, 2, 3, so s ends at +1.
  for (int32_t k = 1; k <= N - 1; ++k) {
    if (IPIV[k - 1] == k) continue;
    for (int32_t m = k + 1; m <= N; ++m)
      if (IPIV[m - 1] == k) {
        std::swap(IPIV[k - 1], IPIV[m - 1]);
        s = -s;
        break;
      }
  }
  DET = s * d;
}

}  // namespace tavik::support
