#pragma once
// The solver as a process of its own for whole-program tests that stop a
// run at a chosen point: started without waiting for it, watched through
// the step of its restart file, killed there.

#include <fcntl.h>
#include <spawn.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace tavik::solve::test {

// Starts the solver on the run input name without waiting for it (its
// standard output and error go to /dev/null); -1 when it cannot start.
inline pid_t start_solver(const std::string& name) {
  std::vector<std::string> args = {TAVIK_SOLVE_EXE, "/INPUT=" + name};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The step of a restart file (its first record), -1 while there is none.
inline int32_t restart_step(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  int32_t marker = 0, step = -1;
  if (!in.read(reinterpret_cast<char*>(&marker), 4) || marker != 4) return -1;
  if (!in.read(reinterpret_cast<char*>(&step), 4)) return -1;
  return step;
}

}  // namespace tavik::solve::test
