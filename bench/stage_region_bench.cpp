// The middle of a half body's stage with nothing between its solves and its
// pressure step (the body condition, both symmetry parts' mixed solves and
// entry stores, the body kinematics and the pressure step), argument
// INFINVS (1: LU factors, -1: the complete solution operator), two ways in
// the same process, the workers waiting as the programs' do:
//   BM_StageInTurn     BODYBC_MIXBVP_BOTH, then body_kinematics_and_pressures
//                      (a parallel region each)
//   BM_StageCallByCall BODYBC_MIXBVP_BOTH, WVPR, then PRESSURES (the body
//                      kinematics and the pressure step each in regions of
//                      their own)
//   BM_StageOneRegion  solves_and_pressures_in_one_region (one region; its
//                      threads hand over through counters), which the
//                      program takes with the solution operator
//   BM_WholeStage      whole_stage_in_one_region: the chained free-surface
//                      conditions of both parts (their sparse solves on a
//                      free surface of 40 x 20), then the above, in one
//                      region, as the program takes a stage (not its last
//                      pass: the histories are not aged, so every stage
//                      reads the same values)
//   BM_WholeStageInTurn  the same stage call after call: the free-surface
//                      conditions (chained, in a region of their own),
//                      BODYBC_MIXBVP_BOTH, body_kinematics_and_pressures
// Counters, per stage: the waits that went to sleep on each board
// (sleeps_general, sleeps_substitution, sleeps_sweeps: a wait that ends
// within its short spin is not counted) and the notifies that had to wake a
// sleeper (wakes); each sleep is a hand-off whose waiter gives up its core
// and, on a loaded machine, queues for one again.
// On a model of the Wigley step's size: 1916 entries a part (a hull sheet of
// 60 x 14 panels, a free surface of 40 x 20), 1680 body points. Between two
// stages, untimed, a pass over 64 MB puts the matrices out of the caches, as
// the rest of a time step does. Compare the two cases of one INFINVS over
// runs of the benchmark alternated.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/programs_main.hpp"
#include "platform/threads.hpp"
#include "runtime/units.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/pressures/pressures_forces.hpp"
#include "solve/stage_solves_and_pressures.hpp"
#include "solve/tests/half_body_stage.hpp"

