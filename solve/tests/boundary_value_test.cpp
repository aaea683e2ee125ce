#include "solve/bvp/boundary_value.hpp"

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
#include "input/input_files.hpp"
#include "platform/threads.hpp"
#include "runtime/text.hpp"
#include "solve/bvp/bvp_arrays.hpp"
#include "solve/bvp/free_surface_operators.hpp"
#include "solve/bvp/free_surface_smoothing.hpp"
#include "solve/bvp/influence_solve.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/prescribed_motion.hpp"
#include "solve/motions/rotavo.hpp"
#include "solve/output/output_files.hpp"
#include "solve/tests/fs_fixture.hpp"
#include "solve/tests/rotavo_data_sets.hpp"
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

using testing_fs::allocate_step_state;
using testing_fs::build_flat_model;
using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;

constexpr float h = 0.1f;

struct StepFixture : ::testing::Test {
  TempWorkdir wd{"bvp"};
  CapturedUnit debug{123, "debug.log"};
  int32_t ntot = build_flat_model({{2, 3, 2, h, -0.2f}, {3, 6, 5, h, 0.0f}});
  int32_t hull = panel_arrays.NP(1);
  RunState run;
  StepFixture() {
    allocate_step_state(ntot, 0);
    run.nsheet = 2;
    run.ntot = ntot;
    input::preset_tavik_inp(*run.inp);
    run.inp->TSTEP = 0.05f;
    // The mixed solve as a complete solution operator: the identity.
    run.inp->INFINVS = -1;
    solver_matrices.A.allocate(ntot, ntot);
    for (int64_t i = 1; i <= ntot; ++i) solver_matrices.A(i, i) = 1.0f;
  }
  ~StepFixture() override {
    release_sparse_handles();
    solver_matrices = SOLVER_MATRICES{};
  }
  void operators(bool splines) {
    run.inp->SPLINES = splines;
    if (splines) SETFSC(*run.inp, run);
    else SETFSC_BAND(*run.inp, run);
  }
  // fn(panel, x, y) for every real free-surface panel.
  template <class F>
  void each_real_fs(F&& fn) {
    for (int64_t p = hull + 1; p <= ntot; ++p)
      if (panel_arrays.indom(p) == 1) fn(p, panel_arrays.xct(1, p), panel_arrays.xct(2, p));
  }
};

// The kinematic condition at rest is d(zeta)/dt = d(phi)/dz: forward Euler
// adds dt w to the last elevation, the two-level scheme 2 dt w to the one
// before; the collocation solve returns the entry values exactly (to float
// rounding of values of size 1).
TEST_F(StepFixture, KinematicStepAdvancesTheElevationByTheVerticalVelocity) {
  for (bool splines : {true, false}) {
    for (int32_t scheme : {1, 2}) {
      SCOPED_TRACE(::testing::Message() << "SPLINES " << splines << " ISCHEME " << scheme);
      operators(splines);
      run.inp->ISCHEME = scheme;
      auto w = [](float x, float y) { return 0.3f + x * x - 0.5f * y; };
      each_real_fs([&](int64_t p, float x, float y) {
        bvp::PHIN_HIST(0)(bvp::lev3(3), p) = w(x, y);
        bvp::ZETA_HIST(0)(bvp::lev3(3), p) = 0.0f;
        bvp::ZETA_HIST(0)(bvp::lev3(2), p) = 0.125f;
      });
      KINFSC(*run.inp, run);
      each_real_fs([&](int64_t p, float x, float y) {
        const float expect = scheme == 1 ? 0.05f * w(x, y) : 0.125f + 0.1f * w(x, y);
        EXPECT_NEAR(bvp::ZETA_HIST(0)(bvp::lev3(4), p), expect, 1e-6f) << p;
      });
    }
  }
}

// A half body steps its antisymmetric part with its own right-hand side and
// solve on the same factors: each part's elevation follows its own vertical
// velocity.
TEST_F(StepFixture, HalfBodyStepsBothPartsOnTheirOwnData) {
  allocate_step_state(ntot, 1);
  run.ntot_asym = ntot;
  operators(true);
  each_real_fs([&](int64_t p, float x, float) {
    bvp::PHIN_HIST(0)(bvp::lev3(3), p) = 1.0f + x;
    bvp::PHIN_HIST(1)(bvp::lev3(3), p) = 2.0f - x;
  });
  KINFSC(*run.inp, run);
  each_real_fs([&](int64_t p, float x, float) {
    EXPECT_NEAR(bvp::ZETA_HIST(0)(bvp::lev3(4), p), 0.05f * (1.0f + x), 1e-6f) << p;
    EXPECT_NEAR(bvp::ZETA_HIST(1)(bvp::lev3(4), p), 0.05f * (2.0f - x), 1e-6f) << p;
  });
}

// Both conditions of a half body on one thread and on teams of four (the
// right-hand sides in chunks of equations taken as the threads come, each
// part solved and stored by one thread), on a surface of several chunks:
// the same level-4 values and coefficients of both parts, bit for bit, and
// each part's own law at every entry.
TEST_F(StepFixture, HalfBodyConditionsStoreBothPartsOnEveryTeamSize) {
  ntot = build_flat_model({{2, 3, 2, h, -0.2f}, {3, 13, 11, h, 0.0f}});  // 195 free-surface equations
  run.ntot = ntot;
  allocate_step_state(ntot, 1);
  run.ntot_asym = ntot;
  operators(true);
  std::vector<float> first[8];
  for (int32_t threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const ::tavik::testing::TeamsForEveryLoop teams;
    platform::set_loop_threads(threads);
    each_real_fs([&](int64_t p, float x, float y) {
      bvp::PHIN_HIST(0)(bvp::lev3(3), p) = 1.0f + x;
      bvp::PHIN_HIST(1)(bvp::lev3(3), p) = 2.0f - x;
      bvp::PHI_HIST(0)(3, p) = 1.0f - x * y;
      bvp::PHI_HIST(1)(3, p) = 0.5f * y;
    });
    KINFSC(*run.inp, run);
    DYNFSC(*run.inp, run);
    std::vector<float> got[8];
    for (int part = 0; part < 2; ++part)
      for (int64_t p = 1; p <= ntot; ++p) {
        got[4 * part].push_back(bvp::ZETA_HIST(part)(bvp::lev3(4), p));
        got[4 * part + 1].push_back(bvp::ZETA_COEF(part)(bvp::lev3(4), p));
        got[4 * part + 2].push_back(bvp::PHI_HIST(part)(4, p));
        got[4 * part + 3].push_back(bvp::PHI_COEF(part)(bvp::lev3(4), p));
      }
    each_real_fs([&](int64_t p, float x, float y) {
      const float z0 = 0.05f * (1.0f + x), z1 = 0.05f * (2.0f - x);
      EXPECT_NEAR(bvp::ZETA_HIST(0)(bvp::lev3(4), p), z0, 1e-6f) << p;
      EXPECT_NEAR(bvp::ZETA_HIST(1)(bvp::lev3(4), p), z1, 1e-6f) << p;
      EXPECT_NEAR(bvp::PHI_HIST(0)(4, p), 1.0f - x * y - 0.05f * z0, 1e-6f) << p;
      EXPECT_NEAR(bvp::PHI_HIST(1)(4, p), 0.5f * y - 0.05f * z1, 1e-6f) << p;
    });
    for (int k = 0; k < 8; ++k) {
      if (threads == 1) first[k] = got[k];
      else EXPECT_EQ(got[k], first[k]) << "field " << k;
    }
  }
  platform::set_loop_threads(1);
}

// A half body's stage with the complete solution operator, both parts in
// one region (the body condition's entries, their product shares and entry
// stores taken as they come), gives the body condition, solutions, entry
// values and stores of the parts done in turn on one thread, bit for bit, on
// every team. 588 unknowns: a team of the whole count, and a last group of
// columns cut short.
TEST_F(StepFixture, HalfBodyOperatorSolvesInOneRegionGiveThePartByPartBits) {
  ntot = build_flat_model({{2, 10, 8, h, -0.2f}, {3, 24, 16, h, 0.0f}});
  run.ntot = ntot;
  run.nsheet = 2;
  allocate_step_state(ntot, 1);
  run.ntot_asym = ntot;
  std::mt19937 gen(29);
  std::uniform_real_distribution<float> u(-1, 1);
  SOLVER_MATRICES& m = solver_matrices;
  m.A.allocate(ntot, ntot);
  m.AA.allocate(ntot, ntot);
  for (FA<float, 2>* a : {&m.A, &m.AA})
    for (int64_t j = 1; j <= ntot; ++j)
      for (int64_t i = 1; i <= ntot; ++i) (*a)(i, j) = u(gen) / 16.0f;
  // The body condition's frame term U n_x at the hull entries.
  run.inp->IFSBC = -1;
  for (int64_t p = 1; p <= ntot; ++p) {
    bvp::steady_vel_x()(p) = u(gen);
    panel_arrays.mode_normal(1, p) = u(gen);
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
      std::copy(known[p].begin(), known[p].end(), bvp::bvp_known(part).data());
      std::copy(last[p].begin(), last[p].end(), bvp::bvp_sol(part).data());
      for (FA<float, 2>* a : {&bvp::PHI_COEF(part), &bvp::PHIN_COEF(part), &bvp::PHIN_HIST(part)}) a->fill(-7.0f);
      bvp::PHI_HIST(part).fill(-7.0f);
    }
    stage();
    std::vector<float> got;
    for (int32_t part = 0; part < 2; ++part)
      for (int64_t i = 1; i <= ntot; ++i)
        for (float v : {bvp::bvp_sol(part)(i), bvp::bvp_known(part)(i), bvp::PHI_COEF(part)(bvp::lev3(4), i),
                        bvp::PHI_HIST(part)(4, i), bvp::PHIN_COEF(part)(bvp::lev3(4), i),
                        bvp::PHIN_HIST(part)(bvp::lev3(4), i)})
          got.push_back(v);
    return got;
  };
  platform::set_loop_threads(1);
  run.blas_threads = 1;
  const std::vector<float> ref = solve([&] {
    BODYBC(*run.inp, run);
    MIXBVP(*run.inp, run, 0, 4);
    MIXBVP(*run.inp, run, 1, 4);
  });
  // The layout above: a hull entry's potential and a free-surface entry's
  // normal velocity took the solution; an active hull entry's normal
  // velocity is the frame term, its coefficient the last solution.
  EXPECT_EQ(ref[2], ref[0]);
  EXPECT_EQ(ref[6 * static_cast<size_t>(ntot - 1) + 4], ref[6 * static_cast<size_t>(ntot - 1)]);
  const int64_t active = 12 + 2;  // second row, second column of the hull sheet
  ASSERT_EQ(panel_arrays.indom(active), 1);
  EXPECT_EQ(ref[6 * static_cast<size_t>(active - 1) + 5],
            bvp::steady_vel_x()(active) * panel_arrays.mode_normal(1, active) + 0.0f);
  EXPECT_EQ(ref[6 * static_cast<size_t>(active - 1) + 4], last[0][static_cast<size_t>(active - 1)]);
  // Loop threads and the maths library's count: equal, and the library's
  // lower (its scope's team takes the region).
  const std::array<std::array<int32_t, 2>, 4> counts{{{1, 1}, {3, 3}, {8, 8}, {8, 3}}};
  for (const auto& [loops, blas] : counts) {
    for (int k = 0; k < 3; ++k) {
      SCOPED_TRACE(::testing::Message() << loops << " loop threads, " << blas << " BLAS threads, solve " << k);
      platform::set_loop_threads(loops);
      run.blas_threads = blas;
      EXPECT_EQ(solve([&] { BODYBC_MIXBVP_BOTH(*run.inp, run); }), ref);
      EXPECT_EQ(solve([&] {
                  BODYBC(*run.inp, run);
                  MIXBVP_BOTH(*run.inp, run);
                }),
                ref);
    }
  }
  platform::set_loop_threads(1);
}

// The dynamic condition at rest is d(phi)/dt = -zeta (g = 1): the new
// potential is the last one minus dt times the new elevation.
TEST_F(StepFixture, DynamicStepTakesTheNewElevationOffThePotential) {
  for (bool splines : {true, false}) {
    SCOPED_TRACE(splines);
    operators(splines);
    auto phi = [](float x, float y) { return 1.0f - x * y; };
    auto zeta = [](float x, float) { return 0.2f * x; };
    each_real_fs([&](int64_t p, float x, float y) {
      bvp::PHI_HIST(0)(3, p) = phi(x, y);
      bvp::ZETA_HIST(0)(bvp::lev3(4), p) = zeta(x, y);
    });
    if (splines) DYNFSC(*run.inp, run);
    else DYNFSC_BAND(*run.inp, run);
    each_real_fs([&](int64_t p, float x, float y) {
      EXPECT_NEAR(bvp::PHI_HIST(0)(4, p), phi(x, y) - 0.05f * zeta(x, y), 1e-6f) << p;
    });
    for (int64_t p = 1; p <= hull; ++p) EXPECT_EQ(bvp::PHI_HIST(0)(4, p), 0.0f);  // hull values untouched
  }
}

