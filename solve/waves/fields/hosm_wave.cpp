/*
 * Serves the incident waves of a HOSM file from a model that the caller passes to each routine.
 * get_waves_hosm must run first, since it creates the field object and replaces the default scale
 * factors of 1. At each time step iwave_update_hosm moves the field to the new time and
 * inc_ramp_hosm stores the ramp, and only then do the evaluations give values for that step. The
 * evaluations leave the model unchanged and pass the point to the shared field_kinematics
 * templates, which convert, evaluate, scale and ramp.
 */
#include "solve/waves/fields/hosm_wave.hpp"

#include <cmath>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "solve/waves/fields/spectral_field_kinematics.hpp"
#include "solve/waves/swd/hosm_swd_allocate.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {
namespace {}  // namespace

void get_waves_hosm(HosmWaveModel& model, const HosmWaveInput& in) {
  HosmWaveModel& m = model;
  const int32_t out = in.listing_unit;
  // The allocator is given the heading in degrees: a beta1 of 1.5707964 rad becomes about 90.
  const float beta = in.beta1 * 180.0f / 3.1415927f;
  // A file name of "0" counts as no file given.
  if (rt::equal_padded(in.IWAVE_FILE, "0")) {
    (void)rt::write_list(out, "ERROR: swd-file for HOSM coefficients is not specified");
    support::error_stop();
  }
  const std::string file(rt::trim_right(in.IWAVE_FILE));
  swd::HosmAllocateOptions o;
  o.rho = in.DENSITY;
  o.nsumx = in.NX_HOSM;
  o.nsumy = in.NY_HOSM;
  o.impl = in.IMPL_HOSM;
  // Assigning to the unique_ptr destroys a field left from an earlier set-up, so references into
  // the old one must not be kept across this call.
  m.field = swd::hosm_swd_allocate(file, in.X0_HOSM, in.Y0_HOSM, in.T0_HOSM, beta, o);
  const swd::HosmInfo info = m.field->get_info(30);
  const auto line = [&](const char* label, const auto& value) {
    (void)rt::write_list(out, label, value);
  };
  const auto text = [](const std::string& s) { return std::string(rt::trim_right(s)); };
  const std::string dashes(68, '-');
  (void)rt::write_list(out, "");
  (void)rt::write_list(out, dashes);
  (void)rt::write_list(out, "INFO: HOSM wave metadata:");
  (void)rt::write_list(out, "");
  line("HOSM program                                   = ", text(info.prog));
  line("SWD file                                       = ", file);
  line("HOSM file created                              = ", text(info.date));
  line("Requested HOSM implementation (impl_swd)       = ", in.IMPL_HOSM);
  line("Order of HOSM expansion                        = ", info.order);
  line("Origo Tavik earth in SWD system (x-pos)        = ", in.X0_HOSM);
  line("Origo Tavik earth in SWD system (y-pos)        = ", in.Y0_HOSM);
  line("Time_tavik = Time_SWD + t0_hosm,       t0_hosm = ", in.T0_HOSM);
  line("Angle between Tavik and HOSM x-axis (deg)      = ", beta);
  if (info.depth > 0)
    line("Water depth defined in swd                     = ", info.depth);
  else
    (void)rt::write_list(out, "Water depth defined in swd                     = infinite");
  line("Maximum Tavik simulation time in swd               = ", info.tmax);
  line("Time step swd file                             = ", info.dt);
  line("Number of spectral components x-dir (swd file) = ", info.nx);
  line("Number of spectral components y-dir (swd file) = ", info.ny);
  // These counts come from the field rather than from NX_HOSM and NY_HOSM, which may be negative
  // to ask for all components.
  line("Number of spectral components x-dir (Tavik)    = ", info.nsumx);
  line("Number of spectral components y-dir (Tavik)    = ", info.nsumy);
  line("Shortest wave length                           = ", info.lmin);
  line("Longest wave length                            = ", info.lmax);
  (void)rt::write_list(out, dashes);
  (void)rt::write_list(out, "");
  const double L = in.ALENGTH, g = in.GRAV;
  m.L = L;
  // With L = 100 m and g = 9.81 the time scale is about 3.19 s, so solver time 2 is about 6.39 s.
  m.time_scale = std::sqrt(L / g);
  // Velocity scales with sqrt(g L), and the potential with that times one more length.
  m.potential_scale = 1.0 / (L * std::sqrt(g * L));
  m.dphidt_scale = 1.0 / (g * L);
  m.velocity_scale = 1.0 / std::sqrt(g * L);
  m.acceleration_scale = 1.0 / g;
  m.elevation_scale = 1.0 / L;
  m.pressure_scale = 1.0 / (in.DENSITY * g * L);
  // Full waves apply until inc_ramp_hosm is called.
  m.ramp = 1.0f;
}

