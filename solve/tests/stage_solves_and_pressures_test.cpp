// The middle of a half body's stage (the body condition, both parts' solves
// and stores, the body kinematics and the pressure step) on teams, and the
// whole stage with the free-surface conditions before them in one parallel
// region (the threads handing over without a barrier), against the same
// calls made in turn on one thread.

#include "solve/stage_solves_and_pressures.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "platform/threads.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/history_aging.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/pressures/pressures_forces.hpp"
#include "solve/tests/half_body_stage.hpp"
#include "support/run/exit_program.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing_stage::stage_model;
using testing_stage::StageSize;
using testing_stage::stored_systems;
using testing_stage::StoredSystems;
using testing_stage::whole_stage_model;

// What the stage writes: both parts' solutions, entry values, histories and
// flow velocities, the points' components, the panels' totals and velocities
// and the force vectors.
std::vector<std::vector<float>> stage_results(bvp::BvpState& bvp_state,
                                              const PressuresState& pressures) {
  std::vector<std::vector<float>> r;
  const auto keep = [&](const auto& a) { r.emplace_back(a.data(), a.data() + a.size()); };
  for (int32_t part = 0; part < 2; ++part) {
    keep(bvp_state.bvp_sol[part]), keep(bvp_state.bvp_known[part]),
        keep(bvp_state.hist_of(part).flow_vector);
    for (FA<float, 2>* a :
         {&bvp_state.hist_of(part).potential, &bvp_state.hist_of(part).potential_coef,
          &bvp_state.hist_of(part).normal_velocity, &bvp_state.hist_of(part).normal_velocity_coef})
      keep(*a);
  }
  const PressureVectors& v = pressures.vectors;
  keep(pressures.pressure_components), keep(pressures.panel_total_pressure),
      keep(pressures.panel_fluid_velocity), keep(pressures.point_hydrostatic_pressure),
      keep(pressures.point_froude_krylov_pressure);
  for (const auto* a : {&v.fpress, &v.FHS, &v.FK, &v.FM, &v.flocal_1, &v.flocal_2, &v.flocal_3})
    keep(*a);
  return r;
}

// Every array of got holds the bits of its counterpart in ref.
void expect_same_bits(const std::vector<std::vector<float>>& got,
                      const std::vector<std::vector<float>>& ref) {
  ASSERT_EQ(got.size(), ref.size());
  for (size_t a = 0; a < ref.size(); ++a) {
    SCOPED_TRACE("array " + std::to_string(a));
    ASSERT_EQ(got[a].size(), ref[a].size());
    EXPECT_EQ(std::memcmp(got[a].data(), ref[a].data(), ref[a].size() * sizeof(float)), 0);
  }
}

// What the whole stage writes: the stage's results and the free surface.
std::vector<std::vector<float>> whole_stage_results(bvp::BvpState& bvp_state,
                                                    const PressuresState& pressures) {
  std::vector<std::vector<float>> r = stage_results(bvp_state, pressures);
  for (int32_t part = 0; part < 2; ++part)
    for (const FA<float, 2>* a :
         {&bvp_state.hist_of(part).fs_wave, &bvp_state.hist_of(part).fs_wave_coef,
          &bvp_state.hist_of(part).fsc_contrib})
      r.emplace_back(a->data(), a->data() + a->size());
  return r;
}

