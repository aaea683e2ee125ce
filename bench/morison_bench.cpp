// The Morison loads of one evaluation (MORISONFORCES) on vertical cylinders
// piercing a deep-water Airy sea, for 200, 2,000 and 20,000 Morison
// elements (beams of 100 elements each), one and sixteen wave components,
// on one and eight threads, the element loop in AVX2 vectors where the
// processor has them and in the portable form; beside one N x N
// cblas_sgemv of the Wigley example (N = 1932), of which a solver step
// costs 15 to 20, on the same threads.

#include <benchmark/benchmark.h>
#include <cblas.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/sgemv_anchor.hpp"
#include "input/tavik_inp.hpp"
#include "platform/threads.hpp"
#include "runtime/units.hpp"
#include "solve/morison/morison_model.hpp"
#include "solve/morison/tests/morison_cards.hpp"
#include "solve/waves/airy/airy_wave.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/results/results_state.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/toolkit/model_access.hpp"
#include "support/toolkit/model_loading.hpp"

namespace {

using namespace tavik;
using namespace tavik::solve;

constexpr int32_t per_beam = 100;

// The bench's Morison model, rebuilt with each model of another size.
MORISON_DATA& bench_morison() {
  static MORISON_DATA mor;
  return mor;
}

// A model of `elements` Morison elements on vertical beams 30 m deep to 5 m
// above the still water, ALENGTH 10 m, built in a scratch folder.
input::TavikInp& model(int32_t elements) {
  static std::unique_ptr<input::TavikInp> inp;
  static int32_t built = -1;
  if (built == elements) return *inp;
  built = elements;
  support::toolkit_registry = support::ToolkitRegistry{};
  support::results_layer = support::ResultsLayer{};
  support::geomod = support::GEOMOD{};
  support::geosin_state = support::GeosinState{};
  support::dhs = support::DataHandling{};
  free_morison_model(bench_morison());
  inp = std::make_unique<input::TavikInp>();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "tavik_morison_bench";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  const int32_t beams = elements / per_beam;
  std::vector<morison_cards::FeNode> nodes;
  std::vector<morison_cards::FeBeam> list;
  for (int32_t b = 0; b < beams; ++b) {
    const double x = 2.0 * (b % 20), y = 2.0 * (b / 20);
    nodes.push_back({2 * b + 1, x, y, -30.0});
    nodes.push_back({2 * b + 2, x, y, 5.0});
    list.push_back({2 * b + 1, 2 * b + 2, 1, 1});
  }
  std::ofstream("T1.FEM") << morison_cards::beam_model(nodes, list);
  inp->MOR_PATH = rt::fixed("", 200);
  inp->MOR_TOPSEL = 1, inp->M2D_NSECT = 1;
  inp->M2D_SREF(1) = 1, inp->M2D_NSUB(1) = per_beam, inp->M2D_DIAM(1) = 1.0f;
  inp->M2D_CD_KSI(1) = inp->M2D_CD_ETA(1) = 1.0f, inp->M2D_CA_KSI(1) = inp->M2D_CA_ETA(1) = 1.0f;
  rt::OpenSpec listing;
  listing.file = "listing.txt";
  listing.status = rt::FileStatus::Replace;
  (void)rt::open_unit(61, listing);
  input::solver_input_scalars.MORISONABSTOL = 0.001f,
  input::solver_input_scalars.MORISONMINITER = 20;
  input::solver_input_scalars.SEA_DEPTH = -1.0f;
  init_morison_model(61, 18, {}, 9.80665f, 1025.0f, 10.0f, *inp, bench_morison());
  return *inp;
}

IWAVE_REC sea(int32_t components) {
  using namespace waves;
  IWAVE_REC rec;
  tavik::waves::select_wave_model(
      rec, components > 0 ? 3 : 0);  // no components: calm water, the loads without the wave model
  if (components < 1) return rec;
  AIRY_WAVE_DATA& d = airy_wave_data(rec);
  airy_allocate(d, components, false);
  for (int32_t i = 1; i <= components; ++i) {
    const float w = 0.6f + 0.05f * static_cast<float>(i);
    d.amp(i) = 0.1f / std::sqrt(float(components)), d.omega(i) = w, d.wave_k(i) = w * w;
    d.phase(i) = 0.37f * static_cast<float>(i), d.beta(i) = 0.1f * static_cast<float>(i);
    d.cos_beta(i) = std::cos(d.beta(i)), d.sin_beta(i) = std::sin(d.beta(i));
  }
  airy_set_coefficients(d);
  airy_ramp_off(d);
  return rec;
}

// Arguments: elements, wave components, threads.
void BM_MorisonForces(benchmark::State& state) {
  input::TavikInp& inp = model(static_cast<int32_t>(state.range(0)));
  IWAVE_REC rec = sea(static_cast<int32_t>(state.range(1)));
  const int32_t saved = platform::loop_threads();
  platform::set_loop_threads(static_cast<int32_t>(state.range(2)));
  MorisonMotion m;
  float t = 0;
  for (auto _ : state) {
    m.time = (t += 0.01f);
    waves::iwave_update(m.time, rec);
    MORISONFORCES(inp, m, rec, 1, bench_morison());
    benchmark::DoNotOptimize(bench_morison().mor_load_rhs.data());
  }
  platform::set_loop_threads(saved);
}
BENCHMARK(BM_MorisonForces)
    ->ArgsProduct({{200, 2000, 20000}, {1, 16}, {1, 8}})
    ->Args({2000, 0, 1})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The same with the element loop in the portable SSE2 form (the processors
// without AVX2).
void BM_MorisonForcesPortable(benchmark::State& state) {
  const bool was = set_morison_wide_lanes(false);
  BM_MorisonForces(state);
  set_morison_wide_lanes(was);
}
BENCHMARK(BM_MorisonForcesPortable)
    ->Args({2000, 1, 1})
    ->Args({2000, 1, 8})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

using tavik::bench::BM_Sgemv;
BENCHMARK(BM_Sgemv)->Args({1932, 1})->Args({1932, 8})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
