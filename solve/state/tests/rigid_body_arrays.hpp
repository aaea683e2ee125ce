#pragma once
// The force assembly's arrays of a rigid body (six modes) as the array
// sizing leaves them: zero-filled histories and matrices, for the tests and
// benchmarks of FORCE; dims of the caller's run become a rigid body's.

#include "solve/state/array_sizing.hpp"

namespace tavik::solve::test {

inline void allocate_rigid_body_arrays(SOLVER_DIMS& dims) {
  dims = SOLVER_DIMS{};
  SolverPanelArrays& s = solver_panel_arrays;
  s = SolverPanelArrays{};
  const rt::Bounds L4{0, 4};
  for (auto* a : {&s.SDIS, &s.SVEL, &s.sdis_integral_hist, &s.force_hist, &s.body_vel_hist, &s.SACC,
                  &s.body_acc_hist})
    a->allocate(L4, 6);
  for (auto* a : {&s.FTOT, &s.fpress, &s.FG, &s.FV, &s.FINERT, &s.Fregs}) a->allocate(6);
  s.force_mode_4.allocate(6, 4), s.force_mode_100.allocate(100, 6), s.force_mode_6.allocate(6, 6);
  s.force_mode_vecs.allocate(6, 6);
}

}  // namespace tavik::solve::test
