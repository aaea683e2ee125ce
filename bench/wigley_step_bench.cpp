// A time step of tavik_solve on the bundled Wigley hull (free, zero speed,
// head seas; N = 1932 panel unknowns per symmetry problem, two stages a step
// from step 5), one case per form of the influence solve (the argument:
// INFINVS = 1, LU factors; INFINVS = -1, the complete solution operator),
// beside two references measured in this process:
// - the anchor: the step's irreducible work in the solver's own form, on
//   matrices of the same sizes: per stage the four sparse free-surface
//   solves (the solver's own sweeps over factors copied out of UMFPACK),
//   then per symmetry problem one product with the stored right-hand-side
//   matrix (INFINVS = 1) or solution operator (INFINVS = -1), transposed as
//   the solver stores it (a transposed SGEMV over contiguous rows), and with
//   the LU factors the solver's tiled substitution (on the team, or on one
//   thread while that has lately been the faster, as in the program). Of the two
//   ways the solver can take a stage's two problems (in turn on the whole
//   team, or side by side on half of it each) the faster is the anchor.
//   The symmetric and the antisymmetric problem have matrices of their own
//   (30 MB with the operator, 60 MB with the factors: about or more than the
//   32 MB last-level cache). Before each repetition (one step of two
//   stages) a pass over 128 MB puts the matrices out of the caches, as the
//   rest of a run's step does; it is not timed. The anchor is the median of
//   50 repetitions.
// - the floor: what a step streams, read at full speed on the loop threads:
//   per stage and problem one pass over the matrix (and over the factors),
//   after the same untimed eviction, plus the sparse factors (a value and an
//   index an entry, once per sparse solve) at the bandwidth of those passes;
//   the fastest of 50 repetitions (a floor: on a shared machine the others
//   take the threads' cores from time to time).
//   A STREAM triad (a = b + s c over 3 x 64 MB, best of 10) is reported
//   beside it.
//
// The step of the program is the difference of the listed times of two
// runs, 25 and 125 steps long, over the 100 steps between: the start-up
// (journal reading, factorisations) cancels. All times are wall-clock
// (steady clock) unless named cpu. Counters:
//   infinvs          the case's INFINVS
//   step_wall_ms     tavik_solve's step, elapsed time of the time loop
//   step_cpu_ms      the same in processor time of all threads added (the
//                    listing's "simulation time")
//   anchor_ms        the anchor above (the faster of anchor_in_turn_ms and
//                    anchor_side_by_side_ms)
//   anchor_in_turn_ms  the anchor, the two problems of a stage in turn on
//                    the whole team (the substitution on the team or one
//                    thread, the faster lately)
//   anchor_side_by_side_ms  the same with a stage's two problems side by
//                    side in one region, each on half of the team, as the
//                    solver runs them (one-thread products over contiguous
//                    shares of 64-column groups, then the substitution)
//   side_by_side_per_in_turn  anchor_side_by_side_ms over anchor_in_turn_ms
//   anchor_column_ms  the former anchor: column (untransposed) SGEMV,
//                    UMFPACK's own solve and (INFINVS = 1) LAPACK's
//                    one-thread sgetrs, matrices out of the caches
//   floor_ms         the floor above; streamed_MB, stream_GBps its bytes
//                    and the dense passes' bandwidth
//   floor_triad_ms   streamed_MB at triad_GBps
//   step_per_anchor, step_per_floor  step_wall_ms over anchor_ms, floor_ms
//   sgemv_ms         one SGEMV of the N x N matrix
//   sgemv_trans_ms   the same transposed (dot products over contiguous rows)
//   step_per_sgemv
//   save_ms          one SAVE of the restart state at the example's sizes (a
//                    half body of N entries per part, six modes, one mooring
//                    spring, no output points): written beside the old file,
//                    synced, renamed
//   save_per_step    save_ms / step_wall_ms; a run saves every 100th step
//   restart_bytes, run_restart_bytes  the file the bench writes and the one
//                    the example's run leaves (equal when the sizes match)
//   workers_spin     1 where the waiting policy the bench started with (and
//                    passed on to the programs it runs) spins, 0 where the
//                    workers sleep
// BM_LuSubstitution times the solver's substitution alone (counters at the
// case).
// The thread count is the process's (OMP_NUM_THREADS); the programs run
// with it too. The programs are meshed and set up once per case, in a folder
// of /tmp removed at the end.

