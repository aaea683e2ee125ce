// The incident wave at the panel entries, IWAVE_AT_PANS with the Airy wave
// (kind 3): N = 8,000 and 32,000 hull entries (d(phi)/dt and velocity, the
// costliest case with its exponentials) and n = 1, 4, 64, 512 components,
// on 1 and 8 threads; beside it the anchor, the same formulas as a plain
// loop of std::sin, std::cos and std::exp on one thread, and, for n = 1 at
// 10^6 entries, a STREAM triad over the bytes the call moves (positions,
// switches and the four results: 32 bytes per entry).
// Kind 5, the fifth-order Stokes wave, at the same entries in deep water and
// at a finite depth, beside kind 3 with 5 components (its five harmonics).
// Counters: ns per entry and component.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "platform/threads.hpp"
#include "solve/waves/airy_wave.hpp"
#include "solve/waves/iwave_rec.hpp"
#include "solve/waves/stokes5_wave.hpp"
#include "solve/waves/waves_at_panels.hpp"

namespace {

using namespace tavik;

// n deep-water components of assorted frequencies and headings.
void set_up_airy(int32_t n) {
  input::solver_input_scalars.SEA_DEPTH = -1;
  waves::airy_wave_data = waves::AIRY_WAVE_DATA{};
  waves::airy_allocate(n, false);
  auto& d = waves::airy_wave_data;
  for (int32_t i = 1; i <= n; ++i) {
    d.omega(i) = 1.0f + 0.01f * i, d.wave_k(i) = d.omega(i) * d.omega(i), d.amp(i) = 0.01f / n;
    d.phase(i) = 0.37f * i, d.beta(i) = 0.11f * i;
    d.cos_beta(i) = std::cos(d.beta(i)), d.sin_beta(i) = std::sin(d.beta(i));
  }
  waves::airy_set_coefficients();
  waves::airy_ramp_off();
}

// One hull sheet of N entries below the still-water level.
struct Model {
  rt::FArray<int32_t, 1> KP{1}, NP{1}, indom;
  rt::FArray<float, 2> xyz, sdis{5, 6};
  solve::IWAVE_REC rec;
  explicit Model(int32_t N) {
    KP(1) = 2, NP(1) = N;
    indom.allocate(N), xyz.allocate(3, N);
    for (int32_t p = 1; p <= N; ++p) {
      indom(p) = 1;
      xyz(1, p) = 0.001f * (p % 1000), xyz(2, p) = 0.002f * (p / 1000),
             xyz(3, p) = -0.0001f * (p % 97);
    }
    rec.kind = 3, rec.nrow_pan = N, rec.ncoll_half = N;
    rec.pan_eta.allocate(N), rec.pan_grad.allocate(2, N), rec.row_dphidt.allocate(N),
        rec.row_vel.allocate(3, N);
  }
  waves::PanelWaveInputs inputs(int32_t threads) const {
    waves::PanelWaveInputs in;
    in.nunk = in.ntot = NP(1);
    in.nsheet = 1, in.KP = &KP, in.NP = &NP, in.indom = &indom, in.xct = &xyz, in.position = &xyz;
    in.SDIS = &sdis, in.t = 1.5f, in.threads = threads;
    return in;
  }
};

void BM_IwaveAtPans(benchmark::State& state) {
  const int32_t N = static_cast<int32_t>(state.range(0)), n = static_cast<int32_t>(state.range(1));
  const int32_t threads = static_cast<int32_t>(state.range(2));
  set_up_airy(n);
  Model m(N);
  platform::set_loop_threads(threads);
  const waves::PanelWaveInputs in = m.inputs(threads);
  for (auto _ : state) {
    waves::IWAVE_AT_PANS(in, m.rec);
    benchmark::DoNotOptimize(m.rec.row_vel.data());
  }
  state.counters["per_entry_component"] = benchmark::Counter(
      double(N) * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A steep fifth-order wave, k A = 0.2, in deep water (depth 0) or at k d = 1.
void BM_IwaveAtPansKind5(benchmark::State& state) {
  const int32_t N = static_cast<int32_t>(state.range(0)), finite = static_cast<int32_t>(state.range(1));
  const int32_t threads = static_cast<int32_t>(state.range(2));
  input::solver_input_scalars.SEA_DEPTH = finite != 0 ? 1.0f : -1.0f;
  auto& d = waves::stokes5_wave_data;
  d = waves::STOKES5_WAVE_DATA{};
  d.k = 1.0f, d.amp = d.amp_ramped = 0.2f, d.cos_beta = std::cos(0.3f), d.sin_beta = std::sin(0.3f);
  waves::stokes5_coefficients();
  d.c = waves::stokes5_phase_speed();
  d.omega = d.c * d.k;
  Model m(N);
  m.rec.kind = 5;
  platform::set_loop_threads(threads);
  const waves::PanelWaveInputs in = m.inputs(threads);
  for (auto _ : state) {
    waves::IWAVE_AT_PANS(in, m.rec);
    benchmark::DoNotOptimize(m.rec.row_vel.data());
  }
  state.counters["per_entry_component"] = benchmark::Counter(
      double(N) * 5, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The anchor: d(phi)/dt and velocity at every entry by the plain formulas.
void BM_PlainLoopAnchor(benchmark::State& state) {
  const int32_t N = static_cast<int32_t>(state.range(0)), n = static_cast<int32_t>(state.range(1));
  set_up_airy(n);
  Model m(N);
  const auto& d = waves::airy_wave_data;
  const float t = 1.5f;
  for (auto _ : state) {
    for (int32_t p = 1; p <= N; ++p) {
      const float x = m.xyz(1, p), y = m.xyz(2, p), z = m.xyz(3, p);
      float dp = 0, u = 0, v = 0, w = 0;
      for (int32_t j = 1; j <= n; ++j) {
        const float ps =
            (d.cos_beta(j) * x + d.sin_beta(j) * y) * d.wave_k(j) - d.omega(j) * t + d.phase(j);
        const float c = std::cos(ps), s = std::sin(ps), e = std::exp(d.wave_k(j) * z);
        dp -= d.amp_ramped(j) * c * e;
        u += d.vel_fac_x(j) * c * e, v += d.vel_fac_y(j) * c * e, w += d.vel_fac_z(j) * s * e;
      }
      m.rec.row_dphidt(p) = dp;
      m.rec.row_vel(1, p) = u, m.rec.row_vel(2, p) = v, m.rec.row_vel(3, p) = w;
    }
    benchmark::DoNotOptimize(m.rec.row_vel.data());
  }
  state.counters["per_entry_component"] = benchmark::Counter(
      double(N) * n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// STREAM triad a = b + s c over as many bytes as IWAVE_AT_PANS moves for N
// entries (12 bytes per triad element).
void BM_StreamTriad(benchmark::State& state) {
  const int32_t N = static_cast<int32_t>(state.range(0)),
                threads = static_cast<int32_t>(state.range(1));
  const size_t len = size_t(N) * 32 / 12;
  std::vector<float> a(len), b(len, 1.0f), c(len, 2.0f);
  platform::set_loop_threads(threads);
  for (auto _ : state) {
#pragma omp parallel for schedule(static) num_threads(threads)
    for (size_t i = 0; i < len; ++i) a[i] = b[i] + 3.0f * c[i];
    benchmark::DoNotOptimize(a.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(len) * 12);
}

void sizes(benchmark::internal::Benchmark* b) {
  for (int64_t N : {8000, 32000})
    for (int64_t n : {1, 4, 64, 512})
      for (int64_t threads : {1, 8}) b->Args({N, n, threads});
  b->Args({1000000, 1, 8});
}

}  // namespace

BENCHMARK(BM_IwaveAtPans)
    ->Apply(sizes)
    ->ArgNames({"N", "n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IwaveAtPans)
    ->ArgsProduct({{8000, 32000}, {5}, {1, 8}})
    ->ArgNames({"N", "n", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IwaveAtPansKind5)
    ->ArgsProduct({{8000, 32000}, {0, 1}, {1, 8}})
    ->ArgNames({"N", "finite", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLoopAnchor)
    ->ArgsProduct({{8000, 32000}, {1, 4, 64, 512}})
    ->ArgNames({"N", "n"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StreamTriad)
    ->Args({1000000, 8})
    ->ArgNames({"N", "threads"})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
