#pragma once
// Equations of motion, Euler-angle transforms and the user force library.
// A fixed body keeps its initial state, so MOTION leaves the histories as
// they are; SETEUL builds the rotation of the Euler angles at a level.

#include "solve/run_state.hpp"

namespace tavik::solve {

void MOTION(const input::TavikInp& inp, RunState& run);
// EUL from the Euler angles SDIS(level, 4 .. 6); every run of this build has
// them at zero, so EUL is the identity.
void SETEUL(const input::TavikInp& inp, RunState& run, int32_t level);
void SETEUL2(const input::TavikInp& inp, RunState& run, int32_t level);
void free_force_dll(const input::TavikInp& inp, RunState& run);

}  // namespace tavik::solve
