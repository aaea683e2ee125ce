#pragma once
// The step counts of a run: how many steps its TMAX holds and the step at
// which its initial state stands.

#include <cstdint>

#include "input/tavik_inp.hpp"

namespace tavik::solve {

// Nearest integer of TPRESCRIBE_START / TSTEP (halves away from zero) and the
// first step rule of the initial state.
int32_t first_step_rule(const input::TavikInp& inp);

// nstep = trunc((0.1 TSTEP + TMAX) / TSTEP) in single precision.
int32_t step_count(float TSTEP, float TMAX);

}  // namespace tavik::solve
