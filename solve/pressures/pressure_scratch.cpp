/*
 * Creates the pressure step's scratch on demand and returns that same object on later calls.
 */
#include "solve/pressures/pressure_scratch.hpp"

namespace tavik::solve {

PressureScratch& pressure_scratch(PressuresState& state, const RunState& run) {
  OwnedScratch<PressureScratch>& owned = state.scratch;
  // Only the first call's omp_threads sets the slot count; later calls ignore run.
  if (!owned)
    owned = OwnedScratch<PressureScratch>(new PressureScratch(scratch_slots(run.omp_threads)),
                                          [](PressureScratch* s) { delete s; });
  return *owned;
}

}  // namespace tavik::solve
