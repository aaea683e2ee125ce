/*
 * Sums linear wave components into elevation, slopes, velocity, acceleration, d(phi)/dt and
 * pressure at a point, in units where g = 1. The public routines choose the full wave or its part
 * symmetric or antisymmetric in y and pass it to the shared sums. These load four components at a
 * time, form their phase terms and depth functions, and add the lanes at the end. WAVE_Z and
 * SEA_DEPTH are read from the global solver input at each evaluation, so they must be set before
 * the first call.
 */
#include "solve/waves/incident_kinematics.hpp"

#include <immintrin.h>
#include <omp.h>
#include <sleef.h>

#include <algorithm>
#include <cmath>

#include "input/tavik_inp.hpp"

namespace tavik::solve {
namespace {

// Four single-precision values with SLEEF's 1.0-ULP sine, cosine and
// exponential: the component sums take four components at a time.
struct F4 {
  __m128 v;
};
F4 operator+(F4 a, F4 b) {
  return {_mm_add_ps(a.v, b.v)};
}
F4 operator-(F4 a, F4 b) {
  return {_mm_sub_ps(a.v, b.v)};
}
F4 operator*(F4 a, F4 b) {
  return {_mm_mul_ps(a.v, b.v)};
}
F4 operator/(F4 a, F4 b) {
  return {_mm_div_ps(a.v, b.v)};
}
F4 operator-(F4 a) {
  return {_mm_sub_ps(_mm_setzero_ps(), a.v)};
}
F4& operator+=(F4& a, F4 b) {
  return a = a + b;
}
F4& operator-=(F4& a, F4 b) {
  return a = a - b;
}
F4 splat(float a) {
  return {_mm_set1_ps(a)};
}
F4 vexp(F4 a) {
  return {Sleef_expf4_u10(a.v)};
}
// SLEEF returns the sine in x and the cosine in y.
void vsincos(F4 a, F4& s, F4& c) {
  const Sleef___m128_2 r = Sleef_sincosf4_u10(a.v);
  s = {r.x}, c = {r.y};
}
// The four lanes added pairwise.
float total(F4 a) {
  alignas(16) float b[4];
  _mm_store_ps(b, a.v);
  return (b[0] + b[1]) + (b[2] + b[3]);
}

// With WAVE_Z set, points above still water use the values at z = 0, which stops exp(k z) from
// growing there: 0.3 becomes 0, while -2 stays -2.
float limited_z(float z) {
  return input::solver_input_scalars.WAVE_Z ? std::min(z, 0.0f) : z;
}

// Four components i..i+3 of the list; past its end the padding components
// have no amplitude (and k = 1, so every depth function stays finite).
struct Block {
  F4 omega, k, A, phase, beta;
};

// The limit is the end of the caller's range, not of the list, so a thread's last block cannot
// take components of the next chunk. With i = 4 and last = 6, lanes 0 and 1 hold components 4 and
// 5 and the other two stay padding.
Block block_of(const WaveComponents& c, size_t i, size_t last) {
  alignas(16) float w[4] = {0, 0, 0, 0}, k[4] = {1, 1, 1, 1}, A[4] = {0, 0, 0, 0},
                    e[4] = {0, 0, 0, 0}, b[4] = {0, 0, 0, 0};
  for (size_t j = 0; j < 4 && i + j < last; ++j)
    w[j] = c.omega[i + j], k[j] = c.k[i + j], A[j] = c.amplitude[i + j], e[j] = c.phase[i + j],
    b[j] = c.beta[i + j];
  return {{_mm_load_ps(w)}, {_mm_load_ps(k)}, {_mm_load_ps(A)}, {_mm_load_ps(e)}, {_mm_load_ps(b)}};
}

// The depth functions of the block at z.
struct DepthFunctions {
  F4 Fh, Fv, Gh, Gv;  // Ch, Sh, Cc, Sc in finite depth; all exp(k z) in deep water
};

// These are cosh or sinh of k(z + h) over sinh(k h) for the F pair and over cosh(k h) for the G
// pair, with exp(k h) divided out. At k h = 100 cosh itself would overflow a float, while these
// exponents stay at or below zero between bed and surface. At the bed, z = -h, e1 equals e2 and
// both vertical functions vanish.
DepthFunctions depth_functions(F4 k, float z) {
  const float h = input::solver_input_scalars.SEA_DEPTH;
  const F4 e1 = vexp(k * splat(z));
  // A negative depth stands for deep water.
  if (h < 0) return {e1, e1, e1, e1};
  const F4 e2 = vexp(-(k * splat(z)) - splat(2.0f * h) * k), e3 = vexp(-(splat(2.0f * h) * k));
  const F4 one = splat(1.0f), s = e1 + e2, d = e1 - e2;
  return {s / (one - e3), d / (one - e3), s / (one + e3), d / (one + e3)};
}

// The trigonometric terms of a block: the full phase, or its split a + b.
struct Phase {
  F4 cos_beta, sin_beta;
  F4 sin_th, cos_th;  // of theta = a + b
  F4 sin_a, cos_a, sin_b, cos_b;
};

// Fills either the theta terms or the a and b terms; the other set is left uninitialised, so the
// caller's part must agree with split. Only b contains y, which makes cos b even and sin b odd in
// y, and that separates the two parts.
Phase phase_of(const Block& c, float x, float y, float t, bool split) {
  Phase p;
  vsincos(c.beta, p.sin_beta, p.cos_beta);
  if (split) {
    vsincos(c.k * splat(x) * p.cos_beta - c.omega * splat(t) + c.phase, p.sin_a, p.cos_a);
    vsincos(c.k * splat(y) * p.sin_beta, p.sin_b, p.cos_b);
  } else {
    vsincos(c.k * (splat(x) * p.cos_beta + splat(y) * p.sin_beta) - c.omega * splat(t) + c.phase,
            p.sin_th, p.cos_th);
  }
  return p;
}

// A negative count must become 0 before the cast, or it would turn into a huge unsigned length.
size_t count_of(const WaveComponents& c) {
  return static_cast<size_t>(std::max(c.count, 0));
}

// d(phi)/dt and velocity of the selected part (0 full, 1 symmetric, 2
// antisymmetric), summed over components [first, last).
struct Kinematics {
  float phi_t = 0, u = 0, v = 0, w = 0;
};

// Parts 1 and 2 come from expanding cos(a + b) and sin(a + b), so together they give part 0 up to
// rounding. A sign changed in one branch must be matched in the others.
Kinematics part_sums(int part, const WaveComponents& c, size_t first, size_t last, float x, float y,
                     float z, float t) {
  F4 phi_t = splat(0), u = splat(0), v = splat(0), w = splat(0);
  for (size_t i = first; i < last; i += 4) {
    const Block b = block_of(c, i, last);
    const Phase p = phase_of(b, x, y, t, part != 0);
    const DepthFunctions d = depth_functions(b.k, z);
    const F4 A = b.A, wA = b.omega * b.A;
    if (part == 0) {
      phi_t -= A * d.Gh * p.cos_th;
      u += wA * d.Fh * p.cos_beta * p.cos_th;
      v += wA * d.Fh * p.sin_beta * p.cos_th;
      w += wA * d.Fv * p.sin_th;
    } else if (part == 1) {
      phi_t -= A * d.Gh * p.cos_a * p.cos_b;
      u += wA * d.Fh * p.cos_beta * p.cos_a * p.cos_b;
      // The y-derivative of a potential even in y is odd, so v carries sin b here and is zero on y
      // = 0.
      v -= wA * d.Fh * p.sin_beta * p.sin_a * p.sin_b;
      w += wA * d.Fv * p.sin_a * p.cos_b;
    } else {
      phi_t += A * d.Gh * p.sin_a * p.sin_b;
      u -= wA * d.Fh * p.cos_beta * p.sin_a * p.sin_b;
      v += wA * d.Fh * p.sin_beta * p.cos_a * p.cos_b;
      w += wA * d.Fv * p.cos_a * p.sin_b;
    }
  }
  return {total(phi_t), total(u), total(v), total(w)};
}

// The finite-depth split parts of a long list: each thread sums a contiguous
// chunk into its own sums, which are then added in thread order, so that a
// run gives the same bits every time on a thread count.
Kinematics parallel_part_sums(int part, const WaveComponents& c, float x, float y, float z,
                              float t) {
  const size_t n = count_of(c);
  // Short lists, and calls made from inside a parallel region, are summed on the calling thread,
  // so no nested team is started.
  if (c.count < parallel_component_count || omp_in_parallel())
    return part_sums(part, c, 0, n, x, y, z, t);
  // The team may be smaller than this upper bound; unused entries stay zero and add nothing.
  std::vector<Kinematics> chunk_sums(static_cast<size_t>(omp_get_max_threads()));
#pragma omp parallel
  {
    const size_t threads = static_cast<size_t>(omp_get_num_threads());
    const size_t me = static_cast<size_t>(omp_get_thread_num());
    // Rounded up so that the chunks cover the list: 10 components on 4 threads give 3, 3, 3 and 1.
    // With 5 components the fourth thread would start at 6, and the clamp to 5 leaves it an empty
    // range.
    const size_t chunk = (n + threads - 1) / threads;
    const size_t first = std::min(n, me * chunk), last = std::min(n, first + chunk);
    chunk_sums[me] = part_sums(part, c, first, last, x, y, z, t);
  }
  Kinematics total_sums;
  for (const Kinematics& mine : chunk_sums) {
    total_sums.phi_t += mine.phi_t;
    total_sums.u += mine.u;
    total_sums.v += mine.v;
    total_sums.w += mine.w;
  }
  return total_sums;
}

// The z limit is applied here for both paths. Only the split parts in finite depth can go to the
// threads; the full wave and deep water are summed serially.
Kinematics kinematics(int part, const WaveComponents& c, float x, float y, float z, float t) {
  const float zl = limited_z(z);
  if (c.count <= 0) return {};
  if (part != 0 && input::solver_input_scalars.SEA_DEPTH >= 0)
    return parallel_part_sums(part, c, x, y, zl, t);
  return part_sums(part, c, 0, count_of(c), x, y, zl, t);
}

// Elevation of the selected part (0 full, 1 symmetric, 2 antisymmetric).
float elevation(int part, const WaveComponents& c, float x, float y, float t) {
  F4 eta = splat(0);
  const size_t n = count_of(c);
  for (size_t i = 0; i < n; i += 4) {
    const Block b = block_of(c, i, n);
    const Phase p = phase_of(b, x, y, t, part != 0);
    if (part == 0)
      eta += b.A * p.cos_th;
    else if (part == 1)
      eta += b.A * p.cos_a * p.cos_b;
    else
      eta -= b.A * p.sin_a * p.sin_b;
  }
  return total(eta);
}

}  // namespace

float INCETA(float x, float y, const WaveComponents& waves, float t) {
  return elevation(0, waves, x, y, t);
}

// An isym of 0 asks for the full wave; other values give the symmetric part, and INCETAA gives the
// rest.
void INCETAS(int32_t isym, float x, float y, float t, const WaveComponents& waves, float& eta) {
  eta = elevation(isym == 0 ? 0 : 1, waves, x, y, t);
}

void INCETAA(float x, float y, float t, const WaveComponents& waves, float& eta) {
  eta = elevation(2, waves, x, y, t);
}

void INCVELS(int32_t isym, float x, float y, float z, float t, const WaveComponents& waves,
             float& u, float& v, float& w) {
  const Kinematics s = kinematics(isym == 0 ? 0 : 1, waves, x, y, z, t);
  u = s.u, v = s.v, w = s.w;
}

void INCVELA(float x, float y, float z, float t, const WaveComponents& waves, float& u, float& v,
             float& w) {
  const Kinematics s = kinematics(2, waves, x, y, z, t);
  u = s.u, v = s.v, w = s.w;
}

void INCVELPT(float x, float y, float z, float t, const WaveComponents& waves, float& eta, float& u,
              float& v, float& w) {
  eta = elevation(0, waves, x, y, t);
  INCVELS(0, x, y, z, t, waves, u, v, w);
}

// This is the local time derivative of the velocity, without convective terms. It uses omega^2 = k
// tanh(k h) with g = 1, which turns omega^2 times an F function into k times the matching G
// function, so the components must satisfy that dispersion relation.
void INCACC(float x, float y, float z, float t, const WaveComponents& waves, float& ax, float& ay,
            float& az) {
  const float zl = limited_z(z);
  F4 sx = splat(0), sy = splat(0), sz = splat(0);
  const size_t n = count_of(waves);
  for (size_t i = 0; i < n; i += 4) {
    const Block b = block_of(waves, i, n);
    const Phase p = phase_of(b, x, y, t, false);
    const DepthFunctions d = depth_functions(b.k, zl);
    const F4 kA = b.k * b.A;
    sx += kA * d.Gh * p.cos_beta * p.sin_th;
    sy += kA * d.Gh * p.sin_beta * p.sin_th;
    sz -= kA * d.Gv * p.cos_th;
  }
  ax = total(sx), ay = total(sy), az = total(sz);
}

void INCKINPT(const float p[3], float t, float& phi_t, float q[3], const WaveComponents& waves) {
  const Kinematics s = kinematics(0, waves, p[0], p[1], p[2], t);
  phi_t = s.phi_t;
  q[0] = s.u, q[1] = s.v, q[2] = s.w;
}

// Gives the vector's components in axes turned by alpha: (1, 0) with a quarter turn becomes (0,
// -1). Both inputs are copied first because r[0] is overwritten before r[1] is computed.
void ROTXY(float r[2], float alpha) {
  const float c = std::cos(alpha), s = std::sin(alpha);
  const float r1 = r[0], r2 = r[1];
  r[0] = r1 * c + r2 * s;
  r[1] = r2 * c - r1 * s;
}

void INCPL(int32_t isym, float x, float y, float z, float t, const WaveComponents& waves,
           float& phi_t, float& u, float& v, float& w) {
  const Kinematics s = kinematics(isym == 0 ? 0 : 1, waves, x, y, z, t);
  phi_t = s.phi_t, u = s.u, v = s.v, w = s.w;
}

void INCPLA(float x, float y, float z, float t, const WaveComponents& waves, float& phi_t, float& u,
            float& v, float& w) {
  const Kinematics s = kinematics(2, waves, x, y, z, t);
  phi_t = s.phi_t, u = s.u, v = s.v, w = s.w;
}

// With isym 0, G1 and G2 are the full x and y slopes and G3 and G4 stay zero. Otherwise G1 and G2
// are the slopes of the symmetric part and G3 and G4 those of the antisymmetric part. The output
// spans need at least m entries.
void GRADETA(int32_t isym, int32_t m, std::span<const float> points, float t,
             const WaveComponents& waves, std::span<float> G1, std::span<float> G2,
             std::span<float> G3, std::span<float> G4) {
  for (int32_t j = 0; j < m; ++j) G1[j] = G2[j] = G3[j] = G4[j] = 0.0f;
  if (m <= 0) return;
  const size_t n = count_of(waves);
#pragma omp parallel for schedule(static)
  // Each point is summed by one thread into its own entries, so the results do not depend on the
  // thread count.
  for (int32_t j = 0; j < m; ++j) {
    // Points are stored as triples, and the third value is not used.
    const float x = points[3 * static_cast<size_t>(j)], y = points[3 * static_cast<size_t>(j) + 1];
    F4 g1 = splat(0), g2 = splat(0), g3 = splat(0), g4 = splat(0);
    for (size_t i = 0; i < n; i += 4) {
      const Block b = block_of(waves, i, n);
      const Phase p = phase_of(b, x, y, t, isym != 0);
      const F4 kA = b.k * b.A;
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
    G1[j] = total(g1), G2[j] = total(g2), G3[j] = total(g3), G4[j] = total(g4);
  }
}

// Pressure per unit density from Bernoulli's equation without the hydrostatic term -z. With phi_t
// = -0.1, u = 0.2 and no other velocity it is 0.1 - 0.02 = 0.08.
void INCPRESPT(float x, float y, float z, float t, const WaveComponents& waves, float& p) {
  const Kinematics s = kinematics(0, waves, x, y, z, t);
  // The test for an empty list returns +0, where the formula would give -0.
  p = waves.count <= 0 ? 0.0f : -s.phi_t - 0.5f * (s.u * s.u + s.v * s.v + s.w * s.w);
}

}  // namespace tavik::solve
