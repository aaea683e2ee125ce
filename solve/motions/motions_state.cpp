#include "solve/motions/motions_state.hpp"

#include "solve/state/array_sizing.hpp"

namespace tavik::solve {

void size_mode_forces(MotionsState& state, int32_t listing, int32_t nmot,
                      const SizingLimits& limits) {
  SizingAllocator alloc(listing, "ERROR: Detected in SET_ARRAYDIM:", limits);
  for (auto* a : {&state.mode_force_a, &state.mode_force_c, &state.mode_force_d, &state.rcij})
    alloc(*a, nmot, nmot);
}

}  // namespace tavik::solve
