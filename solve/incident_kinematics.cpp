#include "solve/incident_kinematics.hpp"

#include <algorithm>
#include <cmath>

#include <omp.h>

#include "input/tavik_inp.hpp"

namespace tavik::solve {
namespace {

float limited_z(float z) { return input::solver_input_scalars.WAVE_Z ? std::min(z, 0.0f) : z; }

// The depth functions of one component at z.
struct DepthFunctions {
  float Fh, Fv, Gh, Gv;  // Ch, Sh, Cc, Sc in finite depth; all exp(k z) in deep water
};

DepthFunctions depth_functions(float k, float z) {
  const float h = input::solver_input_scalars.SEA_DEPTH;
  const float e1 = std::exp(k * z);
  if (h < 0) return {e1, e1, e1, e1};
  const float e2 = std::exp(-k * z - 2.0f * h * k), e3 = std::exp(-2.0f * h * k);
  const float s = e1 + e2, d = e1 - e2;
  return {s / (1.0f - e3), d / (1.0f - e3), s / (1.0f + e3), d / (1.0f + e3)};
}

// One component's trigonometric terms: the full phase, or its split a + b.
struct Phase {
  float cos_beta, sin_beta;
  float sin_th, cos_th;  // of theta = a + b
  float sin_a, cos_a, sin_b, cos_b;
};

Phase phase_of(const WaveComponents& c, size_t i, float x, float y, float t, bool split) {
  Phase p;
  p.cos_beta = std::cos(c.beta[i]);
  p.sin_beta = std::sin(c.beta[i]);
  const float k = c.k[i];
  if (split) {
    const float a = k * x * p.cos_beta - c.omega[i] * t + c.phase[i];
    const float b = k * y * p.sin_beta;
    p.sin_a = std::sin(a), p.cos_a = std::cos(a), p.sin_b = std::sin(b), p.cos_b = std::cos(b);
  } else {
    const float th = k * (x * p.cos_beta + y * p.sin_beta) - c.omega[i] * t + c.phase[i];
    p.sin_th = std::sin(th), p.cos_th = std::cos(th);
  }
  return p;
}

size_t count_of(const WaveComponents& c) { return static_cast<size_t>(std::max(c.count, 0)); }

// d(phi)/dt and velocity of the selected part (0 full, 1 symmetric, 2
// antisymmetric), summed over components [first, last).
struct Kinematics {
  float phi_t = 0, u = 0, v = 0, w = 0;
};

Kinematics part_sums(int part, const WaveComponents& c, size_t first, size_t last, float x, float y, float z,
                     float t) {
  Kinematics s;
  for (size_t i = first; i < last; ++i) {
    const Phase p = phase_of(c, i, x, y, t, part != 0);
    const DepthFunctions d = depth_functions(c.k[i], z);
    const float A = c.amplitude[i], wA = c.omega[i] * A;
    if (part == 0) {
      s.phi_t -= A * d.Gh * p.cos_th;
      s.u += wA * d.Fh * p.cos_beta * p.cos_th;
      s.v += wA * d.Fh * p.sin_beta * p.cos_th;
      s.w += wA * d.Fv * p.sin_th;
    } else if (part == 1) {
      s.phi_t -= A * d.Gh * p.cos_a * p.cos_b;
      s.u += wA * d.Fh * p.cos_beta * p.cos_a * p.cos_b;
      s.v -= wA * d.Fh * p.sin_beta * p.sin_a * p.sin_b;
      s.w += wA * d.Fv * p.sin_a * p.cos_b;
    } else {
      s.phi_t += A * d.Gh * p.sin_a * p.sin_b;
      s.u -= wA * d.Fh * p.cos_beta * p.sin_a * p.sin_b;
      s.v += wA * d.Fh * p.sin_beta * p.cos_a * p.cos_b;
      s.w += wA * d.Fv * p.cos_a * p.sin_b;
    }
  }
  return s;
}

// The finite-depth split parts of a long list: each thread sums a contiguous
// chunk into its own sums, then adds them to the shared ones one at a time.
Kinematics parallel_part_sums(int part, const WaveComponents& c, float x, float y, float z, float t) {
  const size_t n = count_of(c);
  if (c.count < parallel_component_count || omp_in_parallel()) return part_sums(part, c, 0, n, x, y, z, t);
  Kinematics total;
#pragma omp parallel
  {
    const size_t threads = static_cast<size_t>(omp_get_num_threads());
    const size_t me = static_cast<size_t>(omp_get_thread_num());
    const size_t chunk = (n + threads - 1) / threads;
    const size_t first = std::min(n, me * chunk), last = std::min(n, first + chunk);
    const Kinematics mine = part_sums(part, c, first, last, x, y, z, t);
#pragma omp critical(tavik_incident_component_sums)
    {
      total.phi_t += mine.phi_t;
      total.u += mine.u;
      total.v += mine.v;
      total.w += mine.w;
    }
  }
  return total;
}

Kinematics kinematics(int part, const WaveComponents& c, float x, float y, float z, float t) {
  const float zl = limited_z(z);
  if (c.count <= 0) return {};
  if (part != 0 && input::solver_input_scalars.SEA_DEPTH >= 0) return parallel_part_sums(part, c, x, y, zl, t);
  return part_sums(part, c, 0, count_of(c), x, y, zl, t);
}

// Elevation of the selected part (0 full, 1 symmetric, 2 antisymmetric).
float elevation(int part, const WaveComponents& c, float x, float y, float t) {
  float eta = 0.0f;
  for (size_t i = 0; i < count_of(c); ++i) {
    const Phase p = phase_of(c, i, x, y, t, part != 0);
    const float A = c.amplitude[i];
    if (part == 0) eta += A * p.cos_th;
    else if (part == 1) eta += A * p.cos_a * p.cos_b;
    else eta -= A * p.sin_a * p.sin_b;
  }
  return eta;
}

}  // namespace

float INCETA(float x, float y, const WaveComponents& waves, float t) { return elevation(0, waves, x, y, t); }

void INCETAS(int32_t isym, float x, float y, float t, const WaveComponents& waves, float& eta) {
  eta = elevation(isym == 0 ? 0 : 1, waves, x, y, t);
}

void INCETAA(float x, float y, float t, const WaveComponents& waves, float& eta) {
  eta = elevation(2, waves, x, y, t);
}

void INCVELS(int32_t isym, float x, float y, float z, float t, const WaveComponents& waves, float& u, float& v,
             float& w) {
  const Kinematics s = kinematics(isym == 0 ? 0 : 1, waves, x, y, z, t);
  u = s.u, v = s.v, w = s.w;
}

void INCVELA(float x, float y, float z, float t, const WaveComponents& waves, float& u, float& v, float& w) {
  const Kinematics s = kinematics(2, waves, x, y, z, t);
  u = s.u, v = s.v, w = s.w;
}

void INCVELPT(float x, float y, float z, float t, const WaveComponents& waves, float& eta, float& u, float& v,
              float& w) {
  eta = elevation(0, waves, x, y, t);
  INCVELS(0, x, y, z, t, waves, u, v, w);
}

void INCACC(float x, float y, float z, float t, const WaveComponents& waves, float& ax, float& ay, float& az) {
  ax = ay = az = 0.0f;
  const float zl = limited_z(z);
  for (size_t i = 0; i < count_of(waves); ++i) {
    const Phase p = phase_of(waves, i, x, y, t, false);
    const DepthFunctions d = depth_functions(waves.k[i], zl);
    const float kA = waves.k[i] * waves.amplitude[i];
    ax += kA * d.Gh * p.cos_beta * p.sin_th;
    ay += kA * d.Gh * p.sin_beta * p.sin_th;
    az -= kA * d.Gv * p.cos_th;
  }
}

void INCKINPT(const float p[3], float t, float& phi_t, float q[3], const WaveComponents& waves) {
  const Kinematics s = kinematics(0, waves, p[0], p[1], p[2], t);
  phi_t = s.phi_t;
  q[0] = s.u, q[1] = s.v, q[2] = s.w;
}

void ROTXY(float r[2], float alpha) {
  const float c = std::cos(alpha), s = std::sin(alpha);
  const float r1 = r[0], r2 = r[1];
  r[0] = r1 * c + r2 * s;
  r[1] = r2 * c - r1 * s;
}

void INCPL(int32_t isym, float x, float y, float z, float t, const WaveComponents& waves, float& phi_t, float& u,
           float& v, float& w) {
  const Kinematics s = kinematics(isym == 0 ? 0 : 1, waves, x, y, z, t);
  phi_t = s.phi_t, u = s.u, v = s.v, w = s.w;
}

void INCPLA(float x, float y, float z, float t, const WaveComponents& waves, float& phi_t, float& u, float& v,
            float& w) {
  const Kinematics s = kinematics(2, waves, x, y, z, t);
  phi_t = s.phi_t, u = s.u, v = s.v, w = s.w;
}

void GRADETA(int32_t isym, int32_t m, std::span<const float> points, float t, const WaveComponents& waves,
             std::span<float> G1, std::span<float> G2, std::span<float> G3, std::span<float> G4) {
  for (int32_t j = 0; j < m; ++j) G1[j] = G2[j] = G3[j] = G4[j] = 0.0f;
  if (m <= 0) return;
  const size_t n = count_of(waves);
#pragma omp parallel for schedule(static)
  for (int32_t j = 0; j < m; ++j) {
    const float x = points[3 * static_cast<size_t>(j)], y = points[3 * static_cast<size_t>(j) + 1];
    float g1 = 0, g2 = 0, g3 = 0, g4 = 0;
    for (size_t i = 0; i < n; ++i) {
      const Phase p = phase_of(waves, i, x, y, t, isym != 0);
      const float kA = waves.k[i] * waves.amplitude[i];
      if (isym == 0) {
        g1 -= kA * p.cos_beta * p.sin_th;
        g2 -= kA * p.sin_beta * p.sin_th;
      } else {
        g1 -= kA * p.cos_beta * p.sin_a * p.cos_b;
        g2 -= kA * p.sin_beta * p.cos_a * p.sin_b;
        g3 -= kA * p.cos_beta * p.cos_a * p.sin_b;
        g4 -= kA * p.sin_beta * p.sin_a * p.cos_b;
      }
    }
    G1[j] = g1, G2[j] = g2, G3[j] = g3, G4[j] = g4;
  }
}

void INCPRESPT(float x, float y, float z, float t, const WaveComponents& waves, float& p) {
  const Kinematics s = kinematics(0, waves, x, y, z, t);
  p = waves.count <= 0 ? 0.0f : -s.phi_t - 0.5f * (s.u * s.u + s.v * s.v + s.w * s.w);
}

}  // namespace tavik::solve
