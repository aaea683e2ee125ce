#include "solve/waves/stokes/stokes5_wave.hpp"

#include <immintrin.h>
#include <sleef.h>

#include <algorithm>
#include <cmath>

#include "input/tavik_inp.hpp"

namespace tavik::waves {
namespace {

constexpr float pi = 3.1415927f;
constexpr float deep_37_24 = 1.5416666f;

float depth() {
  return input::solver_input_scalars.SEA_DEPTH;
}

// cos(j theta), sin(j theta) for j = 1 .. 5 by angle addition.
struct Harmonics {
  float c[6], s[6];
  Harmonics() = default;
  Harmonics(float cos_theta, float sin_theta) {
    c[0] = 1.0f, s[0] = 0.0f;
    c[1] = cos_theta, s[1] = sin_theta;
    for (int j = 2; j <= 5; ++j) {
      c[j] = c[j - 1] * c[1] - s[j - 1] * s[1];
      s[j] = s[j - 1] * c[1] + c[j - 1] * s[1];
    }
  }
};

float phase(const STOKES5_WAVE_DATA& d, float x, float y, float t) {
  return d.k * (x * d.cos_beta + y * d.sin_beta) - d.omega * t;
}

// The argument of the depth exponential: k (z + d) in finite depth, k z in
// deep water.
float depth_argument(const STOKES5_WAVE_DATA& d, bool finite, float z) {
  return finite ? d.k * (z + depth()) : d.k * z;
}

// Sine, cosine and exponential of four lanes (SLEEF, 1.0 ULP): one point or
// four give the same values lane by lane.
void transcendentals4(const float theta[4], const float arg[4], float c[4], float s[4],
                      float e[4]) {
  const Sleef___m128_2 r = Sleef_sincosf4_u10(_mm_loadu_ps(theta));
  _mm_storeu_ps(s, r.x);
  _mm_storeu_ps(c, r.y);
  _mm_storeu_ps(e, Sleef_expf4_u10(_mm_loadu_ps(arg)));
}

// The elevation series (1/k) sum e_j cos(j theta) of the regime at the
// ramped steepness.
void elevation_terms(const STOKES5_WAVE_DATA& d, bool finite, float e[6]) {
  const float b22 = finite ? d.B22 : 0.5f, b31 = finite ? d.B31 : -0.375f;
  const float b42 = finite ? d.B42 : 1.0f / 3.0f, b44 = finite ? d.B44 : 1.0f / 3.0f;
  const float b53 = finite ? d.B53 : 297.0f / 384.0f, b55 = finite ? d.B55 : 125.0f / 384.0f;
  const float ep = d.k * d.amp_ramped, e2 = ep * ep, e3 = e2 * ep, e4 = e2 * e2, e5 = e4 * ep;
  e[0] = 0.0f;
  e[1] = ep + b31 * e3 - (b53 + b55) * e5;
  e[2] = b22 * e2 + b42 * e4;
  e[3] = -b31 * e3 + b53 * e5;
  e[4] = b44 * e4;
  e[5] = b55 * e5;
}

// The velocity series at depth z: u_h = V + K sum q_j ch_j cos(j theta),
// w = K sum q_j sh_j sin(j theta), with q_j = j times the potential's
// harmonic amplitude, ch_j and sh_j its depth factors (cosh and sinh of
// j k (z + d) in finite depth, exp(j k z) in deep water).
struct Series {
  float K = 0, V = 0;
  float q[6] = {}, ch[6] = {}, sh[6] = {};
};

// The point-independent part: K, V and the q_j of the ramped steepness.
Series coefficients(const STOKES5_WAVE_DATA& d, bool finite) {
  Series s;
  const float ep = d.k * d.amp_ramped, e2 = ep * ep, e3 = e2 * ep, e4 = e2 * e2, e5 = e4 * ep;
  s.V = d.omega / d.k - d.c;
  if (finite) {
    s.K = d.C0 / std::sqrt(d.k);
    s.q[1] = d.A11 * ep + d.A31 * e3 + d.A51 * e5;
    s.q[2] = 2.0f * (d.A22 * e2 + d.A42 * e4);
    s.q[3] = 3.0f * (d.A33 * e3 + d.A53 * e5);
    s.q[4] = 4.0f * d.A44 * e4;
    s.q[5] = 5.0f * d.A55 * e5;
  } else {
    s.K = 1.0f / std::sqrt(d.k);
    s.q[1] = ep * (1.0f - 0.5f * e2) - deep_37_24 * e5;
    s.q[2] = e4;
    s.q[3] = 0.25f * e5;
  }
  return s;
}

// The depth factors from the exponential e of depth_argument.
void depth_factors(Series& s, bool finite, float e) {
  if (finite) {
    const float ei = 1.0f / e;
    float p = 1.0f, m = 1.0f;
    for (int j = 1; j <= 5; ++j) {
      p *= e, m *= ei;
      s.ch[j] = 0.5f * (p + m);
      s.sh[j] = 0.5f * (p - m);
    }
  } else {
    s.ch[1] = e, s.ch[2] = e * e, s.ch[3] = e * e * e;
    for (int j = 1; j <= 3; ++j) s.sh[j] = s.ch[j];
  }
}

Series series(const STOKES5_WAVE_DATA& d, bool finite, float e) {
  Series s = coefficients(d, finite);
  depth_factors(s, finite, e);
  return s;
}

void velocity(const STOKES5_WAVE_DATA& d, const Series& s, const Harmonics& h, float vel[3]) {
  float uh = 0.0f, w = 0.0f;
  for (int j = 1; j <= 5; ++j) {
    uh += s.q[j] * s.ch[j] * h.c[j];
    w += s.q[j] * s.sh[j] * h.s[j];
  }
  uh = s.V + s.K * uh;
  vel[0] = uh * d.cos_beta;
  vel[1] = uh * d.sin_beta;
  vel[2] = s.K * w;
}

float dphidt(const STOKES5_WAVE_DATA& d, const Series& s, const Harmonics& h) {
  float a = 0.0f;
  for (int j = 1; j <= 5; ++j) a += s.q[j] * s.ch[j] * h.c[j];
  return -d.omega * (s.K / d.k) * a;
}

// The harmonics and the series at one point.
struct Eval {
  Harmonics h;
  Series s;
};

Eval at(const STOKES5_WAVE_DATA& d, float x, float y, float z, float t) {
  const bool finite = stokes5_finite_depth(d.k);
  const float theta[4] = {phase(d, x, y, t), 0, 0, 0},
              arg[4] = {depth_argument(d, finite, z), 0, 0, 0};
  float c[4], s[4], e[4];
  transcendentals4(theta, arg, c, s, e);
  return {Harmonics(c[0], s[0]), series(d, finite, e[0])};
}

float elevation_of(const float e[6], const Harmonics& h, float k) {
  float eta = 0.0f;
  for (int j = 1; j <= 5; ++j) eta += e[j] * h.c[j];
  return eta / k;
}

// The elevation gradient sum G: d eta/dx = -G cos b, d eta/dy = -G sin b.
float slope_of(const float e[6], const Harmonics& h) {
  float G = 0.0f;
  for (int j = 1; j <= 5; ++j) G += static_cast<float>(j) * e[j] * h.s[j];
  return G;
}

float elevation(const STOKES5_WAVE_DATA& d, const Harmonics& h, bool finite) {
  float e[6];
  elevation_terms(d, finite, e);
  return elevation_of(e, h, d.k);
}

float slope_sum(const STOKES5_WAVE_DATA& d, const Harmonics& h, bool finite) {
  float e[6];
  elevation_terms(d, finite, e);
  return slope_of(e, h);
}

}  // namespace

bool stokes5_finite_depth(float k) {
  const float h = depth();
  return h > 0.0f && k * h <= 10.0f;
}

void stokes5_speed_coefficients(float kd, float& C0, float& C2, float& C4) {
  const float Q = std::exp(-2.0f * kd);
  const float S = 2.0f / (1.0f / Q + Q);
  const float tanh_kd = 1.0f - 2.0f * Q / (Q + 1.0f);
  const float m = 1.0f - S, m2 = m * m;
  C0 = std::sqrt(tanh_kd);
  C2 = C0 * (2.0f + 7.0f * S * S) / (4.0f * m2);
  C4 = C0 *
       (4.0f + 32.0f * S - 116.0f * S * S - 400.0f * S * S * S - 71.0f * S * S * S * S +
        146.0f * S * S * S * S * S) /
       (32.0f * m2 * m2 * m);
}

void stokes5_coefficients(STOKES5_WAVE_DATA& stokes5_wave_data) {
  STOKES5_WAVE_DATA& d = stokes5_wave_data;
  if (!stokes5_finite_depth(d.k)) return;
  const float kd = d.k * depth();
  const float q = std::exp(-kd), Q = std::exp(-2.0f * kd);
  const float S = 2.0f / (1.0f / Q + Q);
  const float tanh_kd = 1.0f - 2.0f * Q / (Q + 1.0f);
  const float csch = 2.0f * q / (1.0f - Q), coth = 1.0f + 2.0f * Q / (1.0f - Q);
  const float S2 = S * S, S3 = S2 * S, S4 = S3 * S, S5 = S4 * S, S6 = S5 * S, S7 = S6 * S,
              S8 = S7 * S;
  const float m = 1.0f - S, m2 = m * m, m3 = m2 * m, m4 = m3 * m, m5 = m4 * m, m6 = m5 * m;
  const float p = 3.0f + 2.0f * S, r = 4.0f + S;
  d.C0 = std::sqrt(tanh_kd);
  d.A11 = csch;
  d.A22 = 3.0f * S2 / (2.0f * m2);
  d.A31 = (-4.0f - 20.0f * S + 10.0f * S2 - 13.0f * S3) / (8.0f * m3) * csch;
  d.A33 = (-2.0f * S2 + 11.0f * S3) / (8.0f * m3) * csch;
  d.A42 = (12.0f * S - 14.0f * S2 - 264.0f * S3 - 45.0f * S4 - 13.0f * S5) / (24.0f * m5);
  d.A44 = (10.0f * S3 - 174.0f * S4 + 291.0f * S5 + 278.0f * S6) / (48.0f * p * m5);
  d.A51 = (-1184.0f + 32.0f * S + 13232.0f * S2 + 21712.0f * S3 + 20940.0f * S4 + 12554.0f * S5 -
           500.0f * S6 - 3341.0f * S7 - 670.0f * S8) /
          (64.0f * p * r * m6) * csch;
  d.A53 = (4.0f * S + 105.0f * S2 + 198.0f * S3 - 1376.0f * S4 - 1302.0f * S5 - 117.0f * S6 +
           58.0f * S7) /
          (32.0f * p * m6) * csch;
  d.A55 = (-6.0f * S3 + 272.0f * S4 - 1552.0f * S5 + 852.0f * S6 + 2029.0f * S7 + 430.0f * S8) /
          (64.0f * p * r * m6) * csch;
  d.B22 = coth * (1.0f + 2.0f * S) / (2.0f * m);
  d.B31 = -3.0f * (1.0f + 3.0f * S + 3.0f * S2 + 2.0f * S3) / (8.0f * m3);
  d.B42 = coth * (6.0f - 26.0f * S - 182.0f * S2 - 204.0f * S3 - 25.0f * S4 + 26.0f * S5) /
          (6.0f * p * m4);
  d.B44 = coth * (24.0f + 92.0f * S + 122.0f * S2 + 66.0f * S3 + 67.0f * S4 + 34.0f * S5) /
          (24.0f * p * m4);
  d.B53 = 9.0f *
          (132.0f + 17.0f * S - 2216.0f * S2 - 5897.0f * S3 - 6292.0f * S4 - 2687.0f * S5 +
           194.0f * S6 + 467.0f * S7 + 82.0f * S8) /
          (128.0f * p * r * m6);
  d.B55 = 5.0f *
          (300.0f + 1579.0f * S + 3176.0f * S2 + 2949.0f * S3 + 1188.0f * S4 + 675.0f * S5 +
           1326.0f * S6 + 827.0f * S7 + 130.0f * S8) /
          (384.0f * p * r * m6);
}

void stokes5_crest_trough(STOKES5_WAVE_DATA& stokes5_wave_data) {
  STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const float ep = d.k * d.amp, e2 = ep * ep, e4 = e2 * e2;
  const bool finite = stokes5_finite_depth(d.k);
  const float b22 = finite ? d.B22 : 0.5f, b4 = finite ? d.B42 + d.B44 : 2.0f / 3.0f;
  d.eta_crest = (ep + b22 * e2 + b4 * e4) / d.k;
  d.eta_trough = (-ep + b22 * e2 + b4 * e4) / d.k;
}

float stokes5_phase_speed(const STOKES5_WAVE_DATA& stokes5_wave_data) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const float ep = d.k * d.amp, e2 = ep * ep, e4 = e2 * e2;
  float r = 1.0f / std::sqrt(d.k);
  r = r * (3.0f - d.k * r * r) / 2.0f;
  if (!stokes5_finite_depth(d.k)) return (1.0f + 0.5f * e2 + 0.125f * e4) * r;
  float C0, C2, C4;
  stokes5_speed_coefficients(d.k * depth(), C0, C2, C4);
  return (C0 + C2 * e2 + C4 * e4) * r;
}

