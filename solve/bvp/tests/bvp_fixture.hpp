#pragma once
// The flat panel models of the free surface's fixture with the whole
// boundary-value problem's state sized for them, and the two heavy cases of
// the body condition and the free-surface conditions.

#include <cstdint>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/free_surface/tests/fs_fixture.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve::testing_fs {

// The per-step state of the model built last, the free surface's and the
// rest of the boundary-value problem's (the local-flow potentials and
// pressures and the m-terms), zero-filled, as the array sizing allocates it.
inline void allocate_step_state(SOLVER_DIMS& dims, ModeLists& modes, bvp::BvpState& bvp_state,
                                MotionsState& motions, int32_t ntot, int32_t isym) {
  allocate_step_state(dims, modes, static_cast<FreeSurfaceState&>(bvp_state), motions, ntot, isym);
  for (auto* a : {&bvp_state.potloc1, &bvp_state.potloc2, &bvp_state.PLA, &bvp_state.PLB,
                  &bvp_state.PLC, &bvp_state.mterm, &bvp_state.mterm_rhs})
    a->allocate(6, ntot);
}

// A fixed hull sheet of side x side panels in a sea of 200 components (deep
// water), the body condition's heaviest case, in the model pa; returns ntot.
inline int32_t body_condition_case(geometry::PANEL_ARRAYS& pa, RunState& run,
                                   bvp::BvpState& bvp_state, MotionsState& motions, int32_t side) {
  const int32_t ntot = build_flat_model(pa, run.dims, bvp_state,
                                        {{2, side, side, 1.0f / static_cast<float>(side), -0.1f}});
  allocate_step_state(run.dims, run.mode_lists, bvp_state, motions, ntot, 0);
  for (int64_t p = 1; p <= ntot; ++p) pa.mode_normal(1, p) = 0.6f, pa.mode_normal(3, p) = -0.8f;
  run.nsheet = 1;
  run.ntot = ntot;
  input::preset_tavik_inp(*run.inp);
  run.inp->MODE = -1;
  run.inp->NOMEGA = 200;
  for (int32_t c = 1; c <= 200; ++c) {
    run.wave_omega(c) = 0.5f + 0.01f * static_cast<float>(c);
    run.wave_k(c) = run.wave_omega(c) * run.wave_omega(c);
    run.inp->AMPLTD(c) = 0.001f;
    run.inp->PHASE(c) = 0.1f * static_cast<float>(c);
    run.inp->BETA(c) = 0.02f * static_cast<float>(c);
  }
  input::solver_input_scalars.SEA_DEPTH = -1;
  return ntot;
}

// A half body in a sea of 200 components with the incident-wave terms of the
// free-surface conditions on (a steady base flow, IFSCOND = 1, the quadratic
// terms ILIN_SURF = 3): a hull sheet of 10 x 10 panels and a free-surface
// sheet of side x side panels, in the model pa; returns ntot.
inline int32_t free_surface_condition_case(geometry::PANEL_ARRAYS& pa, RunState& run,
                                           bvp::BvpState& bvp_state, MotionsState& motions,
                                           int32_t side) {
  const int32_t ntot = build_flat_model(
      pa, run.dims, bvp_state,
      {{2, 10, 10, 0.02f, -0.1f}, {3, side, side, 1.0f / static_cast<float>(side), 0.0f}});
  mirror_entries(pa, run, run.dims, ntot);
  allocate_step_state(run.dims, run.mode_lists, bvp_state, motions, ntot, 1);
  for (int64_t p = 1; p <= ntot; ++p) {
    bvp_state.baseflow_vel1(p) = 0.1f;
    bvp_state.baseflow_vel2(p) = 0.05f * pa.xct(2, p);
    bvp_state.fs_term_1(p) = 0.2f;
  }
  run.nsheet = 2;
  run.ntot = ntot;
  run.ntot_asym = ntot;
  input::preset_tavik_inp(*run.inp);
  input::TavikInp& inp = *run.inp;
  inp.MODE = -1, inp.IFSCOND = 1, inp.ILIN_SURF = 3, inp.TSTEP = 0.05f;
  inp.NOMEGA = 200;
  for (int32_t c = 1; c <= 200; ++c) {
    run.wave_omega(c) = 0.5f + 0.01f * static_cast<float>(c);
    run.wave_k(c) = run.wave_omega(c) * run.wave_omega(c);
    inp.AMPLTD(c) = 0.001f;
    inp.PHASE(c) = 0.1f * static_cast<float>(c);
    inp.BETA(c) = 0.02f * static_cast<float>(c);
  }
  run.time = 0.3f;
  input::solver_input_scalars.SEA_DEPTH = -1;
  return ntot;
}

}  // namespace tavik::solve::testing_fs
