#include "solve/bvp/bvp_scratch.hpp"

namespace tavik::solve {

BvpScratch& bvp_scratch(const RunState& run) {
  OwnedScratch<BvpScratch>& owned = run.scratch.bvp;
  if (!owned)
    owned = OwnedScratch<BvpScratch>(new BvpScratch(scratch_slots(run.omp_threads)),
                                     [](BvpScratch* s) { delete s; });
  return *owned;
}

}  // namespace tavik::solve
