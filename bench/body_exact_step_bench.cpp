// The body-exact step of tavik_solve on the bundled Wigley hull (free, zero
// speed, head seas of one Airy component; ILIN = 3 with the quadratic
// Bernoulli pressure, IBERNOULLI = 1, and the mesh's dry geometry) beside the
// linear step of the same input, in this process on the same threads. The
// extra work of a body-exact pass (moving the points, the wave at both
// point lists, the mode sums, the wet test) is O(N ndof) against the O(N^2)
// solves, so the ratio should stay near 1. Beside them the body-exact step
// with the geometry pressures of the dry panels (GEOPRESS, tables of 10
// levels made for the run), once with the tables in memory (MEM_GEOPRESS =
// T) and once read again from the file every step (F).
//
// A step is the difference of the listing's elapsed (wall-clock) time of the
// time loops of two runs, 25 and 125 steps long, over the 100 steps between
// (the start-up cancels). The folder's journals hold the LU factors
// (INFINVS = 1), so every run takes that form in place of the head-sea
// input's solution operator.
// Counters:
//   linear_step_ms, exact_step_ms     the steps
//   exact_per_linear                  their ratio
//   geopress_memory_ms, geopress_file_ms  the body-exact step with GEOPRESS
//   file_reading_ms                   geopress_file_ms - geopress_memory_ms
//   dry_panels                        panels of the dry geometry

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bench/programs_main.hpp"
#include "bench/wigley_folder.hpp"
#include "platform/threads.hpp"
#include "testing/geopress_tables.hpp"

namespace {

using tavik::bench::WigleyFolder;

const char* lu_factors = "  INFINVS = 1\n";
const char* body_exact = "  ILIN = 3\n  IBERNOULLI = 1\n  FILE_DRYGEO = 'wigley_dry.geo'\n";

// The step [ms] of the head-sea run with the members `extra`; negative
// when a run fails.
double step_ms(WigleyFolder& folder, const std::string& extra, const std::string& tag) {
  const std::string members = lu_factors + extra;
  const double t1 = folder.loop_wall_time(25, members, tag),
               t2 = folder.loop_wall_time(125, members, tag);
  return t1 < 0.0 || t2 < 0.0 ? -1.0 : (t2 - t1) * 1000.0 / 100.0;
}

void BM_BodyExactStep(benchmark::State& st) {
  static WigleyFolder folder;
  if (!folder.ok()) {
    st.SkipWithError("meshing or setting up the Wigley example failed");
    return;
  }
  // The dry geometry's panel count: the third integer of its first record.
  long sheets = 0, nodes = 0, panels = 0;
  std::ifstream(folder.dir() / "wigley_dry.geo") >> sheets >> nodes >> panels;
  // Tables over the hull's dry height (3.75 m over ALENGTH = 100 m).
  const std::string tables = (folder.dir() / "wigley.geopress").string();
  if (panels < 1 ||
      !tavik::testing::write_geopress_tables(tables, static_cast<int32_t>(panels), 10, 0.0375f)) {
    st.SkipWithError("the Wigley example has no dry geometry");
    return;
  }
  const std::string geopress =
      std::string(body_exact) + "  GEOPRESS = T\n  FILE_GEOPRESS = 'wigley.geopress'\n";
  double linear = 0, exact = 0, memory = 0, file = 0;
  for (auto _ : st) {
    linear = step_ms(folder, "", "linear");
    exact = step_ms(folder, body_exact, "exact");
    memory = step_ms(folder, geopress + "  MEM_GEOPRESS = T\n", "geomem");
    file = step_ms(folder, geopress + "  MEM_GEOPRESS = F\n", "geofile");
    if (linear < 0 || exact < 0 || memory < 0 || file < 0) {
      st.SkipWithError("tavik_solve failed on the Wigley example");
      return;
    }
  }
  st.counters["linear_step_ms"] = linear;
  st.counters["exact_step_ms"] = exact;
  st.counters["exact_per_linear"] = exact / linear;
  st.counters["geopress_memory_ms"] = memory;
  st.counters["geopress_file_ms"] = file;
  st.counters["file_reading_ms"] = file - memory;
  st.counters["dry_panels"] = static_cast<double>(panels);
  st.counters["threads"] = tavik::platform::loop_threads();
}
BENCHMARK(BM_BodyExactStep)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return tavik::bench::run_as_the_programs(argc, argv);
}
