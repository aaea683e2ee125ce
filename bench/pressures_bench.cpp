// The pressure step of one stage on a body the size of the mirrored Wigley
// hull (800 body points, 1932 panel entries, six modes, IBERNOULLI 0 and 1,
// on 1 and 8 threads),
// against the eight N x N matrix-vector products of a step (cblas_sgemv,
// N = 1932) in the same run: the pressure step is to be a small share of
// them. The body's arrays hold smooth arbitrary values; the work per point
// does not depend on them.

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <cmath>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "platform/threads.hpp"
#include "solve/body/body_state.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"

namespace {

using namespace tavik;

constexpr int32_t ntot = 1932, npan = 800, ndof = 6;

void body_of_wigley_size(solve::RunState& run, solve::bvp::BvpState& bvp_state,
                         solve::PressuresState& pressures, solve::BodyState& body,
                         solve::MotionsState& motions) {
  run.dims = solve::SOLVER_DIMS{};
  run.dims.isym = 1, run.dims.npan = npan, run.dims.nmot = ndof;
  run.dims.nunk = 2 * ntot;
  run.panel_counts.nbody = npan;
  run.ntot = ntot;
  geometry::PANEL_ARRAYS& pa = body.panels;
  pa.body_pan.allocate(npan), pa.body_slot.allocate(npan), pa.body_area.allocate(npan);
  pa.body_xct.allocate(3, npan), pa.body_nvec.allocate(ndof, npan), pa.mode_sym.allocate(ndof);
  pa.xct.allocate(3, 2 * ntot);
  for (int32_t k = 1; k <= ndof; ++k) pa.mode_sym(k) = k % 2 == 1;
  for (int32_t i = 1; i <= npan; ++i) {
    const int32_t g = 1 + (i - 1) * 2 % ntot;
    pa.body_pan(i) = i, pa.body_slot(i) = i <= npan / 2 ? g : ntot + g, pa.body_area(i) = 1e-3f;
    for (int d = 1; d <= 3; ++d)
      pa.body_xct(d, i) = 0.01f * std::sin(0.1f * static_cast<float>(i + d));
    for (int32_t k = 1; k <= ndof; ++k)
      pa.body_nvec(k, i) = std::cos(0.3f * static_cast<float>(i * k));
  }
  for (auto* a :
       {&bvp_state.potloc1, &bvp_state.potloc2, &bvp_state.PLA, &bvp_state.PLB, &bvp_state.PLC}) {
    a->allocate(ndof, ntot);
    for (size_t e = 0; e < a->size(); ++e) a->data()[e] = std::sin(0.01f * static_cast<float>(e));
  }
  for (auto* a : {&bvp_state.local_flow_vel, &bvp_state.local_flow_disp}) {
    a->allocate(3, ndof, ntot);
    for (size_t e = 0; e < a->size(); ++e) a->data()[e] = std::cos(0.01f * static_cast<float>(e));
  }
  for (auto* a : {&bvp_state.fs_term_1, &bvp_state.fs_term_2, &bvp_state.baseflow_vel1,
                  &bvp_state.baseflow_vel2, &bvp_state.baseflow_vel3})
    a->allocate(ntot), a->fill(0.01f);
  for (auto* a : {&motions.SDIS, &motions.SVEL, &motions.SACC, &motions.body_acc_hist,
                  &motions.body_vel_hist}) {
    a->allocate(rt::Bounds{0, 4}, ndof);
    a->fill(0.001f);
  }
  pressures.panel_total_pressure.allocate(2 * ntot),
      pressures.panel_fluid_velocity.allocate(3, 2 * ntot),
      pressures.pressure_components.allocate(5, npan, 15);
  for (auto* a : {&pressures.point_hydrostatic_pressure, &pressures.point_froude_krylov_pressure,
                  &pressures.point_greenwater_pressure})
    a->allocate(npan);
  motions.mode_force_a.allocate(ndof, ndof), motions.mode_force_a.fill(0.01f);
  solve::PressureVectors& v = pressures.vectors;
  for (auto* a : {&v.fpress, &v.FHS, &v.FK, &v.FM, &v.flocal_1, &v.flocal_2, &v.flocal_3, &v.fgeo,
                  &v.fgrw, &v.FM_OSC})
    a->allocate(ndof);
  body.panel_motion.DXCT.allocate(3, ndof, 2 * ntot);
  body.panel_motion.DXCT.fill(0.1f);
}

void BM_Pressures(benchmark::State& state) {
  solve::bvp::BvpState bvp_state;     // the benchmark's own boundary-value state
  solve::GreenwaterState greenwater;  // and its own deck water and slamming sections
  solve::slamming::SlammingState slamming;
  solve::PressuresState pressures;  // and its own pressure-step state
  solve::BodyState body;
  solve::MotionsState motions;
  solve::bvp::OffbodyState offbody;  // no off-body points
  solve::RunState run;
  input::preset_tavik_inp(*run.inp);
  body_of_wigley_size(run, bvp_state, pressures, body, motions);
  run.inp->MODE = -1;
  run.inp->IBERNOULLI = static_cast<int32_t>(state.range(0));
  run.omp_threads = static_cast<int32_t>(state.range(1));
  solve::PressureCall call;
  call.IT = 2, call.step = 1, call.M = npan / 2;
  for (auto _ : state) {
    solve::PRESSURES(*run.inp, run, bvp_state,
                     solve::PressureModels{pressures, greenwater, slamming, body, &body.panels,
                                           motions, offbody},
                     call);
    benchmark::DoNotOptimize(pressures.vectors.fpress.data());
  }
}
// Arguments: IBERNOULLI, threads.
BENCHMARK(BM_Pressures)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 8})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// Eight products y = A x of order N = 1932, the dense passes of one step.
void BM_EightSgemv(benchmark::State& state) {
  const int n = ntot;
  std::vector<float> A(static_cast<size_t>(n) * n), x(static_cast<size_t>(n), 1.0f),
      y(static_cast<size_t>(n));
  for (size_t e = 0; e < A.size(); ++e) A[e] = 1e-3f * static_cast<float>(e % 97);
  platform::BlasThreads threads(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    for (int k = 0; k < 8; ++k)
      cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, A.data(), n, x.data(), 1, 0.0f, y.data(),
                  1);
    benchmark::DoNotOptimize(y.data());
  }
}
// Argument: the maths library's threads.
BENCHMARK(BM_EightSgemv)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
