#pragma once
// The longest time step the free-surface conditions bear at forward speed.
//
// The kinematic condition steps the elevation explicitly in its convection
// by the relative flow and the dynamic condition steps the potential
// implicitly in its own: a grid-scale wave is then neutral only while the
// gravity coupling of the two over a step, dt sqrt(k), outweighs the
// convection over the step, about dt <= 2 h^(3/2) / (U^2 S^2) for panels h
// long in a flow U (S = 1.4 the splines' largest convection symbol). The
// finest free-surface panels in the fastest relative flow set the limit; a
// step beyond it lets a wave of three to four panels grow by a few per cent
// a step until the run leaves its physical bounds. The filter, about 0.3 %
// a step on such a wave, does not move the limit.

#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// A free-surface panel as the step sees it: its lengths along the two grid
// directions and the relative flow along them (non-dimensional).
struct FreeSurfaceCell {
  int64_t entry = 0;      // panel-model entry of the panel
  double hu = 0, hv = 0;  // panel lengths along the grid's rows and columns
  double Uu = 0, Uv = 0;  // relative flow along them
};

struct FreeSurfaceStepLimit {
  double TSTEP = 0;       // the longest stable step, non-dimensional; 0 when nothing limits it
  FreeSurfaceCell cell;   // the panel that sets it
  bool assessed = false;  // the free surface's panels were searched
};

// The longest step at which the scheme (ISCHEME, with the filter of the
// step) keeps every plane wave of the uniform patch of the cell from
// growing, searched upward from a step far inside the limit.
double cell_step_limit(const FreeSurfaceCell& cell, int32_t ISCHEME);

// The run's limit over its free-surface panels: the splines' scheme of
// ISCHEME 1 at forward speed; no limit (TSTEP 0) at zero speed, without a
// free surface, for the banded operators (SPLINES false) or for the
// leapfrog of ISCHEME 2 (whose time filter the patch's map leaves out),
// which this estimate does not cover.
FreeSurfaceStepLimit free_surface_step_limit(const input::TavikInp& inp, const RunState& run,
                                             const geometry::PANEL_ARRAYS& pa,
                                             const FreeSurfaceState& bvp_state);

// The start-up check of the run's TSTEP against that limit: a step beyond
// it stops the run with an ERROR naming both; a step above 0.8 of it gets a
// WARNING. The limit found is kept in the run state, so that a later
// divergence can tell a step too long from a growth the step does not set.
void check_time_step_limit(const input::TavikInp& inp, RunState& run,
                           const geometry::PANEL_ARRAYS& pa, const FreeSurfaceState& bvp_state);

}  // namespace tavik::solve
