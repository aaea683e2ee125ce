// Word transfers of the data handling system beside plain system calls on a
// file in the same folder (both through the page cache):
//   - 64 MB in 1024-word runs (buffered) against pwrite/pread of 4 KB blocks,
//   - 64 MB in 16384-word runs (direct) against 64 KB blocks,
//   - 10^5 random 100-word transfers inside a 2 MB file against one pwrite
//     or pread a record.
// Each benchmark reports bytes per second; the ratios are the figures to
// watch (at least 0.7, 0.9; 10 for random writes, 2 for random reads).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/datafile/word_transfers.hpp"

namespace {

using namespace tavik::support;
namespace fs = std::filesystem;

constexpr int64_t total_words = 16 * 1024 * 1024;  // 64 MB
constexpr int64_t random_file_words = 512 * 1024;  // 2 MB
constexpr int random_transfers = 100000;
constexpr int32_t record_words = 100;

const fs::path& folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("tavik_datafile_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    tavik::rt::OpenSpec spec;
    spec.file = "/dev/null";
    spec.status = tavik::rt::FileStatus::Old;
    (void)tavik::rt::open_unit(99, spec);
    return d;
  }();
  return dir;
}

// A fresh data handling system for each benchmark (each open of a file with
// an account keeps a free-area record of CD-array 10 for the run).
void start_afresh() {
  if (dhs.fil.HTAB != 0) MACL02(0);
  dhs = DataHandling{};
  dhs.safe.IW = 99;
  int32_t NSF = 0, NWR = 0;
  const int32_t mnws[1] = {1}, mcdfu[2] = {7, 8}, units[1] = {0};
  OPEN00(30, 1, NSF, NWR, nullptr, mnws, mcdfu, units, nullptr);
  if (dhs.safe.IERR < 0) std::abort();
}

// Opens MD-file 1 under name.
void open_md(const std::string& name, const char* how) {
  std::string file = (folder() / name).string(), status = how;
  MAOP02(1, 1, 12, file, status);
  if (dhs.safe.IERR < 0) std::abort();
}

void close_md() {
  MACL02(1);
  if (dhs.safe.IERR < 0) std::abort();
}

// The first data word: past the control area's sector.
constexpr int32_t first_word = 1025;

void write_sequential(benchmark::State& state, int32_t run) {
  start_afresh();
  std::vector<int32_t> a(static_cast<size_t>(run), 7);
  for (auto _ : state) {
    open_md("seq.QIN", "NEW");
    for (int64_t done = 0; done < total_words; done += run) {
      int32_t ip = static_cast<int32_t>(first_word + done);
      MAWS02(1, ip, run, a.data());
    }
    close_md();
  }
  state.SetBytesProcessed(state.iterations() * total_words * 4);
}

void read_sequential(benchmark::State& state, int32_t run) {
  start_afresh();
  std::vector<int32_t> a(static_cast<size_t>(run), 7);
  open_md("seqr.QIN", "NEW");
  for (int64_t done = 0; done < total_words; done += run) {
    int32_t ip = static_cast<int32_t>(first_word + done);
    MAWS02(1, ip, run, a.data());
  }
  close_md();
  for (auto _ : state) {
    open_md("seqr.QIN", "OLD");
    for (int64_t done = 0; done < total_words; done += run) {
      int32_t ip = static_cast<int32_t>(first_word + done);
      MARS02(1, ip, run, a.data());
    }
    benchmark::DoNotOptimize(a.data());
    close_md();
  }
  state.SetBytesProcessed(state.iterations() * total_words * 4);
}

