// The middle of a half body's stage in one parallel region (the body
// condition, both parts' operator solves and stores, the body kinematics and
// the pressure step, the threads handing over without a barrier) against the
// same calls made in turn on one thread.

#include "solve/stage_solves_and_pressures.hpp"

#include <gtest/gtest.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/threads.hpp"
#include "solve/body/panel_motion.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/bvp_arrays.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/pressures/pressures_forces.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/panel_model.hpp"
#include "solve/tests/fs_fixture.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing_fs::allocate_step_state;
using testing_fs::build_flat_model;
using testing_fs::mirror_entries;

// Distinct smooth values for array entry e.
float field(size_t e, float a) {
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
};

StoredSystems stored_systems(int32_t INFINVS, int32_t n) {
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
    EXPECT_EQ(LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, a.data(), n, m.ipiv[part].data()), 0);
    if (part == 1) store_lu_tiles(a, n);
  }
  return m;
}

// A half body: a hull sheet of 40 x 12 panels and a free surface of 30 x 20
// (1292 entries a part: both products and substitutions run on the team),
// the stored systems of each part, the last solution and the known values
// of the free surface, a body point on every real hull panel and its mirror
// image, six modes, one wave component on a fixed hull. Everything the
// stage reads, the same at every call (of a fresh run).
constexpr int32_t stage_entries = 42 * 14 + 32 * 22;
void stage_model(RunState& run, const StoredSystems& systems) {
  const int32_t ntot = build_flat_model({{2, 40, 12, 0.025f, -0.1f}, {3, 30, 20, 0.05f, 0.0f}});
  ASSERT_EQ(ntot, stage_entries);
  mirror_entries(ntot);
  allocate_step_state(ntot, 1);
  input::preset_tavik_inp(*run.inp);
  input::TavikInp& inp = *run.inp;
  run.nsheet = 2, run.ntot = ntot, run.ntot_asym = ntot;
  inp.INFINVS = systems.INFINVS, inp.IFSBC = -1, inp.MODE = -1, inp.TSTEP = 0.05f;
  inp.NOMEGA = 1, inp.AMPLTD(1) = 0.01f, inp.BETA(1) = 150.0f;
  run.wave_omega(1) = 1.2f, run.wave_k(1) = 1.44f;
  input::solver_input_scalars.SEA_DEPTH = -1;
  run.mstep = 1, run.ipass = 1, run.npass = 1, run.time = run.pass_time = 1.5f;
  for (int32_t part = 0; part < 2; ++part) {
    FA<float, 2>& A = bvp::system_matrix(part);
    A.allocate(ntot, ntot);
    std::copy(systems.A[part].begin(), systems.A[part].end(), A.data());
    bvp::factor_tiles(part) = systems.INFINVS > 0 && part == 1;
    if (systems.INFINVS < 0) continue;
    FA<float, 2>& R = bvp::RHSMAT(part);
    R.allocate(ntot, ntot);
    std::copy(systems.R[part].begin(), systems.R[part].end(), R.data());
    bvp::pivots(part).allocate(ntot);
    std::copy(systems.ipiv[part].begin(), systems.ipiv[part].end(), bvp::pivots(part).data());
  }
  geometry::PANEL_ARRAYS& pa = panel_arrays;
  SolverPanelArrays& s = solver_panel_arrays;
  fill(bvp::steady_vel_x(), 0.5f, 0.07f);
  for (int64_t p = 1; p <= ntot; ++p) pa.mode_normal(1, p) = field(static_cast<size_t>(p), 0.11f);
  for (int32_t part = 0; part < 2; ++part) {
    fill(bvp::bvp_known(part), 1.0f, 0.05f + 0.02f * part);
    fill(bvp::bvp_sol(part), 1.0f, 0.03f + 0.02f * part);
    for (FA<float, 2>* a :
         {&bvp::PHI_HIST(part), &bvp::PHI_COEF(part), &bvp::PHIN_HIST(part), &bvp::PHIN_COEF(part)})
      fill(*a, 0.1f, 0.013f + 0.01f * part);
  }
  // The body points: point i on real hull panel g, point i + M on its image.
  std::vector<int32_t> hull;
  for (int32_t p = 1; p <= pa.NP(1); ++p)
    if (pa.indom(p) == 1) hull.push_back(p);
  const int32_t M = static_cast<int32_t>(hull.size()), npan = 2 * M, ndof = 6;
  solver_dims.npan = npan, solver_dims.npan_dry = 0;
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
       {&s.local_modes_1, &s.local_modes_3, &s.local_modes_5, &s.local_modes_6, &s.local_modes_7})
    fill(*a, 1.0f, 0.013f);
  for (auto* a : {&s.local_flow_vel, &s.local_flow_disp}) fill(*a, 1.0f, 0.011f);
  for (auto* a : {&s.fs_term_2, &s.baseflow_vel1, &s.baseflow_vel2, &s.baseflow_vel3})
    fill(*a, 0.1f, 0.017f);
  for (auto* a : {&s.SDIS, &s.SVEL, &s.SACC, &s.body_acc_hist, &s.body_vel_hist})
    fill(*a, 0.01f, 0.9f);
  s.pass_acc.allocate(2 * ntot), s.pass_acc_vec.allocate(3, 2 * ntot),
      s.pass_acc_levels.allocate(5, npan, 15);
  fill(s.pass_acc_levels, 1.0f, 0.019f);
  for (auto* a : {&s.panel_pres_a, &s.panel_pres_b, &s.panel_pres_c}) a->allocate(npan);
  s.mode_force_a.fill(0.01f);
  for (auto* a : {&s.fpress, &s.FHS, &s.FK, &s.FM, &s.flocal_1, &s.flocal_2, &s.flocal_3, &s.fgeo,
                  &s.fgrw, &s.FM_OSC})
    a->allocate(ndof);
  panel_motion.DXCT.allocate(3, ndof, 2 * ntot);
  fill(panel_motion.DXCT, 0.1f, 0.023f);
  pressure_vectors = PressureVectors{};
}

