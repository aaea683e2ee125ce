// Wave fields from SWD files: the time update and the evaluations that the
// solver's panel loops call (dphi/dt, velocity, local acceleration,
// elevation, its gradient, the velocity's z derivatives), per point and
// component, for shapes 1, 2, 4 (both implementations), 5 and 6 and the HOSM fields (with a
// closed-form Airy anchor); with a STREAM triad for the memory bound.
// Argument 0: components, argument 1: points.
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

#include "solve/waves/swd/hosm_swd_allocate.hpp"
#include "solve/waves/swd/spectral_wave_data_allocate.hpp"

namespace {

using namespace tavik::waves::swd;

// A little-endian SWD file of linear-looking amplitudes: shapes 1, 2 with n
// components, 5 with n + 1 = (nx + 1)(2 ny + 1), 6 with n components, 4 on
// the square grid nx = ny = n, (n + 1)(2 n + 1) components.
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
  } else if (shp == 4) {
    put(int32_t{1}), put(int32_t(n)), put(int32_t(n)), put(0.02f), put(0.02f);
    values = (n + 1) * (2 * n + 1);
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
  Field(int shp, int n, int impl = 0)
      : path(write_file(shp, n)), f(spectral_wave_data_allocate(path, 0, 0, 0, 20, options(impl))) {}
  static SwdAllocateOptions options(int impl) {
    SwdAllocateOptions o;
    o.impl = impl;
    return o;
  }
  ~Field() {
    f.reset();
    std::filesystem::remove(path);
  }
};

void evaluations(benchmark::State& state, int shp, int impl = 0) {
  const int n = static_cast<int>(state.range(0));
  const int npts = static_cast<int>(state.range(1));
  Field fld(shp, n, impl);
  const double components = shp == 4 ? (n + 1.0) * (2 * n + 1) : n + 1.0;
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
      static_cast<double>(npts) * components, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

void BM_shape1(benchmark::State& s) { evaluations(s, 1); }
void BM_shape2(benchmark::State& s) { evaluations(s, 2); }
void BM_shape5(benchmark::State& s) { evaluations(s, 5); }
void BM_shape4_impl1(benchmark::State& s) { evaluations(s, 4, 1); }
void BM_shape4_impl2(benchmark::State& s) { evaluations(s, 4, 2); }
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

// A HOSM file of linear-looking amplitudes: long-crested with components
// 0..n (ny = 0) or short-crested with (nx + 1)(2 ny + 1) = n + 1, ny = 1.
std::string write_hosm_file(bool short_crested, int n) {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("tavik_hosm_bench_" + std::to_string(::getpid()) + "_" +
                             std::to_string(short_crested) + "_" + std::to_string(n) + ".hosm"))
                               .string();
  std::ofstream f(path, std::ios::binary);
  const auto put = [&](auto v) { f.write(reinterpret_cast<const char*>(&v), sizeof v); };
  const auto text = [&](const std::string& s, size_t len) {
    std::string t = s;
    t.resize(len, ' ');
    f.write(t.data(), static_cast<std::streamsize>(len));
  };
  const int nsteps = 64;
  const int nx = short_crested ? (n + 1) / 3 - 1 : n, ny = short_crested ? 1 : 0;
  const int values = (nx + 1) * (2 * ny + 1);
  text("hosm_bench", 20), text("2026", 20), put(int32_t{1}), put(int32_t{0});
  put(9.81f), put(1.0f), put(int32_t(nx)), put(int32_t(ny)), put(int32_t{1});
  put(200.0f), put(0.02f), put(0.03f), put(0.2f), put(int32_t{nsteps});
  for (int s = 0; s < nsteps; ++s)
    for (int set = 0; set < 4; ++set)
      for (int j = 0; j < values; ++j) {
        const double a = 0.01 / (1 + j), ph = 0.7 * j + 0.1 * s * (set + 1);
        put(static_cast<float>(a * std::cos(ph))), put(static_cast<float>(a * std::sin(ph)));
      }
  return path;
}

