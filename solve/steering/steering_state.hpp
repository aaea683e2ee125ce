#pragma once
// The steering's state for the run: the autopilot and its adaptive rudder,
// the rudders' commands and actual angles between evaluations, the propeller sources and the
// regulation systems with their foils' forces and the regulation force
// vector.

#include "runtime/farray.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/steering/autopilot.hpp"
#include "solve/steering/pilot_arrays.hpp"
#include "solve/steering/propellers.hpp"
#include "solve/steering/regulation.hpp"
#include "solve/steering/steering.hpp"

namespace tavik::solve {

struct SteeringState {
  AdaptiveRudderState adaptive_rudder;
  PILOT_ARRAYS pilot_arrays;
  RudderState rudder_state;
  // The rudders' actual angles of the latest evaluation [rad], one per
  // rudder (IRUD used); the restart saves them, the animation turns the
  // rudders by them.
  rt::FArray<float, 1> rudder_angle{100};
  REGULATION_SYSTEMS regulation_systems;
  // The propellers' pulsating sources, which the body and free-surface
  // conditions add to the boundary-value problem.
  PROPELLER_DATA propeller_data;
  // The regulation systems' generalised forces of the latest evaluation
  // (nmot, non-dimensional), which the force assembly adds to its total.
  rt::FArray<float, 1> Fregs;
};

// Sizes Fregs for nmot modes, zero filled; a failed allocation is
// SET_ARRAYDIM's error on the listing unit.
void size_regulation_forces(SteeringState& state, int32_t listing, int32_t nmot,
                            const SizingLimits& limits = {});

}  // namespace tavik::solve
