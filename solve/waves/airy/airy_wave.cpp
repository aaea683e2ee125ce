/*
 * Sets up, ramps and evaluates a sum of linear wave components. Set-up runs airy_allocate, then
 * the caller fills the component arrays, then airy_set_coefficients derives the factors and copies
 * everything into the padded lanes. In each step the ramp rewrites the amplitudes and
 * iwave_update_airy then builds the time factors from them. The potential is summed here from
 * those time factors, so it belongs to the last update; the other evaluations pass the lanes and
 * their own t to the vector sums. A change to a component array therefore reaches those sums only
 * through the lanes.
 */
#include "solve/waves/airy/airy_wave.hpp"

#include <algorithm>
#include <cmath>

#include "input/tavik_inp.hpp"

namespace tavik::waves {
namespace {

bool finite_depth() {
  return input::solver_input_scalars.SEA_DEPTH > 0;
}

// z of an evaluation point: a point above the still-water level is taken at
// z = 0 when WAVE_Z is on.
float limited_z(float z) {
  // With the switch on, exp(k z) cannot exceed 1 for positive k; with it off, k = 5 and z = 0.4
  // already give e^2, about 7.4.
  return input::solver_input_scalars.WAVE_Z ? std::min(z, 0.0f) : z;
}

void copy_ramped_amplitudes(AIRY_WAVE_DATA& d) {
  // The size test covers amp_ramped being deallocated by airy_ramp_off, and stopping at ncomp
  // keeps the padded tail at zero. The lanes must already have been sized by
  // airy_set_coefficients, since this write is not range-checked.
  for (int32_t j = 0; j < d.ncomp && j < static_cast<int32_t>(d.amp_ramped.size()); ++j)
    d.lanes.amp_ramped[static_cast<size_t>(j)] = d.amp_ramped(j + 1);
  d.lanes.ramp = d.ramp_factor;
}

AirySums sums(const AIRY_WAVE_DATA& d, unsigned what, float t, float x, float y, float z) {
  AirySums s;
  airy_sums(what, d.lanes, t, x, y, z, s);
  return s;
}

}  // namespace

void airy_allocate(AIRY_WAVE_DATA& d, int32_t n, bool finite) {
  d.ncomp = n;
  const int32_t m = std::max(n, 0);
  for (auto* a : {&d.amp, &d.amp_ramped, &d.omega, &d.wave_k, &d.phase, &d.beta, &d.cos_beta,
                  &d.sin_beta, &d.omega_e, &d.vel_fac_x, &d.vel_fac_y, &d.vel_fac_z, &d.acc_fac_x,
                  &d.acc_fac_y, &d.acc_fac_z, &d.grad_fac_x, &d.grad_fac_y})
    a->allocate(m);
  // Whether exp_2kh is allocated also serves as a flag: airy_set_coefficients treats the water as
  // finite only if it is. Releasing it here keeps a table from an earlier finite-depth set-up from
  // being taken for a current one.
  if (finite)
    d.exp_2kh.allocate(m);
  else
    d.exp_2kh.deallocate();
  for (auto* a : {&d.zeta_t, &d.phi_t, &d.kzeta_t, &d.kphi_t}) a->allocate(m);
}

// Reads cos_beta and sin_beta, not beta, so the caller must have filled both, along with amp,
// omega, wave_k and phase. Run it again after changing any of these, because the lanes hold
// copies.
void airy_set_coefficients(AIRY_WAVE_DATA& d) {
  const int32_t n = std::max(d.ncomp, 0);
  const float h = input::solver_input_scalars.SEA_DEPTH;
  const bool finite = finite_depth() && d.exp_2kh.allocated();
  for (int32_t i = 1; i <= n; ++i) {
    const float A = d.amp(i), k = d.wave_k(i), w = d.omega(i);
    const float cb = d.cos_beta(i), sb = d.sin_beta(i);
    d.grad_fac_x(i) = cb * k * A;
    d.grad_fac_y(i) = sb * k * A;
    d.vel_fac_x(i) = cb * w * A;
    d.vel_fac_y(i) = sb * w * A;
    d.vel_fac_z(i) = w * A;
    d.acc_fac_x(i) = cb * w * w * A;
    d.acc_fac_y(i) = sb * w * w * A;
    d.acc_fac_z(i) = w * w * A;
    // Elevations stay zero until inc_ramp_airy or airy_ramp_off fills the ramped amplitudes. The
    // velocity and acceleration factors above use the full A instead and get the ramp as the
    // single factor lanes.ramp.
    d.amp_ramped(i) = 0.0f;
    if (finite) d.exp_2kh(i) = std::exp(-2.0f * k * h);
  }

  // The lanes: padded to a multiple of eight with components of zero weight
  // (k = 0 and zero factors, so every padded term is an exact zero).
  AiryLanes& L = d.lanes;
  L.n = n;
  // Rounds up to whole groups of eight: n = 5 gives 12 / 8 * 8 = 8, n = 8 stays 8, n = 9 gives 16
  // and n = 0 gives 0.
  L.npad = (n + 7) / 8 * 8;
  L.finite = finite;
  L.ramp = d.ramp_factor;
  const size_t np = static_cast<size_t>(L.npad);
  for (auto* v : {&L.k, &L.cos_beta, &L.sin_beta, &L.omega, &L.phase, &L.amp_ramped, &L.vel_x,
                  &L.vel_y, &L.vel_z, &L.acc_x, &L.acc_y, &L.acc_z, &L.grad_x, &L.grad_y, &L.two_kh,
                  &L.inv_1mq, &L.inv_1pq, &L.coth_kh})
    v->assign(np, 0.0f);
  for (int32_t i = 1; i <= n; ++i) {
    const size_t j = static_cast<size_t>(i - 1);
    L.k[j] = d.wave_k(i);
    L.cos_beta[j] = d.cos_beta(i);
    L.sin_beta[j] = d.sin_beta(i);
    L.omega[j] = d.omega(i);
    L.phase[j] = d.phase(i);
    L.vel_x[j] = d.vel_fac_x(i), L.vel_y[j] = d.vel_fac_y(i), L.vel_z[j] = d.vel_fac_z(i);
    L.acc_x[j] = d.acc_fac_x(i), L.acc_y[j] = d.acc_fac_y(i), L.acc_z[j] = d.acc_fac_z(i);
    L.grad_x[j] = d.grad_fac_x(i), L.grad_y[j] = d.grad_fac_y(i);
    if (finite) {
      // For k h = 0.5, q = exp(-1) = 0.368, so coth_kh = 1.368 / 0.632 = 2.16. As k h grows, q
      // goes to 0 and the three factors go to 1, the values set for deep water. A zero k would
      // make 1 - q zero.
      const float q = d.exp_2kh(i);
      L.two_kh[j] = 2.0f * d.wave_k(i) * h;
      L.inv_1mq[j] = 1.0f / (1.0f - q);
      L.inv_1pq[j] = 1.0f / (1.0f + q);
      L.coth_kh[j] = (1.0f + q) / (1.0f - q);
    } else {
      L.inv_1mq[j] = L.inv_1pq[j] = L.coth_kh[j] = 1.0f;
    }
  }
  copy_ramped_amplitudes(d);
}

void inc_ramp_airy(AIRY_WAVE_DATA& d, int32_t ramp_switch, float t, float T) {
  // R rises from 0 at t = 0 through 0.5 at t = T / 2 towards 1 at T. From T on, control falls
  // through to airy_ramp_off; with T = 0 and t >= 0 that happens at once, so the division by T is
  // not reached.
  if (ramp_switch == 1 && t < T) {
    const float R = (1.0f - std::cos(3.1415927f * t / T)) * 0.5f;
    d.ramp_factor = R;
    for (int32_t j = 1; j <= static_cast<int32_t>(d.amp_ramped.size()); ++j)
      d.amp_ramped(j) = R * d.amp(j);
    copy_ramped_amplitudes(d);
    return;
  }
  airy_ramp_off(d);
}

void airy_ramp_off(AIRY_WAVE_DATA& d) {
  d.ramp_factor = 1.0f;
  if (d.amp.allocated())
    d.amp_ramped = d.amp;
  else
    d.amp_ramped.deallocate();
  copy_ramped_amplitudes(d);
}

// Reads amp_ramped, so the ramp of the step must come first. Of the evaluations in this file, only
// inc_potential_airy depends on the result.
void iwave_update_airy(AIRY_WAVE_DATA& d, float t) {
  const bool finite = input::solver_input_scalars.SEA_DEPTH >= 0;
  for (int32_t j = 1; j <= d.ncomp; ++j) {
    const float th = d.phase(j) - d.omega(j) * t;
    const float c = std::cos(th), s = std::sin(th), Ar = d.amp_ramped(j), w = d.omega(j);
    if (finite) {
      d.zeta_t(j) = {Ar * c, Ar * s};
      d.phi_t(j) = {w * Ar * c, w * Ar * s};
    } else {
      // P = -(i A_r e^(i th)) / w; the elevation factor is (i w) P.
      const std::complex<float> P = -(std::complex<float>(-Ar * s, Ar * c) / w);
      d.phi_t(j) = P;
      d.zeta_t(j) = std::complex<float>(0.0f, w) * P;
      d.kzeta_t(j) = d.wave_k(j) * d.zeta_t(j);
      d.kphi_t(j) = d.wave_k(j) * P;
    }
  }
}

int32_t inc_prelim_airy() {
  return 0;
}

bool inc_present_airy(const AIRY_WAVE_DATA& d) {
  return d.ncomp > 0;
}

// Takes no time argument: phase, time and ramp are already inside phi_t, so calling it before the
// update of a step returns the potential of the previous one.
float inc_potential_airy(const AIRY_WAVE_DATA& d, const float point[3]) {
  const float z = limited_z(point[2]);
  const float h = input::solver_input_scalars.SEA_DEPTH;
  float phi = 0.0f;
  for (int32_t j = 1; j <= d.ncomp; ++j) {
    const float k = d.wave_k(j);
    const float X = d.cos_beta(j) * point[0] + d.sin_beta(j) * point[1];
    const std::complex<float> space(std::cos(k * X), std::sin(k * X));
    if (h < 0) {
      phi += (d.phi_t(j) * std::exp(k * z) * space).real();
    } else {
      // cosh(k(z+h))/sinh(kh) in its exponential form, finite for any kh.
      const float Ec =
          (std::exp(k * z) + std::exp(-k * z - 2.0f * k * h)) / (1.0f - std::exp(-2.0f * k * h));
      // phi_t holds w A_r e^(i th) here, so the term is (w A_r / k) Ec sin(k X + th). With w^2 = k
      // tanh(k h) it tends to the deep-water term (A_r / w) exp(k z) sin(k X + th) as k h grows.
      phi += Ec * (d.phi_t(j) * space).imag() / k;
    }
  }
  return phi;
}

float inc_elevation_airy(const AIRY_WAVE_DATA& d, const float point[3], float t) {
  if (d.ncomp < 1) return 0.0f;
  return sums(d, airy_elevation, t, point[0], point[1], 0.0f).eta;
}

float inc_dphidt_airy(const AIRY_WAVE_DATA& d, const float point[3], float t) {
  if (d.ncomp < 1) return 0.0f;
  return sums(d, airy_dphidt, t, point[0], point[1], limited_z(point[2])).dphidt;
}

void inc_velocity_airy(const AIRY_WAVE_DATA& d, const float point[3], float t, float vel[3]) {
  // With no components the default AirySums supplies zeros, so the caller's vel is overwritten
  // either way.
  const AirySums s =
      d.ncomp < 1 ? AirySums{} : sums(d, airy_velocity, t, point[0], point[1], limited_z(point[2]));
  std::copy(s.vel, s.vel + 3, vel);
}

void inc_dphidt_velocity_airy(const AIRY_WAVE_DATA& d, const float point[3], float t, float& dphidt,
                              float vel[3]) {
  const AirySums s = d.ncomp < 1 ? AirySums{}
                                 : sums(d, airy_dphidt | airy_velocity, t, point[0], point[1],
                                        limited_z(point[2]));
  dphidt = s.dphidt;
  std::copy(s.vel, s.vel + 3, vel);
}

void inc_elev_grad_airy(const AIRY_WAVE_DATA& d, float x, float y, float t, float& eta,
                        float grad[2], float vel[3]) {
  // The velocity here is the surface form, built with coth(k h) at z = 0, so WAVE_Z has no
  // influence on it.
  const AirySums s =
      d.ncomp < 1 ? AirySums{} : sums(d, airy_elevation | airy_surface, t, x, y, 0.0f);
  eta = s.eta;
  grad[0] = s.grad[0], grad[1] = s.grad[1];
  std::copy(s.vel, s.vel + 3, vel);
}

void inc_acceleration_airy(const AIRY_WAVE_DATA& d, const float point[3], float t, float acc[3]) {
  const AirySums s = d.ncomp < 1
                         ? AirySums{}
                         : sums(d, airy_acceleration, t, point[0], point[1], limited_z(point[2]));
  std::copy(s.acc, s.acc + 3, acc);
}

void inc_vel_acc_airy(const AIRY_WAVE_DATA& d, const float point[3], float t, float vel[3],
                      float acc[3]) {
  const AirySums s = d.ncomp < 1 ? AirySums{}
                                 : sums(d, airy_velocity | airy_acceleration, t, point[0], point[1],
                                        limited_z(point[2]));
  std::copy(s.vel, s.vel + 3, vel);
  std::copy(s.acc, s.acc + 3, acc);
}

bool airy_short_list(const AIRY_WAVE_DATA& d) {
  // The bound follows the processor: with a block of 8, lists of 1 to 7 components qualify; with a
  // block of 4, only 1 to 3. An empty list is refused.
  return d.ncomp >= 1 && d.ncomp < airy_point_block();
}

void airy_at_points(const AIRY_WAVE_DATA& d, unsigned what, float t, const float* x, const float* y,
                    float* z, AiryPointSums& out) {
  // Overwrites the caller's z, which must therefore be a writable buffer of airy_point_block()
  // values; x and y are left alone.
  if (input::solver_input_scalars.WAVE_Z)
    for (int32_t i = 0; i < airy_point_block(); ++i) z[i] = std::min(z[i], 0.0f);
  airy_point_sums(what, d.lanes, t, x, y, z, out);
}

void airy_elev_vel_acc_dphidt(const AIRY_WAVE_DATA& d, float t, float x, float y, float z,
                              float& eta, float acc[3], float vel[3], float& phi_t) {
  const AirySums s = d.ncomp < 1
                         ? AirySums{}
                         : sums(d, airy_elevation | airy_dphidt | airy_velocity | airy_acceleration,
                                t, x, y, limited_z(z));
  eta = s.eta;
  phi_t = s.dphidt;
  std::copy(s.vel, s.vel + 3, vel);
  std::copy(s.acc, s.acc + 3, acc);
}

void airy_surface_kinematics(const AIRY_WAVE_DATA& d, float t, float x, float y, float& eta,
                             float acc[3], float vel[3], float& phi_t, float grad_eta[2]) {
  // Two passes: this one gives acceleration and d(phi)/dt, while elevation, gradient and velocity
  // come from inc_elev_grad_airy, so that the velocity has the surface form.
  const AirySums a =
      d.ncomp < 1 ? AirySums{} : sums(d, airy_dphidt | airy_acceleration, t, x, y, 0.0f);
  std::copy(a.acc, a.acc + 3, acc);
  phi_t = a.dphidt;
  inc_elev_grad_airy(d, x, y, t, eta, grad_eta, vel);
}

void get_airy_ncomp(const AIRY_WAVE_DATA& d, int32_t& n) {
  n = d.ncomp;
}

void get_airy_components(const AIRY_WAVE_DATA& d, float a, float b, rt::FArray<float, 1>& omega_out,
                         rt::FArray<float, 1>& amp_out, rt::FArray<float, 1>& beta_out,
                         rt::FArray<float, 1>& phase_out, rt::FArray<float, 1>& k_out) {
  // With a = 9.81 and b = 100, s = 0.313: omega = 2 becomes 0.626 rad/s and k = 4 becomes 0.04 per
  // metre, which still satisfies w^2 = g k in deep water.
  const float s = std::sqrt(a / b);
  auto fill = [&](rt::FArray<float, 1>& out, auto value) {
    // An output longer than ncomp keeps its old values past the last component, and a shorter one
    // receives just the leading components.
    const int32_t n = std::min<int32_t>(static_cast<int32_t>(out.size()), d.ncomp);
    for (int32_t i = 1; i <= n; ++i) out(i) = value(i);
  };
  fill(omega_out, [&](int32_t i) { return d.omega(i) * s; });
  // The ramped amplitude is handed out, so a call during the ramp returns values reduced by R.
  fill(amp_out, [&](int32_t i) { return d.amp_ramped(i) * b; });
  fill(beta_out, [&](int32_t i) { return d.beta(i); });
  fill(phase_out, [&](int32_t i) { return d.phase(i); });
  fill(k_out, [&](int32_t i) { return d.wave_k(i) / b; });
}

}  // namespace tavik::waves