// The evaluations of the kind-8 glue's panel loops: dphi/dt, velocity,
// local acceleration, elevation and its gradient.
void hosm_evaluations(benchmark::State& state, bool short_crested) {
  const int n = static_cast<int>(state.range(0));
  const int npts = static_cast<int>(state.range(1));
  const std::string path = write_hosm_file(short_crested, n);
  auto field = hosm_swd_allocate(path, 0, 0, 0, 20);
  std::vector<float> x(npts), y(npts), z(npts);
  for (int i = 0; i < npts; ++i) {
    x[i] = 0.37f * i, y[i] = 0.11f * (i % 97), z[i] = -0.01f * (i % 500);
  }
  float t = 0.0f;
  for (auto _ : state) {
    field->update_time(t);
    t += 0.1f;
    if (t > 10.0f) {
      // The field moves forward only: a new one for the next round.
      state.PauseTiming();
      field.reset();
      field = hosm_swd_allocate(path, 0, 0, 0, 20);
      t = 0.0f;
      state.ResumeTiming();
    }
    double sink = 0;
#pragma omp parallel for reduction(+ : sink) schedule(static)
    for (int i = 0; i < npts; ++i) {
      const HOSM_SWD& f = *field;
      sink += f.potential_dt(x[i], y[i], z[i]);
      sink += f.velocity(x[i], y[i], z[i])[0];
      sink += f.acceleration(x[i], y[i], z[i])[2];
      sink += f.elevation(x[i], y[i]);
      sink += f.elevation_gradient(x[i], y[i])[0];
    }
    benchmark::DoNotOptimize(sink);
  }
  field.reset();
  std::filesystem::remove(path);
  state.counters["ns_per_point_component"] = benchmark::Counter(
      static_cast<double>(npts) * (n + 1), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

void BM_hosm_1d(benchmark::State& s) { hosm_evaluations(s, false); }
void BM_hosm_2d(benchmark::State& s) { hosm_evaluations(s, true); }

// The anchor: the same five quantities of n Airy components in closed form
// over infinite depth, one sine-cosine pair and one exponential per
// component and point, as a linear wave model sums them.
void BM_hosm_airy_anchor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int npts = static_cast<int>(state.range(1));
  std::vector<double> k(n + 1), w(n + 1), a(n + 1), d(n + 1), c(n + 1), s(n + 1);
  for (int j = 0; j <= n; ++j) {
    k[j] = 0.02 * (j + 1), w[j] = std::sqrt(9.81 * k[j]), a[j] = 0.01 / (1 + j), d[j] = 0.7 * j;
    c[j] = std::cos(0.35), s[j] = std::sin(0.35);
  }
  std::vector<float> x(npts), y(npts), z(npts);
  for (int i = 0; i < npts; ++i) {
    x[i] = 0.37f * i, y[i] = 0.11f * (i % 97), z[i] = -0.01f * (i % 500);
  }
  double t = 0.0;
  for (auto _ : state) {
    t = t < 10.0 ? t + 0.1 : 0.0;
    double sink = 0;
#pragma omp parallel for reduction(+ : sink) schedule(static)
    for (int i = 0; i < npts; ++i) {
      // Five evaluations of the panel loop, each its own pass as the glue calls them.
      for (int pass = 0; pass < 5; ++pass) {
        const double zz = pass == 3 || pass == 4 ? 0.0 : z[i];
        double sum = 0;
        for (int j = 0; j <= n; ++j) {
          const double th = w[j] * t + d[j] - k[j] * (c[j] * x[i] + s[j] * y[i]);
          sum += a[j] * std::exp(k[j] * zz) * (std::cos(th) + std::sin(th));
        }
        sink += sum;
      }
    }
    benchmark::DoNotOptimize(sink);
  }
  state.counters["ns_per_point_component"] = benchmark::Counter(
      static_cast<double>(npts) * (n + 1), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

void BM_hosm_update_time(benchmark::State& state) {
  const int n = static_cast<int>(state.range(1));
  const std::string path = write_hosm_file(state.range(0) == 2, n);
  auto field = hosm_swd_allocate(path, 0, 0, 0, 20);
  float t = 0.0f;
  for (auto _ : state) {
    field->update_time(t);
    t += 0.05f;
    if (t > 10.0f) {
      state.PauseTiming();
      field.reset();
      field = hosm_swd_allocate(path, 0, 0, 0, 20);
      t = 0.0f;
      state.ResumeTiming();
    }
  }
  field.reset();
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_shape1)->ArgsProduct({{16, 64, 256}, {8000, 32000}})->UseRealTime();
BENCHMARK(BM_shape2)->ArgsProduct({{16, 64, 256}, {8000, 32000}})->UseRealTime();
BENCHMARK(BM_shape5)->ArgsProduct({{15, 63, 255}, {8000, 32000}})->UseRealTime();
BENCHMARK(BM_shape4_impl1)->ArgsProduct({{16, 32}, {8000}})->UseRealTime();
BENCHMARK(BM_shape4_impl2)->ArgsProduct({{16, 32}, {8000}})->UseRealTime();
BENCHMARK(BM_shape6)->ArgsProduct({{16, 64, 256}, {8000, 32000}})->UseRealTime();
BENCHMARK(BM_update_time)->Args({1, 256})->Args({2, 256})->Args({5, 255})->Args({6, 256});
BENCHMARK(BM_hosm_1d)->ArgsProduct({{16, 64, 256}, {8000, 32000}})->UseRealTime();
BENCHMARK(BM_hosm_2d)->ArgsProduct({{15, 63, 255}, {8000, 32000}})->UseRealTime();
BENCHMARK(BM_hosm_airy_anchor)->ArgsProduct({{16, 64, 256}, {8000, 32000}})->UseRealTime();
// The anchor at the component counts of the shape-4 cases (561, 2,145).
BENCHMARK(BM_hosm_airy_anchor)->Args({560, 8000})->Args({2144, 8000})->UseRealTime();
BENCHMARK(BM_hosm_update_time)->Args({1, 256})->Args({2, 255})->Args({1, 4096});
BENCHMARK(BM_stream_triad)->Arg(1 << 22)->UseRealTime();
BENCHMARK_MAIN();
