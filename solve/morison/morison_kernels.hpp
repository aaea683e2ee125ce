#pragma once
// The pure element kernels of the Morison model, inline: the per-element
// loop of an evaluation calls them for every element, and inlined the
// compiler forms the element's ey once for all of them.

#include "input/numerical_utils.hpp"

namespace tavik::solve {

namespace morison_detail {

inline float& m6(float M[36], int i, int j) {
  return M[(i - 1) + 6 * (j - 1)];
}
// S(a) (3 x 3 by columns).
inline void skew(const float a[3], float S[9]) {
  S[0] = 0, S[1] = a[2], S[2] = -a[1];
  S[3] = -a[2], S[4] = 0, S[5] = a[0];
  S[6] = a[1], S[7] = -a[0], S[8] = 0;
}
// C = A B (3 x 3 by columns).
inline void mul3(const float A[9], const float B[9], float C[9]) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      float s = 0;
      for (int k = 0; k < 3; ++k) s += A[i + 3 * k] * B[k + 3 * j];
      C[i + 3 * j] = s;
    }
}
inline void transpose3(const float A[9], float T[9]) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) T[i + 3 * j] = A[j + 3 * i];
}
// M = [K, K S(r)^T; S(r) K, S(r) K S(r)^T + E], E given (3 x 3).
inline void rigid_blocks(const float K[9], const float r[3], const float E[9], float M[36]) {
  float S[9], ST[9], KST[9], SK[9], SKST[9];
  skew(r, S);
  transpose3(S, ST);
  mul3(K, ST, KST);
  mul3(S, K, SK);
  mul3(SK, ST, SKST);
  for (int j = 1; j <= 3; ++j)
    for (int i = 1; i <= 3; ++i) {
      const int a = (i - 1) + 3 * (j - 1);
      m6(M, i, j) = K[a];
      m6(M, i, j + 3) = KST[a];
      m6(M, i + 3, j) = SK[a];
      m6(M, i + 3, j + 3) = SKST[a] + E[a];
    }
}

}  // namespace morison_detail

// v := (v.ex, v.ey, v.ez), ey = ez x ex.
inline void morison_to_local(const float ex[3], const float ez[3], float v[3]) {
  float ey[3];
  input::cross_product(ez, ex, ey);
  const float a = v[0] * ex[0] + v[1] * ex[1] + v[2] * ex[2];
  const float b = v[0] * ey[0] + v[1] * ey[1] + v[2] * ey[2];
  const float c = v[0] * ez[0] + v[1] * ez[1] + v[2] * ez[2];
  v[0] = a, v[1] = b, v[2] = c;
}

// F = a1 ex + a2 ey + a3 ez; out = (F, r x F).
inline void morison_load_to_body(const float a[3], const float r[3], const float ex[3],
                                 const float ez[3], float out[6]) {
  float ey[3], F[3];
  input::cross_product(ez, ex, ey);
  for (int i = 0; i < 3; ++i) F[i] = a[0] * ex[i] + a[1] * ey[i] + a[2] * ez[i];
  for (int i = 0; i < 3; ++i) out[i] = F[i];
  input::cross_product(r, F, out + 3);
}

// F = s n; out = (F, r x F).
inline void morison_pressure_load(float s, const float r[3], const float n[3], float out[6]) {
  float F[3];
  for (int i = 0; i < 3; ++i) F[i] = s * n[i];
  for (int i = 0; i < 3; ++i) out[i] = F[i];
  input::cross_product(r, F, out + 3);
}

// Added-mass matrix about the origin of added masses a along local x, y, z at r.
inline void morison_addmass_6x6(const float a[3], const float r[3], const float ex[3],
                                const float ez[3], float M[36]) {
  float ey[3];
  input::cross_product(ez, ex, ey);
  float A[9];
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      A[i + 3 * j] = a[0] * ex[i] * ex[j] + a[1] * ey[i] * ey[j] + a[2] * ez[i] * ez[j];
  const float zero[9]{};
  morison_detail::rigid_blocks(A, r, zero, M);
}

}  // namespace tavik::solve
