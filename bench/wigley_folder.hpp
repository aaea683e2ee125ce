#pragma once
// The Wigley example meshed and set up once in a folder of /tmp of its own
// (removed at the end), and the listed times of runs of its head-sea input
// there, for the benchmarks of whole solver steps: the "simulation time"
// (processor time, all threads added) and the elapsed (wall-clock) time of
// the time loop.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.hpp"

namespace tavik::bench {

class WigleyFolder {
 public:
  // tag: part of the folder's name; setup_extra: members added to the
  // example's set-up input.
  explicit WigleyFolder(const std::string& tag = "step", const std::string& setup_extra = "")
      : dir_(std::filesystem::temp_directory_path() /
             ("tavik_wigley_" + tag + "_" + std::to_string(::getpid()))) {
    namespace fs = std::filesystem;
    fs::create_directories(dir_);
    for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
      fs::copy_file(e.path(), dir_ / e.path().filename(), fs::copy_options::overwrite_existing);
    if (!setup_extra.empty()) {
      std::ifstream in(dir_ / "setup.inp");
      std::stringstream text;
      text << in.rdbuf();
      std::string s = text.str();
      s.insert(s.rfind('/'), setup_extra + "\n");
      std::ofstream(dir_ / "setup.inp") << s;
    }
    ok_ = in_dir({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}) &&
          in_dir({TAVIK_SETUP_EXE, "/INPUT=setup"});
  }
  ~WigleyFolder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  WigleyFolder(const WigleyFolder&) = delete;
  WigleyFolder& operator=(const WigleyFolder&) = delete;
  bool ok() const { return ok_; }
  const std::filesystem::path& dir() const { return dir_; }

  // The elapsed (wall-clock) time [s] of the time loop, as the listing gives
  // it, of a run of the example's input `base` (the head-sea run unless
  // named) with TMAX for the given steps and the members `extra` added (they
  // override the example's); negative when the run fails.
  double loop_wall_time(int32_t steps, const std::string& extra = "",
                        const std::string& tag = "step",
                        const std::string& base = "head_seas.inp") {
    return run_times(steps, extra, tag, base).wall;
  }

  // The time loop's processor time and elapsed time [s] of such a run, as
  // its listing gives them; negative when the run fails.
  struct LoopTimes {
    double cpu = -1.0, wall = -1.0;
  };
  LoopTimes run_times(int32_t steps, const std::string& extra = "", const std::string& tag = "step",
                      const std::string& base = "head_seas.inp") {
    namespace fs = std::filesystem;
    std::ifstream in(fs::path(TAVIK_EXAMPLES) / "wigley" / base);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::string name = tag + std::to_string(steps);
    // The folder's journals are set up by setup.inp (whatever journals the
    // base run names: the head-seas run names those of the operator set-up).
    s.insert(s.rfind('/'), "  FILEJOU = 'wigley'\n" + extra +
                               "  TMAX = " + std::to_string(0.2 * steps) + "\n  FILEMOT = '" +
                               name + ".mot'\n  FILEFRC = '" + name + ".frc'\n  DETFRC = '" + name +
                               "'\n");
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().rfind(name + ".", 0) == 0 ||
          e.path().filename().string().rfind(name + "_", 0) == 0)
        fs::remove(e.path());
    std::ofstream(dir_ / (name + ".inp")) << s;
    LoopTimes t;
    if (!in_dir({TAVIK_SOLVE_EXE, "/INPUT=" + name})) return t;
    std::ifstream lis(dir_ / (name + ".LIS"));
    const std::string cpu_key = "simulation time",
                      wall_key = "elapsed (wall-clock) time of the simulation";
    for (std::string line; std::getline(lis, line);) {
      if (const size_t at = line.find(cpu_key); at != std::string::npos)
        t.cpu = std::stod(line.substr(at + cpu_key.size()));
      else if (const size_t at = line.find(wall_key); at != std::string::npos)
        t.wall = std::stod(line.substr(at + wall_key.size()));
    }
    return t;
  }

 private:
  bool in_dir(std::vector<std::string> argv) {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    const auto r = tavik::platform::run_program(argv);
    std::filesystem::current_path(here);
    return r.error == 0 && r.exit_status == 0;
  }
  std::filesystem::path dir_;
  bool ok_ = false;
};

}  // namespace tavik::bench
