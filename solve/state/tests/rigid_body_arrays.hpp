#pragma once
// The displacement history of a rigid body (six modes) as the array sizing
// leaves it, zero filled, for the tests
// and benchmarks of FORCE (which size the force library's own state with
// size_forces_state); dims of the caller's run become a rigid body's.

#include "solve/state/array_sizing.hpp"

namespace tavik::solve::test {

inline void allocate_rigid_body_arrays(SOLVER_DIMS& dims) {
  dims = SOLVER_DIMS{};
  SolverPanelArrays& s = solver_panel_arrays;
  s = SolverPanelArrays{};
  const rt::Bounds L4{0, 4};
  s.SDIS.allocate(L4, 6);
}

}  // namespace tavik::solve::test