#include <benchmark/benchmark.h>
#include <cblas.h>
#include <lapacke.h>
#include <omp.h>
#include <suitesparse/umfpack.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/programs_main.hpp"
#include "bench/system_matrix.hpp"
#include "bench/wigley_folder.hpp"
#include "input/tavik_inp.hpp"
#include "platform/process.hpp"
#include "platform/threads.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/output/restart_file.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/run_state.hpp"
#include "solve/tests/heave_mode_file.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t n_fsc = 1428;  // free-surface unknowns of the Wigley example's grid

using tavik::bench::WigleyFolder;

// A free-surface-like sparse matrix: the 9-point stencil of a grid of
// n_fsc points, diagonally dominant, in compressed columns.
struct SparseSystem {
  std::vector<int> col_start, row_index;
  std::vector<double> values;
  void* symbolic = nullptr;
  void* numeric = nullptr;
  SparseSystem() {
    const int nx = 28, ny = n_fsc / nx;
    col_start.push_back(0);
    for (int j = 0; j < nx * ny; ++j) {
      const int x = j % nx, y = j / nx;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int xx = x + dx, yy = y + dy;
          if (xx < 0 || yy < 0 || xx >= nx || yy >= ny) continue;
          row_index.push_back(yy * nx + xx);
          values.push_back(dx == 0 && dy == 0 ? 9.0 : -1.0 + 0.01 * dx);
        }
      col_start.push_back(static_cast<int>(row_index.size()));
    }
    const int n = nx * ny;
    umfpack_di_symbolic(n, n, col_start.data(), row_index.data(), values.data(), &symbolic, nullptr,
                        nullptr);
    umfpack_di_numeric(col_start.data(), row_index.data(), values.data(), symbolic, &numeric,
                       nullptr, nullptr);
  }
  ~SparseSystem() {
    umfpack_di_free_numeric(&numeric);
    umfpack_di_free_symbolic(&symbolic);
  }
  int size() const { return static_cast<int>(col_start.size()) - 1; }
};

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// The restart state of a half body of n entries per part and six modes,
// as the solver's array sizing allocates it, filled with non-zero values.
void size_restart_state(tavik::solve::bvp::BvpState& bvp_state, tavik::solve::SOLVER_DIMS& dims,
                        int32_t n) {
  using tavik::rt::Bounds;
  dims.isym = 1;
  dims.nmot = 6;
  dims.nunk = 2 * n;  // the kept pressures of both halves
  const Bounds L4{0, 4}, L2{0, 2}, L12{1, 2};
  for (auto* h : {&bvp_state.hist[0].potential, &bvp_state.hist[1].potential}) h->allocate(L4, n);
  for (auto* h : {&bvp_state.hist[0].potential_coef, &bvp_state.hist[0].normal_velocity,
                  &bvp_state.hist[0].normal_velocity_coef, &bvp_state.hist[0].fs_wave,
                  &bvp_state.hist[0].fs_wave_coef, &bvp_state.hist[1].potential_coef,
                  &bvp_state.hist[1].normal_velocity, &bvp_state.hist[1].normal_velocity_coef,
                  &bvp_state.hist[1].fs_wave, &bvp_state.hist[1].fs_wave_coef})
    h->allocate(L2, n);
  for (auto* h : {&bvp_state.hist[0].fsc_contrib, &bvp_state.hist[1].fsc_contrib})
    h->allocate(L12, n);
  for (auto* h : {&bvp_state.hist[0].potential, &bvp_state.hist[1].potential,
                  &bvp_state.hist[0].potential_coef, &bvp_state.hist[0].fs_wave})
    h->fill(0.25f);
}

