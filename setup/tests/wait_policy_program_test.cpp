// The waiting policy that tavik_setup's OpenMP runtime really runs with, as
// the runtime itself reports it (OMP_DISPLAY_ENV=VERBOSE, on standard error
// when it starts): the programs' own yielding policy when the user sets none,
// the user's policy whenever one is set.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/threads.hpp"
#include "testing/test_support.hpp"

extern char** environ;

namespace tavik::setup {
namespace {

using tavik::testing::read_lines;
using tavik::testing::TempWorkdir;

struct Reported {
  int status = -1;
  std::string policy;     // last OMP_WAIT_POLICY line's value
  std::string spincount;  // last GOMP_SPINCOUNT line's value
};

// The value in "  NAME = 'value'".
std::optional<std::string> displayed(const std::string& line, const std::string& name) {
  const std::string head = "  " + name + " = '";
  if (line.rfind(head, 0) != 0 || line.back() != '\'') return std::nullopt;
  return line.substr(head.size(), line.size() - head.size() - 1);
}

// tavik_setup with no run data (an error stop) in the environment of this
// process without its waiting and thread variables, plus extra.
Reported run_with(const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view v(*e);
    if (v.starts_with("OMP_") || v.starts_with("GOMP_")) continue;
    env.emplace_back(v);
  }
  env.push_back("OMP_DISPLAY_ENV=VERBOSE");
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string exe = TAVIK_SETUP_EXE;
  std::vector<char*> argv{exe.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  Reported r;
  const int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_EQ(rc, 0) << std::strerror(rc);
  if (rc != 0) return r;
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  for (const std::string& line : read_lines("stderr.txt")) {
    if (auto v = displayed(line, "OMP_WAIT_POLICY")) r.policy = *v;
    if (auto v = displayed(line, "GOMP_SPINCOUNT")) r.spincount = *v;
  }
  return r;
}

TEST(WaitPolicy, UserPolicyWinsElseTheProgramsOwn) {
  const platform::WaitPolicy own = platform::yielding_wait_policy();
  // What the runtime shows for the programs' own policy.
  const Reported own_shown =
      std::string(own.variable) == "OMP_WAIT_POLICY"
          ? Reported{2, own.value, std::string(own.value) == "PASSIVE" ? "0" : ""}
          : Reported{2, "PASSIVE", own.value};
  struct Case {
    std::vector<std::string> env;
    Reported want;  // an empty text is not checked
  };
  const std::vector<Case> cases = {
      {{}, own_shown},
      {{"OMP_WAIT_POLICY="}, own_shown},  // empty: not set
      {{"OMP_WAIT_POLICY=ACTIVE"}, {2, "ACTIVE", "30000000000"}},
      {{"OMP_WAIT_POLICY=passive"}, {2, "PASSIVE", "0"}},
      {{"GOMP_SPINCOUNT=5000"}, {2, "", "5000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env.empty() ? "nothing set" : c.env[0]);
    TempWorkdir dir("wait_policy");
    const Reported r = run_with(c.env);
    EXPECT_EQ(r.status, c.want.status);  // no run data: an error stop, after the re-start
    if (!c.want.policy.empty()) {
      EXPECT_EQ(r.policy, c.want.policy);
    }
    if (!c.want.spincount.empty()) {
      EXPECT_EQ(r.spincount, c.want.spincount);
    }
  }
}

}  // namespace
}  // namespace tavik::setup
