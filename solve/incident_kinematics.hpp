#pragma once
// Incident-wave particle kinematics as a sum over the run's wave components
// (the component kernels of the boundary-value step). This build has calm
// water only: a component count below 1 gives zero; components stop the run
// as not provided.

#include <cstdint>
#include <span>

namespace tavik::solve {

// The wave-component arrays the kernels sum over.
struct WaveComponents {
  int32_t count = 0;
  std::span<const float> omega, k, amplitude, phase, beta;
};

// Velocity (u, v, w) at (x, y, z) and time; selector 0 or nonzero chooses
// between the kernel's two forms.
void INCVELS(int32_t selector, float x, float y, float z, float time, const WaveComponents& waves,
             float& u, float& v, float& w);

// Acceleration (ax, ay, az) at (x, y, z) and time.
void INCACC(float x, float y, float z, float time, const WaveComponents& waves, float& ax,
            float& ay, float& az);

}  // namespace tavik::solve
