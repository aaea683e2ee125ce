// The solver's hot path per stage and symmetry part: the free-surface solves
// with the sparse factors, the mixed solve with the dense influence system,
// and the body condition summed over many wave components.
//
//   BM_FscSolve/n        our solve (the factors UMFPACK made, copied for
//                        the two sweeps) of a flat free-surface sheet of
//                        about n unknowns;
//   BM_UmfpackSolve/n    umfpack_di_solve on the same factors with the
//                        library's default (iterative refinement on);
//   BM_FscSetup/n        the compressed assembly and the factorisations;
//                        counter bytes_per_entry: stored bytes / entries;
//   BM_Mixbvp/n/form     the mixed solve through solve_influence, INFINVS 1
//                        (LU) or 0 (inverse);
//   BM_SgemvSgetrs/n     cblas_sgemv + LAPACKE_sgetrs on the same arrays;
//   BM_ReadBandwidth/n   a streaming read of 16 n^2 bytes, the yardstick of
//                        the INFINVS = 0 stage (four n x n passes);
//   BM_BodyCondition/threads  BODYBC on 2400 hull entries with 200 components.
//   BM_KinematicRhs/threads, BM_DynamicRhs/threads  the right-hand sides of
//                        both passes of KINFSC and DYNFSC of a half body, 2704
//                        free-surface entries, 200 components, the incident
//                        gradient, convective and quadratic terms on.
//   BM_SelectiveFilter/n the free-surface filter of one field on a sheet of
//                        n x n coefficients (against BM_FscSolve of the
//                        same field).
//   BM_WigleySheetSolve/form/cold  one single-precision free-surface solve
//                        as a step makes it, on a sheet of the Wigley
//                        example's grid (34 x 42 with the ring, 1428
//                        unknowns, relative flow along x): form 0
//                        umfpack_di_wsolve (transposed, no refinement), 1 the
//                        copied factors; cold 1: 64 MB read between the
//                        solves (untimed), the factors out of the caches as
//                        in a step; counters
//                        factor_entries (L and U) and, for form 1, the
//                        float entries that differ from form 0's
//                        (float_differ) and their largest relative
//                        difference (max_rel_diff).
//   BM_FreeSurfaceStageWigley/form/threads  the free-surface conditions of one
//                        stage of a half body on a model shaped like the
//                        Wigley example's (hull 18 x 28 positions, free
//                        surface 34 x 42, 1428 equations a part), on the
//                        loop threads (second argument): form 0 KINFSC,
//                        the elevation filter, DYNFSC and the potential
//                        filter in turn (four regions), 1 the same as two
//                        chains in one region (free_surface_conditions).
//   BM_WigleySheetSolveJoined/T/cold  the same solve (form 1) joined by
//                        every thread of a region of T: wall time; counters
//                        the sweeps' dependency graph and its blocks.

#include <benchmark/benchmark.h>
#include <cblas.h>
#include <lapacke.h>
#include <omp.h>
#include <suitesparse/umfpack.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numeric>
#include <span>
#include <vector>

#include "bench/system_matrix.hpp"
#include "geometry/panel_arrays.hpp"
#include "geometry/sheet_filters.hpp"
#include "platform/threads.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/influence_solve.hpp"
#include "solve/bvp/tests/bvp_fixture.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/free_surface/free_surface_smoothing.hpp"

