/*
 * Decodes transformations into a reflection and three angles, and computes areas and normals of
 * element faces. DECODT builds its fixed rotations with MXROTA and MXREFL, lets MXORTH check the
 * input, removes a reflection, turns the axes according to IOPT, reads the angles off one standard
 * form and assigns them back to the original axes. ELMNAR fetches node coordinates and leaves the
 * geometry to face_area_normal. The routines keep no state of their own, but ELMNAR depends on the
 * superelement that is current in the toolkit.
 */
#include "stru/orientation.hpp"

#include <algorithm>
#include <cmath>

#include "support/toolkit/matrix_routines.hpp"
#include "support/toolkit/model_access.hpp"

namespace tavik::stru {

namespace {

constexpr float pi_single = 3.1415927f;
constexpr float degrees_per_radian = 57.2957764f;
constexpr float radians_per_degree = 0.0174532924f;

// Rounding can push a sine just past 1, where asin would return NaN.
float clip(float v) {
  return std::clamp(v, -1.0f, 1.0f);
}
// Zero counts as positive, so quadrant_angle gives +180, not -180, for u = 0 and v < 0.
float sign_of(float v) {
  return v < 0.0f ? -1.0f : 1.0f;
}

// asin(u) when v >= 0, else sign(u) 180 - asin(u) [deg].
float quadrant_angle(float u, float v) {
  // Of v only the sign matters. With u = 0.5 the result is 30 for v >= 0 and 150 for v < 0; with u
  // = -0.5 and v < 0 it is -150.
  const float a = std::asin(clip(u)) * degrees_per_radian;
  return v >= 0.0f ? a : sign_of(u) * 180.0f - a;
}

std::array<float, 3> minus(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
std::array<float, 3> cross(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float length(const std::array<float, 3>& a) {
  return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

// Heron's area of the triangle of sides a, b, c; a radicand that rounding
// makes negative (a flat triangle) gives 0.
float heron(float a, float b, float c) {
  const float s = 0.5f * (a + b + c);
  return std::sqrt(std::max((s - a) * (s - b) * (s - c) * s, 0.0f));
}

}  // namespace

void MXROTA(float* R, int32_t M, int32_t N, int32_t IAXIS, float ANGLE, int32_t& IERR) {
  IERR = 0;
  if (M != 3 || (N != 3 && N != 4)) {
    IERR = -1;
    return;
  }
  if (IAXIS < 1 || IAXIS > 3) {
    IERR = -2;
    return;
  }
  std::fill(R, R + M * N, 0.0f);
  const float c = std::cos(ANGLE * pi_single / 180.0f);
  const float s = std::sin(ANGLE * pi_single / 180.0f);
  auto at = [R](int i, int j) -> float& { return R[(j - 1) * 3 + (i - 1)]; };
  // For axis 2 this gives a = 2, b = 3, d = 1, so -s lands in (3, 1) and s in (1, 3), as a
  // positive turn about y requires.
  const int a = IAXIS, b = IAXIS % 3 + 1, d = b % 3 + 1;
  // Rows of the rotation about axis a in the cyclic order (a, b, d).
  at(a, a) = 1.0f;
  at(b, b) = c;
  at(b, d) = -s;
  at(d, b) = s;
  at(d, d) = c;
}

void MXREFL(float* R, int32_t M, int32_t N, int32_t IAXIS, int32_t& IERR) {
  IERR = 0;
  if (M != 3 || (N != 3 && N != 4)) {
    IERR = -1;
    return;
  }
  if (IAXIS < 1 || IAXIS > 3) {
    IERR = -2;
    return;
  }
  support::MXUNIT(R, M, N);
  R[(IAXIS - 1) * 3 + (IAXIS - 1)] = -1.0f;
}

void MXORTH(const float* T, int32_t N, float TOL, int32_t& RESULT) {
  RESULT = 0;
  for (int32_t i = 0; i < N; ++i) {
    float d = 0.0f;
    VDOTPR(T + i * N, T + i * N, N, d);
    // d is the squared length, so a column of length 1.01 is off by 0.0201, about twice its error
    // in length.
    if (std::fabs(d - 1.0f) > TOL) return;
    for (int32_t j = i + 1; j < N; ++j) {
      VDOTPR(T + i * N, T + j * N, N, d);
      if (std::fabs(d) > TOL) return;
    }
  }
  RESULT = -1;
}

void VDOTPR(const float* X, const float* Y, int32_t N, float& SUM) {
  SUM = 0.0f;
  for (int32_t k = 0; k < N; ++k) SUM += X[k] * Y[k];
}

// On an error A1 to A3 are left as they were, so the caller must test IERR before using them. DET
// is set only once the size and orthonormality checks have passed.
void DECODT(const float* T, int32_t M, int32_t N, int32_t IOPT, float TOL, float ANGTOL,
            int32_t& IREFL, float& A1, float& A2, float& A3, float& DET, int32_t& IERR) {
  IREFL = 0;
  IERR = 0;
  float rxp[9], rxm[9], ryp[9], rym[9], rzp[9], rzm[9], f[9];
  int32_t st[7];
  MXROTA(rxp, 3, 3, 1, 90.0f, st[0]);
  MXROTA(rxm, 3, 3, 1, -90.0f, st[1]);
  MXROTA(ryp, 3, 3, 2, 90.0f, st[2]);
  MXROTA(rym, 3, 3, 2, -90.0f, st[3]);
  MXROTA(rzp, 3, 3, 3, 90.0f, st[4]);
  MXROTA(rzm, 3, 3, 3, -90.0f, st[5]);
  MXREFL(f, 3, 3, 3, st[6]);
  if (std::any_of(st, st + 7, [](int32_t s) { return s != 0; })) {
    IERR = -2;
    return;
  }
  if (M != 3 || (N != 3 && N != 4)) {
    IERR = -1;
    return;
  }
  float t[9];
  // Storage is column by column, so the first nine values are the 3 x 3 block, and a fourth column
  // is never touched.
  std::copy(T, T + 9, t);
  int32_t orth = 0;
  MXORTH(t, 3, TOL, orth);
  if (orth == 0) {
    IERR = -3;
    return;
  }
  float work[9];
  int32_t ipiv[3];
  support::MXDETM(t, 3, work, ipiv, DET);
  float w[9];
  if (DET < 0.0f) {
    IREFL = -1;
    // Multiplying by f from the right negates the third column, which turns the reflected matrix
    // into a proper rotation that angles can describe.
    support::MXMULT(t, f, w, 3, 3, 3);
  } else {
    std::copy(t, t + 9, w);
  }
  // Conjugations of W with the fixed rotations, applied right to left.
  auto product = [](std::initializer_list<const float*> factors, float* out) {
    float acc[9], tmp[9];
    auto it = factors.begin();
    std::copy(*it, *it + 9, acc);
    for (++it; it != factors.end(); ++it) {
      support::MXMULT(acc, *it, tmp, 3, 3, 3);
      std::copy(tmp, tmp + 9, acc);
    }
    std::copy(acc, acc + 9, out);
  };
  float v[9];
  switch (IOPT) {
    case 1:
      std::copy(w, w + 9, v);
      break;
    case 2:
      // The factors on the right are the inverse of those on the left, so the result is the same
      // rotation seen from exchanged axes. IOPT thereby picks the rotation order: with 2 the
      // angles rebuild w as Ry(A2) Rx(A1) Rz(A3).
      product({ryp, rzp, w, rzm, rym}, v);
      break;
    case 3:
      product({rzm, rym, w, ryp, rzp}, v);
      break;
    case 4:
      product({rxm, w, rxp}, v);
      break;
    case 5:
      product({rzm, w, rzp}, v);
      break;
    case 6:
      product({ryp, w, rym}, v);
      break;
    default:
      IERR = -4;
      return;
  }
  auto W = [&v](int i, int j) { return v[(j - 1) * 3 + (i - 1)]; };
  // In Rz(a3) Ry(a2) Rx(a1) element (3, 1) is -sin a2, and o is cos a2, which is never negative;
  // a2 therefore stays within -90 to 90.
  const float l = clip(-W(3, 1));
  const float o = std::sqrt(1.0f - l * l);
  float a1 = 0.0f, a2 = std::asin(l) * degrees_per_radian, a3 = 0.0f;
  // Dividing by o needs a2 clear of 90 degrees; with ANGTOL 1 the limit is about 89.
  if (o > ANGTOL * radians_per_degree) {
    a1 = quadrant_angle(W(3, 2) / o, W(3, 3) / o);
    a3 = quadrant_angle(W(2, 1) / o, W(1, 1) / o);
  } else {
    // Near 90 degrees the turns about x and z fall together and only their combination is defined,
    // so a3 is set to 0 and a1 takes the whole turn.
    a1 = quadrant_angle(W(1, 2) / l, W(2, 2));
    a3 = 0.0f;
  }
  // Undoes the exchange of axes. With IOPT 4 the y axis became -z, hence A2 = -a3, and z became y,
  // hence A3 = a2.
  switch (IOPT) {
    case 1:
      A1 = a1, A2 = a2, A3 = a3;
      break;
    case 2:
      A1 = a2, A2 = a3, A3 = a1;
      break;
    case 3:
      A1 = a3, A2 = a1, A3 = a2;
      break;
    case 4:
      A1 = a1, A2 = -a3, A3 = a2;
      break;
    case 5:
      A1 = -a2, A2 = a1, A3 = a3;
      break;
    default:
      A1 = -a3, A2 = a2, A3 = a1;
      break;
  }
}

void face_area_normal(const std::array<std::array<float, 3>, 4>& P, bool has4, float& AREA,
                      std::array<float, 3>& NORMAL) {
  std::array<float, 3> n = cross(minus(P[1], P[0]), minus(P[2], P[1]));
  if (has4) {
    // Coinciding corners, such as P1 = P2, make the first product vanish; the next edge pair then
    // still yields the normal.
    if (length(n) < 1.0e-5f) n = cross(minus(P[2], P[1]), minus(P[3], P[2]));
    if (length(n) < 1.0e-5f) n = cross(minus(P[3], P[2]), minus(P[0], P[3]));
    if (length(n) < 1.0e-5f) n = cross(minus(P[0], P[3]), minus(P[1], P[0]));
  }
  const float len = length(n);
  NORMAL = len > 0.0f ? std::array<float, 3>{n[0] / len, n[1] / len, n[2] / len}
                      : std::array<float, 3>{0.0f, 0.0f, 0.0f};
  // The diagonal P1-P3 is shared by both triangles. For a unit square each has area 0.5 and the
  // sum is 1.
  const float d = length(minus(P[0], P[2]));
  AREA = heron(length(minus(P[1], P[0])), length(minus(P[2], P[1])), d);
  if (has4) AREA += heron(d, length(minus(P[3], P[2])), length(minus(P[0], P[3])));
}

void ELMNAR(int32_t N1, int32_t N2, int32_t N3, int32_t N4, float& AREA,
            std::array<float, 3>& NORMAL) {
  std::array<std::array<float, 3>, 4> P{};
  const int32_t nodes[4] = {N1, N2, N3, N4};
  const int count = N4 != 0 ? 4 : 3;
  for (int k = 0; k < count; ++k) {
    int32_t ext = 0;
    support::GEONOD(nodes[k], ext, P[static_cast<size_t>(k)]);
  }
  face_area_normal(P, count == 4, AREA, NORMAL);
}

// Returns the first hit, not the nearest: for X = 1.15, TOL = 0.2 and the list 1.0, 1.2 the answer
// is 1.
int32_t FNDTOL(float X, std::span<const float> LIST, int32_t N, float TOL) {
  for (int32_t i = 1; i <= N && i <= static_cast<int32_t>(LIST.size()); ++i)
    if (std::fabs(X - LIST[static_cast<size_t>(i - 1)]) <= TOL) return i;
  return -1;
}

}  // namespace tavik::stru
