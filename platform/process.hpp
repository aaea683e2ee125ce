#pragma once
// Running another program: an argument vector handed to posix_spawn, never a
// shell text, so no word of it can change what is run.

#include <string>
#include <vector>

namespace tavik::platform {

struct SpawnResult {
  bool started = false;  // the program was found and started
  int error = 0;         // errno of a failed start, 0 otherwise
  int exit_status = -1;  // exit code; 128 + signal number when a signal ended it
};

// Runs argv[0] (searched on PATH when it holds no slash) with the arguments
// argv[1..], in the current directory and environment, and waits for it.
SpawnResult run_program(const std::vector<std::string>& argv);

}  // namespace tavik::platform
