// Set-up hot paths for N = 224 .. 4000 unknowns: the LU factorisation and
// inversion as the equation set-up calls them; the complete solution
// operator A^-1 B of INFINVS = -1 as the set-up forms it (LU factors, then
// one solve with B's N columns as right-hand sides) against the inversion
// followed by a product (at 2370, the box barge example); against the maths library's
// own calls on the same matrix (at 224, below 512 unknowns, the set-up takes
// one thread per 64 rows, the library's own call every thread); the influence
// assembly on 1 and 8 threads (the rows are identical whatever the thread
// count); the base flow by cubature (its source system and the flow at the
// panels) on 1 and 8 threads; and for off-body points on the same sphere the
// influence rows of 10000 evaluation points (against the collocation rows:
// the counters "rows/s") and the base flow at 10000 points, on 1 and 8
// threads. The benchmarks start as the programs do (their waiting policy and
// thread counts).

#include <benchmark/benchmark.h>
#include <cblas.h>
#include <lapacke.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "../setup/tests/influence_test_support.hpp"
#include "bench/programs_main.hpp"
#include "bench/sphere_hull.hpp"
#include "bench/system_matrix.hpp"
#include "platform/threads.hpp"
#include "setup/base_flow.hpp"
#include "setup/basis_flow.hpp"
#include "setup/equations.hpp"
#include "setup/influence_kernel.hpp"
#include "setup/offbody_equations.hpp"
#include "setup/setup_state.hpp"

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

// The operator's right-hand sides: another system matrix of the same size.
std::vector<float> operator_rows(int32_t n) {
  std::vector<float> b = system_matrix(n);
  std::reverse(b.begin(), b.end());
  return b;
}

void BM_SetupOperatorSolve(benchmark::State& st) {
  const int32_t n = static_cast<int32_t>(st.range(0));
  const std::vector<float> a0 = system_matrix(n), b0 = operator_rows(n);
  std::vector<float> a = a0, b = b0;
  std::vector<int32_t> ipvt(n);
  for (auto _ : st) {
    st.PauseTiming();
    a = a0;
    b = b0;
    st.ResumeTiming();
    factorise_matrix(n, a.data(), ipvt.data());
    solve_factorised(n, a.data(), ipvt.data(), b.data());
    benchmark::DoNotOptimize(b.data());
  }
}

void BM_SetupOperatorInverseProduct(benchmark::State& st) {
  const int32_t n = static_cast<int32_t>(st.range(0));
  const std::vector<float> a0 = system_matrix(n), b0 = operator_rows(n);
  std::vector<float> a = a0, p(a0.size()), work;
  std::vector<int32_t> ipvt(n);
  for (auto _ : st) {
    st.PauseTiming();
    a = a0;
    st.ResumeTiming();
    factorise_matrix(n, a.data(), ipvt.data());
    invert_factorised(n, a.data(), ipvt.data(), work);
    {
      const tavik::platform::BlasThreads threads;
      cblas_sgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0f, a.data(), n, b0.data(),
                  n, 0.0f, p.data(), n);
    }
    benchmark::DoNotOptimize(p.data());
  }
}

void BM_Assembly(benchmark::State& st) {
  const int32_t N = tavik::bench::build_sphere_hull(static_cast<int32_t>(st.range(0)));
  const int32_t threads = static_cast<int32_t>(st.range(1));
  tavik::rt::FArray<int32_t, 1> isp(tavik::rt::Bounds{0, 2});
  isp(0) = isp(1) = isp(2) = 1;
  const EquationContext ctx = make_equation_context(6, 0, 6, N, isp, -1, -1.0f);
  RowBlock block;
  const int32_t rows = std::min(N, 32 * threads);
  prepare_row_block(ctx, rows, threads, block);
  for (auto _ : st) {
    for (int32_t k0 = 1; k0 <= N; k0 += rows)
      assemble_rows(ctx, k0, std::min(N, k0 + rows - 1), threads, block);
    benchmark::DoNotOptimize(block.a.data());
  }
  st.counters["N"] = N;
  st.counters["rows/s"] = benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate);
}

