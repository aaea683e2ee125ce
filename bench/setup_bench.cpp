// Set-up hot paths for N = 224 .. 4000 unknowns: the LU factorisation and
// inversion as the equation set-up calls them, against the maths library's
// own calls on the same matrix (at 224, below 512 unknowns, the set-up takes
// one thread per 64 rows, the library's own call every thread); and the influence assembly on 1 and 8
// threads (the rows are identical whatever the thread count).

#include <benchmark/benchmark.h>
#include <lapacke.h>

#include <cmath>
#include <random>
#include <vector>

#include "bench/system_matrix.hpp"
#include "setup/equations.hpp"
#include "setup/influence_kernel.hpp"
#include "setup/setup_state.hpp"
#include "../setup/tests/influence_test_support.hpp"

namespace {

using namespace tavik::setup;

using tavik::bench::system_matrix;

void BM_SetupLuInverse(benchmark::State& st) {
  const int32_t n = static_cast<int32_t>(st.range(0));
  const std::vector<float> a0 = system_matrix(n);
  std::vector<float> a = a0, work;
  std::vector<int32_t> ipvt(n);
  for (auto _ : st) {
    st.PauseTiming();
    a = a0;
    st.ResumeTiming();
    factorise_matrix(n, a.data(), ipvt.data());
    invert_factorised(n, a.data(), ipvt.data(), work);
    benchmark::DoNotOptimize(a.data());
  }
}

void BM_LapackLuInverse(benchmark::State& st) {
  const int32_t n = static_cast<int32_t>(st.range(0));
  const std::vector<float> a0 = system_matrix(n);
  std::vector<float> a = a0;
  std::vector<int32_t> ipvt(n);
  for (auto _ : st) {
    st.PauseTiming();
    a = a0;
    st.ResumeTiming();
    LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, a.data(), n, ipvt.data());
    LAPACKE_sgetri(LAPACK_COL_MAJOR, n, a.data(), n, ipvt.data());
    benchmark::DoNotOptimize(a.data());
  }
}

// A hull of about n unknowns: the six faces of a sphere, m panels a side
// ((m + 2)^2 unknowns each), half of them with velocity records.
int32_t build_hull(int32_t n) {
  const int32_t m = std::max(1, static_cast<int32_t>(std::lround(std::sqrt(n / 6.0))) - 2);
  std::vector<testing::SheetGrid> sheets = testing::sphere_sheets(m, 1.0);
  for (size_t k = 0; k < sheets.size(); k += 2) sheets[k].MP = 1;
  SetupPanelArrays s;
  const int32_t N = testing::build_model(sheets, s);
  setup_panel_arrays = std::move(s);
  return N;
}

void BM_Assembly(benchmark::State& st) {
  const int32_t N = build_hull(static_cast<int32_t>(st.range(0)));
  const int32_t threads = static_cast<int32_t>(st.range(1));
  tavik::rt::FArray<int32_t, 1> isp(tavik::rt::Bounds{0, 2});
  isp(0) = isp(1) = isp(2) = 1;
  const EquationContext ctx = make_equation_context(6, 0, 6, N, isp, -1, -1.0f);
  RowBlock block;
  const int32_t rows = std::min(N, 32 * threads);
  prepare_row_block(ctx, rows, threads, block);
  for (auto _ : st) {
    for (int32_t k0 = 1; k0 <= N; k0 += rows) assemble_rows(ctx, k0, std::min(N, k0 + rows - 1), threads, block);
    benchmark::DoNotOptimize(block.a.data());
  }
  st.counters["N"] = N;
}

}  // namespace

BENCHMARK(BM_SetupLuInverse)
    ->Arg(224)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LapackLuInverse)
    ->Arg(224)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Assembly)
    ->ArgsProduct({{500, 1000, 2000, 4000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
