#include "solve/waves/swd/spectral_wave_data.hpp"

#include <cfloat>
#include <cmath>

#include "runtime/text.hpp"

namespace tavik::waves::swd {

Vec3 SPECTRAL_WAVE_DATA::particle_acceleration(float x, float y, float z) const {
  const Vec3 a = local_acceleration(x, y, z);
  const Vec3 u = velocity(x, y, z);
  const Vec6 g = velocity_gradient(x, y, z);
  const double u1 = u[0], u2 = u[1], u3 = u[2];
  return {static_cast<float>(a[0] + u1 * g[0] + u2 * g[1] + u3 * g[2]),
          static_cast<float>(a[1] + u1 * g[1] + u2 * g[3] + u3 * g[4]),
          static_cast<float>(a[2] + u1 * g[2] + u2 * g[4] + u3 * g[5])};
}

double swd_time_eps(float t) {
  const float a = std::fabs(t);
  if (a == 0.0f) return 10.0 * static_cast<double>(FLT_MIN);
  int e = 0;
  (void)std::frexp(a, &e);  // a = m * 2^e with 0.5 <= m < 1
  return 10.0 * std::ldexp(1.0, e - 1 - 23);
}

bool swd_key_is(std::string_view key, std::string_view known) {
  return rt::trim_right(key) == known;
}

float swd_heading_degrees(double cbeta, double sbeta) {
  const float h = static_cast<float>(std::atan2(sbeta, cbeta) * 180.0 / 3.141592653589793);
  return h < 0.0f ? h + 360.0f : h;
}

void swd_unknown_key(SPECTRAL_WAVE_DATA& self, std::string_view operation, std::string_view key) {
  std::string line = "For this shape class (shp=" + swd_int(self.shp) + ") the key \"" +
                     std::string(rt::trim_right(key)) + "\" is unknown.";
  line = rt::fixed(line, 250);
  self.error.swd_error_set(self.class_name() + "::" + std::string(operation), 1004, {line});
}

}  // namespace tavik::waves::swd
