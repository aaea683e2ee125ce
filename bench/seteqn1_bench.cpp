// The column-wise equation set-up (INFORDER = 0) against the row-wise one
// on one mesh (a panelled sphere of about N unknowns), whole routines with
// their journals: seteqn1 with the double-precision flat panels
// (INFMETH -1) against seteqn with the same expansion (INFMETH 0), and
// seteqn1 with the distance-class rules (INFMETH 0) and the adaptive
// cubature (INFMETH 3), each on 1 and 8 threads. The maths library runs
// the factorisation on one thread throughout. The counters integral_ms,
// boundary_ms and factor_ms are the routine's own phase times (its listing)
// of the last iteration.

#include <benchmark/benchmark.h>
#include <cblas.h>
#include <omp.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../setup/tests/influence_test_support.hpp"
#include "bench/sphere_hull.hpp"
#include "platform/threads.hpp"
#include "runtime/units.hpp"
#include "setup/equations.hpp"
#include "setup/seteqn1.hpp"
#include "setup/setup_state.hpp"

namespace {

using namespace tavik::setup;
namespace rt = tavik::rt;

constexpr int32_t LIS = 7, J1 = 11, J1A = 15, J2 = 12, J4 = 14;

void open_journals(const std::string& dir) {
  for (const auto& [unit, name] : std::vector<std::pair<int32_t, const char*>>{{LIS, "run.LIS"},
                                                                               {J1, "run.jou1"},
                                                                               {J1A, "run.jou1a"},
                                                                               {J2, "run.jou2"},
                                                                               {J4, "run.jou4"}}) {
    rt::OpenSpec spec;
    spec.file = dir + "/" + name;
    spec.status = rt::FileStatus::Replace;
    if (unit != LIS) spec.form = rt::Form::Unformatted;
    (void)rt::open_unit(unit, spec);
  }
}

void close_journals() {
  for (int32_t u : {LIS, J1, J1A, J2, J4}) (void)rt::close_unit(u);
}

// The last iteration's own times from its listing, in ms: the panel
// integrals (the assembly), the boundary conditions (scaling and the
// operator journals) and the factorisation.
void phase_counters(const std::string& listing, benchmark::State& st) {
  std::ifstream in(listing);
  const std::pair<const char*, const char*> phases[] = {
      {"time spent on panel integral:", "integral_ms"},
      {"time spent on boundary condition:", "boundary_ms"},
      {"time spent on matrix factorization:", "factor_ms"}};
  for (std::string line; std::getline(in, line);)
    for (const auto& [label, counter] : phases)
      if (const size_t at = line.find(label); at != std::string::npos)
        st.counters[counter] = 1e3 * std::strtod(line.c_str() + at + std::strlen(label), nullptr);
}

// range(0) unknowns, range(1) threads; columns selects seteqn1.
void run_setup(benchmark::State& st, bool columns, int32_t INFMETH) {
  const int32_t N = tavik::bench::build_sphere_hull(static_cast<int32_t>(st.range(0)));
  tavik::platform::set_loop_threads(static_cast<int32_t>(st.range(1)));
  // The factorisation on one thread in every case: the figures compare the
  // assemblies. (On OpenBLAS's OpenMP build, openblas_set_num_threads would
  // set the loops' count too.)
  tavik::platform::set_blas_threads(1);
  const std::string dir = (std::filesystem::temp_directory_path() / "tavik_seteqn1_bench").string();
  std::filesystem::create_directories(dir);
  rt::FArray<int32_t, 1> isp(rt::Bounds{0, 2});
  isp(0) = isp(1) = isp(2) = 1;
  for (auto _ : st) {
    st.PauseTiming();
    open_journals(dir);
    st.ResumeTiming();
    if (columns)
      seteqn1(LIS, J1, J1A, J2, J4, 0, 6, N, isp, INFMETH, 1, 1, -1.0f);
    else
      seteqn(LIS, J1, J1A, J2, J4, 0, 6, N, isp, INFMETH, 1, -1.0f);
    st.PauseTiming();
    close_journals();
    st.ResumeTiming();
  }
  st.counters["N"] = N;
  phase_counters(dir + "/run.LIS", st);
  std::filesystem::remove_all(dir);
  tavik::platform::set_blas_threads(0);
}

void BM_SeteqnRows(benchmark::State& st) {
  run_setup(st, false, 0);
}
void BM_Seteqn1FlatPanels(benchmark::State& st) {
  run_setup(st, true, -1);
}
void BM_Seteqn1DistanceClasses(benchmark::State& st) {
  run_setup(st, true, 0);
}
void BM_Seteqn1AdaptiveCubature(benchmark::State& st) {
  run_setup(st, true, 3);
}

}  // namespace

BENCHMARK(BM_SeteqnRows)
    ->ArgsProduct({{1000, 2000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Seteqn1FlatPanels)
    ->ArgsProduct({{1000, 2000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Seteqn1DistanceClasses)
    ->ArgsProduct({{500, 1000}, {1, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Seteqn1AdaptiveCubature)
    ->ArgsProduct({{500, 1000}, {1, 8}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
