#pragma once
// A small flat panel model for the free-surface and boundary-value tests:
// rectangular sheets of square panels of side h in the plane z = z0, each in
// its ring of ghost positions, numbered sheet after sheet, first direction
// fastest, as the sheet reader lays them out.

#include <cstdint>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve::testing_fs {

struct FlatSheet {
  int32_t kind;    // KP: 2 hull, 3 free surface
  int32_t n1, n2;  // real panels along the two directions
  float h = 0.1f;  // panel side
  float z0 = 0.0f;
};

// Builds the panel model pa and the free-surface sizes of dims; returns ntot.
inline int32_t build_flat_model(geometry::PANEL_ARRAYS& pa, SOLVER_DIMS& dims,
                                bvp::BvpState& bvp_state, const std::vector<FlatSheet>& sheets) {
  pa = geometry::PANEL_ARRAYS{};
  const int32_t ns = static_cast<int32_t>(sheets.size());
  int32_t ntot = 0, nfstot = 0, b = 0;
  for (const FlatSheet& s : sheets) {
    ntot += (s.n1 + 2) * (s.n2 + 2);
    if (s.kind == 3) nfstot += (s.n1 + 2) * (s.n2 + 2), b = std::max(b, s.n1);
  }
  for (auto* a : {&pa.NP1, &pa.NP2, &pa.NP, &pa.KP, &pa.MP}) a->allocate(ns);
  pa.neighbour_stencil.allocate(9, ntot);
  pa.indom.allocate(ntot);
  pa.xct.allocate(3, ntot);
  pa.panel_jacobian_inv.allocate(3, 3, ntot);
  pa.centroid_jacobian_inv.allocate(3, 3, ntot);
  pa.kutta_table.allocate(6, ntot);
  pa.panel_corners.allocate(12, ntot);
  pa.mode_normal.allocate(6, ntot);
  pa.panel_moments.allocate(15, ntot);
  pa.mode_sym.allocate(6);
  for (int j = 1; j <= 6; ++j) pa.mode_sym(j) = j == 1 || j == 3 || j == 5;
  int64_t o = 0;
  for (int32_t k = 1; k <= ns; ++k) {
    const FlatSheet& s = sheets[static_cast<size_t>(k - 1)];
    const int32_t n1 = s.n1 + 2, n2 = s.n2 + 2;
    pa.NP1(k) = n1, pa.NP2(k) = n2, pa.NP(k) = n1 * n2, pa.KP(k) = s.kind, pa.MP(k) = 1;
    for (int32_t r = 1; r <= n2; ++r)
      for (int32_t c = 1; c <= n1; ++c) {
        const int64_t p = o + static_cast<int64_t>(r - 1) * n1 + c;
        const bool real = c > 1 && c < n1 && r > 1 && r < n2;
        pa.indom(p) = real ? 1 : 0;
        for (int dr = -1; dr <= 1; ++dr)
          for (int dc = -1; dc <= 1; ++dc) {
            const int32_t cc = c + dc, rr = r + dr;
            const int m = 3 * (dr + 1) + (dc + 1) + 1;
            pa.neighbour_stencil(m, p) = cc >= 1 && cc <= n1 && rr >= 1 && rr <= n2
                                             ? static_cast<int32_t>(o + (rr - 1) * n1 + cc)
                                             : 0;
          }
        if (!real) continue;
        const float x = s.h * static_cast<float>(c - 1) - s.h / 2,
                    y = s.h * static_cast<float>(r - 1) - s.h / 2;
        pa.xct(1, p) = x, pa.xct(2, p) = y, pa.xct(3, p) = s.z0;
        for (int i = 1; i <= 3; ++i) {
          pa.panel_jacobian_inv(i, i, p) = i == 3 ? 1.0f : 1.0f / s.h;
          pa.centroid_jacobian_inv(i, i, p) = i == 3 ? 1.0f : 1.0f / s.h;
        }
        // Corners 1..4: (+,+), (+,-), (-,-), (-,+) half sides in (x, y).
        const float cx[4] = {x + s.h / 2, x + s.h / 2, x - s.h / 2, x - s.h / 2};
        const float cy[4] = {y + s.h / 2, y - s.h / 2, y - s.h / 2, y + s.h / 2};
        for (int q = 0; q < 4; ++q) {
          pa.panel_corners(1 + q, p) = cx[q];
          pa.panel_corners(5 + q, p) = cy[q];
          pa.panel_corners(9 + q, p) = s.z0;
        }
        pa.mode_normal(3, p) = s.kind == 3 ? 1.0f : -1.0f;
        pa.panel_moments(1, p) = s.h * s.h;
      }
    o += static_cast<int64_t>(n1) * n2;
  }
  SOLVER_DIMS& d = dims;
  d = SOLVER_DIMS{};
  d.nfstot = nfstot;
  d.nbandc = b + 3, d.ldcmat = 3 * b + 10;
  d.nband = 2 * b + 4, d.ldbmat = 6 * b + 13;
  for (auto* a : {&bvp_state.fs_term_1, &bvp_state.fs_term_2, &bvp_state.baseflow_vel1,
                  &bvp_state.baseflow_vel2, &bvp_state.baseflow_vel3, &bvp_state.steady_dyn,
                  &bvp_state.base_factor})
    a->allocate(ntot);
  bvp::BvpState& m = bvp_state;
  m.CMAT.allocate(d.ldcmat, nfstot);
  m.BMAT.allocate(d.ldbmat, nfstot);
  m.BMAT2.allocate(d.ldbmat, nfstot);
  for (auto* a : {&m.ipiv_cmat, &m.ipiv_bmat, &m.ipiv_bmat2}) a->allocate(nfstot);
  for (auto* a : {&m.fd_index_i, &m.fd_index_j}) a->allocate(3, ntot);
  for (auto* a : {&m.fd_weight_i, &m.fd_weight_j}) a->allocate(3, ntot);
  return ntot;
}

