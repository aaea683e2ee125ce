#include "solve/pressures/pressure_scratch.hpp"

namespace tavik::solve {

PressureScratch& pressure_scratch(const RunState& run) {
  OwnedScratch<PressureScratch>& owned = run.scratch.pressures;
  if (!owned)
    owned = OwnedScratch<PressureScratch>(new PressureScratch(scratch_slots(run.omp_threads)),
                                          [](PressureScratch* s) { delete s; });
  return *owned;
}

}  // namespace tavik::solve
