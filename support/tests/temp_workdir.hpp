#pragma once
// A fresh working folder for a test: the current directory moves into it
// and back, every unit is closed and the run services' stores start afresh.

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"

namespace tavik::support::testing {

class TempWorkdir {
 public:
  TempWorkdir() {
    static std::atomic<int> serial{0};
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("tavik_run_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    message_module = MessageModule{};
    named_values = NamedValues{};
  }
  ~TempWorkdir() {
    rt::close_all();
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempWorkdir(const TempWorkdir&) = delete;
  TempWorkdir& operator=(const TempWorkdir&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};

inline void write_file(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

inline std::string read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> read_lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Opens a formatted file on unit for writing (replacing it).
inline void open_output(int32_t unit, const std::string& name) {
  rt::OpenSpec spec;
  spec.file = name;
  spec.status = rt::FileStatus::Replace;
  rt::open_unit(unit, spec);
}

// The exit status of a stop inside f, or -1 when f returns.
template <class F>
int32_t stop_status(F&& f) {
  try {
    f();
  } catch (const ProgramExit& e) {
    return e.status;
  }
  return -1;
}

}  // namespace tavik::support::testing
