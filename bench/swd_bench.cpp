// Wave fields from SWD files: the time update and the evaluations that the
// solver's panel loops call (dphi/dt, velocity, local acceleration,
// elevation, its gradient, the velocity's z derivatives), per point and
// component, for shapes 1, 2, 5 and 6; with a STREAM triad for the memory
// bound. Argument 0: components, argument 1: points.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "solve/waves/swd/spectral_wave_data_allocate.hpp"

namespace {

using namespace tavik::waves::swd;

// A little-endian SWD file of linear-looking amplitudes: shapes 1, 2 with n
// components, 5 with n + 1 = (nx + 1)(2 ny + 1), 6 with n components.
std::string write_file(int shp, int n) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("tavik_swd_bench_" + std::to_string(::getpid()) + "_" +
                             std::to_string(shp) + "_" + std::to_string(n) + ".swd"))
                               .string();
  std::ofstream f(path, std::ios::binary);
  const auto put = [&](auto v) { f.write(reinterpret_cast<const char*>(&v), sizeof v); };
  const auto text = [&](const std::string& s, size_t len) {
    std::string t = s;
    t.resize(len, ' ');
    f.write(t.data(), static_cast<std::streamsize>(len));
  };
  const int nsteps = 64;
  put(37.0221f), put(int32_t{100}), put(int32_t(shp)), put(int32_t{1});
  text("swd_bench", 30), text("2026", 20), put(int32_t{0});
  put(9.81f), put(1.0f), put(int32_t{0}), put(int32_t{nsteps}), put(0.2f);
  int values = n + 1;
  if (shp == 1 || shp == 2) {
    put(int32_t{1}), put(int32_t(n)), put(0.02f);
    if (shp == 2) put(200.0f);
  } else if (shp == 5) {
    const int nx = (n + 1) / 3 - 1;  // ny = 1: (nx + 1) * 3 = n + 1
    put(int32_t{1}), put(int32_t(nx)), put(int32_t{1}), put(0.02f), put(0.03f), put(200.0f);
    values = (nx + 1) * 3;
  } else {
    put(int32_t{1}), put(int32_t(n)), put(200.0f);
    for (int j = 1; j <= n; ++j) put(0.01f), put(0.02f * j), put(0.01f * j), put(0.3f * j);
    return path;
  }
  for (int s = 0; s < nsteps; ++s)
    for (int set = 0; set < 4; ++set)
      for (int j = 0; j < values; ++j) {
        const double a = 0.01 / (1 + j), ph = 0.7 * j + 0.1 * s * (set + 1);
        put(static_cast<float>(a * std::cos(ph))), put(static_cast<float>(a * std::sin(ph)));
      }
  return path;
}

struct Field {
  std::string path;
  std::unique_ptr<SPECTRAL_WAVE_DATA> f;
  Field(int shp, int n) : path(write_file(shp, n)), f(spectral_wave_data_allocate(path, 0, 0, 0, 20)) {}
  ~Field() {
    f.reset();
    std::filesystem::remove(path);
  }
};

void evaluations(benchmark::State& state, int shp) {
  const int n = static_cast<int>(state.range(0));
  const int npts = static_cast<int>(state.range(1));
  Field fld(shp, n);
  if (fld.f->error_raised()) {
    state.SkipWithError(fld.f->error_message().c_str());
    return;
  }
  std::vector<float> x(npts), y(npts), z(npts);
  for (int i = 0; i < npts; ++i) {
    x[i] = 0.37f * i, y[i] = 0.11f * (i % 97), z[i] = -0.01f * (i % 500);
  }
  float t = 0.0f;
  for (auto _ : state) {
    fld.f->update_time(t);
    t = t < 10.0f ? t + 0.1f : 0.0f;
    double sink = 0;
#pragma omp parallel for reduction(+ : sink) schedule(static)
    for (int i = 0; i < npts; ++i) {
      const SPECTRAL_WAVE_DATA& f = *fld.f;
      sink += f.potential_dt(x[i], y[i], z[i]);
      sink += f.velocity(x[i], y[i], z[i])[0];
      sink += f.local_acceleration(x[i], y[i], z[i])[2];
      sink += f.elevation(x[i], y[i]);
      sink += f.elevation_gradient(x[i], y[i])[0];
      sink += f.velocity_gradient(x[i], y[i], z[i])[5];
    }
    benchmark::DoNotOptimize(sink);
  }
  state.counters["ns_per_point_component"] = benchmark::Counter(
      static_cast<double>(npts) * (n + 1), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

void BM_shape1(benchmark::State& s) { evaluations(s, 1); }
void BM_shape2(benchmark::State& s) { evaluations(s, 2); }
void BM_shape5(benchmark::State& s) { evaluations(s, 5); }
void BM_shape6(benchmark::State& s) { evaluations(s, 6); }

void BM_update_time(benchmark::State& state) {
  Field fld(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  float t = 0.0f;
  for (auto _ : state) {
    fld.f->update_time(t);
    t = t < 10.0f ? t + 0.05f : 0.0f;
  }
}

void BM_stream_triad(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  std::vector<double> a(n, 1.0), b(n, 2.0), c(n, 3.0);
  for (auto _ : state) {
#pragma omp parallel for schedule(static)
    for (std::ptrdiff_t i = 0; i < static_cast<std::ptrdiff_t>(n); ++i) a[i] = b[i] + 1.5 * c[i];
    benchmark::DoNotOptimize(a.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 24 * static_cast<int64_t>(n));
}

}  // namespace

BENCHMARK(BM_shape1)->ArgsProduct({{16, 64, 256}, {8000, 32000}})->UseRealTime();
BENCHMARK(BM_shape2)->ArgsProduct({{16, 64, 256}, {8000, 32000}})->UseRealTime();
BENCHMARK(BM_shape5)->ArgsProduct({{15, 63, 255}, {8000, 32000}})->UseRealTime();
BENCHMARK(BM_shape6)->ArgsProduct({{16, 64, 256}, {8000, 32000}})->UseRealTime();
BENCHMARK(BM_update_time)->Args({1, 256})->Args({2, 256})->Args({5, 255})->Args({6, 256});
BENCHMARK(BM_stream_triad)->Arg(1 << 22)->UseRealTime();
BENCHMARK_MAIN();
