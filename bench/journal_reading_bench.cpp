// The matrix preparation's reading of the set-up journals of a half body at
// N = 2000, 4000 and 8000 unknowns: ".jou1" and ".jou1a" (N rows each, read
// record by record in turn into the rows of the column-major right-hand-side
// matrices) and ".jou2" (the two N x N systems and their pivots), beside a
// plain read() of the same bytes. The rows go through a buffer of `block`
// rows transposed into the columns (64, the solver's choice) or are
// scattered element by element (1). The files are written once per N in a
// scratch folder that is removed at exit; the reads run from the page cache.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "input/journal_records.hpp"
#include "runtime/farray.hpp"
#include "runtime/units.hpp"

namespace {

using namespace tavik;
namespace fs = std::filesystem;

fs::path scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("tavik_journal_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(
          fs::temp_directory_path() / ("tavik_journal_bench_" + std::to_string(::getpid())), ec);
    });
    return d;
  }();
  return dir;
}

void open_unit(int32_t unit, const fs::path& file, rt::FileStatus status) {
  rt::OpenSpec spec;
  spec.file = file.string();
  spec.status = status;
  spec.form = rt::Form::Unformatted;
  if (status == rt::FileStatus::Old) spec.action = rt::Action::Read;
  if (!rt::open_unit(unit, spec).ok()) std::abort();
}

// The three journals of N unknowns, written once.
std::string journals(int64_t N) {
  static std::map<int64_t, std::string> made;
  if (auto it = made.find(N); it != made.end()) return it->second;
  const std::string stem = (scratch() / ("n" + std::to_string(N))).string();
  std::vector<float> row(static_cast<size_t>(N));
  for (const char* suffix : {".jou1", ".jou1a"}) {
    open_unit(40, stem + suffix, rt::FileStatus::Replace);
    for (int64_t i = 0; i < N; ++i) {
      for (int64_t j = 0; j < N; ++j) row[j] = 1.0f / static_cast<float>(1 + i + j);
      if (!input::write_influence_row(40, row).ok()) std::abort();
    }
    if (!rt::close_unit(40).ok()) std::abort();
  }
  std::vector<float> A(static_cast<size_t>(N * N), 0.5f);
  std::vector<int32_t> ipvt(static_cast<size_t>(N));
  for (int64_t i = 0; i < N; ++i) ipvt[i] = static_cast<int32_t>(i + 1);
  open_unit(40, stem + ".jou2", rt::FileStatus::Replace);
  for (int k = 0; k < 2; ++k)
    if (!input::write_matrix_record(40, A).ok() || !input::write_pivot_record(40, ipvt).ok())
      std::abort();
  if (!rt::close_unit(40).ok()) std::abort();
  return made.emplace(N, stem).first->second;
}

// The reading of the matrix preparation: interleaved rows, then the systems.
void BM_PrelimJournalReading(benchmark::State& state) {
  const int64_t N = state.range(0), block = state.range(1);
  const std::string stem = journals(N);
  rt::FArray<float, 2> rmat(N, N), rmata(N, N), A(N, N), AA(N, N);
  rt::FArray<int32_t, 1> ipvta(N), ipvtaa(N);
  const size_t nn = static_cast<size_t>(N * N), n = static_cast<size_t>(N);
  for (auto _ : state) {
    open_unit(11, stem + ".jou1", rt::FileStatus::Old);
    open_unit(15, stem + ".jou1a", rt::FileStatus::Old);
    open_unit(12, stem + ".jou2", rt::FileStatus::Old);
    const input::RowFile files[2] = {{11, rmat.data()}, {15, rmata.data()}};
    input::RowReadFailure failure;
    bool ok = input::read_row_records(files, N, N, failure, block).ok();
    ok = ok && input::read_matrix_record(12, std::span<float>(A.data(), nn)).ok();
    ok = ok && input::read_pivot_record(12, std::span<int32_t>(ipvta.data(), n)).ok();
    ok = ok && input::read_matrix_record(12, std::span<float>(AA.data(), nn)).ok();
    ok = ok && input::read_pivot_record(12, std::span<int32_t>(ipvtaa.data(), n)).ok();
    if (!ok) state.SkipWithError("journal read failed");
    for (int32_t u : {11, 15, 12}) (void)rt::close_unit(u);
    benchmark::DoNotOptimize(rmat.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(4 * nn * 4));
}

// read() of the same three files into one buffer, the yardstick.
void BM_PlainReadOfTheJournals(benchmark::State& state) {
  const int64_t N = state.range(0);
  const std::string stem = journals(N);
  size_t total = 0;
  for (const char* s : {".jou1", ".jou1a", ".jou2"}) total += fs::file_size(stem + s);
  std::vector<char> buffer(total);
  for (auto _ : state) {
    size_t at = 0;
    for (const char* s : {".jou1", ".jou1a", ".jou2"}) {
      const int fd = ::open((stem + s).c_str(), O_RDONLY);
      for (ssize_t got; (got = ::read(fd, buffer.data() + at, total - at)) > 0;)
        at += static_cast<size_t>(got);
      ::close(fd);
    }
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(total));
}

}  // namespace

BENCHMARK(BM_PlainReadOfTheJournals)
    ->Arg(2000)
    ->Arg(4000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PrelimJournalReading)
    ->Args({2000, 64})
    ->Args({4000, 64})
    ->Args({8000, 64})
    ->Args({8000, 16})
    ->Args({8000, 256})
    ->Args({4000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_MAIN();