// A transom panel of the free surface with an incident wave: the dynamic
// condition prescribes, on the panel's transom edge, the hull potential at
// the transom point, interpolated between the two hull edge midpoints with
// the weight the set-up stored. With phi = 2x + y on the hull (exact in its
// spline) that is 2 x_T + y_T at the transom point.
TEST_F(StepFixture, TransomEdgeTakesTheHullPotentialAtTheTransomPoint) {
  geometry::PANEL_ARRAYS& pa = panel_arrays;
  const int64_t P = hull + 8 + 3;     // free surface, column 3 of the first real row
  const int32_t C = 5 + 2, D = 10 + 2;  // hull panels (2,2) and (2,3): y = 0.05 and 0.15
  const int32_t rec[6] = {1, 2, C, D, 1, 1};
  for (int k = 0; k < 6; ++k) pa.kutta_table(k + 1, P) = rec[k];
  run.inp->SPEEDX = 0.5f;
  run.inp->NOMEGA = 1;  // the run's own components: an incident wave is present
  SETFSC(*run.inp, run);
  // Edge 2 of P faces a ghost panel (corners 0): y_b = 0, w = |0 - 0.05| / 0.1.
  EXPECT_FLOAT_EQ(transom_data.transom_t(P), 0.5f);
  EXPECT_FLOAT_EQ(transom_data.transom_x(P), 0.1f);
  EXPECT_FLOAT_EQ(transom_data.transom_z(P), -0.2f);
  for (int64_t q = 1; q <= hull; ++q) {
    const int32_t c = static_cast<int32_t>((q - 1) % 5 + 1), r = static_cast<int32_t>((q - 1) / 5 + 1);
    const float x = h * static_cast<float>(c - 1) - h / 2, y = h * static_cast<float>(r - 1) - h / 2;
    for (int32_t l = 2; l <= 3; ++l) bvp::PHI_COEF(0)(bvp::lev3(l), q) = (2 * x + y) / 64;
  }
  DYNFSC(*run.inp, run);
  float edge_value = 0;
  for (int m = 1; m <= 9; ++m)
    edge_value += edge_value_weights[1][m - 1] * bvp::PHI_COEF(0)(bvp::lev3(4), pa.neighbour_stencil(m, P));
  const float yT = 0.5f * 0.05f + 0.5f * 0.15f;
  EXPECT_NEAR(edge_value, 2 * transom_data.transom_x(P) + yT, 1e-6f);
}

// The body condition: the frame term U n_x (IFSBC = -1) at every active hull
// entry, nothing at inactive ones (their coefficient copy still made), and
// only the base term on a sheet that carries no incident wave (MP = 0).
TEST_F(StepFixture, BodyConditionIsTheFrameTermAtActiveHullEntries) {
  const float U = 0.3f;
  for (int64_t p = 1; p <= ntot; ++p) {
    bvp::steady_vel_x()(p) = U;
    panel_arrays.mode_normal(1, p) = 0.6f;
    bvp::bvp_sol(0)(p) = static_cast<float>(p);
  }
  run.inp->IFSBC = -1;
  BODYBC(*run.inp, run);
  for (int64_t p = 1; p <= hull; ++p) {
    const float expect = panel_arrays.indom(p) != 0 ? U * 0.6f : 0.0f;
    EXPECT_FLOAT_EQ(bvp::PHIN_HIST(0)(bvp::lev3(4), p), expect) << p;
    EXPECT_FLOAT_EQ(bvp::bvp_known(0)(p), expect) << p;
    EXPECT_EQ(bvp::PHIN_COEF(0)(bvp::lev3(4), p), static_cast<float>(p));
  }
  for (int64_t p = hull + 1; p <= ntot; ++p) EXPECT_EQ(bvp::PHIN_HIST(0)(bvp::lev3(4), p), 0.0f);
  run.inp->IFSBC = 4;  // constant memory flow: no frame term
  BODYBC(*run.inp, run);
  for (int64_t p = 1; p <= hull; ++p) EXPECT_EQ(bvp::PHIN_HIST(0)(bvp::lev3(4), p), 0.0f);
}

// The body condition with many wave components shares the hull entries
// over the threads; every entry is the same number as in a serial run.
TEST(BodyCondition, ThreadsGiveTheSerialRunsNumbers) {
  const ::tavik::testing::TeamsForEveryLoop teams;
  RunState run;
  const int32_t ntot = testing_fs::body_condition_case(run, 20);
  std::vector<float> serial;
  for (int32_t threads : {1, 4}) {
    platform::set_loop_threads(threads);
    BODYBC(*run.inp, run);
    std::vector<float> v(bvp::bvp_known(0).data(), bvp::bvp_known(0).data() + ntot);
    if (threads == 1) serial = v;
    else EXPECT_EQ(v, serial);
  }
  platform::set_loop_threads(1);
  // The entries are the incident normal velocity with its sign turned.
  const int64_t p = 5 * 22 + 7;
  const WaveComponents w = run_components(*run.inp, run);
  EXPECT_EQ(serial[static_cast<size_t>(p - 1)],
            0.0f - INCVNS(0, panel_arrays.xct(1, p), panel_arrays.xct(2, p), panel_arrays.xct(3, p),
                          0.0f, w, 0.6f, 0.0f, -0.8f));
  input::solver_input_scalars = input::SolverInputScalars{};
}

// The threads of this process, by their task ids.
std::vector<std::string> process_threads() {
  std::vector<std::string> ids;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ids.push_back(e.path().filename());
  std::sort(ids.begin(), ids.end());
  return ids;
}

// A loop of a step between two regions of the whole team (the maths
// library's products, the other loops) keeps the OpenMP runtime's workers: a
// smaller team would make the runtime end its surplus workers and the next
// whole team start new ones, every stage of every step.
TEST(BodyCondition, StepLoopsKeepTheRuntimesWorkers) {
#ifndef _OPENMP
  GTEST_SKIP() << "built without OpenMP";
#else
  RunState run;
  testing_fs::body_condition_case(run, 20);  // 18 x 18 active hull entries
  platform::set_loop_threads(8);
  const auto whole_team = [] {
    int32_t members = 0;
#pragma omp parallel reduction(+ : members)
    members += 1;
    return members;
  };
  ASSERT_EQ(whole_team(), 8);
  const std::vector<std::string> workers = process_threads();
  for (int k = 0; k < 3; ++k) {
    BODYBC(*run.inp, run);
    EXPECT_EQ(whole_team(), 8);
  }
  EXPECT_EQ(process_threads(), workers);
  platform::set_loop_threads(1);
  input::solver_input_scalars = input::SolverInputScalars{};
#endif
}

// The same two deep-water waves as the run's own components (kind 0) and as
// the Airy wave model (kind 3) give one body condition, one kinematic
// right-hand side with the incident slope in the base flow (IFSCOND = 1) and
// the quadratic slope term, one incident convective term of the dynamic
// condition and one quadratic term (ILIN_SURF = 3), in both parts of a half
// body, and so do the component waves (kind 1) through the panel kernels: the
// component kernels and the record filled by the incident wave at the
// panels are two evaluations of one linear wave. Tolerance: a few float
// epsilons of the velocity scale omega A (0.0015).
TEST_F(StepFixture, WaveModelAndOwnComponentsGiveOneBoundaryCondition) {
  testing_fs::mirror_entries(ntot);
  allocate_step_state(ntot, 1);
  run.ntot_asym = ntot;
  input::solver_input_scalars.SEA_DEPTH = -1;
  for (int64_t p = 1; p <= ntot; ++p) {
    panel_arrays.mode_normal(1, p) = 0.6f, panel_arrays.mode_normal(2, p) = 0.48f;
    panel_arrays.mode_normal(3, p) = panel_arrays.KP(1) == 2 && p <= hull ? -0.64f : 1.0f;
    bvp::base_vel_x()(p) = 0.3f, bvp::base_vel_y()(p) = -0.1f * panel_arrays.xct(2, p);
  }
  input::TavikInp& inp = *run.inp;
  inp.MODE = -1, inp.IFSCOND = 1, inp.ILIN_SURF = 3;
  inp.NOMEGA = 2;
  const float omega[2] = {1.5f, 2.2f}, amp[2] = {0.001f, 0.0004f}, phase[2] = {0.3f, 1.0f},
              beta[2] = {2.6f, 0.5f};
  for (int32_t c = 1; c <= 2; ++c) {
    run.wave_omega(c) = omega[c - 1], run.wave_k(c) = omega[c - 1] * omega[c - 1];
    inp.AMPLTD(c) = amp[c - 1], inp.PHASE(c) = phase[c - 1], inp.BETA(c) = beta[c - 1];
  }
  run.time = 0.7f;
  operators(true);
  struct Result {
    std::vector<float> body[2], conv[2], quad[2], kin[2];
  };
  const auto evaluate = [&]() {
    Result r;
    DYNFSC(inp, run);
    BODYBC(inp, run);
    for (int part = 0; part < 2; ++part) {
      r.kin[part].resize(static_cast<size_t>(solver_dims.nfstot));
      KINFSC_RHS(inp, run, part, r.kin[part]);
      r.body[part].assign(bvp::bvp_known(part).data(), bvp::bvp_known(part).data() + hull);
      for (int64_t p = hull + 1; p <= ntot; ++p) {
        if (panel_arrays.indom(p) != 1) continue;
        r.conv[part].push_back(bvp::INC_CONV(part)(bvp::levc(4), p));
        r.quad[part].push_back(DYNFSC_QUAD(inp, run, part, p));
      }
    }
    return r;
  };
  const Result own = evaluate();
  waves::airy_wave_data = waves::AIRY_WAVE_DATA{};
  waves::airy_allocate(2, false);
  for (int32_t c = 1; c <= 2; ++c) {
    auto& a = waves::airy_wave_data;
    a.omega(c) = omega[c - 1], a.wave_k(c) = omega[c - 1] * omega[c - 1], a.amp(c) = amp[c - 1];
    a.phase(c) = phase[c - 1], a.beta(c) = beta[c - 1];
    a.cos_beta(c) = std::cos(beta[c - 1]), a.sin_beta(c) = std::sin(beta[c - 1]);
  }
  waves::airy_set_coefficients();
  IWAVE_REC& rec = run.iwave_rec;
  tavik::waves::select_wave_model(rec, 3), rec.nrow_pan = 2 * ntot, rec.ncoll_half = ntot;
  rec.pan_eta.resize_fill(0.0f, 2 * ntot);
  rec.pan_grad.resize_fill(0.0f, 2, 2 * ntot);
  rec.row_dphidt.resize_fill(0.0f, 2 * ntot);
  rec.row_vel.resize_fill(0.0f, 3, 2 * ntot);
  inp.NOMEGA = 0;  // the record alone carries the waves
  waves::IWAVE_AT_PANS(panel_wave_inputs(inp, run, 4), rec);
  const Result airy = evaluate();
  // The component waves (kind 1) with the same waves, through the panel
  // kernels: the elevation gradient from its split parts at the mirror rows.
  rt::FArray<float, 1> b1(2), a1(2), w1(2), we1(2), e1(2), k1(2);
  for (int32_t c = 1; c <= 2; ++c) {
    b1(c) = beta[c - 1], a1(c) = amp[c - 1], w1(c) = omega[c - 1], we1(c) = omega[c - 1];
    e1(c) = phase[c - 1], k1(c) = omega[c - 1] * omega[c - 1];
  }
  waves::IncplInput ci;
  ci.NOMEGA = 2, ci.beta = &b1, ci.amp = &a1, ci.omega = &w1, ci.omega_e = &we1, ci.phase = &e1;
  ci.wave_k = &k1;
  waves::get_waves_incpl(ci);
  tavik::waves::select_wave_model(rec, 1);
  rec.pan_eta.fill(0.0f), rec.row_dphidt.fill(0.0f), rec.pan_grad.fill(0.0f), rec.row_vel.fill(0.0f);
  waves::iwave_ramp(0, run.time, 1.0f, rec);
  waves::IWAVE_AT_PANS(panel_wave_inputs(inp, run, 4), rec);
  const Result incpl = evaluate();
  const float tol = 4e-7f;
  for (const Result* m : {&airy, &incpl}) {
    const Result& model = *m;
    SCOPED_TRACE(m == &airy ? "kind 3" : "kind 1");
  for (int part = 0; part < 2; ++part) {
    SCOPED_TRACE(part == 0 ? "symmetric part" : "antisymmetric part");
    ASSERT_EQ(own.conv[part].size(), model.conv[part].size());
    float largest = 0;
    for (int64_t i = 0; i < hull; ++i) {
      EXPECT_NEAR(own.body[part][static_cast<size_t>(i)], model.body[part][static_cast<size_t>(i)],
                  tol)
          << i + 1;
      largest = std::max(largest, std::fabs(own.body[part][static_cast<size_t>(i)]));
    }
    EXPECT_GT(largest, 1e-4f);  // the waves reach the hull
    float conv = 0;
    for (size_t k = 0; k < own.conv[part].size(); ++k) {
      conv = std::max(conv, std::fabs(own.conv[part][k]));
      EXPECT_NEAR(own.conv[part][k], model.conv[part][k], tol) << k;
      EXPECT_NEAR(own.quad[part][k], model.quad[part][k], tol * 1e-2f) << k;
    }
    EXPECT_GT(conv, 1e-5f);
    float kin = 0;
    for (size_t k = 0; k < own.kin[part].size(); ++k) {
      kin = std::max(kin, std::fabs(own.kin[part][k]));
      EXPECT_NEAR(own.kin[part][k], model.kin[part][k], tol * inp.TSTEP) << k;
    }
    EXPECT_GT(kin, 1e-7f);
  }
  }
  run.iwave_rec = IWAVE_REC{};
  waves::incpl_wave_data = waves::INCPL_WAVE_DATA{};
  input::solver_input_scalars = input::SolverInputScalars{};
}

