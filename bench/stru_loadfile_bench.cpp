// The hull cards of one snapshot of the load transfer: 10^5 element sides,
// each taking the pressure of its matched panel (a gather through the side
// table), written as BEUSLO cards of four nodes through the card writer, in
// the stream form and in the formatted form. Beside them: a plain copy of
// the bytes the snapshot reads (side table, pressures) and writes (the
// cards' 26-byte lines), and the runtime's plain E16.8 write of the same
// values. The scratch files are removed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/edit_fields.hpp"
#include "runtime/units.hpp"
#include "stru/load_cards.hpp"
#include "stru/stru_state.hpp"

namespace {

using namespace tavik;

constexpr int32_t sides = 100000;
constexpr int32_t panels = 120000;
constexpr int32_t nodes = 4;
constexpr const char* scratch = "stru_loadfile_bench.FEM";

struct Snapshot {
  std::vector<int32_t> panel = std::vector<int32_t>(sides);
  std::vector<float> wet = std::vector<float>(sides, 1.0f);
  std::vector<float> pressure = std::vector<float>(panels);
  Snapshot() {
    std::mt19937 g(7);
    for (int32_t k = 0; k < sides; ++k) panel[size_t(k)] = int32_t(g() % panels);
    for (int32_t p = 0; p < panels; ++p) pressure[size_t(p)] = 1000.0f + 0.5f * float(p);
  }
};

const Snapshot& snapshot() {
  static const Snapshot s;
  return s;
}

void open_scratch(bool formatted) {
  stru::stru_input_state.IACCESS = formatted ? 0 : 2;
  (void)rt::close_unit(stru::load_file_unit);
  if (stru::OPNBAK(stru::load_file_unit, "", "stru_loadfile_bench", ".FEM", "NEW",
                   formatted ? "FORMATTED" : "UNFORMATTED") != 0)
    std::abort();
}

void hull_cards(benchmark::State& state, bool formatted) {
  const Snapshot& s = snapshot();
  std::vector<float> v(16);
  for (auto _ : state) {
    open_scratch(formatted);
    int32_t LINO = 0, st = 0;
    for (int32_t k = 0; k < sides; ++k) {
      const float value = s.wet[size_t(k)] * s.pressure[size_t(s.panel[size_t(k)])];
      v[0] = 1.0f;
      v[1] = 1.0f;
      v[2] = 0.0f;
      v[3] = 0.0f;
      v[4] = float(k + 1);
      v[5] = float(nodes);
      v[6] = 0.0f;
      v[7] = 1.0f;
      for (int32_t q = 0; q < nodes; ++q) v[size_t(8 + q)] = value;
      stru::WRCARD(stru::load_file_unit, formatted, "BEUSLO", v, 8 + nodes, LINO, st);
    }
    if (!rt::close_unit(stru::load_file_unit).ok()) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * sides);
}

void BM_HullCardsStream(benchmark::State& state) { hull_cards(state, false); }
void BM_HullCardsFormatted(benchmark::State& state) { hull_cards(state, true); }

// The bytes read (side table, wetted fractions, the gathered pressures) and
// written (three 26-byte lines a card) copied once.
void BM_CopyOfTheSnapshotsBytes(benchmark::State& state) {
  const size_t read = sides * (sizeof(int32_t) + 2 * sizeof(float));
  const size_t written = size_t(sides) * 3 * 26;
  std::vector<char> from(read + written, 1), to(read + written);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(from.size()));
}

// The runtime's E16.8 fields of the same values, one line per card line.
void BM_PlainE16Lines(benchmark::State& state) {
  const Snapshot& s = snapshot();
  std::string line;
  for (auto _ : state) {
    open_scratch(true);
    for (int32_t k = 0; k < sides; ++k) {
      const float value = s.pressure[size_t(s.panel[size_t(k)])];
      const float rows[3][4] = {{1, 1, 0, 0}, {float(k + 1), float(nodes), 0, 1},
                                {value, value, value, value}};
      for (const auto& r : rows) {
        line.assign(8, ' ');
        for (float x : r) rt::put_real_e(line, x, 16, 8);
        if (!rt::write_text_record(stru::load_file_unit, line).ok()) std::abort();
      }
    }
    if (!rt::close_unit(stru::load_file_unit).ok()) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * sides);
}

BENCHMARK(BM_HullCardsStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOfTheSnapshotsBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HullCardsFormatted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainE16Lines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  (void)rt::close_unit(stru::load_file_unit);
  std::remove(scratch);
  std::remove((std::string(scratch) + ".bak").c_str());
  return 0;
}
