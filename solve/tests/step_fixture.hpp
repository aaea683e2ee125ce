#pragma once
// The step fixture of the boundary-value tests: a flat model of a hull sheet
// and a free-surface sheet (panel side h), its step state allocated, the
// default input with a time step of 0.05 and the mixed solve as the identity
// solution operator.

#include <gtest/gtest.h>

#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "input/input_files.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/influence_solve.hpp"
#include "solve/bvp/tests/bvp_fixture.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/solver_state.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::testing_step {

using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using testing_fs::allocate_step_state;
using testing_fs::build_flat_model;

constexpr float h = 0.1f;

struct StepFixture : ::testing::Test {
  TempWorkdir wd{"bvp"};
  CapturedUnit debug{123, "debug.log"};
  SolverState solver;  // the test's own solver state
  bvp::BvpState& bvp_state = solver.bvp;
  RunState run;  // before the model: the model sets its dimensions
  int32_t ntot = build_flat_model(solver.body.panels, run.dims, bvp_state,
                                  {{2, 3, 2, h, -0.2f}, {3, 6, 5, h, 0.0f}});
  int32_t hull = solver.body.panels.NP(1);
  StepFixture() {
    allocate_step_state(run.dims, run.mode_lists, bvp_state, solver.motions, ntot, 0);
    size_mode_forces(solver.motions, 6, 6);
    size_motion_histories(solver.motions, 6, 6);
    size_mode_matrices(solver.body, 6, 6, input::shared_input_arrays.ADD_DAMP2);
    run.nsheet = 2;
    run.ntot = ntot;
    input::preset_tavik_inp(*run.inp);
    run.inp->TSTEP = 0.05f;
    // The mixed solve as a complete solution operator: the identity.
    run.inp->INFINVS = -1;
    bvp_state.system_matrix[0].allocate(ntot, ntot);
    for (int64_t i = 1; i <= ntot; ++i) bvp_state.system_matrix[0](i, i) = 1.0f;
  }
  void operators(bool splines) {
    run.inp->SPLINES = splines;
    if (splines)
      SETFSC(*run.inp, run, solver.body.panels, bvp_state);
    else
      SETFSC_BAND(*run.inp, run, solver.body.panels, bvp_state);
  }
  // fn(panel, x, y) for every real free-surface panel.
  template <class F>
  void each_real_fs(F&& fn) {
    for (int64_t p = hull + 1; p <= ntot; ++p)
      if (solver.body.panels.indom(p) == 1)
        fn(p, solver.body.panels.xct(1, p), solver.body.panels.xct(2, p));
  }
};

}  // namespace tavik::solve::testing_step
