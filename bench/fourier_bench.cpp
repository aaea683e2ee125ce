// The harmonic fit's right-hand sides, the hot loop of every analysis: NSIG
// signals of N samples fitted at K frequencies. Three ways over the same
// series in one run: the fit as built (one cosine/sine table per call and
// one matrix product per block of signals, then the LU solve), the literal
// per-sample loop of the normal equations, and FFTW's single-precision r2c of
// every series (the anchor: it gives every bin, the fit only K frequencies
// that are not bins of the window). Arguments: NSIG, N, K.
//
// Then the analysis of a load-transfer pressure series of 2000 panels
// (analysis_ld: one reading of the file, the window's fit) beside one
// list-directed reading of the same file, its floor. Argument: panels.
//
// bench/numpy_rfft_bench.py times numpy.fft.rfft of the same series sizes.

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "fourier/harmonic_fit.hpp"
#include "fourier/series_analysis.hpp"
#include "runtime/format.hpp"
#include "runtime/io_item.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"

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

// A panel-pressure series as the solver writes it: a head line, then per
// step the time (F11.3) and the panels' pressures, 100 a line (1PE13.5).
// 700 steps 0.1 s apart: a window of 630 samples and 70 steps before it.
constexpr int32_t series_steps = 700;

struct PanelSeries {
  std::filesystem::path dir, file;
  explicit PanelSeries(int32_t panels) {
    dir = std::filesystem::temp_directory_path() /
          ("tavik_fourier_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    file = dir / "panels";
    std::string text = rt::format("(A17,I6,I7)", "Panels and steps:", panels, series_steps) + "\n";
    std::vector<float> p(static_cast<size_t>(panels));
    for (int32_t i = 0; i < series_steps; ++i) {
      const float t = 0.1f * static_cast<float>(i);
      for (int32_t j = 0; j < panels; ++j)
        p[static_cast<size_t>(j)] =
            -2.0e4f + 3.0e3f * std::cos(0.5f * t + 0.001f * static_cast<float>(j));
      text += rt::format("(F11.3,100(1PE13.5))", t, std::span<const float>(p)) + "\n";
    }
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size() ||
        std::fclose(f) != 0)
      std::abort();
    // The analyses' listing goes to a file of its own.
    rt::OpenSpec listing;
    listing.file = (dir / "listing").string();
    listing.status = rt::FileStatus::Replace;
    if (!rt::open_unit(fourier::print_unit, listing).ok()) std::abort();
  }
  ~PanelSeries() {
    (void)rt::close_unit(fourier::print_unit);
    std::filesystem::remove_all(dir);
  }
};

// One list-directed reading of the whole series: the head line, then a
// read of the time and every panel's pressure per step.
void BM_PanelSeriesRead(benchmark::State& st) {
  const auto panels = static_cast<int32_t>(st.range(0));
  PanelSeries s(panels);
  std::vector<float> p(static_cast<size_t>(panels));
  constexpr int32_t unit = 40;
  for (auto _ : st) {
    rt::OpenSpec open;
    open.file = s.file.string();
    open.status = rt::FileStatus::Old;
    if (!rt::open_unit(unit, open).ok()) std::abort();
    std::string head;
    (void)rt::read_text_record(unit, head);
    float t = 0.0f;
    const std::array<rt::InItem, 2> items{rt::make_in_item(t),
                                          rt::InItem{rt::ItemType::Real32, p.data(), p.size()}};
    int32_t steps = 0;
    while (rt::read_list_directed(unit, items).ok()) ++steps;
    (void)rt::close_unit(unit);
    if (steps != series_steps) std::abort();
    benchmark::DoNotOptimize(p.data());
  }
  st.counters["panels"] = static_cast<double>(panels);
}

// analysis_ld of the series at three wave components (0.4, 0.5, 0.6 rad/s)
// of a run whose window is its required 62.85 s.
void BM_AnalysisLdPanels(benchmark::State& st) {
  const auto panels = static_cast<int32_t>(st.range(0));
  PanelSeries s(panels);
  fourier::fourier_scalars = {};
  fourier::fourier_scalars.npanels = panels;
  fourier::FourierDataset d;
  d.required_length = 62.85f;
  d.ncomp = 3;
  d.coef_offset = 1;
  d.comp_omega_e = {0.4f, 0.5f, 0.6f};
  d.comp_sign = {1.0f, 1.0f, 1.0f};
  d.comp_amp = {1.0f, 1.0f, 1.0f};
  d.comp_phase = {0.0f, 0.0f, 0.0f};
  d.FILEPR = s.file.string();
  fourier::FourierArrays& f = fourier::fourier_arrays;
  f.panel_mean.allocate(panels);
  f.panel_res.allocate(panels, 3);
  for (auto _ : st) {
    fourier::fourier_datasets = {d};
    int32_t error = 0;
    fourier::analyse_point_quantity(fourier::PointQuantity::load_pressures, 1, 0, false, false,
                                    error);
    if (error != 0) std::abort();
    benchmark::DoNotOptimize(f.panel_res.data());
  }
  fourier::fourier_datasets = {};
  f = {};
  st.counters["panels"] = static_cast<double>(panels);
}

}  // namespace

BENCHMARK(BM_PanelSeriesRead)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AnalysisLdPanels)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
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