// The mean time of one SAVE [ms] over `saves` saves into dir.
double save_time(tavik::solve::bvp::BvpState& bvp_state, const tavik::solve::SOLVER_DIMS& dims,
                 const fs::path& dir, int32_t saves, std::uintmax_t& bytes) {
  tavik::solve::RunState run;
  run.dims = dims;
  tavik::input::preset_tavik_inp(*run.inp);
  run.units.restart = 140;
  run.restart_name = (dir / "bench.restar").string();
  // The steering, deck-water, slamming, pressure-step and off-body states
  // the save writes beside it.
  tavik::solve::SteeringState steering;
  tavik::solve::GreenwaterState greenwater;
  tavik::solve::slamming::SlammingState slamming;
  tavik::solve::PressuresState pressures;
  pressures.pressure_state.allocate(dims.nunk);
  tavik::solve::bvp::OffbodyState offbody;
  tavik::solve::MotionsState motions;
  tavik::solve::ForcesState forces;
  forces.mooring_lines.count = 1;  // the example's surge mooring
  tavik::solve::size_motion_histories(motions, 6, dims.nmot);
  motions.SDIS.fill(0.25f);
  const tavik::solve::ContinuedStates states{steering, greenwater, slamming, pressures,
                                             offbody,  motions,    forces};
  const auto t0 = Clock::now();
  for (int32_t k = 1; k <= saves; ++k)
    tavik::solve::SAVE(*run.inp, run, bvp_state, states, 100 * k);
  const double ms = ms_since(t0) / saves;
  bytes = fs::file_size(dir / "bench.restar");
  return ms;
}

// The memory bandwidth [GB/s] of a STREAM triad on the loop threads: 24
// bytes an element (two read, one written), best of ten passes.
double triad_bandwidth() {
  const int64_t n = int64_t{8} << 20;  // 64 MB of doubles an array
  std::vector<double> a(static_cast<size_t>(n)), b(static_cast<size_t>(n), 1.0),
      c(static_cast<size_t>(n), 2.0);
  const double scalar = 3.0;
  const int threads = tavik::platform::loop_threads();
  double best = 1e30;
  for (int pass = 0; pass < 11; ++pass) {
    const auto t0 = Clock::now();
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int64_t i = 0; i < n; ++i) a[i] = b[i] + scalar * c[i];
    benchmark::DoNotOptimize(a.data());
    if (pass > 0) best = std::min(best, ms_since(t0));  // the first pass maps the pages
  }
  return 24.0 * static_cast<double>(n) / (best * 1e-3) / 1e9;
}

// A pass over 128 MB, four times the last-level cache (32 MB on the
// machine of the README's figures), on the loop threads: what a step
// streamed before is out of the caches after it.
class CacheSweep {
 public:
  void run() {
    float* v = buffer_.data();
    const int64_t n = static_cast<int64_t>(buffer_.size());
#pragma omp parallel for num_threads(tavik::platform::loop_threads()) schedule(static)
    for (int64_t i = 0; i < n; ++i) v[i] += 1.0f;
    benchmark::DoNotOptimize(buffer_.data());
  }

 private:
  std::vector<float> buffer_ = std::vector<float>(size_t{32} << 20, 1.0f);
};

// The median of a set of times.
double median_of(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.empty() ? 0.0 : v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// One read of every entry of m on the loop threads (their sum).
float read_pass(const std::vector<float>& m) {
  const float* v = m.data();
  const int64_t n = static_cast<int64_t>(m.size());
  float total = 0.0f;
#pragma omp parallel for simd num_threads(tavik::platform::loop_threads()) schedule(static) reduction(+ : total)
  for (int64_t i = 0; i < n; ++i) total += v[i];
  return total;
}

// The example set up for each form of the influence solve, on first use.
WigleyFolder& lu_folder() {
  static WigleyFolder folder("step_lu", "  INFINVS = 1");
  return folder;
}
WigleyFolder& operator_folder() {
  static WigleyFolder folder("step_op", "  INFINVS = -1");
  return folder;
}

// Two test systems of n unknowns (one per symmetry problem) factorised by
// LAPACK on the maths library's threads; false when one is singular.
bool factorised_systems(int32_t n, std::vector<float> (&lu)[2], std::vector<int32_t> (&ipvt)[2]) {
  const tavik::platform::BlasThreads blas;
  for (int part = 0; part < 2; ++part) {
    lu[part] = tavik::bench::system_matrix(n, part == 0 ? 11 : 13);
    ipvt[part].assign(static_cast<size_t>(n), 0);
    if (LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, lu[part].data(), n, ipvt[part].data()) != 0)
      return false;
  }
  return true;
}

