// The force assembly and the user force library.
//
// BM_ForceEvaluation: one FORCE evaluation of a free rigid body with the
// start-up ramp, viscous damping, four mooring lines, propulsion and the
// quadratic body damping on. BM_EightSgemv: the eight N x N influence
// products of a Wigley step (N = 1932, cblas_sgemv), for FORCE's share of
// the step in the same run, on one and on eight BLAS threads.
//
// BM_LibraryEntry: the user library's own work, CAL_FORCE_DLL called
// directly with NPOSDLL = 10 points; BM_LibraryCall: the same through
// call_force_dll (floating-point environment, state conversion, entry
// lookup, exception and NaN checks, scaling). The difference is the
// coupling's cost per call.

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <filesystem>
#include <vector>

#include "bench/system_matrix.hpp"
#include "include/tavik/force_library.h"
#include "platform/threads.hpp"
#include "solve/body/mass_modes.hpp"
#include "solve/forces/force_library.hpp"
#include "solve/forces/forces.hpp"
#include "solve/forces/forces_state.hpp"
#include "solve/input_interpretation.hpp"
#include "solve/motions/motions.hpp"
#include "solve/state/tests/rigid_body_arrays.hpp"

namespace {

using namespace tavik;
using namespace tavik::solve;

// The benchmark's own force state, kept across its iterations.
ForcesState& bench_forces() {
  static ForcesState forces;
  return forces;
}
SteeringState& bench_steering() {
  static SteeringState steering;
  return steering;
}
MotionsState& bench_motions() {
  static MotionsState motions;
  return motions;
}

// Its Morison model: none.
MORISON_DATA& bench_morison() {
  static MORISON_DATA morison;
  return morison;
}

// The boundary-value problem's state the forces read (its flow histories,
// unsized: the free body has no free surface).
const bvp::BvpState& bench_bvp() {
  static const bvp::BvpState bvp_state;
  return bvp_state;
}

// The pressure step's state the forces read: no pressure force.
const PressuresState& bench_pressures() {
  static const PressuresState pressures = [] {
    PressuresState p;
    p.vectors.fpress.allocate(6);
    return p;
  }();
  return pressures;
}

// The body's state the forces read: rigid modes, no mode file, no panel
// model (no free surface for the user library's wave input).
BodyState& bench_body() {
  static BodyState body;
  return body;
}

RunState& free_body() {
  static RunState run;
  static bool ready = false;
  if (ready) return run;
  ready = true;
  test::allocate_rigid_body_arrays(run.dims);
  MotionsState& motions = bench_motions();
  size_mode_forces(motions, 6, 6);
  size_motion_histories(motions, 6, 6);
  BodyState& body = bench_body();
  size_mode_matrices(body, 6, 6, input::shared_input_arrays.ADD_DAMP2);
  for (int i = 1; i <= 6; ++i) {
    body.mass_matrix(i, i) = 0.002f, motions.mode_force_a(i, i) = 0.001f,
                        body.add_damp2_modes(i, i, i) = 0.01f;
    motions.body_vel_hist(4, i) = 0.01f * static_cast<float>(i),
                             motions.SDIS(4, i) = 0.001f * static_cast<float>(i);
  }
  body.restoring_matrix(3, 3) = 0.2f,
                           body.restoring_matrix(4, 4) = body.restoring_matrix(5, 5) = 0.001f;
  motions.integrator.euler.m.rot_body_to_earth = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  motions.integrator.euler.m.rot_earth_to_body = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  input::preset_tavik_inp(*run.inp);
  input::TavikInp& inp = *run.inp;
  inp.ALENGTH = 100.0f, inp.GRAV = 9.80665f, inp.DENSITY = 1025.0f, inp.ZCG = -0.01f;
  inp.ISMOOTH = 1, inp.T_NATURAL(1) = 20.0f, inp.T_NATURAL(6) = 30.0f, inp.NPROP = 2,
  inp.TPROP = 25.0f;
  inp.DAMPRAMP.fill(0.1f);
  size_forces_state(bench_forces(), 6, inp, run.dims);
  size_regulation_forces(bench_steering(), 6, 6);
  run.ramp_time = 1.0e6f;
  run.free_motion_flag = 1;
  run.particulars.V = 0.002f;
  run.sheet_model.xwl_max = 0.5f, run.sheet_model.xwl_min = -0.5f;
  run.interpreted.body_mass = 0.002f;
  run.mstep = 0;
  FORCE(inp, run, bench_bvp(), bench_pressures(), bench_body(), bench_forces(), bench_morison(),
        bench_steering(), motions,
        1);  // forms the mooring lines and the propulsion constants
  run.mstep = 5;
  return run;
}

void BM_ForceEvaluation(benchmark::State& state) {
  RunState& run = free_body();
  for (auto _ : state) {
    FORCE(*run.inp, run, bench_bvp(), bench_pressures(), bench_body(), bench_forces(),
          bench_morison(), bench_steering(), bench_motions(), 2);
    benchmark::DoNotOptimize(bench_forces().FTOT.data());
  }
}
BENCHMARK(BM_ForceEvaluation)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_EightSgemv(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const platform::BlasThreads threads(static_cast<int32_t>(state.range(1)));
  const std::vector<float> a = bench::system_matrix(n);
  std::vector<float> x(static_cast<size_t>(n), 1.0f), y(static_cast<size_t>(n));
  for (auto _ : state) {
    for (int k = 0; k < 8; ++k)
      cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, a.data(), n, x.data(), 1, 0.0f, y.data(),
                  1);
    benchmark::DoNotOptimize(y.data());
  }
}
BENCHMARK(BM_EightSgemv)
    ->Args({1932, 1})
    ->Args({1932, 8})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

