#pragma once
// The boundary-value problem's per-thread work, a member of its state
// (bvp::BvpState::scratch): the buffers of the influence solves and the mixed
// solves, and the pieces of the regions the calling thread starts, one slot
// per thread of the largest team (the slot's thread plans and starts; a
// region's threads read the pieces it was handed). Made and sized by
// bvp_scratch(state, run), which makes the free surface's scratch
// (solve/free_surface/free_surface_scratch.hpp) with it.

#include <array>
#include <cstdint>
#include <vector>

#include "solve/bvp/influence_solve.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/bvp/mixed_solves.hpp"
#include "solve/state/run_state.hpp"
#include "solve/state/thread_scratch.hpp"

namespace tavik::solve {

struct BvpThreadScratch {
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
};

// The state's BVP scratch (and the free surface's with it), made on the
// first call with a slot for each thread of the largest team the run's count
// allows (outside every parallel region: the program's set-up, or a test's
// first call of a routine).
BvpScratch& bvp_scratch(bvp::BvpState& state, const RunState& run);
// The calling thread's slot of it.
inline BvpThreadScratch& bvp_thread_scratch(bvp::BvpState& state, const RunState& run) {
  return bvp_scratch(state, run).threads.mine();
}

}  // namespace tavik::solve