void BM_WigleyStep(benchmark::State& st) {
  tavik::solve::bvp::BvpState bvp_state;  // the benchmark's own boundary-value state
  const int32_t infinvs = static_cast<int32_t>(st.range(0));
  const std::string member = "  INFINVS = " + std::to_string(infinvs);
  WigleyFolder& folder = infinvs > 0 ? lu_folder() : operator_folder();
  if (!folder.ok()) {
    st.SkipWithError("meshing or setting up the Wigley example failed");
    return;
  }
  const int32_t n = 1932;
  // One right-hand-side matrix (or solution operator) and one set of LU
  // factors per symmetry problem.
  const std::vector<float> rmat[2] = {tavik::bench::system_matrix(n, 7),
                                      tavik::bench::system_matrix(n, 9)};
  std::vector<float> lu[2];
  std::vector<int32_t> ipvt[2];
  if (!factorised_systems(n, lu, ipvt)) {
    st.SkipWithError("singular system");
    return;
  }
  const tavik::platform::BlasThreads blas;
  // The same factors in tiles for the solver's substitution.
  std::vector<float> lu_tiles[2] = {lu[0], lu[1]};
  for (auto& t : lu_tiles) tavik::solve::store_lu_tiles(t, n);
  SparseSystem fs_system;
  std::vector<double> control(UMFPACK_CONTROL), info(UMFPACK_INFO);
  umfpack_di_defaults(control.data());
  control[UMFPACK_IRSTEP] = 0;
  std::vector<float> b(n, 1.0f), x(n);
  std::vector<double> fb(fs_system.size(), 1.0), fx(fs_system.size());

  // The same sparse factors as the solver lays them out for its sweeps.
  tavik::solve::SparseFactors fs_factors;
  if (tavik::solve::extract_sparse_factors(fs_system.numeric, fs_factors) != UMFPACK_OK) {
    st.SkipWithError("sparse factors not extracted");
    return;
  }
  std::vector<double> fy(fs_system.size());
  const auto sparse_solves = [&] {  // kinematic and dynamic conditions, both problems
    for (int s = 0; s < 4; ++s)
      tavik::solve::solve_with_factors(fs_factors, fb.data(), fx.data(), fy.data());
  };
  CacheSweep sweep;
  const int reps = 50;

  // The former anchor: column products, UMFPACK's solve, LAPACK's sgetrs.
  const auto column_anchor = [&] {
    std::vector<double> ms;
    for (int r = 0; r < reps; ++r) {
      sweep.run();
      const auto t0 = Clock::now();
      for (int stage = 0; stage < 2; ++stage) {
        for (int s = 0; s < 4; ++s)
          umfpack_di_solve(UMFPACK_At, fs_system.col_start.data(), fs_system.row_index.data(),
                           fs_system.values.data(), fx.data(), fb.data(), fs_system.numeric,
                           control.data(), info.data());
        for (int part = 0; part < 2; ++part) {
          cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, rmat[part].data(), n, b.data(), 1,
                      0.0f, x.data(), 1);
          if (infinvs > 0)
            LAPACKE_sgetrs_work(LAPACK_COL_MAJOR, 'N', n, 1, lu[part].data(), n, ipvt[part].data(),
                                x.data(), n);
        }
      }
      ms.push_back(ms_since(t0));
      benchmark::DoNotOptimize(x.data());
      benchmark::DoNotOptimize(fx.data());
    }
    return median_of(ms);
  };

  // The anchor in the solver's form, the two problems of a stage in turn
  // on the whole team, the substitution on the team or one thread as the
  // program chooses (side_by_side false), or side by side in one region,
  // each on half of the team: its products one-thread calls over contiguous
  // shares of 64-column groups, then (INFINVS = 1) the substitution on the
  // half.
  tavik::solve::LuSharedSolve shared[2];
  tavik::solve::LuWork lu_work;  // the calling thread's, kept as the program keeps it
  std::vector<float> xs[2] = {std::vector<float>(n), std::vector<float>(n)};
  const auto stage_anchor = [&](bool side_by_side) {
    const int32_t team = tavik::platform::blas_threads(), half = team / 2;
    const int32_t groups = (n + 63) / 64;
    std::vector<double> ms;
    for (int r = 0; r < reps; ++r) {
      sweep.run();
      const auto t0 = Clock::now();
      for (int stage = 0; stage < 2; ++stage) {
        sparse_solves();
        if (!side_by_side || half < 1) {
          for (int part = 0; part < 2; ++part) {
            cblas_sgemv(CblasColMajor, CblasTrans, n, n, 1.0f, rmat[part].data(), n, b.data(), 1,
                        0.0f, xs[part].data(), 1);
            if (infinvs > 0)
              tavik::solve::lu_substitution(lu_tiles[part], n, ipvt[part], xs[part], lu_work, 0,
                                            tavik::solve::lu_substitution_block,
                                            tavik::solve::LuStorage::tiles);
          }
          continue;
        }
        for (int part = 0; part < 2; ++part)
          shared[part].prepare(lu_tiles[part], n, ipvt[part], xs[part], half, half,
                               tavik::solve::lu_substitution_block, tavik::solve::LuStorage::tiles);
#pragma omp parallel num_threads(team)
        {
          const int t = omp_get_thread_num();
          // (A smaller region, under a thread limit, would leave the halves waiting.)
          if (omp_get_num_threads() == team && t < 2 * half) {
            const int part = t < half ? 0 : 1, s = t - part * half;
            const int32_t first = std::min(n, groups * s / half * 64),
                          last = std::min(n, groups * (s + 1) / half * 64);
            float* y = infinvs > 0 ? shared[part].rhs().data() : xs[part].data();
            if (last > first)
              cblas_sgemv(CblasColMajor, CblasTrans, n, last - first, 1.0f,
                          rmat[part].data() + static_cast<size_t>(first) * n, n, b.data(), 1, 0.0f,
                          y + first, 1);
            if (infinvs > 0) shared[part].run(s);
          }
        }
      }
      ms.push_back(ms_since(t0));
      benchmark::DoNotOptimize(xs[0].data());
      benchmark::DoNotOptimize(xs[1].data());
      benchmark::DoNotOptimize(fx.data());
    }
    return median_of(ms);
  };

  // The floor: per stage and problem a pass over the matrix (and the
  // factors, L and U together one matrix) on the loop threads, matrices out
  // of the caches before each step; the sparse factors (a double value and
  // an index an entry, once per sparse solve) at the passes' bandwidth.
  const double nn = static_cast<double>(n) * n;
  const double dense_bytes = 2.0 * 2.0 * (infinvs > 0 ? 2.0 : 1.0) * 4.0 * nn;
  const double sparse_bytes =
      8.0 * 12.0 * static_cast<double>(fs_factors.u_value.size() + fs_factors.l_value.size());
  const double streamed = dense_bytes + sparse_bytes;
  const auto dense_passes = [&] {
    double ms = 1e30;
    for (int r = 0; r < reps; ++r) {
      sweep.run();
      const auto t0 = Clock::now();
      float total = 0.0f;
      for (int stage = 0; stage < 2; ++stage)
        for (int part = 0; part < 2; ++part) {
          total += read_pass(rmat[part]);
          if (infinvs > 0) total += read_pass(lu_tiles[part]);
        }
      ms = std::min(ms, ms_since(t0));
      benchmark::DoNotOptimize(total);
    }
    return ms;
  };

  double step_wall_ms = 0.0, step_cpu_ms = 0.0, anchor_column_ms = 0.0, anchor_in_turn_ms = 0.0,
         anchor_side_by_side_ms = 0.0, dense_ms = 0.0, sgemv_ms = 0.0, sgemv_trans_ms = 0.0,
         save_ms = 0.0, triad_gbps = 0.0;
  std::uintmax_t restart_bytes = 0, run_restart_bytes = 0;
  for (auto _ : st) {
    const auto t1 = folder.run_times(25, member + "\n"), t2 = folder.run_times(125, member + "\n");
    if (t1.cpu < 0.0 || t2.cpu < 0.0 || t1.wall < 0.0 || t2.wall < 0.0) {
      st.SkipWithError("tavik_solve failed on the Wigley example");
      return;
    }
    step_wall_ms = (t2.wall - t1.wall) * 1000.0 / 100.0;
    step_cpu_ms = (t2.cpu - t1.cpu) * 1000.0 / 100.0;

    anchor_column_ms = column_anchor();
    anchor_in_turn_ms = stage_anchor(false);
    anchor_side_by_side_ms = stage_anchor(true);
    dense_ms = dense_passes();
    triad_gbps = triad_bandwidth();

    const auto t0 = Clock::now();
    for (int r = 0; r < 8 * reps; ++r) {
      cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, rmat[0].data(), n, b.data(), 1, 0.0f,
                  x.data(), 1);
      benchmark::DoNotOptimize(x.data());
    }
    sgemv_ms = ms_since(t0) / (8 * reps);
    const auto t3 = Clock::now();
    for (int r = 0; r < 8 * reps; ++r) {
      cblas_sgemv(CblasColMajor, CblasTrans, n, n, 1.0f, rmat[0].data(), n, b.data(), 1, 0.0f,
                  x.data(), 1);
      benchmark::DoNotOptimize(x.data());
    }
    sgemv_trans_ms = ms_since(t3) / (8 * reps);

    tavik::solve::SOLVER_DIMS dims;
    size_restart_state(bvp_state, dims, n);
    save_ms = save_time(bvp_state, dims, folder.dir(), 20, restart_bytes);
    std::error_code ec;
    run_restart_bytes = fs::file_size(folder.dir() / "wigley.par.restar", ec);
  }
  const double stream_gbps = dense_bytes / (dense_ms * 1e-3) / 1e9;
  const double floor_ms = streamed / (stream_gbps * 1e9) * 1e3;
  const double anchor_ms = std::min(anchor_in_turn_ms, anchor_side_by_side_ms);
  st.counters["infinvs"] = infinvs;
  st.counters["step_wall_ms"] = step_wall_ms;
  st.counters["step_cpu_ms"] = step_cpu_ms;
  st.counters["anchor_ms"] = anchor_ms;
  st.counters["anchor_in_turn_ms"] = anchor_in_turn_ms;
  st.counters["anchor_side_by_side_ms"] = anchor_side_by_side_ms;
  st.counters["side_by_side_per_in_turn"] = anchor_side_by_side_ms / anchor_in_turn_ms;
  st.counters["anchor_column_ms"] = anchor_column_ms;
  st.counters["floor_ms"] = floor_ms;
  st.counters["floor_triad_ms"] = streamed / (triad_gbps * 1e9) * 1e3;
  st.counters["streamed_MB"] = streamed / 1e6;
  st.counters["stream_GBps"] = stream_gbps;
  st.counters["triad_GBps"] = triad_gbps;
  st.counters["sgemv_ms"] = sgemv_ms;
  st.counters["sgemv_trans_ms"] = sgemv_trans_ms;
  st.counters["step_per_anchor"] = step_wall_ms / anchor_ms;
  st.counters["step_per_floor"] = step_wall_ms / floor_ms;
  st.counters["step_per_sgemv"] = step_wall_ms / sgemv_ms;
  st.counters["save_ms"] = save_ms;
  st.counters["save_per_step"] = save_ms / step_wall_ms;
  st.counters["restart_bytes"] = static_cast<double>(restart_bytes);
  st.counters["run_restart_bytes"] = static_cast<double>(run_restart_bytes);
  st.counters["threads"] = tavik::platform::loop_threads();
  st.counters["workers_spin"] = tavik::platform::workers_spin() ? 1 : 0;
}
BENCHMARK(BM_WigleyStep)->Arg(1)->Arg(-1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The program's step with `team` threads (TAVIK_STEP_TEAM, else the cores
// the process can get, at most 8) against the same step on one thread, per
// form of the influence solve (the argument, as BM_WigleyStep): the default
// (the run's first steps try the teams down to one thread, the fastest runs
// the rest) and the whole team on every step (OMP_DYNAMIC=false). Each repetition is
// one pair of runs (25 and 125 steps) per setting, the settings taken in
// turn so that a change of the machine's load meets them all; a
// repetition's step is its runs' difference over the 100 steps between.
// Counters (medians over the repetitions, ranges as min and max):
//   step_1t_ms, step_1t_min_ms, step_1t_max_ms    one thread
//   step_team_ms, step_team_min_ms, step_team_max_ms  the default's teams
//   step_fixed_ms, step_fixed_min_ms, step_fixed_max_ms  the whole team
//   team_speedup     step_1t_ms / step_team_ms (fixed_speedup: the same for
//                    the whole team)
//   worst_team_speedup  the slowest team step against the fastest one-thread
//                    step (below 1: the team was once slower)
//   team_max_per_median, fixed_max_per_median, 1t_max_per_median  the
//                    slowest step over the median
//   team, loadavg_start, loadavg_end   the machine's 1-minute load average
// bench/threads-on-a-shared-machine runs it idle and beside busy processes.
double load_average() {
  double l = -1.0;
  std::ifstream("/proc/loadavg") >> l;
  return l;
}

void BM_WigleyStepThreads(benchmark::State& st) {
  const int32_t infinvs = static_cast<int32_t>(st.range(0));
  const std::string member = "  INFINVS = " + std::to_string(infinvs) + "\n";
  WigleyFolder& folder = infinvs > 0 ? lu_folder() : operator_folder();
  if (!folder.ok()) {
    st.SkipWithError("meshing or setting up the Wigley example failed");
    return;
  }
  int32_t team = std::min(8, tavik::platform::cores_available());
  if (const char* t = std::getenv("TAVIK_STEP_TEAM"); t != nullptr && std::atoi(t) > 0)
    team = std::atoi(t);
  int32_t reps = 5;
  if (const char* r = std::getenv("TAVIK_STEP_REPS"); r != nullptr && std::atoi(r) > 0)
    reps = std::atoi(r);
  const std::string saved = std::getenv("OMP_NUM_THREADS") ? std::getenv("OMP_NUM_THREADS") : "";
  const double load_start = load_average();
  const char* dynamic = std::getenv("OMP_DYNAMIC");
  const std::string saved_dynamic = dynamic ? dynamic : "";
  std::vector<double> one, many, fixed;
  for (auto _ : st) {
    for (int32_t r = 0; r < reps; ++r)
      for (const int32_t setting : {0, 1, 2}) {  // one thread, the default, whole team
        // The programs the bench starts read the count at their start.
        setenv("OMP_NUM_THREADS", std::to_string(setting == 0 ? 1 : team).c_str(), 1);
        if (setting == 2)
          setenv("OMP_DYNAMIC", "false", 1);
        else
          unsetenv("OMP_DYNAMIC");
        const auto t1 = folder.run_times(25, member, "threads"),
                   t2 = folder.run_times(125, member, "threads");
        if (t1.wall < 0.0 || t2.wall < 0.0) {
          st.SkipWithError("tavik_solve failed on the Wigley example");
          return;
        }
        (setting == 0   ? one
         : setting == 1 ? many
                        : fixed)
            .push_back((t2.wall - t1.wall) * 1000.0 / 100.0);
      }
  }
  if (saved.empty())
    unsetenv("OMP_NUM_THREADS");
  else
    setenv("OMP_NUM_THREADS", saved.c_str(), 1);
  if (dynamic == nullptr)
    unsetenv("OMP_DYNAMIC");
  else
    setenv("OMP_DYNAMIC", saved_dynamic.c_str(), 1);
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
  };
  const double m1 = median(one), mt = median(many), mf = median(fixed);
  const auto [min1, max1] = std::minmax_element(one.begin(), one.end());
  const auto [mint, maxt] = std::minmax_element(many.begin(), many.end());
  const auto [minf, maxf] = std::minmax_element(fixed.begin(), fixed.end());
  st.counters["infinvs"] = infinvs;
  st.counters["team"] = team;
  st.counters["step_1t_ms"] = m1;
  st.counters["step_1t_min_ms"] = *min1;
  st.counters["step_1t_max_ms"] = *max1;
  st.counters["step_team_ms"] = mt;
  st.counters["step_team_min_ms"] = *mint;
  st.counters["step_team_max_ms"] = *maxt;
  st.counters["step_fixed_ms"] = mf;
  st.counters["step_fixed_min_ms"] = *minf;
  st.counters["step_fixed_max_ms"] = *maxf;
  st.counters["team_speedup"] = m1 / mt;
  st.counters["fixed_speedup"] = m1 / mf;
  st.counters["fixed_max_per_median"] = *maxf / mf;
  st.counters["worst_team_speedup"] = *min1 / *maxt;
  st.counters["team_max_per_median"] = *maxt / mt;
  st.counters["1t_max_per_median"] = *max1 / m1;
  st.counters["loadavg_start"] = load_start;
  st.counters["loadavg_end"] = load_average();
}
BENCHMARK(BM_WigleyStepThreads)
    ->Arg(-1)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

