#pragma once
// The aging of the boundary-value histories at the end of a step: every level
// but the newest takes the next newer level's value, the newest keeps its own.
// age_step_histories is the end of the step's aging of the boundary-value
// problem: its own histories and those of the output and off-body points.

#include <cstdint>

#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve::bvp {

// The columns of the boundary-value histories, both symmetry parts of a
// half body: the work that age_bvp_histories shares.
int64_t bvp_history_columns(const RunState& run);
// The boundary-value histories of the symmetric part (and the antisymmetric
// one of a half body): the potential, its coefficients, the normal velocity
// and its coefficients, the elevation and its coefficients (the oldest
// level of these two through the time filter), the incident convective
// term and the flow vector. In a parallel region each thread ages its own
// columns (no barrier at the end); outside one, all of them.
//   [in] run (ntot, ntot_asym, time_filter_coef)  [in,out] state
void age_bvp_histories(BvpState& state, const RunState& run);
// Piece `share` of `shares` of that aging (the same columns whichever
// thread takes the piece), so that the threads of a region can take the
// pieces as they come.
void age_bvp_histories(BvpState& state, const RunState& run, int32_t share, int32_t shares);

// The end of a step: the histories of both symmetry parts (on the loops'
// team; left as they are, and the mark cleared, when the last pass's stage
// aged them already: state.histories_aged), then, with output points, theirs
// (the vector and five-level ones shifted, the three-level scalar's oldest
// level through the time filter, its middle level kept) and, with off-body
// points, the off-body potential's; the antisymmetric ones of a half body
// too. What the step's constant memory-flow sums read (level 0 of the
// symmetric part's histories) is then the aged value.
//   [in] run (ntot, ntot_asym, time_filter_coef)  [in,out] state, offbody
void age_step_histories(BvpState& state, OffbodyState& offbody, const RunState& run);

}  // namespace tavik::solve::bvp
