#pragma once
// The wave components of a run in the solver's terms: circular frequency,
// wave number of the linear dispersion relation and encounter frequency of
// each component, and the run length of a given number of encounter periods
// when the input leaves it open. Single precision throughout; pi is the
// single-precision 3.1415927.

#include <cstdint>
#include <string>

#include "runtime/farray.hpp"

namespace tavik::waves {

// Outcome of the finite-depth dispersion iteration.
struct WaveNumberResult {
  float k = 0.0f;          // wave number [1/m]
  bool converged = false;  // false: no fixed point within max_newton_steps
  int32_t steps = 0;       // Newton steps taken
};

// Steps after which the finite-depth iteration gives up.
inline constexpr int32_t max_newton_steps = 100;

// The wave number k of omega^2 = g k tanh(k h) for k0 = omega^2 / g and a
// depth h > 0 [m], by Newton's method from k = 1/m; once k h >= 12 the
// deep-water value k0 is taken. The iteration ends when two iterates differ
// by less than 1e-7/m, or when an iterate repeats an earlier one: near the
// root a float step can fall below the spacing of the floats and alternate
// between neighbours, each as close to the root as single precision allows.
WaveNumberResult finite_depth_wave_number(float k0, float h);

// The input of the conversion of the wave components.
struct WaveComponentInput {
  int32_t NOMEGA = 0;
  int32_t MODE = -1;       // 4, 5, 6: the amplitudes are angles [deg]
  float GRAV = 9.81f;      // [m/s^2]
  float SEA_DEPTH = 0.0f;  // > 0 finite depth [m]; else deep water
  float SPEEDX = 0.0f;     // forward speed [m/s]
};

// Per component i = 1..NOMEGA: the heading (BETA for MODE <= 0, else 90
// degrees) and the phase to radians, the amplitude to radians for MODE 4 to
// 6; wave_omega = 2 pi / PERIOD, wave_number from the dispersion relation,
// wave_omega_e = omega - k SPEEDX cos(BETA). Dimensional units [1/s, 1/m].
// A depth for which the iteration does not settle returns the component's
// number in failed_component (0 when every component converged); the
// caller stops the run naming period and depth.
//   [in,out] BETA, PHASE, AMPLTD  [in] PERIOD  [out] wave_omega, wave_number, wave_omega_e
int32_t convert_wave_components(const WaveComponentInput& in, const rt::FArray<float, 1>& PERIOD,
                                rt::FArray<float, 1>& BETA, rt::FArray<float, 1>& PHASE,
                                rt::FArray<float, 1>& AMPLTD, rt::FArray<float, 1>& wave_omega,
                                rt::FArray<float, 1>& wave_number,
                                rt::FArray<float, 1>& wave_omega_e);

// The run length of NO_OF_CYCLES periods of the slowest beat of the
// encounter frequencies: with a the smallest |omega_e| and d the smallest
// difference of two different |omega_e| (1e10 when there is none), TMAX
// becomes NO_OF_CYCLES 2 pi / min(a, d) - TMAX [s]. Components of equal
// |omega_e| do not beat and give no d. No component, or a zero encounter
// frequency, leaves the run length open: ok is false and TMAX unchanged.
struct RunLength {
  float TMAX = 0.0f;
  bool ok = false;
};
RunLength run_length_from_encounter(float TMAX, int32_t NO_OF_CYCLES, int32_t NOMEGA,
                                    const rt::FArray<float, 1>& wave_omega_e);

}  // namespace tavik::waves