// The extreme wave of a coefficient file (kind 6) takes its velocity on the
// displaced free surface itself: the quadratic term of the dynamic condition
// with ILIN_SURF = 5 is -|v|^2 / 2 of the model's velocity at the entry's
// incident elevation plus its new elevation (to float rounding of |v|^2).
TEST_F(StepFixture, ExtremeWaveVelocityOnTheDisplacedSurface) {
  {
    std::ofstream f("x.bin", std::ios::binary);
    const auto put = [&](float v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    const int32_t n = 2;
    f.write(reinterpret_cast<const char*>(&n), 4);
    put(0.8f), put(-1.3f);  // wave numbers; the second runs the other way
    for (const float t : {0.0f, 1.0f}) {
      put(t);
      for (int q = 0; q < 12; ++q) put(0.01f * static_cast<float>((q * 5 + 3) % 7) - 0.03f + 0.005f * t);
    }
  }
  waves::get_waves_xtr(0.3f, "x.bin", 74, 6, 1.0f, 1.0f);
  IWAVE_REC& rec = run.iwave_rec;
  tavik::waves::select_wave_model(rec, 6), rec.nrow_pan = ntot, rec.ncoll_half = ntot;
  rec.pan_eta.resize_fill(0.0f, ntot);
  run.time = 0.4f;
  waves::iwave_update(run.time, rec);
  input::TavikInp& inp = *run.inp;
  inp.MODE = -1, inp.ILIN_SURF = 5;
  each_real_fs([&](int64_t p, float x, float y) {
    const float at[3] = {x, y, 0.0f};
    rec.pan_eta(static_cast<int32_t>(p)) = waves::iwave_elevation(at, run.time, rec);
    bvp::ZETA_HIST(0)(bvp::lev3(4), p) = 0.02f * static_cast<float>(p % 5) - 0.04f;
  });
  int checked = 0;
  each_real_fs([&](int64_t p, float x, float y) {
    const float z = bvp::ZETA_HIST(0)(bvp::lev3(4), p) + rec.pan_eta(static_cast<int32_t>(p));
    const float at[3] = {x, y, z};
    float v[3];
    waves::inc_velocity_xtr(at, v);
    const float q = -0.5f * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_NEAR(DYNFSC_QUAD_SURF(inp, run, 0, p), q, 4 * std::numeric_limits<float>::epsilon() * std::fabs(q)) << p;
    ++checked;
  });
  EXPECT_GT(checked, 0);
  (void)rt::close_unit(74);
  run.iwave_rec = IWAVE_REC{};
}

// The HOSM field (kind 8) is taken on the displaced free surface as the
// extreme wave is: the quadratic term of the dynamic condition with
// ILIN_SURF = 5 is -|v|^2 / 2 of the field's velocity at the entry's
// incident elevation plus its new elevation.
TEST_F(StepFixture, HosmFieldVelocityOnTheDisplacedSurface) {
  const std::string script = std::string(TAVIK_EXAMPLES) + "/../solve/waves/swd/tests/data/write_swd.py";
  if (std::system(("python3 '" + script + "' h.hosm --layout hosm --nx 6 --ny 0 --depth -1 "
                   "--dk 0.5 --dt 0.05 --nsteps 20 --grav 1 --wave 1:0.02:0.3 --wave 3:0.01:1")
                      .c_str()) != 0)
    GTEST_SKIP() << "python3 is not available";
  waves::HosmWaveInput in;
  in.beta1 = 0.3f;
  in.IWAVE_FILE = "h.hosm";
  in.GRAV = 1.0f, in.ALENGTH = 1.0f;
  waves::get_waves_hosm(in);
  IWAVE_REC& rec = run.iwave_rec;
  tavik::waves::select_wave_model(rec, 8), rec.nrow_pan = ntot, rec.ncoll_half = ntot;
  rec.pan_eta.resize_fill(0.0f, ntot);
  run.time = 0.4f;
  waves::iwave_update(run.time, rec);
  input::TavikInp& inp = *run.inp;
  inp.MODE = -1, inp.ILIN_SURF = 5;
  each_real_fs([&](int64_t p, float x, float y) {
    const float at[3] = {x, y, 0.0f};
    rec.pan_eta(static_cast<int32_t>(p)) = waves::iwave_elevation(at, run.time, rec);
    bvp::ZETA_HIST(0)(bvp::lev3(4), p) = 0.02f * static_cast<float>(p % 5) - 0.04f;
  });
  int checked = 0;
  each_real_fs([&](int64_t p, float x, float y) {
    const float z = bvp::ZETA_HIST(0)(bvp::lev3(4), p) + rec.pan_eta(static_cast<int32_t>(p));
    const float at[3] = {x, y, z};
    float v[3];
    waves::inc_velocity_hosm(v, at);
    const float q = -0.5f * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_NEAR(DYNFSC_QUAD_SURF(inp, run, 0, p), q, 4 * std::numeric_limits<float>::epsilon() * std::fabs(q)) << p;
    ++checked;
  });
  EXPECT_GT(checked, 0);
  waves::hosm_wave_model = waves::HosmWaveModel{};
  run.iwave_rec = IWAVE_REC{};
}

// The right-hand sides of both free-surface conditions with many wave
// components share each sheet's entries over the threads; every row, and the
// stored incident convective term, is the same number as in a serial run.
TEST(FreeSurfaceConditions, ThreadsGiveTheSerialRunsNumbers) {
  const ::tavik::testing::TeamsForEveryLoop teams;
  RunState run;
  testing_fs::free_surface_condition_case(run, 24);
  const size_t nfs = static_cast<size_t>(solver_dims.nfstot);
  std::vector<float> serial[4];
  for (int32_t threads : {1, 4}) {
    platform::set_loop_threads(threads);
    for (int part = 0; part < 2; ++part) {
      std::vector<float> kin(nfs), dyn(nfs);
      KINFSC_RHS(*run.inp, run, part, kin);
      DYNFSC_RHS(*run.inp, run, part, false, dyn);
      if (threads == 1) {
        serial[2 * part] = kin, serial[2 * part + 1] = dyn;
        float largest = 0;
        for (float x : kin) largest = std::max(largest, std::fabs(x));
        EXPECT_GT(largest, 0.0f);
      } else {
        EXPECT_EQ(kin, serial[2 * part]) << "part " << part;
        EXPECT_EQ(dyn, serial[2 * part + 1]) << "part " << part;
      }
    }
  }
  platform::set_loop_threads(1);
  input::solver_input_scalars = input::SolverInputScalars{};
}

// A calm-water start of a fixed hull: the state is exactly zero, the first
// solve included, and level 4 of the displacement holds the start position.
TEST_F(StepFixture, InitialStateOfAFixedHullInCalmWater) {
  for (int32_t k = 1; k <= 6; ++k) run.inp->SDIS0(k) = 0.01f * static_cast<float>(k);
  run.inp->MODE = -1;
  INIT(*run.inp, run);
  for (int32_t k = 1; k <= 6; ++k) {
    EXPECT_FLOAT_EQ(bvp::DISP_HIST()(3, k), 0.01f * k + 0.0f);  // motion reference point at the origin
    EXPECT_EQ(bvp::DISP_HIST()(4, k), bvp::DISP_HIST()(3, k));
    EXPECT_EQ(bvp::VEL_HIST()(3, k), 0.0f);
  }
  for (int64_t p = 1; p <= ntot; ++p) {
    for (int32_t l = 0; l <= 4; ++l) ASSERT_EQ(bvp::PHI_HIST(0)(l, p), 0.0f);
    ASSERT_EQ(bvp::PHIN_HIST(0)(bvp::lev3(3), p), 0.0f);
  }
}

// A forced motion starts from its own law x(t) = sum a cos(w t - e) at t = 0:
// x = sum a cos e and v = sum a w sin e (two components, amplitudes 0.1 and
// 0.05, for pitch and for heave, which the origin transfer must not reset).
TEST_F(StepFixture, ForcedMotionStartsFromItsLaw) {
  run.inp->NOMEGA = 2;
  const float a[2] = {0.1f, 0.05f}, w[2] = {0.8f, 1.3f}, e[2] = {0.0f, 0.6f};
  for (int c = 1; c <= 2; ++c) {
    run.wave_ampltd0(c) = a[c - 1];
    run.wave_omega(c) = w[c - 1];
    run.inp->PHASE(c) = e[c - 1];
  }
  for (int32_t mode : {5, 3}) {
    SCOPED_TRACE(mode);
    run.inp->MODE = mode;
    INIT(*run.inp, run);
    EXPECT_FLOAT_EQ(bvp::DISP_HIST()(3, mode), a[0] * std::cos(e[0]) + a[1] * std::cos(e[1]));
    EXPECT_FLOAT_EQ(bvp::VEL_HIST()(3, mode), a[0] * w[0] * std::sin(e[0]) + a[1] * w[1] * std::sin(e[1]));
  }
}

// A free body in the body-nonlinear mode starts yawed (SDIS0(6) = 0.3 rad):
// its first body condition sees the incident velocity at the entry turned
// with the body by the start yaw of level 3 (and carried by its start
// surge and sway), turned into body axes, the position the first wave
// evaluation takes too (level 4 is still 0 for a body that is not held
// fixed).
TEST_F(StepFixture, FirstBodyConditionSeesTheStartYaw) {
  input::TavikInp& inp = *run.inp;
  inp.MODE = 0, inp.ILIN = 3, inp.NOMEGA = 1;
  run.free_motion_flag = 1;
  run.wave_omega(1) = 1.2f, run.wave_k(1) = 1.44f;
  inp.AMPLTD(1) = 0.01f, inp.PHASE(1) = 0.4f, inp.BETA(1) = 0.7f;
  inp.SDIS0(6) = 0.3f;
  input::solver_input_scalars.SEA_DEPTH = -1;
  for (int64_t p = 1; p <= hull; ++p) panel_arrays.mode_normal(1, p) = 0.6f, panel_arrays.mode_normal(3, p) = -0.8f;
  INIT(inp, run);
  const int64_t p = 5 + 2;  // an active hull entry
  ASSERT_EQ(panel_arrays.indom(p), 1);
  float r[2], w;
  const float x = panel_arrays.xct(1, p), y = panel_arrays.xct(2, p);
  const float X = std::cos(0.3f) * x - std::sin(0.3f) * y + bvp::DISP_HIST()(3, 1) + run.x0ssg[3];
  const float Y = std::sin(0.3f) * x + std::cos(0.3f) * y + bvp::DISP_HIST()(3, 2) + run.y0ssg[3];
  INCVELS(0, X, Y, std::min(panel_arrays.xct(3, p), 0.0f), 0.0f, run_components(inp, run), r[0], r[1], w);
  ROTXY(r, 0.3f);
  EXPECT_FLOAT_EQ(bvp::PHIN_HIST(0)(bvp::lev3(3), p), -(0.6f * r[0] - 0.8f * w));
  EXPECT_EQ(bvp::DISP_HIST()(4, 6), 0.0f);
  input::solver_input_scalars = input::SolverInputScalars{};
}

// The off-body potential is (1/4 pi) (X u1 + K u2): hull potential
// coefficients and free-surface normal-velocity coefficients through X, the
// known hull normal velocity and free-surface potential through K.
TEST_F(StepFixture, OffBodyPotentialIsTheTwoInfluenceProducts) {
  offbody_dims.noff = 2;
  OFFBODY_ARRAYS& oa = offbody_arrays;
  oa.offbody_infl1.allocate(ntot, 2);  // point j's row stored as column j
  oa.offbody_infl2.allocate(ntot, 2);
  oa.offbody_scalar5_hist.allocate(rt::Bounds{0, 4}, 2);
  double expect[2] = {0, 0};
  for (int64_t p = 1; p <= ntot; ++p) {
    const bool on_hull = p <= hull;
    const float u1 = 0.01f * static_cast<float>(p), u2 = 1.0f - 0.002f * static_cast<float>(p);
    if (on_hull) {
      bvp::PHI_COEF(0)(bvp::lev3(4), p) = u1;
      bvp::PHIN_HIST(0)(bvp::lev3(4), p) = u2;
    } else {
      bvp::PHIN_COEF(0)(bvp::lev3(4), p) = u1;
      bvp::PHI_HIST(0)(4, p) = u2;
    }
    for (int j = 1; j <= 2; ++j) {
      oa.offbody_infl1(p, j) = static_cast<float>(j) / static_cast<float>(p);
      oa.offbody_infl2(p, j) = static_cast<float>(j * p % 7);
      expect[j - 1] += (oa.offbody_infl1(p, j) * u1 + oa.offbody_infl2(p, j) * u2) / (4 * 3.14159265358979);
    }
  }
  OFFBVP(*run.inp, run, 0, 4);
  // Float sums of about 100 terms of size 1: 1e-5 relative.
  for (int j = 1; j <= 2; ++j) EXPECT_NEAR(oa.offbody_scalar5_hist(4, j), expect[j - 1], 1e-5 * std::fabs(expect[j - 1]));
  offbody_dims = OFFBODY_DIMS{};
  oa = OFFBODY_ARRAYS{};
}

// The stored constant memory flow is the mean of the panel quantities over
// the averaging window, and the off-body potential is linear in them: its
// value from the stored means equals the mean of the per-step potentials
// (the same rows, to float rounding of sums of about 100 terms of size 1).
TEST_F(StepFixture, OffBodyPotentialOfTheStoredMeansIsTheWindowMean) {
  const int32_t noff = 3, steps = 4;
  offbody_dims.noff = noff;
  OFFBODY_ARRAYS& oa = offbody_arrays;
  oa.offbody_infl1.allocate(ntot, noff);
  oa.offbody_infl2.allocate(ntot, noff);
  oa.offbody_scalar5_hist.allocate(rt::Bounds{0, 4}, noff);
  for (auto* a : {&oa.cmf_potential, &oa.cmf_normal_velocity, &oa.cmf_potential_coef, &oa.cmf_normal_velocity_coef})
    a->allocate(ntot);
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> r(-1.0f, 1.0f);
  for (int64_t p = 1; p <= ntot; ++p)
    for (int j = 1; j <= noff; ++j) oa.offbody_infl1(p, j) = r(gen), oa.offbody_infl2(p, j) = r(gen);
  std::vector<double> mean(noff, 0.0);
  for (int32_t k = 1; k <= steps; ++k) {
    for (int64_t p = 1; p <= ntot; ++p) {
      const float a = r(gen), b = r(gen), c = r(gen), d = r(gen);
      bvp::PHI_COEF(0)(bvp::lev3(4), p) = a, bvp::PHIN_HIST(0)(bvp::lev3(4), p) = b;
      bvp::PHIN_COEF(0)(bvp::lev3(4), p) = c, bvp::PHI_HIST(0)(4, p) = d;
      // The storing run's sums, divided by the count when written.
      oa.cmf_potential_coef(p) += a / steps, oa.cmf_normal_velocity(p) += b / steps;
      oa.cmf_normal_velocity_coef(p) += c / steps, oa.cmf_potential(p) += d / steps;
    }
    OFFBVP(*run.inp, run, 0, 4);
    for (int j = 1; j <= noff; ++j) mean[j - 1] += oa.offbody_scalar5_hist(4, j) / steps;
  }
  std::vector<float> stored(noff);
  OFFBVP_CMF(run, stored);
  for (int j = 1; j <= noff; ++j) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(stored[j - 1], mean[j - 1], 1e-5);
  }
  // No stored flow: no potential.
  for (auto* a : {&oa.cmf_potential, &oa.cmf_normal_velocity, &oa.cmf_potential_coef, &oa.cmf_normal_velocity_coef})
    a->fill(0.0f);
  OFFBVP_CMF(run, stored);
  for (float v : stored) EXPECT_EQ(v, 0.0f);
  offbody_dims = OFFBODY_DIMS{};
  oa = OFFBODY_ARRAYS{};
}

