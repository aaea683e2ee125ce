#pragma once
// Matrix preparation and free-surface operators: the set-up program's
// factorised matrices, the free-surface systems, the local-flow problems.
// This build prepares a calm-water run of a fixed hull, which needs none of
// their contents: the arrays stay as SetArrayDim allocated them.

#include <array>

#include "solve/run_state.hpp"

namespace tavik::solve {

// Reads the factorised matrices and base flow of the set-up journals; sets the
// part selector to 0 and cmf_start_step.
void PRELIM(const input::TavikInp& inp, RunState& run);
void OUTPUT_BFvelocities(const input::TavikInp& inp, RunState& run);

}  // namespace tavik::solve