// What the stage writes: both parts' solutions, entry values, histories and
// flow velocities, the points' components, the panels' totals and velocities
// and the force vectors.
std::vector<std::vector<float>> stage_results() {
  std::vector<std::vector<float>> r;
  const auto keep = [&](const auto& a) { r.emplace_back(a.data(), a.data() + a.size()); };
  for (int32_t part = 0; part < 2; ++part) {
    keep(bvp::bvp_sol(part)), keep(bvp::bvp_known(part)), keep(bvp::GRAD15(part));
    for (FA<float, 2>* a :
         {&bvp::PHI_HIST(part), &bvp::PHI_COEF(part), &bvp::PHIN_HIST(part), &bvp::PHIN_COEF(part)})
      keep(*a);
  }
  const SolverPanelArrays& s = solver_panel_arrays;
  keep(s.pass_acc_levels), keep(s.pass_acc), keep(s.pass_acc_vec), keep(s.panel_pres_a),
      keep(s.panel_pres_b);
  for (const auto* a : {&s.fpress, &s.FHS, &s.FK, &s.FM, &s.flocal_1, &s.flocal_2, &s.flocal_3})
    keep(*a);
  return r;
}

// The stage in one region on teams of 3 and 8 (with the solution operator
// the maths library's count takes the region where the loops have more; the
// LU factors then are solved in turn), called repeatedly so that awake
// workers race for every hand-off, gives bit for bit what the body
// condition and solves and then the kinematics and pressure step give on
// one thread, with both stored forms; the calls between run once. So do
// the calls in turn on the team.
TEST(StageSolvesAndPressures, OneRegionGivesTheBitsOfTheCallsInTurn) {
  const int32_t loops = platform::loop_threads();
  for (const int32_t INFINVS : {-1, 1}) {
    const StoredSystems systems = stored_systems(INFINVS, stage_entries);
    std::vector<std::vector<float>> ref;
    {
      RunState run;
      stage_model(run, systems);
      platform::set_loop_threads(1);
      run.blas_threads = run.omp_threads = 1;
      BODYBC_MIXBVP_BOTH(*run.inp, run);
      body_kinematics_and_pressures(*run.inp, run, 2);
      ref = stage_results();
    }
    // The stage did its work: the hull potential took the solution, the
    // kinematics reached the points (a memory-flow force).
    EXPECT_EQ(bvp::PHI_COEF(0)(bvp::lev3(4), 44), bvp::bvp_sol(0)(44));
    EXPECT_NE(solver_panel_arrays.FM(3), 0.0f);
    const testing::TeamsForEveryLoop teams;
    for (const auto& [threads, blas] : {std::pair{8, 8}, std::pair{8, 3}, std::pair{3, 3}}) {
      for (int call = 0; call < 4; ++call) {
        SCOPED_TRACE("INFINVS " + std::to_string(INFINVS) + ", " + std::to_string(threads) +
                     " loop threads, " + std::to_string(blas) + " BLAS threads, call " +
                     std::to_string(call));
        const bool in_turn = call == 3;
        RunState run;
        stage_model(run, systems);
        platform::set_loop_threads(threads);
        run.omp_threads = threads, run.blas_threads = blas;
        // The one region where the stage takes it.
        ASSERT_TRUE(kinematics_and_pressures_fit(*run.inp));
        ASSERT_EQ(BodyConditionAndSolves().prepare(*run.inp, run), INFINVS < 0       ? blas
                                                                   : blas == threads ? threads
                                                                                     : 0);
        int between = 0;
        if (in_turn) {
          BODYBC_MIXBVP_BOTH(*run.inp, run);
          body_kinematics_and_pressures(*run.inp, run, 2);
        } else {
          solves_and_pressures_of_stage(*run.inp, run, 2, [&] { ++between; });
          EXPECT_EQ(between, 1);
        }
        const std::vector<std::vector<float>> got = stage_results();
        ASSERT_EQ(got.size(), ref.size());
        for (size_t a = 0; a < ref.size(); ++a) {
          SCOPED_TRACE("array " + std::to_string(a));
          ASSERT_EQ(got[a].size(), ref[a].size());
          EXPECT_EQ(std::memcmp(got[a].data(), ref[a].data(), ref[a].size() * sizeof(float)), 0);
        }
      }
    }
  }
  platform::set_loop_threads(loops);
  solver_matrices = SOLVER_MATRICES{};
}

}  // namespace
}  // namespace tavik::solve
