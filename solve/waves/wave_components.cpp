#include "solve/waves/wave_components.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavik::waves {

namespace {

constexpr float pi = 3.1415927f;
constexpr float degrees = pi / 180.0f;

}  // namespace

WaveNumberResult finite_depth_wave_number(float k0, float h) {
  WaveNumberResult r;
  std::vector<float> iterates;
  iterates.reserve(max_newton_steps + 1);
  float k = 1.0f;
  iterates.push_back(k);
  for (r.steps = 1; r.steps <= max_newton_steps; ++r.steps) {
    const float kh = k * h;
    float k_new = k0;
    if (kh < 12.0f) {
      const float t = std::tanh(kh);
      const float c = std::cosh(kh);
      k_new = k - (k * t - k0) / (t + kh / (c * c));
    }
    const bool repeats = std::find(iterates.begin(), iterates.end(), k_new) != iterates.end();
    if (std::fabs(k_new - k) < 1e-7f || repeats) {
      r.k = k_new;
      r.converged = true;
      return r;
    }
    k = k_new;
    iterates.push_back(k);
  }
  r.k = k;
  r.steps = max_newton_steps;
  return r;
}

int32_t convert_wave_components(const WaveComponentInput& in, const rt::FArray<float, 1>& PERIOD,
                                rt::FArray<float, 1>& BETA, rt::FArray<float, 1>& PHASE,
                                rt::FArray<float, 1>& AMPLTD, rt::FArray<float, 1>& wave_omega,
                                rt::FArray<float, 1>& wave_number,
                                rt::FArray<float, 1>& wave_omega_e) {
  const bool angular_amplitude = in.MODE >= 4 && in.MODE <= 6;
  for (int32_t i = 1; i <= in.NOMEGA; ++i) {
    const float heading = in.MODE <= 0 ? BETA(i) : 90.0f;
    if (angular_amplitude) AMPLTD(i) *= degrees;
    BETA(i) = heading * degrees;
    PHASE(i) *= degrees;
    const float omega = 2.0f * pi / PERIOD(i);
    wave_omega(i) = omega;
    const float k0 = omega * omega / in.GRAV;
    float k = k0;
    if (in.SEA_DEPTH > 0.0f) {
      const WaveNumberResult w = finite_depth_wave_number(k0, in.SEA_DEPTH);
      if (!w.converged) return i;
      k = w.k;
    }
    wave_number(i) = k;
    wave_omega_e(i) = omega - k * in.SPEEDX * std::cos(BETA(i));
  }
  return 0;
}

RunLength run_length_from_encounter(float TMAX, int32_t NO_OF_CYCLES, int32_t NOMEGA,
                                    const rt::FArray<float, 1>& wave_omega_e) {
  RunLength r{TMAX, false};
  if (NOMEGA < 1) return r;
  float a = 1e10f, d = 1e10f;
  for (int32_t i = 1; i <= NOMEGA; ++i) {
    const float wi = std::fabs(wave_omega_e(i));
    a = std::min(a, wi);
    for (int32_t j = i + 1; j <= NOMEGA; ++j) {
      const float diff = std::fabs(wi - std::fabs(wave_omega_e(j)));
      if (diff > 0.0f) d = std::min(d, diff);
    }
  }
  if (!(a > 0.0f)) return r;
  r.TMAX = static_cast<float>(NO_OF_CYCLES) * 2.0f * pi / std::min(a, d) - TMAX;
  r.ok = true;
  return r;
}

}  // namespace tavik::waves
