// The middle of a half body's stage in one parallel region (the body
// condition, both parts' operator solves and stores, the body kinematics and
// the pressure step, the threads handing over without a barrier) against the
// same calls made in turn on one thread.

#include "solve/stage_solves_and_pressures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/threads.hpp"
#include "solve/body/panel_motion.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/bvp_arrays.hpp"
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

// A half body: a hull sheet of 40 x 12 panels and a free surface of 30 x 20
// (1292 entries a part, so that both products run on the whole team), a
// dense operator of each part, the last solution and the known values of
// the free surface, a body point on every real hull panel and its mirror
// image, six modes, one wave component on a fixed hull. Everything the
// stage reads, the same at every call (of a fresh run).
void stage_model(RunState& run) {
  const int32_t ntot = build_flat_model({{2, 40, 12, 0.025f, -0.1f}, {3, 30, 20, 0.05f, 0.0f}});
  mirror_entries(ntot);
  allocate_step_state(ntot, 1);
  input::preset_tavik_inp(*run.inp);
  input::TavikInp& inp = *run.inp;
  run.nsheet = 2, run.ntot = ntot, run.ntot_asym = ntot;
  inp.INFINVS = -1, inp.IFSBC = -1, inp.MODE = -1, inp.TSTEP = 0.05f;
  inp.NOMEGA = 1, inp.AMPLTD(1) = 0.01f, inp.BETA(1) = 150.0f;
  run.wave_omega(1) = 1.2f, run.wave_k(1) = 1.44f;
  input::solver_input_scalars.SEA_DEPTH = -1;
  run.mstep = 1, run.ipass = 1, run.npass = 1, run.time = run.pass_time = 1.5f;
  SOLVER_MATRICES& m = solver_matrices;
  m.A.allocate(ntot, ntot), m.AA.allocate(ntot, ntot);
  fill(m.A, 1.0f / 64.0f, 0.37f), fill(m.AA, 1.0f / 64.0f, 0.23f);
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

// The stage in one region on teams of 3 and 8 (the maths library's count
// taking the region where the loops have more), called repeatedly so that
// awake workers race for every hand-off, gives bit for bit what the body
// condition and solves and then the kinematics and pressure step give on
// one thread; the calls between run once, after the solves are prepared.
TEST(StageSolvesAndPressures, OneRegionGivesTheBitsOfTheCallsInTurn) {
  const int32_t loops = platform::loop_threads();
  std::vector<std::vector<float>> ref;
  {
    RunState run;
    stage_model(run);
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
      SCOPED_TRACE(std::to_string(threads) + " loop threads, " + std::to_string(blas) +
                   " BLAS threads, call " + std::to_string(call));
      RunState run;
      stage_model(run);
      platform::set_loop_threads(threads);
      run.omp_threads = threads, run.blas_threads = blas;
      // The stage takes the one region here.
      ASSERT_TRUE(kinematics_and_pressures_fit(*run.inp));
      ASSERT_EQ(BodyConditionAndOperatorSolves().prepare(*run.inp, run), blas);
      int between = 0;
      solves_and_pressures_of_stage(*run.inp, run, 2, [&] { ++between; });
      EXPECT_EQ(between, 1);
      const std::vector<std::vector<float>> got = stage_results();
      ASSERT_EQ(got.size(), ref.size());
      for (size_t a = 0; a < ref.size(); ++a) {
        SCOPED_TRACE("array " + std::to_string(a));
        ASSERT_EQ(got[a].size(), ref[a].size());
        EXPECT_EQ(std::memcmp(got[a].data(), ref[a].data(), ref[a].size() * sizeof(float)), 0);
      }
    }
  }
  platform::set_loop_threads(loops);
  solver_matrices = SOLVER_MATRICES{};
}

}  // namespace
}  // namespace tavik::solve
