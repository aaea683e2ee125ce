#pragma once
// The wave input set-up of a run: checks the wave input against the wave kind
// IWAVE_MODEL, sets up the model and fills the run's wave record; the check
// runs of the negative kinds end the program here.

#include "input/tavik_inp.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::waves {

// Reads the run's wave input (the namelist components converted by the
// start-up, in run.wave_omega, run.wave_omega_e, run.wave_k and the input's
// BETA, AMPLTD, PHASE) and fills run.iwave_rec; kind 0 stores the kind only.
// Every error stops the run after its lines in the listing.
void GET_WAVES(const input::TavikInp& inp, solve::RunState& run);

}  // namespace tavik::waves
