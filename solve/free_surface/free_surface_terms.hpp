#pragma once
// The incident-wave and body terms that the free-surface conditions share
// with the quadratic terms of the dynamic condition
// (free_surface_dynamic_terms.cpp): per free-surface entry, for the pass of
// a part of a half body.

#include <array>
#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The current yaw angle of the body [rad] (0 with fewer than six modes).
float current_yaw(const MotionsState& motions, int32_t nmot);

// The incident velocity of the wave models evaluated off the still-water
// level (kinds 6 to 9) at free-surface entry i (mirror: its image), in earth
// axes, at the entry's incident elevation or, on_surface, at that elevation
// plus the entry's elevation of the new level.
std::array<float, 3> displaced_velocity(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                                        const MotionsState& motions,
                                        const FreeSurfaceState& bvp_state, int64_t i, bool mirror,
                                        bool on_surface);

// Whether the wave kind's velocity is evaluated off the still-water level by
// its model (the extreme wave, the stream-function wave, the HOSM and SWD
// fields).
bool model_velocity_off_level(const IWAVE_REC& rec);

// The transom value of the dynamic condition at entry i, on a sheet of n1
// columns.
float dynamic_transom(const input::TavikInp& inp, const RunState& run,
                      const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                      const FreeSurfaceState& bvp_state, int32_t part, int64_t i, int32_t n1);

// The incident wave's horizontal velocity at free-surface entry i for the
// pass of a part.
void incident_horizontal_velocity(const input::TavikInp& inp, const RunState& run,
                                  const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                                  int32_t part, int64_t i, float& uI, float& vI);

// The full incident velocity at free-surface entry i (mirror: its image), in
// body axes; zero while the incident wave is off.
std::array<float, 3> incident_velocity_at(const input::TavikInp& inp, const RunState& run,
                                          const geometry::PANEL_ARRAYS& pa,
                                          const MotionsState& motions, int64_t i, bool mirror);

}  // namespace tavik::solve