void inc_ramp_stokes5(STOKES5_WAVE_DATA& stokes5_wave_data, int32_t ramp_switch, float t,
                      float ramp_duration) {
  STOKES5_WAVE_DATA& d = stokes5_wave_data;
  if (ramp_switch == 1 && t < ramp_duration)
    d.amp_ramped = d.amp * (1.0f - std::cos(pi * t / ramp_duration)) / 2.0f;
  else
    d.amp_ramped = d.amp;
}

int32_t inc_prelim_stokes5() {
  return 0;
}

bool inc_present_stokes5() {
  return true;
}

float inc_potential_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3],
                            float t) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const Eval v = at(d, point[0], point[1], point[2], t);
  float a = 0.0f;
  for (int j = 1; j <= 5; ++j) a += v.s.q[j] / static_cast<float>(j) * v.s.ch[j] * v.h.s[j];
  return (point[0] * d.cos_beta + point[1] * d.sin_beta) * v.s.V + (v.s.K / d.k) * a;
}

float inc_elevation_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3],
                            float t) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  return elevation(d, at(d, point[0], point[1], 0.0f, t).h, stokes5_finite_depth(d.k));
}

float inc_dphidt_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3],
                         float t) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const Eval v = at(d, point[0], point[1], point[2], t);
  return dphidt(d, v.s, v.h);
}

