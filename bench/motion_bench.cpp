// One predictor-corrector step of the equations of motion with ndof modes
// (26 in the run this is sized for: 6 rigid and 20 flexible) and three fixed
// translations, with the system of the previous stage and with a new one, and the dense
// free-surface filter apply against the cblas_sgemv it calls, on the same n x n matrix in the same
// run; beside them the dense passes of one Wigley step that the motion step is weighed against.

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <vector>

#include "geometry/bspline_filter.hpp"
#include "solve/motions/motions.hpp"

namespace {

using namespace tavik;

struct MotionCase {
  int32_t ndof;
  solve::FA2 sdis, vel, acc, body_vel, body_acc, integral, forces, mass, added;
  rt::FArray<int32_t, 1> MFFB;
  rt::FArray<float, 1> FTOT;
  std::array<float, 5> tx{}, ty{}, surge{};
  solve::MotionSystem sys;
  solve::MotionState st;
  explicit MotionCase(int32_t n) : ndof(n) {
    for (solve::FA2* h : {&sdis, &vel, &acc, &body_vel, &body_acc, &integral, &forces})
      h->allocate(rt::Bounds{0, 4}, n);
    mass.allocate(n, n), added.allocate(n, n), MFFB.allocate(n), FTOT.allocate(n);
    MFFB.fill(1);
    MFFB(1) = MFFB(2) = MFFB(3) = 0;
    for (int32_t j = 1; j <= n; ++j)
      for (int32_t i = 1; i <= n; ++i)
        mass(i, j) = i == j ? 2.0f : 0.01f / static_cast<float>(i + j);
    for (int32_t i = 1; i <= n; ++i)
      for (int l = 0; l <= 4; ++l) forces(l, i) = 0.1f * static_cast<float>(i % 5);
    sys.ndof = n, sys.nsys = n + 3, sys.ILIN = 3, sys.MFFB = &MFFB, sys.body_mass = &mass,
    sys.added_mass = &added, sys.FTOT = &FTOT;
    sys.r = {0.1f, 0.0f, -0.05f};
    solve::set_euler_level(solve::EulerInputs{n, 3, 0.0f, 0}, 4, sdis, vel, &body_vel, st.euler);
  }
};

void BM_MotionPredictorCorrector(benchmark::State& state) {
  MotionCase c(static_cast<int32_t>(state.range(0)));
  solve::MotionHistories h{c.sdis,     c.vel,    c.acc, c.body_vel, c.body_acc,
                           c.integral, c.forces, c.tx,  c.ty,       c.surge};
  for (auto _ : state) {
    for (int32_t stage = 1; stage <= 2; ++stage) {
      solve::MotionClock clock{10, stage, 0.01f, 0.1f, 0.1f, 0.01f};
      solve::motion_stage(c.sys, {}, {}, 1, clock, h, c.st, nullptr);
    }
    benchmark::DoNotOptimize(c.sdis.data());
  }
}
BENCHMARK(BM_MotionPredictorCorrector)
    ->Arg(6)
    ->Arg(26)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same step of a nonlinear run, whose added mass changes at every stage:
// each stage inverts its system afresh.
void BM_MotionPredictorCorrectorNewSystem(benchmark::State& state) {
  MotionCase c(static_cast<int32_t>(state.range(0)));
  solve::MotionHistories h{c.sdis,     c.vel,    c.acc, c.body_vel, c.body_acc,
                           c.integral, c.forces, c.tx,  c.ty,       c.surge};
  float change = 0.0f;
  for (auto _ : state) {
    for (int32_t stage = 1; stage <= 2; ++stage) {
      change = change > 0.5f ? 0.0f : change + 1.0e-3f;
      c.added(1, 1) = change;
      solve::MotionClock clock{10, stage, 0.01f, 0.1f, 0.1f, 0.01f};
      solve::motion_stage(c.sys, {}, {}, 1, clock, h, c.st, nullptr);
    }
    benchmark::DoNotOptimize(c.sdis.data());
  }
}
BENCHMARK(BM_MotionPredictorCorrectorNewSystem)
    ->Arg(26)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The yardstick of the motion step's cost: the eight dense matrix-vector
// passes of one Wigley time step (1932 unknowns), each a cblas_sgemv over
// the step's system matrix. MOTION at ndof 26 is to stay under 1 % of it.
void BM_WigleyStepDensePasses(benchmark::State& state) {
  const int32_t n = 1932;
  std::vector<float> a(static_cast<size_t>(n) * n), x(static_cast<size_t>(n), 1.0f),
      y(static_cast<size_t>(n));
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i)
      a[static_cast<size_t>(j) * n + i] = i == j ? 1.0f : 0.5f / static_cast<float>(n + i - j);
  for (auto _ : state) {
    for (int pass = 0; pass < 8; ++pass) {
      cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, a.data(), n, x.data(), 1, 0.0f, y.data(),
                  1);
      x.swap(y);
    }
    benchmark::DoNotOptimize(x.data());
  }
}
BENCHMARK(BM_WigleyStepDensePasses)->Unit(benchmark::kMicrosecond)->UseRealTime();

geometry::bspline_filter_2d dense_filter(int32_t n) {
  geometry::bspline_filter_2d f;
  f.ityp = 1, f.n = n, f.nval = n * n;
  f.f.allocate(n, n);
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= n; ++i) f.f(i, j) = 1.0f / static_cast<float>(1 + std::abs(i - j));
  return f;
}

void BM_FilterApplyDense(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const geometry::bspline_filter_2d f = dense_filter(n);
  std::vector<float> field(static_cast<size_t>(n), 1.0f);
  for (auto _ : state) {
    geometry::apply_bspline_filter_2D(6, f, n, field);
    benchmark::DoNotOptimize(field.data());
  }
}

void BM_SgemvSameMatrix(benchmark::State& state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const geometry::bspline_filter_2d f = dense_filter(n);
  std::vector<float> field(static_cast<size_t>(n), 1.0f), g(static_cast<size_t>(n));
  for (auto _ : state) {
    cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, f.f.data(), n, field.data(), 1, 0.0f,
                g.data(), 1);
    field.swap(g);
    benchmark::DoNotOptimize(field.data());
  }
}
BENCHMARK(BM_FilterApplyDense)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SgemvSameMatrix)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
