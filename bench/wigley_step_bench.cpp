// A time step of tavik_solve on the bundled Wigley hull (free, zero speed,
// head seas; N = 1932 panel unknowns per symmetry problem, two stages a step
// from step 5), beside the step's irreducible work run in this process on
// matrices of the same sizes: per stage and symmetry problem one product
// with the right-hand-side matrix and one back substitution with the LU
// factors of the influence matrix (the example's set-up, INFINVS = 1), and
// the eight sparse free-surface solves of the step (UMFPACK, transposed, no
// refinement). The symmetric and the antisymmetric problem have matrices of
// their own, so the anchor streams two right-hand-side matrices and two LU
// factors (60 MB, more than the caches hold), in the step's order: the four
// free-surface solves of a stage, then product and substitution of each
// problem. The same sequence on one matrix of each kind (30 MB, which the
// caches nearly hold) is reported beside it.
//
// The step of the program is the difference of the listing's "simulation
// time" of two runs, 25 and 125 steps long, over the 100 steps between: the
// start-up (journal reading, factorisations) cancels. Counters:
//   step_ms        tavik_solve's step
//   anchor_ms      the anchor sequence of one step
//   anchor_one_matrix_ms  the same on one matrix of each kind
//   sgemv_ms       one SGEMV of the N x N matrix
//   step_per_anchor, step_per_sgemv
//   save_ms        one SAVE of the restart state at the example's sizes (a
//                  half body of N entries per part, six modes, one mooring
//                  spring, no output points): written beside the old file,
//                  synced, renamed
//   save_per_step  save_ms / step_ms; a run saves every 100th step
//   restart_bytes, run_restart_bytes  the file the bench writes and the one
//                  the example's run leaves (equal when the sizes match)
// The programs are meshed and set up once, in a folder of /tmp removed at
// the end.

#include <benchmark/benchmark.h>
#include <cblas.h>
#include <lapacke.h>
#include <suitesparse/umfpack.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/system_matrix.hpp"
#include "input/tavik_inp.hpp"
#include "platform/process.hpp"
#include "platform/threads.hpp"
#include "solve/output/restart_file.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/run_state.hpp"
#include "solve/tests/heave_mode_file.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t n_fsc = 1428;  // free-surface unknowns of the Wigley example's grid

