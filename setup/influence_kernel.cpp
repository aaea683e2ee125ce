/*
 * Evaluates, in single precision, the potentials of a constant source and a constant dipole
 * distribution on a flat four-cornered panel, and their gradients on request. A global field point
 * is turned into the panel's frame, the kernel picks a moment expansion or the closed edge formula
 * by distance over panel size, and the gradients are turned back to global axes. The expansion
 * reads moments already scaled by fill_far_moments. Both forms keep phid = -dphis/dzeta, on which
 * the global source velocity relies. No state is kept between calls.
 */
#include "setup/influence_kernel.hpp"

#include <cmath>

namespace tavik::setup {
namespace {

// Four-quadrant angle of (v, u) on a rational arctangent.
inline float rational_angle(float v, float u) {
  // The larger argument is always the divisor, so |z| <= 1, the range of the rational fit; v and u
  // must not both be zero. Example: v = 1, u = -1 gives z = -1, base pi and the result 3 pi / 4.
  float base, z;
  if (std::fabs(u) >= std::fabs(v)) {
    z = v / u;
    base = u < 0.0f ? (v < 0.0f ? -3.1415927f : 3.1415927f) : 0.0f;
  } else {
    z = -u / v;
    base = v < 0.0f ? -1.5707963f : 1.5707963f;
  }
  const float z2 = z * z;
  return base + z * (5.677072f + z2 * (3.7851121f + 0.24091198f * z2)) /
                    (5.677075f + z2 * (5.677285f + z2));
}

// Sums the expansion by powers of 1/r. A term in 1/r^n gains the factor n zeta / r^2 in the dipole
// potential, hence the weights 1, 3, 5 here and 5, 7, 9 below. First moments do not appear, so the
// panel origin has to be the centroid.
void far_form(float xi, float eta, float zeta, float r2, float area, const float* q, bool velocity,
              PanelInfluence& o) {
  const float rho = 1.0f / r2;
  const float w1 = 1.0f / std::sqrt(r2);
  const float w3 = w1 * rho, w5 = w3 * rho, w7 = w5 * rho, w9 = w7 * rho;
  const float q1 = q[0], q2 = q[1], q3 = q[2], q4 = q[3], q5 = q[4], q6 = q[5], q7 = q[6],
              q8 = q[7], q9 = q[8], q10 = q[9], q11 = q[10], q12 = q[11], q13 = q[12];
  const float x2 = xi * xi, y2 = eta * eta, xy = xi * eta;

  const float Y = q1 * w1;
  const float P = -(q2 + q4) * w3;
  const float Q = (x2 * q2 + xy * q3 + y2 * q4) * w5;
  // P is stored at three times its source value, which makes its dipole weight 1 instead of 3.
  float phis = Y + P / 3.0f + Q;
  const float H = Y + P + 5.0f * Q;
  float phid = H * zeta * rho;
  float gsx = 0, gsy = 0, gdx = 0, gdy = 0, gdz = 0;
  if (velocity) {
    const float a = -5.0f * rho * Q;
    const float bx = -xi * rho * Y, by = -eta * rho * Y;
    // Collects the two gradient parts that share w5: the radial derivative of P / 3 and the
    // derivative of the polynomial in Q. The radial derivative of Q is carried by a.
    const float cx = ((3.0f * q2 + q4) * xi + q3 * eta) * w5;
    const float cy = ((3.0f * q4 + q2) * eta + q3 * xi) * w5;
    gsx = bx + cx + xi * a;
    gsy = by + cy + eta * a;
    gdx = (3.0f * bx + 5.0f * cx + 7.0f * xi * a) * zeta * rho;
    gdy = (3.0f * by + 5.0f * cy + 7.0f * eta * a) * zeta * rho;
    gdz = H * rho - (3.0f * Y + 5.0f * P + 35.0f * Q) * zeta * zeta * rho * rho;
  }

  // Third and fourth moments matter only at closer range. With area 1 they enter for distances
  // between about 6.3, where the near form ends, and 12.2.
  if (r2 < 150.0f * area) {
    const float m = (-xi * (q5 + q7) - eta * (q6 + q8) + 0.1f * (q9 + 2.0f * q11 + q13)) * w5;
    const float oo =
        (1.666667f * (x2 * xi * q5 + 3.0f * x2 * eta * q6 + 3.0f * xi * y2 * q7 + y2 * eta * q8) -
         xy * (q10 + q12) - x2 * (q9 + q11) - y2 * (q11 + q13)) *
        w7;
    const float f = (2.333333f * xy * (x2 * q10 + y2 * q12) +
                     7.0f * (x2 * y2 * q11 + 0.1666667f * (x2 * x2 * q9 + y2 * y2 * q13))) *
                    w9;
    phis += m + oo + f;
    const float g = 5.0f * m + 7.0f * oo + 9.0f * f;
    phid += g * zeta * rho;
    if (velocity) {
      const float Ux = -(q5 + q7) * w5, Uy = -(q6 + q8) * w5;
      const float Vx = (5.0f * (x2 * q5 + 2.0f * xy * q6 + y2 * q7) - eta * (q10 + q12) -
                        2.0f * xi * (q9 + q11)) *
                           w7 -
                       5.0f * xi * rho * m;
      const float Vy = (5.0f * (x2 * q6 + 2.0f * xy * q7 + y2 * q8) - xi * (q10 + q12) -
                        2.0f * eta * (q11 + q13)) *
                           w7 -
                       5.0f * eta * rho * m;
      const float Wx = (xi * (4.666667f * x2 * q9 + 14.0f * y2 * q11) +
                        7.0f * eta * (x2 * q10 + 0.3333333f * y2 * q12)) *
                           w9 -
                       7.0f * xi * rho * oo;
      const float Wy = (eta * (4.666667f * y2 * q13 + 14.0f * x2 * q11) +
                        7.0f * xi * (y2 * q12 + 0.3333333f * x2 * q10)) *
                           w9 -
                       7.0f * eta * rho * oo;
      const float Xx = -9.0f * xi * rho * f, Xy = -9.0f * eta * rho * f;
      gsx += Ux + Vx + Wx + Xx;
      gsy += Uy + Vy + Wy + Xy;
      gdx += (5.0f * Ux + 7.0f * Vx + 9.0f * Wx + 11.0f * Xx) * zeta * rho;
      gdy += (5.0f * Uy + 7.0f * Vy + 9.0f * Wy + 11.0f * Xy) * zeta * rho;
      // The second zeta derivative pairs successive weights: 35 = 5 * 7, 63 = 7 * 9, 99 = 9 * 11.
      gdz += g * rho - (35.0f * m + 63.0f * oo + 99.0f * f) * zeta * zeta * rho * rho;
    }
  }
  o.phis = phis;
  o.phid = phid;
  if (velocity) {
    o.dphis_dxi = gsx;
    o.dphis_deta = gsy;
    o.dphid_dxi = gdx;
    o.dphid_deta = gdy;
    o.dphid_dzeta = gdz;
  }
}

void near_form(float xi, float eta, float zeta, const KernelPanel& pn, bool velocity,
               PanelInfluence& o) {
  const float s = pn.scale[0];
  // Keeps the height off zero, so that R, D2 and the divisions by them stay finite for a point in
  // the panel plane.
  const float ze = std::fabs(zeta) > 1.0e-6f * s ? zeta : 1.0e-6f * s;
  const float z2 = ze * ze;
  const float az = std::fabs(ze);
  const float sigma = ze < 0.0f ? -1.0f : 1.0f;

  float a[4], b[4], P[4], R[4], al[4], be[4];
  bool over_corner = false;
  for (int k = 0; k < 4; ++k) {
    a[k] = xi - pn.xi[k];
    b[k] = eta - pn.eta[k];
    P[k] = z2 + a[k] * a[k];
    R[k] = std::sqrt(P[k] + b[k] * b[k]);
    al[k] = a[k] / R[k];
    be[k] = b[k] / R[k];
    // True when the point's offset from a corner is under about a tenth of its height (1.005^2 - 1
    // = 0.01). One such corner switches all four edges to the corner formulas.
    if (R[k] < 1.005f * az) over_corner = true;
  }

  float T = 0, S = 0, Gx = 0, Gy = 0, Gz = 0, Hx = 0, Hy = 0;
  for (int i = 0; i < 4; ++i) {
    const float d = pn.side[i];
    // A triangle stored with a repeated corner has a side of zero length, which would divide by
    // zero and contributes nothing.
    if (!(d > 1.0e-6f * s)) continue;
    const int j = (i + 1) & 3;
    const float c = (pn.xi[j] - pn.xi[i]) / d;
    const float t = (pn.eta[j] - pn.eta[i]) / d;
    // Signed distance from the edge line in the plane; s1 and s2 are the positions along the edge
    // measured from its two ends, so s1 - s2 = d.
    const float delta = a[i] * t - b[i] * c;
    const float s1 = a[i] * c + b[i] * t;
    const float s2 = a[j] * c + b[j] * t;
    const float D2 = z2 + delta * delta;
    const float Sig = R[i] + R[j];
    const float p = (s1 / R[i]) * (s2 / R[j]);
    // p nears -1 close to the edge between its ends. For an edge of length 2 and a point beside
    // its middle, p = -1 / (1 + h^2), so the switch comes at a distance h of about 0.1.
    const bool on_segment = !(p > -0.99f);

    float L;
    if (!on_segment) {
      const float w = d / Sig;
      if (w < 0.4f) {
        const float w2 = w * w;
        // Fit of log((1 + w) / (1 - w)), which avoids the logarithm for short or distant edges; at
        // w = 0.4 both give 0.8473.
        L = w * (1.9999928f + w2 * (0.6672544f + w2 * (0.3872259f + 0.3850846f * w2)));
      } else {
        L = std::log((Sig + d) / (Sig - d));
      }
    } else {
      // Here Sig - d would cancel to almost nothing. Since s1 > 0 > s2, both factors of this
      // equivalent form are sums of positive numbers.
      L = std::log((s1 + R[i]) * (R[j] - s2) / D2);
    }
    S += delta * L;

    float Wi = 0, Wj = 0, gi = 0, gj = 0, v, u;
    if (over_corner) {
      // Directly over a corner the shorter formula below gives v = u = 0 and no angle; this one
      // takes the difference of two corner angles instead.
      Wi = P[i] * t - c * a[i] * b[i];
      Wj = P[j] * t - c * a[j] * b[j];
      gi = R[i] * az * c;
      gj = R[j] * az * c;
      v = Wi * gj - Wj * gi;
      u = Wi * Wj + gi * gj;
    } else {
      v = delta * az * (s2 / R[j] - s1 / R[i]);
      u = z2 * p + delta * delta;
    }
    T += rational_angle(v, u);

    if (!velocity) continue;
    if (!on_segment) {
      // h is -delta times the derivative of L with respect to Sig. Gz gathers the zeta derivative
      // of S divided by ze, which equals the zeta derivative of phid.
      const float h = 2.0f * d * delta / ((Sig + d) * (Sig - d));
      Gx += t * L - h * (al[i] + al[j]);
      Gy += -c * L - h * (be[i] + be[j]);
      Gz += -h * (1.0f / R[i] + 1.0f / R[j]);
    } else {
      const float h1 = delta / (s1 + R[i]);
      const float h2 = delta / (R[j] - s2);
      const float h3 = -2.0f * delta / D2;
      const float h4 = delta * h3;
      Gx += al[i] * h1 + al[j] * h2 + c * (h1 - h2) + (L + h4) * t;
      Gy += be[i] * h1 + be[j] * h2 + t * (h1 - h2) - (L + h4) * c;
      Gz += h1 / R[i] + h2 / R[j] + h3;
    }

    if (over_corner) {
      // gi and gj were built with |ze|, so sigma restores the side of the panel.
      const float Zi = sigma * gi / ((Wi * Wi + gi * gi) * R[i] * R[i]);
      const float Zj = sigma * gj / ((Wj * Wj + gj * gj) * R[j] * R[j]);
      Hx += (R[i] * R[i] * delta + a[i] * b[i] * s1) * Zi -
            (R[j] * R[j] * delta + a[j] * b[j] * s2) * Zj;
      Hy += -P[i] * s1 * Zi + P[j] * s2 * Zj;
    } else if (p < 0.99f) {
      // R^2 - z2 is the squared in-plane distance to the corner; the over_corner branch keeps it
      // from vanishing here.
      const float fi = ze * R[i] / ((R[i] * R[i] - z2) * D2);
      const float fj = ze * R[j] / ((R[j] * R[j] - z2) * D2);
      Hx += (b[i] + al[i] * delta * s1 / R[i]) * fi - (b[j] + al[j] * delta * s2 / R[j]) * fj;
      // Past an end of the edge the two terms of the previous branch nearly cancel, so their
      // difference is formed over the common denominator in E5. s1 and s2 have the same sign here,
      // which keeps the divisor of E4 away from zero.
      Hy += (be[i] * delta * s1 / R[i] - a[i]) * fi - (be[j] * delta * s2 / R[j] - a[j]) * fj;
    } else if (D2 > 1.0e-30f) {
      // The point lies on the prolongation of the edge.
      const float Ri2 = R[i] * R[i], Rj2 = R[j] * R[j];
      const float E1 = (Rj2 - z2) * s1;
      const float E2 = (Ri2 - z2) * s2;
      const float E3 = (R[i] - R[j]) * (z2 + R[i] * R[j]);
      const float E4 =
          (Rj2 - Ri2) * (z2 * s1 * s2 - delta * delta * R[i] * R[j]) / (s1 * R[j] + s2 * R[i]);
      const float E5 = ze / (((z2 - Ri2 - Rj2) * z2 + Ri2 * Rj2) * D2);
      Hx += (t * E4 + delta * (c * E3 + al[i] * E1 - al[j] * E2)) * E5;
      Hy += (delta * (t * E3 + be[i] * E1 - be[j] * E2) - c * E4) * E5;
    }
  }

  // The edge angles fix the solid angle only up to a full turn: a sum of -1 means 5.283. Sums just
  // below zero are rounding and must not become 2 pi.
  const float Omega = T < -1.0e-6f ? T + 6.2831855f : T;
  // In the plane the dipole potential is set to zero, the mean of its limits from both sides; the
  // jump of 2 pi to either side on the panel itself is not included.
  if (std::fabs(zeta) < 1.0e-6f * s) {
    o.phid = 0.0f;
    o.phis = S;
  } else {
    o.phid = sigma * Omega;
    o.phis = S - ze * o.phid;
  }
  if (velocity) {
    o.dphis_dxi = Gx - ze * Hx;
    o.dphis_deta = Gy - ze * Hy;
    o.dphid_dxi = Hx;
    o.dphid_deta = Hy;
    o.dphid_dzeta = Gz;
  }
}

}  // namespace

// Folds the expansion's numeric factors into the moments, so a change here needs one in far_form.
// Example: 1.5 mu30 times 1.666667 there gives 2.5 = 15/6, the coefficient of xi^3 / r^7. mu10 and
// mu01 are dropped.
void fill_far_moments(const float pmom[15], float pmom13[13]) {
  // pmom: 1 mu00, 2 mu10, 3 mu20, 4 mu30, 5 mu40, 6 mu01, 7 mu11, 8 mu21, 9 mu31,
  //       10 mu02, 11 mu12, 12 mu22, 13 mu03, 14 mu13, 15 mu04.
  pmom13[0] = pmom[0];
  pmom13[1] = 1.5f * pmom[2];
  pmom13[2] = 3.0f * pmom[6];
  pmom13[3] = 1.5f * pmom[9];
  pmom13[4] = 1.5f * pmom[3];
  pmom13[5] = 1.5f * pmom[7];
  pmom13[6] = 1.5f * pmom[10];
  pmom13[7] = 1.5f * pmom[12];
  pmom13[8] = 3.75f * pmom[4];
  pmom13[9] = 7.5f * pmom[8];
  pmom13[10] = 3.75f * pmom[11];
  pmom13[11] = 7.5f * pmom[13];
  pmom13[12] = 3.75f * pmom[14];
}

// Holds pointers into the arrays of s, which must outlive the view and not be reallocated. The
// entries are matched by position.
KernelPanelView kernel_panel_view(const SetupPanelArrays& s) {
  return KernelPanelView{s.paxes.data(), s.pxi.data(),    s.peta.data(), s.pcol.data(),
                         s.pside.data(), s.pmom13.data(), s.pmom2.data()};
}

// Returns 1 and leaves out untouched for a nonzero third_family. The gradient fields of out are
// set only when velocity is true.
int32_t panel_influence_kernel(float xi, float eta, float zeta, const KernelPanel& panel,
                               bool velocity, int32_t third_family, PanelInfluence& out) {
  if (third_family != 0) return 1;
  const float r2 = xi * xi + eta * eta + zeta * zeta;
  const float area = panel.scale[1];
  if (r2 > 40.0f * area) {
    far_form(xi, eta, zeta, r2, area, panel.q, velocity, out);
  } else {
    near_form(xi, eta, zeta, panel, velocity, out);
  }
  return 0;
}

// p counts from 1. On a nonzero status no output is written, and without velocity vs and vd are
// left alone.
int32_t panel_influence_global(const float x[3], int32_t third_family, int32_t p,
                               const KernelPanelView& pv, float& phid, float& phis, bool velocity,
                               float vs[3], float vd[3]) {
  const size_t k = static_cast<size_t>(p - 1);
  const float* T = pv.paxes + 9 * k;
  const float* c = pv.pcol + 3 * k;
  const float d0 = x[0] - c[0], d1 = x[1] - c[1], d2 = x[2] - c[2];
  // T(i, j) at T[(i-1) + 3 (j-1)]; row i holds an axis.
  const float xi = T[0] * d0 + T[3] * d1 + T[6] * d2;
  const float eta = T[1] * d0 + T[4] * d1 + T[7] * d2;
  const float zeta = T[2] * d0 + T[5] * d1 + T[8] * d2;
  const KernelPanel panel{pv.pxi + 4 * k, pv.peta + 4 * k, pv.pmom13 + 13 * k, pv.pside + 4 * k,
                          pv.pmom2 + 2 * k};
  PanelInfluence r;
  const int32_t status = panel_influence_kernel(xi, eta, zeta, panel, velocity, third_family, r);
  if (status != 0) return status;
  phid = r.phid;
  phis = r.phis;
  if (!velocity) return status;
  for (int i = 0; i < 3; ++i) {
    const float t1 = T[0 + 3 * i], t2 = T[1 + 3 * i], n = T[2 + 3 * i];
    // The normal part is -phid, the zeta derivative of phis, so the kernel has no separate field
    // for it.
    vs[i] = t1 * r.dphis_dxi + t2 * r.dphis_deta - n * r.phid;
    vd[i] = t1 * r.dphid_dxi + t2 * r.dphid_deta + n * r.dphid_dzeta;
  }
  return status;
}

}  // namespace tavik::setup
