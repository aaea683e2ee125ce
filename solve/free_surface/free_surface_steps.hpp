#pragma once
// The parts of a step's free-surface conditions that the stage's chains
// (free_surface_chains.cpp) share with the conditions taken one after the
// other (free_surface_conditions.cpp): the right-hand sides by entry phase
// and equation range, the parts' solves and their stops, and the spline fit
// and store of a part's new level.

#include <cstdint>
#include <span>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/free_surface/free_surface_scratch.hpp"
#include "solve/free_surface/free_surface_smoothing.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve::fsc {

// Which entries of the free surface a walk visits: all of them (the transom
// entries first on this thread, their set-up checked as they are met, then
// the others shared over the loop threads), the transom entries alone, the
// others alone shared over the threads of the enclosing parallel region, or
// the others among the equations of a range, on the calling thread.
enum class EntryPhase { all, transoms, interior, interior_range };

// A range first + 1 .. last of the equations.
struct EquationRange {
  int32_t first = 0, last = 0;
};

// Equations of a chunk of a condition's right-hand side that a thread takes.
constexpr int32_t condition_chunk = 64;

// The level-4 histories of a part's new level at an entry: the values
// (from BVP_KNOWN) and the spline coefficients (from BVP_SOL) of the
// elevation or of the potential.
struct LevelHistories {
  rt::FArray<float, 2>& coef;
  rt::FArray<float, 2>& value;
  int64_t value_level;
  const rt::FArray<float, 1>& known;
  const rt::FArray<float, 1>& sol;
  void store(int64_t i) const {
    value(value_level, i) = known(i);
    coef(lev3(4), i) = sol(i);
  }
};
LevelHistories level_histories(FreeSurfaceState& bvp_state, FreeSurfaceField field, int32_t part);

// The symmetry parts the conditions of the step solve (2 for a half body
// with both parts, else 1), and whether the kinematic right-hand sides of
// the two parts read each other.
int32_t condition_parts(const RunState& run);
bool kinematic_parts_coupled(const input::TavikInp& inp, const RunState& run);
// Whether the dynamic condition of the stage is the second of a two-stage
// step (its factors are those of the half step).
bool second_dynamic_stage(const FreeSurfaceState& bvp_state);
// Whether the potential of a sheet of kind KP is stored with the level.
bool potential_sheet(int32_t KP);

// The right-hand side of part `part`'s condition (n equations) in the
// state's solve vector.
std::span<float> condition_rhs(FreeSurfaceState& bvp_state, const RunState& run, int32_t part,
                               int32_t n);
// Before the kinematic condition: the wave kind's check of the
// incident-velocity form, and the body displacement the free surface sees.
void kinematic_prelude(const input::TavikInp& inp, const RunState& run, const MotionsState& motions,
                       FreeSurfaceState& bvp_state);
// The incident elevation gradient of the step, when a term of the step reads it.
const IncidentGradient& step_incident_gradient(const input::TavikInp& inp, const RunState& run,
                                               const geometry::PANEL_ARRAYS& pa,
                                               const MotionsState& motions,
                                               FreeSurfaceState& bvp_state);
void kinematic_rhs(const input::TavikInp& inp, const RunState& run,
                   const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                   const FreeSurfaceState& bvp_state, int32_t part, const IncidentGradient& GI,
                   std::span<float> rhs, EntryPhase phase = EntryPhase::all,
                   EquationRange range = {});
void dynamic_rhs(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                 const MotionsState& motions, FreeSurfaceState& bvp_state, int32_t part,
                 bool banded, std::span<float> rhs, EntryPhase phase = EntryPhase::all,
                 EquationRange range = {});
// Stops the run on the first failed solve of the parts (the symmetric
// part's first).
void stop_on_failed_solve(int32_t parts, const int (&status)[2]);

// A part's solution into its spline coefficients, and the new level's
// entry values and histories of the elevation or the potential (on the
// loop threads with `team`).
void spline_fit_coefficients(const input::TavikInp& inp, const RunState& run,
                             const geometry::PANEL_ARRAYS& pa, FreeSurfaceState& bvp_state,
                             int32_t part, std::span<const float> sol);
void store_elevation(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                     FreeSurfaceState& bvp_state, int32_t part, bool team);
void store_potential(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                     FreeSurfaceState& bvp_state, int32_t part, bool team);

}  // namespace tavik::solve::fsc