// The stage's solves and pressure step of a half body without a free
// surface, in one region where the solution operator takes it and as the
// calls in turn (bvp's stage_solves, then the pressure library's kinematics
// and pressure step) on teams of 3 and 8 (the maths library's count beside
// the loops'), called repeatedly so that awake workers race for every
// hand-off, give bit for bit what the calls give on one thread, with both
// stored forms; the calls between the solves and the pressure step run once.
TEST(StageSolvesAndPressures, SolvesAndPressureStepOnTeamsGiveTheBitsOfOneThread) {
  bvp::BvpState bvp_state;     // the test's own boundary-value state
  GreenwaterState greenwater;  // and its own deck water and slamming sections
  slamming::SlammingState slamming;
  PressuresState pressures;  // and its own pressure-step state
  BodyState body;
  MotionsState motions;
  bvp::OffbodyState offbody;  // no off-body points
  const int32_t loops = platform::loop_threads();
  for (const int32_t INFINVS : {-1, 1}) {
    const StoredSystems systems = stored_systems(INFINVS, StageSize{}.entries());
    ASSERT_EQ(systems.info, 0);
    std::vector<std::vector<float>> ref;
    {
      RunState run;
      stage_model(run, bvp_state, pressures, body, motions, systems);
      platform::set_loop_threads(1);
      run.blas_threads = run.omp_threads = 1;
      stage_solves(*run.inp, run, body.panels, motions, bvp_state, offbody);
      body_kinematics_and_pressures(
          *run.inp, run, bvp_state,
          PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody}, 2);
      ref = stage_results(bvp_state, pressures);
    }
    // The stage did its work: the hull potential took the solution, the
    // kinematics reached the points (a memory-flow force).
    EXPECT_EQ(bvp_state.hist_of(0).potential_coef(bvp::lev3(4), 44), bvp_state.bvp_sol[0](44));
    EXPECT_NE(pressures.vectors.FM(3), 0.0f);
    const testing::TeamsForEveryLoop teams;
    for (const auto& [threads, blas] : {std::pair{8, 8}, std::pair{8, 3}, std::pair{3, 3}}) {
      for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE("INFINVS " + std::to_string(INFINVS) + ", " + std::to_string(threads) +
                     " loop threads, " + std::to_string(blas) + " BLAS threads, call " +
                     std::to_string(call));
        RunState run;
        stage_model(run, bvp_state, pressures, body, motions, systems);
        platform::set_loop_threads(threads);
        run.omp_threads = threads, run.blas_threads = blas;
        // The body condition and the solves in one region where they take it.
        ASSERT_TRUE(kinematics_and_pressures_fit(*run.inp, run.dims));
        const int32_t team = INFINVS < 0 ? blas : blas == threads ? threads : 0;
        ASSERT_EQ(BodyConditionAndSolves().prepare(*run.inp, run, body.panels, motions, bvp_state),
                  team);
        // The first calls in one region where it applies (the solution
        // operator's form), the others call after call on the team.
        int between = 0;
        const bool one_region =
            call < 2 &&
            solves_and_pressures_in_one_region(*run.inp, run, bvp_state,
                                               PressureModels{pressures, greenwater, slamming, body,
                                                              &body.panels, motions, offbody},
                                               2, [&] { ++between; });
        EXPECT_EQ(one_region, call < 2 && team > 1);
        EXPECT_EQ(between, one_region ? 1 : 0);
        if (!one_region) {
          stage_solves(*run.inp, run, body.panels, motions, bvp_state, offbody);
          body_kinematics_and_pressures(
              *run.inp, run, bvp_state,
              PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody},
              2);
        }
        expect_same_bits(stage_results(bvp_state, pressures), ref);
      }
    }
  }
  platform::set_loop_threads(loops);
  bvp_state = bvp::BvpState{};
}

// The whole stage in one region (the chained free-surface conditions of
// both parts, then the body condition, the solves and the pressure step)
// gives bit for bit the free-surface conditions, BODYBC_MIXBVP_BOTH and the
// pressure step called in turn on one thread after the pass's accumulators
// are cleared, with both stored forms, on teams of 8 and 3 and repeatedly,
// and with one loop thread beside eight of the maths library (the calls
// then in regions of their own); each trace is called once, in its order.
// In the last pass of a step the one region ages the boundary-value
// histories once the pressure step is through: the histories then are
// those of the calls in turn and the aging, and the boundary-value state
// tells the step's end so.
TEST(StageSolvesAndPressures, WholeStageInOneRegionGivesTheBitsOfTheCallsInTurn) {
  bvp::BvpState bvp_state;     // the test's own boundary-value state
  GreenwaterState greenwater;  // and its own deck water and slamming sections
  slamming::SlammingState slamming;
  PressuresState pressures;  // and its own pressure-step state
  BodyState body;
  MotionsState motions;
  bvp::OffbodyState offbody;  // no off-body points
  const int32_t loops = platform::loop_threads();
  const testing::TempWorkdir wd("whole_stage");
  const testing::CapturedUnit debug{123, "debug.log"};  // the operators' set-up reports there
  for (const auto& [INFINVS, npass] : {std::pair{-1, 1}, std::pair{-1, 2}, std::pair{1, 1}}) {
    const StoredSystems systems = stored_systems(INFINVS, StageSize{}.entries());
    ASSERT_EQ(systems.info, 0);
    // The calls in turn, before and after the aging of the histories.
    std::vector<std::vector<float>> ref, ref_aged;
    {
      RunState run;
      whole_stage_model(run, bvp_state, pressures, body, motions, systems);
      run.npass = npass;
      platform::set_loop_threads(1);
      run.blas_threads = run.omp_threads = 1;
      ASSERT_TRUE(free_surface_stage_chained(*run.inp, run));
      clear_pass_accumulators(pressures);
      free_surface_conditions(*run.inp, run, body.panels, motions, bvp_state, [] {});
      BODYBC_MIXBVP_BOTH(*run.inp, run, body.panels, motions, bvp_state);
      body_kinematics_and_pressures(
          *run.inp, run, bvp_state,
          PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody}, 2);
      ref = whole_stage_results(bvp_state, pressures);
      bvp::age_bvp_histories(bvp_state, run);
      ref_aged = whole_stage_results(bvp_state, pressures);
      release_sparse_handles(bvp_state.sparse_handles);
    }
    const testing::TeamsForEveryLoop teams;
    // One region where the loops and the solves have one team; with one loop
    // thread beside the maths library's eight the calls keep their own.
    for (const auto& [threads, blas] : {std::pair{8, 8}, std::pair{3, 3}, std::pair{1, 8}}) {
      for (int call = 0; call < 3; ++call) {
        SCOPED_TRACE("INFINVS " + std::to_string(INFINVS) + ", " + std::to_string(npass) +
                     " passes, " + std::to_string(threads) + " loop threads, " +
                     std::to_string(blas) + " BLAS threads, call " + std::to_string(call));
        RunState run;
        whole_stage_model(run, bvp_state, pressures, body, motions, systems);
        run.npass = npass;
        platform::set_loop_threads(threads);
        run.omp_threads = threads, run.blas_threads = blas;
        const bool one_region = threads == blas;
        if (one_region) {
          ASSERT_EQ(
              BodyConditionAndSolves().prepare(*run.inp, run, body.panels, motions, bvp_state),
              threads);
        }
        std::string traces;
        const StageTraces trace{[&] { traces += "d"; }, [&] { traces += "s"; },
                                [&] { traces += "p"; }};
        ASSERT_TRUE(whole_stage_in_one_region(
            *run.inp, run, bvp_state,
            PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody},
            2, trace));
        EXPECT_EQ(traces, "dsp");
        const bool aged = one_region && npass == 1;
        EXPECT_EQ(bvp_state.histories_aged, aged);
        expect_same_bits(whole_stage_results(bvp_state, pressures), aged ? ref_aged : ref);
        release_sparse_handles(bvp_state.sparse_handles);
      }
    }
  }
  platform::set_loop_threads(loops);
  bvp_state = bvp::BvpState{};
}