namespace {

using namespace tavik;
using solve::testing_stage::StageSize;

constexpr StageSize wigley_size{60, 14, 40, 20};

// The model (whose state is the process's) for a benchmark case; the stored
// systems made once per INFINVS (the factorisation takes a while). The
// run's counts are those of the loops.
void stage_model(solve::RunState& run, solve::bvp::BvpState& bvp_state,
                 solve::PressuresState& pressures, solve::BodyState& body,
                 solve::MotionsState& motions, int32_t INFINVS) {
  static solve::testing_stage::StoredSystems systems[2];
  solve::testing_stage::StoredSystems& m = systems[INFINVS > 0 ? 1 : 0];
  if (m.A[0].empty()) m = solve::testing_stage::stored_systems(INFINVS, wigley_size.entries());
  solve::testing_stage::stage_model(run, bvp_state, pressures, body, motions, m, wigley_size);
  run.omp_threads = run.blas_threads = platform::loop_threads();
}

// A pass over 64 MB (more than the caches hold), outside the timing.
void evict_caches(benchmark::State& state) {
  static std::vector<float> buffer(16 << 20, 1.0f);
  state.PauseTiming();
  float sum = 0.0f;
  for (float& v : buffer) sum += v, v = sum * 0.0f + 1.0f;
  benchmark::DoNotOptimize(sum);
  state.ResumeTiming();
}

// The boards' counts since `from`, per stage.
struct BoardCounts {
  int64_t sleeps[platform::wait_channels] = {}, wakes = 0;
  static BoardCounts now() {
    BoardCounts c;
    for (int32_t b = 0; b < platform::wait_channels; ++b) {
      c.sleeps[b] = platform::wait_boards[b].sleeps.load();
      c.wakes += platform::wait_boards[b].wakes.load();
    }
    return c;
  }
  void report(benchmark::State& state, const BoardCounts& from) const {
    const double stages = static_cast<double>(state.iterations());
    state.counters["sleeps_general"] = static_cast<double>(sleeps[0] - from.sleeps[0]) / stages;
    state.counters["sleeps_substitution"] =
        static_cast<double>(sleeps[1] - from.sleeps[1]) / stages;
    state.counters["sleeps_sweeps"] = static_cast<double>(sleeps[2] - from.sleeps[2]) / stages;
    state.counters["wakes"] = static_cast<double>(wakes - from.wakes) / stages;
  }
};

void BM_StageInTurn(benchmark::State& state) {
  solve::bvp::BvpState bvp_state;     // the benchmark's own boundary-value state
  solve::GreenwaterState greenwater;  // and its own deck water and slamming sections
  solve::slamming::SlammingState slamming;
  solve::PressuresState pressures;  // and its own pressure-step state
  solve::BodyState body;
  solve::MotionsState motions;
  solve::bvp::OffbodyState offbody;  // no off-body points
  const int32_t INFINVS = static_cast<int32_t>(state.range(0));
  solve::RunState run;
  stage_model(run, bvp_state, pressures, body, motions, INFINVS);
  const BoardCounts from = BoardCounts::now();
  for (auto _ : state) {
    evict_caches(state);
    solve::BODYBC_MIXBVP_BOTH(*run.inp, run, body.panels, motions, bvp_state);
    solve::body_kinematics_and_pressures(
        *run.inp, run, bvp_state,
        solve::PressureModels{pressures, greenwater, slamming, body, &body.panels, motions,
                              offbody},
        2);
  }
  BoardCounts::now().report(state, from);
  state.counters["threads"] = platform::loop_threads();
}
BENCHMARK(BM_StageInTurn)->Arg(-1)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StageCallByCall(benchmark::State& state) {
  solve::bvp::BvpState bvp_state;     // the benchmark's own boundary-value state
  solve::GreenwaterState greenwater;  // and its own deck water and slamming sections
  solve::slamming::SlammingState slamming;
  solve::PressuresState pressures;  // and its own pressure-step state
  solve::BodyState body;
  solve::MotionsState motions;
  solve::bvp::OffbodyState offbody;  // no off-body points
  const int32_t INFINVS = static_cast<int32_t>(state.range(0));
  solve::RunState run;
  stage_model(run, bvp_state, pressures, body, motions, INFINVS);
  const BoardCounts from = BoardCounts::now();
  for (auto _ : state) {
    evict_caches(state);
    solve::BODYBC_MIXBVP_BOTH(*run.inp, run, body.panels, motions, bvp_state);
    solve::WVPR(*run.inp, run, body.panels, bvp_state, pressures, 2);
    solve::PRESSURES(*run.inp, run, bvp_state,
                     solve::PressureModels{pressures, greenwater, slamming, body, &body.panels,
                                           motions, offbody},
                     2);
  }
  BoardCounts::now().report(state, from);
  state.counters["threads"] = platform::loop_threads();
}
BENCHMARK(BM_StageCallByCall)->Arg(-1)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StageOneRegion(benchmark::State& state) {
  solve::bvp::BvpState bvp_state;     // the benchmark's own boundary-value state
  solve::GreenwaterState greenwater;  // and its own deck water and slamming sections
  solve::slamming::SlammingState slamming;
  solve::PressuresState pressures;  // and its own pressure-step state
  solve::BodyState body;
  solve::MotionsState motions;
  solve::bvp::OffbodyState offbody;  // no off-body points
  const int32_t INFINVS = static_cast<int32_t>(state.range(0));
  solve::RunState run;
  stage_model(run, bvp_state, pressures, body, motions, INFINVS);
  const BoardCounts from = BoardCounts::now();
  for (auto _ : state) {
    evict_caches(state);
    if (!solve::solves_and_pressures_in_one_region(
            *run.inp, run, bvp_state,
            solve::PressureModels{pressures, greenwater, slamming, body, &body.panels, motions,
                                  offbody},
            2, [] {}))
      return state.SkipWithError("the stage does not take one region");
  }
  BoardCounts::now().report(state, from);
  state.counters["threads"] = platform::loop_threads();
}
BENCHMARK(BM_StageOneRegion)->Arg(-1)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WholeStage(benchmark::State& state) {
  const int32_t INFINVS = static_cast<int32_t>(state.range(0));
  // The free surface's set-up reports on the debug unit.
  rt::OpenSpec debug;
  debug.file = "/tmp/stage_region_bench_debug.log";
  debug.status = rt::FileStatus::Replace;
  if (!rt::open_unit(123, debug).ok()) return state.SkipWithError("cannot open the debug unit");
  solve::bvp::BvpState bvp_state;     // the benchmark's own boundary-value state
  solve::GreenwaterState greenwater;  // and its own deck water and slamming sections
  solve::slamming::SlammingState slamming;
  solve::PressuresState pressures;  // and its own pressure-step state
  solve::BodyState body;
  solve::MotionsState motions;
  solve::bvp::OffbodyState offbody;  // no off-body points
  solve::RunState run;
  stage_model(run, bvp_state, pressures, body, motions, INFINVS);
  run.inp->SPLINES = true;
  solve::SETFSC(*run.inp, run, body.panels, bvp_state);
  solve::testing_stage::seed_free_surface(bvp_state);
  run.npass = 2;  // a first pass: no aging
  const solve::StageTraces traces{[] {}, [] {}, [] {}};
  const BoardCounts from = BoardCounts::now();
  for (auto _ : state) {
    evict_caches(state);
    if (!solve::whole_stage_in_one_region(
            *run.inp, run, bvp_state,
            solve::PressureModels{pressures, greenwater, slamming, body, &body.panels, motions,
                                  offbody},
            2, traces))
      return state.SkipWithError("the stage does not take one region");
  }
  BoardCounts::now().report(state, from);
  state.counters["threads"] = platform::loop_threads();
  solve::release_sparse_handles(bvp_state.sparse_handles);
  (void)rt::close_unit(123);
}
BENCHMARK(BM_WholeStage)->Arg(-1)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_WholeStageInTurn(benchmark::State& state) {
  const int32_t INFINVS = static_cast<int32_t>(state.range(0));
  // The free surface's set-up reports on the debug unit.
  rt::OpenSpec debug;
  debug.file = "/tmp/stage_region_bench_debug.log";
  debug.status = rt::FileStatus::Replace;
  if (!rt::open_unit(123, debug).ok()) return state.SkipWithError("cannot open the debug unit");
  solve::bvp::BvpState bvp_state;     // the benchmark's own boundary-value state
  solve::GreenwaterState greenwater;  // and its own deck water and slamming sections
  solve::slamming::SlammingState slamming;
  solve::PressuresState pressures;  // and its own pressure-step state
  solve::BodyState body;
  solve::MotionsState motions;
  solve::bvp::OffbodyState offbody;  // no off-body points
  solve::RunState run;
  stage_model(run, bvp_state, pressures, body, motions, INFINVS);
  run.inp->SPLINES = true;
  solve::SETFSC(*run.inp, run, body.panels, bvp_state);
  solve::testing_stage::seed_free_surface(bvp_state);
  run.npass = 2;  // a first pass: no aging
  const BoardCounts from = BoardCounts::now();
  for (auto _ : state) {
    evict_caches(state);
    solve::clear_pass_accumulators(pressures);
    solve::free_surface_conditions(*run.inp, run, body.panels, motions, bvp_state, [] {});
    solve::BODYBC_MIXBVP_BOTH(*run.inp, run, body.panels, motions, bvp_state);
    solve::body_kinematics_and_pressures(
        *run.inp, run, bvp_state,
        solve::PressureModels{pressures, greenwater, slamming, body, &body.panels, motions,
                              offbody},
        2);
  }
  BoardCounts::now().report(state, from);
  state.counters["threads"] = platform::loop_threads();
  solve::release_sparse_handles(bvp_state.sparse_handles);
  (void)rt::close_unit(123);
}
BENCHMARK(BM_WholeStageInTurn)->Arg(-1)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return tavik::bench::run_as_the_programs(argc, argv);
}
