#pragma once
// A small flat panel model for the free-surface and boundary-value tests:
// rectangular sheets of square panels of side h in the plane z = z0, each in
// its ring of ghost positions, numbered sheet after sheet, first direction
// fastest, as the sheet reader lays them out, with the free surface's state
// sized for it (solve/bvp/tests/bvp_fixture.hpp adds the rest of the
// boundary-value problem's).

#include <cstdint>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "solve/free_surface/free_surface_state.hpp"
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
                                FreeSurfaceState& fs_state, const std::vector<FlatSheet>& sheets) {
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
  for (auto* a :
       {&fs_state.fs_term_1, &fs_state.fs_term_2, &fs_state.baseflow_vel1, &fs_state.baseflow_vel2,
        &fs_state.baseflow_vel3, &fs_state.steady_dyn, &fs_state.base_factor})
    a->allocate(ntot);
  FreeSurfaceState& m = fs_state;
  m.CMAT.allocate(d.ldcmat, nfstot);
  m.BMAT.allocate(d.ldbmat, nfstot);
  m.BMAT2.allocate(d.ldbmat, nfstot);
  for (auto* a : {&m.ipiv_cmat, &m.ipiv_bmat, &m.ipiv_bmat2}) a->allocate(nfstot);
  for (auto* a : {&m.fd_index_i, &m.fd_index_j}) a->allocate(3, ntot);
  for (auto* a : {&m.fd_weight_i, &m.fd_weight_j}) a->allocate(3, ntot);
  return ntot;
}

// The free surface's per-step state of the model built last (one symmetry
// part unless isym is 1), zero-filled, as the array sizing allocates it, and
// the mode lists of the six rigid-body modes.
inline void allocate_step_state(SOLVER_DIMS& dims, ModeLists& modes, FreeSurfaceState& fs_state,
                                MotionsState& motions, int32_t ntot, int32_t isym) {
  SOLVER_DIMS& d = dims;
  d.isym = isym;
  d.nmot = 6, d.nmot_sym = 3, d.nmot_asym = 3;
  const int32_t na = isym == 1 ? ntot : 1;
  const rt::Bounds L4{0, 4}, L2{0, 2}, L12{1, 2};
  fs_state.hist[0].potential.allocate(L4, ntot);
  fs_state.hist[1].potential.allocate(L4, na);
  for (auto* a : {&fs_state.hist[0].potential_coef, &fs_state.hist[0].normal_velocity,
                  &fs_state.hist[0].normal_velocity_coef, &fs_state.hist[0].fs_wave,
                  &fs_state.hist[0].fs_wave_coef})
    a->allocate(L2, ntot);
  for (auto* a : {&fs_state.hist[1].potential_coef, &fs_state.hist[1].normal_velocity,
                  &fs_state.hist[1].normal_velocity_coef, &fs_state.hist[1].fs_wave,
                  &fs_state.hist[1].fs_wave_coef})
    a->allocate(L2, na);
  fs_state.hist[0].fsc_contrib.allocate(L12, ntot);
  fs_state.hist[1].fsc_contrib.allocate(L12, na);
  fs_state.hist[0].flow_vector.allocate(L4, 3, ntot);
  fs_state.hist[1].flow_vector.allocate(L4, 3, na);
  for (auto* a : {&motions.SDIS, &motions.body_vel_hist, &fs_state.motion_hist_fs})
    a->allocate(L4, 6);
  for (auto* a : {&fs_state.potnm1, &fs_state.potnm2}) a->allocate(6, ntot);
  fs_state.local_flow_vel.allocate(3, 6, ntot);
  fs_state.local_flow_disp.allocate(3, 6, ntot);
  size_mode_lists(modes, 6, d);
  FreeSurfaceState& m = fs_state;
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

}  // namespace tavik::solve::testing_fs
