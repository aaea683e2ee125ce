// Off-body points on the set-up benchmarks' sphere (N unknowns, every second
// sheet with velocity records): the influence rows of npts evaluation points
// (seteqn_offbody's assembly, as the collocation rows' without writing) against the
// collocation rows of the landed equation set-up on the same model (per row,
// the counters "rows/s"), and the base flow at npts off-body points
// (FSTGRDOFF), each on 1 and 8 threads. The records are the same whatever the
// thread count.

#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/sphere_hull.hpp"
#include "setup/base_flow.hpp"
#include "setup/equations.hpp"
#include "setup/offbody_equations.hpp"
#include "setup/setup_state.hpp"

namespace {

using namespace tavik::setup;

// npts points in the fluid about the unit sphere, radii 1.3 to 3.
std::vector<float> fluid_points(int32_t npts) {
  std::vector<float> p;
  for (int32_t i = 0; i < npts; ++i) {
    const double r = 1.3 + 1.7 * (i % 97) / 97.0, th = M_PI * (i % 89) / 89.0, ph = 0.37 * i;
    p.insert(p.end(), {float(r * std::sin(th) * std::cos(ph)), float(r * std::sin(th) * std::sin(ph)),
                       float(r * std::cos(th))});
  }
  return p;
}

tavik::rt::FArray<int32_t, 1> all_orders() {
  tavik::rt::FArray<int32_t, 1> isp(tavik::rt::Bounds{0, 2});
  isp(0) = isp(1) = isp(2) = 1;
  return isp;
}

void BM_CollocationRows(benchmark::State& st) {
  const int32_t N = tavik::bench::build_sphere_hull(static_cast<int32_t>(st.range(0)));
  const int32_t threads = static_cast<int32_t>(st.range(1));
  const EquationContext ctx = make_equation_context(6, 0, 6, N, all_orders(), -1, -1.0f);
  RowBlock block;
  const int32_t rows = std::min(N, 32 * threads);
  prepare_row_block(ctx, rows, threads, block);
  for (auto _ : st) {
    for (int32_t k0 = 1; k0 <= N; k0 += rows) assemble_rows(ctx, k0, std::min(N, k0 + rows - 1), threads, block);
    benchmark::DoNotOptimize(block.a.data());
  }
  st.counters["N"] = N;
  st.counters["rows/s"] = benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_OffbodyRows(benchmark::State& st) {
  const int32_t N = tavik::bench::build_sphere_hull(static_cast<int32_t>(st.range(0)));
  const int32_t npts = static_cast<int32_t>(st.range(1));
  const int32_t threads = static_cast<int32_t>(st.range(2));
  const EquationContext ctx = make_equation_context(6, 0, 6, N, all_orders(), -1, -1.0f);
  const std::vector<float> pts = fluid_points(npts);
  const int32_t B = offbody_block_points(npts, threads);
  RowBlock block;
  prepare_row_block(ctx, B, threads, block);
  for (auto _ : st) {
    for (int32_t i0 = 1; i0 <= npts; i0 += B)
      assemble_offbody_rows(ctx, pts.data(), i0, std::min(npts, i0 + B - 1), threads, block);
    benchmark::DoNotOptimize(block.a.data());
  }
  st.counters["N"] = N;
  st.counters["rows/s"] = benchmark::Counter(npts, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FSTGRDOFF(benchmark::State& st) {
  const int32_t N = tavik::bench::build_sphere_hull(static_cast<int32_t>(st.range(0)));
  const int32_t npts = static_cast<int32_t>(st.range(1));
  SetupPanelArrays& s = setup_panel_arrays;
  s.body_list.allocate(N);
  std::vector<float> sigma;
  int32_t n = 0;
  for (int32_t k = 1; k <= N; ++k)
    if (s.ipanel(k) != 0) {
      s.body_list(++n) = k;
      sigma.push_back(0.01f * static_cast<float>(k % 13));
    }
  const std::vector<float> pts = fluid_points(npts);
  std::vector<float> phi(npts), u(npts), v(npts), w(npts);
  const int saved = omp_get_max_threads();
  omp_set_num_threads(static_cast<int>(st.range(2)));
  for (auto _ : st) {
    FSTGRDOFF(6, 0, sigma.data(), n, pts.data(), npts, phi.data(), u.data(), v.data(), w.data(), 0, -1.0f);
    benchmark::DoNotOptimize(phi.data());
  }
  omp_set_num_threads(saved);
  st.counters["sources"] = n;
}

}  // namespace

BENCHMARK(BM_CollocationRows)->ArgsProduct({{2000}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OffbodyRows)->ArgsProduct({{2000}, {10000}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FSTGRDOFF)->ArgsProduct({{2000}, {10000}, {1, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
