#pragma once
// The namelist wave components of the Morison-only run in the solver's
// units: headings and phases in radians, circular frequency, wave number of
// the dispersion relation and encounter frequency (the start-up's one
// conversion), then non-dimensional with L = ALENGTH and g = GRAV. An
// ordinary run converts them in its input interpretation instead.

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::waves {

struct NamelistComponents {
  int32_t n = 0;          // NOMEGA
  int32_t MODE = 0;       // 1 to 6: forced motion; 4 to 6 rotational (amplitudes in degrees)
  float ALENGTH = 1;      // L [m]
  float GRAV = 9.80665f;  // g [m/s^2]
  float SPEEDX = 0;       // forward speed U [m/s]
};

// [in,out] BETA, PHASE (degrees in, radians out), AMPLTD (metres in, over L
// out; rotational modes: degrees in, radians out)  [in] PERIOD [s]
// [out] omega_e, omega (times sqrt(L/g)), k (times L). SEA_DEPTH of
// solver_input_scalars becomes SEA_DEPTH / L when positive. A wave number
// that does not settle stops the run naming the component.
void init_wave_components(const NamelistComponents& in, rt::FArray<float, 1>& BETA,
                          rt::FArray<float, 1>& PHASE, const rt::FArray<float, 1>& PERIOD,
                          rt::FArray<float, 1>& omega_e, rt::FArray<float, 1>& omega,
                          rt::FArray<float, 1>& AMPLTD, rt::FArray<float, 1>& k);

}  // namespace tavik::waves
