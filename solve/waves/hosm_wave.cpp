/*
 * Serves HOSM wave kinematics from one shared model, reached through model(), so callers pass only
 * points and times. get_waves_hosm has to come first because it creates the field and the scale
 * factors. For each time step iwave_update_hosm and inc_ramp_hosm then change the shared state
 * that all later evaluations read. An evaluation takes the point to metres, asks the field for the
 * value and returns it through the scale factor and the ramp.
 */
#include "solve/waves/hosm_wave.hpp"

#include <cmath>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "solve/waves/swd/hosm_swd_allocate.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {
namespace {

// Returns a reference, not a copy, so a ramp or field set through it is what the next evaluation
// sees.
HosmWaveModel& model() {
  return hosm_wave_model;
}

// The product is formed in double and rounded to float once. An elevation of 2.5 m with L = 100
// and a ramp of 0.5 gives 2.5 * 0.01 * 0.5 = 0.0125.
float scaled(double value, double scale) {
  return static_cast<float>(value * scale * model().ramp);
}

struct Point {
  float x, y, z;
};

// All three coordinates scale with the reference length: z = -0.1 with L = 50 becomes -5 m.
Point metres(const float p[3]) {
  const double L = model().L;
  return {static_cast<float>(p[0] * L), static_cast<float>(p[1] * L), static_cast<float>(p[2] * L)};
}

}  // namespace

// The order matters: the metadata can be read only from a created field, and the scale factors are
// written last, so no evaluation may run until this returns.
void get_waves_hosm(const HosmWaveInput& in) {
  HosmWaveModel& m = model();
  const int32_t out = in.listing_unit;
  // Degrees are needed for the allocator and the listing: 0.7853982 rad becomes about 45.
  const float beta = in.beta1 * 180.0f / 3.1415927f;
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
  // The model owns the field; a repeated set-up replaces it and destroys the previous one.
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
  // A depth that is not positive marks infinite depth, so it is listed in words instead of as a
  // number.
  if (info.depth > 0)
    line("Water depth defined in swd                     = ", info.depth);
  else
    (void)rt::write_list(out, "Water depth defined in swd                     = infinite");
  line("Maximum Tavik simulation time in swd               = ", info.tmax);
  line("Time step swd file                             = ", info.dt);
  line("Number of spectral components x-dir (swd file) = ", info.nx);
  line("Number of spectral components y-dir (swd file) = ", info.ny);
  line("Number of spectral components x-dir (Tavik)    = ", info.nsumx);
  line("Number of spectral components y-dir (Tavik)    = ", info.nsumy);
  line("Shortest wave length                           = ", info.lmin);
  line("Longest wave length                            = ", info.lmax);
  (void)rt::write_list(out, dashes);
  (void)rt::write_list(out, "");
  // Held in double so that the products and roots below are not formed in single precision.
  const double L = in.ALENGTH, g = in.GRAV;
  m.L = L;
  m.time_scale = std::sqrt(L / g);
  m.potential_scale = 1.0 / (L * std::sqrt(g * L));
  m.dphidt_scale = 1.0 / (g * L);
  m.velocity_scale = 1.0 / std::sqrt(g * L);
  m.acceleration_scale = 1.0 / g;
  m.elevation_scale = 1.0 / L;
  // Pressure scales with density * g * L, the scale of d(phi)/dt times the density.
  m.pressure_scale = 1.0 / (in.DENSITY * g * L);
  m.ramp = 1.0f;
}

// Solver time is turned into seconds by sqrt(L / g); with L = 9.81 and g = 9.81 the two are equal.
// The field keeps this time for the evaluations that follow.
void iwave_update_hosm(float t) {
  model().field->update_time(static_cast<float>(t * model().time_scale));
}

// The factor rises smoothly from 0 at t = 0 through about 0.146 at a quarter of the duration to 1
// at its end. The test t < ramp_duration comes before the division, so a zero duration with t >= 0
// gives 1 and never divides by zero.
void inc_ramp_hosm(int32_t ramp_switch, float t, float ramp_duration) {
  constexpr float pi = 3.1415927f;
  model().ramp = ramp_switch == 1 && t < ramp_duration
                     ? (1.0f - std::cos(pi * t / ramp_duration)) / 2.0f
                     : 1.0f;
}