void inc_velocity_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3], float t,
                          float vel[3]) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const Eval v = at(d, point[0], point[1], point[2], t);
  velocity(d, v.s, v.h, vel);
}

void inc_acceleration_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3],
                              float t, float acc[3]) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const Eval v = at(d, point[0], point[1], point[2], t);
  float ah = 0.0f, az = 0.0f;
  for (int j = 1; j <= 5; ++j) {
    const float jq = static_cast<float>(j) * v.s.q[j];
    ah += jq * v.s.ch[j] * v.h.s[j];
    az += jq * v.s.sh[j] * v.h.c[j];
  }
  ah *= d.omega * v.s.K;
  acc[0] = ah * d.cos_beta;
  acc[1] = ah * d.sin_beta;
  acc[2] = -d.omega * v.s.K * az;
}

void inc_dphidt_velocity_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3],
                                 float t, float& dphidt_out, float vel[3]) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const Eval v = at(d, point[0], point[1], point[2], t);
  dphidt_out = dphidt(d, v.s, v.h);
  velocity(d, v.s, v.h, vel);
}

void inc_elev_grad_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, float x, float y, float t,
                           float& eta, float grad[2], float vel[3]) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const bool finite = stokes5_finite_depth(d.k);
  const Eval v = at(d, x, y, 0.0f, t);
  eta = elevation(d, v.h, finite);
  const float G = slope_sum(d, v.h, finite);
  grad[0] = -G * d.cos_beta;
  grad[1] = -G * d.sin_beta;
  velocity(d, v.s, v.h, vel);
}

