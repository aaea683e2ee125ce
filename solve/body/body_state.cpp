#include "solve/body/body_state.hpp"

namespace tavik::solve {

void size_mode_matrices(BodyState& body, int32_t listing, int32_t nmot,
                        const rt::FArray<float, 3>& ADD_DAMP2, const SizingLimits& limits) {
  SizingAllocator alloc(listing, "ERROR: Detected in SET_ARRAYDIM:", limits);
  for (auto* v : {&body.mass_matrix, &body.restoring_matrix, &body.gravity_matrix})
    alloc(*v, nmot, nmot);
  alloc(body.add_damp2_modes, nmot, nmot, nmot);
  for (int64_t k = 1; k <= nmot; ++k)
    for (int64_t j = 1; j <= nmot; ++j)
      for (int64_t i = 1; i <= nmot; ++i) body.add_damp2_modes(i, j, k) = ADD_DAMP2(i, j, k);
}

}  // namespace tavik::solve
