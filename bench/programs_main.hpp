#pragma once
// The main of a benchmark that runs as the programs start: their waiting
// policy (which may start the benchmark again once), then their thread
// counts, then Google Benchmark.

#include <benchmark/benchmark.h>

#include "platform/threads.hpp"

namespace tavik::bench {

inline int run_as_the_programs(int argc, char** argv) {
  platform::adopt_yielding_wait_policy(argv);
  platform::start_threads();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tavik::bench
