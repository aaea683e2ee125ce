// The frequency-to-time run's radiation pressure synthesis: every panel's
// transfer functions interpolated at the motion frequencies and one inverse
// real FFT per panel, beside the bare FFTW transforms of that length.
// Arguments: panels, motion steps, threads.

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#include "platform/threads.hpp"
#include "solve/f2t/f2t_pressure_import.hpp"
#include "solve/f2t/f2t_pressures.hpp"
#include "solve/f2t/f2t_state.hpp"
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
  c.result.allocate(np, n);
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

}  // namespace

BENCHMARK_MAIN();
