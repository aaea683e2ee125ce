#include "solve/waves/stokes5_wave.hpp"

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
  explicit Harmonics(float theta) {
    c[0] = 1.0f, s[0] = 0.0f;
    c[1] = std::cos(theta), s[1] = std::sin(theta);
    for (int j = 2; j <= 5; ++j) {
      c[j] = c[j - 1] * c[1] - s[j - 1] * s[1];
      s[j] = s[j - 1] * c[1] + c[j - 1] * s[1];
    }
  }
};

float phase(const STOKES5_WAVE_DATA& d, float x, float y, float t) {
  return d.k * (x * d.cos_beta + y * d.sin_beta) - d.omega * t;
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

Series series(const STOKES5_WAVE_DATA& d, float z) {
  Series s;
  const float ep = d.k * d.amp_ramped, e2 = ep * ep, e3 = e2 * ep, e4 = e2 * e2, e5 = e4 * ep;
  s.V = d.omega / d.k - d.c;
  if (stokes5_finite_depth(d.k)) {
    s.K = d.C0 / std::sqrt(d.k);
    s.q[1] = d.A11 * ep + d.A31 * e3 + d.A51 * e5;
    s.q[2] = 2.0f * (d.A22 * e2 + d.A42 * e4);
    s.q[3] = 3.0f * (d.A33 * e3 + d.A53 * e5);
    s.q[4] = 4.0f * d.A44 * e4;
    s.q[5] = 5.0f * d.A55 * e5;
    const float e = std::exp(d.k * (z + depth())), ei = 1.0f / e;
    float p = 1.0f, m = 1.0f;
    for (int j = 1; j <= 5; ++j) {
      p *= e, m *= ei;
      s.ch[j] = 0.5f * (p + m);
      s.sh[j] = 0.5f * (p - m);
    }
  } else {
    s.K = 1.0f / std::sqrt(d.k);
    s.q[1] = ep * (1.0f - 0.5f * e2) - deep_37_24 * e5;
    s.q[2] = e4;
    s.q[3] = 0.25f * e5;
    const float e = std::exp(d.k * z);
    s.ch[1] = e, s.ch[2] = e * e, s.ch[3] = e * e * e;
    for (int j = 1; j <= 3; ++j) s.sh[j] = s.ch[j];
  }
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

void stokes5_coefficients() {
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
  d.A51 = (-1184.0f + 32.0f * S + 13232.0f * S2 + 21712.0f * S3 + 20940.0f * S4 +
           12554.0f * S5 - 500.0f * S6 - 3341.0f * S7 - 670.0f * S8) /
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

void stokes5_crest_trough() {
  STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const float ep = d.k * d.amp, e2 = ep * ep, e4 = e2 * e2;
  const bool finite = stokes5_finite_depth(d.k);
  const float b22 = finite ? d.B22 : 0.5f, b4 = finite ? d.B42 + d.B44 : 2.0f / 3.0f;
  d.eta_crest = (ep + b22 * e2 + b4 * e4) / d.k;
  d.eta_trough = (-ep + b22 * e2 + b4 * e4) / d.k;
}

float stokes5_phase_speed() {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const float ep = d.k * d.amp, e2 = ep * ep, e4 = e2 * e2;
  float r = 1.0f / std::sqrt(d.k);
  r = r * (3.0f - d.k * r * r) / 2.0f;
  if (!stokes5_finite_depth(d.k)) return (1.0f + 0.5f * e2 + 0.125f * e4) * r;
  float C0, C2, C4;
  stokes5_speed_coefficients(d.k * depth(), C0, C2, C4);
  return (C0 + C2 * e2 + C4 * e4) * r;
}

void inc_ramp_stokes5(int32_t ramp_switch, float t, float ramp_duration) {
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

float inc_potential_stokes5(const float point[3], float t) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const Harmonics h(phase(d, point[0], point[1], t));
  const Series s = series(d, point[2]);
  float a = 0.0f;
  for (int j = 1; j <= 5; ++j) a += s.q[j] / static_cast<float>(j) * s.ch[j] * h.s[j];
  return (point[0] * d.cos_beta + point[1] * d.sin_beta) * s.V + (s.K / d.k) * a;
}

float inc_elevation_stokes5(const float point[3], float t) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const Harmonics h(phase(d, point[0], point[1], t));
  float e[6];
  elevation_terms(d, stokes5_finite_depth(d.k), e);
  float eta = 0.0f;
  for (int j = 1; j <= 5; ++j) eta += e[j] * h.c[j];
  return eta / d.k;
}

float inc_dphidt_stokes5(const float point[3], float t) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  return dphidt(d, series(d, point[2]), Harmonics(phase(d, point[0], point[1], t)));
}

void inc_velocity_stokes5(float vel[3], const float point[3], float t) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  velocity(d, series(d, point[2]), Harmonics(phase(d, point[0], point[1], t)), vel);
}

void inc_acceleration_stokes5(float acc[3], const float point[3], float t) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const Harmonics h(phase(d, point[0], point[1], t));
  const Series s = series(d, point[2]);
  float ah = 0.0f, az = 0.0f;
  for (int j = 1; j <= 5; ++j) {
    const float jq = static_cast<float>(j) * s.q[j];
    ah += jq * s.ch[j] * h.s[j];
    az += jq * s.sh[j] * h.c[j];
  }
  ah *= d.omega * s.K;
  acc[0] = ah * d.cos_beta;
  acc[1] = ah * d.sin_beta;
  acc[2] = -d.omega * s.K * az;
}

void inc_dphidt_velocity_stokes5(const float point[3], float& dphidt_out, float vel[3], float t) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const Harmonics h(phase(d, point[0], point[1], t));
  const Series s = series(d, point[2]);
  dphidt_out = dphidt(d, s, h);
  velocity(d, s, h, vel);
}

void inc_elev_grad_stokes5(float x, float y, float& eta, float grad[2], float vel[3], float t) {
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  const Harmonics h(phase(d, x, y, t));
  float e[6];
  elevation_terms(d, stokes5_finite_depth(d.k), e);
  float sum = 0.0f, G = 0.0f;
  for (int j = 1; j <= 5; ++j) {
    sum += e[j] * h.c[j];
    G += static_cast<float>(j) * e[j] * h.s[j];
  }
  eta = sum / d.k;
  grad[0] = -G * d.cos_beta;
  grad[1] = -G * d.sin_beta;
  velocity(d, series(d, 0.0f), h, vel);
}

float inc_dynfs_term_stokes5(const float point[3], float t) {
  return inc_dphidt_stokes5(point, t) + inc_elevation_stokes5(point, t);
}

void stokes5_elevation_gradient(float grad[2], float x, float y, float t) {
  float eta, vel[3];
  inc_elev_grad_stokes5(x, y, eta, grad, vel, t);
}

void stokes5_point_kinematics(float x, float y, float z, float& eta, float acc[3], float vel[3],
                              float t, float& dphidt_out) {
  stokes5_wave_data.amp_ramped = stokes5_wave_data.amp;
  const float p[3] = {x, y, z};
  eta = inc_elevation_stokes5(p, t);
  inc_acceleration_stokes5(acc, p, t);
  inc_velocity_stokes5(vel, p, t);
  dphidt_out = inc_dphidt_stokes5(p, t);
}

}  // namespace tavik::waves
