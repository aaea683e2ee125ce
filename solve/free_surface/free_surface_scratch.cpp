/*
 * Allocates the scratch buffers lazily and lends them by reference, the state keeping ownership.
 */
#include "solve/free_surface/free_surface_scratch.hpp"

namespace tavik::solve {

FreeSurfaceScratch& free_surface_scratch(FreeSurfaceState& state, const RunState& run) {
  OwnedScratch<FreeSurfaceScratch>& owned = state.scratch;
  // The slot count is fixed here: a later change of run.omp_threads does not resize existing
  // scratch.
  if (!owned)
    owned = OwnedScratch<FreeSurfaceScratch>(new FreeSurfaceScratch(scratch_slots(run.omp_threads)),
                                             [](FreeSurfaceScratch* s) { delete s; });
  return *owned;
}

}  // namespace tavik::solve
