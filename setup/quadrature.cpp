#include "setup/quadrature.hpp"

#include <cmath>
#include <new>

#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::setup {
namespace {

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
inline float at(float w) {
  const float w2 = w * w;
  return w * ((0.24091198f * w2 + 3.7851121f) * w2 + 5.677072f) /
         ((w2 + 5.677285f) * w2 + 5.677075f);
}

// Four-quadrant angle of (num, den) built on the rational arctangent.
inline float corner_angle(float num, float den) {
  if (std::fabs(num) > std::fabs(den)) {
    return (num < 0.0f ? -1.5707963f : 1.5707963f) + at(-den / num);
  }
  float theta = at(num / den);
  if (den < 0.0f) theta += (num < 0.0f ? -3.1415927f : 3.1415927f);
  return theta;
}

// Second-order expansion of one density: source and dipole values.
inline void far_density(const float* mu, int n, float X, float Y, float Z, float rinv, float r2inv,
                        float& src, float& dip) {
  const int p = density_p[n], q = density_q[n];
  const float v00 = mu[moment_index(p, q)];
  const float v10 = mu[moment_index(p + 1, q)];
  const float v01 = mu[moment_index(p, q + 1)];
  const float v20 = mu[moment_index(p + 2, q)];
  const float v02 = mu[moment_index(p, q + 2)];
  const float v11 = mu[moment_index(p + 1, q + 1)];
  const float B1 = X * v10 + Y * v01 - (v20 + v02) / 2.0f;
  const float B2 = X * Y * v11 + (X * X * v20 + Y * Y * v02) / 2.0f;
  const float r3inv = rinv * r2inv, r5inv = r3inv * r2inv;
  src = v00 * rinv + B1 * r3inv + 3.0f * B2 * r5inv;
  dip = (Z * r2inv) * (v00 * rinv + 3.0f * B1 * r3inv + 15.0f * B2 * r5inv);
}

}  // namespace

FlatPanelView flat_panel_view(const SetupPanelArrays& s, int32_t npan) {
  return FlatPanelView{npan,         s.pxi.data(),  s.peta.data(),  s.pcol.data(),
                       s.pside.data(), s.pmom.data(), s.paxes.data(), s.ipanel.data()};
}

