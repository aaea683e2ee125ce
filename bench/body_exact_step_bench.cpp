// A time step of tavik_solve on the bundled Wigley hull in head seas (free,
// zero speed, one Airy component), linear (ILIN = 0) beside body-exact
// (ILIN = 3, IBERNOULLI = 1, the mesh's dry geometry), in the same process
// and with the same threads. The body-exact step adds work of O(N ndof) a
// pass (moving the points, the wave at the hull and dry entries, the wet
// test, the added mass over the wet points) to the O(N^2) solves of the
// linear step.
//
// A step is the difference of the listing's "simulation time" of two runs,
// 25 and 125 steps long, over the 100 steps between: the start-up (journal
// reading, factorisations) cancels. Counters:
//   linear_step_ms   the linear run's step
//   exact_step_ms    the body-exact run's step
//   exact_per_linear their ratio
// The programs are meshed and set up once, in a folder of /tmp removed at
// the end.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.hpp"
#include "platform/threads.hpp"

namespace {

namespace fs = std::filesystem;

class WigleyFolder {
 public:
  WigleyFolder()
      : dir_(fs::temp_directory_path() / ("tavik_exact_step_" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
    for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
      fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
    ok_ = in_dir({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}) &&
          in_dir({TAVIK_SETUP_EXE, "/INPUT=setup"});
  }
  ~WigleyFolder() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }

  // The listing's "simulation time" [s] of the head-sea example run for the
  // given steps with members added; negative when the run fails.
  double simulation_time(int32_t steps, const std::string& tag, const std::string& extra) {
    std::ifstream in(fs::path(TAVIK_EXAMPLES) / "wigley" / "head_seas.inp");
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::string name = tag + std::to_string(steps);
    s.insert(s.rfind('/'), extra + "  TMAX = " + std::to_string(0.2 * steps) + "\n  FILEMOT = '" +
                               name + ".mot'\n  FILEFRC = '" + name + ".frc'\n");
    std::ofstream(dir_ / (name + ".inp")) << s;
    if (!in_dir({TAVIK_SOLVE_EXE, "/INPUT=" + name})) return -1.0;
    std::ifstream lis(dir_ / (name + ".LIS"));
    for (std::string line; std::getline(lis, line);) {
      const size_t at = line.find("simulation time");
      if (at != std::string::npos) return std::stod(line.substr(at + 15));
    }
    return -1.0;
  }

 private:
  bool in_dir(std::vector<std::string> argv) {
    const fs::path here = fs::current_path();
    fs::current_path(dir_);
    const auto r = tavik::platform::run_program(argv);
    fs::current_path(here);
    return r.error == 0 && r.exit_status == 0;
  }
  fs::path dir_;
  bool ok_ = false;
};

void BM_BodyExactStep(benchmark::State& st) {
  static WigleyFolder folder;
  if (!folder.ok()) {
    st.SkipWithError("meshing or setting up the Wigley example failed");
    return;
  }
  const std::string exact = "  ILIN = 3\n  FILE_DRYGEO = 'wigley_dry.geo'\n  IBERNOULLI = 1\n";
  double linear_ms = 0, exact_ms = 0;
  for (auto _ : st) {
    const double l1 = folder.simulation_time(25, "lin", ""),
                 l2 = folder.simulation_time(125, "lin", "");
    const double x1 = folder.simulation_time(25, "exact", exact),
                 x2 = folder.simulation_time(125, "exact", exact);
    if (l1 < 0 || l2 < 0 || x1 < 0 || x2 < 0) {
      st.SkipWithError("tavik_solve failed on the Wigley example");
      return;
    }
    linear_ms = (l2 - l1) * 1000.0 / 100.0;
    exact_ms = (x2 - x1) * 1000.0 / 100.0;
  }
  st.counters["linear_step_ms"] = linear_ms;
  st.counters["exact_step_ms"] = exact_ms;
  st.counters["exact_per_linear"] = exact_ms / linear_ms;
  st.counters["threads"] = tavik::platform::loop_threads();
}
BENCHMARK(BM_BodyExactStep)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  tavik::platform::adopt_yielding_wait_policy(argv);
  tavik::platform::start_threads();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