// The three stored forms of one influence system give one solution: LU
// factors with pivots, the explicit inverse, and the complete operator
// applied to the data. Factors that were never read stop the run.
TEST(InfluenceSolve, TheThreeStoredFormsAgree) {
  TempWorkdir wd("infl");
  const int32_t n = 12;
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<float> S(static_cast<size_t>(n * n)), M(static_cast<size_t>(n * n)), b(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) {
      S[static_cast<size_t>(i + n * j)] = u(gen) + (i == j ? 8.0f : 0.0f);
      M[static_cast<size_t>(i + n * j)] = u(gen);
    }
  for (float& v : b) v = u(gen);
  SOLVER_MATRICES& m = solver_matrices;
  // Column-major src into dst as stored: LU factors as they are, the
  // operators that are only multiplied with transposed.
  auto load = [&](FA<float, 2>& dst, const std::vector<float>& src, bool transposed) {
    dst.allocate(n, n);
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i)
        (transposed ? dst(j + 1, i + 1) : dst(i + 1, j + 1)) = src[static_cast<size_t>(i + n * j)];
  };
  std::vector<float> x1(static_cast<size_t>(n)), x0(static_cast<size_t>(n)), xm(static_cast<size_t>(n)),
      work(static_cast<size_t>(n));
  load(m.rmat, M, true);
  std::vector<float> F = S;
  m.ipvta.allocate(n);
  ASSERT_EQ(LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, F.data(), n, m.ipvta.data()), 0);
  load(m.A, F, false);
  solve_influence(0, 1, b, x1, work, "test", 6);
  ASSERT_EQ(LAPACKE_sgetri(LAPACK_COL_MAJOR, n, F.data(), n, m.ipvta.data()), 0);
  load(m.A, F, true);
  solve_influence(0, 0, b, x0, work, "test", 6);
  // The complete operator is A^-1 RHSMAT.
  std::vector<float> op(static_cast<size_t>(n * n), 0.0f);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i)
      for (int32_t k = 0; k < n; ++k)
        op[static_cast<size_t>(i + n * j)] += F[static_cast<size_t>(i + n * k)] * M[static_cast<size_t>(k + n * j)];
  load(m.A, op, true);
  solve_influence(0, -1, b, xm, work, "test", 6);
  // The residual of the system itself, S x = M b, in double precision.
  std::vector<double> rhs(static_cast<size_t>(n), 0.0);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) rhs[static_cast<size_t>(i)] += double{M[static_cast<size_t>(i + n * j)]} * b[static_cast<size_t>(j)];
  for (int32_t i = 0; i < n; ++i) {
    double r = -rhs[static_cast<size_t>(i)];
    for (int32_t j = 0; j < n; ++j) r += double{S[static_cast<size_t>(i + n * j)]} * x1[static_cast<size_t>(j)];
    EXPECT_NEAR(r, 0.0, 1e-5) << i;
  }
  // Diagonally dominant (condition below 2): a few float epsilons of |x| ~ 0.2.
  for (int32_t i = 0; i < n; ++i) {
    EXPECT_NEAR(x0[static_cast<size_t>(i)], x1[static_cast<size_t>(i)], 2e-6f) << i;
    EXPECT_NEAR(xm[static_cast<size_t>(i)], x1[static_cast<size_t>(i)], 2e-6f) << i;
  }
  m.ipvta.fill(0);  // factors never read
  CapturedUnit listing(6, "listing.txt");
  EXPECT_EQ(stop_status([&] { solve_influence(0, 1, b, x1, work, "mixbvp", 6); }), support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "ERROR: Error detected in mixbvp"));
  m = SOLVER_MATRICES{};
}

// Both parts' solves side by side in one region give, on every team, the
// bits of the one-thread solve, and so does the solve of one part on any
// count of the maths library (n = 1100: a substitution team, and a last
// group of columns cut short). Three solves a team: the substitution runs on
// each half and on its first thread alone (the choice tries both). Factors
// never read stop the run before the region.
TEST(InfluenceSolve, SideBySideSolvesGiveTheOneThreadBits) {
  TempWorkdir wd("side_by_side");
  const int32_t n = 1100;
  std::mt19937 gen(13);
  std::uniform_real_distribution<float> u(-1, 1);
  SOLVER_MATRICES& m = solver_matrices;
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
    FA<int32_t, 1>& ipiv = bvp::pivots(part);
    ipiv.allocate(n);
    ASSERT_EQ(LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, factors[p].data(), n, ipiv.data()), 0);
    b[p].resize(static_cast<size_t>(n));
    for (float& v : b[p]) v = u(gen);
  }
  m.A.allocate(n, n);
  m.AA.allocate(n, n);
  m.rmat.allocate(n, n);
  m.rmata.allocate(n, n);
  // Part 1's factors in tiles, as the solver stores them.
  auto load = [&](int32_t INFINVS) {
    for (int32_t part = 0; part < 2; ++part) {
      const size_t p = static_cast<size_t>(part);
      std::vector<float> a = INFINVS > 0 ? factors[p] : op[p];
      if (INFINVS > 0 && part == 1) store_lu_tiles(a, n);
      bvp::factor_tiles(part) = INFINVS > 0 && part == 1;
      std::copy(a.begin(), a.end(), bvp::system_matrix(part).data());
      std::copy(op[1 - p].begin(), op[1 - p].end(), bvp::RHSMAT(part).data());
    }
  };
  std::vector<float> work(static_cast<size_t>(n));
  for (const int32_t INFINVS : {1, -1}) {
    load(INFINVS);
    std::array<std::vector<float>, 2> ref;
    for (int32_t part = 0; part < 2; ++part) {
      ref[static_cast<size_t>(part)].resize(static_cast<size_t>(n));
      const platform::BlasThreads one(1);
      solve_influence(part, INFINVS, b[static_cast<size_t>(part)], ref[static_cast<size_t>(part)], work, "test", 6);
    }
    for (const int32_t count : {3, 8}) {
      SCOPED_TRACE(::testing::Message() << "INFINVS " << INFINVS << " BLAS count " << count);
      std::vector<float> x(static_cast<size_t>(n));
      const platform::BlasThreads threads(count);
      solve_influence(0, INFINVS, b[0], x, work, "test", 6);
      EXPECT_EQ(x, ref[0]);
    }
    SideBySideSolves solves;
    for (const int32_t team : {2, 3, 8})
      for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(::testing::Message() << "INFINVS " << INFINVS << " team " << team << " solve " << k);
        std::array<std::vector<float>, 2> x;
        for (auto& v : x) v.assign(static_cast<size_t>(n), -1.0f);
        solves.prepare(INFINVS, team, {b[0], b[1]}, {x[0], x[1]}, "test", 6);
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
    solves.prepare(INFINVS, 8, {b[0], b[1]}, {x[0], x[1]}, "test", 6);
#pragma omp parallel num_threads(3)
    solves.run(omp_get_thread_num());
    solves.finish();
    EXPECT_EQ(x[0], ref[0]);
    EXPECT_EQ(x[1], ref[1]);
  }
  load(1);
  bvp::pivots(1).fill(0);  // factors never read
  CapturedUnit listing(6, "listing.txt");
  SideBySideSolves solves;
  std::array<std::vector<float>, 2> x{std::vector<float>(static_cast<size_t>(n)), std::vector<float>(static_cast<size_t>(n))};
  EXPECT_EQ(stop_status([&] { solves.prepare(1, 4, {b[0], b[1]}, {x[0], x[1]}, "mixbvp", 6); }),
            support::error_stop_status);
  EXPECT_TRUE(any_line_has(listing.lines(), "ERROR: Error detected in mixbvp"));
  m = SOLVER_MATRICES{};
}

// Normal velocity of the component set against the closed form of a deep-
// and finite-water Airy wave, and the half-body split: the symmetric and
// antisymmetric parts add up to the full value at +y and differ by it at -y
// (the mirror point with the mirrored normal).
TEST(IncidentNormalVelocity, ClosedFormAndTheHalfBodySplit) {
  const float om[2] = {0.9f, 1.4f}, k[2] = {0.81f, 1.96f}, A[2] = {0.02f, 0.01f}, e[2] = {0.3f, -1.1f},
              be[2] = {0.4f, 2.5f};
  WaveComponents w;
  w.count = 2;
  w.omega = om, w.k = k, w.amplitude = A, w.phase = e, w.beta = be;
  const float x = 0.3f, y = 0.2f, z = -0.15f, t = 1.7f, nx = 0.48f, ny = -0.6f, nz = 0.64f;
  input::SolverInputScalars& sc = input::solver_input_scalars;
  for (float depth : {-1.0f, 0.7f}) {
    SCOPED_TRACE(depth);
    sc.SEA_DEPTH = depth, sc.WAVE_Z = false;
    double full = 0;
    for (int c = 0; c < 2; ++c) {
      const double th = k[c] * (x * std::cos(be[c]) + y * std::sin(be[c])) - om[c] * t + e[c];
      const double Fh = depth < 0 ? std::exp(k[c] * z) : std::cosh(k[c] * (z + depth)) / std::sinh(k[c] * depth);
      const double Fv = depth < 0 ? std::exp(k[c] * z) : std::sinh(k[c] * (z + depth)) / std::sinh(k[c] * depth);
      full += om[c] * A[c] * (Fh * (nx * std::cos(be[c]) + ny * std::sin(be[c])) * std::cos(th) + Fv * nz * std::sin(th));
    }
    // Float sums of terms of size 1e-2: 1e-7 absolute.
    EXPECT_NEAR(INCVNS(0, x, y, z, t, w, nx, ny, nz), full, 1e-7);
    const float s = INCVNS(1, x, y, z, t, w, nx, ny, nz);
    const float a = INCVNA(x, y, z, t, w, nx, ny, nz);
    EXPECT_NEAR(s + a, full, 1e-7);
    EXPECT_NEAR(s - a, INCVNS(0, x, -y, z, t, w, nx, -ny, nz), 1e-7);
  }
  // WAVE_Z: a point above the still water takes the kinematics of z = 0.
  sc.SEA_DEPTH = -1;
  const float at_zero = INCVNS(0, x, y, 0.0f, t, w, nx, ny, nz);
  sc.WAVE_Z = true;
  EXPECT_EQ(INCVNS(0, x, y, 0.3f, t, w, nx, ny, nz), at_zero);
  w.count = 0;
  EXPECT_EQ(INCVNS(0, x, y, z, t, w, nx, ny, nz), 0.0f);
  sc = input::SolverInputScalars{};
}

// A free-surface sheet after a hull sheet: its filter acts on its own block
// of coefficients, the hull block before it stays as it was.
TEST(SheetFilter, ActsOnTheSheetsOwnBlock) {
  geometry::bspline_filter_2d f;
  f.ityp = 1;
  f.n = f.nval = 4;
  f.f.allocate(4, 4);
  for (int i = 1; i <= 4; ++i) f.f(i, i) = 2.0f;
  std::vector<float> coef = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  apply_sheet_filter(6, f, 3, 4, coef);
  const std::vector<float> expect = {1, 2, 3, 8, 10, 12, 14, 8, 9};
  EXPECT_EQ(coef, expect);
}

