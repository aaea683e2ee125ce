#pragma once
// Wave number of a linear wave from the dispersion relation
// omega^2 = g k tanh(k h), in single and in double precision. Shared by the
// Airy wave input, the FFT wave input and the frequency-to-time mode.

#include <cstdint>

namespace tavik::waves {

// Status of a frequency without a wave number (omega = 0 or g <= 0).
inline constexpr int32_t wave_number_none = 1000;

// k for circular frequency omega, gravity g and depth h (h <= 0: infinite
// depth), all in one system of units. status: 0 for the deep-water value
// omega^2/g (h <= 0 or h omega^2/g >= 20), the count of Newton steps (1 to
// 200) otherwise, wave_number_none when no wave number exists. The Newton
// iteration on k0/k = tanh(k h) starts at k0 = omega^2/g and stops when the
// relative step is at most max(tol, 1e-5).
void wave_number_sp(float omega, float& k, float g, float h, float tol, int32_t& status);
void wave_number_dp(double omega, double& k, float g, float h, double tol, int32_t& status);

}  // namespace tavik::waves
