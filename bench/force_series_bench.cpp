// The force series of an output step against the step's own work.
//
// BM_ForceComponents: the records of all 40 force-component files and the
// total wave force of a rigid body (ndof = 6), written to files in a
// temporary folder (2000 steps, so that the files stay small).
// BM_FifteenSgemv: fifteen N x N influence products (N = 1932, the Wigley
// example's problem size), about the cost of one time step with INFINVS = 0;
// the output step's share of a step is the ratio of the two.

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/system_matrix.hpp"
#include "input/tavik_inp.hpp"
#include "platform/threads.hpp"
#include "runtime/units.hpp"
#include "solve/output/force_series.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/tests/rigid_body_arrays.hpp"

namespace {

using namespace tavik;
using namespace tavik::solve;

struct ComponentFiles {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavik_force_series_bench";
  input::TavikInp inp;
  PressureVectors vectors;
  MotionsState motions;  // the bench's own local-flow mode matrices
  BodyState body;        // the bench's own mass matrix
  SOLVER_DIMS dims;      // a rigid body's
  ComponentFiles() {
    test::allocate_rigid_body_arrays(dims);
    size_mode_forces(motions, 6, 6);
    size_mode_matrices(body, 6, 6, input::shared_input_arrays.ADD_DAMP2);
    SolverPanelArrays& s = solver_panel_arrays;
    for (auto* v :
         {&s.FHS, &s.FK, &s.FM, &s.FM_OSC, &s.flocal_1, &s.flocal_2, &s.flocal_3, &s.fgeo, &s.fgrw})
      v->allocate(6);
    size_pressure_vectors(vectors, 6, 1);
    for (int i = 1; i <= 6; ++i)
      s.FHS(i) = s.fpress(i) = 0.02f * static_cast<float>(i), s.body_acc_hist(4, i) = 0.1f;
    std::filesystem::create_directories(dir);
    input::preset_tavik_inp(inp);
    inp.ALENGTH = 100.0f, inp.GRAV = 9.80665f, inp.DENSITY = 1025.0f;
    s.detfrc_units.allocate(40);
    for (int32_t k = 1; k <= 40; ++k) {
      rt::OpenSpec spec;
      spec.file = (dir / ("bench_" + std::to_string(k) + ".frc")).string();
      spec.status = rt::FileStatus::Replace;
      s.detfrc_units(k) = 200 + k;
      (void)rt::open_unit(s.detfrc_units(k), spec);
      inp.IFOUT(k) = 1;
    }
  }
  ~ComponentFiles() {
    for (int32_t k = 1; k <= 40; ++k) (void)rt::close_unit(solver_panel_arrays.detfrc_units(k));
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_ForceComponents(benchmark::State& state) {
  ComponentFiles files;
  const std::vector<float> waterline(6, 0.0f);
  const MORISON_DATA no_model;
  float t = 0.0f;
  for (auto _ : state) {
    write_force_components(files.inp, no_model, files.vectors, files.body, files.motions,
                           files.dims.nmot, 4, t, 0.01f, waterline);
    t += 0.1f;
  }
}
BENCHMARK(BM_ForceComponents)->Iterations(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FifteenSgemv(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const platform::BlasThreads threads(static_cast<int32_t>(state.range(1)));
  const std::vector<float> a = bench::system_matrix(n);
  std::vector<float> x(static_cast<size_t>(n), 1.0f), y(static_cast<size_t>(n));
  for (auto _ : state) {
    for (int k = 0; k < 15; ++k)
      cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, a.data(), n, x.data(), 1, 0.0f, y.data(),
                  1);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_FifteenSgemv)->Args({1932, 8})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