// The Wigley example meshed and set up in a folder of its own.
class WigleyFolder {
 public:
  // setup_extra: members added to the example's set-up input.
  explicit WigleyFolder(const std::string& tag = "step", const std::string& setup_extra = "")
      : dir_(fs::temp_directory_path() / ("tavik_wigley_" + tag + "_" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
      fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
    if (!setup_extra.empty()) {
      std::ifstream in(dir_ / "setup.inp");
      std::stringstream text;
      text << in.rdbuf();
      std::string s = text.str();
      s.insert(s.rfind('/'), setup_extra + "\n");
      std::ofstream(dir_ / "setup.inp") << s;
    }
    ok_ = in_dir({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}) && in_dir({TAVIK_SETUP_EXE, "/INPUT=setup"});
  }
  ~WigleyFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  const fs::path& dir() const { return dir_; }

  // The listing's "simulation time" [s] of a run of the head-sea example
  // with TMAX for the given steps; negative when the run fails.
  // base: the example's input file; members: added to it; name: the run's.
  double simulation_time(int32_t steps, const std::string& base = "head_seas.inp", const std::string& members = "",
                         const std::string& run = "step") {
    std::ifstream in(fs::path(TAVIK_EXAMPLES) / "wigley" / base);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::string name = run + std::to_string(steps);
    s.insert(s.rfind('/'), members + "  TMAX = " + std::to_string(0.2 * steps) + "\n  FILEMOT = '" + name +
                               ".mot'\n  FILEFRC = '" + name + ".frc'\n  DETFRC = '" + name + "'\n");
    for (const char* suffix : {".mot", ".mot_vel", ".mot_acc", ".frc"}) fs::remove(dir_ / (name + suffix));
    std::ofstream(dir_ / (name + ".inp")) << s;
    if (!in_dir({TAVIK_SOLVE_EXE, "/INPUT=" + name})) return -1.0;
    std::ifstream lis(dir_ / (name + ".LIS"));
    for (std::string line; std::getline(lis, line);) {
      const size_t at = line.find("simulation time");
      if (at != std::string::npos) return std::stod(line.substr(at + 15));
    }
    return -1.0;
  }

 private:
  bool in_dir(std::vector<std::string> argv) {
    const fs::path here = fs::current_path();
    fs::current_path(dir_);
    const auto r = tavik::platform::run_program(argv);
    fs::current_path(here);
    return r.error == 0 && r.exit_status == 0;
  }
  fs::path dir_;
  bool ok_ = false;
};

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
    umfpack_di_symbolic(n, n, col_start.data(), row_index.data(), values.data(), &symbolic, nullptr, nullptr);
    umfpack_di_numeric(col_start.data(), row_index.data(), values.data(), symbolic, &numeric, nullptr, nullptr);
  }
  ~SparseSystem() {
    umfpack_di_free_numeric(&numeric);
    umfpack_di_free_symbolic(&symbolic);
  }
  int size() const { return static_cast<int>(col_start.size()) - 1; }
};

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// The restart state of a half body of n entries per part and six modes,
// as the solver's array sizing allocates it, filled with non-zero values.
void size_restart_state(int32_t n) {
  using tavik::rt::Bounds;
  tavik::solve::SolverPanelArrays& s = tavik::solve::solver_panel_arrays;
  tavik::solve::solver_dims.isym = 1;
  tavik::solve::solver_dims.nmot = 6;
  const Bounds L4{0, 4}, L2{0, 2}, L12{1, 2};
  for (auto* h : {&s.potential_hist, &s.potential_hist_asym}) h->allocate(L4, n);
  for (auto* h : {&s.potential_coef_hist, &s.normal_velocity_hist, &s.normal_velocity_coef_hist, &s.fs_wave_hist,
                  &s.fs_wave_coef_hist, &s.potential_coef_hist_asym, &s.normal_velocity_hist_asym,
                  &s.normal_velocity_coef_hist_asym, &s.fs_wave_hist_asym, &s.fs_wave_coef_hist_asym})
    h->allocate(L2, n);
  for (auto* h : {&s.fsc_contrib_hist, &s.fsc_contrib_hist_asym}) h->allocate(L12, n);
  for (auto* h : {&s.SDIS, &s.SVEL, &s.sdis_integral_hist, &s.force_hist, &s.body_vel_hist, &s.SACC, &s.body_acc_hist})
    h->allocate(L4, 6);
  s.pressure_state.allocate(2 * n);
  for (auto* h : {&s.potential_hist, &s.potential_hist_asym, &s.potential_coef_hist, &s.fs_wave_hist, &s.SDIS})
    h->fill(0.25f);
}

// The mean time of one SAVE [ms] over `saves` saves into dir.
double save_time(const fs::path& dir, int32_t saves, std::uintmax_t& bytes) {
  tavik::solve::RunState run;
  tavik::input::preset_tavik_inp(*run.inp);
  run.units.restart = 140;
  run.restart_name = (dir / "bench.restar").string();
  run.spring_data_count = 1;  // the example's surge mooring
  const auto t0 = Clock::now();
  for (int32_t k = 1; k <= saves; ++k) tavik::solve::SAVE(*run.inp, run, 100 * k);
  const double ms = ms_since(t0) / saves;
  bytes = fs::file_size(dir / "bench.restar");
  return ms;
}

