#pragma once
// The vertical velocity that the run's mixed problem gives short waves of
// the free-surface grid: for grid waves of phase change theta a panel along
// each direction and each diagonal of every free-surface sheet, the potential as the spline of
// coefficients exp(i theta j) on the sheet (the hull at rest), the solve
// with the stored influence system, and at every panel the ratio of the
// vertical velocity to the potential there (its real part, from the cosine
// and the sine wave). That ratio is the panel's own rate lambda of the
// free-surface step (time_step_limit.hpp): it carries the panel's size, its
// aspect and the hull and grid round it, which the continuum's wave number
// does not.

#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/free_surface/time_step_limit.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// Fills the rates of every cell (the larger of the two symmetry parts' where
// the antisymmetric part is solved too) and marks it measured; a cosine and
// a sine wave of each of wave_rate_phases phase changes along four
// directions, 56 right-hand sides a part. The influence
// system must have been read (PRELIM).
//   [in] the run and its influence system  [in,out] cells
void free_surface_wave_rates(const input::TavikInp& inp, const RunState& run,
                             const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                             std::vector<FreeSurfaceCell>& cells);

}  // namespace tavik::solve
