#pragma once
// The fifth-order Stokes wave, wave kind 5: one regular long-crested wave to
// fifth order in the steepness kA, in water of finite depth or deep water,
// in the solver's non-dimensional units (lengths over ALENGTH, g = 1, time
// over sqrt(ALENGTH/g)). The set-up (stokes5_setup.hpp) fills the record
// once; afterwards only the ramp changes the ramped amplitude.
//
// The depth regime is decided at every call: finite depth when SEA_DEPTH of
// solver_input_scalars is positive and k SEA_DEPTH <= 10, else deep water.
// WAVE_Z is not consulted: points above z = 0 take the series as they stand.
//
// Concurrency: the evaluations only read the record and are called from the
// parallel panel loops; the ramp and stokes5_point_kinematics write the ramped
// amplitude and run on one thread.

#include <cstdint>

#include "solve/waves/airy/airy_sums.hpp"

namespace tavik::solve {
struct IWAVE_REC;
}

namespace tavik::waves {

struct STOKES5_WAVE_DATA {
  float k = 0;           // wave number, non-dimensional
  float omega = 0;       // circular frequency, non-dimensional
  float amp = 0;         // first-order amplitude A = H/2, non-dimensional
  float amp_ramped = 0;  // ramped amplitude, the one every evaluation uses
  float c = 0;           // phase speed from amp (never from amp_ramped), non-dimensional
  float cos_beta = 1, sin_beta = 0;  // heading, direction of propagation from +x
  float beta = 0;                    // heading as received (namelist: rad) or read (file: deg)
  float U = 0;                       // forward speed handed to the set-up; not used by the wave
  // Finite-depth series coefficients of the potential (A..) and elevation (B..),
  // non-dimensional; filled by stokes5_coefficients in the finite-depth regime.
  float C0 = 0, A11 = 0, A22 = 0, A31 = 0, A33 = 0, A42 = 0, A44 = 0, A51 = 0, A53 = 0, A55 = 0;
  float B22 = 0, B31 = 0, B42 = 0, B44 = 0, B53 = 0, B55 = 0;
  float eta_crest = 0, eta_trough = 0;  // of the full-amplitude wave, for the wave report
  // Bernoulli constant of the ramped wave (per unit density, g = 1): the
  // pressure C - dphi/dt - |v|^2/2 - z vanishes on its surface. Set by the ramp.
  float bernoulli = 0;
};
// The data of the record's kind-5 model object (select_wave_model(rec, 5)).
STOKES5_WAVE_DATA& stokes5_wave_data(const solve::IWAVE_REC& rec);

// True when wave number k takes the finite-depth series at SEA_DEPTH.
bool stokes5_finite_depth(float k);

// C0, C2 and C4 of the phase speed c = (C0 + C2 (kA)^2 + C4 (kA)^4) / sqrt(k)
// at k d = kd (finite depth; deep water is 1, 1/2, 1/8).
void stokes5_speed_coefficients(float kd, float& C0, float& C2, float& C4);

// The finite-depth coefficients from k and SEA_DEPTH; nothing in deep water.
void stokes5_coefficients(STOKES5_WAVE_DATA& stokes5_wave_data);
// eta_crest and eta_trough from k and amp.
void stokes5_crest_trough(STOKES5_WAVE_DATA& stokes5_wave_data);
// The phase speed of the record's k and amp.
float stokes5_phase_speed(const STOKES5_WAVE_DATA& stokes5_wave_data);

void inc_ramp_stokes5(STOKES5_WAVE_DATA& stokes5_wave_data, int32_t ramp_switch, float t,
                      float ramp_duration);
int32_t inc_prelim_stokes5();
bool inc_present_stokes5();

// Evaluations at a point (x, y, z) and time t.
float inc_potential_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3],
                            float t);
float inc_elevation_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3],
                            float t);  // x, y read
float inc_dphidt_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3], float t);
void inc_velocity_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3], float t,
                          float vel[3]);
void inc_acceleration_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3],
                              float t, float acc[3]);
void inc_dphidt_velocity_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3],
                                 float t, float& dphidt, float vel[3]);
// Elevation and its horizontal gradient at (x, y), and the velocity at (x, y, 0).
void inc_elev_grad_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, float x, float y, float t,
                           float& eta, float grad[2], float vel[3]);
// d(phi)/dt at the point plus the elevation at its (x, y): the incident term
// of the dynamic free-surface condition (g = 1).
float inc_dynfs_term_stokes5(const STOKES5_WAVE_DATA& stokes5_wave_data, const float point[3],
                             float t);
// The quantities `what` (the flags of the Airy sums: elevation, d(phi)/dt,
// velocity; surface: elevation, gradient and the velocity at z = 0) at n <= 8
// points at once: each value equals the one-point routine's.
void stokes5_at_points(const STOKES5_WAVE_DATA& stokes5_wave_data, unsigned what, float t,
                       int32_t n, const float* x, const float* y, const float* z,
                       AiryPointSums& out);
void stokes5_elevation_gradient(const STOKES5_WAVE_DATA& stokes5_wave_data, float grad[2], float x,
                                float y, float t);
// Sets amp_ramped = amp, then the elevation at (x, y), acceleration, velocity
// and d(phi)/dt at (x, y, z).
void stokes5_point_kinematics(STOKES5_WAVE_DATA& stokes5_wave_data, float x, float y, float z,
                              float& eta, float acc[3], float vel[3], float t, float& dphidt);

}  // namespace tavik::waves
