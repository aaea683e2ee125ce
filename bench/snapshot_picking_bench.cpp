// Picking 100 snapshots from a panel-pressure series of 5000 panels beside
// one list-directed read of the whole file: the picking streams the series
// once, so both read every record exactly once. The series is written once
// per size in a scratch folder removed at exit and read from the page cache.
// 1000 steps by default; TAVIK_BENCH_FULL=1 adds the 10^4 steps of the
// target (a 650 MB file).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "snapshots/snapshot_run_data.hpp"
#include "snapshots/snapshot_series.hpp"

namespace {

using namespace tavik;
namespace fs = std::filesystem;

constexpr int32_t npanel = 5000;
constexpr double dt = 0.1;  // [s]
constexpr int32_t snapshots = 100;

fs::path scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("tavik_snapshot_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(
          fs::temp_directory_path() / ("tavik_snapshot_bench_" + std::to_string(::getpid())), ec);
    });
    return d;
  }();
  return dir;
}

// The series of the given steps in the solver's layout (time F11.3, then the
// pressures 1PE13.5, 100 a line).
std::string series(int32_t steps) {
  const fs::path file = scratch() / ("p" + std::to_string(steps) + ".pr");
  if (fs::exists(file)) return file.string();
  std::ofstream out(file);
  out << rt::format("(A17,I6,I7)", "Panels and steps:", npanel, steps) << "\n";
  std::vector<float> p(npanel);
  for (int32_t i = 0; i < steps; ++i) {
    for (int32_t k = 0; k < npanel; ++k) p[size_t(k)] = 1000.0f * float(k % 17) + float(i);
    out << rt::format("(F11.3,100(1PE13.5))", float(dt * i), std::span<const float>(p.data(), 100))
        << "\n";
    for (int32_t k = 100; k < npanel; k += 100)
      out << rt::format("(11X,100(1PE13.5))", std::span<const float>(p.data() + k, 100)) << "\n";
  }
  return file.string();
}

void BM_ListDirectedRead(benchmark::State& state) {
  const std::string file = series(int32_t(state.range(0)));
  std::vector<float> p(npanel);
  for (auto _ : state) {
    rt::OpenSpec spec;
    spec.file = file;
    spec.status = rt::FileStatus::Old;
    spec.action = rt::Action::Read;
    if (!rt::open_unit(21, spec).ok()) std::abort();
    std::string head;
    (void)rt::read_text_record(21, head);
    float t = 0.0f;
    while (rt::read_list(21, t, std::span<float>(p)).ok()) benchmark::DoNotOptimize(p.data());
    (void)rt::close_unit(21);
  }
}

void BM_PickSnapshots(benchmark::State& state) {
  const int32_t steps = int32_t(state.range(0));
  const std::string file = series(steps);
  const double last = dt * (steps - 1);
  for (auto _ : state) {
    snapshots::snapshot_run_data = snapshots::SnapshotRunData{};
    snapshots::SnapshotRunData& d = snapshots::snapshot_run_data;
    d.inp.FILEPR = rt::fixed(file, snapshots::name_length);
    d.pressure_on = true;
    d.npanel = npanel;
    int32_t status = 0;
    snapshots::open_snapshot_series(status);
    if (status != 0) std::abort();
    for (int32_t i = 1; i <= snapshots && status == 0; ++i)
      snapshots::pick_snapshot_records(float(last * i / snapshots), i, status);
    if (status != 0) std::abort();
    benchmark::DoNotOptimize(d.pressure.picked.values.data());
    (void)rt::close_unit(snapshots::pressure_unit);
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Unit(benchmark::kMillisecond);
  if (std::getenv("TAVIK_BENCH_FULL")) b->Arg(10000);
}

BENCHMARK(BM_ListDirectedRead)->Apply(sizes);
BENCHMARK(BM_PickSnapshots)->Apply(sizes);

}  // namespace

BENCHMARK_MAIN();
