#include "solve/waves/airy/constant_frequency_wave.hpp"

#include <omp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "input/tavik_inp.hpp"
#include "solve/waves/vector_lanes4.hpp"

namespace tavik::waves {
namespace {

constexpr float pi = 3.1415927f;

struct C {
  float re = 0, im = 0;
};
inline C mul(C a, C b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
// exp(a (z + i xi)) at four points with SLEEF's four-lane exponential, sine
// and cosine: lane by lane the same numbers whether one lane is used or
// all four, which keeps the block form equal to the one-point form.
inline void exp_of4(float a, const float* z, const float* xi, float* re, float* im) {
  const Vec4::T va = Vec4::set1(a);
  const Vec4::T m = Vec4::exp(Vec4::mul(va, Vec4::load(z)));
  Vec4::T sn, cs;
  Vec4::sincos(Vec4::mul(va, Vec4::load(xi)), sn, cs);
  Vec4::store(re, Vec4::mul(m, cs));
  Vec4::store(im, Vec4::mul(m, sn));
}

inline C exp_of(float a, float z, float xi) {
  alignas(16) float zz[4] = {z, 0, 0, 0}, xx[4] = {xi, 0, 0, 0}, re[4], im[4];
  exp_of4(a, zz, xx, re, im);
  return {re[0], im[0]};
}

float kinematics_z(float z) {
  return input::solver_input_scalars.WAVE_Z ? std::min(z, 0.0f) : z;
}

// Column h of a factor table as floats, real part first.
const float* table(const rt::FArray<std::complex<float>, 2>& t, int32_t h) {
  return reinterpret_cast<const float*>(&t(1, h));
}

// Sums over the components of heading h of T(j, h) exp(k_j (ze + i xi)) for
// up to three factor tables, one set of exponentials for all.
template <int M>
void heading_sum(const IWAVE_CONST_OMEGA& d, int32_t h, float xi, float ze,
                 const rt::FArray<std::complex<float>, 2>* const* t, C* out) {
  const int32_t n = d.ncomp_cw(h);
  for (int m = 0; m < M; ++m) out[m] = {};
  if (n < 1) return;
  C E = exp_of(d.k1_cw(h), ze, xi), W = exp_of(d.dk1_cw(h), ze, xi);
  const C Q = exp_of(d.ddk_cw(h), ze, xi);
  const float* T[M];
  for (int m = 0; m < M; ++m) T[m] = table(*t[m], h);
  for (int32_t j = 0; j < n; ++j) {
    for (int m = 0; m < M; ++m) {
      const C v = mul({T[m][2 * j], T[m][2 * j + 1]}, E);
      out[m].re += v.re, out[m].im += v.im;
    }
    E = mul(E, W);
    W = mul(W, Q);
  }
}

// The component recurrence at cw_block points in lanes: for j = 1..n, sum
// T_j E_j for M factor tables (interleaved complex, real part first), then
// E <- E W and W <- W Q, each lane by the one-point form's operations in its
// order.
template <int M>
void cw_recurrence_lanes(int32_t n, const float* const* T, float* Er_io, float* Ei_io, float* Wr_io,
                         float* Wi_io, const float* Qr_in, const float* Qi_in,
                         float (*re_out)[cw_block], float (*im_out)[cw_block]) {
  constexpr int B = cw_block;
  // Local copies: the lanes stay in registers, free of aliasing.
  float Er[B], Ei[B], Wr[B], Wi[B], Qr[B], Qi[B], re[M][B], im[M][B];
  for (int l = 0; l < B; ++l) {
    Er[l] = Er_io[l], Ei[l] = Ei_io[l], Wr[l] = Wr_io[l], Wi[l] = Wi_io[l];
    Qr[l] = Qr_in[l], Qi[l] = Qi_in[l];
    for (int m = 0; m < M; ++m) re[m][l] = re_out[m][l], im[m][l] = im_out[m][l];
  }
  const float* Tm[M];
  for (int m = 0; m < M; ++m) Tm[m] = T[m];
  for (int32_t j = 0; j < n; ++j) {
    for (int m = 0; m < M; ++m) {
      const float tr = Tm[m][2 * j], ti = Tm[m][2 * j + 1];
      for (int l = 0; l < B; ++l) {
        re[m][l] += tr * Er[l] - ti * Ei[l];
        im[m][l] += tr * Ei[l] + ti * Er[l];
      }
    }
    for (int l = 0; l < B; ++l) {
      const float er = Er[l] * Wr[l] - Ei[l] * Wi[l], ei = Er[l] * Wi[l] + Ei[l] * Wr[l];
      const float wr = Wr[l] * Qr[l] - Wi[l] * Qi[l], wi = Wr[l] * Qi[l] + Wi[l] * Qr[l];
      Er[l] = er, Ei[l] = ei, Wr[l] = wr, Wi[l] = wi;
    }
  }
  for (int l = 0; l < B; ++l) {
    Er_io[l] = Er[l], Ei_io[l] = Ei[l], Wr_io[l] = Wr[l], Wi_io[l] = Wi[l];
    for (int m = 0; m < M; ++m) re_out[m][l] = re[m][l], im_out[m][l] = im[m][l];
  }
}

// heading_sum at cw_block points in lanes, each lane by the same operations
// in the same order as the one-point form.
template <int M>
void heading_sum_block(const IWAVE_CONST_OMEGA& d, int32_t h, const float* xi, const float* ze,
                       const rt::FArray<std::complex<float>, 2>* const* t, float (*re)[cw_block],
                       float (*im)[cw_block]) {
  constexpr int B = cw_block;
  const int32_t n = d.ncomp_cw(h);
  for (int m = 0; m < M; ++m)
    for (int l = 0; l < B; ++l) re[m][l] = im[m][l] = 0.0f;
  if (n < 1) return;
  alignas(32) float Er[B], Ei[B], Wr[B], Wi[B], Qr[B], Qi[B];
  for (int l = 0; l < B; l += 4) {
    exp_of4(d.k1_cw(h), ze + l, xi + l, Er + l, Ei + l);
    exp_of4(d.dk1_cw(h), ze + l, xi + l, Wr + l, Wi + l);
    exp_of4(d.ddk_cw(h), ze + l, xi + l, Qr + l, Qi + l);
  }
  const float* T[M];
  for (int m = 0; m < M; ++m) T[m] = table(*t[m], h);
  cw_recurrence_lanes<M>(n, T, Er, Ei, Wr, Wi, Qr, Qi, re, im);
}

float along(const IWAVE_CONST_OMEGA& d, int32_t h, float x, float y) {
  return d.cosb_cw(h) * x + d.sinb_cw(h) * y;
}

// The real part of one factor table's heading sums at (x, y) and height ze.
float real_heading_sum(const IWAVE_CONST_OMEGA& d, const rt::FArray<std::complex<float>, 2>& table,
                       float x, float y, float ze) {
  const rt::FArray<std::complex<float>, 2>* t[1] = {&table};
  float sum = 0;
  for (int32_t h = 1; h <= d.nhead_cw; ++h) {
    C s[1];
    heading_sum<1>(d, h, along(d, h, x, y), ze, t, s);
    sum += s[0].re;
  }
  return sum;
}

// sign (-Im cos b, -Im sin b, Re) of one factor table's heading sums at a
// point, the headings shared among the threads where there are several: the
// velocity from the potential's w^2 factors (sign 1), the acceleration from
// the elevation's (sign -1).
void heading_vector(const IWAVE_CONST_OMEGA& d, const rt::FArray<std::complex<float>, 2>& table,
                    float sign, const float p[3], float out[3]) {
  out[0] = out[1] = out[2] = 0.0f;
  const rt::FArray<std::complex<float>, 2>* t[1] = {&table};
  const float ze = kinematics_z(p[2]);
  const int32_t nhead = d.nhead_cw;
  // Each thread's sum over its headings, added in thread order after the
  // region, so that a run gives the same bits every time on a thread count.
  std::vector<std::array<float, 3>> partial(nhead > 1 ? omp_get_max_threads() : 1,
                                            {0.0f, 0.0f, 0.0f});
#pragma omp parallel if (nhead > 1)
  {
    float x = 0, y = 0, z = 0;
#pragma omp for schedule(static)
    for (int32_t h = 1; h <= nhead; ++h) {
      C s[1];
      heading_sum<1>(d, h, along(d, h, p[0], p[1]), ze, t, s);
      x -= sign * s[0].im * d.cosb_cw(h);
      y -= sign * s[0].im * d.sinb_cw(h);
      z += sign * s[0].re;
    }
    partial[static_cast<size_t>(omp_get_thread_num())] = {x, y, z};
  }
  for (const auto& q : partial) out[0] += q[0], out[1] += q[1], out[2] += q[2];
}

}  // namespace

void cw_allocate(IWAVE_CONST_OMEGA& d, int32_t nmax, int32_t nhead) {
  IWAVE_CONST_OMEGA fresh;
  fresh.nhead_cw = nhead;
  const int32_t H = std::max(nhead, 0), N = std::max(nmax, 0);
  fresh.ncomp_cw.allocate(H);
  for (auto* a : {&fresh.omega1_cw, &fresh.domega_cw, &fresh.k1_cw, &fresh.dk1_cw, &fresh.ddk_cw,
                  &fresh.heading_cw, &fresh.cosb_cw, &fresh.sinb_cw})
    a->allocate(H);
  for (auto* a : {&fresh.amp_cw, &fresh.amp_ramped_cw, &fresh.phase_cw}) a->allocate(N, H);
  for (auto* a : {&fresh.c_eta_cw, &fresh.c_phi_cw, &fresh.c_eta_w2_cw, &fresh.c_phi_w2_cw})
    a->allocate(N, H);
  d = std::move(fresh);
}

void cw_set_heading_constants(IWAVE_CONST_OMEGA& d, int32_t h, float omega1, float domega,
                              int32_t n) {
  d.omega1_cw(h) = omega1;
  d.domega_cw(h) = domega;
  d.k1_cw(h) = omega1 * omega1;
  d.ddk_cw(h) = 2.0f * domega * domega;
  d.dk1_cw(h) = (2.0f * omega1 + domega) * domega;
  d.ncomp_cw(h) = n;
}

void inc_ramp_cw(IWAVE_CONST_OMEGA& d, int32_t ramp_switch, float t, float ramp_duration) {
  const int32_t n1 = static_cast<int32_t>(d.amp_cw.extent(1)),
                n2 = static_cast<int32_t>(d.amp_cw.extent(2));
  if (!d.amp_cw.allocated()) {
    d.amp_ramped_cw.deallocate();
    return;
  }
  if (d.amp_ramped_cw.extent(1) != d.amp_cw.extent(1) ||
      d.amp_ramped_cw.extent(2) != d.amp_cw.extent(2))
    d.amp_ramped_cw.allocate(n1, n2);
  const bool on = ramp_switch == 1 && t < ramp_duration;
  const float f = on ? (1.0f - std::cos((pi * t) / ramp_duration)) * 0.5f : 1.0f;
  const float* a = d.amp_cw.data();
  float* r = d.amp_ramped_cw.data();
  for (size_t i = 0; i < d.amp_cw.size(); ++i) r[i] = on ? a[i] * f : a[i];
}

int32_t inc_prelim_cw() {
  return 0;
}

bool inc_present_cw(const IWAVE_CONST_OMEGA& d) {
  for (int32_t h = 1; h <= d.nhead_cw; ++h)
    if (d.ncomp_cw(h) >= 1) return true;
  return false;
}

void PREP_WAVES_TIME_CW(IWAVE_CONST_OMEGA& d, float t) {
  if (d.nhead_cw < 1 || d.amp_ramped_cw.size() != d.amp_cw.size()) return;
  const int32_t nhead = d.nhead_cw;
#pragma omp parallel for schedule(static) if (nhead > 1)
  for (int32_t h = 1; h <= nhead; ++h) {
    const float dw = d.domega_cw(h), w1 = d.omega1_cw(h);
    const int32_t n = d.ncomp_cw(h);
    // Four components at a time, with SLEEF's sine and cosine of the phases.
    for (int32_t j0 = 1; j0 <= n; j0 += 4) {
      const int32_t m = std::min(4, n - j0 + 1);
      alignas(16) float a4[4] = {}, e4[4] = {}, w4[4];
      for (int32_t i = 0; i < 4; ++i) {
        w4[i] = static_cast<float>(j0 + i - 1) * dw + w1;
        if (i < m) a4[i] = d.amp_ramped_cw(j0 + i, h), e4[i] = d.phase_cw(j0 + i, h);
      }
      const __m128 w = _mm_load_ps(w4), a = _mm_load_ps(a4);
      const __m128 th = _mm_sub_ps(_mm_load_ps(e4), _mm_mul_ps(_mm_set1_ps(t), w));
      const Sleef___m128_2 sc = Sleef_sincosf4_u10(th);
      // c_phi = (a s / w, -(c a) / w); c_eta = c_phi (0 + i w); w^2 times each.
      const __m128 pr = _mm_div_ps(_mm_mul_ps(sc.x, a), w);
      const __m128 pim = _mm_sub_ps(_mm_setzero_ps(), _mm_div_ps(_mm_mul_ps(sc.y, a), w));
      const __m128 er = _mm_mul_ps(_mm_sub_ps(_mm_setzero_ps(), pim), w), ei = _mm_mul_ps(pr, w);
      const __m128 w2 = _mm_mul_ps(w, w);
      alignas(16) float out[4][8];
      auto interleave = [&](__m128 re, __m128 im, float* o) {
        _mm_store_ps(o, _mm_unpacklo_ps(re, im));
        _mm_store_ps(o + 4, _mm_unpackhi_ps(re, im));
      };
      interleave(pr, pim, out[0]);
      interleave(er, ei, out[1]);
      interleave(_mm_mul_ps(w2, er), _mm_mul_ps(w2, ei), out[2]);
      interleave(_mm_mul_ps(w2, pr), _mm_mul_ps(w2, pim), out[3]);
      rt::FArray<std::complex<float>, 2>* tables[4] = {&d.c_phi_cw, &d.c_eta_cw, &d.c_eta_w2_cw,
                                                       &d.c_phi_w2_cw};
      for (int q = 0; q < 4; ++q)
        std::memcpy(&(*tables[q])(j0, h), out[q], sizeof(float) * 2 * static_cast<size_t>(m));
    }
  }
}

float inc_elevation_cw(const IWAVE_CONST_OMEGA& d, const float p[3]) {
  return real_heading_sum(d, d.c_eta_cw, p[0], p[1], 0.0f);
}

float inc_potential_cw(const IWAVE_CONST_OMEGA& d, const float p[3]) {
  return real_heading_sum(d, d.c_phi_cw, p[0], p[1], kinematics_z(p[2]));
}

float inc_dphidt_cw(const IWAVE_CONST_OMEGA& d, const float p[3]) {
  return -real_heading_sum(d, d.c_eta_cw, p[0], p[1], kinematics_z(p[2]));
}

void inc_dphidt_velocity_cw(const IWAVE_CONST_OMEGA& d, const float p[3], float& dphidt,
                            float vel[3]) {
  const rt::FArray<std::complex<float>, 2>* t[2] = {&d.c_eta_cw, &d.c_phi_w2_cw};
  const float ze = kinematics_z(p[2]);
  float e = 0, u = 0, v = 0, w = 0;
  for (int32_t h = 1; h <= d.nhead_cw; ++h) {
    C s[2];
    heading_sum<2>(d, h, along(d, h, p[0], p[1]), ze, t, s);
    e += s[0].re;
    u -= s[1].im * d.cosb_cw(h);
    v -= s[1].im * d.sinb_cw(h);
    w += s[1].re;
  }
  dphidt = -e;
  vel[0] = u, vel[1] = v, vel[2] = w;
}

void inc_elev_grad_cw(const IWAVE_CONST_OMEGA& d, float x, float y, float& eta, float grad[2],
                      float vel[3]) {
  const rt::FArray<std::complex<float>, 2>* t[3] = {&d.c_eta_cw, &d.c_eta_w2_cw, &d.c_phi_w2_cw};
  float e = 0, gx = 0, gy = 0, u = 0, v = 0, w = 0;
  for (int32_t h = 1; h <= d.nhead_cw; ++h) {
    C s[3];
    heading_sum<3>(d, h, along(d, h, x, y), 0.0f, t, s);
    e += s[0].re;
    gx -= s[1].im * d.cosb_cw(h);
    gy -= s[1].im * d.sinb_cw(h);
    u -= s[2].im * d.cosb_cw(h);
    v -= s[2].im * d.sinb_cw(h);
    w += s[2].re;
  }
  eta = e;
  grad[0] = gx, grad[1] = gy;
  vel[0] = u, vel[1] = v, vel[2] = w;
}

void cw_dphidt_velocity_block(const IWAVE_CONST_OMEGA& d, const float* x, const float* y,
                              const float* z, CwPointSums& out) {
  constexpr int B = cw_block;
  const rt::FArray<std::complex<float>, 2>* t[2] = {&d.c_eta_cw, &d.c_phi_w2_cw};
  float ze[B], xi[B], e[B] = {}, u[B] = {}, v[B] = {}, w[B] = {};
  for (int l = 0; l < B; ++l) ze[l] = kinematics_z(z[l]);
  for (int32_t h = 1; h <= d.nhead_cw; ++h) {
    float re[2][B], im[2][B];
    for (int l = 0; l < B; ++l) xi[l] = along(d, h, x[l], y[l]);
    heading_sum_block<2>(d, h, xi, ze, t, re, im);
    for (int l = 0; l < B; ++l) {
      e[l] += re[0][l];
      u[l] -= im[1][l] * d.cosb_cw(h);
      v[l] -= im[1][l] * d.sinb_cw(h);
      w[l] += re[1][l];
    }
  }
  for (int l = 0; l < B; ++l)
    out.dphidt[l] = -e[l], out.vel[0][l] = u[l], out.vel[1][l] = v[l], out.vel[2][l] = w[l];
}

void cw_elev_grad_block(const IWAVE_CONST_OMEGA& d, const float* x, const float* y,
                        CwPointSums& out) {
  constexpr int B = cw_block;
  const rt::FArray<std::complex<float>, 2>* t[3] = {&d.c_eta_cw, &d.c_eta_w2_cw, &d.c_phi_w2_cw};
  float ze[B] = {}, xi[B], e[B] = {}, gx[B] = {}, gy[B] = {}, u[B] = {}, v[B] = {}, w[B] = {};
  for (int32_t h = 1; h <= d.nhead_cw; ++h) {
    float re[3][B], im[3][B];
    for (int l = 0; l < B; ++l) xi[l] = along(d, h, x[l], y[l]);
    heading_sum_block<3>(d, h, xi, ze, t, re, im);
    for (int l = 0; l < B; ++l) {
      e[l] += re[0][l];
      gx[l] -= im[1][l] * d.cosb_cw(h);
      gy[l] -= im[1][l] * d.sinb_cw(h);
      u[l] -= im[2][l] * d.cosb_cw(h);
      v[l] -= im[2][l] * d.sinb_cw(h);
      w[l] += re[2][l];
    }
  }
  for (int l = 0; l < B; ++l) {
    out.eta[l] = e[l], out.grad[0][l] = gx[l], out.grad[1][l] = gy[l];
    out.vel[0][l] = u[l], out.vel[1][l] = v[l], out.vel[2][l] = w[l];
  }
}

void cw_elevation_block(const IWAVE_CONST_OMEGA& d, const float* x, const float* y,
                        CwPointSums& out) {
  constexpr int B = cw_block;
  const rt::FArray<std::complex<float>, 2>* t[1] = {&d.c_eta_cw};
  float ze[B] = {}, xi[B], e[B] = {};
  for (int32_t h = 1; h <= d.nhead_cw; ++h) {
    float re[1][B], im[1][B];
    for (int l = 0; l < B; ++l) xi[l] = along(d, h, x[l], y[l]);
    heading_sum_block<1>(d, h, xi, ze, t, re, im);
    for (int l = 0; l < B; ++l) e[l] += re[0][l];
  }
  for (int l = 0; l < B; ++l) out.eta[l] = e[l];
}

void INC_VELOCITY_CW(const IWAVE_CONST_OMEGA& d, const float p[3], float vel[3]) {
  heading_vector(d, d.c_phi_w2_cw, 1.0f, p, vel);
}

void INC_ACCELERATION_CW(const IWAVE_CONST_OMEGA& d, const float p[3], float acc[3]) {
  heading_vector(d, d.c_eta_w2_cw, -1.0f, p, acc);
}

}  // namespace tavik::waves
