#include "solve/waves/namelist_components.hpp"

#include <cmath>
#include <string>

#include "input/tavik_inp.hpp"
#include "runtime/list_directed.hpp"
#include "solve/waves/wave_components.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {

void init_wave_components(const NamelistComponents& in, rt::FArray<float, 1>& BETA,
                          rt::FArray<float, 1>& PHASE, const rt::FArray<float, 1>& PERIOD,
                          rt::FArray<float, 1>& omega_e, rt::FArray<float, 1>& omega,
                          rt::FArray<float, 1>& AMPLTD, rt::FArray<float, 1>& k) {
  float& depth = input::solver_input_scalars.SEA_DEPTH;
  const float L = in.ALENGTH, g = in.GRAV;
  if (in.n >= 1) {
    const WaveComponentInput w{in.n, in.MODE, g, depth, in.SPEEDX};
    if (const int32_t bad =
            convert_wave_components(w, PERIOD, BETA, PHASE, AMPLTD, omega, k, omega_e)) {
      (void)rt::write_list(6, "ERROR: Error detected in init_wave_components:");
      (void)rt::write_list(6, "The wave number of component " + std::to_string(bad) +
                                  " (PERIOD = " + std::to_string(PERIOD(bad)) +
                                  " s) does not settle at SEA_DEPTH = " + std::to_string(depth) +
                                  " m.");
      support::error_stop();
    }
  }
  if (depth > 0) depth /= L;
  // Frequencies scale with sqrt(L/g) as wave numbers with L, so that each
  // component keeps w^2 = k tanh(k h) in the solver's units; the amplitudes of
  // a forced rotation are angles and keep their radians.
  const float time_scale = std::sqrt(L / g);
  const bool rotational = in.MODE >= 4 && in.MODE <= 6;
  for (int32_t i = 1; i <= in.n; ++i) {
    omega(i) *= time_scale;
    omega_e(i) *= time_scale;
    if (!rotational) AMPLTD(i) /= L;
    k(i) *= L;
  }
}

}  // namespace tavik::waves
