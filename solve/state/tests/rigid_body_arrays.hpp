#pragma once
// The dimensions of a rigid body (six modes) for the tests and benchmarks of
// FORCE, which size the motions' histories (size_motion_histories) and the
// force library's own state (size_forces_state) themselves; dims of the
// caller's run become a rigid body's.

#include "solve/state/array_sizing.hpp"

namespace tavik::solve::test {

inline void allocate_rigid_body_arrays(SOLVER_DIMS& dims) {
  dims = SOLVER_DIMS{};
}

}  // namespace tavik::solve::test
