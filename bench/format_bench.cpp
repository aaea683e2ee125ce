// Formatted output of time-series reals as 1PE16.8, the layout of the results
// tables, in memory and to a file unit; and, for the comparison with the GNU
// Fortran runtime (compare-with-gfortran), list-directed writes and reads of
// the same values through a file. Every case does one statement per value, as
// the Fortran timing programs in fortran/ do; the argument is the number of
// values and the counter ns_per_value the figure to compare.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"

namespace {

using namespace tavik::rt;

std::vector<double> series(size_t n) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) {
    v[i] =
        1.0e3 * std::sin(0.01 * static_cast<double>(i)) * std::exp(-1e-6 * static_cast<double>(i));
  }
  return v;
}

void per_value(benchmark::State& state) {
  // An inverted rate of values/1e9 reads as nanoseconds per value.
  state.counters["ns_per_value"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)) * 1e-9,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

std::string temp_file(const char* name) {
  return (std::filesystem::temp_directory_path() / name).string();
}

constexpr int32_t kUnit = 77;

bool open_for(const std::string& path, FileStatus status, benchmark::State& state) {
  OpenSpec open_spec;
  open_spec.file = path;
  open_spec.status = status;
  const IoStatus st = open_unit(kUnit, open_spec);
  if (!st.ok()) state.SkipWithError(st.message.c_str());
  return st.ok();
}

// One internal WRITE(text,'(1PE16.8)') per value.
void BM_Format1PE16_8_Records(benchmark::State& state) {
  const std::vector<double> v = series(static_cast<size_t>(state.range(0)));
  std::vector<std::string> records;
  records.reserve(1);
  for (auto _ : state) {
    for (double x : v) {
      records.clear();
      const OutItem item = make_out_item(x);
      format_records("(1PE16.8)", std::span<const OutItem>(&item, 1), records);
      benchmark::DoNotOptimize(records.data());
    }
  }
  per_value(state);
}
BENCHMARK(BM_Format1PE16_8_Records)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// WRITE(u,'(1PE16.8)') x(i) to a file.
void BM_Format1PE16_8_Unit(benchmark::State& state) {
  const std::vector<double> v = series(static_cast<size_t>(state.range(0)));
  const std::string path = temp_file("tavik_format_bench.txt");
  for (auto _ : state) {
    if (!open_for(path, FileStatus::Replace, state)) break;
    for (double x : v) write_fmt(kUnit, "(1PE16.8)", x);
    (void)close_unit(kUnit);
  }
  std::filesystem::remove(path);
  per_value(state);
}
BENCHMARK(BM_Format1PE16_8_Unit)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// WRITE(u,*) x(i) to a file.
void BM_ListWrite_Unit(benchmark::State& state) {
  const std::vector<double> v = series(static_cast<size_t>(state.range(0)));
  const std::string path = temp_file("tavik_list_bench.txt");
  for (auto _ : state) {
    if (!open_for(path, FileStatus::Replace, state)) break;
    for (double x : v) write_list(kUnit, x);
    (void)close_unit(kUnit);
  }
  std::filesystem::remove(path);
  per_value(state);
}
BENCHMARK(BM_ListWrite_Unit)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// READ(u,*) x(i) back from the file the list-directed write made.
void BM_ListRead_Unit(benchmark::State& state) {
  const size_t n = static_cast<size_t>(state.range(0));
  const std::vector<double> v = series(n);
  const std::string path = temp_file("tavik_list_read_bench.txt");
  if (!open_for(path, FileStatus::Replace, state)) return;
  for (double x : v) write_list(kUnit, x);
  (void)close_unit(kUnit);
  std::vector<double> back(n);
  for (auto _ : state) {
    if (!open_for(path, FileStatus::Old, state)) break;
    for (double& x : back) read_list(kUnit, x);
    (void)close_unit(kUnit);
    benchmark::DoNotOptimize(back.data());
  }
  std::filesystem::remove(path);
  per_value(state);
}
BENCHMARK(BM_ListRead_Unit)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