namespace {

using namespace tavik::solve;

// The bench's panel model, built by each case's set-up.
tavik::geometry::PANEL_ARRAYS panel_arrays;

// A free-surface sheet of n1 x n2 real panels (and its ring) with a uniform flow.
tavik::solve::RunState flat_free_surface(bvp::BvpState& bvp_state, int32_t n1, int32_t n2) {
  RunState run;
  const int32_t ntot =
      testing_fs::build_flat_model(panel_arrays, run.dims, bvp_state, {{3, n1, n2, 0.05f, 0.0f}});
  for (int64_t p = 1; p <= ntot; ++p) bvp_state.fs_term_1(p) = 0.3f;
  run.nsheet = 1;
  run.ntot = ntot;
  tavik::input::preset_tavik_inp(*run.inp);
  run.inp->TSTEP = 0.05f;
  return run;
}

// A square-ish free-surface sheet of about n unknowns with a uniform flow.
tavik::solve::RunState flat_free_surface(bvp::BvpState& bvp_state, int32_t n) {
  const int32_t side = static_cast<int32_t>(std::sqrt(static_cast<double>(n))) - 2;
  return flat_free_surface(bvp_state, side, side);
}

void prepare_sparse(RunState& run, bvp::BvpState& bvp_state) {
  FscOptions o;
  o.TSTEP = run.inp->TSTEP;
  o.steady_vel_x = bvp_state.fs_term_1.data();
  o.steady_vel_y = bvp_state.fs_term_2.data();
  o.base_vel_x = bvp_state.baseflow_vel1.data();
  o.base_vel_y = bvp_state.baseflow_vel2.data();
  run.dims.nnz_fs =
      assemble_fsc_rows(bvp_state, panel_arrays, run.nsheet, run.dims.nfstot, run.spline_weights,
                        run.spline_weights_di, run.spline_weights_dj, o, run.iwave_rec);
  factorise_fsc(bvp_state, run.dims.nfstot, run.dims.nnz_fs, 6);
}

std::vector<double> rhs_of(int32_t n) {
  std::vector<double> b(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) b[static_cast<size_t>(i)] = std::sin(0.01 * i);
  return b;
}

void BM_FscSolve(benchmark::State& st) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  RunState run = flat_free_surface(bvp_state, static_cast<int32_t>(st.range(0)));
  prepare_sparse(run, bvp_state);
  const std::vector<double> b0 = rhs_of(run.dims.nfstot);
  std::vector<double> b, work;
  for (auto _ : st) {
    b = b0;
    fsc_solve(bvp_state.sparse_handles, FscHandle::full, b, work, 6);
    benchmark::DoNotOptimize(b.data());
  }
  st.counters["nfstot"] = run.dims.nfstot;
  release_sparse_handles(bvp_state.sparse_handles);
}

void BM_UmfpackSolve(benchmark::State& st) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  RunState run = flat_free_surface(bvp_state, static_cast<int32_t>(st.range(0)));
  prepare_sparse(run, bvp_state);
  const SparseHandles& h = bvp_state.sparse_handles;
  const std::vector<double> b = rhs_of(run.dims.nfstot);
  std::vector<double> x(b.size());
  double control[UMFPACK_CONTROL];
  umfpack_di_defaults(control);
  for (auto _ : st) {
    umfpack_di_solve(UMFPACK_At, h.col_start.data(), h.row_index.data(),
                     bvp_state.fsc_values_full.data(), x.data(), b.data(), h.handles[0].numeric,
                     control, nullptr);
    benchmark::DoNotOptimize(x.data());
  }
  st.counters["nfstot"] = run.dims.nfstot;
  release_sparse_handles(bvp_state.sparse_handles);
}

void BM_FscSetup(benchmark::State& st) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  RunState run = flat_free_surface(bvp_state, static_cast<int32_t>(st.range(0)));
  for (auto _ : st) prepare_sparse(run, bvp_state);
  const double nnz = run.dims.nnz_fs, n = run.dims.nfstot;
  st.counters["nfstot"] = n;
  st.counters["entries"] = nnz;
  // Compressed rows (4-byte columns, three 8-byte values, n + 1 row starts)
  // and the 0-based copy of the pattern kept for the solver.
  st.counters["bytes_per_entry"] = (nnz * (4 + 3 * 8 + 4) + 2 * 4 * (n + 1)) / nnz;
  release_sparse_handles(bvp_state.sparse_handles);
}

void load_system(bvp::BvpState& bvp_state, int32_t n, int32_t infinvs) {
  bvp::BvpState& m = bvp_state;
  m = bvp::BvpState{};
  const std::vector<float> M = tavik::bench::system_matrix(n, 7),
                           S = tavik::bench::system_matrix(n, 11);
  m.RHSMAT[0].allocate(n, n);
  m.system_matrix[0].allocate(n, n);
  std::copy(M.begin(), M.end(), m.RHSMAT[0].data());
  std::copy(S.begin(), S.end(), m.system_matrix[0].data());
  m.pivots[0].allocate(n);
  LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, m.system_matrix[0].data(), n, m.pivots[0].data());
  if (infinvs == 0)
    LAPACKE_sgetri(LAPACK_COL_MAJOR, n, m.system_matrix[0].data(), n, m.pivots[0].data());
}

