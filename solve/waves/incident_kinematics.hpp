#pragma once
// Incident-wave kernels: sums over a list of linear (Airy) wave components
// at one point and one instant, as the full value or, for a half body
// mirrored at y = 0, as its symmetric or antisymmetric part. They serve the
// runs without a wave model (the namelist components, wave kind 0) and the
// component waves of wave kind 1.
//
// Component i has the phase theta = k (x cos b + y sin b) - w t + e, split for
// a half body as theta = a + b' with a = k x cos b - w t + e, b' = k y sin b.
// Depth functions of z (limited to z <= 0 when WAVE_Z is on): deep water
// (SEA_DEPTH < 0) E = exp(k z); finite depth h the exponential forms of
// cosh k(z+h)/sinh kh (Ch), sinh k(z+h)/sinh kh (Sh), cosh k(z+h)/cosh kh (Cc)
// and sinh k(z+h)/cosh kh (Sc), finite for any kh. All single precision,
// non-dimensional (lengths over ALENGTH, g = 1), summed four components at a
// time with SLEEF's vector sine, cosine and exponential. The kernels read
// only their arguments, SEA_DEPTH and WAVE_Z: any thread may call them.

#include <cstdint>
#include <span>

namespace tavik::solve {

// The component arrays the kernels sum over (indexed from 0; count entries
// are read). The amplitudes carry any start-up ramp already.
struct WaveComponents {
  int32_t count = 0;
  std::span<const float> omega, k, amplitude, phase, beta;
};

// Elevation: full (INCETA, INCETAS with isym 0), symmetric part (isym != 0)
// or antisymmetric part (INCETAA).
float INCETA(float x, float y, const WaveComponents& waves, float t);
void INCETAS(int32_t isym, float x, float y, float t, const WaveComponents& waves, float& eta);
void INCETAA(float x, float y, float t, const WaveComponents& waves, float& eta);

// Velocity: full (isym 0) or symmetric part; antisymmetric part.
void INCVELS(int32_t isym, float x, float y, float z, float t, const WaveComponents& waves,
             float& u, float& v, float& w);
void INCVELA(float x, float y, float z, float t, const WaveComponents& waves, float& u, float& v,
             float& w);
// Full elevation and velocity.
void INCVELPT(float x, float y, float z, float t, const WaveComponents& waves, float& eta, float& u,
              float& v, float& w);
// Full local acceleration: (sum k A Cc cos b sin th, sum k A Cc sin b sin th, -sum k A Sc cos th).
void INCACC(float x, float y, float z, float t, const WaveComponents& waves, float& ax, float& ay,
            float& az);
// Full d(phi)/dt and velocity q at the point p.
void INCKINPT(const float p[3], float t, float& phi_t, float q[3], const WaveComponents& waves);
// r := (r1 cos alpha + r2 sin alpha, r2 cos alpha - r1 sin alpha).
void ROTXY(float r[2], float alpha);

// d(phi)/dt and velocity: full (isym 0) or symmetric part (INCPL);
// antisymmetric part (INCPLA). Finite-depth split parts of long component
// lists are summed on the run's threads.
void INCPL(int32_t isym, float x, float y, float z, float t, const WaveComponents& waves,
           float& phi_t, float& u, float& v, float& w);
void INCPLA(float x, float y, float z, float t, const WaveComponents& waves, float& phi_t, float& u,
            float& v, float& w);
// Horizontal elevation gradient at m points (x, y, z of point j at
// 3j-3..3j-1): isym 0 gives (G1, G2) = grad eta and G3 = G4 = 0; otherwise
// (G1, G2) its symmetric and (G3, G4) its antisymmetric part. Parallel over
// the points.
void GRADETA(int32_t isym, int32_t m, std::span<const float> points, float t,
             const WaveComponents& waves, std::span<float> G1, std::span<float> G2,
             std::span<float> G3, std::span<float> G4);
// Dynamic pressure of the incident wave, -phi_t - |u|^2 / 2.
void INCPRESPT(float x, float y, float z, float t, const WaveComponents& waves, float& p);

// Component lists at least this long are summed in parallel by INCPL and INCPLA.
inline constexpr int32_t parallel_component_count = 512;

}  // namespace tavik::solve
