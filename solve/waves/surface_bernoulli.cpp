#include "solve/waves/surface_bernoulli.hpp"

namespace tavik::waves {

float surface_bernoulli_mean(const WaveModel& w, const SurfaceSpan& a, int32_t cross_points,
                             double cross_length, float t) {
  const float ca = a.axis[0], sa = a.axis[1];
  double sum = 0.0;
  for (int32_t n = 0; n < cross_points; ++n) {
    const double u = cross_length * n / cross_points;
    for (int32_t m = 0; m < a.points; ++m) {
      const double s = a.length * m / a.points;
      float p[3] = {static_cast<float>(s * ca - u * sa), static_cast<float>(s * sa + u * ca), 0.0f};
      p[2] = w.elevation(p, t);
      float phi_t = 0.0f, v[3] = {0, 0, 0};
      w.dphidt_velocity(p, t, phi_t, v);
      sum += static_cast<double>(phi_t) + 0.5 * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) + p[2];
    }
  }
  return static_cast<float>(sum / (static_cast<double>(a.points) * cross_points));
}

float steady_wave_bernoulli(const WaveModel& m, float k, float cb, float sb, float t) {
  if (!(k > 0.0f)) return 0.0f;
  const SurfaceSpan along{{cb, sb}, 2.0 * 3.14159265358979 / k, 72};
  return surface_bernoulli_mean(m, along, 1, 0.0, t);
}

}  // namespace tavik::waves
