#pragma once
// The output files of the solver's start-up. Every option beyond those this
// build writes stops the run at its place with an ERROR line that names the
// member ("... is not provided by this build.", status 2).

#include "solve/run_state.hpp"

namespace tavik::solve {

// Opens the output files of the run: unit 24 on SHIPPAR (replace), the rudder
// unit (0 without a rudder file), the off-body journals through
// open_journal_files_off.
void FILES(input::TavikInp& inp, RunState& run);

}  // namespace tavik::solve
