#include "platform/process.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace tavik::platform {
namespace {

TEST(RunProgram, ReportsExitStatusOfStartedPrograms) {
  struct Case {
    std::vector<std::string> argv;
    int status;
  };
  const Case cases[] = {
      {{"/bin/true"}, 0},
      {{"/bin/false"}, 1},
      {{"true"}, 0},  // found on PATH
      {{"/bin/sh", "-c", "exit 6"}, 6},
      {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    SpawnResult r = run_program(c.argv);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.exit_status, c.status);
  }
}

TEST(RunProgram, MissingProgramIsNotStarted) {
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{"/nonexistent/tavik_no_such_program"},
        std::vector<std::string>{"tavik_no_such_program_on_path"}, std::vector<std::string>{}}) {
    SpawnResult r = run_program(argv);
    EXPECT_FALSE(r.started);
    EXPECT_EQ(r.error, ENOENT);
  }
}

TEST(RunProgram, ArgumentsReachTheProgramUnchanged) {
  // Words that a shell would expand or split arrive as they are.
  namespace fs = std::filesystem;
  const fs::path out =
      fs::temp_directory_path() / ("tavik_spawn_args_" + std::to_string(::getpid()) + ".txt");
  fs::remove(out);
  SpawnResult r = run_program({"/bin/sh", "-c", "printf '%s|' \"$@\" > \"$0\"", out.string(), "a b",
                               "$HOME", "*", "; rm -rf x"});
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 0);
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "a b|$HOME|*|; rm -rf x|");
  fs::remove(out);
}

// A program that ignores the file-size signal starts its commands with the
// signal's default action: under a limit of 1 KiB a write of 4 KiB ends the
// command by the signal (status 128 + SIGXFSZ) rather than failing with
// EFBIG, which only a program that reports it may choose.
TEST(RunProgram, TheCommandGetsTheDefaultFileSizeSignal) {
  namespace fs = std::filesystem;
  const fs::path out =
      fs::temp_directory_path() / ("tavik_spawn_fsize_" + std::to_string(::getpid()) + ".bin");
  ignore_file_size_signal();
  const SpawnResult r = run_program(
      {"/bin/bash", "-c", "ulimit -f 1 && head -c 4096 /dev/zero > \"$0\"", out.string()});
  std::signal(SIGXFSZ, SIG_DFL);
  fs::remove(out);
  ASSERT_TRUE(r.started);
  EXPECT_EQ(r.exit_status, 128 + SIGXFSZ);
}

}  // namespace
}  // namespace tavik::platform
