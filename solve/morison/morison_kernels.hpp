#pragma once
// The pure element kernels of the Morison model, inline: the per-element
// loop of an evaluation calls them for every element, and inlined the
// compiler forms the element's ey once for all of them. The loops are
// unrolled in full, so that the element loop over eight elements side by
// side becomes vector instructions.

#include "input/numerical_utils.hpp"

namespace tavik::solve {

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
#pragma GCC unroll 9
  for (int i = 0; i < 3; ++i) F[i] = a[0] * ex[i] + a[1] * ey[i] + a[2] * ez[i];
#pragma GCC unroll 9
  for (int i = 0; i < 3; ++i) out[i] = F[i];
  input::cross_product(r, F, out + 3);
}

// F = s n; out = (F, r x F).
inline void morison_pressure_load(float s, const float r[3], const float n[3], float out[6]) {
  float F[3];
#pragma GCC unroll 9
  for (int i = 0; i < 3; ++i) F[i] = s * n[i];
#pragma GCC unroll 9
  for (int i = 0; i < 3; ++i) out[i] = F[i];
  input::cross_product(r, F, out + 3);
}

// Added-mass matrix about the origin of added masses a along local x, y, z at
// r: with the symmetric A = sum a_i e_i e_i^T and S = S(r), the blocks are
// A, A S^T = (S A)^T, S A and S A S^T = S (S A)^T, each column of S B being
// r x (that column of B).
inline void morison_addmass_6x6(const float a[3], const float r[3], const float ex[3],
                                const float ez[3], float M[36]) {
  float ey[3];
  input::cross_product(ez, ex, ey);
  float A[9];
#pragma GCC unroll 9
  for (int j = 0; j < 3; ++j)
#pragma GCC unroll 9
    for (int i = 0; i <= j; ++i)
      A[i + 3 * j] = A[j + 3 * i] =
          a[0] * ex[i] * ex[j] + a[1] * ey[i] * ey[j] + a[2] * ez[i] * ez[j];
  float SA[9], SAST[9];
#pragma GCC unroll 9
  for (int j = 0; j < 3; ++j) input::cross_product(r, A + 3 * j, SA + 3 * j);
#pragma GCC unroll 9
  for (int j = 0; j < 3; ++j) {
    const float row[3]{SA[j], SA[j + 3], SA[j + 6]};
    input::cross_product(r, row, SAST + 3 * j);
  }
#pragma GCC unroll 9
  for (int j = 0; j < 3; ++j)
#pragma GCC unroll 9
    for (int i = 0; i < 3; ++i) {
      M[i + 6 * j] = A[i + 3 * j];
      M[i + 6 * (j + 3)] = SA[j + 3 * i];
      M[i + 3 + 6 * j] = SA[i + 3 * j];
      M[i + 3 + 6 * (j + 3)] = SAST[i + 3 * j];
    }
}

}  // namespace tavik::solve
