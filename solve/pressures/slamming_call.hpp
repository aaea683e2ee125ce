#pragma once
// The pressure step's call of the slamming model (FILE_SLAM a table file):
// the slamming pressures of the hull panels for this evaluation.

#include "input/tavik_inp.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The slamming pressures and their modal parts into the step's vectors.
// pa: the body's panel model; euler: the body's rotation and its rate at
// the stage.
void call_get_slamming(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const ModeShapes& shapes,
                       slamming::SlammingState& slamming, PressureVectors& vectors,
                       const EulerState& euler, const MotionsState& motions,
                       const PressureCall& call);

}  // namespace tavik::solve
