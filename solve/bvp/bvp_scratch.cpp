#include "solve/bvp/bvp_scratch.hpp"

#include "solve/free_surface/free_surface_scratch.hpp"

namespace tavik::solve {

BvpScratch& bvp_scratch(bvp::BvpState& state, const RunState& run) {
  OwnedScratch<BvpScratch>& owned = state.scratch;
  if (!owned) {
    owned = OwnedScratch<BvpScratch>(new BvpScratch(scratch_slots(run.omp_threads)),
                                     [](BvpScratch* s) { delete s; });
    // The free surface's scratch with it: the solves' regions run the
    // conditions' chains.
    (void)free_surface_scratch(state, run);
  }
  return *owned;
}

}  // namespace tavik::solve
