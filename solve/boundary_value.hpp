#pragma once
// Initial conditions and the free-surface, body and mixed boundary-value
// steps of a pass. For a calm-water fixed hull every right-hand side is zero
// and the state stays at rest: this build leaves the histories as they are.

#include "solve/run_state.hpp"

namespace tavik::solve {

// Initial conditions; sets the step counter and the time to 0.
void INIT(const input::TavikInp& inp, RunState& run);
void KINFSC(const input::TavikInp& inp, RunState& run);
void DYNFSC(const input::TavikInp& inp, RunState& run);
void DYNFSC_BAND(const input::TavikInp& inp, RunState& run);
void BODYBC(const input::TavikInp& inp, RunState& run);
// One symmetry part: 0 symmetric, 1 antisymmetric.
void MIXBVP(const input::TavikInp& inp, RunState& run, int32_t part);
void OFFBVP(const input::TavikInp& inp, RunState& run, int32_t part);

}  // namespace tavik::solve