// The step of the Wigley hull at Froude number 0.3 (calm water, 0.2 s) with
// one flexible mode free (the heave shape of solve/tests/heave_mode_file.hpp,
// heave held) beside the rigid hull with heave free, both at ALENGTH = 1 as
// a flexible body needs; the flexible mode adds one column to the local
// flow and the m-terms and one equation of motion, no work per panel and
// step. Counters: rigid_step_ms, flexible_step_ms, flexible_per_rigid.
void BM_WigleyFlexibleStep(benchmark::State& st) {
  static WigleyFolder folder("flexible", "  ALENGTH = 1.0");
  if (!folder.ok()) {
    st.SkipWithError("meshing or setting up the Wigley example failed");
    return;
  }
  tavik::solve::test::write_heave_mode_file(folder.dir());
  const std::string common = "  ALENGTH = 1.0\n  MODE = 0\n";
  const std::string rigid = common + tavik::solve::test::rigid_heave_decay;
  const std::string flexible = common + tavik::solve::test::flexible_heave_decay;
  double rigid_ms = 0.0, flexible_ms = 0.0;
  for (auto _ : st) {
    const auto step = [&](const std::string& members, const std::string& name) {
      const double t1 = folder.loop_wall_time(25, members, name, "calm_fn03.inp"),
                   t2 = folder.loop_wall_time(125, members, name, "calm_fn03.inp");
      return t1 < 0.0 || t2 < 0.0 ? -1.0 : (t2 - t1) * 1000.0 / 100.0;
    };
    rigid_ms = step(rigid, "rigid");
    flexible_ms = step(flexible, "flexible");
    if (rigid_ms < 0.0 || flexible_ms < 0.0) {
      st.SkipWithError("tavik_solve failed on the Wigley example at Fn 0.3");
      return;
    }
  }
  st.counters["rigid_step_ms"] = rigid_ms;
  st.counters["flexible_step_ms"] = flexible_ms;
  st.counters["flexible_per_rigid"] = flexible_ms / rigid_ms;
  st.counters["threads"] = tavik::platform::loop_threads();
}
BENCHMARK(BM_WigleyFlexibleStep)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The solver's substitution alone at the example's size, the factors in
// columns (storage 0) or in tiles (1), on one thread (team 1) or on every
// thread (team 0). Each solve alternates between two systems and follows a
// sweep over 64 MB, so the factors come from memory as in a step (team 0:
// the loops' count, always on the team). Counters:
// solve_ms (median over the solves), bandwidth_GBps (the factors' bytes
// over it).
void BM_LuSubstitution(benchmark::State& st) {
  const bool tiles = st.range(0) == 1;
  const int32_t team =
      st.range(1) > 0 ? static_cast<int32_t>(st.range(1)) : tavik::platform::loop_threads();
  const int32_t n = 1932;
  std::vector<float> lu[2];
  std::vector<int32_t> ipvt[2];
  if (!factorised_systems(n, lu, ipvt)) {
    st.SkipWithError("singular system");
    return;
  }
  if (tiles)
    for (auto& f : lu) tavik::solve::store_lu_tiles(f, n);
  std::vector<float> sweep(size_t{16} << 20, 1.0f), x(n);
  std::vector<double> times;
  int parity = 0;
  tavik::solve::LuWork lu_work;
  for (auto _ : st) {
    float s = 0.0f;
    for (size_t i = 0; i < sweep.size(); i += 16) s += sweep[i];
    benchmark::DoNotOptimize(s);
    std::fill(x.begin(), x.end(), 1.0f);
    const auto t0 = Clock::now();
    tavik::solve::lu_substitution(
        lu[parity], n, ipvt[parity], x, lu_work, team, tavik::solve::lu_substitution_block,
        tiles ? tavik::solve::LuStorage::tiles : tavik::solve::LuStorage::columns);
    times.push_back(ms_since(t0));
    benchmark::DoNotOptimize(x.data());
    parity ^= 1;
  }
  std::sort(times.begin(), times.end());
  const double median = times.empty() ? 0.0 : times[times.size() / 2];
  st.counters["solve_ms"] = median;
  st.counters["bandwidth_GBps"] = median > 0.0 ? 4.0 * n * n / (median * 1e-3) / 1e9 : 0.0;
  st.counters["threads"] = team;
}
BENCHMARK(BM_LuSubstitution)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return tavik::bench::run_as_the_programs(argc, argv);
}
