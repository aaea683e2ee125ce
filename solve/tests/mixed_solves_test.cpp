#include "solve/bvp/mixed_solves.hpp"

#include <gtest/gtest.h>
#include <lapacke.h>
#include <omp.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/connectivity.hpp"
#include "geometry/panel_arrays.hpp"
#include "input/input_files.hpp"
#include "platform/threads.hpp"
#include "runtime/text.hpp"
#include "solve/bvp/body_condition.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/influence_solve.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/bvp/tests/bvp_fixture.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/free_surface/free_surface_smoothing.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/prescribed_motion.hpp"
#include "solve/motions/rotavo.hpp"
#include "solve/motions/tests/rotavo_data_sets.hpp"
#include "solve/output/output_files.hpp"
#include "solve/tests/step_fixture.hpp"
#include "solve/waves/airy/airy_wave.hpp"
#include "solve/waves/airy/component_waves.hpp"
#include "solve/waves/extreme/extreme_wave.hpp"
#include "solve/waves/fields/hosm_wave.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/stream/stream_wave.hpp"
#include "solve/waves/waves_at_panels.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using testing_fs::allocate_step_state;
using testing_fs::build_flat_model;
using testing_step::h;
using testing_step::StepFixture;

// A half body's stage with the complete solution operator, both parts in
// one region (the body condition's entries, their product shares and entry
// stores taken as they come), gives the body condition, solutions, entry
// values and stores of the parts done in turn on one thread, bit for bit, on
// every team. 588 unknowns: a team of the whole count, and a last group of
// columns cut short.
TEST_F(StepFixture, HalfBodyOperatorSolvesInOneRegionGiveThePartByPartBits) {
  ntot = build_flat_model(solver.body.panels, run.dims, bvp_state,
                          {{2, 10, 8, h, -0.2f}, {3, 24, 16, h, 0.0f}});
  run.ntot = ntot;
  run.nsheet = 2;
  allocate_step_state(run.dims, run.mode_lists, bvp_state, solver.motions, ntot, 1);
  run.ntot_asym = ntot;
  std::mt19937 gen(29);
  std::uniform_real_distribution<float> u(-1, 1);
  bvp::BvpState& m = bvp_state;
  m.system_matrix[0].allocate(ntot, ntot);
  m.system_matrix[1].allocate(ntot, ntot);
  for (FA<float, 2>* a : {&m.system_matrix[0], &m.system_matrix[1]})
    for (int64_t j = 1; j <= ntot; ++j)
      for (int64_t i = 1; i <= ntot; ++i) (*a)(i, j) = u(gen) / 16.0f;
  // The body condition's frame term U n_x at the hull entries.
  run.inp->IFSBC = -1;
  for (int64_t p = 1; p <= ntot; ++p) {
    bvp_state.fs_term_1(p) = u(gen);
    solver.body.panels.mode_normal(1, p) = u(gen);
  }
  std::array<std::vector<float>, 2> known, last;  // the data and the last solution
  for (auto* v : {&known[0], &known[1], &last[0], &last[1]}) {
    v->resize(static_cast<size_t>(ntot));
    for (float& x : *v) x = u(gen);
  }
  // Everything a stage's body condition and mixed solve write.
  auto solve = [&](auto&& stage) {
    for (int32_t part = 0; part < 2; ++part) {
      const size_t p = static_cast<size_t>(part);
      std::copy(known[p].begin(), known[p].end(), bvp_state.bvp_known[part].data());
      std::copy(last[p].begin(), last[p].end(), bvp_state.bvp_sol[part].data());
      for (FA<float, 2>* a :
           {&bvp_state.hist_of(part).potential_coef, &bvp_state.hist_of(part).normal_velocity_coef,
            &bvp_state.hist_of(part).normal_velocity})
        a->fill(-7.0f);
      bvp_state.hist_of(part).potential.fill(-7.0f);
    }
    stage();
    std::vector<float> got;
    for (int32_t part = 0; part < 2; ++part)
      for (int64_t i = 1; i <= ntot; ++i)
        for (float v : {bvp_state.bvp_sol[part](i), bvp_state.bvp_known[part](i),
                        bvp_state.hist_of(part).potential_coef(bvp::lev3(4), i),
                        bvp_state.hist_of(part).potential(4, i),
                        bvp_state.hist_of(part).normal_velocity_coef(bvp::lev3(4), i),
                        bvp_state.hist_of(part).normal_velocity(bvp::lev3(4), i)})
          got.push_back(v);
    return got;
  };
  platform::set_loop_threads(1);
  run.blas_threads = 1;
  const std::vector<float> ref = solve([&] {
    BODYBC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
    MIXBVP(*run.inp, run, solver.body.panels, bvp_state, 0, 4);
    MIXBVP(*run.inp, run, solver.body.panels, bvp_state, 1, 4);
  });
  // The layout above: a hull entry's potential and a free-surface entry's
  // normal velocity took the solution; an active hull entry's normal
  // velocity is the frame term, its coefficient the last solution.
  EXPECT_EQ(ref[2], ref[0]);
  EXPECT_EQ(ref[6 * static_cast<size_t>(ntot - 1) + 4], ref[6 * static_cast<size_t>(ntot - 1)]);
  const int64_t active = 12 + 2;  // second row, second column of the hull sheet
  ASSERT_EQ(solver.body.panels.indom(active), 1);
  EXPECT_EQ(ref[6 * static_cast<size_t>(active - 1) + 5],
            bvp_state.fs_term_1(active) * solver.body.panels.mode_normal(1, active) + 0.0f);
  EXPECT_EQ(ref[6 * static_cast<size_t>(active - 1) + 4], last[0][static_cast<size_t>(active - 1)]);
  // Loop threads and the maths library's count: equal, and the library's
  // lower (its scope's team takes the region).
  const std::array<std::array<int32_t, 2>, 4> counts{{{1, 1}, {3, 3}, {8, 8}, {8, 3}}};
  for (const auto& [loops, blas] : counts) {
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(::testing::Message()
                   << loops << " loop threads, " << blas << " BLAS threads, solve " << k);
      platform::set_loop_threads(loops);
      run.blas_threads = blas;
      EXPECT_EQ(solve([&] {
                  BODYBC_MIXBVP_BOTH(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
                }),
                ref);
      EXPECT_EQ(solve([&] {
                  BODYBC(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
                  MIXBVP_BOTH(*run.inp, run, solver.body.panels, solver.motions, bvp_state);
                }),
                ref);
    }
  }
  platform::set_loop_threads(1);
}

// The off-body potential is (1/4 pi) (X u1 + K u2): hull potential
// coefficients and free-surface normal-velocity coefficients through X, the
// known hull normal velocity and free-surface potential through K.
TEST_F(StepFixture, OffBodyPotentialIsTheTwoInfluenceProducts) {
  solver.offbody.dims.noff = 2;
  OFFBODY_ARRAYS& oa = solver.offbody.arrays;
  oa.offbody_infl1.allocate(ntot, 2);  // point j's row stored as column j
  oa.offbody_infl2.allocate(ntot, 2);
  oa.offbody_scalar5_hist.allocate(rt::Bounds{0, 4}, 2);
  double expect[2] = {0, 0};
  for (int64_t p = 1; p <= ntot; ++p) {
    const bool on_hull = p <= hull;
    const float u1 = 0.01f * static_cast<float>(p), u2 = 1.0f - 0.002f * static_cast<float>(p);
    if (on_hull) {
      bvp_state.hist_of(0).potential_coef(bvp::lev3(4), p) = u1;
      bvp_state.hist_of(0).normal_velocity(bvp::lev3(4), p) = u2;
    } else {
      bvp_state.hist_of(0).normal_velocity_coef(bvp::lev3(4), p) = u1;
      bvp_state.hist_of(0).potential(4, p) = u2;
    }
    for (int j = 1; j <= 2; ++j) {
      oa.offbody_infl1(p, j) = static_cast<float>(j) / static_cast<float>(p);
      oa.offbody_infl2(p, j) = static_cast<float>(j * p % 7);
      expect[j - 1] +=
          (oa.offbody_infl1(p, j) * u1 + oa.offbody_infl2(p, j) * u2) / (4 * 3.14159265358979);
    }
  }
  OFFBVP(*run.inp, run, solver.body.panels, bvp_state, solver.offbody, 0, 4);
  // Float sums of about 100 terms of size 1: 1e-5 relative.
  for (int j = 1; j <= 2; ++j)
    EXPECT_NEAR(oa.offbody_scalar5_hist(4, j), expect[j - 1], 1e-5 * std::fabs(expect[j - 1]));
}

// The stored constant memory flow is the mean of the panel quantities over
// the averaging window, and the off-body potential is linear in them: its
// value from the stored means equals the mean of the per-step potentials
// (the same rows, to float rounding of sums of about 100 terms of size 1).
TEST_F(StepFixture, OffBodyPotentialOfTheStoredMeansIsTheWindowMean) {
  const int32_t noff = 3, steps = 4;
  solver.offbody.dims.noff = noff;
  OFFBODY_ARRAYS& oa = solver.offbody.arrays;
  oa.offbody_infl1.allocate(ntot, noff);
  oa.offbody_infl2.allocate(ntot, noff);
  oa.offbody_scalar5_hist.allocate(rt::Bounds{0, 4}, noff);
  for (auto* a : {&oa.cmf_potential, &oa.cmf_normal_velocity, &oa.cmf_potential_coef,
                  &oa.cmf_normal_velocity_coef})
    a->allocate(ntot);
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> r(-1.0f, 1.0f);
  for (int64_t p = 1; p <= ntot; ++p)
    for (int j = 1; j <= noff; ++j)
      oa.offbody_infl1(p, j) = r(gen), oa.offbody_infl2(p, j) = r(gen);
  std::vector<double> mean(noff, 0.0);
  for (int32_t k = 1; k <= steps; ++k) {
    for (int64_t p = 1; p <= ntot; ++p) {
      const float a = r(gen), b = r(gen), c = r(gen), d = r(gen);
      bvp_state.hist_of(0).potential_coef(bvp::lev3(4), p) = a;
      bvp_state.hist_of(0).normal_velocity(bvp::lev3(4), p) = b;
      bvp_state.hist_of(0).normal_velocity_coef(bvp::lev3(4), p) = c;
      bvp_state.hist_of(0).potential(4, p) = d;
      // The storing run's sums, divided by the count when written.
      oa.cmf_potential_coef(p) += a / steps, oa.cmf_normal_velocity(p) += b / steps;
      oa.cmf_normal_velocity_coef(p) += c / steps, oa.cmf_potential(p) += d / steps;
    }
    OFFBVP(*run.inp, run, solver.body.panels, bvp_state, solver.offbody, 0, 4);
    for (int j = 1; j <= noff; ++j) mean[j - 1] += oa.offbody_scalar5_hist(4, j) / steps;
  }
  std::vector<float> stored(noff);
  OFFBVP_CMF(run, solver.body.panels, oa, stored);
  for (int j = 1; j <= noff; ++j) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(stored[j - 1], mean[j - 1], 1e-5);
  }
  // No stored flow: no potential.
  for (auto* a : {&oa.cmf_potential, &oa.cmf_normal_velocity, &oa.cmf_potential_coef,
                  &oa.cmf_normal_velocity_coef})
    a->fill(0.0f);
  OFFBVP_CMF(run, solver.body.panels, oa, stored);
  for (float v : stored) EXPECT_EQ(v, 0.0f);
}

