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

#include <array>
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
  ForcesState forces;    // its force components, zero
  rt::FArray<float, 1> Fregs{6};
  std::array<int32_t, 40> units{};  // the component files
  ComponentFiles() {
    test::allocate_rigid_body_arrays(dims);
    size_mode_forces(motions, 6, 6);
    size_motion_histories(motions, 6, 6);
    size_mode_matrices(body, 6, 6, input::shared_input_arrays.ADD_DAMP2);
    PressureVectors& v = vectors;
    for (auto* f : {&v.fpress, &v.FHS, &v.FK, &v.FM, &v.FM_OSC, &v.flocal_1, &v.flocal_2,
                    &v.flocal_3, &v.fgeo, &v.fgrw})
      f->allocate(6);
    size_pressure_vectors(vectors, 6, 1);
    for (int i = 1; i <= 6; ++i)
      v.FHS(i) = v.fpress(i) = 0.02f * static_cast<float>(i), motions.body_acc_hist(4, i) = 0.1f;
    std::filesystem::create_directories(dir);
    input::preset_tavik_inp(inp);
    inp.ALENGTH = 100.0f, inp.GRAV = 9.80665f, inp.DENSITY = 1025.0f;
    size_forces_state(forces, 6, inp, dims);
    for (int32_t k = 1; k <= 40; ++k) {
      rt::OpenSpec spec;
      spec.file = (dir / ("bench_" + std::to_string(k) + ".frc")).string();
      spec.status = rt::FileStatus::Replace;
      int32_t& unit = units[static_cast<size_t>(k - 1)];
      unit = 200 + k;
      (void)rt::open_unit(unit, spec);
      inp.IFOUT(k) = 1;
    }
  }
  ~ComponentFiles() {
    for (int32_t unit : units) (void)rt::close_unit(unit);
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
    write_force_components(files.inp, no_model, files.vectors, files.forces, files.Fregs,
                           files.body, files.motions, files.units, files.dims.nmot, 4, t, 0.01f,
                           waterline);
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