// The aging of the histories in pieces, taken in any order (here the last
// piece first, as a thread that wakes early may take it), gives the bits of
// the aging in one go: for one piece, a few, the stage region's count and
// more pieces than any history has columns (empty pieces), through the
// oldest levels' time filter.
TEST(StageSolvesAndPressures, HistoriesAgedInPiecesGiveTheBitsOfOneAging) {
  const StoredSystems systems = stored_systems(-1, StageSize{}.entries());
  std::vector<std::vector<float>> before, ref;
  for (const int32_t pieces : {0, 1, 3, 16, 5000}) {
    SCOPED_TRACE(std::to_string(pieces) + " pieces");
    bvp::BvpState bvp_state;     // the test's own boundary-value state
    GreenwaterState greenwater;  // and its own deck water and slamming sections
    slamming::SlammingState slamming;
    PressuresState pressures;  // and its own pressure-step state
    BodyState body;
    MotionsState motions;
    bvp::OffbodyState offbody;  // no off-body points
    RunState run;
    stage_model(run, bvp_state, pressures, body, motions, systems);
    testing_stage::seed_free_surface(bvp_state);
    run.time_filter_coef = 0.15f;
    if (pieces == 0) {
      before = whole_stage_results(bvp_state, pressures);
      bvp::age_bvp_histories(bvp_state, run);
      ref = whole_stage_results(bvp_state, pressures);
      ASSERT_NE(ref, before);
      continue;
    }
    ASSERT_LT(run.ntot, 5000);  // more pieces than columns
    for (int32_t c = pieces - 1; c >= 0; --c) bvp::age_bvp_histories(bvp_state, run, c, pieces);
    expect_same_bits(whole_stage_results(bvp_state, pressures), ref);
  }
}

