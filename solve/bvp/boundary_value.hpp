#pragma once
// The boundary-value problem of a time step and its initial state, all of
// it: the free-surface conditions (KINFSC, DYNFSC), the body condition
// (BODYBC), the mixed solves (MIXBVP, OFFBVP), the initial state (INIT) and
// the panel model moved with the body for the wave inputs. Each step:
// KINFSC advances the free-surface elevation, DYNFSC the free-surface
// potential, BODYBC sets the normal velocity at the hull, MIXBVP solves the
// mixed problem of one symmetry part and OFFBVP carries the solution to the
// off-body points. A half body (isym = 1) runs every condition twice: the
// symmetric and the antisymmetric part. Non-dimensional throughout (lengths
// over ALENGTH, g = 1).

#include "solve/body/panel_motion.hpp"
#include "solve/bvp/body_condition.hpp"
#include "solve/bvp/initial_state.hpp"
#include "solve/bvp/mixed_solves.hpp"
#include "solve/free_surface/free_surface_conditions.hpp"
#include "solve/motions/initial_motion_state.hpp"