void stokes5_at_points(const STOKES5_WAVE_DATA& stokes5_wave_data, unsigned what, float t,
                       int32_t n, const float* x, const float* y, const float* z,
                       AiryPointSums& out) {
  // Lane-major: every step over the eight points, with the operations of the
  // one-point routines in their order, so that each value is theirs.
  constexpr int W = 8;
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const bool finite = stokes5_finite_depth(d.k);
  const bool surface = (what & airy_surface) != 0;
  const Series b = coefficients(d, finite);
  float et[6];
  elevation_terms(d, finite, et);
  float theta[W] = {}, arg[W] = {}, e[W];
  float hc[6][W], hs[6][W], ch[6][W] = {}, sh[6][W] = {};
  for (int32_t i = 0; i < std::min(n, W); ++i) {
    theta[i] = phase(d, x[i], y[i], t);
    arg[i] = depth_argument(d, finite, surface ? 0.0f : z[i]);
  }
  transcendentals4(theta, arg, hc[1], hs[1], e);
  transcendentals4(theta + 4, arg + 4, hc[1] + 4, hs[1] + 4, e + 4);
  for (int j = 2; j <= 5; ++j)
    for (int i = 0; i < W; ++i) {
      hc[j][i] = hc[j - 1][i] * hc[1][i] - hs[j - 1][i] * hs[1][i];
      hs[j][i] = hs[j - 1][i] * hc[1][i] + hc[j - 1][i] * hs[1][i];
    }
  if (finite) {
    float ei[W], p[W], m[W];
    for (int i = 0; i < W; ++i) ei[i] = 1.0f / e[i], p[i] = 1.0f, m[i] = 1.0f;
    for (int j = 1; j <= 5; ++j)
      for (int i = 0; i < W; ++i) {
        p[i] *= e[i], m[i] *= ei[i];
        ch[j][i] = 0.5f * (p[i] + m[i]);
        sh[j][i] = 0.5f * (p[i] - m[i]);
      }
  } else {
    for (int i = 0; i < W; ++i) {
      ch[1][i] = e[i], ch[2][i] = e[i] * e[i], ch[3][i] = e[i] * e[i] * e[i];
      for (int j = 1; j <= 3; ++j) sh[j][i] = ch[j][i];
    }
  }
  if (what & airy_elevation) {
    for (int i = 0; i < W; ++i) {
      float eta = 0.0f;
      for (int j = 1; j <= 5; ++j) eta += et[j] * hc[j][i];
      out.eta[i] = eta / d.k;
    }
  }
  if (surface) {
    for (int i = 0; i < W; ++i) {
      float G = 0.0f;
      for (int j = 1; j <= 5; ++j) G += static_cast<float>(j) * et[j] * hs[j][i];
      out.grad[0][i] = -G * d.cos_beta;
      out.grad[1][i] = -G * d.sin_beta;
    }
  }
  if (what & airy_dphidt) {
    for (int i = 0; i < W; ++i) {
      float a = 0.0f;
      for (int j = 1; j <= 5; ++j) a += b.q[j] * ch[j][i] * hc[j][i];
      out.dphidt[i] = -d.omega * (b.K / d.k) * a;
    }
  }
  if (what & airy_velocity || surface) {
    for (int i = 0; i < W; ++i) {
      float uh = 0.0f, w = 0.0f;
      for (int j = 1; j <= 5; ++j) {
        uh += b.q[j] * ch[j][i] * hc[j][i];
        w += b.q[j] * sh[j][i] * hs[j][i];
      }
      uh = b.V + b.K * uh;
      out.vel[0][i] = uh * d.cos_beta;
      out.vel[1][i] = uh * d.sin_beta;
      out.vel[2][i] = b.K * w;
    }
  }
}

float inc_dynfs_term_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3],
                             float t) {
  return inc_dphidt_stokes5(stokes5_wave_data, point, t) +
         inc_elevation_stokes5(stokes5_wave_data, point, t);
}

void stokes5_elevation_gradient(const STOKES5_WAVE_DATA& stokes5_wave_data, float grad[2], float x,
                                float y, float t) {
  float eta, vel[3];
  inc_elev_grad_stokes5(stokes5_wave_data, x, y, t, eta, grad, vel);
}

void stokes5_point_kinematics(STOKES5_WAVE_DATA& stokes5_wave_data, float x, float y, float z,
                              float& eta, float acc[3], float vel[3], float t, float& dphidt_out) {
  stokes5_wave_data.amp_ramped = stokes5_wave_data.amp;
  const float p[3] = {x, y, z};
  eta = inc_elevation_stokes5(stokes5_wave_data, p, t);
  inc_acceleration_stokes5(stokes5_wave_data, p, t, acc);
  inc_velocity_stokes5(stokes5_wave_data, p, t, vel);
  dphidt_out = inc_dphidt_stokes5(stokes5_wave_data, p, t);
}

}  // namespace tavik::waves
