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
// The program gets the default action of the file-size signal, whatever
// this process does with it.
SpawnResult run_program(const std::vector<std::string>& argv);

// A write beyond the process's file-size limit (ulimit -f) fails with EFBIG
// instead of ending the process by SIGXFSZ, so that it is reported as a
// failed write of the file it was meant for, as a full disk is. Called at
// the start of every program.
void ignore_file_size_signal();

}  // namespace tavik::platform