bool VquadrWork::reserve(int32_t npan) {
  const size_t n = npan > 0 ? static_cast<size_t>(npan) : 0;
  try {
    X.resize(n);
    Y.resize(n);
    Z.resize(n);
    near_list.resize(n);
    mid_list.resize(n);
    far_list.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void vquadr(int32_t lunit, float x, float y, float z, const FlatPanelView& pv, float* result) {
  if (pv.npan <= 0) return;
  VquadrWork work;
  if (!work.reserve(pv.npan)) {
    rt::write_list(lunit, "ERROR: Insufficient memory for ", "arrays in vquadr.");
    support::error_stop();
  }
  vquadr(x, y, z, pv, work, result);
}

void vquadr(float x, float y, float z, const FlatPanelView& pv, VquadrWork& work, float* result) {
  const int32_t npan = pv.npan;
  if (npan <= 0) return;
  float* X = work.X.data();
  float* Y = work.Y.data();
  float* Z = work.Z.data();
  for (int32_t p = 0; p < npan; ++p) {
    const float* T = pv.paxes + 9 * static_cast<size_t>(p);
    const float* c = pv.pcol + 3 * static_cast<size_t>(p);
    const float dx = x - c[0], dy = y - c[1], dz = z - c[2];
    // Rows of T stored column by column: row i is T[i], T[i+3], T[i+6].
    X[p] = T[0] * dx + T[3] * dy + T[6] * dz;
    Y[p] = T[1] * dx + T[4] * dy + T[7] * dz;
    Z[p] = T[2] * dx + T[5] * dy + T[8] * dz;
  }
  vquadr_loc(X, Y, Z, pv, work.near_list.data(), work.mid_list.data(), work.far_list.data(), result);
}

void vquadr_loc(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                int32_t* near_list, int32_t* mid_list, int32_t* far_list, float* result) {
  const int32_t npan = pv.npan;
  if (npan <= 0) return;
  const size_t ld = static_cast<size_t>(npan);
  // Columns 1 and 2 hold R0^2 and the area while the panels are sorted.
  for (int32_t p = 0; p < npan; ++p) {
    result[p] = X[p] * X[p] + Y[p] * Y[p] + Z[p] * Z[p];
    result[ld + p] = pv.pmom[15 * static_cast<size_t>(p)];
  }
  int32_t nnear = 0, nmid = 0, nfar = 0;
  for (int32_t p = 0; p < npan; ++p) {
    if (pv.ipanel[p] == 0) {
      for (int c = 0; c < 12; ++c) result[p + c * ld] = 0.0f;
      continue;
    }
    const float r02 = result[p], area = result[ld + p];
    if (r02 < 40.0f * area) {
      near_list[nnear++] = p + 1;
    } else if (r02 < 150.0f * area) {
      mid_list[nmid++] = p + 1;
    } else {
      far_list[nfar++] = p + 1;
    }
  }
  if (nnear > 0) vquadr_near(X, Y, Z, pv, near_list, nnear, result);
  if (nmid > 0) vquadr_mid(X, Y, Z, pv, mid_list, nmid, result);
  if (nfar > 0) vquadr_far(X, Y, Z, pv, far_list, nfar, result);
}

void vquadr_far(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                const int32_t* list, int32_t count, float* result) {
  const size_t ld = static_cast<size_t>(pv.npan);
  for (int32_t l = 0; l < count; ++l) {
    const int32_t p = list[l] - 1;
    const float* mu = pv.pmom + 15 * static_cast<size_t>(p);
    const float x = X[p], y = Y[p], z = Z[p];
    const float r2 = x * x + y * y + z * z;
    const float r = std::sqrt(r2);
    const float rinv = 1.0f / r, r2inv = 1.0f / r2;
    for (int n = 0; n < 6; ++n) {
      float src, dip;
      far_density(mu, n, x, y, z, rinv, r2inv, src, dip);
      result[p + n * ld] = src;
      result[p + (n + 6) * ld] = dip;
    }
  }
}

void vquadr_mid(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                const int32_t* list, int32_t count, float* result) {
  const size_t ld = static_cast<size_t>(pv.npan);
  for (int32_t l = 0; l < count; ++l) {
    const int32_t p = list[l] - 1;
    const float* mu = pv.pmom + 15 * static_cast<size_t>(p);
    const float x = X[p], y = Y[p], z = Z[p];
    const float r2 = x * x + y * y + z * z;
    const float r = std::sqrt(r2);
    const float rinv = 1.0f / r, r2inv = 1.0f / r2;
    for (int n = 1; n < 6; ++n) {
      float src, dip;
      far_density(mu, n, x, y, z, rinv, r2inv, src, dip);
      result[p + n * ld] = src;
      result[p + (n + 6) * ld] = dip;
    }
    // Constant density to fourth order.
    const float m00 = mu[0], m10 = mu[1], m20 = mu[2], m30 = mu[3], m40 = mu[4];
    const float m01 = mu[5], m11 = mu[6], m21 = mu[7], m31 = mu[8];
    const float m02 = mu[9], m12 = mu[10], m22 = mu[11];
    const float m03 = mu[12], m13 = mu[13], m04 = mu[14];
    const float x2 = x * x, y2 = y * y;
    const float A1 = x * m10 + y * m01 - (m20 + m02) / 2.0f;
    const float A2 = 0.5f * (x2 * m20 + y2 * m02) + x * y * m11 -
                     0.5f * (x * m30 + x * m12 + y * m21 + y * m03) + 0.125f * (m40 + m04) +
                     0.25f * m22;
    const float A3 = 0.16667f * (x2 * x * m30 + y2 * y * m03) +
                     0.5f * (x2 * y * m21 + x * y2 * m12) - 0.25f * (x2 * m40 + y2 * m04) -
                     0.25f * (x2 + y2) * m22 - 0.5f * x * y * (m31 + m13);
    const float A4 = 0.041667f * (x2 * x2 * m40 + y2 * y2 * m04) +
                     0.16667f * (x2 * x * y * m31 + x * y2 * y * m13) + 0.25f * x2 * y2 * m22;
    const float r3inv = rinv * r2inv, r5inv = r3inv * r2inv, r7inv = r5inv * r2inv,
                r9inv = r7inv * r2inv;
    result[p] = m00 * rinv + A1 * r3inv + 3.0f * A2 * r5inv + 15.0f * A3 * r7inv + 105.0f * A4 * r9inv;
    result[p + 6 * ld] = (z * r2inv) * (m00 * rinv + 3.0f * A1 * r3inv + 15.0f * A2 * r5inv +
                                        105.0f * A3 * r7inv + 945.0f * A4 * r9inv);
  }
}

void vquadr_near(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                 const int32_t* list, int32_t count, float* result) {
  const size_t ld = static_cast<size_t>(pv.npan);
  for (int32_t l = 0; l < count; ++l) {
    const int32_t p = list[l] - 1;
    const float* xk = pv.pxi + 4 * static_cast<size_t>(p);
    const float* yk = pv.peta + 4 * static_cast<size_t>(p);
    const float* dk = pv.pside + 4 * static_cast<size_t>(p);
    const float area = pv.pmom[15 * static_cast<size_t>(p)];
    const float x = X[p], y = Y[p];

    // A point closer to the plane than the tolerance is lifted onto it.
    const float eps = 1.0e-6f * std::sqrt(area);
    const bool in_plane = eps > std::fabs(Z[p]);
    const float zeta = in_plane ? eps : Z[p];
    const float u = zeta * zeta;

    float F[5], G[5], e[5], rho[5];
    for (int k = 0; k < 4; ++k) {
      F[k] = x - xk[k];
      G[k] = y - yk[k];
      e[k] = u + F[k] * F[k];
      rho[k] = std::sqrt(e[k] + G[k] * G[k]);
    }
    F[4] = F[0];
    G[4] = G[0];
    e[4] = e[0];
    rho[4] = rho[0];

    float Theta = 0, S0 = 0, Sc = 0, Ss = 0, Sx = 0, Sy = 0, Sa = 0, Sb = 0, Sxy = 0;
    float Lc = 0, Ls = 0, Lm = 0;
    for (int k = 0; k < 4; ++k) {
      const float d = dk[k];
      if (!(d > 1.0e-6f)) continue;
      const int j = k + 1;
      const int jc = j & 3;  // corner k + 1 among the four
      const float dxe = xk[jc] - xk[k], dye = yk[jc] - yk[k];
      const float c = dxe / d, s = dye / d;
      const float m = F[k] * s - G[k] * c;
      const float q = F[k] * c + G[k] * s;
      const float qp = F[j] * c + G[j] * s;
      const float h2 = m * m + u;
      const float rsum = rho[k] + rho[j];
      const float L = (rsum - d > 1.0e-12f) ? std::log((rsum + d) / (rsum - d)) : 0.0f;
      const float Delta = rho[j] - rho[k];
      const float I1 = (q * rho[k] - qp * rho[j] + h2 * L) / 2.0f;
      const float I2 = I1 - h2 * L;
      const float rk3 = rho[k] * rho[k] * rho[k], rj3 = rho[j] * rho[j] * rho[j];
      const float I3 = (rj3 - rk3) / 3.0f - h2 * Delta;

      const float C = q * c - F[k], D = q * s - G[k];
      const float J10 = C * L + c * Delta;
      const float J01 = D * L + s * Delta;
      const float J30 = C * C * C * L + 3.0f * C * C * c * Delta + 3.0f * C * c * c * I2 + c * c * c * I3;
      const float J03 = D * D * D * L + 3.0f * D * D * s * Delta + 3.0f * D * s * s * I2 + s * s * s * I3;
      const float J21 = C * C * D * L + (2.0f * C * D * c + C * C * s) * Delta +
                        (D * c * c + 2.0f * C * s * c) * I2 + s * c * c * I3;
      const float J12 = C * D * D * L + (2.0f * C * D * s + D * D * c) * Delta +
                        (C * s * s + 2.0f * D * s * c) * I2 + c * s * s * I3;

      const float Na = e[k] * dye - F[k] * G[k] * dxe;
      const float Nb = e[j] * dye - F[j] * G[j] * dxe;
      const float Wa = zeta * dxe * rho[j];
      const float Wb = zeta * dxe * rho[k];
      Theta += corner_angle(Na * Wa - Nb * Wb, Na * Nb + Wa * Wb);

      S0 += m * L;
      Sc += c * I1;
      Ss += s * I1;
      Sx += s * J10;
      Sy += c * J01;
      Sa += s * J30 - c * J21;
      Sb += s * J12 - c * J03;
      Sxy += c * (0.3333333f * c * (rj3 - rk3) - m * s * I1);
      Lc += c * L;
      Ls += s * L;
      Lm += c * (m * s * L - c * Delta);
    }

    const float P1 = S0 - zeta * Theta;
    const float Pxi = x * P1 - Ss;
    const float Peta = Sc + y * P1;
    const float Pxieta = x * Sc + Sxy + y * Pxi;
    const float Pxixi = -((Sx + P1) * u + Sa) / 3.0f - x * x * P1 + 2.0f * x * Pxi;
    const float Petaeta = -((P1 - Sy) * u + Sb) / 3.0f - y * y * P1 + 2.0f * y * Peta;
    result[p] = P1;
    result[p + ld] = Pxi;
    result[p + 2 * ld] = Peta;
    result[p + 3 * ld] = Pxixi;
    result[p + 4 * ld] = Petaeta;
    result[p + 5 * ld] = Pxieta;

    if (in_plane) {
      for (int c = 6; c < 12; ++c) result[p + c * ld] = 0.0f;
      continue;
    }
    const float D1 = Theta;
    const float Dxi = zeta * Ls + Theta * x;
    const float Deta = Theta * y - zeta * Lc;
    const float Dxieta = (Dxi - Theta * x) * y + x * Deta + zeta * Lm;
    const float Dxixi = zeta * (Sx + P1) - Theta * x * x + 2.0f * x * Dxi;
    const float Detaeta = zeta * (P1 - Sy) - Theta * y * y + 2.0f * y * Deta;
    result[p + 6 * ld] = D1;
    result[p + 7 * ld] = Dxi;
    result[p + 8 * ld] = Deta;
    result[p + 9 * ld] = Dxixi;
    result[p + 10 * ld] = Detaeta;
    result[p + 11 * ld] = Dxieta;
  }
}

}  // namespace tavik::setup
