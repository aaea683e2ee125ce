#pragma once
// Waterline elevation, pressures, forces, sectional loads and regulation
// systems of a pass. For a calm-water fixed hull this build leaves their
// arrays as allocated; options that need them stop the run where they are
// read.

#include "solve/run_state.hpp"

namespace tavik::solve {

// Panel displacement, velocity and acceleration transfer arrays; a body
// whose wetted surface moves with it (ILIN = 3) stops here.
void CALC_DXCT_VEL_DVEL(const input::TavikInp& inp, RunState& run);
// Regulation-system input from unit 17.
void REGSIN(const input::TavikInp& inp, RunState& run);
void WVPR(const input::TavikInp& inp, RunState& run);
void WVPR_DENSE(const input::TavikInp& inp, RunState& run);
void WVPROFF(const input::TavikInp& inp, RunState& run);
void PRESSURES(const input::TavikInp& inp, RunState& run);
void OUTPOINT_INCIDENT(const input::TavikInp& inp, RunState& run);
void OUTPOINT_PRESSURE(const input::TavikInp& inp, RunState& run);
void FORCE(const input::TavikInp& inp, RunState& run);
void REGS_UPDATE(const input::TavikInp& inp, RunState& run);

}  // namespace tavik::solve
