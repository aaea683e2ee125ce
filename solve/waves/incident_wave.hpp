#pragma once
// The operations of the run's incident-wave model, taking the run's record
// last: each forwards to the model object the record holds (wave_model.hpp).
// The kinds: the component waves (1), the constant-frequency wave (2), the
// Airy model (3), the third-order (4) and fifth-order (5) Stokes waves, the
// extreme wave of a coefficient file (6), the stream-function wave (7), the
// HOSM (8) and SWD (9) fields and the FFT-synthesised sea (10).
//
// Points are (x, y, z) earth-fixed and non-dimensional, z up from the
// still-water level; t is the non-dimensional time. The evaluations only read
// model data (safe in parallel loops); iwave_ramp and iwave_update write it.

#include <cstdint>
#include <span>

#include "solve/waves/iwave_rec.hpp"
#include "solve/waves/wave_model.hpp"

namespace tavik::waves {

using solve::IWAVE_REC;

inline void zero3(float v[3]) {
  v[0] = v[1] = v[2] = 0.0f;
}

// True exactly for calm water (no wave model).
inline bool iwave_calm(const IWAVE_REC& rec) {
  return rec.model->calm();
}
inline bool iwave_present(const IWAVE_REC& rec) {
  return rec.model->present();
}
inline void iwave_ramp(int32_t ramp_switch, float t, float ramp_duration, IWAVE_REC& rec) {
  rec.model->ramp(ramp_switch, t, ramp_duration);
}
inline void iwave_update(float t, IWAVE_REC& rec) {
  rec.model->update(t);
}
// The run's own wave components' amplitudes: the full ones of the set-up,
// ramped at each pass (WaveModel::ramp_component_amplitudes), and those of
// the pass's time.
inline void iwave_set_component_amplitudes(std::span<const float> full, IWAVE_REC& rec) {
  rec.model->set_component_amplitudes(full);
}
inline void iwave_ramp_components(std::span<const float> full, int32_t ramp_switch, float t,
                                  float ramp_duration, IWAVE_REC& rec) {
  rec.model->ramp_component_amplitudes(full, ramp_switch, t, ramp_duration);
}
inline std::span<const float> iwave_component_amplitudes(const IWAVE_REC& rec) {
  return rec.model->component_amplitudes();
}
// The five in-arguments of the matrix preparation are not read; returns 0.
inline int32_t iwave_prelim(const IWAVE_REC& rec) {
  return rec.model->prelim();
}

inline float iwave_potential(const float point[3], float t, const IWAVE_REC& rec) {
  return rec.model->potential(point, t);
}
inline float iwave_elevation(const float point[3], float t, const IWAVE_REC& rec) {
  return rec.model->elevation(point, t);
}
// The panel loops' elevation: 0 for the component waves (1) and the FFT sea
// (10), whose panel values come from their own panel kernels.
inline float iwave_elevation_pans(const float point[3], float t, const IWAVE_REC& rec) {
  return rec.model->elevation_pans(point, t);
}
inline void iwave_elev_grad(float x, float y, float& eta, float grad[2], float vel[3], float t,
                            const IWAVE_REC& rec) {
  rec.model->elev_grad(x, y, t, eta, grad, vel);
}
inline void iwave_velocity(float vel[3], const float point[3], float t, const IWAVE_REC& rec) {
  zero3(vel);
  rec.model->velocity(point, t, vel);
}
inline void iwave_acceleration(float acc[3], const float point[3], float t, const IWAVE_REC& rec) {
  zero3(acc);
  rec.model->acceleration(point, t, acc);
}
inline void iwave_dphidt_velocity(const float point[3], float t, float& dphidt, float vel[3],
                                  const IWAVE_REC& rec) {
  rec.model->dphidt_velocity(point, t, dphidt, vel);
}
// The wave's Bernoulli constant C (per unit density, g = 1): the pressure
// C - d(phi)/dt - |v|^2/2 - z of the wave vanishes on its own surface. The
// steady nonlinear waves (kinds 5 and 7) carry one, found at each ramp as the
// mean of d(phi)/dt + |v|^2/2 + eta over the surface points of one wave
// length. A wave-data file (kind 9) gives its potential only up to a
// function of time and stores none, so its C(t) is found at each ramp as the
// same mean over one length of the file's periodic domain (at the earth
// origin for a field of free components). 0 for every other kind (the
// linear kinds, whose pressure is linearised).
inline float iwave_bernoulli_constant(const IWAVE_REC& rec) {
  return rec.model->bernoulli_constant();
}
// d(phi)/dt + eta of the dynamic free-surface condition: 0 for the linear kinds.
inline float iwave_dynfs_term(const float point[3], float t, const IWAVE_REC& rec) {
  return rec.model->dynfs_term(point, t);
}
inline void iwave_vel_acc(const float point[3], float t, float vel[3], float acc[3],
                          const IWAVE_REC& rec) {
  rec.model->vel_acc(point, t, vel, acc);
}
inline void iwave_elev_vel_acc(const float point[3], float t, const IWAVE_REC& rec, float& eta,
                               float vel[3], float acc[3]) {
  eta = 0.0f;
  zero3(vel);
  zero3(acc);
  rec.model->elev_vel_acc(point, t, eta, vel, acc);
}
// The vertical derivative of the incident velocity, d(u, v, w)/dz (zeros
// where the model gives none).
inline void iwave_velocity_dz(float dvel_dz[3], const float point[3], float t,
                              const IWAVE_REC& rec) {
  zero3(dvel_dz);
  rec.model->velocity_dz(point, t, dvel_dz);
}

}  // namespace tavik::waves
