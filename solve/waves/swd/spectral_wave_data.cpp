/*
 * Holds the parts of a wave field that do not depend on its shape class: derived and batch
 * evaluation, lookup of values by key, and small numeric helpers. Evaluation goes through the
 * object's own velocity, elevation and similar methods. The getters compare keys with swd_key_is,
 * and get_logical and get_chr record an unknown key on the object's error state before returning a
 * fallback.
 */
#include "solve/waves/swd/spectral_wave_data.hpp"

#include <cfloat>
#include <cmath>
#include <limits>

#include "runtime/text.hpp"

namespace tavik::waves::swd {

// Adds the convective part (u . grad) u to the local acceleration. The velocity gradient is
// symmetric, so six values xx, xy, xz, yy, yz, zz are enough and g[1], g[2] and g[4] each serve
// two rows. With u = (2, 0, 0) and g[0] = 0.5 the first component grows by 1.
Vec3 SPECTRAL_WAVE_DATA::particle_acceleration(float x, float y, float z) const {
  const Vec3 a = local_acceleration(x, y, z);
  const Vec3 u = velocity(x, y, z);
  const Vec6 g = velocity_gradient(x, y, z);
  const double u1 = u[0], u2 = u[1], u3 = u[2];
  return {static_cast<float>(a[0] + u1 * g[0] + u2 * g[1] + u3 * g[2]),
          static_cast<float>(a[1] + u1 * g[1] + u2 * g[3] + u3 * g[4]),
          static_cast<float>(a[2] + u1 * g[2] + u2 * g[4] + u3 * g[5])};
}

void SPECTRAL_WAVE_DATA::evaluate_points(int32_t n, const float* x, const float* y, const float* z,
                                         const SwdBatch& o) const {
  for (int32_t i = 0; i < n; ++i) {
    // A null z puts all points at z = 0. Output arrays left null are skipped and their quantity is
    // not computed; the others need room for n entries.
    const float a = x[i], b = y[i], c = z != nullptr ? z[i] : 0.0f;
    if (o.potential) o.potential[i] = potential(a, b, c);
    if (o.stream_function) o.stream_function[i] = stream_function(a, b, c);
    if (o.potential_dt) o.potential_dt[i] = potential_dt(a, b, c);
    if (o.velocity) o.velocity[i] = velocity(a, b, c);
    if (o.velocity_gradient) o.velocity_gradient[i] = velocity_gradient(a, b, c);
    if (o.local_acceleration) o.local_acceleration[i] = local_acceleration(a, b, c);
    if (o.elevation) o.elevation[i] = elevation(a, b);
    if (o.elevation_dt) o.elevation_dt[i] = elevation_dt(a, b);
    if (o.elevation_gradient) o.elevation_gradient[i] = elevation_gradient(a, b);
    if (o.elevation_hessian) o.elevation_hessian[i] = elevation_hessian(a, b);
    if (o.pressure) o.pressure[i] = pressure(a, b, c);
  }
}

bool SPECTRAL_WAVE_DATA::get_logical(std::string_view key) {
  if (swd_key_is(key, "dc_bias")) return dc_bias;
  swd_unknown_key(*this, "get_logical", key);
  return false;
}

std::string SPECTRAL_WAVE_DATA::get_chr(std::string_view key) {
  const auto is = [&](std::string_view k) { return swd_key_is(key, k); };
  if (is("file") || is("file_swd")) return rt::fixed(file, 200);
  if (is("version")) return "1.0.0-rc1";
  if (is("class")) return class_name();
  if (is("prog")) return rt::fixed(prog, 30);
  if (is("date")) return rt::fixed(date, 20);
  if (is("cid")) return cid.value_or("");
  swd_unknown_key(*this, "get_chr", key);
  return "unknown name specified";
}

// Returns false for a key it does not know, leaving v untouched and recording no error, so a
// caller can still try keys of its own.
bool SPECTRAL_WAVE_DATA::common_int_key(std::string_view key, int32_t& v) const {
  const auto is = [&](std::string_view k) { return swd_key_is(key, k); };
  if (is("fmt"))
    v = fmt;
  else if (is("shp"))
    v = shp;
  else if (is("amp"))
    v = amp;
  else if (is("nid"))
    v = cid ? static_cast<int32_t>(cid->size()) : 0;
  else if (is("nstrip"))
    v = nstrip;
  else if (is("nsteps"))
    v = nsteps;
  else if (is("order"))
    v = order;
  else if (is("norder"))
    v = norder;
  else if (is("impl"))
    v = 1;
  else
    return false;
  return true;
}

bool SPECTRAL_WAVE_DATA::common_real_key(std::string_view key, float& v) const {
  const auto is = [&](std::string_view k) { return swd_key_is(key, k); };
  if (is("t0"))
    v = static_cast<float>(t0);
  else if (is("x0"))
    v = static_cast<float>(x0);
  else if (is("y0"))
    v = static_cast<float>(y0);
  else if (is("beta"))
    v = swd_heading_degrees(cbeta, sbeta);
  else if (is("rho"))
    v = static_cast<float>(rho);
  else if (is("magic"))
    v = 37.0221f;
  else if (is("grav"))
    v = static_cast<float>(grav);
  else if (is("lscale"))
    v = static_cast<float>(lscale);
  else if (is("tmax"))
    v = static_cast<float>(tmax);
  else
    return false;
  return true;
}

// Ten times the spacing of float32 numbers at t, so the tolerance grows with time. For t = 100, e
// is 7, the spacing is 2^-17 and the result about 7.6e-5. Zero has no exponent to use and takes
// the smallest normal float instead.
double swd_time_eps(float t) {
  const float a = std::fabs(t);
  if (a == 0.0f) return 10.0 * static_cast<double>(FLT_MIN);
  int e = 0;
  (void)std::frexp(a, &e);  // a = m * 2^e with 0.5 <= m < 1
  return 10.0 * std::ldexp(1.0, e - 1 - 23);
}

// Trailing blanks in key are ignored, but case matters.
bool swd_key_is(std::string_view key, std::string_view known) {
  return rt::trim_right(key) == known;
}

// atan2 gives -180 to 180 degrees, and negative angles are moved up by a full turn: -90 becomes
// 270.
float swd_heading_degrees(double cbeta, double sbeta) {
  const float h = static_cast<float>(std::atan2(sbeta, cbeta) * 180.0 / 3.141592653589793);
  return h < 0.0f ? h + 360.0f : h;
}

// Infinity for k = 0 avoids a division by zero for the constant component.
float swd_wave_length(double k) {
  return k > 0.0 ? static_cast<float>(6.283185307179586 / k)
                 : std::numeric_limits<float>::infinity();
}

// Needs a mutable object because it stores the error, which is why the getters calling it are not
// const.
void swd_unknown_key(SPECTRAL_WAVE_DATA& self, std::string_view operation, std::string_view key) {
  std::string line = "For this shape class (shp=" + swd_int(self.shp) + ") the key \"" +
                     std::string(rt::trim_right(key)) + "\" is unknown.";
  line = rt::fixed(line, 250);
  self.error.swd_error_set(self.class_name() + "::" + std::string(operation), 1004, {line});
}

}  // namespace tavik::waves::swd
