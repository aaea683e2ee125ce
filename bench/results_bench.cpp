// The results layer beside the plain calls it competes with:
//   - 10^4 GCOORD records into a results database (tables completed, the
//     superelement registered, the file closed and committed) against 4 KB
//     pwrites of a file of its size (with and without the fsync of the
//     close, and made anew as a database is), and GREC73 over them against
//     its pread;
//   - 2.5·10^5 GCOORD cards written with PRES73 and read with GREC73
//     (formatted at width 16), and the same as unformatted records.
// Counters: us_per_record (per line or record). GNU Fortran's side for the
// card files: bench/fortran/card_timing.f90 through bench/compare-with-gfortran.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/results/pointer_tables.hpp"
#include "support/results/record_access.hpp"
#include "support/results/record_readers.hpp"
#include "support/results/record_writers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/superelements.hpp"
#include "support/results/tests/layer_start.hpp"
#include "support/results/toolkit_registry.hpp"

namespace {

using namespace tavik::support;
namespace fs = std::filesystem;
namespace rt = tavik::rt;

constexpr int32_t database_records = 10000;
constexpr int32_t card_records = 250000;
constexpr int32_t unit = 20;

const fs::path& folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("tavik_results_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    rt::OpenSpec spec;
    spec.file = "/dev/null";
    spec.status = rt::FileStatus::Old;
    (void)rt::open_unit(99, spec);
    return d;
  }();
  return dir;
}

void start_afresh() {
  if (dhs.fil.HTAB != 0) MACL02(0);
  dhs = DataHandling{};
  results_layer = ResultsLayer{};
  toolkit_registry = ToolkitRegistry{};
  dhs.safe.IW = 99;
  start_results_layer();
  if (dhs.safe.IERR < 0) std::abort();
}

// The record of a node, made in the caller's array as a program would
// (no allocation of the benchmark's own in the times).
void gcoord(int32_t node, std::vector<float>& rec) {
  const float x = static_cast<float>(node);
  rec.assign({5.0f, x, 0.25f * x, -1.5f * x, 1.0f / x});
}

void write_database(const std::string& file) {
  std::string status = "NEW";
  OPEN73(1, "", file, "", status);
  int32_t flag = 0;
  std::vector<float> rec(5);
  for (int32_t n = 1; n <= database_records; ++n) {
    gcoord(n, rec);
    int32_t nrec = 5;
    PRES73("GCOORD", 5, rec, nrec, flag);
    if (flag < 0) std::abort();
  }
  PTCL73("GCOORD", flag);
  PSEL73(1, flag);
  RSEL73(flag);
  CLOS73(0, flag);
  if (flag < 0) std::abort();
}