void BM_Mixbvp(benchmark::State& st) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  const int32_t n = static_cast<int32_t>(st.range(0)), form = static_cast<int32_t>(st.range(1));
  load_system(bvp_state, n, form);
  std::vector<float> b(static_cast<size_t>(n), 1.0f), x(b.size()), work(b.size());
  tavik::platform::BlasThreads threads;
  tavik::solve::LuWork lu;
  for (auto _ : st) {
    solve_influence(bvp_state, 0, form, b, x, work, lu, "mixbvp", 6);
    benchmark::DoNotOptimize(x.data());
  }
  st.counters["bytes_per_s"] =
      benchmark::Counter(static_cast<double>(form == 0 ? 2 : 1) * 4.0 * n * n,
                         benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SgemvSgetrs(benchmark::State& st) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  const int32_t n = static_cast<int32_t>(st.range(0));
  load_system(bvp_state, n, 1);
  const bvp::BvpState& m = bvp_state;
  std::vector<float> b(static_cast<size_t>(n), 1.0f), x(b.size());
  tavik::platform::BlasThreads threads;
  for (auto _ : st) {
    cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, m.RHSMAT[0].data(), n, b.data(), 1, 0.0f,
                x.data(), 1);
    // The checking-free form, as MIXBVP calls it: the anchor is the arithmetic alone.
    LAPACKE_sgetrs_work(LAPACK_COL_MAJOR, 'N', n, 1, m.system_matrix[0].data(), n,
                        m.pivots[0].data(), x.data(), n);
    benchmark::DoNotOptimize(x.data());
  }
}

void BM_ReadBandwidth(benchmark::State& st) {
  const int64_t n = st.range(0);
  std::vector<float> a(static_cast<size_t>(4 * n * n), 1.0f);  // 16 n^2 bytes
  for (auto _ : st) {
    float s = std::accumulate(a.begin(), a.end(), 0.0f);
    benchmark::DoNotOptimize(s);
  }
  st.counters["bytes_per_s"] =
      benchmark::Counter(16.0 * n * n, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_BodyCondition(benchmark::State& st) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  RunState run;
  const int32_t ntot = testing_fs::body_condition_case(panel_arrays, run, bvp_state, motions, 48);
  tavik::platform::set_loop_threads(static_cast<int32_t>(st.range(0)));
  for (auto _ : st) BODYBC(*run.inp, run, panel_arrays, motions, bvp_state);
  st.counters["entries"] = ntot;
}

// Both passes of one condition's right-hand side, rhs(part, rows), on the
// free-surface case with st.range(0) threads.
template <class Rhs>
void free_surface_rhs(bvp::BvpState& bvp_state, MotionsState& motions, benchmark::State& st,
                      Rhs&& rhs_of) {
  RunState run;
  testing_fs::free_surface_condition_case(panel_arrays, run, bvp_state, motions, 50);
  tavik::platform::set_loop_threads(static_cast<int32_t>(st.range(0)));
  std::vector<float> rhs(static_cast<size_t>(run.dims.nfstot));
  for (auto _ : st)
    for (int part = 0; part < 2; ++part) rhs_of(run, part, rhs);
  st.counters["entries"] = run.dims.nfstot;
}

void BM_KinematicRhs(benchmark::State& st) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  free_surface_rhs(bvp_state, motions, st, [&](RunState& run, int part, std::vector<float>& rhs) {
    KINFSC_RHS(*run.inp, run, panel_arrays, motions, bvp_state, part, rhs);
  });
}

void BM_DynamicRhs(benchmark::State& st) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  free_surface_rhs(bvp_state, motions, st, [&](RunState& run, int part, std::vector<float>& rhs) {
    DYNFSC_RHS(*run.inp, run, panel_arrays, motions, bvp_state, part, false, rhs);
  });
}

}  // namespace