// The three stored forms of one influence system give one solution: LU
// factors with pivots, the explicit inverse, and the complete operator
// applied to the data. Factors that were never read stop the run.
TEST(InfluenceSolve, TheThreeStoredFormsAgree) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  TempWorkdir wd("infl");
  const int32_t n = 12;
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<float> S(static_cast<size_t>(n * n)), M(static_cast<size_t>(n * n)),
      b(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      S[static_cast<size_t>(i + n * j)] = u(gen) + (i == j ? 8.0f : 0.0f);
      M[static_cast<size_t>(i + n * j)] = u(gen);
    }
  for (float& v : b) v = u(gen);
  bvp::BvpState& m = bvp_state;
  // Column-major src into dst as stored: LU factors as they are, the
  // operators that are only multiplied with transposed.
  auto load = [&](FA<float, 2>& dst, const std::vector<float>& src, bool transposed) {
    dst.allocate(n, n);
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i)
        (transposed ? dst(j + 1, i + 1) : dst(i + 1, j + 1)) = src[static_cast<size_t>(i + n * j)];
  };
  std::vector<float> x1(static_cast<size_t>(n)), x0(static_cast<size_t>(n)),
      xm(static_cast<size_t>(n)), work(static_cast<size_t>(n));
  LuWork lu;
  load(m.RHSMAT[0], M, true);
  std::vector<float> F = S;
  m.pivots[0].allocate(n);
  ASSERT_EQ(LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, F.data(), n, m.pivots[0].data()), 0);
  load(m.system_matrix[0], F, false);
  solve_influence(bvp_state, 0, 1, b, x1, work, lu, "test", 6);
  ASSERT_EQ(LAPACKE_sgetri(LAPACK_COL_MAJOR, n, F.data(), n, m.pivots[0].data()), 0);
  load(m.system_matrix[0], F, true);
  solve_influence(bvp_state, 0, 0, b, x0, work, lu, "test", 6);
  // The complete operator is A^-1 RHSMAT.
  std::vector<float> op(static_cast<size_t>(n * n), 0.0f);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i)
      for (int32_t k = 0; k < n; ++k)
        op[static_cast<size_t>(i + n * j)] +=
            F[static_cast<size_t>(i + n * k)] * M[static_cast<size_t>(k + n * j)];
  load(m.system_matrix[0], op, true);
  solve_influence(bvp_state, 0, -1, b, xm, work, lu, "test", 6);
  // The residual of the system itself, S x = M b, in double precision.
  std::vector<double> rhs(static_cast<size_t>(n), 0.0);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i)
      rhs[static_cast<size_t>(i)] +=
          double{M[static_cast<size_t>(i + n * j)]} * b[static_cast<size_t>(j)];
  for (int32_t i = 0; i < n; ++i) {
    double r = -rhs[static_cast<size_t>(i)];
    for (int32_t j = 0; j < n; ++j)
      r += double{S[static_cast<size_t>(i + n * j)]} * x1[static_cast<size_t>(j)];
    EXPECT_NEAR(r, 0.0, 1e-5) << i;
  }
  // Diagonally dominant (condition below 2): a few float epsilons of |x| ~ 0.2.
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_NEAR(x0[static_cast<size_t>(i)], x1[static_cast<size_t>(i)], 2e-6f) << i;
    EXPECT_NEAR(xm[static_cast<size_t>(i)], x1[static_cast<size_t>(i)], 2e-6f) << i;
  }
  m.pivots[0].fill(0);  // factors never read
  CapturedUnit listing(6, "listing.txt");
  EXPECT_EQ(stop_status([&] { solve_influence(bvp_state, 0, 1, b, x1, work, lu, "mixbvp", 6); }),
            support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "ERROR: Error detected in mixbvp"));
  m = bvp::BvpState{};
}

