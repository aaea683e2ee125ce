#pragma once
// The run's incident wave as the steps read it: the namelist components with
// the run's frequencies and wave numbers, and the incident elevation at a
// point of the earth frame from the components or the run's wave model.

#include "input/tavik_inp.hpp"
#include "solve/state/run_state.hpp"
#include "solve/waves/incident_kinematics.hpp"

namespace tavik::solve {

// The run's own wave components (NOMEGA, circular frequencies, wave numbers,
// the amplitudes of the pass's time from the wave model, phases, headings).
WaveComponents run_components(const input::TavikInp& inp, const RunState& run);

// The incident elevation at the earth position (X, Y) at the run's time:
// none in a forced motion, the namelist components without a wave model,
// else the model's.
float incident_elevation(const input::TavikInp& inp, const RunState& run, float X, float Y);

}  // namespace tavik::solve
