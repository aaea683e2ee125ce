// The frequency-to-time run's pressure syntheses beside the bare FFTW
// transforms of their lengths: radiation (every panel's transfer functions
// interpolated at the motion frequencies and one inverse real FFT per
// panel; arguments: panels, motion steps, threads) and diffraction.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "input/tavik_inp.hpp"
#include "platform/threads.hpp"
#include "runtime/units.hpp"
#include "solve/f2t/f2t_pressure_import.hpp"
#include "solve/f2t/f2t_pressures.hpp"
#include "solve/f2t/f2t_state.hpp"
#include "solve/f2t/f2t_waves.hpp"
#include "solve/waves/fft_wave_grid.hpp"
#include "solve/waves/fft_work.hpp"
#include "solve/waves/fftw3_plans.hpp"

namespace {

using namespace tavik;

struct RadiationCase {
  rt::FArray<float, 1> freq;
  rt::FArray<f2t::cfloat, 2> rao;
  rt::FArray<f2t::cfloat, 3> PR;
  rt::FArray<float, 2> result;
};

RadiationCase make_case(int32_t np, int32_t n, int32_t ntable) {
  RadiationCase c;
  const int32_t nf = n / 2 + 1;
  waves::fftw3_init_plans(n, 1);
  c.freq.allocate(nf);
  c.rao.allocate(nf, 6);
  for (int32_t k = 1; k <= nf; ++k) {
    c.freq(k) = 0.002f * static_cast<float>(k - 1);
    for (int m = 1; m <= 6; ++m) c.rao(k, m) = f2t::cfloat(1e-3f / static_cast<float>(k), 1e-4f * m);
  }
  auto& d = f2t::pressure_rao_data;
  d = f2t::PressureRaoData{};
  d.rao_nfreq = ntable;
  d.rao_frequencies.allocate(ntable);
  for (int32_t f = 1; f <= ntable; ++f) d.rao_frequencies(f) = 0.05f * static_cast<float>(f);
  c.PR.allocate(np, 6, ntable);
  for (int32_t f = 1; f <= ntable; ++f)
    for (int m = 1; m <= 6; ++m)
      for (int32_t p = 1; p <= np; ++p)
        c.PR(p, m, f) = std::polar(1000.0f + p, 0.01f * static_cast<float>(f * m));
  // As the radiation driver prepares it.
  c.result.allocate_for_overwrite(np, n);
  waves::prefer_huge_pages(c.result.data(), c.result.size());
  return c;
}

void BM_RadiPres(benchmark::State& state) {
  const int32_t np = static_cast<int32_t>(state.range(0)), n = static_cast<int32_t>(state.range(1));
  platform::set_loop_threads(static_cast<int32_t>(state.range(2)));
  RadiationCase c = make_case(np, n, 40);
  for (auto _ : state) {
    f2t::panel_RadiPres_F2T_compute(6, np, n / 2 + 1, n, c.freq, c.rao, c.PR, c.result);
    benchmark::DoNotOptimize(c.result.data());
  }
  state.counters["us_per_panel"] = benchmark::Counter(
      static_cast<double>(np) * 1e-6, benchmark::Counter::kIsIterationInvariantRate |
                                          benchmark::Counter::kInvert);
  waves::fftw3_destroy_plans();
}
BENCHMARK(BM_RadiPres)->Args({4000, 8192, 1})->Args({4000, 8192, 8})->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: one double c2r of the length per panel.
void BM_BareC2R(benchmark::State& state) {
  const int32_t np = static_cast<int32_t>(state.range(0)), n = static_cast<int32_t>(state.range(1));
  waves::fftw3_init_plans(n, 1);
  std::vector<waves::cdouble> spectrum(static_cast<size_t>(n / 2 + 1), waves::cdouble(1e-3, 0));
  std::vector<double> signal(static_cast<size_t>(n));
  for (auto _ : state)
    for (int32_t p = 0; p < np; ++p) {
      waves::fftw3_backward(signal, spectrum);
      benchmark::DoNotOptimize(signal.data());
    }
  waves::fftw3_destroy_plans();
}
BENCHMARK(BM_BareC2R)->Args({4000, 8192})->Unit(benchmark::kMillisecond)->UseRealTime();

// The diffraction synthesis of a fixed body: 200 components of one heading
// column on the sea's grid of N samples of 0.25 s, a table of 40
// frequencies by 5 headings per panel. Arguments: panels, N, threads.
void set_up_diffraction(int32_t np, int32_t N) {
  rt::OpenSpec spec;
  spec.file = "/dev/null";
  spec.status = rt::FileStatus::Unknown;
  (void)rt::open_unit(6, spec);
  input::solver_input_scalars.SEA_DEPTH = -1;
  input::solver_input_scalars.LFMOT_CORR = 0;
  waves::MODWAVEFFT& m = waves::modwavefft;
  m = waves::MODWAVEFFT{};
  m.num_sim_log2 = static_cast<int32_t>(std::lround(std::log2(N)));
  m.NUM_SIM = N;
  m.TIMESTEP = 0.25f;
  const int32_t nf = N / 2 + 1;
  for (auto* g : {&m.amp_grid, &m.delta_grid, &m.beta_grid}) g->resize_fill(0.0f, nf, 1);
  // Bins between 0.3 and 1.9 rad/s (bin step 2 pi / (N dt)).
  const float domega = 6.2831855f / (0.25f * static_cast<float>(N));
  const int32_t first = static_cast<int32_t>(0.3f / domega) + 2;
  const int32_t last = static_cast<int32_t>(1.9f / domega);
  for (int32_t c = 0; c < 200; ++c) {
    const int32_t bin = first + (last - first) * c / 199;
    m.amp_grid(bin, 1) = 0.01f + 0.001f * static_cast<float>(c % 7);
    m.delta_grid(bin, 1) = 0.37f * static_cast<float>(c);
    m.beta_grid(bin, 1) = 0.5f;
  }
  f2t::f2t_wave_set = f2t::IWAVE_F2T{};
  f2t::f2t_wave_set.f2t_nheading = 1;
  const float zero[3] = {0, 0, 0};
  f2t::f2t_wave_table(6, 9.80665f, 1.0f, 0, zero);
  auto& d = f2t::pressure_rao_data;
  d = f2t::PressureRaoData{};
  d.rao_nfreq = 40, d.rao_nhead = 5;
  d.rao_frequencies.allocate(40), d.rao_headings.allocate(5);
  for (int32_t f = 1; f <= 40; ++f) d.rao_frequencies(f) = 0.05f * static_cast<float>(f);
  for (int32_t h = 1; h <= 5; ++h) d.rao_headings(h) = 45.0f * static_cast<float>(h - 1);
  f2t::modf2t.PD.allocate(np, 40, 5);
  for (int32_t h = 1; h <= 5; ++h)
    for (int32_t f = 1; f <= 40; ++f)
      for (int32_t p = 1; p <= np; ++p)
        f2t::modf2t.PD(p, f, h) = std::polar(1000.0f + p, 0.01f * static_cast<float>(f * h + p));
}

void BM_DiffPres(benchmark::State& state) {
  const int32_t np = static_cast<int32_t>(state.range(0)), N = static_cast<int32_t>(state.range(1));
  platform::set_loop_threads(static_cast<int32_t>(state.range(2)));
  set_up_diffraction(np, N);
  for (auto _ : state) {
    f2t::panel_DiffPres_F2T_compute(6, np, f2t::modf2t.PD);
    benchmark::DoNotOptimize(f2t::f2t_wave_set.f2t_diff_pressure.data());
  }
  f2t::f2t_wave_set.f2t_diff_pressure.deallocate();
  f2t::modf2t.PD.deallocate();
}
BENCHMARK(BM_DiffPres)
    ->ArgsProduct({{1000, 4000}, {4096, 16384}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The floor of the diffraction synthesis: per panel the spectrum of 200
// bins set, FFTW's float c2r on the sea's plan, and the N + 1 samples
// written to a table of the result's size (the STREAM-like write).
void BM_DiffFloor(benchmark::State& state) {
  const int32_t np = static_cast<int32_t>(state.range(0)), N = static_cast<int32_t>(state.range(1));
  const int32_t threads = static_cast<int32_t>(state.range(2));
  set_up_diffraction(1, N);
  std::vector<float> table(static_cast<size_t>(N + 1) * static_cast<size_t>(np));
  for (auto _ : state) {
#pragma omp parallel num_threads(threads)
    {
      waves::WorkArray<std::complex<float>> spectrum(static_cast<size_t>(N / 2 + 1));
      waves::WorkArray<float> series(static_cast<size_t>(N));
#pragma omp for schedule(static)
      for (int32_t p = 0; p < np; ++p) {
        std::fill(spectrum.begin(), spectrum.end(), std::complex<float>(0, 0));
        for (int32_t c = 0; c < 200; ++c) spectrum[static_cast<size_t>(40 + 10 * c)] = {0.01f, 0.02f};
        waves::execute_fft_work_new_array(spectrum.data(), series.data());
        float* column = table.data() + static_cast<size_t>(p) * static_cast<size_t>(N + 1);
        std::copy(series.begin(), series.end(), column);
        column[N] = column[0];
      }
    }
    benchmark::DoNotOptimize(table.data());
  }
}
BENCHMARK(BM_DiffFloor)
    ->ArgsProduct({{1000, 4000}, {4096, 16384}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
