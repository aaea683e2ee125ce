// Loading the Wigley example's panel model T7310 as tavik_mesh writes it
// (the hierarchy file and three card files of about 21 000 lines) with
// GEOSIN and GEOSET, the way every program opens a model (the toolkit's
// start, QIFTOL, is outside the timed part). The counter ns_per_line
// (processor time, which a loaded machine does not inflate) is the figure
// compare-with-gfortran sets beside GNU Fortran reading the same three files
// line by line with READ(u,'(A8,4E16.8)'); qin_bytes is the size of the
// scratch database.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "runtime/units.hpp"
#include "support/datafile/dhs_state.hpp"
#include "support/datafile/md_files.hpp"
#include "support/results/result_files.hpp"
#include "support/results/results_state.hpp"
#include "support/results/toolkit_registry.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"
#include "support/toolkit/model_access.hpp"
#include "support/toolkit/model_loading.hpp"
#include "support/toolkit/toolkit_start.hpp"

namespace {

using namespace tavik::support;
namespace fs = std::filesystem;

// The folder holding the mesh program's Wigley model: TAVIK_WIGLEY_MODEL
// when set (compare-with-gfortran makes one for both sides), else made once.
// The folder this program makes for the model (removed at its end).
fs::path own_folder() {
  return fs::temp_directory_path() / ("tavik_toolkit_bench_" + std::to_string(::getpid()));
}

const fs::path& model_folder() {
  static const fs::path dir = [] {
    if (const char* given = std::getenv("TAVIK_WIGLEY_MODEL"); given && *given)
      return fs::path(given);
    fs::path d = own_folder();
    fs::create_directories(d);
    for (const char* f : {"defaults.inp", "wigley.pln"})
      fs::copy_file(fs::path(TAVIK_EXAMPLES) / "wigley" / f, d / f,
                    fs::copy_options::overwrite_existing);
    const fs::path old = fs::current_path();
    fs::current_path(d);
    const auto r =
        tavik::platform::run_program({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"});
    fs::current_path(old);
    if (!r.started || r.exit_status != 0) return fs::path();
    return d;
  }();
  return dir;
}

int64_t card_lines() {
  int64_t n = 0;
  for (const char* f : {"T7301.FEM", "T7302.FEM", "T7303.FEM"}) {
    std::ifstream in(model_folder() / f);
    for (std::string line; std::getline(in, line);) ++n;
  }
  return n;
}

// The scratch database's size: the high-water mark of MD-file 1 (packet
// word 19 of its control packet), in words of 4 bytes.
int64_t scratch_database_bytes() {
  return 4 * static_cast<int64_t>(W(19 * 1 + 1));
}

void fresh_toolkit() {
  toolkit_registry = ToolkitRegistry{};
  results_layer = ResultsLayer{};
  geomod = GEOMOD{};
  geosin_state = GeosinState{};
  dhs = DataHandling{};
}

void BM_LoadWigleyModel(benchmark::State& state) {
  if (model_folder().empty()) {
    state.SkipWithError("tavik_mesh could not make the Wigley model");
    return;
  }
  const fs::path old = fs::current_path();
  fs::current_path(model_folder());
  tavik::rt::OpenSpec devnull;
  devnull.file = "/dev/null";
  devnull.status = tavik::rt::FileStatus::Old;
  devnull.action = tavik::rt::Action::Write;
  (void)tavik::rt::open_unit(99, devnull);
  int64_t qin_bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fresh_toolkit();
    int32_t in = 5, out = 99, nstars = 5, mstaru = 5;
    UNITPR(1, in, out);
    MESSAG(99, nstars, mstaru);
    int32_t nscr = 100, ierr = 0;
    const std::array<int32_t, 2> iucd{7, 8};
    const std::vector<int32_t> units{-12, -13, -14, -15, -16, -17, -18, -19};
    QIFTOL(99, -1, nscr, iucd, 8, units, ierr);
    state.ResumeTiming();
    GEOSIN("", 7310, 1, 31, ierr);
    if (ierr == 0) GEOSET("", 1, 1, ierr);
    if (ierr != 0) {
      state.SkipWithError("the model could not be loaded");
      break;
    }
    int32_t ntyp = 0;
    GEONSE(ntyp);
    benchmark::DoNotOptimize(ntyp);
    state.PauseTiming();
    qin_bytes = scratch_database_bytes();
    int32_t iflag = 0;
    CLOS73(1, iflag);
    dhs.safe.IERR = 0;
    if (dhs.fil.HTAB > 0) MACL02(0);
    state.ResumeTiming();
  }
  fresh_toolkit();
  (void)tavik::rt::close_unit(99);
  fs::current_path(old);
  const int64_t lines = card_lines();
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["qin_bytes"] = static_cast<double>(qin_bytes);
  state.counters["ns_per_line"] = benchmark::Counter(
      static_cast<double>(lines) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LoadWigleyModel)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The model folder made here goes; one given by TAVIK_WIGLEY_MODEL stays.
  std::error_code ec;
  fs::remove_all(own_folder(), ec);
  return 0;
}
