#pragma once
// Matrix preparation and free-surface operators: the set-up program's
// factorised matrices and base flow (PRELIM), the free-surface systems, the
// local-flow problems.

#include <array>

#include "geometry/panel_arrays.hpp"
#include "solve/body/body_state.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/greenwater/greenwater_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The matrix preparation before the time loop: reads from the set-up
// program's journals the right-hand-side rows, the factorised systems with
// their pivots (each checked), the off-body rows and the base flow; checks
// the option combinations of the constant memory flow; forms the steady
// velocity, the forward-speed body terms, the constant-memory-flow data and
// the free-surface beach; reads the filter list; closes the journals; and
// builds the node neighbours, the output numbering of the body panels, the
// nearest free-surface panel and the depth and dry flag of every geometry
// panel. The part selector is set to 0 (both parts).
//   [in] inp  [in,out] run  [in] pa (the body's panel model)  [out] state
//   (the systems, base flow, filters, neighbours and output numbering of the
//   boundary-value problem)
//   [out] greenwater (the deck model and grid, with INCLUDE_GREENWATER)
//   [in,out] body (its panel motion read; the wetted-geometry tables of the
//   dry panels read in, with GEOPRESS)  [in,out] offbody (the off-body
//   rows, the output points' base flow, the memory-flow data, the nearest
//   free-surface panels and the dry flags)
void PRELIM(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
            bvp::BvpState& state, GreenwaterState& greenwater, BodyState& body,
            bvp::OffbodyState& offbody);

// For each of the npan geometry panels (centroid y mirrored to y >= 0 for a
// half body) the nearest real panel, among the ntot, lying in z = 0
// (|z| <= 0.001), the first of equal distances; 0 when no panel lies there.
void find_nearest_fs_panels(const geometry::PANEL_ARRAYS& pa, int32_t isym, int32_t ntot,
                            int32_t npan, rt::FArray<int32_t, 1>& nearest);

void OUTPUT_BFvelocities(const input::TavikInp& inp, RunState& run);

}  // namespace tavik::solve
