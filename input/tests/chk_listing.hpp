#pragma once
// Test helpers of the input checks: a temporary working directory with the
// listing (unit 6) on a file, and the exit status of a call that may stop.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::input::testing {

// Runs in a fresh directory with unit 6 connected to "listing.txt"; lines()
// closes the listing and returns its records.
class ListingDir {
 public:
  explicit ListingDir(const std::string& tag) {
    dir_ = std::filesystem::temp_directory_path() /
           ("tavik_chk_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    rt::close_all();  // a listing of an enclosing test directory
    rt::OpenSpec spec;
    spec.file = "listing.txt";
    spec.status = rt::FileStatus::Replace;
    EXPECT_TRUE(rt::open_unit(6, spec).ok());
  }
  ~ListingDir() {
    rt::close_all();
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  ListingDir(const ListingDir&) = delete;
  ListingDir& operator=(const ListingDir&) = delete;

  std::vector<std::string> lines() {
    rt::close_unit(6);
    std::vector<std::string> out;
    std::ifstream in(dir_ / "listing.txt");
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  // Writes a small text file in the directory.
  void write_file(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ / name) << text;
  }

  const std::filesystem::path& path() const { return dir_; }

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path dir_;
  std::filesystem::path old_;
};

// Text of a fixture in the folder's tests/data.
inline std::string fixture_text(const std::string& name) {
  std::ifstream in(std::string(TAVIK_TEST_DATA) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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

// The exit status the call stopped with, or -1 when it returned.
template <class F>
int stop_status(F&& f) {
  try {
    f();
  } catch (const support::ProgramExit& e) {
    return e.status;
  }
  return -1;
}

}  // namespace tavik::input::testing
