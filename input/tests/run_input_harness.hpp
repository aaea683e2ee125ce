#pragma once
// A temporary working folder for the run-input tests: the run's input file, its
// namelist log and the listing (unit 6) as files, and the program-wide blocks
// reset to fresh values.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "input/mass_input.hpp"
#include "input/read_tavik_inp.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::input::testing {

inline void reset_input_state() {
  solver_input_scalars = {};
  f2t_options = {};
  f2t_pressure_path = {};
  shared_input_arrays = {};
  read_tavik_inp_state = {};
  mass_inp = {};
  load_cut_data = {};
}

class RunInputHarness {
 public:
  static constexpr int32_t input_unit = 20;
  static constexpr int32_t log_unit = 21;

  RunInputHarness() {
    static std::atomic<int> serial{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("tavik_inp_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(dir_);
    reset_input_state();
    open_write(6, path("run.LIS"));
  }
  ~RunInputHarness() {
    rt::close_all();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string write_file(const std::string& name, const std::string& text) const {
    std::ofstream(path(name), std::ios::binary) << text;
    return path(name);
  }

  // Writes run.inp, opens it and the log run.log_nml (or log_name) and reads
  // the group; the stop status, or nullopt when the read ran to its end.
  std::optional<int32_t> read(const std::string& text, TavikInp& inp,
                              const std::string& log_name = "run.log_nml") {
    const std::string file = write_file("run.inp", text);
    rt::OpenSpec in;
    in.file = file;
    in.status = rt::FileStatus::Old;
    in.action = rt::Action::Read;
    (void)rt::open_unit(input_unit, in);
    open_write(log_unit, log_name.front() == '/' ? log_name : path(log_name));
    return stop_status([&] { read_tavik_inp(input_unit, log_unit, inp); });
  }

  template <class F>
  static std::optional<int32_t> stop_status(F&& f) {
    try {
      f();
    } catch (const support::ProgramExit& e) {
      return e.status;
    }
    return std::nullopt;
  }

  std::string listing() const { return contents(6, "run.LIS"); }
  std::string log() const { return contents(log_unit, "run.log_nml"); }

  std::string contents(int32_t unit, const std::string& name) const {
    (void)rt::flush_unit(unit);
    std::ifstream f(path(name), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }

 private:
  static void open_write(int32_t unit, const std::string& file) {
    rt::OpenSpec spec;
    spec.file = file;
    spec.status = rt::FileStatus::Replace;
    spec.action = rt::Action::Write;
    (void)rt::open_unit(unit, spec);
  }

  std::filesystem::path dir_;
};

}  // namespace tavik::input::testing
