#pragma once
// The fin and foil models of the regulation systems. This build holds the
// state shift of the controlled foil; its flow model and the fins with
// local flow are not provided yet (the set-up stops on them).

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::solve {

// The end-of-step shift of a controlled-foil member's states in PAR(i, j, .):
// each current value of the pairs (23, 24), (25, 26), (27, 28), (29, 30)
// into its previous slot, the five-level histories 31 - 35 and 36 - 40 one
// level toward the oldest; the current slots (24, 26, 28, 30, 35, 40) are 0.
void regs_shift_states(rt::FArray<float, 3>& PAR, int32_t i, int32_t j);

}  // namespace tavik::solve
