#pragma once
// The Airy (linear) wave model, wave kind 3: a sum of linear wave components
// in water of finite or infinite depth, in the solver's non-dimensional units
// (lengths over ALENGTH, g = 1, so w^2 = k tanh(k h) for every component).
// The depth h is SEA_DEPTH of solver_input_scalars (negative: infinite
// depth); WAVE_Z makes every evaluation take a point above z = 0 at z = 0.
//
// The data belongs to the run's kind-3 model object (airy_wave_data(rec));
// the Morison and f2t callers pass the data they use.
// Concurrency: the evaluations only read the data and are called from the
// parallel panel loops; the ramp and the update write it and run on one
// thread before the evaluations of a step.

#include <complex>
#include <cstdint>

#include "runtime/farray.hpp"
#include "solve/waves/airy/airy_sums.hpp"

namespace tavik::solve {
struct IWAVE_REC;
}

namespace tavik::waves {

struct AIRY_WAVE_DATA {
  int32_t ncomp = 0;         // number of components
  float ramp_factor = 1;     // current ramp factor R, 0 to 1
  float ship_speed = 0;      // forward speed U of the encounter frequencies (non-dimensional)
  int32_t knum_status = 0;   // status of the last wave-number solution of the reader
  rt::FArray<float, 1> amp;  // amplitude A (for a forced rotational motion: radians)
  rt::FArray<float, 1> amp_ramped;  // R A, rewritten by every ramp
  rt::FArray<float, 1> omega;       // circular frequency w
  rt::FArray<float, 1> wave_k;      // wave number k
  rt::FArray<float, 1> phase;       // phase e [rad]
  rt::FArray<float, 1> beta;        // heading b, direction of propagation [rad]
  rt::FArray<float, 1> cos_beta, sin_beta;
  rt::FArray<float, 1> omega_e;  // encounter frequency w - k U cos b
  rt::FArray<float, 1> exp_2kh;  // exp(-2 k h); allocated only for a finite depth
  rt::FArray<float, 1> vel_fac_x, vel_fac_y, vel_fac_z;  // A w cos b, A w sin b, A w
  rt::FArray<float, 1> acc_fac_x, acc_fac_y, acc_fac_z;  // A w^2 cos b, A w^2 sin b, A w^2
  rt::FArray<float, 1> grad_fac_x, grad_fac_y;           // A k cos b, A k sin b
  // Time factors at the last update, th = e - w t: elevation A_r e^(i th);
  // potential -i (A_r/w) e^(i th) in infinite depth, w A_r e^(i th) in finite
  // depth; k times each (infinite depth only).
  rt::FArray<std::complex<float>, 1> zeta_t, phi_t, kzeta_t, kphi_t;
  AiryLanes lanes;  // the component data padded for the vector sums
};

// The data of the record's kind-3 model (select_wave_model(rec, 3)).
AIRY_WAVE_DATA& airy_wave_data(const solve::IWAVE_REC& rec);

// Allocates the arrays of the record for n components (exp_2kh only for a
// finite depth), all zero; sets ncomp. A failed allocation throws
// std::bad_alloc, which the readers report.
void airy_allocate(AIRY_WAVE_DATA& d, int32_t n, bool finite_depth);

// The per-component coefficients from amp, omega, wave_k and beta: the
// velocity, acceleration and gradient factors, amp_ramped = 0, exp_2kh for a
// finite depth, and the padded lanes of the vector sums.
void airy_set_coefficients(AIRY_WAVE_DATA& d);

// Ramp: R = (1 - cos(pi t / T)) / 2 when the switch is 1 and t < T, else 1;
// amp_ramped = R amp.
void inc_ramp_airy(AIRY_WAVE_DATA& d, int32_t ramp_switch, float t, float ramp_duration);
// R = 1 and amp_ramped = amp.
void airy_ramp_off(AIRY_WAVE_DATA& d);
// The time factors for time t.
void iwave_update_airy(AIRY_WAVE_DATA& d, float t);
int32_t inc_prelim_airy();
bool inc_present_airy(const AIRY_WAVE_DATA& d);

// Evaluations at a point (x, y, z) and time t.
float inc_potential_airy(const AIRY_WAVE_DATA& d,
                         const float point[3]);  // at the time of the last update
float inc_elevation_airy(const AIRY_WAVE_DATA& d, const float point[3], float t);
float inc_dphidt_airy(const AIRY_WAVE_DATA& d, const float point[3], float t);
void inc_velocity_airy(const AIRY_WAVE_DATA& d, const float point[3], float t, float vel[3]);
void inc_dphidt_velocity_airy(const AIRY_WAVE_DATA& d, const float point[3], float t, float& dphidt,
                              float vel[3]);
// Elevation, its horizontal gradient and the velocity at z = 0.
void inc_elev_grad_airy(const AIRY_WAVE_DATA& d, float x, float y, float t, float& eta,
                        float grad[2], float vel[3]);
void inc_acceleration_airy(const AIRY_WAVE_DATA& d, const float point[3], float t, float acc[3]);
void inc_vel_acc_airy(const AIRY_WAVE_DATA& d, const float point[3], float t, float vel[3],
                      float acc[3]);

// Lists of fewer components than a vector holds are summed at several points
// at once: true when airy_at_points is the faster form.
bool airy_short_list(const AIRY_WAVE_DATA& d);
// The sums `what` (airy_sums.hpp) at airy_point_block() points (x, y, z
// that many values each; z is limited by WAVE_Z in place).
void airy_at_points(const AIRY_WAVE_DATA& d, unsigned what, float t, const float* x, const float* y,
                    float* z, AiryPointSums& out);

// Elevation, acceleration, velocity and d(phi)/dt at a point in one call.
void airy_elev_vel_acc_dphidt(const AIRY_WAVE_DATA& d, float t, float x, float y, float z,
                              float& eta, float acc[3], float vel[3], float& phi_t);
// The same at (x, y) of the mean free surface, with the elevation gradient.
void airy_surface_kinematics(const AIRY_WAVE_DATA& d, float t, float x, float y, float& eta,
                             float acc[3], float vel[3], float& phi_t, float grad_eta[2]);

// Component count and the components scaled for a caller: omega sqrt(a/b),
// amp_ramped b, beta, phase, wave_k / b (a = g, b = L give rad/s, m, rad, rad,
// 1/m). The arrays are filled over their own length (at most ncomp).
void get_airy_ncomp(const AIRY_WAVE_DATA& d, int32_t& n);
void get_airy_components(const AIRY_WAVE_DATA& d, float a, float b, rt::FArray<float, 1>& omega_out,
                         rt::FArray<float, 1>& amp_out, rt::FArray<float, 1>& beta_out,
                         rt::FArray<float, 1>& phase_out, rt::FArray<float, 1>& k_out);

}  // namespace tavik::waves