// A filter step with the B-spline filter of a free-surface sheet that follows
// a hull sheet: the new elevation coefficients of that sheet are projected
// onto the coarse splines, so the filter leaves them as they are (F is a
// projection, F F = F), while the unfiltered step's coefficients are not such
// a fixed point; the hull block stays zero. The filter is read from its file
// around the use (MEM_FILTER false) or once and kept (true): one answer.
TEST_F(StepFixture, FilterStepProjectsTheFreeSurfaceSheetsOwnCoefficients) {
  operators(true);
  const int32_t n1 = panel_arrays.NP1(2), n2 = panel_arrays.NP2(2), nfs = panel_arrays.NP(2);
  geometry::bspline_filter_2d F;
  geometry::create_bspline_filter_2D(6, 2, 2, n1, n2, -1.0f, F);
  const int32_t unit = input::get_free_unit();
  geometry::write_bspline_filter_2D(6, unit, "fs.jou05", F);
  SolverPanelArrays& sp = solver_panel_arrays;
  sp.filter_sheet_flag.allocate(2);
  sp.filter_sheet_file.allocate(2);
  sp.filter_sheet_flag(1) = unit;
  sp.filter_sheet_file(1) = rt::fixed("fs.jou05", 200);
  const auto step = [&](bool filter, bool memory) {
    run.inp->B_FILTER = filter, run.inp->MEM_FILTER = memory;
    run.filter_step_flag = 1;
    bvp::bspline_filter_solve.records.assign(1, F);
    each_real_fs([&](int64_t p, float x, float y) {
      bvp::PHIN_HIST(0)(bvp::lev3(3), p) = 0.3f + x * x * y - 0.5f * y + std::sin(7 * x);
    });
    KINFSC(*run.inp, run);
    std::vector<float> c(static_cast<size_t>(ntot));
    for (int64_t i = 1; i <= ntot; ++i)
      c[static_cast<size_t>(i - 1)] = bvp::ZETA_COEF(0)(bvp::lev3(4), i);
    return c;
  };
  const auto projected = [&](std::vector<float> c) {
    geometry::apply_bspline_filter_2D(6, F, nfs,
                                      std::span<float>(c).subspan(static_cast<size_t>(hull)));
    return c;
  };
  const std::vector<float> raw = step(false, false), read = step(true, false),
                           kept = step(true, true);
  EXPECT_EQ(read, kept);
  float scale = 0, raw_change = 0;
  const std::vector<float> again = projected(read), raw_again = projected(raw);
  for (size_t i = 0; i < read.size(); ++i) {
    scale = std::max(scale, std::fabs(read[i]));
    raw_change = std::max(raw_change, std::fabs(raw_again[i] - raw[i]));
  }
  for (size_t i = 0; i < read.size(); ++i) {
    if (static_cast<int64_t>(i) < hull) {
      EXPECT_EQ(read[i], 0.0f) << i + 1;
    }
    // A float projection applied once more: a few epsilons of the field.
    EXPECT_NEAR(again[i], read[i], 1e-5f * scale) << i + 1;
  }
  EXPECT_GT(raw_change, 1e-3f * scale);
  bvp::bspline_filter_solve = {};
}

// The start of a prescribed motion from the general-format files (L = 100 m):
// the first records, in metres, degrees and their rates, give level 3 of the
// motion state carried from the motion reference point r to the body origin
// (x - r x angles, the same for the velocities with the rates), once they
// agree with SDIS0 and SVEL0 in the solver's units; a roll of 2 degrees
// passes against an input roll of 2 degrees, a first displacement 2e-5 off
// stops with the error block, 1e-5 off passes; the Vrem file's one record
// serves alike.
TEST_F(StepFixture, PrescribedStartTakesTheFirstRecordsAtTheBodyOrigin) {
  CapturedUnit listing{6, "start.LIS"};
  input::TavikInp& inp = *run.inp;
  const float L = 100.0f, g = 9.80665f, deg = 0.7853982f / 45.0f, vel = std::sqrt(g * L);
  inp.ALENGTH = L, inp.GRAV = g, inp.MODE = -1, inp.TPRESCRIBE = 5.0f;
  input::solver_input_scalars.XMTN = 0.1f, input::solver_input_scalars.YMTN = 0.02f;
  input::solver_input_scalars.ZMTN = -0.05f;
  // Degrees of freedom: surge 1 m, heave -0.5 m, roll 2 deg, pitch 1 deg, yaw 0.5 deg;
  // rates 0.2 m/s surge, 0.3 deg/s roll.
  const float d[6] = {1.0f, 0.0f, -0.5f, 2.0f, 1.0f, 0.5f}, v[6] = {0.2f, 0, 0, 0.3f, 0, 0};
  const auto solver_units = [&](int k, bool velocity) {
    const float x = velocity ? v[k] : d[k];
    if (k < 3) return velocity ? x / vel : x / L;
    return velocity ? x * deg * std::sqrt(L / g) : x * deg;
  };
  struct Case {
    const char* form;
    float offset;  // added to SDIS0(1), non-dimensional
    int32_t status;
  };
  for (const Case& c :
       {Case{"general", 0.0f, testing::no_stop}, Case{"general", 1e-5f * 0.9f, testing::no_stop},
        Case{"general", 2e-5f, support::error_stop_status}, Case{"vrem", 0.0f, testing::no_stop}}) {
    SCOPED_TRACE(::testing::Message() << c.form << " offset " << c.offset);
    const bool vrem = std::string(c.form) == "vrem";
    std::ostringstream dl, vl;
    dl << "0.0";
    vl << "0.0";
    for (int k = 0; k < 6; ++k) dl << " " << d[k], vl << " " << v[k];
    if (vrem) {
      ::tavik::testing::write_file("run.vrem", dl.str() + vl.str().substr(3) + " 0 0 0 0 0 0\n");
    } else {
      ::tavik::testing::write_file("run.mot", dl.str() + " 9.0\n");
      ::tavik::testing::write_file("run.mot_vel", vl.str() + " 9.0\n");
    }
    inp.FILEPMOT = rt::fixed(vrem ? "0" : "run.mot", 200);
    inp.FILEPMOT_VREM = rt::fixed(vrem ? "run.vrem" : "0", 200);
    auto& units = output_file_units.prescribed;
    units = {150, 151, 0};
    ASSERT_TRUE(input::open_existing_for_reading(150, vrem ? "run.vrem" : "run.mot").ok());
    if (!vrem) {
      ASSERT_TRUE(input::open_existing_for_reading(151, "run.mot_vel").ok());
    }
    for (int k = 1; k <= 6; ++k) {
      inp.SDIS0(k) = solver_units(k - 1, false);
      inp.SVEL0(k) = solver_units(k - 1, true);
    }
    inp.SDIS0(1) += c.offset;
    const float sdis0_1 = inp.SDIS0(1);
    EXPECT_EQ(stop_status([&] { INIT(inp, run); }), c.status);
    (void)rt::close_unit(150);
    (void)rt::close_unit(151);
    if (c.status != testing::no_stop) {
      (void)rt::flush_unit(6);
      const auto lines = ::tavik::testing::read_lines("start.LIS");
      EXPECT_TRUE(any_line_has(
          lines, "ERROR: Inconsistent input related to: sdis0/svel0/prescribed motion files."));
      EXPECT_TRUE(any_line_has(lines, "dm    = "));
      continue;
    }
    // Velocities: the file's rates carried to the origin: u - (r x w).
    const float X = 0.1f, Y = 0.02f, Z = -0.05f;
    const float p = solver_units(3, true);
    EXPECT_NEAR(bvp::VEL_HIST()(3, 1), solver_units(0, true), 1e-7f);
    EXPECT_NEAR(bvp::VEL_HIST()(3, 2), Z * p, 1e-7f);
    EXPECT_NEAR(bvp::VEL_HIST()(3, 3), -Y * p, 1e-7f);
    EXPECT_NEAR(bvp::VEL_HIST()(3, 4), p, 1e-7f);
    for (int k = 4; k <= 6; ++k)
      EXPECT_NEAR(bvp::DISP_HIST()(3, k), solver_units(k - 1, false), 1e-7f) << k;
    // The origin: SDIS0 moved by the rotation about r (small angles, ILIN = 0).
    const float a = solver_units(3, false), b = solver_units(4, false), cc = solver_units(5, false);
    EXPECT_NEAR(bvp::DISP_HIST()(3, 1), sdis0_1 - Z * b + Y * cc, 1e-7f);
    EXPECT_NEAR(bvp::DISP_HIST()(3, 3), solver_units(2, false) + X * b - Y * a, 1e-7f);
  }
  input::solver_input_scalars = input::SolverInputScalars{};
  output_file_units = OutputFileUnits{};
}

// The start state of a prescribed-motion file in the solver's units: an
// angular rate of 1 degree per second is pi/180 rad per s, times sqrt(L/g)
// per unit of the solver's time.
TEST(PrescribedStart, UnitsOfTheFirstRecord) {
  const float L = 100.0f, g = 9.80665f;
  std::vector<float> dm = {2.0f, 0, 0, 3.0f, 0, 0, 0.5f}, vm = {1.0f, 0, 0, 1.0f, 0, 0, 0.25f};
  prescribed_start_units(7, L, g, dm, vm);
  const double deg = 3.14159265358979 / 180;
  EXPECT_FLOAT_EQ(dm[0], 0.02f);
  EXPECT_FLOAT_EQ(dm[3], static_cast<float>(3 * deg));
  EXPECT_FLOAT_EQ(vm[0], static_cast<float>(1 / std::sqrt(g * L)));
  EXPECT_FLOAT_EQ(vm[3], static_cast<float>(deg * std::sqrt(L / g)));
  EXPECT_EQ(dm[6], 0.5f);  // flexible modes as read
  EXPECT_EQ(vm[6], 0.25f);
}