// Plain calls: writes make a file of their own; reads go through the file
// that the data handling benchmark before them wrote (its data words), so
// that both read the same pages of the page cache.
void system_sequential(benchmark::State& state, int64_t block_bytes, bool write) {
  const std::string name = (folder() / (write ? "plain.bin" : "seqr.QIN")).string();
  std::vector<char> buf(static_cast<size_t>(block_bytes), 7);
  const int64_t total = total_words * 4;
  const int64_t base = write ? 0 : (first_word - 1) * 4;
  for (auto _ : state) {
    const int fd = write ? ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600)
                         : ::open(name.c_str(), O_RDONLY);
    for (int64_t at = base; at < base + total; at += block_bytes) {
      const ssize_t n = write ? ::pwrite(fd, buf.data(), buf.size(), at)
                              : ::pread(fd, buf.data(), buf.size(), at);
      if (n != block_bytes) std::abort();
    }
    benchmark::DoNotOptimize(buf.data());
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * total);
}

void BM_MAWS02_1024(benchmark::State& s) {
  write_sequential(s, 1024);
}
void BM_pwrite_4KB(benchmark::State& s) {
  system_sequential(s, 4096, true);
}
void BM_MARS02_1024(benchmark::State& s) {
  read_sequential(s, 1024);
}
void BM_pread_4KB(benchmark::State& s) {
  system_sequential(s, 4096, false);
}
void BM_MAWS02_16384(benchmark::State& s) {
  write_sequential(s, 16384);
}
void BM_pwrite_64KB(benchmark::State& s) {
  system_sequential(s, 65536, true);
}
void BM_MARS02_16384(benchmark::State& s) {
  read_sequential(s, 16384);
}
void BM_pread_64KB(benchmark::State& s) {
  system_sequential(s, 65536, false);
}

std::vector<int32_t> random_pointers() {
  std::mt19937 rng(2024);
  std::vector<int32_t> p(random_transfers);
  for (auto& v : p)
    v = first_word + static_cast<int32_t>(rng() % (random_file_words - record_words));
  return p;
}

void random_md(benchmark::State& state, bool write) {
  start_afresh();
  const std::vector<int32_t> pointers = random_pointers();
  std::vector<int32_t> a(record_words, 3);
  open_md("random.QIN", "NEW");
  std::vector<int32_t> fill(random_file_words, 1);
  int32_t ip = first_word;
  MAWS02(1, ip, random_file_words, fill.data());
  for (auto _ : state) {
    for (int32_t p : pointers) {
      int32_t at = p;
      if (write)
        MAWS02(1, at, record_words, a.data());
      else
        MARS02(1, at, record_words, a.data());
    }
    benchmark::DoNotOptimize(a.data());
  }
  close_md();
  state.SetItemsProcessed(state.iterations() * random_transfers);
}

void random_system(benchmark::State& state, bool write) {
  const std::vector<int32_t> pointers = random_pointers();
  const std::string name = (folder() / "random.bin").string();
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  std::vector<int32_t> fill(random_file_words + first_word, 1), a(record_words, 3);
  if (::pwrite(fd, fill.data(), fill.size() * 4, 0) < 0) std::abort();
  for (auto _ : state) {
    for (int32_t p : pointers) {
      const off_t at = static_cast<off_t>(p - 1) * 4;
      const ssize_t n = write ? ::pwrite(fd, a.data(), record_words * 4, at)
                              : ::pread(fd, a.data(), record_words * 4, at);
      if (n != record_words * 4) std::abort();
    }
    benchmark::DoNotOptimize(a.data());
  }
  ::close(fd);
  state.SetItemsProcessed(state.iterations() * random_transfers);
}

void BM_MAWS02_random100(benchmark::State& s) {
  random_md(s, true);
}
void BM_pwrite_random100(benchmark::State& s) {
  random_system(s, true);
}
void BM_MARS02_random100(benchmark::State& s) {
  random_md(s, false);
}
void BM_pread_random100(benchmark::State& s) {
  random_system(s, false);
}

BENCHMARK(BM_MAWS02_1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pwrite_4KB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MARS02_1024)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pread_4KB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MAWS02_16384)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pwrite_64KB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MARS02_16384)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pread_64KB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MAWS02_random100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pwrite_random100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MARS02_random100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_pread_random100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  MACL02(0);
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(folder(), ec);
  return 0;
}
