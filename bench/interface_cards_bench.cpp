// The load interface file's panel-pressure cards: 10^6 "W1PANPRE" cards
// (nine values each: three lines of 1PE16.8 fields) through the data-group
// layer's PRES73, beside the runtime's plain 1PE16.8 write of the same
// values, both into one scratch file (removed at the end).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/results/record_writers.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/run/named_values.hpp"

namespace {

using namespace tavik;

constexpr int32_t unit = 90;
constexpr int32_t message_unit = 99;

constexpr const char* scratch_file = "interface_cards_bench.QIF";
constexpr const char* messages_file = "interface_cards_bench.msg";

void open_file(int32_t u) {
  rt::OpenSpec spec;
  spec.file = u == unit ? scratch_file : messages_file;
  spec.status = rt::FileStatus::Replace;
  if (!rt::open_unit(u, spec).ok()) std::abort();
}

// The card of panel i at heading-frequency number r (the count word first).
void panel_card(int32_t n, std::vector<float>& rec) {
  const int32_t panels = 5000, r = 1 + (n - 1) / panels, i = 1 + (n - 1) % panels;
  rec = {10.0f,
         static_cast<float>(n),
         static_cast<float>(r),
         1.0f,
         1.0f,
         1.0f,
         1234.5678f + 0.001f * static_cast<float>(n),
         -87.654321f * static_cast<float>(i),
         static_cast<float>(i),
         1.0f};
}

void BM_PanelPressureCards(benchmark::State& state) {
  const int32_t cards = static_cast<int32_t>(state.range(0));
  support::results_layer = support::ResultsLayer{};
  open_file(message_unit);
  support::dhs.safe.IW = message_unit;
  int32_t in = 5, out = message_unit;
  support::UNITPR(1, in, out);
  std::vector<float> rec;
  for (auto _ : state) {
    open_file(unit);
    int32_t zero = 0, u = unit, flag = 0;
    support::SRES73(zero, "DEFAULT", u, "FORMATTED", 0, flag);
    for (int32_t n = 1; n <= cards; ++n) {
      panel_card(n, rec);
      int32_t nrec = 10;
      support::PRES73("W1PANPRE", 10, rec, nrec, flag);
    }
    int32_t free_out = -unit;
    support::SRES73(zero, "DEFAULT", free_out, "FORMATTED", 0, flag);
    if (flag != 0 || !rt::close_unit(unit).ok()) std::abort();
  }
  (void)rt::close_unit(message_unit);
  state.counters["ns_per_card"] = benchmark::Counter(
      1e-9 * cards, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PanelPressureCards)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same nine values per card as three lines of plain 1PE16.8 fields.
void BM_PanelPressurePlain(benchmark::State& state) {
  const int32_t cards = static_cast<int32_t>(state.range(0));
  std::vector<float> rec;
  for (auto _ : state) {
    open_file(unit);
    for (int32_t n = 1; n <= cards; ++n) {
      panel_card(n, rec);
      (void)rt::write_fmt(unit, "(1P,4E16.8)", std::span<const float>(rec.data() + 1, 9));
    }
    if (!rt::close_unit(unit).ok()) std::abort();
  }
  state.counters["ns_per_card"] = benchmark::Counter(
      1e-9 * cards, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PanelPressurePlain)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(scratch_file);
  std::remove(messages_file);
  return 0;
}