#ifdef TAVIK_USER_FORCE_PLAIN
constexpr int32_t library_points = 10;

struct LibraryFixture {
  rt::FArray<float, 2> sdis, vel, acc, integral, points{3, 10}, FDLL{6, library_points};
  std::array<float, 5> tx{}, ty{};
  Mat3 R{1, 0, 0, 0, 1, 0, 0, 0, 1};
  IWAVE_REC rec;
  DllCall call;
  LibraryFixture() {
    for (auto* h : {&sdis, &vel, &acc, &integral}) h->allocate(rt::Bounds{0, 4}, 6);
    if (!bench_forces().dll.library.is_open())
      load_force_dll(bench_forces().dll, 6, library_points, TAVIK_USER_FORCE_PLAIN);
    call.NPOSDLL = library_points, call.mstep = 3;
    call.state = DllStateInput{4,   &sdis, &vel, &acc,   &integral, &tx,
                               &ty, 0.1f,  2.0f, 100.0f, 9.80665f,  1025.0f};
    call.R = &R, call.points = &points, call.iwave = &rec;
  }
};

void BM_LibraryEntry(benchmark::State& state) {
  LibraryFixture f;
  auto fn =
      reinterpret_cast<tavik_cal_force_dll_fn>(bench_forces().dll.library.symbol("CAL_FORCE_DLL"));
  std::vector<float> pos(3 * library_points), wave(library_points), result(6 * library_points);
  float d[6] = {}, v[6] = {}, a[6] = {}, i[6] = {};
  for (auto _ : state) {
    fn(1, 0, library_points, pos.data(), wave.data(), d, v, a, i, 0.0f, 0.0f, 1.0f, 2.0f,
       result.data());
    benchmark::DoNotOptimize(result.data());
  }
}
BENCHMARK(BM_LibraryEntry)->Unit(benchmark::kNanosecond)->UseRealTime();

void BM_LibraryCall(benchmark::State& state) {
  LibraryFixture f;
  for (auto _ : state) {
    call_force_dll(bench_forces().dll, f.call, f.FDLL);
    benchmark::DoNotOptimize(f.FDLL.data());
  }
}
BENCHMARK(BM_LibraryCall)->Unit(benchmark::kNanosecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