// The start from the wind-turbine program's data sets (L = 100 m, two
// positions per step, the first one's record used): radians as given, rates
// over sqrt(g L) and times sqrt(L/g), carried from the sets' motion location
// to the body origin; a first displacement 2e-5 off SDIS0 stops with the
// error block; both data files are rewound for the per-step reader.
TEST_F(StepFixture, RotavoStartTakesTheFirstRecordAtItsMotionLocation) {
  CapturedUnit listing{6, "start.LIS"};
  input::TavikInp& inp = *run.inp;
  const float L = 100.0f, g = 9.80665f, vel = std::sqrt(g * L), rate = std::sqrt(L / g);
  inp.ALENGTH = L, inp.GRAV = g, inp.MODE = -1, inp.TPRESCRIBE = 5.0f;
  inp.FILEPMOT = rt::fixed("0", 200), inp.FILEPMOT_VREM = rt::fixed("0", 200);
  inp.FILEPMOT_ROTAVO = rt::fixed("turbine", 200);
  const std::array<float, 3> r = {0.1f, 0.02f, -0.05f};  // the sets' motion location [solver units]
  // Surge 1 m, heave -0.5 m, roll 0.03, pitch 0.02, yaw 0.01 rad; the second
  // position and the second step carry other values.
  const std::vector<float> d = {1.0f, 0.0f, -0.5f, 0.03f, 0.02f, 0.01f}, v = {0.2f, 0, 0, 0.004f, 0, 0};
  const auto other = [](std::vector<float> x) {
    for (float& y : x) y += 7.0f;
    return x;
  };
  const auto steps = [&](const std::vector<float>& x) {
    std::vector<float> all = x;
    for (const auto& more : {other(x), other(x), other(x)}) all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  testing_rotavo::write_floats("turbine.$78", steps(d));
  testing_rotavo::write_floats("turbine.$79", steps(v));
  for (float offset : {0.0f, 2e-5f}) {
    SCOPED_TRACE(::testing::Message() << "offset " << offset);
    rotavo_prescribed = ROTAVOPRESCRIBED{};
    rotavo_prescribed.motion.NDIMENS = 3;
    rotavo_prescribed.motion.DIMENS[0] = 6, rotavo_prescribed.motion.DIMENS[1] = 2;
    rotavo_prescribed.motion.DIMENS[2] = 2;
    rotavo_prescribed.motion_location = r;
    auto& units = prescribed_motions.files.rotavo_units;
    units = {160, 161, 0};
    for (int k = 0; k < 2; ++k) {
      rt::OpenSpec spec;
      spec.file = k == 0 ? "turbine.$78" : "turbine.$79";
      spec.status = rt::FileStatus::Old, spec.form = rt::Form::Unformatted;
      spec.access = rt::Access::Stream, spec.action = rt::Action::Read;
      ASSERT_TRUE(rt::open_unit(units[static_cast<size_t>(k)], spec).ok());
    }
    for (int k = 1; k <= 6; ++k) {
      inp.SDIS0(k) = k <= 3 ? d[static_cast<size_t>(k - 1)] / L : d[static_cast<size_t>(k - 1)];
      inp.SVEL0(k) = k <= 3 ? v[static_cast<size_t>(k - 1)] / vel : v[static_cast<size_t>(k - 1)] * rate;
    }
    inp.SDIS0(1) += offset;
    const float sdis0_1 = inp.SDIS0(1);
    const int32_t status = stop_status([&] { INIT(inp, run); });
    if (offset > 0.0f) {
      EXPECT_EQ(status, support::error_stop_status);
      (void)rt::flush_unit(6);
      EXPECT_TRUE(any_line_has(::tavik::testing::read_lines("start.LIS"),
                               "ERROR: Inconsistent input related to: sdis0/svel0/prescribed motion files."));
    } else {
      ASSERT_EQ(status, testing::no_stop);
      const float p = v[3] * rate;
      EXPECT_NEAR(bvp::VEL_HIST()(3, 1), v[0] / vel, 1e-7f);
      EXPECT_NEAR(bvp::VEL_HIST()(3, 2), r[2] * p, 1e-7f);
      EXPECT_NEAR(bvp::VEL_HIST()(3, 3), -r[1] * p, 1e-7f);
      EXPECT_NEAR(bvp::VEL_HIST()(3, 4), p, 1e-7f);
      // The angles as given; the origin is SDIS0 moved about the input's
      // motion reference point, here the origin itself.
      for (int k = 4; k <= 6; ++k) EXPECT_EQ(bvp::DISP_HIST()(3, k), d[static_cast<size_t>(k - 1)]) << k;
      EXPECT_EQ(bvp::DISP_HIST()(3, 1), sdis0_1);
      EXPECT_EQ(bvp::DISP_HIST()(3, 3), d[2] / L);
      // Rewound: the next record read is the first one again.
      std::vector<float> first;
      ASSERT_TRUE(read_rotavo_motion_step(units[0], 2, 6, first));
      EXPECT_EQ(first, d);
    }
    (void)rt::close_unit(160);
    (void)rt::close_unit(161);
  }
  input::solver_input_scalars = input::SolverInputScalars{};
  rotavo_prescribed = ROTAVOPRESCRIBED{};
  prescribed_motions = PrescribedMotions{};
}

// The sheet grid's frame at the start of a free body yawed by psi alone:
// turning the earth-axis velocity back by psi gives the body-axis velocity
// (u, v); the pose has no horizontal offset, the start heave, roll and pitch;
// its heading follows IYAW_SSG: fixed (0), along the track (1: atan2(-v, u + U)
// body-nonlinear, -v/U linear, 0 at rest without speed), the body yaw (2).
TEST_F(StepFixture, StartFrameOfTheSheetGrid) {
  input::TavikInp& inp = *run.inp;
  inp.MODE = 0;
  const float u = 0.1f, v = 0.05f, psi = 0.3f, U = 0.2f;
  struct Case {
    int32_t ILIN, IYAW_SSG;
    float SPEEDX, u, v, heading;
  };
  for (const Case& c : {Case{3, 0, U, u, v, 0.0f}, Case{3, 1, U, u, v, std::atan2(-v, u + U)},
                        Case{1, 1, U, u, v, -v / U}, Case{3, 1, 0.0f, 0.0f, 0.0f, 0.0f},
                        Case{3, 2, U, u, v, psi}, Case{0, 2, U, u, v, 0.0f}}) {
    SCOPED_TRACE(::testing::Message() << "ILIN " << c.ILIN << " IYAW_SSG " << c.IYAW_SSG << " U " << c.SPEEDX);
    inp.ILIN = c.ILIN, inp.IYAW_SSG = c.IYAW_SSG, inp.SPEEDX = c.SPEEDX;
    for (int k = 1; k <= 6; ++k) inp.SDIS0(k) = inp.SVEL0(k) = 0.0f;
    inp.SDIS0(3) = -0.01f, inp.SDIS0(6) = psi;
    inp.SVEL0(1) = c.u, inp.SVEL0(2) = c.v;
    INIT(inp, run);
    const EulerState& e = motion_state.euler;
    if (c.ILIN > 0) {
      EXPECT_NEAR(e.frame_velocity(1), c.u, 1e-7f);
      EXPECT_NEAR(e.frame_velocity(2), c.v, 1e-7f);
    } else {
      EXPECT_EQ(e.frame_velocity(1), bvp::EVEL_HIST()(3, 1));  // small angles: the earth-axis velocity
    }
    EXPECT_EQ(e.frame_motion(1), 0.0f);
    EXPECT_EQ(e.frame_motion(2), 0.0f);
    EXPECT_EQ(e.frame_motion(3), bvp::DISP_HIST()(3, 3));
    EXPECT_NEAR(e.frame_motion(6), c.heading, 1e-7f);
  }
  motion_state = MotionState{};
}

// The start places the panel model where the body starts: with a heave,
// roll and pitch start and a motion reference point r off the origin, a
// body-nonlinear run puts every hull entry at r + s + R (x - r), R the
// rotation by the Euler angles (yaw, pitch, roll about z, y, x, formed here
// in double precision), s the start displacement; the free-surface entries
// keep their height and follow the body's horizontal displacement; the body
// list holds the hull entries' places. A linear run keeps the sheet
// positions. A free body holds its start in level 3 alone. Float rounding of
// positions of size 1: a few epsilons.
TEST_F(StepFixture, StartPlacesThePanelModelAtTheStartPosition) {
  input::TavikInp& inp = *run.inp;
  inp.MODE = 0;
  const double rx = 0.1, ry = 0.02, rz = -0.05;
  input::solver_input_scalars.XMTN = static_cast<float>(rx);
  input::solver_input_scalars.YMTN = static_cast<float>(ry);
  input::solver_input_scalars.ZMTN = static_cast<float>(rz);
  // The hull sheet's real entries form the body list.
  std::vector<int32_t> slots;
  for (int64_t g = 1; g <= hull; ++g)
    if (panel_arrays.indom(g) == 1) slots.push_back(static_cast<int32_t>(g));
  const int32_t nbody = static_cast<int32_t>(slots.size());
  panel_arrays.body_slot.allocate(nbody);
  for (int32_t j = 1; j <= nbody; ++j) panel_arrays.body_slot(j) = slots[static_cast<size_t>(j - 1)];
  run.panel_counts.nbody = nbody;
  run.panel_counts.nslot = ntot;
  const int32_t npan = solver_dims.npan;
  solver_dims.npan = nbody;
  const double e[6] = {0.01, 0.0, -0.02, 0.03, 0.05, 0.0};  // surge, heave, roll, pitch [rad]
  for (int k = 1; k <= 6; ++k) inp.SDIS0(k) = static_cast<float>(e[k - 1]);
  const double cf = std::cos(e[3]), sf = std::sin(e[3]), ct = std::cos(e[4]), st = std::sin(e[4]);
  // Rz(0) Ry(theta) Rx(phi).
  const double R[3][3] = {{ct, sf * st, cf * st}, {0, cf, -sf}, {-st, sf * ct, cf * ct}};
  const auto placed = [&](int64_t g, int i) {
    const double x[3] = {panel_arrays.xct(1, g) - rx, panel_arrays.xct(2, g) - ry, panel_arrays.xct(3, g) - rz};
    const double r[3] = {rx, ry, rz};
    return r[i] + e[i] + R[i][0] * x[0] + R[i][1] * x[1] + R[i][2] * x[2];
  };
  for (int32_t ILIN : {3, 0}) {
    SCOPED_TRACE(::testing::Message() << "ILIN " << ILIN);
    inp.ILIN = ILIN;
    for (int k = 1; k <= 6; ++k) inp.SDIS0(k) = static_cast<float>(e[k - 1]);
    offbody_arrays.panel_pos_prev.allocate(3, nbody);
    inp.GEOPRESS = true;
    INIT(inp, run);
    const FA<float, 2>& P = solver_panel_arrays.coll_xyz;
    for (int32_t j = 1; j <= nbody; ++j) {
      const int64_t g = panel_arrays.body_slot(j);
      for (int i = 0; i < 3; ++i) {
        const double expect = ILIN == 3 ? placed(g, i) : panel_arrays.xct(i + 1, g);
        EXPECT_NEAR(P(i + 1, g), expect, 4e-7) << "entry " << j << " axis " << i;
        EXPECT_EQ(solver_panel_arrays.panel_pos(i + 1, j), P(i + 1, g));
        EXPECT_EQ(offbody_arrays.panel_pos_prev(i + 1, j), P(i + 1, g));
      }
    }
    // The horizontal displacement of the body origin: s + r - R r.
    const double dx = ILIN == 3 ? e[0] + rx - (R[0][0] * rx + R[0][1] * ry + R[0][2] * rz) : 0.0;
    const double dy = ILIN == 3 ? e[1] + ry - (R[1][0] * rx + R[1][1] * ry + R[1][2] * rz) : 0.0;
    each_real_fs([&](int64_t f, float x, float y) {
      EXPECT_NEAR(P(1, f), x + dx, 4e-7) << f;
      EXPECT_NEAR(P(2, f), y + dy, 4e-7) << f;
      EXPECT_EQ(P(3, f), panel_arrays.xct(3, f)) << f;
    });
  }
  input::solver_input_scalars = input::SolverInputScalars{};
  offbody_arrays = OFFBODY_ARRAYS{};
  solver_dims.npan = npan;
}

// Without the geometry pressures the pressure output's start positions are
// not touched.
TEST_F(StepFixture, StartPositionsOfThePressureOutputOnlyWithGeometryPressures) {
  input::TavikInp& inp = *run.inp;
  inp.MODE = -1;
  inp.GEOPRESS = false;
  offbody_arrays.panel_pos_prev.allocate(3, 3);
  offbody_arrays.panel_pos_prev.fill(-1.0f);
  INIT(inp, run);
  for (float v : offbody_arrays.panel_pos_prev) EXPECT_EQ(v, -1.0f);
  offbody_arrays = OFFBODY_ARRAYS{};
}

// The free-surface sheet's spline coefficients of level 3 of a field f: the
// coefficient of each entry (ghost ring included) is f at its cell centre
// over 64, which reproduces a linear field exactly.
template <class F>
void fs_coefficients(int64_t hull, int32_t n1, int32_t n2, float side, FA<float, 2>& coef, F&& f) {
  for (int32_t r = 1; r <= n2; ++r)
    for (int32_t c = 1; c <= n1; ++c) {
      const float x = side * static_cast<float>(c - 1) - side / 2, y = side * static_cast<float>(r - 1) - side / 2;
      coef(bvp::lev3(3), hull + static_cast<int64_t>(r - 1) * n1 + c) = f(x, y) / 64;
    }
}

// The convected elevation of the kinematic condition is the rate at which
// the elevation changes at a point fixed to the moving grid: d/dt of
// zeta(x_e) along x_e' = (u - y r, v + x r). On a flat free surface it
// vanishes in a steady uniform stream; for a linear field it is exact
// (forward Euler over dt, so the right-hand side is dt times the rate); it is
// off without CONVECT_SSG or in a linear run.
TEST_F(StepFixture, ConvectedElevationIsTheRateSeenFromTheMovingGrid) {
  input::TavikInp& inp = *run.inp;
  inp.ISCHEME = 1;
  struct Case {
    int32_t ILIN, CONVECT_SSG;
    float a, b, u, v, r;  // zeta = a x + b y; surge, sway velocity and yaw rate
  };
  const std::vector<float> none;
  for (const Case& c : {Case{1, 1, 0.0f, 0.0f, 0.3f, 0.0f, 0.0f}, Case{1, 1, 0.2f, -0.1f, 0.3f, 0.05f, 0.0f},
                        Case{3, 1, 0.2f, -0.1f, 0.3f, 0.05f, 0.4f}, Case{3, 0, 0.2f, -0.1f, 0.3f, 0.05f, 0.4f},
                        Case{0, 1, 0.2f, -0.1f, 0.3f, 0.05f, 0.4f}}) {
    SCOPED_TRACE(::testing::Message() << "ILIN " << c.ILIN << " CONVECT_SSG " << c.CONVECT_SSG << " zeta " << c.a
                                      << " x + " << c.b << " y, r " << c.r);
    inp.ILIN = c.ILIN, inp.CONVECT_SSG = c.CONVECT_SSG;
    bvp::VEL_HIST()(4, 1) = c.u, bvp::VEL_HIST()(4, 2) = c.v, bvp::VEL_HIST()(4, 6) = c.r;
    fs_coefficients(hull, 8, 7, h, bvp::ZETA_COEF(0), [&](float x, float y) { return c.a * x + c.b * y; });
    std::vector<float> rhs(static_cast<size_t>(solver_dims.nfstot));
    KINFSC_RHS(inp, run, 0, rhs);
    const bool on = c.ILIN >= 1 && c.CONVECT_SSG == 1;
    each_real_fs([&](int64_t p, float x, float y) {
      const float rate = on ? (c.u - y * c.r) * c.a + (c.v + x * c.r) * c.b : 0.0f;
      EXPECT_NEAR(rhs[static_cast<size_t>(p - hull - 1)], inp.TSTEP * rate, 4e-8f) << p;
    });
  }
}

// The convective term of the dynamic condition is the rate at which the
// potential changes at a point fixed to the moving body, beyond its rate in
// the earth frame: grad(phi) . (u1 - omega y, u2 + omega x). Checked against
// that rate taken by moving the point along the body's motion over a short
// time in the potential of a plane progressive deep-water wave (central
// difference in double, 1e-9 of the rate), the disturbance velocity being
// the wave's own gradient; two-level scheme, whole body: the right-hand side
// is dt times the term.
TEST_F(StepFixture, DynamicConvectionIsThePotentialsRateSeenFromTheBody) {
  input::TavikInp& inp = *run.inp;
  inp.ILIN = 3, inp.CONVECT_SSG = 1, inp.ISCHEME = 2;
  const double k = 2.0, w = std::sqrt(k), A = 0.01, beta = 0.5;  // g = 1
  const auto phi = [&](double x, double y, double t) {
    return A / w * std::sin(k * (x * std::cos(beta) + y * std::sin(beta)) - w * t);
  };
  const double u1 = 0.3, u2 = -0.05, om = 0.4;
  bvp::VEL_HIST()(4, 1) = static_cast<float>(u1), bvp::VEL_HIST()(4, 2) = static_cast<float>(u2);
  bvp::VEL_HIST()(4, 6) = static_cast<float>(om);
  auto& G = bvp::GRAD15(0);
  each_real_fs([&](int64_t p, float x, float y) {
    const double th = k * (x * std::cos(beta) + y * std::sin(beta));
    G(3, 1, p) = static_cast<float>(A / w * k * std::cos(beta) * std::cos(th));
    G(3, 2, p) = static_cast<float>(A / w * k * std::sin(beta) * std::cos(th));
  });
  std::vector<float> rhs(static_cast<size_t>(solver_dims.nfstot));
  DYNFSC_RHS(inp, run, 0, true, rhs);
  each_real_fs([&](int64_t p, float x, float y) {
    // The body point after time s: turned by om s about the origin and carried by (u1, u2) s.
    const auto moved = [&](double s) {
      const double c = std::cos(om * s), sn = std::sin(om * s);
      return phi(c * x - sn * y + u1 * s, sn * x + c * y + u2 * s, s);
    };
    const double e = 1e-4;
    const double along = (moved(e) - moved(-e)) / (2 * e), earth = (phi(x, y, e) - phi(x, y, -e)) / (2 * e);
    EXPECT_NEAR(rhs[static_cast<size_t>(p - hull - 1)], inp.TSTEP * (along - earth), 2e-9) << p;
  });
}

// A plane progressive wave A cos(k x) seen from a grid moving at U against
// it: the convected elevation is the rate -k U A sin(k x), the shift kU of
// the encounter frequency omega + kU. The spline's slope is the central
// difference of the cell-centre coefficients, whose error k^2 h^2 / 6 of the
// rate falls by four when the panels halve (observed order within 0.1 of 2).
TEST(ConvectedElevation, PlaneWaveConvectsAtTheEncounterShiftToSecondOrder) {
  const float k = 2.0f, A = 0.01f, U = 0.3f, length = 1.2f;
  std::vector<double> errors;
  for (int32_t n : {12, 24}) {
    const float side = length / static_cast<float>(n);
    SCOPED_TRACE(::testing::Message() << n << " panels along the wave");
    const int32_t ntot = build_flat_model({{2, 2, 3, side, -0.2f}, {3, n, 4, side, 0.0f}});
    allocate_step_state(ntot, 0);
    RunState run;
    run.nsheet = 2, run.ntot = ntot;
    input::preset_tavik_inp(*run.inp);
    input::TavikInp& inp = *run.inp;
    inp.TSTEP = 0.05f, inp.ISCHEME = 1, inp.ILIN = 1, inp.CONVECT_SSG = 1;
    bvp::VEL_HIST()(4, 1) = U;
    const int64_t hull = panel_arrays.NP(1);
    fs_coefficients(hull, n + 2, 6, side, bvp::ZETA_COEF(0), [&](float x, float) { return A * std::cos(k * x); });
    std::vector<float> rhs(static_cast<size_t>(solver_dims.nfstot));
    KINFSC_RHS(inp, run, 0, rhs);
    double worst = 0;
    for (int64_t p = hull + 1; p <= ntot; ++p) {
      if (panel_arrays.indom(p) != 1) continue;
      const double x = panel_arrays.xct(1, p);
      const double rate = -k * U * A * std::sin(k * x);
      worst = std::max(worst, std::fabs(rhs[static_cast<size_t>(p - hull - 1)] / inp.TSTEP - rate));
    }
    EXPECT_LT(worst, k * k * side * side / 6 * k * U * A * 1.05);
    errors.push_back(worst);
  }
  EXPECT_NEAR(std::log2(errors[0] / errors[1]), 2.0, 0.1);
}


// A half body's convected elevation: the whole field zeta = a x + c + b y
// splits into the even part a x + c and the odd part b y; the two passes'
// terms add up to the whole field's rate (u - y r) zeta_x + (v + x r) zeta_y
// at the entry and differ by it at the mirror image (x, -y).
TEST_F(StepFixture, HalfBodyConvectedElevationSplitsByTheMirrorRule) {
  allocate_step_state(ntot, 1);
  run.ntot_asym = ntot;
  input::TavikInp& inp = *run.inp;
  inp.ISCHEME = 1, inp.ILIN = 1, inp.CONVECT_SSG = 1;
  const float a = 0.2f, b = -0.1f, c = 0.05f, u = 0.3f, v = 0.05f, r = 0.4f;
  bvp::VEL_HIST()(4, 1) = u, bvp::VEL_HIST()(4, 2) = v, bvp::VEL_HIST()(4, 6) = r;
  fs_coefficients(hull, 8, 7, h, bvp::ZETA_COEF(0), [&](float x, float) { return a * x + c; });
  fs_coefficients(hull, 8, 7, h, bvp::ZETA_COEF(1), [&](float, float y) { return b * y; });
  std::vector<float> sym(static_cast<size_t>(solver_dims.nfstot)), anti(sym.size());
  KINFSC_RHS(inp, run, 0, sym);
  KINFSC_RHS(inp, run, 1, anti);
  const auto rate = [&](float x, float y) { return (u - y * r) * a + (v + x * r) * b; };
  each_real_fs([&](int64_t p, float x, float y) {
    const size_t e = static_cast<size_t>(p - hull - 1);
    EXPECT_NEAR(sym[e] + anti[e], inp.TSTEP * rate(x, y), 4e-8f) << p;
    EXPECT_NEAR(sym[e] - anti[e], inp.TSTEP * rate(x, -y), 4e-8f) << p;
  });
}

// The free-surface sheet's first row of panels rests on the symmetry plane
// y = 0 of a half body. Where the ghost rings honour the sheet connectivity
// (INFBND = 0) the mirror image is the partner across the plane, and the
// ghost row continues each part by its parity: the symmetric spline is
// level across the plane (its y slope vanishes there), the antisymmetric one
// changes sign through it (it vanishes there), with either operator set.
// With INFBND = 1 every ring ties to its inward neighbour, as the seam of a
// whole hull then does: both parts are level there.
TEST_F(StepFixture, GhostRowOnTheSymmetryPlaneKeepsEachPartsParity) {
  allocate_step_state(ntot, 1);
  run.ntot_asym = ntot;
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  geometry::FIND_CONNECTIVITY(6, 1, run.nsheet, pa.indom, pa.NP1, pa.NP2, pa.KP, pa.panel_corners);
  for (int32_t infbnd : {0, 1})
    for (bool splines : {true, false}) {
      SCOPED_TRACE(::testing::Message() << (splines ? "sparse" : "banded") << " operators, INFBND " << infbnd);
      run.inp->INFBND = infbnd;
      operators(splines);
      each_real_fs([&](int64_t p, float x, float y) {
        bvp::PHIN_HIST(0)(bvp::lev3(3), p) = 1.0f + x + y * y;
        bvp::PHIN_HIST(1)(bvp::lev3(3), p) = y * (1.0f + x);
      });
      KINFSC(*run.inp, run);
      int32_t on_plane = 0;
      each_real_fs([&](int64_t p, float, float y) {
        if (std::fabs(y - h / 2) > 1e-6f) return;
        ++on_plane;
        // At the midpoint of the panel's edge on the plane (edge 2).
        float value = 0, slope = 0, odd_slope = 0;
        for (int m = 1; m <= 9; ++m) {
          const int64_t q = pa.neighbour_stencil(m, p);
          value += edge_value_weights[1][m - 1] * bvp::ZETA_COEF(1)(bvp::lev3(4), q);
          odd_slope += edge_dv_weights[1][m - 1] * bvp::ZETA_COEF(1)(bvp::lev3(4), q);
          slope += edge_dv_weights[1][m - 1] * bvp::ZETA_COEF(0)(bvp::lev3(4), q);
        }
        // Elevations up to 0.08 from float solves (the banded one pivots):
        // a few 1e-6 of them, 2e-7 (an inward tie of the odd part leaves
        // 2e-3 on the plane).
        EXPECT_NEAR(slope, 0.0f, 2e-7f) << p;
        if (infbnd == 0) EXPECT_NEAR(value, 0.0f, 2e-7f) << p;
        else EXPECT_NEAR(odd_slope, 0.0f, 2e-7f) << p;
        EXPECT_GT(std::fabs(bvp::ZETA_HIST(1)(bvp::lev3(4), p)), 1e-4f) << p;
      });
      EXPECT_EQ(on_plane, 6);
      release_sparse_handles();
    }
  geometry::free_pancon();
}


// A stream-function wave (kind 7: H 6 m, T 10 s, 15 m deep, heading 30
// degrees, reference length 100 m) in the step's incident-wave record at the
// model's entries and, for a half body, their mirror images (rows i + n), its
// velocity and slope turned by the yaw psi into body axes as the panel step
// turns them. The entries of a yawed body (the body-exact run) are turned
// with it about the origin.
void stream_wave_record(RunState& run, int32_t ntot, bool half, float psi) {
  input::solver_input_scalars.SEA_DEPTH = 0.15f;
  waves::get_stream_wave_new(0.5235988f, 0.03f, 0.6283185f * std::sqrt(100.0f / 9.80665f), 6, 9.80665f,
                             100.0f, 1025.0f, 12);
  waves::inc_ramp_stream(0, 0.0f, 1.0f);
  IWAVE_REC& rec = run.iwave_rec;
  rec = IWAVE_REC{};
  tavik::waves::select_wave_model(rec, 7), rec.ncoll_half = ntot, rec.nrow_pan = half ? 2 * ntot : ntot;
  rec.pan_eta.resize_fill(0.0f, rec.nrow_pan);
  rec.pan_grad.allocate(2, rec.nrow_pan);
  rec.row_vel.allocate(3, rec.nrow_pan);
  for (int32_t p = 1; p <= ntot; ++p)
    for (int32_t m = 0; m < (half ? 2 : 1); ++m) {
      const int32_t r = p + m * ntot;
      const float x = panel_arrays.xct(1, p), y = m == 0 ? panel_arrays.xct(2, p) : -panel_arrays.xct(2, p);
      const float X = std::cos(psi) * x - std::sin(psi) * y, Y = std::sin(psi) * x + std::cos(psi) * y;
      float grad[2], vel[3];
      waves::inc_elev_grad_stream(X, Y, rec.pan_eta(r), grad, vel, run.time);
      ROTXY(grad, psi);
      ROTXY(vel, psi);
      rec.pan_grad(1, r) = grad[0], rec.pan_grad(2, r) = grad[1];
      for (int k = 0; k < 3; ++k) rec.row_vel(k + 1, r) = vel[k];
    }
}

// d/dz of the stream wave's velocity at (x, y, 0) by central differences
// (double on float evaluations 1e-3 apart: within 1e-5 of its size).
std::array<double, 3> stream_velocity_dz(float x, float y) {
  const float e = 1e-3f, up[3] = {x, y, e}, down[3] = {x, y, -e};
  float a[3], b[3];
  waves::inc_velocity_stream(a, up, 0.3f);
  waves::inc_velocity_stream(b, down, 0.3f);
  return {(a[0] - b[0]) / (2.0 * e), (a[1] - b[1]) / (2.0 * e), (a[2] - b[2]) / (2.0 * e)};
}

// The incident-velocity form of the kinematic condition (ILIN_SURF = 6) is
// the condition linearised about the still-water level in the incident wave:
// the disturbance elevation zeta carried by the frame velocity less the base
// flow and the incident velocity, and stretched by the vertical change of the
// incident velocity along the incident slope,
//   T = zeta (w_z - eta_x u_z - eta_y v_z) + zeta_x (F_x - u - B_x) + zeta_y (F_y - v - B_y),
// the derivative taken from the wave's velocity by differences. A linear
// elevation zeta = c + a x + b y (exact in the spline) in a frame and base
// flow; a whole body, in the body-nonlinear mode with a yaw (everything in
// body axes, so the slope-derivative product is the earth one), and a half
// body whose passes add up to T at the entry and differ by T at the mirror
// image (the field, the base flow's y part and the record row there). The
// convected-elevation term of the linear form is not added (CONVECT_SSG = 1
// with a surge velocity). Forward Euler: rhs = zeta_3 + dt T.
TEST_F(StepFixture, IncidentVelocityFormOfTheKinematicCondition) {
  input::TavikInp& inp = *run.inp;
  struct Case {
    bool half;
    int32_t ILIN;
    float psi;
  };
  const float c0 = 0.01f, a = 0.05f, b = -0.03f, Fx = 0.2f, Bx = 0.04f, By = 0.03f;
  for (const Case& c : {Case{false, 0, 0.0f}, Case{false, 3, 0.3f}, Case{true, 0, 0.0f}}) {
    SCOPED_TRACE(::testing::Message() << (c.half ? "half body" : "whole body") << ", ILIN " << c.ILIN
                                      << ", yaw " << c.psi);
    allocate_step_state(ntot, c.half ? 1 : 0);
    run.ntot_asym = ntot;
    run.time = 0.3f;
    inp.MODE = -1, inp.ISCHEME = 1, inp.ILIN = c.ILIN, inp.CONVECT_SSG = 1, inp.ILIN_SURF = 6;
    bvp::VEL_HIST()(4, 1) = 0.1f;
    bvp::DISP_HIST()(4, 6) = c.psi;
    for (int64_t p = 1; p <= ntot; ++p) {
      bvp::steady_vel_x()(p) = Fx, bvp::base_vel_x()(p) = Bx, bvp::base_vel_y()(p) = By;
    }
    stream_wave_record(run, ntot, c.half, c.psi);
    const auto zeta = [&](float x, float y) { return c0 + a * x + b * y; };
    const auto even = [&](float x, float) { return c0 + a * x; };
    const auto odd = [&](float, float y) { return b * y; };
    const auto set = [&](int32_t part, auto&& f) {
      fs_coefficients(hull, 8, 7, h, bvp::ZETA_COEF(part), f);
      each_real_fs([&](int64_t p, float x, float y) { bvp::ZETA_HIST(part)(bvp::lev3(3), p) = f(x, y); });
    };
    if (c.half) set(0, even), set(1, odd);
    else set(0, zeta);
    std::vector<float> rhs[2];
    for (int32_t part = 0; part < (c.half ? 2 : 1); ++part) {
      rhs[part].resize(static_cast<size_t>(solver_dims.nfstot));
      KINFSC_RHS(inp, run, part, rhs[part]);
    }
    const IWAVE_REC& rec = run.iwave_rec;
    // T at the point (x, y) of record row r, in body axes turned by psi.
    const auto expected = [&](float x, float y, int32_t r, float by) {
      // The entry where the yawed body has placed it.
      const auto d = stream_velocity_dz(std::cos(c.psi) * x - std::sin(c.psi) * y,
                                        std::sin(c.psi) * x + std::cos(c.psi) * y);
      const double cp = std::cos(c.psi), sp = std::sin(c.psi);
      const double dx = cp * d[0] + sp * d[1], dy = cp * d[1] - sp * d[0];
      return zeta(x, y) * (d[2] - (rec.pan_grad(1, r) * dx + rec.pan_grad(2, r) * dy)) +
             a * (Fx - rec.row_vel(1, r) - Bx) + b * (0.0 - rec.row_vel(2, r) - by);
    };
    each_real_fs([&](int64_t p, float x, float y) {
      const size_t e = static_cast<size_t>(p - hull - 1);
      const int32_t r = static_cast<int32_t>(p);
      // 5e-5 of the term: the differences of float velocities (2e-5 of the
      // derivative) and the float right-hand side taken back from
      // zeta_3 + dt T (7e-8 absolute).
      const auto tol = [](double T) { return 5e-5 * std::fabs(T) + 1e-7; };
      if (!c.half) {
        const double T = expected(x, y, r, By);
        EXPECT_NEAR((rhs[0][e] - zeta(x, y)) / inp.TSTEP, T, tol(T)) << p;
        return;
      }
      const double s = (rhs[0][e] - even(x, y)) / inp.TSTEP, q = (rhs[1][e] - odd(x, y)) / inp.TSTEP;
      const double Tp = expected(x, y, r, By), Tm = expected(x, -y, r + ntot, -By);
      EXPECT_NEAR(s + q, Tp, tol(Tp)) << p;
      EXPECT_NEAR(s - q, Tm, tol(Tm)) << p;
    });
  }
  run.iwave_rec = IWAVE_REC{};
}

// The incident-velocity form of the dynamic condition continues the
// incident wave's d(phi)/dt + |v|^2/2 from the still-water level to the
// disturbance elevation: -zeta K dt with K = d/dz (d(phi)/dt + |v|^2/2),
// taken here from the wave by differences (the model forms it as v.v_z +
// a_z). zeta is the new level with forward Euler and the mean of the last and
// new levels with the two-level scheme; a half body's passes add up to the
// entry's term and differ by the mirror image's. The banded variant has no
// such term. With the potential and the base flow at rest the right-hand
// side is -dt zeta (1 + K).
TEST_F(StepFixture, IncidentVelocityFormOfTheDynamicCondition) {
  input::TavikInp& inp = *run.inp;
  struct Case {
    bool half, banded;
    int32_t ISCHEME;
  };
  const auto K = [&](float x, float y) {
    const float e = 1e-3f;
    double f[2];
    for (int s = 0; s < 2; ++s) {
      const float p[3] = {x, y, s == 0 ? e : -e};
      float dphidt, v[3];
      waves::inc_dphidt_velocity_stream(p, dphidt, v, 0.3f);
      f[s] = dphidt + 0.5 * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    }
    return (f[0] - f[1]) / (2.0 * e);
  };
  const auto z3 = [](float x, float y) { return 0.01f + 0.05f * x - 0.03f * y; };
  const auto z4 = [](float x, float y) { return 0.012f - 0.02f * x + 0.04f * y; };
  for (const Case& c : {Case{false, false, 1}, Case{false, false, 2}, Case{true, false, 1}, Case{false, true, 1}}) {
    SCOPED_TRACE(::testing::Message() << (c.half ? "half body" : "whole body") << (c.banded ? ", banded" : "")
                                      << ", ISCHEME " << c.ISCHEME);
    allocate_step_state(ntot, c.half ? 1 : 0);
    run.ntot_asym = ntot;
    run.time = 0.3f;
    inp.MODE = -1, inp.ISCHEME = c.ISCHEME, inp.ILIN = 0, inp.ILIN_SURF = 6;
    stream_wave_record(run, ntot, c.half, 0.0f);
    each_real_fs([&](int64_t p, float x, float y) {
      // A half body: the even part at x and the odd part along y.
      bvp::ZETA_HIST(0)(bvp::lev3(3), p) = c.half ? z3(x, 0) : z3(x, y);
      bvp::ZETA_HIST(0)(bvp::lev3(4), p) = c.half ? z4(x, 0) : z4(x, y);
      if (c.half) {
        bvp::ZETA_HIST(1)(bvp::lev3(3), p) = z3(x, y) - z3(x, 0);
        bvp::ZETA_HIST(1)(bvp::lev3(4), p) = z4(x, y) - z4(x, 0);
      }
    });
    std::vector<float> rhs[2];
    for (int32_t part = 0; part < (c.half ? 2 : 1); ++part) {
      rhs[part].resize(static_cast<size_t>(solver_dims.nfstot));
      DYNFSC_RHS(inp, run, part, c.banded, rhs[part]);
    }
    const float dt = inp.TSTEP;
    const auto zeta = [&](float x, float y) { return c.ISCHEME == 1 ? z4(x, y) : (z3(x, y) + z4(x, y)) / 2; };
    const auto full = [&](float x, float y) { return -dt * zeta(x, y) * (1 + (c.banded ? 0.0 : K(x, y))); };
    each_real_fs([&](int64_t p, float x, float y) {
      const size_t e = static_cast<size_t>(p - hull - 1);
      const double tol = 2e-5 * dt * 0.02;  // the differences' rounding of K times zeta
      if (!c.half) {
        EXPECT_NEAR(rhs[0][e], full(x, y), tol) << p;
        return;
      }
      EXPECT_NEAR(rhs[0][e] + rhs[1][e], full(x, y), tol) << p;
      EXPECT_NEAR(rhs[0][e] - rhs[1][e], full(x, -y), tol) << p;
    });
  }
  run.iwave_rec = IWAVE_REC{};
}

// A wave whose model gives no vertical derivative of its velocity (the Airy
// wave, kind 3) stops both free-surface conditions of the incident-velocity
// form, as the HOSM field (kind 8) stops the forms 4 and 5, before any term.
TEST_F(StepFixture, FormsWithoutTheModelsTermsStop) {
  input::TavikInp& inp = *run.inp;
  struct Case {
    int32_t kind, ILIN_SURF;
    const char* line;
  };
  for (const Case& c :
       {Case{3, 6, "ERROR: The incident-velocity form of the free-surface conditions (ILIN_SURF = 6) of wave kind 3 is "
                   "not provided by this build."},
        Case{8, 6, "ERROR: The incident-velocity form of the free-surface conditions (ILIN_SURF = 6) of wave kind 8 is "
                   "not provided by this build."}}) {
    SCOPED_TRACE(c.line);
    CapturedUnit listing{6, "forms.LIS"};
    tavik::waves::select_wave_model(run.iwave_rec, c.kind), inp.ILIN_SURF = c.ILIN_SURF;
    EXPECT_EQ(stop_status([&] { KINFSC(inp, run); }), support::error_stop_status);
    EXPECT_TRUE(any_line_has(listing.lines(), c.line));
    if (c.ILIN_SURF == 6) {
      EXPECT_EQ(stop_status([&] { DYNFSC(inp, run); }), support::error_stop_status);
    }
  }
  run.iwave_rec = IWAVE_REC{};
}

// The stream-function wave (kind 7) takes its velocity on the displaced free
// surface itself: the quadratic term of the dynamic condition with
// ILIN_SURF = 5 is -|v|^2 / 2 of its velocity at the incident elevation plus
// the new elevation, and the surface correction of the kinematic condition
// (ILIN_SURF = 4) the change of w - u.grad(eta) from the incident surface to
// the displaced one (no convection: the last elevation is level).
TEST_F(StepFixture, StreamWaveVelocityOnTheDisplacedSurface) {
  input::TavikInp& inp = *run.inp;
  run.time = 0.3f;
  inp.MODE = -1, inp.ISCHEME = 1;
  stream_wave_record(run, ntot, false, 0.0f);
  const IWAVE_REC& rec = run.iwave_rec;
  each_real_fs([&](int64_t p, float, float) {
    bvp::ZETA_HIST(0)(bvp::lev3(4), p) = 0.02f * static_cast<float>(p % 5) - 0.04f;
  });
  inp.ILIN_SURF = 4;
  std::vector<float> rhs(static_cast<size_t>(solver_dims.nfstot));
  KINFSC_RHS(inp, run, 0, rhs);
  inp.ILIN_SURF = 5;
  each_real_fs([&](int64_t p, float x, float y) {
    const int32_t r = static_cast<int32_t>(p);
    const float eta = rec.pan_eta(r), z = bvp::ZETA_HIST(0)(bvp::lev3(4), p);
    const float on[3] = {x, y, eta + z}, at[3] = {x, y, eta};
    float v[3], v1[3];
    waves::inc_velocity_stream(v, on, run.time);
    waves::inc_velocity_stream(v1, at, run.time);
    const float q = -0.5f * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    EXPECT_NEAR(DYNFSC_QUAD_SURF(inp, run, 0, p), q, 4 * std::numeric_limits<float>::epsilon() * std::fabs(q)) << p;
    const float gx = rec.pan_grad(1, r), gy = rec.pan_grad(2, r);
    const float E = (v[2] - (v[0] * gx + v[1] * gy)) - (v1[2] - (v1[0] * gx + v1[1] * gy));
    EXPECT_NEAR(rhs[static_cast<size_t>(p - hull - 1)], inp.TSTEP * E, 1e-8f) << p;
  });
  run.iwave_rec = IWAVE_REC{};
}

// The free-surface conditions of a stage as two chains, one per part, in one
// region give the bits of KINFSC, the elevation filter, DYNFSC and the
// potential filter in turn, on one thread and on teams of three and eight,
// from a state of noise at every level of both parts (convection, motion
// coupling and both schemes in play): half bodies whose dynamic condition
// reads its own part's new elevation (no incident wave) or both parts' (the
// stream wave's residual and quadratic term, ILIN_SURF 3, and the
// incident-velocity form, ILIN_SURF 6: the chains wait for each other), and
// whole bodies.
TEST_F(StepFixture, StageChainsGiveTheBitsOfTheFourStepsInTurn) {
  input::TavikInp& inp = *run.inp;
  ntot = build_flat_model({{2, 3, 2, h, -0.2f}, {3, 13, 11, h, 0.0f}});  // 195 free-surface equations
  run.ntot = ntot;
  run.time = 0.3f;
  struct Case {
    int32_t isym, ILIN_SURF, ISCHEME;
    bool wave;  // the stream wave, else none
  };
  for (const Case c : {Case{1, 0, 1, false}, Case{1, 0, 2, false}, Case{1, 3, 2, true}, Case{1, 6, 1, true},
                       Case{0, 0, 2, false}, Case{0, 6, 2, true}}) {
    SCOPED_TRACE(::testing::Message() << "isym " << c.isym << " ILIN_SURF " << c.ILIN_SURF << " ISCHEME "
                                      << c.ISCHEME << " wave " << c.wave);
    allocate_step_state(ntot, c.isym);
    run.ntot_asym = c.isym == 1 ? ntot : 0;
    inp.ISCHEME = c.ISCHEME, inp.ILIN_SURF = c.ILIN_SURF, inp.MODE = c.wave ? -1 : 0;
    if (c.wave) stream_wave_record(run, ntot, c.isym == 1, 0.0f);
    else run.iwave_rec = IWAVE_REC{};
    operators(true);
    const int32_t parts = c.isym == 1 ? 2 : 1;
    const auto fill = [](auto& a, unsigned seed, float scale) {
      std::mt19937 gen(seed);
      std::normal_distribution<float> noise;
      for (size_t k = 0; k < a.size(); ++k) a.data()[k] = scale * noise(gen);
    };
    const auto seed_state = [&] {
      for (int32_t part = 0; part < parts; ++part) {
        const unsigned o = 10u * static_cast<unsigned>(part);
        fill(bvp::ZETA_HIST(part), 1 + o, 0.01f);
        fill(bvp::ZETA_COEF(part), 2 + o, 0.001f);
        fill(bvp::PHI_HIST(part), 3 + o, 0.01f);
        fill(bvp::PHI_COEF(part), 4 + o, 0.001f);
        fill(bvp::PHIN_HIST(part), 5 + o, 0.01f);
        fill(bvp::INC_CONV(part), 6 + o, 0.01f);
        fill(bvp::GRAD15(part), 7 + o, 0.01f);
      }
      fill(bvp::steady_vel_x(), 31, 0.3f);
      fill(bvp::steady_vel_y(), 32, 0.1f);
      fill(bvp::potnm1(), 33, 0.1f);
      fill(bvp::potnm2(), 34, 0.1f);
      fill(bvp::VEL_HIST(), 35, 0.01f);
      fill(bvp::DISP_HIST(), 36, 0.01f);
    };
    // The new level of every field of the stage, as bits.
    const auto outcome = [&] {
      std::vector<uint32_t> bits;
      const auto take = [&](const rt::FArray<float, 2>& a, int64_t l) {
        for (int64_t i = 1; i <= ntot; ++i) bits.push_back(std::bit_cast<uint32_t>(a(l, i)));
      };
      for (int32_t part = 0; part < parts; ++part) {
        take(bvp::ZETA_HIST(part), bvp::lev3(4));
        take(bvp::ZETA_COEF(part), bvp::lev3(4));
        take(bvp::PHI_HIST(part), 4);
        take(bvp::PHI_COEF(part), bvp::lev3(4));
        take(bvp::INC_CONV(part), bvp::levc(4));
        // The last solve's coefficients and entry values, as the mixed problem reads them.
        for (const rt::FArray<float, 1>* a : {&bvp::bvp_sol(part), &bvp::bvp_known(part)})
          for (int64_t i = 1; i <= ntot; ++i) bits.push_back(std::bit_cast<uint32_t>((*a)(i)));
      }
      return bits;
    };
    const ::tavik::testing::TeamsForEveryLoop teams;
    platform::set_loop_threads(1);
    seed_state();
    KINFSC(inp, run);
    filter_free_surface(inp, run, FreeSurfaceField::elevation);
    DYNFSC(inp, run);
    filter_free_surface(inp, run, FreeSurfaceField::potential);
    const std::vector<uint32_t> want = outcome();
    for (uint32_t b : want) ASSERT_TRUE(std::isfinite(std::bit_cast<float>(b)));
    ASSERT_TRUE(free_surface_stage_chained(inp, run));
    for (int32_t threads : {1, 3, 8}) {
      SCOPED_TRACE(threads);
      platform::set_loop_threads(threads);
      seed_state();
      int32_t between = 0;
      free_surface_conditions(inp, run, [&] { ++between; });
      EXPECT_EQ(between, 1);
      EXPECT_TRUE(outcome() == want);
    }
    platform::set_loop_threads(1);
  }
  run.iwave_rec = IWAVE_REC{};
}

}  // namespace
}  // namespace tavik::solve