// The field pointer is dereferenced without a test, so get_waves_hosm must have succeeded before
// this.
void iwave_update_hosm(HosmWaveModel& model, float t) {
  model.field->update_time(static_cast<float>(t * model.time_scale));
}

void inc_ramp_hosm(HosmWaveModel& model, int32_t ramp_switch, float t, float ramp_duration) {
  field_kinematics::ramp(model, ramp_switch, t, ramp_duration);
}

float inc_potential_hosm(const HosmWaveModel& model, const float point[3]) {
  return field_kinematics::potential(model, point);
}

// Only x and y of the point are used; its z has no effect on the result.
float inc_elevation_hosm(const HosmWaveModel& model, const float point[3]) {
  return field_kinematics::elevation(model, point);
}

// The velocity is taken at z = 0, not at the computed elevation.
void inc_elev_grad_hosm(const HosmWaveModel& model, float x, float y, float& eta, float grad[2],
                        float vel[3]) {
  field_kinematics::elevation_gradient_velocity(model, x, y, eta, grad, vel);
}

void inc_elevation_gradient_hosm(const HosmWaveModel& model, float x, float y, float grad[2]) {
  field_kinematics::elevation_gradient(model, x, y, grad);
}

void inc_velocity_hosm(const HosmWaveModel& model, const float point[3], float vel[3]) {
  field_kinematics::velocity(model, vel, point);
}

// The result is in units of g: 0.981 m/s2 with g = 9.81 gives 0.1 at full ramp.
void inc_acceleration_hosm(const HosmWaveModel& model, const float point[3], float acc[3]) {
  field_kinematics::acceleration(
      model, acc, point,
      [](const swd::HOSM_SWD& f, float x, float y, float z) { return f.acceleration(x, y, z); });
}

// The ramp multiplies the time derivative of the field's potential; no term for the ramp's own
// change in time is added.
float inc_dphidt_hosm(const HosmWaveModel& model, const float point[3]) {
  return field_kinematics::dphidt(model, point);
}

void inc_dphidt_velocity_hosm(const HosmWaveModel& model, const float point[3], float& dphidt,
                              float vel[3]) {
  dphidt = inc_dphidt_hosm(model, point);
  inc_velocity_hosm(model, point, vel);
}

// Dividing d(phi)/dt by g L and the elevation by L puts both terms in the same units, so they can
// be added without a factor g.
float inc_dynfs_term_hosm(const HosmWaveModel& model, const float point[3]) {
  return field_kinematics::dynfs_term(model, point);
}

void inc_vel_acc_hosm(const HosmWaveModel& model, const float point[3], float vel[3],
                      float acc[3]) {
  inc_velocity_hosm(model, point, vel);
  inc_acceleration_hosm(model, point, acc);
}

void inc_elev_vel_acc_hosm(const HosmWaveModel& model, const float point[3], float& eta,
                           float vel[3], float acc[3]) {
  eta = inc_elevation_hosm(model, point);
  inc_vel_acc_hosm(model, point, vel, acc);
}

}  // namespace tavik::waves