// The stage as the pass runs it (run_stage) on a half body with a free
// surface and nothing between its solves and its pressure step: with one
// team for the loops and the solves (the whole stage in one region, the
// histories aged there in the step's last pass) and with one loop thread
// beside eight of the maths library (the calls in regions of their own), it
// gives bit for bit the conditions, solves and pressure step called in turn
// on one thread, and traces every call once in the order of the step.
TEST(StageSolvesAndPressures, RunStageGivesTheBitsAndTracesOfTheCallsInTurn) {
  bvp::BvpState bvp_state;     // the test's own boundary-value state
  GreenwaterState greenwater;  // and its own deck water and slamming sections
  slamming::SlammingState slamming;
  PressuresState pressures;  // and its own pressure-step state
  BodyState body;
  MotionsState motions;
  bvp::OffbodyState offbody;  // no off-body points
  const int32_t loops = platform::loop_threads();
  const testing::TempWorkdir wd("run_stage");
  const testing::CapturedUnit debug{123, "debug.log"};
  const std::vector<std::string> calls{"Enter KINFSC...", "Enter DYNFSC...", "Enter BODYBC...",
                                       "Enter MIXBVP...", "Enter WVPR...",   "Enter PRESSURES..."};
  for (const int32_t INFINVS : {-1, 1}) {
    const StoredSystems systems = stored_systems(INFINVS, StageSize{}.entries());
    ASSERT_EQ(systems.info, 0);
    std::vector<std::vector<float>> ref, ref_aged;
    {
      RunState run;
      whole_stage_model(run, bvp_state, pressures, body, motions, systems);
      platform::set_loop_threads(1);
      run.blas_threads = run.omp_threads = 1;
      clear_pass_accumulators(pressures);
      free_surface_conditions(*run.inp, run, body.panels, motions, bvp_state, [] {});
      BODYBC_MIXBVP_BOTH(*run.inp, run, body.panels, motions, bvp_state);
      body_kinematics_and_pressures(
          *run.inp, run, bvp_state,
          PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody}, 2);
      ref = whole_stage_results(bvp_state, pressures);
      bvp::age_bvp_histories(bvp_state, run);
      ref_aged = whole_stage_results(bvp_state, pressures);
      release_sparse_handles(bvp_state.sparse_handles);
    }
    const testing::TeamsForEveryLoop teams;
    for (const auto& [threads, blas] : {std::pair{8, 8}, std::pair{1, 8}}) {
      SCOPED_TRACE("INFINVS " + std::to_string(INFINVS) + ", " + std::to_string(threads) +
                   " loop threads, " + std::to_string(blas) + " BLAS threads");
      RunState run;
      whole_stage_model(run, bvp_state, pressures, body, motions, systems);
      run.npass = 1;  // the step's last pass
      platform::set_loop_threads(threads);
      run.omp_threads = threads, run.blas_threads = blas;
      std::vector<std::string> traced;
      run_stage(
          *run.inp, run, bvp_state,
          PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody},
          [&](std::string_view text) { traced.emplace_back(text); });
      EXPECT_EQ(traced, calls);
      const bool aged = threads == blas;
      EXPECT_EQ(bvp_state.histories_aged, aged);
      expect_same_bits(whole_stage_results(bvp_state, pressures), aged ? ref_aged : ref);
      release_sparse_handles(bvp_state.sparse_handles);
    }
  }
  platform::set_loop_threads(loops);
  bvp_state = bvp::BvpState{};
}

// A kinematic solve that fails in the whole-stage region (no factors to
// solve the free-surface conditions with) ends the region on every team, the
// threads skipping the solves, and then stops the run with the error status:
// the solves' hand-off sees the conditions through when a part's dynamic
// chain never runs.
TEST(StageSolvesAndPressures, AFailedConditionSolveEndsTheWholeStageRegionAndStopsTheRun) {
  bvp::BvpState bvp_state;     // the test's own boundary-value state
  GreenwaterState greenwater;  // and its own deck water and slamming sections
  slamming::SlammingState slamming;
  PressuresState pressures;  // and its own pressure-step state
  BodyState body;
  MotionsState motions;
  bvp::OffbodyState offbody;  // no off-body points
  const int32_t loops = platform::loop_threads();
  const testing::TempWorkdir wd("failed_stage");
  const testing::CapturedUnit debug{123, "debug.log"};
  const StoredSystems systems = stored_systems(-1, StageSize{}.entries());
  ASSERT_EQ(systems.info, 0);
  const testing::TeamsForEveryLoop teams;
  for (const int32_t threads : {8, 3}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    RunState run;
    stage_model(run, bvp_state, pressures, body, motions, systems);
    run.inp->SPLINES = true;
    SETFSC(*run.inp, run, body.panels, bvp_state);
    release_sparse_handles(bvp_state.sparse_handles);
    platform::set_loop_threads(threads);
    run.omp_threads = run.blas_threads = threads;
    // The conditions and the solves on one team: the one region.
    ASSERT_EQ(BodyConditionAndSolves().prepare(*run.inp, run, body.panels, motions, bvp_state),
              threads);
    const StageTraces trace{[] {}, [] {}, [] {}};
    try {
      (void)whole_stage_in_one_region(
          *run.inp, run, bvp_state,
          PressureModels{pressures, greenwater, slamming, body, &body.panels, motions, offbody}, 2,
          trace);
      ADD_FAILURE() << "no stop";
    } catch (const support::ProgramExit& e) {
      EXPECT_EQ(e.status, 2);
    }
  }
  platform::set_loop_threads(loops);
  bvp_state = bvp::BvpState{};
}

}  // namespace
}  // namespace tavik::solve
