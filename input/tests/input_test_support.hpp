#pragma once
// Test helpers of the run-input folder, over the shared ones: the program-wide
// input blocks reset to fresh values, a working folder with the listing
// (unit 6) on a file, and the run's input file and namelist log opened as a
// program opens them before its input entry.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "input/mass_input.hpp"
#include "input/read_tavik_inp.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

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

// A fresh working folder with unit 6 connected to "listing.txt"; lines()
// closes the listing and returns its records.
class ListingDir : public tavik::testing::TempWorkdir {
 public:
  explicit ListingDir(const std::string& tag) : TempWorkdir("chk_" + tag) {
    (void)rt::close_all();  // a listing of an enclosing test folder
    listing_.emplace(6, "listing.txt");
  }

  std::vector<std::string> lines() { return listing_->lines(); }

  // Writes a small text file in the folder.
  void write_file(const std::string& name, const std::string& text) const {
    tavik::testing::write_file(dir() / name, text);
  }

 private:
  std::optional<tavik::testing::CapturedUnit> listing_;
};

// The run input with extra assignments put in front of the group's closing slash.
inline std::string with_members(const std::string& run_input, const std::string& extra) {
  const size_t slash = run_input.rfind("\n/");
  return run_input.substr(0, slash + 1) + extra + "\n" + run_input.substr(slash + 1);
}

inline constexpr int32_t run_input_unit = 15;
inline constexpr int32_t run_log_unit = 16;

// Writes "run.inp" and opens it on run_input_unit, and the namelist log
// "run.log_nml" on run_log_unit, as a program does before its input entry.
inline void open_run_input(const ListingDir& dir, const std::string& text) {
  dir.write_file("run.inp", text);
  rt::OpenSpec in;
  in.file = "run.inp";
  in.status = rt::FileStatus::Old;
  in.action = rt::Action::Read;
  EXPECT_TRUE(rt::open_unit(run_input_unit, in).ok());
  rt::OpenSpec log;
  log.file = "run.log_nml";
  log.status = rt::FileStatus::Replace;
  EXPECT_TRUE(rt::open_unit(run_log_unit, log).ok());
}

// A working folder for reading the run input: the input blocks reset, the
// listing (unit 6) on "run.LIS", the run's input file and its namelist log
// as files named by their full path.
class RunInputHarness : public tavik::testing::TempWorkdir {
 public:
  static constexpr int32_t input_unit = 20;
  static constexpr int32_t log_unit = 21;

  RunInputHarness() : TempWorkdir("inp") {
    reset_input_state();
    open_write(6, path("run.LIS"));
  }

  std::string write_file(const std::string& name, const std::string& text) const {
    tavik::testing::write_file(path(name), text);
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

  // The status of a stop inside f, or nullopt when f returns.
  template <class F>
  static std::optional<int32_t> stop_status(F&& f) {
    const int32_t status = tavik::testing::stop_status(std::forward<F>(f));
    if (status == tavik::testing::no_stop) return std::nullopt;
    return status;
  }

  std::string listing() const { return contents(6, "run.LIS"); }
  std::string log() const { return contents(log_unit, "run.log_nml"); }

  std::string contents(int32_t unit, const std::string& name) const {
    (void)rt::flush_unit(unit);
    return tavik::testing::read_all(path(name));
  }

 private:
  static void open_write(int32_t unit, const std::string& file) {
    rt::OpenSpec open_spec;
    open_spec.file = file;
    open_spec.status = rt::FileStatus::Replace;
    open_spec.action = rt::Action::Write;
    (void)rt::open_unit(unit, open_spec);
  }
};

}  // namespace tavik::input::testing
