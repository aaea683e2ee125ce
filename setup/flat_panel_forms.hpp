#pragma once
// The three forms of the flat-panel integrals for one panel and one field
// point given in the panel's frame (X, Y in the plane, Z along the normal),
// written once for either real type: single precision for the row-wise
// quadrature (one point, every panel), double precision for the column-wise
// one (one panel, every point). The panel data stay single precision; every
// non-integer constant is the single-precision number, widened.
//
// Each writes the twelve results (source integrals of 1, xi, eta, xi^2,
// eta^2, xi eta, then the dipole integrals of the same densities) as
// single-precision values to out[0], out[ld], ..., out[11 ld].

#include <cmath>
#include <cstddef>

namespace tavik::setup::flat_forms {

// Position (0-based) of the moment of xi^i eta^j among the fifteen stored
// moments: by the power of eta, then of xi.
constexpr int moment_index(int i, int j) {
  constexpr int eta_offset[5] = {0, 5, 9, 12, 14};
  return eta_offset[j] + i;
}

// Powers (p, q) of the six densities xi^p eta^q in result-column order.
constexpr int density_p[6] = {0, 1, 0, 2, 0, 1};
constexpr int density_q[6] = {0, 0, 1, 0, 2, 1};

// Rational arctangent for |w| <= 1 (largest error 3.6e-7).
template <class R>
inline R at(R w) {
  const R w2 = w * w;
  return w * ((R(0.24091198f) * w2 + R(3.7851121f)) * w2 + R(5.677072f)) /
         ((w2 + R(5.677285f)) * w2 + R(5.677075f));
}

// Four-quadrant angle of (num, den) built on the rational arctangent.
template <class R>
inline R corner_angle(R num, R den) {
  if (std::fabs(num) > std::fabs(den)) {
    return (num < R(0) ? -R(1.5707963f) : R(1.5707963f)) + at(-den / num);
  }
  R theta = at(num / den);
  if (den < R(0)) theta += (num < R(0) ? -R(3.1415927f) : R(3.1415927f));
  return theta;
}

// Second-order expansion of one density: source and dipole values.
template <class R>
inline void far_density(const float* mu, int n, R X, R Y, R Z, R rinv, R r2inv, R& src, R& dip) {
  const int p = density_p[n], q = density_q[n];
  const R v00 = mu[moment_index(p, q)];
  const R v10 = mu[moment_index(p + 1, q)];
  const R v01 = mu[moment_index(p, q + 1)];
  const R v20 = mu[moment_index(p + 2, q)];
  const R v02 = mu[moment_index(p, q + 2)];
  const R v11 = mu[moment_index(p + 1, q + 1)];
  const R B1 = X * v10 + Y * v01 - (v20 + v02) / R(2);
  const R B2 = X * Y * v11 + (X * X * v20 + Y * Y * v02) / R(2);
  const R r3inv = rinv * r2inv, r5inv = r3inv * r2inv;
  src = v00 * rinv + B1 * r3inv + R(3) * B2 * r5inv;
  dip = (Z * r2inv) * (v00 * rinv + R(3) * B1 * r3inv + R(15) * B2 * r5inv);
}

// Far form: second-order expansion about the reference point from the
// moments mu (15 values).
template <class R>
inline void far_pair(const float* mu, R x, R y, R z, float* out, size_t ld) {
  const R r2 = x * x + y * y + z * z;
  const R r = std::sqrt(r2);
  const R rinv = R(1) / r, r2inv = R(1) / r2;
  for (int n = 0; n < 6; ++n) {
    R src, dip;
    far_density(mu, n, x, y, z, rinv, r2inv, src, dip);
    out[n * ld] = static_cast<float>(src);
    out[(n + 6) * ld] = static_cast<float>(dip);
  }
}

// Intermediate form: the far form, with the constant density to fourth order.
template <class R>
inline void mid_pair(const float* mu, R x, R y, R z, float* out, size_t ld) {
  const R r2 = x * x + y * y + z * z;
  const R r = std::sqrt(r2);
  const R rinv = R(1) / r, r2inv = R(1) / r2;
  for (int n = 1; n < 6; ++n) {
    R src, dip;
    far_density(mu, n, x, y, z, rinv, r2inv, src, dip);
    out[n * ld] = static_cast<float>(src);
    out[(n + 6) * ld] = static_cast<float>(dip);
  }
  const R m00 = mu[0], m10 = mu[1], m20 = mu[2], m30 = mu[3], m40 = mu[4];
  const R m01 = mu[5], m11 = mu[6], m21 = mu[7], m31 = mu[8];
  const R m02 = mu[9], m12 = mu[10], m22 = mu[11];
  const R m03 = mu[12], m13 = mu[13], m04 = mu[14];
  const R x2 = x * x, y2 = y * y;
  const R c6 = R(0.16667f), c24 = R(0.041667f);
  const R A1 = x * m10 + y * m01 - (m20 + m02) / R(2);
  const R A2 = R(0.5f) * (x2 * m20 + y2 * m02) + x * y * m11 -
               R(0.5f) * (x * m30 + x * m12 + y * m21 + y * m03) + R(0.125f) * (m40 + m04) +
               R(0.25f) * m22;
  const R A3 = c6 * (x2 * x * m30 + y2 * y * m03) + R(0.5f) * (x2 * y * m21 + x * y2 * m12) -
               R(0.25f) * (x2 * m40 + y2 * m04) - R(0.25f) * (x2 + y2) * m22 -
               R(0.5f) * x * y * (m31 + m13);
  const R A4 = c24 * (x2 * x2 * m40 + y2 * y2 * m04) + c6 * (x2 * x * y * m31 + x * y2 * y * m13) +
               R(0.25f) * x2 * y2 * m22;
  const R r3inv = rinv * r2inv, r5inv = r3inv * r2inv, r7inv = r5inv * r2inv, r9inv = r7inv * r2inv;
  out[0] = static_cast<float>(m00 * rinv + A1 * r3inv + R(3) * A2 * r5inv + R(15) * A3 * r7inv +
                              R(105) * A4 * r9inv);
  out[6 * ld] =
      static_cast<float>((z * r2inv) * (m00 * rinv + R(3) * A1 * r3inv + R(15) * A2 * r5inv +
                                        R(105) * A3 * r7inv + R(945) * A4 * r9inv));
}

// Near form: the closed form over the four edges. xk, yk the corners in the
// panel plane, dk the edge lengths, area the panel's area.
template <class R>
inline void near_pair(const float* xk, const float* yk, const float* dk, float area, R x, R y, R Zp,
                      float* out, size_t ld) {
  // A point closer to the plane than the tolerance is lifted onto it.
  const R eps = R(1.0e-6f) * R(std::sqrt(area));
  const bool in_plane = eps > std::fabs(Zp);
  const R zeta = in_plane ? eps : Zp;
  const R u = zeta * zeta;

  R F[5], G[5], e[5], rho[5];
  for (int k = 0; k < 4; ++k) {
    F[k] = x - R(xk[k]);
    G[k] = y - R(yk[k]);
    e[k] = u + F[k] * F[k];
    rho[k] = std::sqrt(e[k] + G[k] * G[k]);
  }
  F[4] = F[0];
  G[4] = G[0];
  e[4] = e[0];
  rho[4] = rho[0];

  R Theta = 0, S0 = 0, Sc = 0, Ss = 0, Sx = 0, Sy = 0, Sa = 0, Sb = 0, Sxy = 0;
  R Lc = 0, Ls = 0, Lm = 0;
  for (int k = 0; k < 4; ++k) {
    const R d = dk[k];
    if (!(d > R(1.0e-6f))) continue;
    const int j = k + 1;
    const int jc = j & 3;  // corner k + 1 among the four
    const R dxe = R(xk[jc]) - R(xk[k]), dye = R(yk[jc]) - R(yk[k]);
    const R c = dxe / d, s = dye / d;
    const R m = F[k] * s - G[k] * c;
    const R q = F[k] * c + G[k] * s;
    const R qp = F[j] * c + G[j] * s;
    const R h2 = m * m + u;
    const R rsum = rho[k] + rho[j];
    const R L = (rsum - d > R(1.0e-12f)) ? std::log((rsum + d) / (rsum - d)) : R(0);
    const R Delta = rho[j] - rho[k];
    const R I1 = (q * rho[k] - qp * rho[j] + h2 * L) / R(2);
    const R I2 = I1 - h2 * L;
    const R rk3 = rho[k] * rho[k] * rho[k], rj3 = rho[j] * rho[j] * rho[j];
    const R I3 = (rj3 - rk3) / R(3) - h2 * Delta;

    const R C = q * c - F[k], D = q * s - G[k];
    const R J10 = C * L + c * Delta;
    const R J01 = D * L + s * Delta;
    const R J30 = C * C * C * L + R(3) * C * C * c * Delta + R(3) * C * c * c * I2 + c * c * c * I3;
    const R J03 = D * D * D * L + R(3) * D * D * s * Delta + R(3) * D * s * s * I2 + s * s * s * I3;
    const R J21 = C * C * D * L + (R(2) * C * D * c + C * C * s) * Delta +
                  (D * c * c + R(2) * C * s * c) * I2 + s * c * c * I3;
    const R J12 = C * D * D * L + (R(2) * C * D * s + D * D * c) * Delta +
                  (C * s * s + R(2) * D * s * c) * I2 + c * s * s * I3;

    const R Na = e[k] * dye - F[k] * G[k] * dxe;
    const R Nb = e[j] * dye - F[j] * G[j] * dxe;
    const R Wa = zeta * dxe * rho[j];
    const R Wb = zeta * dxe * rho[k];
    Theta += corner_angle(Na * Wa - Nb * Wb, Na * Nb + Wa * Wb);

    S0 += m * L;
    Sc += c * I1;
    Ss += s * I1;
    Sx += s * J10;
    Sy += c * J01;
    Sa += s * J30 - c * J21;
    Sb += s * J12 - c * J03;
    Sxy += c * (R(0.3333333f) * c * (rj3 - rk3) - m * s * I1);
    Lc += c * L;
    Ls += s * L;
    Lm += c * (m * s * L - c * Delta);
  }

  const R P1 = S0 - zeta * Theta;
  const R Pxi = x * P1 - Ss;
  const R Peta = Sc + y * P1;
  const R Pxieta = x * Sc + Sxy + y * Pxi;
  const R Pxixi = -((Sx + P1) * u + Sa) / R(3) - x * x * P1 + R(2) * x * Pxi;
  const R Petaeta = -((P1 - Sy) * u + Sb) / R(3) - y * y * P1 + R(2) * y * Peta;
  out[0] = static_cast<float>(P1);
  out[ld] = static_cast<float>(Pxi);
  out[2 * ld] = static_cast<float>(Peta);
  out[3 * ld] = static_cast<float>(Pxixi);
  out[4 * ld] = static_cast<float>(Petaeta);
  out[5 * ld] = static_cast<float>(Pxieta);

  if (in_plane) {
    for (int c = 6; c < 12; ++c) out[c * ld] = 0.0f;
    return;
  }
  const R D1 = Theta;
  const R Dxi = zeta * Ls + Theta * x;
  const R Deta = Theta * y - zeta * Lc;
  const R Dxieta = (Dxi - Theta * x) * y + x * Deta + zeta * Lm;
  const R Dxixi = zeta * (Sx + P1) - Theta * x * x + R(2) * x * Dxi;
  const R Detaeta = zeta * (P1 - Sy) - Theta * y * y + R(2) * y * Deta;
  out[6 * ld] = static_cast<float>(D1);
  out[7 * ld] = static_cast<float>(Dxi);
  out[8 * ld] = static_cast<float>(Deta);
  out[9 * ld] = static_cast<float>(Dxixi);
  out[10 * ld] = static_cast<float>(Detaeta);
  out[11 * ld] = static_cast<float>(Dxieta);
}

}  // namespace tavik::setup::flat_forms