// The per-step state of the model built last (one symmetry part unless isym
// is 1), zero-filled, as the array sizing allocates it, and the mode lists
// of the six rigid-body modes.
inline void allocate_step_state(SOLVER_DIMS& dims, ModeLists& modes, bvp::BvpState& bvp_state,
                                MotionsState& motions, int32_t ntot, int32_t isym) {
  SOLVER_DIMS& d = dims;
  d.isym = isym;
  d.nmot = 6, d.nmot_sym = 3, d.nmot_asym = 3;
  const int32_t na = isym == 1 ? ntot : 1;
  const rt::Bounds L4{0, 4}, L2{0, 2}, L12{1, 2};
  bvp_state.hist[0].potential.allocate(L4, ntot);
  bvp_state.hist[1].potential.allocate(L4, na);
  for (auto* a : {&bvp_state.hist[0].potential_coef, &bvp_state.hist[0].normal_velocity,
                  &bvp_state.hist[0].normal_velocity_coef, &bvp_state.hist[0].fs_wave,
                  &bvp_state.hist[0].fs_wave_coef})
    a->allocate(L2, ntot);
  for (auto* a : {&bvp_state.hist[1].potential_coef, &bvp_state.hist[1].normal_velocity,
                  &bvp_state.hist[1].normal_velocity_coef, &bvp_state.hist[1].fs_wave,
                  &bvp_state.hist[1].fs_wave_coef})
    a->allocate(L2, na);
  bvp_state.hist[0].fsc_contrib.allocate(L12, ntot);
  bvp_state.hist[1].fsc_contrib.allocate(L12, na);
  bvp_state.hist[0].flow_vector.allocate(L4, 3, ntot);
  bvp_state.hist[1].flow_vector.allocate(L4, 3, na);
  for (auto* a : {&motions.SDIS, &motions.body_vel_hist, &bvp_state.motion_hist_fs})
    a->allocate(L4, 6);
  for (auto* a :
       {&bvp_state.potloc1, &bvp_state.potnm1, &bvp_state.potloc2, &bvp_state.potnm2,
        &bvp_state.PLA, &bvp_state.PLB, &bvp_state.PLC, &bvp_state.mterm, &bvp_state.mterm_rhs})
    a->allocate(6, ntot);
  bvp_state.local_flow_vel.allocate(3, 6, ntot);
  bvp_state.local_flow_disp.allocate(3, 6, ntot);
  size_mode_lists(modes, 6, d);
  bvp::BvpState& m = bvp_state;
  m.fs_patch.allocate(ntot);
  m.bvp_known[0].allocate(ntot);
  m.bvp_sol[0].allocate(ntot);
  m.bvp_known[1].allocate(na);
  m.bvp_sol[1].allocate(na);
}

// Makes the model pa built last a half body: entry i + ntot is the mirror
// image of entry i in y = 0 (positions and switches), as the sheet reader
// doubles the entries of a symmetric hull.
inline void mirror_entries(geometry::PANEL_ARRAYS& pa, RunState& run, SOLVER_DIMS& dims,
                           int32_t ntot) {
  rt::FArray<float, 2> xct(3, 2 * ntot);
  rt::FArray<int32_t, 1> indom(2 * ntot);
  for (int64_t i = 1; i <= ntot; ++i) {
    for (int k = 1; k <= 3; ++k) xct(k, i) = xct(k, i + ntot) = pa.xct(k, i);
    xct(2, i + ntot) = -pa.xct(2, i);
    indom(i) = indom(i + ntot) = pa.indom(i);
  }
  pa.xct = xct;
  pa.indom = indom;
  dims.nunk = 2 * ntot;
  run.sizing.ntot = ntot;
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