float inc_potential_hosm(const float point[3]) {
  const Point q = metres(point);
  return scaled(model().field->potential(q.x, q.y, q.z), model().potential_scale);
}

float inc_elevation_hosm(const float point[3]) {
  const Point q = metres(point);
  return scaled(model().field->elevation(q.x, q.y), model().elevation_scale);
}

// Converts x and y once for all three evaluations; the velocity belongs to the still-water level z
// = 0.
void inc_elev_grad_hosm(float x, float y, float& eta, float grad[2], float vel[3]) {
  const HosmWaveModel& m = model();
  const auto qx = static_cast<float>(x * m.L), qy = static_cast<float>(y * m.L);
  eta = scaled(m.field->elevation(qx, qy), m.elevation_scale);
  const swd::HosmVec3 g = m.field->elevation_gradient(qx, qy);
  // A slope is metres per metre and has no unit to convert, so the factor 1.0 leaves only the
  // ramp.
  grad[0] = scaled(g[0], 1.0);
  grad[1] = scaled(g[1], 1.0);
  const swd::HosmVec3 v = m.field->velocity(qx, qy, 0.0f);
  for (int i = 0; i < 3; ++i) vel[i] = scaled(v[i], m.velocity_scale);
}

void inc_elevation_gradient_hosm(float x, float y, float grad[2]) {
  const HosmWaveModel& m = model();
  const swd::HosmVec3 g =
      m.field->elevation_gradient(static_cast<float>(x * m.L), static_cast<float>(y * m.L));
  grad[0] = scaled(g[0], 1.0);
  grad[1] = scaled(g[1], 1.0);
}

// The result comes before the point in the argument list, as in inc_acceleration_hosm, while the
// combined routines below take the point first.
void inc_velocity_hosm(float vel[3], const float point[3]) {
  const Point q = metres(point);
  const swd::HosmVec3 v = model().field->velocity(q.x, q.y, q.z);
  for (int i = 0; i < 3; ++i) vel[i] = scaled(v[i], model().velocity_scale);
}

void inc_acceleration_hosm(float acc[3], const float point[3]) {
  const Point q = metres(point);
  const swd::HosmVec3 a = model().field->acceleration(q.x, q.y, q.z);
  for (int i = 0; i < 3; ++i) acc[i] = scaled(a[i], model().acceleration_scale);
}

float inc_dphidt_hosm(const float point[3]) {
  const Point q = metres(point);
  return scaled(model().field->potential_dt(q.x, q.y, q.z), model().dphidt_scale);
}

// Both calls convert the point and evaluate the field on their own, and each applies the ramp to
// its own result.
void inc_dphidt_velocity_hosm(const float point[3], float& dphidt, float vel[3]) {
  dphidt = inc_dphidt_hosm(point);
  inc_velocity_hosm(vel, point);
}

// The terms are summed in double without scaled(), so the ramp enters once. With phit = -0.02, eta
// = 0.03 and a ramp of 0.5 the result is 0.005.
float inc_dynfs_term_hosm(const float point[3]) {
  const HosmWaveModel& m = model();
  const Point q = metres(point);
  const double phit = m.field->potential_dt(q.x, q.y, q.z) * m.dphidt_scale;
  const double eta = m.field->elevation(q.x, q.y) * m.elevation_scale;
  return static_cast<float>(m.ramp * (phit + eta));
}

void inc_vel_acc_hosm(const float point[3], float vel[3], float acc[3]) {
  inc_velocity_hosm(vel, point);
  inc_acceleration_hosm(acc, point);
}

// The elevation belongs to the point's x and y, while velocity and acceleration are taken at its
// own z, even when that lies above the elevation.
void inc_elev_vel_acc_hosm(const float point[3], float& eta, float vel[3], float acc[3]) {
  eta = inc_elevation_hosm(point);
  inc_vel_acc_hosm(point, vel, acc);
}

}  // namespace tavik::waves
