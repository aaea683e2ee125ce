#pragma once
// Input interpretation, output files and point index sets of the solver's
// start-up. This build interprets a calm-water run of a fixed rigid hull;
// every option beyond it stops the run at its place with an ERROR line that
// names the member ("... is not provided by this build.", status 2).

#include "solve/run_state.hpp"

namespace tavik::solve {

// Checks and non-dimensionalises the input of a rigid-body run: TSTEP and
// TMAX by sqrt(GRAV/ALENGTH), the wave-profile window, free_motion_flag, the
// time-filter coefficient, the mass matrix, the restart name; for ISTART = 1
// opens the restart file on unit 26 and reads the saved step into first_step.
void INSLV_NEW(input::TavikInp& inp, RunState& run);
// The same for a body with flexible modes.
void INSLV(input::TavikInp& inp, RunState& run);

// Index lists of the relative-motion and wave-elevation points.
void INITINDXREL(const input::TavikInp& inp, RunState& run);
void INITINDXWEL(const input::TavikInp& inp, RunState& run);

}  // namespace tavik::solve
