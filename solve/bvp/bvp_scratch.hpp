#pragma once
// The boundary-value problem's per-thread work, owned by the run state
// (RunState::scratch): the buffers of the free-surface conditions, the
// selective filter, the influence solves and the mixed solves, and the
// pieces of the regions the calling thread starts, one slot per thread of
// the largest team (the slot's thread plans and starts; a region's threads
// read the pieces it was handed), and the conditions' right-hand sides,
// one set for the run. Made and sized by bvp_scratch(run).

#include <array>
#include <cstdint>
#include <vector>

#include "solve/bvp/free_surface_conditions.hpp"
#include "solve/bvp/free_surface_smoothing.hpp"
#include "solve/bvp/influence_solve.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/bvp/mixed_solves.hpp"
#include "solve/state/run_state.hpp"
#include "solve/state/thread_scratch.hpp"

namespace tavik::solve {

// The incident elevation gradient at the free-surface entries 1..n, split
// into the parts of a half body (the antisymmetric part 0 for a whole body).
struct IncidentGradient {
  std::vector<float> sx, sy, ax, ay;
};

struct BvpThreadScratch {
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
  // The influence solves: the LU substitution's work, MIXBVP's product.
  LuWork lu;
  std::vector<float> mixed_work;
  // The mixed solves' regions: the solution operator's pieces, the body
  // condition with both parts' solves, the LU solves side by side.
  OperatorSolvePieces operator_pieces;
  BodyConditionAndSolves stage;
  SideBySideSolves side_by_side;
  // The off-body products: the coefficients, the known values and the
  // product of the second matrix; OFFBVP's result.
  std::vector<float> offbody_unknown, offbody_known, offbody_product, offbody_result;
};

struct BvpScratch {
  explicit BvpScratch(int32_t slots) : threads(slots) {}
  PerThread<BvpThreadScratch> threads;
  // Right-hand sides of the free-surface conditions, one per part (0, 1),
  // kept from step to step; 2 and 3 those of the dynamic condition where it
  // is formed while the kinematic one is still being solved.
  std::array<std::vector<float>, 4> condition_rhs;
};

// The run's BVP scratch, made on the first call (outside every parallel
// region: the program's start-up, or a test's first call of a routine).
BvpScratch& bvp_scratch(const RunState& run);
// The calling thread's slot of it.
inline BvpThreadScratch& bvp_thread_scratch(const RunState& run) {
  return bvp_scratch(run).threads.mine();
}

}  // namespace tavik::solve