void BM_WigleyStep(benchmark::State& st) {
  static WigleyFolder folder;
  if (!folder.ok()) {
    st.SkipWithError("meshing or setting up the Wigley example failed");
    return;
  }
  const int32_t n = 1932;
  // One right-hand-side matrix and one set of LU factors per symmetry problem.
  const std::vector<float> rmat[2] = {tavik::bench::system_matrix(n, 7), tavik::bench::system_matrix(n, 9)};
  std::vector<float> lu[2] = {tavik::bench::system_matrix(n, 11), tavik::bench::system_matrix(n, 13)};
  std::vector<int32_t> ipvt[2] = {std::vector<int32_t>(n), std::vector<int32_t>(n)};
  const tavik::platform::BlasThreads blas;
  for (int part = 0; part < 2; ++part)
    if (LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, lu[part].data(), n, ipvt[part].data()) != 0) {
      st.SkipWithError("singular system");
      return;
    }
  SparseSystem fs_system;
  std::vector<double> control(UMFPACK_CONTROL), info(UMFPACK_INFO);
  umfpack_di_defaults(control.data());
  control[UMFPACK_IRSTEP] = 0;
  std::vector<float> b(n, 1.0f), x(n);
  std::vector<double> fb(fs_system.size(), 1.0), fx(fs_system.size());

  // The anchor sequence of one step; `parts` symmetry problems with matrices
  // of their own (2), or both problems on the first problem's matrices (1).
  const auto anchor = [&](int parts) {
    const int reps = 50;
    const auto t0 = Clock::now();
    for (int r = 0; r < reps; ++r) {
      for (int stage = 0; stage < 2; ++stage) {
        for (int s = 0; s < 4; ++s)  // kinematic and dynamic conditions, both problems
          umfpack_di_solve(UMFPACK_At, fs_system.col_start.data(), fs_system.row_index.data(),
                           fs_system.values.data(), fx.data(), fb.data(), fs_system.numeric, control.data(),
                           info.data());
        for (int part = 0; part < 2; ++part) {
          const int m = part % parts;
          cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, rmat[m].data(), n, b.data(), 1, 0.0f, x.data(), 1);
          LAPACKE_sgetrs_work(LAPACK_COL_MAJOR, 'N', n, 1, lu[m].data(), n, ipvt[m].data(), x.data(), n);
        }
      }
      benchmark::DoNotOptimize(x.data());
      benchmark::DoNotOptimize(fx.data());
    }
    return ms_since(t0) / reps;
  };

  double step_ms = 0.0, anchor_ms = 0.0, anchor_one_ms = 0.0, sgemv_ms = 0.0, save_ms = 0.0;
  std::uintmax_t restart_bytes = 0, run_restart_bytes = 0;
  for (auto _ : st) {
    const double t1 = folder.simulation_time(25), t2 = folder.simulation_time(125);
    if (t1 < 0.0 || t2 < 0.0) {
      st.SkipWithError("tavik_solve failed on the Wigley example");
      return;
    }
    step_ms = (t2 - t1) * 1000.0 / 100.0;

    anchor_ms = anchor(2);
    anchor_one_ms = anchor(1);

    const int reps = 50;
    const auto t0 = Clock::now();
    for (int r = 0; r < 8 * reps; ++r) {
      cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, rmat[0].data(), n, b.data(), 1, 0.0f, x.data(), 1);
      benchmark::DoNotOptimize(x.data());
    }
    sgemv_ms = ms_since(t0) / (8 * reps);

    size_restart_state(n);
    save_ms = save_time(folder.dir(), 20, restart_bytes);
    std::error_code ec;
    run_restart_bytes = fs::file_size(folder.dir() / "wigley.par.restar", ec);
  }
  st.counters["step_ms"] = step_ms;
  st.counters["anchor_ms"] = anchor_ms;
  st.counters["anchor_one_matrix_ms"] = anchor_one_ms;
  st.counters["sgemv_ms"] = sgemv_ms;
  st.counters["step_per_anchor"] = step_ms / anchor_ms;
  st.counters["step_per_sgemv"] = step_ms / sgemv_ms;
  st.counters["save_ms"] = save_ms;
  st.counters["save_per_step"] = save_ms / step_ms;
  st.counters["restart_bytes"] = static_cast<double>(restart_bytes);
  st.counters["run_restart_bytes"] = static_cast<double>(run_restart_bytes);
  st.counters["threads"] = tavik::platform::loop_threads();
}
BENCHMARK(BM_WigleyStep)->Iterations(1)->Unit(benchmark::kSecond);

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
      const double t1 = folder.simulation_time(25, "calm_fn03.inp", members, name),
                   t2 = folder.simulation_time(125, "calm_fn03.inp", members, name);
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
BENCHMARK(BM_WigleyFlexibleStep)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  tavik::platform::adopt_yielding_wait_policy(argv);
  tavik::platform::start_threads();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
