#pragma once
// The yardstick the solver-step benchmarks measure against: one single
// precision matrix-vector product of the Wigley example's size (a time step
// costs 15 to 20 of them). Arguments: n, BLAS threads.

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <cstdint>
#include <vector>

#include "bench/system_matrix.hpp"
#include "platform/threads.hpp"

namespace tavik::bench {

inline void BM_Sgemv(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const platform::BlasThreads threads(static_cast<int32_t>(state.range(1)));
  const std::vector<float> a = system_matrix(n);
  std::vector<float> x(static_cast<size_t>(n), 1.0f), y(static_cast<size_t>(n));
  for (auto _ : state) {
    cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, a.data(), n, x.data(), 1, 0.0f, y.data(),
                1);
    benchmark::DoNotOptimize(y.data());
  }
}

}  // namespace tavik::bench
