#include "platform/process.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace tavik::platform {

SpawnResult run_program(const std::vector<std::string>& argv) {
  SpawnResult result;
  if (argv.empty() || argv.front().empty()) {
    result.error = ENOENT;
    return result;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (rc != 0) {
    result.error = rc;
    return result;
  }
  int wstatus = 0;
  pid_t w = 0;
  do {
    w = waitpid(pid, &wstatus, 0);
  } while (w < 0 && errno == EINTR);
  if (w < 0) {
    result.error = errno;
    return result;
  }
  // glibc's posix_spawnp reports a program that cannot be executed as a
  // child that exits with 127.
  result.started = true;
  if (WIFEXITED(wstatus)) {
    result.exit_status = WEXITSTATUS(wstatus);
  } else if (WIFSIGNALED(wstatus)) {
    result.exit_status = 128 + WTERMSIG(wstatus);
  }
  return result;
}

}  // namespace tavik::platform
