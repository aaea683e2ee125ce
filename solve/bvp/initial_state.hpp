#pragma once
// The state of the boundary-value problem at time 0: the body's start
// position and velocity, the first incident wave at the panels and the
// first solves of both symmetry parts.

#include "geometry/panel_arrays.hpp"
#include "solve/body/body_state.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// Initial conditions; sets the step counter and the time to 0.
//   [in] inp  [in,out] run  [in] pa (the body's panel model)  [in,out] state
//   (the histories and solve vectors of both parts at time 0)  [in,out] body
//   (in: the panel motion that places the panel points of a flexible body;
//   out: the panel positions at the start)  [in,out] motions (the
//   prescribed-motion files read at their first record, the sheet grid's
//   frame)  [out] offbody (panel_pos_prev: the pressure output's start
//   positions, GEOPRESS)
void INIT(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
          bvp::BvpState& state, BodyState& body, MotionsState& motions, bvp::OffbodyState& offbody);

}  // namespace tavik::solve