void BM_DatabaseWrite(benchmark::State& state) {
  start_afresh();
  const std::string file = (folder() / "w.QIN").string();
  for (auto _ : state) write_database(file);
  state.counters["us_per_record"] =
      benchmark::Counter(1e-6 * database_records, benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
  state.counters["file_bytes"] = static_cast<double>(fs::file_size(file));
}

void BM_DatabaseRead(benchmark::State& state) {
  start_afresh();
  const std::string file = (folder() / "r.QIN").string();
  write_database(file);
  for (auto _ : state) {
    std::string status = "READ";
    OPEN73(1, "", file, "", status);
    int32_t iref = 0, flag = 0;
    CSEL73(iref, flag);
    RWND73("GCOORD", 0, flag);
    std::vector<float> rec(16);
    int32_t count = 0;
    while (true) {
      std::string name = "GCOORD";
      int32_t nwr = 0, lenrec = 16;
      GREC73(name, nwr, rec, lenrec, flag);
      if (flag != 0) break;
      ++count;
    }
    if (count != database_records) std::abort();
    CLOS73(0, flag);
  }
  state.counters["us_per_record"] =
      benchmark::Counter(1e-6 * database_records, benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}

// Plain 4 KB pwrites and preads of a file as large as the database. With
// range 1 the pwrites end with the one fsync with which closing a results
// database commits it: the like-for-like reference of the database's time.
// Range 2 also makes the file anew as a new database is made (the previous
// file kept as ".bak", the one before it removed): the part of the
// database's time that is the file system's.
void BM_PlainWrite(benchmark::State& state) {
  const bool commit = state.range(0) != 0;
  const bool anew = state.range(0) == 2;
  start_afresh();
  const std::string qin = (folder() / "size.QIN").string();
  write_database(qin);
  const size_t bytes = fs::file_size(qin);
  const std::string file = (folder() / "plain.bin").string();
  std::vector<char> block(4096, 7);
  const std::string bak = file + ".bak";
  for (auto _ : state) {
    if (anew) {
      ::unlink(bak.c_str());
      ::rename(file.c_str(), bak.c_str());
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (size_t at = 0; at < bytes; at += block.size())
      if (::pwrite(fd, block.data(), block.size(), static_cast<off_t>(at)) < 0) std::abort();
    if (commit && ::fsync(fd) != 0) std::abort();
    ::close(fd);
  }
}

void BM_PlainRead(benchmark::State& state) {
  start_afresh();
  const std::string qin = (folder() / "size.QIN").string();
  write_database(qin);
  const size_t bytes = fs::file_size(qin);
  std::vector<char> block(4096);
  for (auto _ : state) {
    const int fd = ::open(qin.c_str(), O_RDONLY);
    for (size_t at = 0; at < bytes; at += block.size())
      if (::pread(fd, block.data(), block.size(), static_cast<off_t>(at)) < 0) std::abort();
    ::close(fd);
  }
}

void open_cards(const std::string& file, bool unformatted, bool reading) {
  results_layer = ResultsLayer{};
  (void)folder();
  dhs.safe.IW = 99;  // the layer's messages (the end of the file) to /dev/null
  rt::OpenSpec spec;
  spec.file = file;
  spec.status = reading ? rt::FileStatus::Old : rt::FileStatus::Replace;
  spec.form = unformatted ? rt::Form::Unformatted : rt::Form::Formatted;
  spec.action = reading ? rt::Action::Read : rt::Action::ReadWrite;
  if (!rt::open_unit(unit, spec).ok()) std::abort();
  int32_t u = unit, zero = 0, flag = 0;
  const char* form = unformatted ? "UNFORMATTED" : "FORMATTED";
  if (reading) {
    SRES73(u, form, zero, "DEFAULT", 0, flag);
  } else {
    SRES73(zero, "DEFAULT", u, form, 0, flag);
  }
}

void write_cards(const std::string& file, bool unformatted, benchmark::State* state = nullptr) {
  // As GNU Fortran's side is timed: from after the open (which empties the
  // file of the run before) to after the close.
  if (state != nullptr) state->PauseTiming();
  open_cards(file, unformatted, false);
  if (state != nullptr) state->ResumeTiming();
  int32_t flag = 0;
  std::vector<float> rec(5);
  for (int32_t n = 1; n <= card_records; ++n) {
    gcoord(n, rec);
    int32_t nrec = 5;
    PRES73("GCOORD", 5, rec, nrec, flag);
  }
  if (!rt::close_unit(unit).ok()) std::abort();
}

void read_cards(const std::string& file, bool unformatted, benchmark::State& state) {
  state.PauseTiming();
  open_cards(file, unformatted, true);
  state.ResumeTiming();
  std::vector<float> rec(16);
  int32_t flag = 0, count = 0;
  std::string name;  // the program's CHARACTER*8 variable, kept across the reads
  while (true) {
    int32_t nwr = 0, lenrec = 16;
    GREC73(name, nwr, rec, lenrec, flag);
    if (flag < 0) break;
    ++count;
  }
  if (count != card_records) std::abort();
  (void)rt::close_unit(unit);
}

void BM_CardsWrite(benchmark::State& state) {
  const bool unformatted = state.range(0) != 0;
  const std::string file = (folder() / (unformatted ? "c.QIU" : "c.FEM")).string();
  for (auto _ : state) write_cards(file, unformatted, &state);
  state.counters["us_per_record"] =
      benchmark::Counter(1e-6 * card_records, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

void BM_CardsRead(benchmark::State& state) {
  const bool unformatted = state.range(0) != 0;
  const std::string file = (folder() / (unformatted ? "c.QIU" : "c.FEM")).string();
  write_cards(file, unformatted);
  for (auto _ : state) read_cards(file, unformatted, state);
  state.counters["us_per_record"] =
      benchmark::Counter(1e-6 * card_records, benchmark::Counter::kIsIterationInvariantRate |
                                                  benchmark::Counter::kInvert);
}

BENCHMARK(BM_DatabaseWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainWrite)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DatabaseRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CardsWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CardsRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(folder(), ec);
  return 0;
}
