// The free-surface filter of a sheet of 50 x 40 = 2000 coefficients (and a
// smaller and a larger one) with h1 = h2 = 2: create_bspline_filter_2D
// against its two maths-library calls alone (the least-squares solve of
// A X = I by SGELS and F = A X by SGEMM) on the same refinement matrix.

#include <benchmark/benchmark.h>
#include <cblas.h>
#include <lapacke.h>

#include <vector>

#include "geometry/bspline_filter.hpp"

namespace {

using namespace tavik::geometry;

// Sheets of np1 x np2 = 4/5 np1^2 coefficients.
int32_t np1_of(int64_t arg) {
  return static_cast<int32_t>(arg);
}
int32_t np2_of(int64_t arg) {
  return static_cast<int32_t>(arg * 4 / 5);
}

void BM_FilterCreate(benchmark::State& st) {
  const int32_t np1 = np1_of(st.range(0)), np2 = np2_of(st.range(0));
  bspline_filter_2d fmat;
  for (auto _ : st) {
    create_bspline_filter_2D(6, 2, 2, np1, np2, -0.001f, fmat);
    benchmark::DoNotOptimize(fmat.f.data());
  }
  st.counters["N"] = np1 * np2;
}

void BM_SgelsSgemm(benchmark::State& st) {
  const int32_t np1 = np1_of(st.range(0)), np2 = np2_of(st.range(0));
  const int32_t N = np1 * np2, M = bspline_coarse_count(np1, 2) * bspline_coarse_count(np2, 2);
  std::vector<float> a0(static_cast<size_t>(N) * M), a, b, f(static_cast<size_t>(N) * N);
  bspline_coarse_to_fine(2, 2, np1, np2, a0);
  for (auto _ : st) {
    st.PauseTiming();
    a = a0;
    b.assign(static_cast<size_t>(N) * N, 0.0f);
    for (int32_t i = 0; i < N; ++i) b[static_cast<size_t>(i) * N + i] = 1.0f;
    st.ResumeTiming();
    LAPACKE_sgels(LAPACK_COL_MAJOR, 'N', N, M, N, a.data(), N, b.data(), N);
    cblas_sgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, N, N, M, 1.0f, a0.data(), N, b.data(), N,
                0.0f, f.data(), N);
    benchmark::DoNotOptimize(f.data());
  }
  st.counters["N"] = N;
}

}  // namespace

BENCHMARK(BM_FilterCreate)->Arg(30)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SgelsSgemm)->Arg(30)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
