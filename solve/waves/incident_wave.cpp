#include "solve/waves/incident_wave.hpp"

#include "solve/waves/airy_wave.hpp"
#include "solve/waves/swd_wave.hpp"

namespace tavik::waves {
namespace {

constexpr int32_t airy_kind = 3;
constexpr int32_t swd_kind = 9;

void zero3(float v[3]) {
  v[0] = v[1] = v[2] = 0.0f;
}

}  // namespace

bool iwave_calm(const IWAVE_REC& rec) {
  return static_cast<uint32_t>(rec.kind) < 1u;
}

bool iwave_calm_or_incpl(const IWAVE_REC& rec) {
  return rec.kind == 0 || rec.kind == 1;
}

bool iwave_present(const IWAVE_REC& rec) {
  if (rec.kind == swd_kind) return inc_present_swd();
  return rec.kind == airy_kind && inc_present_airy();
}

void iwave_ramp(int32_t ramp_switch, float t, float ramp_duration, const IWAVE_REC& rec) {
  if (rec.kind == airy_kind) inc_ramp_airy(ramp_switch, t, ramp_duration);
  if (rec.kind == swd_kind) inc_ramp_swd(ramp_switch, t, ramp_duration);
}

void iwave_update(float t, const IWAVE_REC& rec) {
  if (rec.kind == airy_kind) iwave_update_airy(t);
  if (rec.kind == swd_kind) iwave_update_swd(t);
}

int32_t iwave_prelim(const IWAVE_REC& rec) {
  if (rec.kind == swd_kind) return inc_prelim_swd();
  return rec.kind == airy_kind ? inc_prelim_airy() : 0;
}

float iwave_potential(const float point[3], float, const IWAVE_REC& rec) {
  if (rec.kind == airy_kind) return inc_potential_airy(point);
  if (rec.kind == swd_kind) return inc_potential_swd(point);
  return rec.kind == 1 || rec.kind == 7 ? 1.0e30f : 0.0f;
}

float iwave_elevation(const float point[3], float t, const IWAVE_REC& rec) {
  if (rec.kind == swd_kind) return inc_elevation_swd(point);
  return rec.kind == airy_kind ? inc_elevation_airy(t, point) : 0.0f;
}

float iwave_elevation_pans(const float point[3], float t, const IWAVE_REC& rec) {
  if (rec.kind == swd_kind) return inc_elevation_swd(point);
  return rec.kind == airy_kind ? inc_elevation_airy(t, point) : 0.0f;
}

void iwave_elev_grad(float x, float y, float& eta, float grad[2], float vel[3], float t,
                     const IWAVE_REC& rec) {
  if (rec.kind == airy_kind) inc_elev_grad_airy(t, x, y, eta, grad, vel);
  if (rec.kind == swd_kind) inc_elev_grad_swd(x, y, eta, grad, vel);
}

void iwave_velocity(float vel[3], const float point[3], float t, const IWAVE_REC& rec) {
  zero3(vel);
  if (rec.kind == airy_kind) inc_velocity_airy(vel, t, point);
  if (rec.kind == swd_kind) inc_velocity_swd(vel, point);
}

void iwave_acceleration(float acc[3], const float point[3], float t, const IWAVE_REC& rec) {
  zero3(acc);
  if (rec.kind == airy_kind) inc_acceleration_airy(acc, t, point);
  if (rec.kind == swd_kind) inc_acceleration_swd(acc, point);
}

void iwave_dphidt_velocity(const float point[3], float t, float& dphidt, float vel[3],
                           const IWAVE_REC& rec) {
  if (rec.kind == airy_kind) inc_dphidt_velocity_airy(t, point, dphidt, vel);
  if (rec.kind == swd_kind) inc_dphidt_velocity_swd(point, dphidt, vel);
}

float iwave_dynfs_term(const float point[3], float, const IWAVE_REC& rec) {
  if (rec.kind == swd_kind) return inc_dynfs_term_swd(point);
  return 0.0f;
}

void iwave_vel_acc(const float point[3], float t, float vel[3], float acc[3],
                   const IWAVE_REC& rec) {
  if (rec.kind == airy_kind) inc_vel_acc_airy(t, point, vel, acc);
  if (rec.kind == swd_kind) inc_vel_acc_swd(point, vel, acc);
}

void iwave_elev_vel_acc(const float point[3], float t, const IWAVE_REC& rec, float& eta,
                        float vel[3], float acc[3]) {
  eta = 0.0f;
  zero3(vel);
  zero3(acc);
  if (rec.kind == airy_kind) {
    eta = inc_elevation_airy(t, point);
    inc_velocity_airy(vel, t, point);
    inc_acceleration_airy(acc, t, point);
  }
  if (rec.kind == swd_kind) inc_elev_vel_acc_swd(point, eta, vel, acc);
}

}  // namespace tavik::waves
