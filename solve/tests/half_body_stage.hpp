#pragma once
// A half body's stage for the tests and the benchmark of the body condition,
// the mixed solves of both symmetry parts, the body kinematics and the
// pressure step: a hull sheet and a free surface with dense stored systems
// and distinct smooth values everywhere the stage reads.

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "solve/body/body_state.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/bvp/tests/bvp_fixture.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve::testing_stage {

using testing_fs::allocate_step_state;
using testing_fs::build_flat_model;
using testing_fs::mirror_entries;

// Distinct smooth values for array entry e.
inline float field(size_t e, float a) {
  return std::sin(a * static_cast<float>(e) + 0.3f);
}

template <class A>
void fill(A& a, float scale, float rate) {
  for (size_t e = 0; e < a.size(); ++e) a.data()[e] = scale * field(e, rate);
}

// The stored systems of both parts: the complete solution operator
// (INFINVS -1), or LU factors with their pivot records and the right-hand
// side matrices (INFINVS 1; part 1's factors in tiles, as the solver stores
// them). Column-major n x n.
struct StoredSystems {
  int32_t INFINVS = -1;
  std::vector<float> A[2], R[2];
  std::vector<int32_t> ipiv[2];
  int32_t info = 0;  // the factorisations' LAPACK status (0: both whole)
};

inline StoredSystems stored_systems(int32_t INFINVS, int32_t n) {
  StoredSystems m;
  m.INFINVS = INFINVS;
  for (int32_t part = 0; part < 2; ++part) {
    std::vector<float>& a = m.A[part];
    a.resize(static_cast<size_t>(n) * n);
    fill(a, 1.0f / 64.0f, 0.37f - 0.14f * part);
    m.R[part] = a;
    fill(m.R[part], 1.0f / 64.0f, 0.29f + 0.1f * part);
    if (INFINVS < 0) continue;
    // A matrix that needs row swaps.
    for (int32_t j = 0; j < n; ++j)
      a[static_cast<size_t>((j * 7 + part) % n) + static_cast<size_t>(n) * j] += 1.0f;
    m.ipiv[part].resize(static_cast<size_t>(n));
    m.info = std::max(m.info, static_cast<int32_t>(LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, a.data(),
                                                                  n, m.ipiv[part].data())));
    if (part == 1) store_lu_tiles(a, n);
  }
  return m;
}

// The sizes of the model: a hull sheet of hull1 x hull2 real panels and a
// free surface of fs1 x fs2, each in its ring of ghost positions.
struct StageSize {
  int32_t hull1 = 40, hull2 = 12, fs1 = 30, fs2 = 20;
  int32_t entries() const { return (hull1 + 2) * (hull2 + 2) + (fs1 + 2) * (fs2 + 2); }
};

