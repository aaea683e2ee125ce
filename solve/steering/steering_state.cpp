#include "solve/steering/steering_state.hpp"

namespace tavik::solve {

void size_regulation_forces(SteeringState& state, int32_t listing, int32_t nmot,
                            const SizingLimits& limits) {
  SizingAllocator alloc(listing, "ERROR: Detected in SET_ARRAYDIM:", limits);
  alloc(state.Fregs, nmot);
}

}  // namespace tavik::solve
