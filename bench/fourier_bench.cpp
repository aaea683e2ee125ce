// The harmonic fit's right-hand sides, the hot loop of every analysis: NSIG
// signals of N samples fitted at K frequencies. Three ways over the same
// series in one run: the fit as built (one cosine/sine table per call and
// one matrix product per block of signals, then the LU solve), the literal
// per-sample loop of the normal equations, and FFTW's single-precision r2c of
// every series (the anchor: it gives every bin, the fit only K frequencies
// that are not bins of the window). Arguments: NSIG, N, K.

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "fourier/harmonic_fit.hpp"

namespace {

using namespace tavik;

struct Series {
  std::vector<float> omega, t;
  rt::FArray<float, 2> x;
  Series(int32_t nsig, int32_t n, int32_t k) : x(nsig, n) {
    for (int32_t i = 0; i < k; ++i)
      omega.push_back(0.2f + 1.3f * static_cast<float>(i) / static_cast<float>(k));
    for (int32_t i = 0; i < n; ++i) t.push_back(0.05f * static_cast<float>(i));
    for (int32_t i = 1; i <= n; ++i)
      for (int32_t j = 1; j <= nsig; ++j)
        x(j, i) =
            10.0f + std::sin(0.37f * t[static_cast<size_t>(i - 1)] + 0.01f * static_cast<float>(j));
  }
};

void set_counters(benchmark::State& st) {
  st.counters["NSIG"] = static_cast<double>(st.range(0));
  st.counters["N"] = static_cast<double>(st.range(1));
  st.counters["K"] = static_cast<double>(st.range(2));
}

void BM_Fourint(benchmark::State& st) {
  const auto nsig = static_cast<int32_t>(st.range(0)), n = static_cast<int32_t>(st.range(1)),
             k = static_cast<int32_t>(st.range(2));
  fourier::fourier_scalars = {};
  Series s(nsig, n, k);
  rt::FArray<float, 2> r(2 * k + 1, nsig);
  int32_t flag = 0;
  for (auto _ : st) {
    fourier::fourint(6, k, nsig, s.omega.data(), s.t.data(), s.x, 1, n, r, false, flag);
    benchmark::DoNotOptimize(r.data());
  }
  set_counters(st);
}

void BM_LiteralLoop(benchmark::State& st) {
  const auto nsig = static_cast<int32_t>(st.range(0)), n = static_cast<int32_t>(st.range(1)),
             k = static_cast<int32_t>(st.range(2));
  Series s(nsig, n, k);
  std::vector<float> a(static_cast<size_t>(4) * k * k), b(static_cast<size_t>(2) * k * nsig);
  for (auto _ : st) {
    fourier::fourint_normal_equations(2 * k, k, nsig, s.omega.data(), s.t.data(), s.x, 1, n,
                                      a.data(), b.data());
    benchmark::DoNotOptimize(b.data());
  }
  set_counters(st);
}

void BM_FftwR2c(benchmark::State& st) {
  const auto nsig = static_cast<int32_t>(st.range(0)), n = static_cast<int32_t>(st.range(1));
  Series s(nsig, n, 1);
  std::vector<fftwf_complex> out(static_cast<size_t>(n / 2 + 1) * nsig);
  // The record holds the signals interleaved (signal fastest): the plan reads
  // them with stride NSIG, as the fit does.
  int dims[1] = {n};
  fftwf_plan plan = fftwf_plan_many_dft_r2c(1, dims, nsig, s.x.data(), nullptr, nsig, 1, out.data(),
                                            nullptr, 1, n / 2 + 1, FFTW_ESTIMATE);
  for (auto _ : st) {
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out.data());
  }
  fftwf_destroy_plan(plan);
  set_counters(st);
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Args({1, 4096, 2})->Args({1, 65536, 128})->Args({100, 16384, 16})->Args({2000, 4096, 16});
  b->Args({2000, 16384, 2})->Args({2000, 16384, 16})->Args({200, 65536, 128});
}

}  // namespace

BENCHMARK(BM_Fourint)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FftwR2c)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
// The literal loop costs NSIG K N sine/cosine pairs: one pass is enough.
BENCHMARK(BM_LiteralLoop)
    ->Args({1, 4096, 2})
    ->Args({100, 16384, 16})
    ->Args({2000, 16384, 16})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
