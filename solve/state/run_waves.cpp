#include "solve/state/run_waves.hpp"

#include <algorithm>
#include <cstddef>
#include <span>

#include "solve/waves/incident_wave.hpp"

namespace tavik::solve {

WaveComponents run_components(const input::TavikInp& inp, const RunState& run) {
  WaveComponents w;
  w.count = inp.NOMEGA;
  const size_t n = static_cast<size_t>(std::max(inp.NOMEGA, 0));
  w.omega = std::span<const float>(run.wave_omega.data(), n);
  w.k = std::span<const float>(run.wave_k.data(), n);
  // The amplitudes of the pass's time, as the wave model ramps them (the
  // input's own until the set-up hands the full ones to the model).
  const std::span<const float> ramped = waves::iwave_component_amplitudes(run.iwave_rec);
  w.amplitude = ramped.size() >= n ? ramped.first(n) : std::span<const float>(inp.AMPLTD.data(), n);
  w.phase = std::span<const float>(inp.PHASE.data(), n);
  w.beta = std::span<const float>(inp.BETA.data(), n);
  return w;
}

float incident_elevation(const input::TavikInp& inp, const RunState& run, float X, float Y) {
  if (inp.MODE > 0) return 0.0f;
  if (waves::iwave_calm(run.iwave_rec)) return INCETA(X, Y, run_components(inp, run), run.time);
  const float p[3] = {X, Y, 0.0f};
  return waves::iwave_elevation(p, run.time, run.iwave_rec);
}

}  // namespace tavik::solve