BENCHMARK(BM_FscSolve)->Arg(1428)->Arg(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_UmfpackSolve)->Arg(1428)->Arg(20000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FscSetup)->Arg(1428)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mixbvp)
    ->ArgsProduct({{1000, 3000}, {1, 0}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_SgemvSgetrs)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_ReadBandwidth)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_BodyCondition)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KinematicRhs)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DynamicRhs)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SelectiveFilter(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  std::vector<float> c(static_cast<size_t>(n) * n);
  for (size_t i = 0; i < c.size(); ++i) c[i] = std::sin(0.37f * static_cast<float>(i));
  tavik::solve::FilterLineWork lw;
  for (auto _ : state) {
    tavik::solve::selective_sheet_filter(lw, 0, n, n, c, 0.1);
    benchmark::DoNotOptimize(c.data());
  }
}
BENCHMARK(BM_SelectiveFilter)->Arg(38)->Arg(141)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The Wigley grid's free-surface sheet: 32 x 40 real panels and the ring.
void BM_WigleySheetSolve(benchmark::State& state) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  RunState run = flat_free_surface(bvp_state, 32, 40);
  prepare_sparse(run, bvp_state);
  const SparseHandles& h = bvp_state.sparse_handles;
  const SparseFactors& f = h.handles[0].factors;
  const size_t n = static_cast<size_t>(run.dims.nfstot);
  std::vector<float> b0(n);
  for (size_t i = 0; i < n; ++i) b0[i] = std::sin(0.01f * static_cast<float>(i)) + 0.1f;
  // UMFPACK's solve in the old step's form: double in, float out.
  double control[UMFPACK_CONTROL];
  umfpack_di_defaults(control);
  control[UMFPACK_IRSTEP] = 0;
  std::vector<double> bd(n), xd(n), W(n);
  std::vector<int> Wi(n);
  const auto umfpack_float = [&](std::vector<float>& b) {
    bd.assign(b.begin(), b.end());
    umfpack_di_wsolve(UMFPACK_At, h.col_start.data(), h.row_index.data(),
                      bvp_state.fsc_values_full.data(), xd.data(), bd.data(), h.handles[0].numeric,
                      control, nullptr, Wi.data(), W.data());
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<float>(xd[i]) + 0.0f;
  };
  const int32_t form = static_cast<int32_t>(state.range(0));
  const bool cold = state.range(1) != 0;
  // Read between the solves of a cold case, as a step's products
  // stream the influence matrices between its free-surface solves.
  std::vector<float> sweep(cold ? size_t{16} << 20 : 0, 1.0f);  // 64 MB
  std::vector<float> b;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      float acc = std::accumulate(sweep.begin(), sweep.end(), 0.0f);
      benchmark::DoNotOptimize(acc);
      state.ResumeTiming();
    }
    b = b0;
    if (form == 0)
      umfpack_float(b);
    else
      fsc_solve_status(bvp_state.sparse_handles, FscHandle::full, std::span<float>(b));
    benchmark::DoNotOptimize(b.data());
  }
  state.counters["factor_entries"] =
      static_cast<double>(f.u_index.size() + f.l_index.size() + 2 * n);
  if (form == 1) {
    std::vector<float> ref = b0, own = b0;
    umfpack_float(ref);
    fsc_solve_status(bvp_state.sparse_handles, FscHandle::full, std::span<float>(own));
    double differ = 0, rel = 0;
    for (size_t i = 0; i < n; ++i)
      if (own[i] != ref[i]) {
        ++differ;
        rel = std::max(rel, std::fabs(static_cast<double>(own[i]) - ref[i]) /
                                std::fabs(static_cast<double>(ref[i])));
      }
    state.counters["float_differ"] = differ;
    state.counters["max_rel_diff"] = rel;
  }
  state.counters["nfstot"] = static_cast<double>(n);
  release_sparse_handles(bvp_state.sparse_handles);
}
BENCHMARK(BM_WigleySheetSolve)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(BM_WigleySheetSolve)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same solve shared by a region of T threads that all join it (the
// first starts it), one region for all the solves: wall time of a solve
// from its start to the whole solution in place; counters the sweeps'
// dependency graph (levels and longest chain of the rows, the longest chain
// of the blocks, all in entries plus one a row), the blocks per sweep and
// the float entries that differ from the one-thread solve's.
void BM_WigleySheetSolveJoined(benchmark::State& state) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  RunState run = flat_free_surface(bvp_state, 32, 40);
  prepare_sparse(run, bvp_state);
  const SparseFactors& f = bvp_state.sparse_handles.handles[0].factors;
  const size_t n = static_cast<size_t>(run.dims.nfstot);
  std::vector<float> b0(n);
  for (size_t i = 0; i < n; ++i) b0[i] = std::sin(0.01f * static_cast<float>(i)) + 0.1f;
  std::vector<float> ref = b0, b = b0;
  fsc_solve_status(bvp_state.sparse_handles, FscHandle::full, std::span<float>(ref));
  const int32_t team = static_cast<int32_t>(state.range(0));
  const bool cold = state.range(1) != 0;
  std::vector<float> sweep(cold ? size_t{16} << 20 : 0, 1.0f);  // 64 MB read between the solves
  SolveProgress progress;
  std::atomic<int64_t> generation{0};  // the solve to join; -1 ends the region
  std::atomic<int32_t> returned{0};    // joiners back from the current solve
#pragma omp parallel num_threads(team)
  {
    if (omp_get_thread_num() == 0) {
      int64_t g = 0;
      for (auto _ : state) {
        tavik::platform::wait_until(
            [&] { return returned.load(std::memory_order_acquire) == team - 1; });
        returned.store(0, std::memory_order_relaxed);
        if (cold) {
          state.PauseTiming();
          float acc = std::accumulate(sweep.begin(), sweep.end(), 0.0f);
          benchmark::DoNotOptimize(acc);
          state.ResumeTiming();
        }
        std::destroy_at(&progress);
        std::construct_at(&progress);
        std::copy(b0.begin(), b0.end(), b.begin());
        generation.store(++g, std::memory_order_release);
        tavik::platform::notify_waiters();
        fsc_solve_join(bvp_state.sparse_handles, FscHandle::full, std::span<float>(b), false,
                       progress, true);
        benchmark::DoNotOptimize(b.data());
      }
      tavik::platform::wait_until(
          [&] { return returned.load(std::memory_order_acquire) == team - 1; });
      generation.store(-1, std::memory_order_release);
      tavik::platform::notify_waiters();
    } else {
      returned.fetch_add(1, std::memory_order_release);
      tavik::platform::notify_waiters();
      for (int64_t seen = 0;;) {
        int64_t g;
        tavik::platform::wait_until(
            [&] { return (g = generation.load(std::memory_order_acquire)) != seen; });
        if (g < 0) break;
        seen = g;
        fsc_solve_join(bvp_state.sparse_handles, FscHandle::full, std::span<float>(b), false,
                       progress, false);
        returned.fetch_add(1, std::memory_order_release);
        tavik::platform::notify_waiters();
      }
    }
  }
  int64_t differ = 0;
  for (size_t i = 0; i < n; ++i)
    differ += ref[i] != b[i] || std::signbit(ref[i]) != std::signbit(b[i]);
  const SweepTasks& t = f.tasks;
  state.counters["float_differ"] = static_cast<double>(differ);
  state.counters["blocks"] = t.blocks;
  state.counters["row_levels_fwd"] = t.row_levels[0];
  state.counters["row_levels_bwd"] = t.row_levels[1];
  state.counters["row_chain_fwd"] = static_cast<double>(t.row_chain[0]);
  state.counters["row_chain_bwd"] = static_cast<double>(t.row_chain[1]);
  state.counters["block_levels"] = t.task_levels;
  state.counters["block_chain"] = static_cast<double>(t.task_chain);
  state.counters["work"] = static_cast<double>(t.work);
  release_sparse_handles(bvp_state.sparse_handles);
}
BENCHMARK(BM_WigleySheetSolveJoined)
    ->ArgsProduct({{1, 2, 4, 8}, {0}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WigleySheetSolveJoined)
    ->ArgsProduct({{1, 2, 4, 8}, {1}})
    ->Iterations(300)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// The free-surface filter step of one field on a model shaped like the
// Wigley example's: a hull sheet of 18 x 28 positions and a free-surface
// sheet of 34 x 42, two symmetry parts; on the loop threads the program
// gives it (one on the Wigley step). Argument: 1 the processor's widest
// vectors, 0 the SSE2 form.
void BM_FilterFreeSurfaceWigley(benchmark::State& state) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  const bool wide = selective_filter_wide_lanes(),
             spline_wide = tavik::geometry::spline_values_wide_lanes();
  if (state.range(0) == 0)
    selective_filter_wide_lanes() = tavik::geometry::spline_values_wide_lanes() = false;
  RunState run;
  const int32_t ntot = testing_fs::build_flat_model(
      panel_arrays, run.dims, bvp_state, {{2, 16, 26, 0.05f, -0.1f}, {3, 32, 40, 0.05f, 0.0f}});
  testing_fs::allocate_step_state(run.dims, run.mode_lists, bvp_state, motions, ntot, 1);
  run.nsheet = 2;
  run.ntot = run.ntot_asym = ntot;
  tavik::input::preset_tavik_inp(*run.inp);
  run.inp->TSTEP = 0.2f;
  for (int32_t part = 0; part < 2; ++part)
    for (int64_t i = 1; i <= ntot; ++i) {
      bvp_state.hist_of(part).fs_wave_coef(bvp::lev3(4), i) =
          std::sin(0.37f * static_cast<float>(i + part));
      bvp_state.hist_of(part).potential_coef(bvp::lev3(4), i) =
          std::cos(0.23f * static_cast<float>(i + part));
    }
  for (auto _ : state) {
    filter_free_surface(*run.inp, run, panel_arrays, bvp_state, FreeSurfaceField::elevation);
    benchmark::DoNotOptimize(bvp_state.hist_of(1).fs_wave.data());
  }
  state.counters["entries"] = 2.0 * ntot;
  selective_filter_wide_lanes() = wide;
  tavik::geometry::spline_values_wide_lanes() = spline_wide;
}
BENCHMARK(BM_FilterFreeSurfaceWigley)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The entry values of every position of the same model from its spline
// coefficients, serial (as MIXBVP and the stores of the free-surface
// conditions call it on the Wigley step).
void BM_SplineValuesWigley(benchmark::State& state) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  SOLVER_DIMS dims;
  const int32_t ntot = testing_fs::build_flat_model(
      panel_arrays, dims, bvp_state, {{2, 16, 26, 0.05f, -0.1f}, {3, 32, 40, 0.05f, 0.0f}});
  const tavik::geometry::PANEL_ARRAYS& pa = panel_arrays;
  std::vector<float> c(static_cast<size_t>(ntot)), v(c.size());
  for (size_t i = 0; i < c.size(); ++i) c[i] = std::sin(0.37f * static_cast<float>(i));
  for (auto _ : state) {
    tavik::geometry::spline_panel_values_team(2, pa.NP1, pa.NP2, pa.neighbour_stencil, pa.indom, c,
                                              v);
    benchmark::DoNotOptimize(v.data());
  }
  state.counters["entries"] = ntot;
}
BENCHMARK(BM_SplineValuesWigley)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FreeSurfaceStageWigley(benchmark::State& state) {
  bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  MotionsState motions;     // the benchmark's own motions
  RunState run;
  const int32_t ntot = testing_fs::build_flat_model(
      panel_arrays, run.dims, bvp_state, {{2, 16, 26, 0.05f, -0.1f}, {3, 32, 40, 0.05f, 0.0f}});
  testing_fs::allocate_step_state(run.dims, run.mode_lists, bvp_state, motions, ntot, 1);
  run.nsheet = 2;
  run.ntot = run.ntot_asym = ntot;
  tavik::input::preset_tavik_inp(*run.inp);
  tavik::input::TavikInp& inp = *run.inp;
  inp.TSTEP = 0.03f, inp.SPLINES = true, inp.ISCHEME = 2;
  for (int64_t p = 1; p <= ntot; ++p) bvp_state.fs_term_1(p) = 0.3f;
  prepare_sparse(run, bvp_state);
  for (int32_t part = 0; part < 2; ++part)
    for (int64_t i = 1; i <= ntot; ++i) {
      const float x = static_cast<float>(i + 7 * part);
      bvp_state.hist_of(part).normal_velocity(bvp::lev3(3), i) = 0.01f * std::sin(0.37f * x);
      bvp_state.hist_of(part).fs_wave_coef(bvp::lev3(3), i) = 0.001f * std::cos(0.23f * x);
      bvp_state.hist_of(part).potential_coef(bvp::lev3(3), i) = 0.001f * std::sin(0.29f * x);
    }
  const bool chained = state.range(0) == 1;
  tavik::platform::set_loop_threads(static_cast<int32_t>(state.range(1)));
  if (chained && !free_surface_stage_chained(inp, run))
    state.SkipWithError("the stage does not run as chains");
  for (auto _ : state) {
    if (chained) {
      free_surface_conditions(inp, run, panel_arrays, motions, bvp_state, [] {});
    } else {
      KINFSC(inp, run, panel_arrays, motions, bvp_state);
      filter_free_surface(inp, run, panel_arrays, bvp_state, FreeSurfaceField::elevation);
      DYNFSC(inp, run, panel_arrays, motions, bvp_state);
      filter_free_surface(inp, run, panel_arrays, bvp_state, FreeSurfaceField::potential);
    }
    benchmark::DoNotOptimize(bvp_state.hist_of(1).potential.data());
  }
  release_sparse_handles(bvp_state.sparse_handles);
}
BENCHMARK(BM_FreeSurfaceStageWigley)
    ->ArgsProduct({{0, 1}, {1, 8}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
