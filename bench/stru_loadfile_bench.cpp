// The hull cards of one snapshot of the load transfer: 10^5 loaded element
// sides (25,000 solid elements of the hull with four wetted sides each), each
// taking the pressure of its matched panel, written by the time-domain hull
// writer (WRHLTD) as BEUSLO cards of four nodes, in the stream form and in
// the formatted form. The sides are gathered from the mapping arrays once a
// run (hull_sides, before the snapshots: BM_HullSidesGathered), so a snapshot
// reads the gathered table and the pressures. Beside them: a plain copy of
// the bytes the snapshot reads (the gathered sides, the element ranges, the
// pressures) and writes (the cards' 26-byte lines), and the runtime's plain
// E16.8 write of the same values. The scratch files are removed at the end.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/edit_fields.hpp"
#include "runtime/units.hpp"
#include "stru/load_cards.hpp"
#include "stru/load_files.hpp"
#include "stru/mapping_arrays.hpp"
#include "stru/stru_state.hpp"

namespace {

using namespace tavik;

constexpr int32_t elements = 25000;
constexpr int32_t sides_per_element = 4;
constexpr int32_t sides = elements * sides_per_element;
constexpr int32_t panels = 120000;
constexpr int32_t nodes = 4;
constexpr const char* scratch = "stru_loadfile_bench.FEM";

// The mapping of one occurrence of one superelement type: element X's sides
// 1 to 4 of six, each matched to a random panel, fully wetted.
void set_up_snapshot() {
  static bool done = false;
  if (done) return;
  done = true;
  stru::MappingArrays& m = stru::mapping_arrays;
  m.NBELM_ARR.allocate(1);
  m.NBELM_ARR(1) = elements;
  m.NLOSID_ARR.allocate(elements, 1, 1);
  m.NSIDE_ARR.allocate(elements, 1, 1);
  m.LODIR_ARR.allocate(elements, 1, 1);
  m.LOSINO_ARR.allocate(stru::MAXSID, elements, 1, 1);
  m.IEMIN_ARR.allocate(stru::MAXSID, elements, 1, 1);
  m.LPANEL_ARR.allocate(stru::MAXSID, elements, 1, 1);
  m.NNOLS_ARR.allocate(stru::MAXSID, elements, 1, 1);
  m.WETFAC_ARR.allocate(stru::MAXSID, elements, 1, 1);
  std::mt19937 g(7);
  for (int32_t X = 1; X <= elements; ++X) {
    m.NLOSID_ARR(X, 1, 1) = sides_per_element;
    m.NSIDE_ARR(X, 1, 1) = 6;
    m.LODIR_ARR(X, 1, 1) = 1;
    for (int32_t k = 1; k <= sides_per_element; ++k) {
      const int32_t p = int32_t(g() % panels) + 1;
      m.LOSINO_ARR(k, X, 1, 1) = k;
      m.IEMIN_ARR(k, X, 1, 1) = p;
      m.LPANEL_ARR(k, X, 1, 1) = p;
      m.NNOLS_ARR(k, X, 1, 1) = nodes;
      m.WETFAC_ARR(k, X, 1, 1) = 1.0f;
    }
  }
  stru::StruLoadInputArrays& a = stru::stru_load_input_arrays;
  a.PRESSURE_TD.allocate(panels, 1);
  for (int32_t p = 1; p <= panels; ++p) a.PRESSURE_TD(p, 1) = 1000.0f + 0.5f * float(p);
}

// The sides of the occurrence, gathered once a run.
const stru::HullSides& gathered_sides() {
  set_up_snapshot();
  static const stru::HullSides sides = stru::hull_sides(1, 1);
  return sides;
}

void open_scratch(bool formatted) {
  stru::stru_input_state.IACCESS = formatted ? 0 : 2;
  stru::stru_input_state.LFORM = formatted;
  (void)rt::close_unit(stru::load_file_unit);
  if (stru::OPNBAK(stru::load_file_unit, "", "stru_loadfile_bench", ".FEM", "NEW",
                   formatted ? "FORMATTED" : "UNFORMATTED") != 0)
    std::abort();
}

// Every iteration writes one snapshot's cards to a fresh scratch file and
// hands them to the file (flushed). Opening the file and closing it (where
// the previous file becomes its backup and the new one takes its name) is
// once a load file, not once a snapshot: it stays out of the figure unless
// with_file.
template <class Cards>
void snapshots(benchmark::State& state, bool formatted, bool with_file, Cards cards) {
  for (auto _ : state) {
    if (!with_file) state.PauseTiming();
    open_scratch(formatted);
    if (!with_file) state.ResumeTiming();
    cards();
    if (!rt::flush_unit(stru::load_file_unit).ok()) std::abort();
    if (!with_file) state.PauseTiming();
    if (!rt::close_unit(stru::load_file_unit).ok()) std::abort();
    if (!with_file) state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * sides);
}

void hull_cards(benchmark::State& state, bool formatted, bool with_file = false) {
  const stru::HullSides& table = gathered_sides();
  stru::LoadCardWriter writer;
  snapshots(state, formatted, with_file, [&] {
    int32_t LINO = 0, NLSET = 0, st = 0;
    for (int32_t X = 1; X <= elements; ++X) {
      stru::WRHLTD(writer, table, X, stru::load_file_unit, NLSET, LINO, 1, 1, st);
      if (st != 0) std::abort();
    }
  });
}

void BM_HullCardsStream(benchmark::State& state) {
  hull_cards(state, false);
}
void BM_HullCardsFormatted(benchmark::State& state) {
  hull_cards(state, true);
}
// The same with the file's opening and close.
void BM_HullCardsStreamWithItsFile(benchmark::State& state) {
  hull_cards(state, false, true);
}

// The one-time gathering of the sides from the mapping arrays.
void BM_HullSidesGathered(benchmark::State& state) {
  set_up_snapshot();
  for (auto _ : state) {
    stru::HullSides h = stru::hull_sides(1, 1);
    benchmark::DoNotOptimize(h.sides.data());
  }
  state.SetItemsProcessed(state.iterations() * sides);
}

// The bytes read (a gathered side and its pressure, an element's range)
// and written (three 26-byte lines a card) copied once.
void BM_CopyOfTheSnapshotsBytes(benchmark::State& state) {
  const size_t read = size_t(sides) * (sizeof(stru::HullSide) + sizeof(float)) +
                      size_t(elements + 1) * sizeof(int32_t);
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
  set_up_snapshot();
  const stru::MappingArrays& m = stru::mapping_arrays;
  const stru::StruLoadInputArrays& a = stru::stru_load_input_arrays;
  std::string line;
  snapshots(state, true, false, [&] {
    for (int32_t X = 1; X <= elements; ++X)
      for (int32_t k = 1; k <= sides_per_element; ++k) {
        const float value = a.PRESSURE_TD(m.IEMIN_ARR(k, X, 1, 1), 1);
        const float rows[3][4] = {
            {1, 1, 0, 0}, {float(X), float(nodes), 0, 1}, {value, value, value, value}};
        for (const auto& r : rows) {
          line.assign(8, ' ');
          for (float x : r) rt::put_real_e(line, x, 16, 8);
          if (!rt::write_text_record(stru::load_file_unit, line).ok()) std::abort();
        }
      }
  });
}

BENCHMARK(BM_HullCardsStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyOfTheSnapshotsBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HullCardsFormatted)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainE16Lines)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HullSidesGathered)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HullCardsStreamWithItsFile)->Unit(benchmark::kMillisecond)->UseRealTime();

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