// A half body of the given sizes (the defaults: 1292 entries a part, where
// both products and substitutions run on the team), the stored systems of
// each part (of size.entries() unknowns), the last solution and the known
// values of the free surface, a body point on every real hull panel and its
// mirror image, six modes, one wave component on a fixed hull. Everything
// the body condition, the mixed solves, the body kinematics and the
// pressure step of a stage read, the same at every call (of a fresh run).
inline void stage_model(RunState& run, bvp::BvpState& bvp_state, PressuresState& pressures,
                        BodyState& body, MotionsState& motions, const StoredSystems& systems,
                        const StageSize& size = {}) {
  const int32_t ntot =
      build_flat_model(body.panels, run.dims, bvp_state,
                       {{2, size.hull1, size.hull2, 1.0f / static_cast<float>(size.hull1), -0.1f},
                        {3, size.fs1, size.fs2, 1.5f / static_cast<float>(size.fs1), 0.0f}});
  mirror_entries(body.panels, run, run.dims, ntot);
  allocate_step_state(run.dims, run.mode_lists, bvp_state, motions, ntot, 1);
  input::preset_tavik_inp(*run.inp);
  input::TavikInp& inp = *run.inp;
  run.nsheet = 2, run.ntot = ntot, run.ntot_asym = ntot;
  inp.INFINVS = systems.INFINVS, inp.IFSBC = -1, inp.MODE = -1, inp.TSTEP = 0.05f;
  inp.NOMEGA = 1, inp.AMPLTD(1) = 0.01f, inp.BETA(1) = 150.0f;
  run.wave_omega(1) = 1.2f, run.wave_k(1) = 1.44f;
  input::solver_input_scalars.SEA_DEPTH = -1;
  run.mstep = 1, run.ipass = 1, run.npass = 1, run.time = run.pass_time = 1.5f;
  for (int32_t part = 0; part < 2; ++part) {
    FA<float, 2>& A = bvp_state.system_matrix[part];
    A.allocate(ntot, ntot);
    std::copy(systems.A[part].begin(), systems.A[part].end(), A.data());
    bvp_state.factor_tiles[part] = systems.INFINVS > 0 && part == 1;
    if (systems.INFINVS < 0) continue;
    FA<float, 2>& R = bvp_state.RHSMAT[part];
    R.allocate(ntot, ntot);
    std::copy(systems.R[part].begin(), systems.R[part].end(), R.data());
    bvp_state.pivots[part].allocate(ntot);
    std::copy(systems.ipiv[part].begin(), systems.ipiv[part].end(), bvp_state.pivots[part].data());
  }
  geometry::PANEL_ARRAYS& pa = body.panels;
  fill(bvp_state.fs_term_1, 0.5f, 0.07f);
  for (int64_t p = 1; p <= ntot; ++p) pa.mode_normal(1, p) = field(static_cast<size_t>(p), 0.11f);
  for (int32_t part = 0; part < 2; ++part) {
    fill(bvp_state.bvp_known[part], 1.0f, 0.05f + 0.02f * part);
    fill(bvp_state.bvp_sol[part], 1.0f, 0.03f + 0.02f * part);
    for (FA<float, 2>* a :
         {&bvp_state.hist_of(part).potential, &bvp_state.hist_of(part).potential_coef,
          &bvp_state.hist_of(part).normal_velocity, &bvp_state.hist_of(part).normal_velocity_coef})
      fill(*a, 0.1f, 0.013f + 0.01f * part);
  }
  // The body points: point i on real hull panel g, point i + M on its image.
  std::vector<int32_t> hull;
  for (int32_t p = 1; p <= pa.NP(1); ++p)
    if (pa.indom(p) == 1) hull.push_back(p);
  const int32_t M = static_cast<int32_t>(hull.size()), npan = 2 * M, ndof = 6;
  run.dims.npan = npan, run.dims.npan_dry = 0;
  run.panel_counts.nbody = npan;
  pa.body_pan.allocate(npan), pa.body_slot.allocate(npan), pa.body_area.allocate(npan);
  pa.body_xct.allocate(3, npan), pa.body_nvec.allocate(ndof, npan);
  for (int32_t i = 1; i <= M; ++i) {
    const int32_t g = hull[static_cast<size_t>(i - 1)];
    pa.body_slot(i) = pa.body_pan(i) = g, pa.body_slot(i + M) = pa.body_pan(i + M) = ntot + g;
    for (const int32_t j : {i, i + M}) {
      pa.body_area(j) = 1e-3f * (1.5f + 0.5f * field(static_cast<size_t>(j), 0.7f));
      for (int d = 1; d <= 3; ++d) pa.body_xct(d, j) = pa.xct(d, pa.body_slot(j));
      for (int32_t k = 1; k <= ndof; ++k)
        pa.body_nvec(k, j) = field(static_cast<size_t>(j * k), 0.3f);
    }
  }
  for (auto* a :
       {&bvp_state.potloc1, &bvp_state.potloc2, &bvp_state.PLA, &bvp_state.PLB, &bvp_state.PLC})
    fill(*a, 1.0f, 0.013f);
  for (auto* a : {&bvp_state.local_flow_vel, &bvp_state.local_flow_disp}) fill(*a, 1.0f, 0.011f);
  for (auto* a : {&bvp_state.fs_term_2, &bvp_state.baseflow_vel1, &bvp_state.baseflow_vel2,
                  &bvp_state.baseflow_vel3})
    fill(*a, 0.1f, 0.017f);
  size_motion_histories(motions, 6, 6);
  for (auto* a : {&motions.SDIS, &motions.SVEL, &motions.SACC, &motions.body_acc_hist,
                  &motions.body_vel_hist})
    fill(*a, 0.01f, 0.9f);
  pressures = PressuresState{};
  pressures.panel_total_pressure.allocate(2 * ntot),
      pressures.panel_fluid_velocity.allocate(3, 2 * ntot),
      pressures.pressure_components.allocate(5, npan, 15);
  fill(pressures.pressure_components, 1.0f, 0.019f);
  for (auto* a : {&pressures.point_hydrostatic_pressure, &pressures.point_froude_krylov_pressure,
                  &pressures.point_greenwater_pressure})
    a->allocate(npan);
  size_mode_forces(motions, 6, 6);
  motions.mode_force_a.fill(0.01f);
  PressureVectors& v = pressures.vectors;
  for (auto* a : {&v.fpress, &v.FHS, &v.FK, &v.FM, &v.flocal_1, &v.flocal_2, &v.flocal_3, &v.fgeo,
                  &v.fgrw, &v.FM_OSC})
    a->allocate(ndof);
  body.panel_motion.DXCT.allocate(3, ndof, 2 * ntot);
  fill(body.panel_motion.DXCT, 0.1f, 0.023f);
}

// Noise at every level the free-surface conditions read, the same at every
// call.
inline void seed_free_surface(bvp::BvpState& bvp_state) {
  const auto fill = [](auto& a, unsigned seed, float scale) {
    std::mt19937 gen(seed);
    std::normal_distribution<float> noise;
    for (size_t k = 0; k < a.size(); ++k) a.data()[k] = scale * noise(gen);
  };
  for (int32_t part = 0; part < 2; ++part) {
    const unsigned o = 10u * static_cast<unsigned>(part);
    fill(bvp_state.hist_of(part).fs_wave, 1 + o, 0.01f);
    fill(bvp_state.hist_of(part).fs_wave_coef, 2 + o, 0.001f);
    fill(bvp_state.hist_of(part).fsc_contrib, 6 + o, 0.01f);
  }
}

// The half body with its free surface set up and seeded.
inline void whole_stage_model(RunState& run, bvp::BvpState& bvp_state, PressuresState& pressures,
                              BodyState& body, MotionsState& motions,
                              const StoredSystems& systems) {
  stage_model(run, bvp_state, pressures, body, motions, systems);
  run.inp->SPLINES = true;
  SETFSC(*run.inp, run, body.panels, bvp_state);
  seed_free_surface(bvp_state);
}

}  // namespace tavik::solve::testing_stage
