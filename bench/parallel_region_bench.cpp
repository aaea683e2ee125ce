// The wake-up costs behind platform::loop_team: one parallel region of the
// loops' whole team with no work in it, and with `barriers` barriers inside
// (the argument), under the programs' waiting policy (sleeping workers, set
// at the start as the programs set it; a GOMP_SPINCOUNT given measures the
// spinning ones). Between two regions the main thread works alone for 100 us,
// as between the loops of a time step, so that the workers have gone to
// sleep. Counters:
//   region_us    median wall time of one region [us] (fork, barriers, join)
//   per_barrier_us  (region_us - the empty region's) / barriers, for
//                barriers > 0 (the empty region measured in the same run)
//   threads      the team
// Compare region_us with platform::region_wake_ns and per_barrier_us with
// platform::barrier_wake_ns (spinning: the spinning_ costs):
//   OMP_NUM_THREADS=8 build/release/bin/parallel_region_bench --benchmark_repetitions=5

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <vector>

#include "bench/programs_main.hpp"
#include "platform/threads.hpp"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> sink{0};

// Median wall time [us] of `reps` regions of `team` threads with `barriers`
// barriers each, 100 us of serial work before each.
double region_time(int team, int barriers, int reps) {
  std::vector<double> t(static_cast<size_t>(reps));
  for (int r = 0; r < reps; ++r) {
    const auto gap = Clock::now();
    while (std::chrono::duration<double, std::micro>(Clock::now() - gap).count() < 100.0) {
    }
    const auto t0 = Clock::now();
#pragma omp parallel num_threads(team)
    {
      for (int b = 0; b < barriers; ++b) {
#pragma omp barrier
      }
      if (omp_get_thread_num() == 0) sink.fetch_add(1, std::memory_order_relaxed);
    }
    t[static_cast<size_t>(r)] =
        std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
  }
  std::nth_element(t.begin(), t.begin() + reps / 2, t.end());
  return t[static_cast<size_t>(reps / 2)];
}

void BM_ParallelRegion(benchmark::State& st) {
  const int barriers = static_cast<int>(st.range(0));
  const int team = tavik::platform::loop_threads();
  double region_us = 0.0, empty_us = 0.0;
  for (auto _ : st) {
    empty_us = region_time(team, 0, 2000);
    region_us = barriers > 0 ? region_time(team, barriers, 2000) : empty_us;
  }
  st.counters["region_us"] = region_us;
  if (barriers > 0) st.counters["per_barrier_us"] = (region_us - empty_us) / barriers;
  st.counters["threads"] = team;
}
BENCHMARK(BM_ParallelRegion)
    ->Arg(0)
    ->Arg(1)
    ->Arg(4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return tavik::bench::run_as_the_programs(argc, argv);
}
