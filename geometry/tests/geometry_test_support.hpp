#pragma once
// Small helpers shared by the geometry tests: a scratch directory, reading a
// file back, capturing what a unit receives, and running a routine that is
// expected to stop the run.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry::testing {

inline std::filesystem::path scratch_dir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("tavik_geometry_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" +
       info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

inline std::vector<std::string> read_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

inline std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file) << text;
}

// Opens a fresh file on the unit for the duration of the object; lines()
// closes it and returns what was written.
class CapturedUnit {
 public:
  CapturedUnit(int32_t unit, std::filesystem::path file) : unit_(unit), file_(std::move(file)) {
    rt::OpenSpec spec;
    spec.file = file_.string();
    spec.status = rt::FileStatus::Replace;
    EXPECT_TRUE(rt::open_unit(unit_, spec).ok());
  }
  ~CapturedUnit() { rt::close_unit(unit_); }
  std::vector<std::string> lines() {
    rt::close_unit(unit_);
    return read_lines(file_);
  }

 private:
  int32_t unit_;
  std::filesystem::path file_;
};

// The exit status of a routine expected to stop the run; -1 when it returned.
inline int32_t stop_status(const std::function<void()>& f) {
  try {
    f();
  } catch (const support::ProgramExit& e) {
    return e.status;
  }
  return -1;
}

// True when some line contains the text.
inline bool any_line_has(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace tavik::geometry::testing
