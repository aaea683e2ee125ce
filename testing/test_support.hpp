#pragma once
// Test helpers shared by every folder: a fresh temporary working folder per
// test, a unit whose records go to a file, the exit status of a routine that
// may stop the run, and reading and writing small files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/process.hpp"
#include "platform/threads.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/message.hpp"
#include "support/run/named_values.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::testing {

// An environment variable set for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* v = std::getenv(name)) had_ = true, old_ = v;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// While it lives, every loop of two or more items runs on the whole team
// (platform::loop_team weighs no wake-up cost), so that a test of a small
// case takes the paths a large one takes.
class TeamsForEveryLoop {
 public:
  TeamsForEveryLoop() : saved_(platform::thread_pool_state) {
    platform::thread_pool_state.region_wake = 0.0;
    platform::thread_pool_state.barrier_wake = 0.0;
  }
  ~TeamsForEveryLoop() {
    platform::thread_pool_state.region_wake = saved_.region_wake;
    platform::thread_pool_state.barrier_wake = saved_.barrier_wake;
  }
  TeamsForEveryLoop(const TeamsForEveryLoop&) = delete;
  TeamsForEveryLoop& operator=(const TeamsForEveryLoop&) = delete;

 private:
  platform::ThreadPoolState saved_;
};

// A fresh, empty folder under the system's temporary directory, named after
// tag, the process and a serial number, so that test processes running side
// by side (and from other build folders) never share one.
inline std::filesystem::path make_unique_dir(const std::string& tag) {
  static std::atomic<int> serial{0};
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      ("tavik_" + tag + "_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
  std::filesystem::remove_all(dir);  // left behind by an earlier process of the same id
  std::filesystem::create_directories(dir);
  return dir;
}

// A working folder for one test: the current directory moves into it and the
// run services' stores start afresh; on leaving, every unit is closed, the
// previous directory restored and the folder removed.
class TempWorkdir {
 public:
  explicit TempWorkdir(const std::string& tag = "run")
      : old_(std::filesystem::current_path()), dir_(make_unique_dir(tag)) {
    std::filesystem::current_path(dir_);
    support::message_module = support::MessageModule{};
    support::named_values = support::NamedValues{};
  }
  ~TempWorkdir() {
    (void)rt::close_all();
    support::release_output_locks();
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  TempWorkdir(const TempWorkdir&) = delete;
  TempWorkdir& operator=(const TempWorkdir&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // The absolute name of a file in the folder.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path old_, dir_;
};

inline void write_file(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// The whole file, byte for byte; empty when it cannot be read.
inline std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> read_lines(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// Replaces line n (1-based) of a text file.
inline void replace_line(const std::filesystem::path& file, size_t n, const std::string& text) {
  std::vector<std::string> lines = read_lines(file);
  ASSERT_LE(n, lines.size()) << file;
  lines[n - 1] = text;
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  write_file(file, all);
}

// True when some line contains the text.
inline bool any_line_has(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The last line of a file that is not blank ("" when there is none).
inline std::string last_line(const std::filesystem::path& file) {
  const auto lines = read_lines(file);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it)
    if (it->find_first_not_of(' ') != std::string::npos) return *it;
  return "";
}

// Runs a program (argv[0] its path) and returns its exit status; a program
// that cannot be started fails the test.
inline int run(const std::vector<std::string>& argv) {
  const platform::SpawnResult r = platform::run_program(argv);
  EXPECT_TRUE(r.started) << argv[0];
  return r.exit_status;
}

#ifdef TAVIK_TEST_DATA
// Text of a fixture in the folder's tests/data.
inline std::string fixture_text(const std::string& name) {
  return read_all(std::filesystem::path(TAVIK_TEST_DATA) / name);
}
#endif

// Opens a formatted file on unit for writing (replacing it); the status is
// left to the caller's checks of what follows.
inline void open_output(int32_t unit, const std::string& name) {
  rt::OpenSpec open_spec;
  open_spec.file = name;
  open_spec.status = rt::FileStatus::Replace;
  (void)rt::open_unit(unit, open_spec);
}

// A fresh file on unit for the life of the object; lines() closes the unit
// and returns the records written to it.
class CapturedUnit {
 public:
  CapturedUnit(int32_t unit, const std::filesystem::path& file)
      : unit_(unit), file_(std::filesystem::absolute(file)) {
    rt::OpenSpec open_spec;
    open_spec.file = file.string();
    open_spec.status = rt::FileStatus::Replace;
    EXPECT_TRUE(rt::open_unit(unit_, open_spec).ok()) << "unit " << unit << " on " << file;
  }
  ~CapturedUnit() { (void)rt::close_unit(unit_); }
  CapturedUnit(const CapturedUnit&) = delete;
  CapturedUnit& operator=(const CapturedUnit&) = delete;

  std::vector<std::string> lines() {
    (void)rt::close_unit(unit_);
    return read_lines(file_);
  }
  const std::filesystem::path& file() const { return file_; }

 private:
  int32_t unit_;
  std::filesystem::path file_;
};

// Files of the folder a run must never leave: "fort.<n>" (a write to a unit
// the program never opened) and hidden temporaries of its outputs. Empty
// after every whole-program run, complete or not (a killed run excepted for
// the temporaries).
inline std::vector<std::string> stray_files(const std::filesystem::path& dir = ".",
                                            bool temporaries = true) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with("fort.") || (temporaries && name.starts_with(".")) ||
        name.ends_with(".lock"))
      found.push_back(name);
  }
  return found;
}

// The lock another run holds on its outputs' stem while it writes them
// (flock on "<stem>.lock", as the run services take it), for the life of
// the object.
class OtherRunLock {
 public:
  explicit OtherRunLock(const std::string& stem)
      : fd_(::open((stem + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    EXPECT_GE(fd_, 0) << stem;
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << stem;
  }
  ~OtherRunLock() { ::close(fd_); }
  OtherRunLock(const OtherRunLock&) = delete;
  OtherRunLock& operator=(const OtherRunLock&) = delete;

 private:
  int fd_;
};

// Every file of the folder and its bytes (sub-folders left out).
inline std::vector<std::pair<std::string, std::string>> folder_snapshot(
    const std::filesystem::path& dir = ".") {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) files.emplace_back(e.path().filename().string(), read_all(e.path()));
  std::sort(files.begin(), files.end());
  return files;
}

// What stop_status gives when the routine returns without stopping.
inline constexpr int32_t no_stop = -1;

// The exit status of a stop inside f, or no_stop when f returns.
template <class F>
int32_t stop_status(F&& f) {
  try {
    std::forward<F>(f)();
  } catch (const support::ProgramExit& e) {
    return e.status;
  }
  return no_stop;
}

// A FIFO in place of an input, for the tests that a program refuses it. A
// program that opened it for reading would wait for a writer for ever; so
// that such a fault fails the test instead of hanging it, the FIFO gets a
// writer that closes at once after a few seconds (and at the end of the
// test), which gives a waiting reader the end of the file.
class FifoInput {
 public:
  explicit FifoInput(std::filesystem::path path) : path_(std::move(path)) {
    std::filesystem::remove(path_);
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
    watchdog_ = std::thread([this] {
      for (int i = 0; i < 100 && !done_; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      release();
    });
  }
  ~FifoInput() {
    done_ = true;
    watchdog_.join();
  }
  FifoInput(const FifoInput&) = delete;
  FifoInput& operator=(const FifoInput&) = delete;

 private:
  void release() const {
    // Without a reader the open fails at once (ENXIO): nothing to release.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
  }
  std::filesystem::path path_;
  std::atomic<bool> done_{false};
  std::thread watchdog_;
};

}  // namespace tavik::testing