// npts points in the fluid about the unit sphere, radii 1.3 to 3.
std::vector<float> fluid_points(int32_t npts) {
  std::vector<float> p;
  for (int32_t i = 0; i < npts; ++i) {
    const double r = 1.3 + 1.7 * (i % 97) / 97.0, th = M_PI * (i % 89) / 89.0, ph = 0.37 * i;
    p.insert(p.end(), {float(r * std::sin(th) * std::cos(ph)),
                       float(r * std::sin(th) * std::sin(ph)), float(r * std::cos(th))});
  }
  return p;
}

tavik::rt::FArray<int32_t, 1> all_orders() {
  tavik::rt::FArray<int32_t, 1> isp(tavik::rt::Bounds{0, 2});
  isp(0) = isp(1) = isp(2) = 1;
  return isp;
}

void BM_OffbodyRows(benchmark::State& st) {
  const int32_t N = tavik::bench::build_sphere_hull(static_cast<int32_t>(st.range(0)));
  const int32_t npts = static_cast<int32_t>(st.range(1));
  const int32_t threads = static_cast<int32_t>(st.range(2));
  const EquationContext ctx = make_equation_context(6, 0, 6, N, all_orders(), -1, -1.0f);
  const std::vector<float> pts = fluid_points(npts);
  const int32_t B = offbody_block_points(npts, N, threads);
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
    FSTGRDOFF(6, 0, sigma.data(), n, pts.data(), npts, phi.data(), u.data(), v.data(), w.data(), 0,
              -1.0f);
    benchmark::DoNotOptimize(phi.data());
  }
  omp_set_num_threads(saved);
  st.counters["sources"] = n;
}

// A submerged sphere of about n body panels (centre 2 radii below the calm
// water): the six faces of a cube projected, m panels a side.
int32_t build_body(int32_t n) {
  const int32_t m = std::max(1, static_cast<int32_t>(std::lround(std::sqrt(n / 6.0))));
  SetupPanelArrays s;
  const int32_t N = testing::build_model(testing::sphere_sheets(m, 1.0, {0, 0, -2.0}), s);
  s.body_list.allocate(N);
  int32_t nbody = 0;
  for (int32_t k = 1; k <= N; ++k)
    if (s.ipanel(k) != 0) s.body_list(++nbody) = k;
  setup_panel_arrays = std::move(s);
  return nbody;
}

void BM_BaseflowCubature(benchmark::State& st) {
  const int32_t n = build_body(static_cast<int32_t>(st.range(0)));
  const int32_t nunk = static_cast<int32_t>(setup_panel_arrays.ipanel.size());
  const int saved = omp_get_max_threads();
  omp_set_num_threads(static_cast<int>(st.range(1)));
  tavik::rt::FArray<float, 1> weight(nunk);
  for (float& w : weight) w = 1.0f;
  std::vector<float> A(static_cast<size_t>(n) * n), rhs(n), sigma(n, 1.0f);
  std::vector<float> phi(nunk), u(nunk), v(nunk), w(nunk);
  const BaseflowOptions options;
  for (auto _ : st) {
    basis_flow_matrix(6, 0, weight, n, A.data(), rhs.data(), 6, options);
    fstgrd1(6, 0, nunk, sigma.data(), n, phi.data(), u.data(), v.data(), w.data(), 0, -1.0f);
    benchmark::DoNotOptimize(A.data());
    benchmark::DoNotOptimize(phi.data());
  }
  omp_set_num_threads(saved);
  st.counters["N"] = n;
}

}  // namespace

BENCHMARK(BM_BaseflowCubature)
    ->ArgsProduct({{500, 1000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SetupLuInverse)
    ->Arg(224)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_LapackLuInverse)
    ->Arg(224)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SetupOperatorSolve)
    ->Arg(1000)
    ->Arg(2370)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_SetupOperatorInverseProduct)
    ->Arg(1000)
    ->Arg(2370)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Assembly)
    ->ArgsProduct({{500, 1000, 2000, 4000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_OffbodyRows)
    ->ArgsProduct({{2000}, {10000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_FSTGRDOFF)
    ->ArgsProduct({{2000}, {10000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
  return tavik::bench::run_as_the_programs(argc, argv);
}