// Both parts' solves side by side in one region give, on every team, the
// bits of the one-thread solve, and so does the solve of one part on any
// count of the maths library (n = 1100: a substitution team, and a last
// group of columns cut short). Three solves a team: the substitution runs on
// each half and on its first thread alone (the choice tries both). Factors
// never read stop the run before the region.
TEST(InfluenceSolve, SideBySideSolvesGiveTheOneThreadBits) {
  bvp::BvpState bvp_state;  // the test's own boundary-value state
  TempWorkdir wd("side_by_side");
  const int32_t n = 1100;
  std::mt19937 gen(13);
  std::uniform_real_distribution<float> u(-1, 1);
  bvp::BvpState& m = bvp_state;
  std::array<std::vector<float>, 2> b, factors, op;
  for (int32_t part = 0; part < 2; ++part) {
    const size_t p = static_cast<size_t>(part);
    factors[p].resize(static_cast<size_t>(n) * n);
    op[p].resize(static_cast<size_t>(n) * n);
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i) {
        factors[p][static_cast<size_t>(i) + static_cast<size_t>(n) * j] =
            u(gen) / 64.0f + (i == (j * 7 + part) % n ? 1.0f : 0.0f);  // needs row swaps
        op[p][static_cast<size_t>(i) + static_cast<size_t>(n) * j] = u(gen);
      }
    FA<int32_t, 1>& ipiv = bvp_state.pivots[part];
    ipiv.allocate(n);
    ASSERT_EQ(LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, factors[p].data(), n, ipiv.data()), 0);
    b[p].resize(static_cast<size_t>(n));
    for (float& v : b[p]) v = u(gen);
  }
  m.system_matrix[0].allocate(n, n);
  m.system_matrix[1].allocate(n, n);
  m.RHSMAT[0].allocate(n, n);
  m.RHSMAT[1].allocate(n, n);
  // Part 1's factors in tiles, as the solver stores them.
  auto load = [&](int32_t INFINVS) {
    for (int32_t part = 0; part < 2; ++part) {
      const size_t p = static_cast<size_t>(part);
      std::vector<float> a = INFINVS > 0 ? factors[p] : op[p];
      if (INFINVS > 0 && part == 1) store_lu_tiles(a, n);
      bvp_state.factor_tiles[part] = INFINVS > 0 && part == 1;
      std::copy(a.begin(), a.end(), bvp_state.system_matrix[part].data());
      std::copy(op[1 - p].begin(), op[1 - p].end(), bvp_state.RHSMAT[part].data());
    }
  };
  std::vector<float> work(static_cast<size_t>(n));
  LuWork lu;
  for (const int32_t INFINVS : {1, -1}) {
    load(INFINVS);
    std::array<std::vector<float>, 2> ref;
    for (int32_t part = 0; part < 2; ++part) {
      ref[static_cast<size_t>(part)].resize(static_cast<size_t>(n));
      const platform::BlasThreads one(1);
      solve_influence(bvp_state, part, INFINVS, b[static_cast<size_t>(part)],
                      ref[static_cast<size_t>(part)], work, lu, "test", 6);
    }
    for (const int32_t count : {3, 8}) {
      SCOPED_TRACE(::testing::Message() << "INFINVS " << INFINVS << " BLAS count " << count);
      std::vector<float> x(static_cast<size_t>(n));
      const platform::BlasThreads threads(count);
      solve_influence(bvp_state, 0, INFINVS, b[0], x, work, lu, "test", 6);
      EXPECT_EQ(x, ref[0]);
    }
    SideBySideSolves solves;
    for (const int32_t team : {2, 3, 8})
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(::testing::Message()
                     << "INFINVS " << INFINVS << " team " << team << " solve " << k);
        std::array<std::vector<float>, 2> x;
        for (auto& v : x) v.assign(static_cast<size_t>(n), -1.0f);
        solves.prepare(bvp_state, INFINVS, team, {b[0], b[1]}, {x[0], x[1]}, "test", 6);
#pragma omp parallel num_threads(team)
        solves.run(omp_get_thread_num());
        solves.finish();
        EXPECT_EQ(x[0], ref[0]);
        EXPECT_EQ(x[1], ref[1]);
      }
    // A region smaller than prepared (a thread limit) does not wait for
    // threads that never come.
    std::array<std::vector<float>, 2> x;
    for (auto& v : x) v.assign(static_cast<size_t>(n), -1.0f);
    solves.prepare(bvp_state, INFINVS, 8, {b[0], b[1]}, {x[0], x[1]}, "test", 6);
#pragma omp parallel num_threads(3)
    solves.run(omp_get_thread_num());
    solves.finish();
    EXPECT_EQ(x[0], ref[0]);
    EXPECT_EQ(x[1], ref[1]);
  }
  load(1);
  bvp_state.pivots[1].fill(0);  // factors never read
  CapturedUnit listing(6, "listing.txt");
  SideBySideSolves solves;
  std::array<std::vector<float>, 2> x{std::vector<float>(static_cast<size_t>(n)),
                                      std::vector<float>(static_cast<size_t>(n))};
  EXPECT_EQ(stop_status([&] {
              solves.prepare(bvp_state, 1, 4, {b[0], b[1]}, {x[0], x[1]}, "mixbvp", 6);
            }),
            support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "ERROR: Error detected in mixbvp"));
  m = bvp::BvpState{};
}

}  // namespace
}  // namespace tavik::solve
