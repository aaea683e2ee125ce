#pragma once
// The free surface's per-thread work, a member of its state
// (FreeSurfaceState::scratch): the buffers of the free-surface conditions and of the
// selective filter, one slot per thread of the largest team (the slot's
// thread plans and starts; a region's threads read the pieces it was
// handed), and the conditions' right-hand sides, one set for the run. Made
// and sized by free_surface_scratch(state, run).

#include <array>
#include <cstdint>
#include <vector>

#include "solve/free_surface/free_surface_conditions.hpp"
#include "solve/free_surface/free_surface_smoothing.hpp"
#include "solve/state/run_state.hpp"
#include "solve/state/thread_scratch.hpp"

namespace tavik::solve {

// The incident elevation gradient at the free-surface entries 1..n, split
// into the parts of a half body (the antisymmetric part 0 for a whole body).
struct IncidentGradient {
  std::vector<float> sx, sy, ax, ay;
};

struct FreeSurfaceThreadScratch {
  // The free-surface conditions: the earth positions of the entries (calm
  // water's gradient by the component set), the step's incident gradient,
  // and the chains of a region this thread starts.
  std::vector<float> incident_points;
  IncidentGradient incident_gradient;
  FreeSurfaceChains chains;
  // The selective filter: the grid lines' work, the free-surface sheets,
  // the coefficients and entry values of both parts (filter_free_surface)
  // and of one part (filter_free_surface_part).
  FilterLineWork filter_lines;
  std::vector<FilterSheet> filter_sheets;
  std::vector<float> filter_coef, filter_values, part_filter_coef, part_filter_values;
};

struct FreeSurfaceScratch {
  explicit FreeSurfaceScratch(int32_t slots) : threads(slots) {}
  PerThread<FreeSurfaceThreadScratch> threads;
  // Right-hand sides of the free-surface conditions, one per part (0, 1),
  // kept from step to step; 2 and 3 those of the dynamic condition where it
  // is formed while the kinematic one is still being solved.
  std::array<std::vector<float>, 4> condition_rhs;
};

// The state's scratch, made on the first call with a slot for each thread
// of the largest team the run's count allows (outside every parallel
// region: the program's set-up, the first call of bvp_scratch, or a test's
// first call of a routine).
FreeSurfaceScratch& free_surface_scratch(FreeSurfaceState& state, const RunState& run);
// The calling thread's slot of it.
inline FreeSurfaceThreadScratch& free_surface_thread_scratch(FreeSurfaceState& state,
                                                             const RunState& run) {
  return free_surface_scratch(state, run).threads.mine();
}

}  // namespace tavik::solve
