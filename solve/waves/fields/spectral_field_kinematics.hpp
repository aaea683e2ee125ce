#pragma once
// The incident kinematics of a wave field held as an object in metres and
// seconds (the SWD and HOSM fields): the solver's non-dimensional point is
// taken to metres, the field evaluated there, and each quantity scaled back
// to solver units and multiplied by the ramp. One set of routines for every
// model record that holds `field`, `L`, `ramp` and the scale factors.

#include <cmath>
#include <cstdint>

namespace tavik::waves::field_kinematics {

struct Metres {
  float x, y, z;
};

template <class Model>
Metres metres(const Model& m, const float p[3]) {
  return {static_cast<float>(p[0] * m.L), static_cast<float>(p[1] * m.L),
          static_cast<float>(p[2] * m.L)};
}

template <class Model>
float scaled(const Model& m, double value, double scale) {
  return static_cast<float>(value * scale * m.ramp);
}

// The half-cosine ramp over ramp_duration when ramp_switch is 1.
template <class Model>
void ramp(Model& m, int32_t ramp_switch, float t, float ramp_duration) {
  constexpr float pi = 3.1415927f;
  m.ramp = ramp_switch == 1 && t < ramp_duration ? (1.0f - std::cos(pi * t / ramp_duration)) / 2.0f
                                                 : 1.0f;
}

template <class Model>
float potential(const Model& m, const float p[3]) {
  const Metres q = metres(m, p);
  return scaled(m, m.field->potential(q.x, q.y, q.z), m.potential_scale);
}

template <class Model>
float elevation(const Model& m, const float p[3]) {
  const Metres q = metres(m, p);
  return scaled(m, m.field->elevation(q.x, q.y), m.elevation_scale);
}

template <class Model>
void elevation_gradient(const Model& m, float x, float y, float grad[2]) {
  const auto g =
      m.field->elevation_gradient(static_cast<float>(x * m.L), static_cast<float>(y * m.L));
  grad[0] = scaled(m, g[0], 1.0);
  grad[1] = scaled(m, g[1], 1.0);
}

template <class Model>
void velocity(const Model& m, float vel[3], const float p[3]) {
  const Metres q = metres(m, p);
  const auto v = m.field->velocity(q.x, q.y, q.z);
  for (int i = 0; i < 3; ++i) vel[i] = scaled(m, v[i], m.velocity_scale);
}

// The elevation, its gradient and the velocity at the still-water level.
template <class Model>
void elevation_gradient_velocity(const Model& m, float x, float y, float& eta, float grad[2],
                                 float vel[3]) {
  const float p[3] = {x, y, 0.0f};
  eta = elevation(m, p);
  elevation_gradient(m, x, y, grad);
  velocity(m, vel, p);
}

// The local acceleration; `get` evaluates it on the field (the two field
// families name it apart).
template <class Model, class Get>
void acceleration(const Model& m, float acc[3], const float p[3], Get&& get) {
  const Metres q = metres(m, p);
  const auto a = get(*m.field, q.x, q.y, q.z);
  for (int i = 0; i < 3; ++i) acc[i] = scaled(m, a[i], m.acceleration_scale);
}

template <class Model>
float dphidt(const Model& m, const float p[3]) {
  const Metres q = metres(m, p);
  return scaled(m, m.field->potential_dt(q.x, q.y, q.z), m.dphidt_scale);
}

// The dynamic free-surface term d(phi)/dt + eta, ramped once.
template <class Model>
float dynfs_term(const Model& m, const float p[3]) {
  const Metres q = metres(m, p);
  const double phit = m.field->potential_dt(q.x, q.y, q.z) * m.dphidt_scale;
  const double eta = m.field->elevation(q.x, q.y) * m.elevation_scale;
  return static_cast<float>(m.ramp * (phit + eta));
}

}  // namespace tavik::waves::field_kinematics
