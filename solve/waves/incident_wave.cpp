#include "solve/waves/incident_wave.hpp"

#include "solve/waves/airy/airy_wave.hpp"
#include "solve/waves/airy/component_waves.hpp"
#include "solve/waves/airy/constant_frequency_wave.hpp"
#include "solve/waves/extreme/extreme_wave.hpp"
#include "solve/waves/stokes/stokes3_wave.hpp"
#include "solve/waves/stokes/stokes5_wave.hpp"
#include "solve/waves/stream/stream_wave.hpp"
#include "solve/waves/airy/fft_wave.hpp"
#include "solve/waves/fields/swd_wave.hpp"
#include "solve/waves/fields/hosm_wave.hpp"

namespace tavik::waves {
namespace {

void zero3(float v[3]) {
  v[0] = v[1] = v[2] = 0.0f;
}

// A line of the wave's surface to average over: a direction in the earth
// frame, a length (0: one point at the earth origin) and its points.
struct SurfaceSpan {
  float axis[2];
  double length;
  int32_t points;
};

// The mean of d(phi)/dt + |v|^2/2 + eta over the surface points of the
// rectangle that spans a along its axis and cross_length (cross_points
// points) along the normal of that axis, at time t: the wave's Bernoulli constant where the wave satisfies
// its dynamic surface condition, and its best spatially uniform value where
// it does so only in the mean (a field of a lower order than the run).
float surface_bernoulli_mean(const SurfaceSpan& a, int32_t cross_points, double cross_length,
                             float t, const IWAVE_REC& rec) {
  const float ca = a.axis[0], sa = a.axis[1];
  double sum = 0.0;
  for (int32_t n = 0; n < cross_points; ++n) {
    const double u = cross_length * n / cross_points;
    for (int32_t m = 0; m < a.points; ++m) {
      const double s = a.length * m / a.points;
      float p[3] = {static_cast<float>(s * ca - u * sa), static_cast<float>(s * sa + u * ca), 0.0f};
      p[2] = iwave_elevation(p, t, rec);
      float phi_t = 0.0f, v[3] = {0, 0, 0};
      iwave_dphidt_velocity(p, t, phi_t, v, rec);
      sum += static_cast<double>(phi_t) + 0.5 * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + p[2];
    }
  }
  return static_cast<float>(sum / (static_cast<double>(a.points) * cross_points));
}

// A steady wave of wave number k travelling along (cb, sb): the mean over
// one wave length, 72 points (5 degrees of phase, the fifth harmonic with
// 14 points a period).
float steady_wave_bernoulli(float k, float cb, float sb, float t, const IWAVE_REC& rec) {
  if (!(k > 0.0f)) return 0.0f;
  const SurfaceSpan along{{cb, sb}, 2.0 * 3.14159265358979 / k, 72};
  return surface_bernoulli_mean(along, 1, 0.0, t, rec);
}

// A wave field of a file: its potential is known up to a function of time,
// so its constant C(t) is found at every step, as the mean over one length
// of the field's periodic domain along the file's axes (a field of free
// components, which has none, at the earth origin).
float wave_field_bernoulli(const SwdWaveModel& m, float t, const IWAVE_REC& rec) {
  const SurfaceSpan along{{m.surface_axis[0], m.surface_axis[1]}, m.surface_length[0],
                          m.surface_points[0]};
  return surface_bernoulli_mean(along, m.surface_points[1], m.surface_length[1], t, rec);
}

}  // namespace

bool iwave_calm(const IWAVE_REC& rec) {
  return static_cast<uint32_t>(rec.kind) < 1u;
}

bool iwave_calm_or_incpl(const IWAVE_REC& rec) {
  return rec.kind == 0 || rec.kind == 1;
}

float iwave_bernoulli_constant(const IWAVE_REC& rec) {
  switch (rec.kind) {
    case 5:
      return stokes5_wave_data.bernoulli;
    case 7:
      return iwave_stream.bernoulli;
    case 9:
      return swd_wave_model.bernoulli;
    default:
      return 0.0f;
  }
}

bool iwave_present(const IWAVE_REC& rec) {
  switch (rec.kind) {
    case 1:
      return inc_present_incpl();
    case 2:
      return inc_present_cw();
    case 3:
      return inc_present_airy();
    case 4:
      return inc_present_stokes3();
    case 5:
      return inc_present_stokes5();
    case 7:
      return inc_present_stream();
    case 6:
      return inc_present_xtr();
    case 10:
      return inc_present_fft();
    case 9:
      return inc_present_swd();
    case 8:
      return inc_present_hosm();
    default:
      return false;
  }
}

void iwave_ramp(int32_t ramp_switch, float t, float ramp_duration, const IWAVE_REC& rec) {
  switch (rec.kind) {
    case 1:
      inc_ramp_incpl(ramp_switch, t, ramp_duration);
      break;
    case 2:
      inc_ramp_cw(ramp_switch, t, ramp_duration);
      break;
    case 3:
      inc_ramp_airy(ramp_switch, t, ramp_duration);
      break;
    case 4:
      inc_ramp_stokes3(ramp_switch, t, ramp_duration);
      break;
    case 5: {
      inc_ramp_stokes5(ramp_switch, t, ramp_duration);
      STOKES5_WAVE_DATA& w = stokes5_wave_data;
      w.bernoulli = 0.0f;
      w.bernoulli = steady_wave_bernoulli(w.k, w.cos_beta, w.sin_beta, t, rec);
      break;
    }
    case 7: {
      inc_ramp_stream(ramp_switch, t, ramp_duration);
      IWAVE_STREAM& w = iwave_stream;
      w.bernoulli = 0.0f;
      w.bernoulli = steady_wave_bernoulli(w.wave_number, w.cos_heading, w.sin_heading, t, rec);
      break;
    }
    case 6:
      inc_ramp_xtr(ramp_switch, t, ramp_duration);
      break;
    case 10:
      inc_ramp_fft(ramp_switch, t, ramp_duration);
      break;
    case 9: {
      inc_ramp_swd(ramp_switch, t, ramp_duration);
      SwdWaveModel& w = swd_wave_model;
      w.bernoulli = 0.0f;
      w.bernoulli = wave_field_bernoulli(w, t, rec);
      break;
    }
    case 8:
      inc_ramp_hosm(ramp_switch, t, ramp_duration);
      break;
    default:
      break;
  }
}

void iwave_update(float t, const IWAVE_REC& rec) {
  switch (rec.kind) {
    case 2:
      PREP_WAVES_TIME_CW(t);
      break;
    case 3:
      iwave_update_airy(t);
      break;
    case 6:
      iwave_update_xtr(t);
      break;
    case 10:
      inc_update_fft(t);
      break;
    case 9:
      iwave_update_swd(t);
      break;
    case 8:
      iwave_update_hosm(t);
      break;
    default:
      break;
  }
}

int32_t iwave_prelim(const IWAVE_REC& rec) {
  switch (rec.kind) {
    case 1:
      return inc_prelim_incpl();
    case 2:
      return inc_prelim_cw();
    case 3:
      return inc_prelim_airy();
    case 4:
      return inc_prelim_stokes3();
    case 5:
      return inc_prelim_stokes5();
    case 7:
      return inc_prelim_stream();
    case 6:
      return inc_prelim_xtr();
    case 10:
      return inc_prelim_fft();
    case 9:
      return inc_prelim_swd();
    case 8:
      return inc_prelim_hosm();
    default:
      return 0;
  }
}

float iwave_potential(const float point[3], float t, const IWAVE_REC& rec) {
  switch (rec.kind) {
    case 2:
      return inc_potential_cw(point);
    case 3:
      return inc_potential_airy(point);
    case 4:
      return inc_potential_stokes3(point, t);
    case 5:
      return inc_potential_stokes5(point, t);
    case 6:
      return inc_potential_xtr(point);
    case 9:
      return inc_potential_swd(point);
    case 8:
      return inc_potential_hosm(point);
    case 1:
    case 7:
      return 1.0e30f;
    default:
      return 0.0f;
  }
}

float iwave_elevation(const float point[3], float t, const IWAVE_REC& rec) {
  switch (rec.kind) {
    case 1:
      return inc_elevation_incpl(point, t);
    case 2:
      return inc_elevation_cw(point);
    case 3:
      return inc_elevation_airy(t, point);
    case 4:
      return inc_elevation_stokes3(point, t);
    case 5:
      return inc_elevation_stokes5(point, t);
    case 7:
      return inc_elevation_stream(point, t);
    case 6:
      return inc_elevation_xtr(point);
    case 9:
      return inc_elevation_swd(point);
    case 8:
      return inc_elevation_hosm(point);
    case 10:
      return inc_elevation_fft(point, t);
    default:
      return 0.0f;
  }
}

// The panel loops' elevation: every kind's row of iwave_elevation but the
// component waves (1) and the FFT sea (10), whose panel values come from their
// own panel kernels.
float iwave_elevation_pans(const float point[3], float t, const IWAVE_REC& rec) {
  if (rec.kind == 1 || rec.kind == 10) return 0.0f;
  return iwave_elevation(point, t, rec);
}

void iwave_elev_grad(float x, float y, float& eta, float grad[2], float vel[3], float t,
                     const IWAVE_REC& rec) {
  switch (rec.kind) {
    case 2:
      inc_elev_grad_cw(x, y, eta, grad, vel);
      break;
    case 3:
      inc_elev_grad_airy(t, x, y, eta, grad, vel);
      break;
    case 4:
      inc_elev_grad_stokes3(x, y, eta, grad, vel, t);
      break;
    case 5:
      inc_elev_grad_stokes5(x, y, eta, grad, vel, t);
      break;
    case 7:
      inc_elev_grad_stream(x, y, eta, grad, vel, t);
      break;
    case 6:
      inc_elev_grad_xtr(x, y, eta, grad, vel);
      break;
    case 9:
      inc_elev_grad_swd(x, y, eta, grad, vel);
      break;
    case 8:
      inc_elev_grad_hosm(x, y, eta, grad, vel);
      break;
    default:
      break;
  }
}

void iwave_velocity(float vel[3], const float point[3], float t, const IWAVE_REC& rec) {
  zero3(vel);
  switch (rec.kind) {
    case 1:
      inc_velocity_incpl(point, t, vel);
      break;
    case 2:
      INC_VELOCITY_CW(point, vel);
      break;
    case 3:
      inc_velocity_airy(vel, t, point);
      break;
    case 4:
      inc_velocity_stokes3(point, t, vel);
      break;
    case 5:
      inc_velocity_stokes5(vel, point, t);
      break;
    case 7:
      inc_velocity_stream(vel, point, t);
      break;
    case 6:
      inc_velocity_xtr(point, vel);
      break;
    case 9:
      inc_velocity_swd(vel, point);
      break;
    case 8:
      inc_velocity_hosm(vel, point);
      break;
    default:
      break;
  }
}

void iwave_acceleration(float acc[3], const float point[3], float t, const IWAVE_REC& rec) {
  zero3(acc);
  switch (rec.kind) {
    case 1:
      inc_acceleration_incpl(point, t, acc);
      break;
    case 2:
      INC_ACCELERATION_CW(point, acc);
      break;
    case 3:
      inc_acceleration_airy(acc, t, point);
      break;
    case 4:
      inc_acceleration_stokes3(point, t, acc);
      break;
    case 5:
      inc_acceleration_stokes5(acc, point, t);
      break;
    case 7:
      inc_acceleration_stream(acc, point, t);
      break;
    case 6:
      inc_acceleration_xtr(point, acc);
      break;
    case 9:
      inc_acceleration_swd(acc, point);
      break;
    case 8:
      inc_acceleration_hosm(acc, point);
      break;
    default:
      break;
  }
}

void iwave_dphidt_velocity(const float point[3], float t, float& dphidt, float vel[3],
                           const IWAVE_REC& rec) {
  switch (rec.kind) {
    case 1:
      inc_dphidt_velocity_incpl(point, t, dphidt, vel);
      break;
    case 2:
      inc_dphidt_velocity_cw(point, dphidt, vel);
      break;
    case 3:
      inc_dphidt_velocity_airy(t, point, dphidt, vel);
      break;
    case 4:
      inc_dphidt_velocity_stokes3(point, dphidt, vel, t);
      break;
    case 5:
      inc_dphidt_velocity_stokes5(point, dphidt, vel, t);
      break;
    case 7:
      inc_dphidt_velocity_stream(point, dphidt, vel, t);
      break;
    case 6:
      inc_dphidt_velocity_xtr(point, dphidt, vel);
      break;
    case 9:
      inc_dphidt_velocity_swd(point, dphidt, vel);
      break;
    case 8:
      inc_dphidt_velocity_hosm(point, dphidt, vel);
      break;
    default:
      break;
  }
}

float iwave_dynfs_term(const float point[3], float t, const IWAVE_REC& rec) {
  switch (rec.kind) {
    case 5:
      return inc_dynfs_term_stokes5(point, t);
    case 7:
      return inc_dynfs_term_stream(point, t);
    case 6:
      return inc_dynfs_term_xtr(point);
    case 9:
      return inc_dynfs_term_swd(point);
    case 8:
      return inc_dynfs_term_hosm(point);
    default:
      return 0.0f;
  }
}

void iwave_vel_acc(const float point[3], float t, float vel[3], float acc[3],
                   const IWAVE_REC& rec) {
  switch (rec.kind) {
    case 3:
      inc_vel_acc_airy(t, point, vel, acc);
      break;
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
    case 7:
      iwave_velocity(vel, point, t, rec);
      iwave_acceleration(acc, point, t, rec);
      break;
    case 9:
      inc_vel_acc_swd(point, vel, acc);
      break;
    case 8:
      inc_vel_acc_hosm(point, vel, acc);
      break;
    default:
      break;
  }
}

void iwave_elev_vel_acc(const float point[3], float t, const IWAVE_REC& rec, float& eta,
                        float vel[3], float acc[3]) {
  eta = 0.0f;
  zero3(vel);
  zero3(acc);
  if (rec.kind == 9) {
    inc_elev_vel_acc_swd(point, eta, vel, acc);
    return;
  }
  if (rec.kind == 8) {
    inc_elev_vel_acc_hosm(point, eta, vel, acc);
    return;
  }
  if (rec.kind < 1 || rec.kind > 9) return;
  eta = iwave_elevation(point, t, rec);
  iwave_velocity(vel, point, t, rec);
  iwave_acceleration(acc, point, t, rec);
}

}  // namespace tavik::waves
