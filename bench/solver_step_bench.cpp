// A time step of the solver's shape on a dense influence system: the
// right-hand side from the N x N influence matrix (SGEMV), the potentials
// from its LU factors (SGETRS, one right-hand side), and two OpenMP loops over
// the N panels around them (boundary values in, pressures out). One
// benchmark iteration is 200 steps. Counters per step: blas_ms (SGEMV and
// SGETRS) and loops_ms (the two parallel loops, fork and join included), so
// the cost of the parallel regions beside the BLAS work is read off directly.
//
// Run it as a fresh process for each waiting policy: the OpenMP runtime reads
// OMP_WAIT_POLICY once, when it starts (bench/threads-on-a-shared-machine
// runs it so).

#include <benchmark/benchmark.h>
#include <cblas.h>
#include <lapacke.h>
#include <omp.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "bench/programs_main.hpp"
#include "bench/system_matrix.hpp"
#include "platform/threads.hpp"

namespace {

constexpr int steps_per_iteration = 200;

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

void BM_SolverStep(benchmark::State& st) {
  const int32_t n = static_cast<int32_t>(st.range(0));
  const std::vector<float> source = tavik::bench::system_matrix(n, 7);  // right-hand side operator
  std::vector<float> lu = tavik::bench::system_matrix(n, 11);  // left-hand side, factorised once
  std::vector<int32_t> ipvt(n);
  {
    const tavik::platform::BlasThreads blas;
    if (LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, lu.data(), n, ipvt.data()) != 0) {
      st.SkipWithError("singular system");
      return;
    }
  }
  std::vector<float> sigma(n), rhs(n), phi(n), pressure(n);
  double blas_ms = 0.0, loops_ms = 0.0;
  float t = 0.0f;
  for (auto _ : st) {
    for (int step = 0; step < steps_per_iteration; ++step, t += 0.01f) {
      auto t0 = Clock::now();
#pragma omp parallel for schedule(static)
      for (int32_t i = 0; i < n; ++i) sigma[i] = std::cos(0.3f * t + 0.001f * float(i));
      loops_ms += ms_since(t0);

      t0 = Clock::now();
      {
        const tavik::platform::BlasThreads blas;
        cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, source.data(), n, sigma.data(), 1,
                    0.0f, rhs.data(), 1);
        phi = rhs;
        LAPACKE_sgetrs_work(LAPACK_COL_MAJOR, 'N', n, 1, lu.data(), n, ipvt.data(), phi.data(), n);
      }
      blas_ms += ms_since(t0);

      t0 = Clock::now();
#pragma omp parallel for schedule(static)
      for (int32_t i = 0; i < n; ++i) pressure[i] = -1025.0f * (phi[i] - sigma[i]) / 0.01f;
      loops_ms += ms_since(t0);
    }
    benchmark::DoNotOptimize(pressure.data());
  }
  const double steps = double(st.iterations()) * steps_per_iteration;
  st.counters["blas_ms"] = blas_ms / steps;
  st.counters["loops_ms"] = loops_ms / steps;
  st.counters["loops_per_blas"] = loops_ms / blas_ms;
  st.counters["threads"] = tavik::platform::loop_threads();
  st.counters["openmp_blas"] = tavik::platform::blas_runs_on_openmp_pool() ? 1 : 0;
}
BENCHMARK(BM_SolverStep)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return tavik::bench::run_as_the_programs(argc, argv);
}
