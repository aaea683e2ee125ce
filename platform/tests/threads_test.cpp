// The one thread pool: the default count from the affinity mask, the
// environment's counts, a run's NTHRDS, and the maths library running on the
// OpenMP workers with the count of its scope.

#include "platform/threads.hpp"

#include <cblas.h>
#include <gtest/gtest.h>
#include <omp.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavik::platform {
namespace {

// Sets (or with nullopt removes) environment variables for one test and puts
// the old values back afterwards.
class ScopedEnv {
 public:
  void set(const char* name, std::optional<std::string> value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    put(name, value);
  }
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) put(it->first, it->second);
  }

 private:
  static void put(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The counts as they were before a test, restored after it.
class Threads : public ::testing::Test {
 protected:
  void SetUp() override { loops_ = loop_threads(); }
  void TearDown() override {
    set_loop_threads(loops_);
    thread_pool_state = ThreadPoolState{};
  }
  int32_t loops_ = 1;
};

TEST_F(Threads, CoresFollowTheAffinityMask) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(cores_available(), CPU_COUNT(&all));
  std::vector<int> cpus;
  for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; ++c)
    if (CPU_ISSET(c, &all)) cpus.push_back(c);
  for (size_t n = 1; n <= cpus.size(); ++n) {
    SCOPED_TRACE("cores " + std::to_string(n));
    cpu_set_t some;
    CPU_ZERO(&some);
    for (size_t i = 0; i < n; ++i) CPU_SET(cpus[i], &some);
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    EXPECT_EQ(cores_available(), static_cast<int32_t>(n));
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof all, &all), 0);
}

// A control group's CPU quota bounds the cores: whole cores of quota over
// period (a team above the quota stops, every thread, once the group's share
// of each period is spent), the least along the group's path, for cgroup v2
// (cpu.max, at the mount or under unified/) and v1 (the cpu controller's
// cfs files); no limit, an unreadable or malformed file give none.
TEST_F(Threads, CoresFollowTheControlGroupsCpuQuota) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("tavik_cgroup_" + std::to_string(getpid()));
  struct File {
    const char* path;
    const char* text;
  };
  struct Case {
    const char* name;
    std::vector<File> files;
    const char* cgroups;
    int32_t cores;
  };
  const Case cases[] = {
      {"v2, no limit", {{"job/cpu.max", "max 100000\n"}}, "0::/job\n", 0},
      {"v2, 2.5 cores", {{"job/cpu.max", "250000 100000\n"}}, "0::/job\n", 2},
      {"v2, under a quarter of a core", {{"job/cpu.max", "20000 100000\n"}}, "0::/job\n", 1},
      {"v2, the parent's limit is the lower",
       {{"a/cpu.max", "300000 100000\n"}, {"a/b/cpu.max", "max 100000\n"}},
       "0::/a/b\n",
       3},
      {"v2, the group's limit is the lower",
       {{"a/cpu.max", "600000 100000\n"}, {"a/b/cpu.max", "400000 100000\n"}},
       "0::/a/b/\n",
       4},
      {"v2 beside v1, under unified/",
       {{"unified/job/cpu.max", "500000 100000"}},
       "4:memory:/x\n0::/job\n",
       5},
      {"v1, cpu,cpuacct",
       {{"cpu,cpuacct/job/cpu.cfs_quota_us", "350000\n"},
        {"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}},
       "3:cpuset:/\n2:cpu,cpuacct:/job\n1:cpuacct2:/other\n",
       3},
      {"v1, no quota",
       {{"cpu/job/cpu.cfs_quota_us", "-1\n"}, {"cpu/job/cpu.cfs_period_us", "100000\n"}},
       "1:cpu:/job\n",
       0},
      {"v1, only cpuacct",
       {{"cpuacct/job/cpu.cfs_quota_us", "100000\n"},
        {"cpuacct/job/cpu.cfs_period_us", "100000\n"}},
       "1:cpuacct:/job\n",
       0},
      {"malformed", {{"job/cpu.max", "lots 100000\n"}}, "0::/job\n", 0},
      {"no period", {{"job/cpu.max", "200000"}}, "0::/job\n", 0},
      {"no files", {}, "0::/job\n", 0},
      {"no group lines", {{"job/cpu.max", "200000 100000\n"}}, "garbage\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root);
    for (const File& f : c.files) {
      fs::create_directories((root / f.path).parent_path());
      std::ofstream(root / f.path) << f.text;
    }
    EXPECT_EQ(cgroup_cpu_cores(c.cgroups, root.string()), c.cores);
  }
  fs::remove_all(root);
}

TEST_F(Threads, EnvironmentCountsKeepTheirMeaning) {
  struct Case {
    std::optional<std::string> omp, openblas, goto_;
    int32_t loops;  // 0: the count set before start_threads stays
    int32_t blas;   // 0: follows the loops
  };
  const int32_t cores = cores_available();
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt, cores, 0},
      {"5", std::nullopt, std::nullopt, 0, 0},  // the runtime has applied it at its start
      {"5,2", std::nullopt, std::nullopt, 0, 0},
      {std::nullopt, "3", std::nullopt, cores, 3},
      {std::nullopt, std::nullopt, "2", cores, 2},
      {std::nullopt, "3", "2", cores, 3},              // OpenBLAS's own variable first
      {std::nullopt, "many", std::nullopt, cores, 0},  // not a count: ignored
      {"", "0", std::nullopt, cores, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("OMP_NUM_THREADS=" + c.omp.value_or("(unset)") +
                 " OPENBLAS_NUM_THREADS=" + c.openblas.value_or("(unset)") +
                 " GOTO_NUM_THREADS=" + c.goto_.value_or("(unset)"));
    ScopedEnv env;
    env.set("OMP_NUM_THREADS", c.omp);
    env.set("OPENBLAS_NUM_THREADS", c.openblas);
    env.set("GOTO_NUM_THREADS", c.goto_);
    set_loop_threads(7);
    start_threads();
    EXPECT_EQ(loop_threads(), c.loops ? c.loops : std::min(7, cores));
    EXPECT_EQ(blas_threads(), c.blas ? c.blas : loop_threads());
  }
}

// Counts asked for above the cores the process can get are cut to them, the
// loops' and the maths library's alike, and a run's NTHRDS cannot raise them.
TEST_F(Threads, TeamsNeverExceedTheCores) {
  const int32_t cores = cores_available();
  ScopedEnv env;
  env.set("OMP_NUM_THREADS", std::to_string(cores + 3));
  env.set("OPENBLAS_NUM_THREADS", std::to_string(cores + 5));
  env.set("GOTO_NUM_THREADS", std::nullopt);
  set_loop_threads(cores + 3);  // as the runtime applies OMP_NUM_THREADS at its start
  start_threads();
  EXPECT_EQ(loop_threads(), cores);
  EXPECT_EQ(blas_threads(), cores);
  const RunThreads run = set_run_threads(cores + 10);
  EXPECT_EQ(run.omp_threads, cores);
  EXPECT_EQ(run.blas_threads, cores);
}

TEST_F(Threads, RunCountBoundedByTheMaximum) {
  // A machine with 16 cores: NTHRDS below 1 runs the loops on one thread and
  // leaves the maths library its 16; a count at or above 16 sets nothing.
  struct Case {
    int32_t NTHRDS, blas_env, omp_threads, blas_threads;
  };
  const std::vector<Case> cases = {
      {-3, 0, 1, 16},  {0, 0, 1, 16},   {1, 0, 1, 16}, {4, 0, 4, 4}, {15, 0, 15, 15},
      {16, 0, 16, 16}, {64, 0, 16, 16}, {4, 2, 4, 2},  {0, 2, 1, 2},  // OPENBLAS_NUM_THREADS=2
                                                                      // stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("NTHRDS " + std::to_string(c.NTHRDS) + " blas " + std::to_string(c.blas_env));
    set_loop_threads(16);
    thread_pool_state = ThreadPoolState{};
    if (c.blas_env) set_blas_threads(c.blas_env);
    const RunThreads r = set_run_threads(c.NTHRDS);
    EXPECT_EQ(r.omp_threads, c.omp_threads);
    EXPECT_EQ(loop_threads(), c.omp_threads);
    EXPECT_EQ(r.blas_threads, c.blas_threads);
    EXPECT_EQ(blas_threads(), c.blas_threads);
  }
}

TEST_F(Threads, LoopTeamWakesTheThreadsOnlyWhereTheWorkPaysForIt) {
  // The model: W serial on one thread against W / T + C on T threads, with C
  // one fork and join plus a wake-up per barrier; the team runs when
  // W (T - 1) / T > C.
  struct Case {
    int32_t threads;
    int64_t items;
    double ns_per_item;
    int32_t barriers;
    int32_t team;
  };
  const double C = region_wake_ns, B = barrier_wake_ns;
  const std::vector<Case> cases = {
      {1, 1000000, 1000.0, 0, 1},         // one thread: never a team
      {8, 1, 1e9, 0, 1},                  // one item has nothing to share
      {8, 1932, 12.0, 1, 1},              // 23 us of entry stores: serial
      {8, 1428, 276.0, 1, 8},             // 394 us of a condition's right-hand sides
      {8, 3864, 20.0, 0, 8},              // 77 us with no barrier pays for a team
      {8, 3864, 20.0, 10, 1},             // the same with ten barriers does not
      {2, 1000, 2.0 * C / 1000.0, 0, 1},  // at the break-even: serial
      {2, 1000, 2.1 * C / 1000.0, 0, 2},
      {4, 1000, 4.0 / 3.0 * (C + 2 * B) / 1000.0 * 1.01, 2, 4},
      {4, 1000, 4.0 / 3.0 * (C + 2 * B) / 1000.0 * 0.99, 2, 1},
      {8, 1000, 1000.0, -5, 8},  // a negative barrier count counts none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("threads " + std::to_string(c.threads) + " items " + std::to_string(c.items) +
                 " ns " + std::to_string(c.ns_per_item) + " barriers " +
                 std::to_string(c.barriers));
    set_loop_threads(c.threads);
    EXPECT_EQ(loop_team(c.items, c.ns_per_item, c.barriers), c.team);
  }
  // Items of unknown work: a team from about 380 of them on 8 threads.
  set_loop_threads(8);
  EXPECT_EQ(loop_team(300), 1);
  EXPECT_EQ(loop_team(500), 8);
  // With no wake-up cost every loop of two or more items gets the team.
  thread_pool_state.region_wake = thread_pool_state.barrier_wake = 0.0;
  EXPECT_EQ(loop_team(2, 1.0, 3), 8);
  EXPECT_EQ(loop_team(1, 1e9), 1);
}

TEST_F(Threads, LoopTeamsWeighTheWaitingPolicysWakeUps) {
  // Which environment spins, and the wake-up costs start_threads gives loop_team.
  struct Env {
    std::optional<std::string> policy, spin;
    bool spins;
  };
  const std::vector<Env> envs = {
      {std::nullopt, std::nullopt, false}, {"PASSIVE", std::nullopt, false},
      {"passive", "30000", false},         {"ACTIVE", std::nullopt, true},
      {std::nullopt, "30000", true},       {std::nullopt, "3000", false},
      {std::nullopt, "30k", true},         {std::nullopt, "INFINITY", true},
      {std::nullopt, "lots", false},
  };
  for (const Env& e : envs) {
    SCOPED_TRACE("OMP_WAIT_POLICY=" + e.policy.value_or("(unset)") +
                 " GOMP_SPINCOUNT=" + e.spin.value_or("(unset)"));
    ScopedEnv env;
    env.set("OMP_WAIT_POLICY", e.policy);
    env.set("GOMP_SPINCOUNT", e.spin);
    EXPECT_EQ(workers_spin(), e.spins);
    start_threads();
    EXPECT_EQ(thread_pool_state.region_wake, e.spins ? spinning_region_wake_ns : region_wake_ns);
    EXPECT_EQ(thread_pool_state.barrier_wake, e.spins ? spinning_barrier_wake_ns : barrier_wake_ns);
  }
}

TEST_F(Threads, LinkedOpenBlasIsTheChosenBuild) {
  EXPECT_EQ(blas_runs_on_openmp_pool(), std::string_view(TAVIK_BLAS_BUILD) == "openmp")
      << "configured with TAVIK_BLAS=" << TAVIK_BLAS_BUILD;
}

// One BLAS call big enough for OpenBLAS to thread it.
void multiply() {
  constexpr int n = 256;
  std::vector<float> a(n * n, 1.0f), b(n * n, 0.5f), c(n * n);
  cblas_sgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, n, n, n, 1.0f, a.data(), n, b.data(), n,
              0.0f, c.data(), n);
  ASSERT_EQ(c[0], 0.5f * n);
}

TEST_F(Threads, BlasRunsWithTheCountOfItsScope) {
  if (!blas_runs_on_openmp_pool()) GTEST_SKIP() << "pthread OpenBLAS: its own pool";
  set_loop_threads(4);
  set_blas_threads(3);
  {
    const BlasThreads scope;
    EXPECT_EQ(scope.count(), 3);
    multiply();
    // OpenBLAS's OpenMP build takes its count from the OpenMP runtime.
    EXPECT_EQ(openblas_get_num_threads(), 3);
  }
  EXPECT_EQ(loop_threads(), 4);
  {
    const BlasThreads small(2);  // a small system: fewer than the count
    EXPECT_EQ(small.count(), 2);
    multiply();
    EXPECT_EQ(openblas_get_num_threads(), 2);
  }
  {
    const BlasThreads none(9);  // never more than the count
    EXPECT_EQ(none.count(), 3);
  }
  set_blas_threads(0);  // follows the loops again
  {
    const BlasThreads scope;
    EXPECT_EQ(scope.count(), 4);
    multiply();
    EXPECT_EQ(openblas_get_num_threads(), 4);
  }
  EXPECT_EQ(loop_threads(), 4);
}

TEST_F(Threads, NoThreadedBlasInsideAParallelRegion) {
  set_blas_threads(4);
  int32_t inside[2] = {0, 0};
#pragma omp parallel num_threads(2)
  {
    const BlasThreads scope;
    inside[omp_get_thread_num()] = scope.count();
  }
  EXPECT_EQ(inside[0], 1);
  EXPECT_EQ(inside[1], 1);
  EXPECT_EQ(loop_threads(), loops_);
}

// One slow piece among many (a step that also writes its restart file, 20
// times the usual) does not move the choice off the faster team.
TEST_F(Threads, OneSlowPieceDoesNotMoveTheTeamChoice) {
  TeamChoice choice;
  int32_t on_team = 0;
  for (int32_t piece = 0; piece < 200; ++piece) {
    const bool parallel = choice.parallel_next();
    const double time = parallel ? 0.3 : 1.0;
    choice.record(parallel, piece == 100 ? 20.0 * time : time);
    if (piece >= 100) on_team += parallel;
  }
  EXPECT_GE(on_team, 98);
}

// A simulated machine for the steps' team: each size's time a pass [s] and
// the runnable threads the kernel counts, per step.
struct SimulatedSteps {
  int32_t on_size[9] = {};  // steps per size, from `from` on
  int32_t changes = 0;      // team changes from `from` on
};
template <class Time, class Runnable>
SimulatedSteps simulate(StepTeam& team, int32_t steps, int32_t from, Time time, Runnable runnable) {
  SimulatedSteps r;
  int32_t last = 0;
  for (int32_t step = 0; step < steps; ++step) {
    const int32_t size = team.next(runnable(step));
    EXPECT_GE(size, 1);
    EXPECT_LE(size, 8);
    if (step >= from) {
      ++r.on_size[size];
      if (size != last && last != 0) ++r.changes;
    }
    last = size;
    team.record(time(step, size));
  }
  return r;
}

// The team settles on the fastest size whatever the load reading says
// first, and does not flap: on an idle machine the whole team, beside
// other work a smaller team (with the sizes' times of the Wigley step: 8
// threads three times one thread's time on a machine without an idle
// core), and a load reading that misleads costs one probe.
TEST_F(Threads, StepTeamSettlesOnTheFastestSize) {
  struct Case {
    const char* name;
    double time[9];    // per size 1, 2, 4, 8 [s]
    int32_t runnable;  // the kernel's runnable threads as each step starts
    int32_t fastest;
  };
  const Case cases[] = {
      {"idle", {0, 3.1, 1.8, 0, 1.2, 0, 0, 0, 1.0}, 1, 8},
      {"loaded, the reading right", {0, 3.8, 3.0, 0, 6.0, 0, 0, 0, 11.0}, 30, 2},
      {"loaded, every core said busy but one thread slowest",
       {0, 3.8, 2.0, 0, 1.6, 0, 0, 0, 2.5},
       40,
       4},
      {"said idle, one thread fastest", {0, 1.0, 2.0, 0, 3.0, 0, 0, 0, 5.0}, 1, 1},
      // The tries go on past a size slower than the ones before it.
      {"said idle, two threads slowest, one thread fastest",
       {0, 1.5, 3.0, 0, 2.5, 0, 0, 0, 2.4},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto time = [&](int32_t, int32_t size) { return c.time[size] * 1e-3; };
    const auto runnable = [&](int32_t step) {
      return std::max(1, c.runnable + (step * 7) % 9 - 4);
    };
    StepTeam team(8, 15);
    SimulatedSteps r = simulate(team, 1000, 200, time, runnable);
    // Once settled a probe takes 4 steps, the intervals between doubling to 256.
    EXPECT_GE(r.on_size[c.fastest], 750);
    EXPECT_LE(r.changes, 20);
    // The trial, the default: the same size, and then no other for the run.
    StepTeam trial(8, 15, StepTeamMode::trial);
    r = simulate(trial, 1000, 60, time, runnable);
    EXPECT_EQ(r.on_size[c.fastest], 940);
    EXPECT_EQ(r.changes, 0);
    EXPECT_FALSE(trial.reads_load());
  }
}

// A machine that fills up half-way through a run: the team follows within a
// few steps of the load reading, and goes back to the whole team once the
// machine is quiet again.
TEST_F(Threads, StepTeamFollowsTheLoad) {
  StepTeam team(8, 15);
  const double idle[9] = {0, 3.1, 1.8, 0, 1.2, 0, 0, 0, 1.0};
  const double loaded[9] = {0, 3.8, 3.0, 0, 6.0, 0, 0, 0, 11.0};
  const auto busy = [](int32_t step) { return step >= 300 && step < 600; };
  int32_t first_small = -1, first_whole_again = -1;
  for (int32_t step = 0; step < 900; ++step) {
    const int32_t size = team.next(busy(step) ? 13 : 1);  // 12 other runnable threads
    if (busy(step) && size <= 2 && first_small < 0) first_small = step;
    if (step >= 600 && size == 8 && first_whole_again < 0) first_whole_again = step;
    team.record((busy(step) ? loaded : idle)[size] * 1e-3);
  }
  EXPECT_GE(first_small, 300);
  EXPECT_LE(first_small, 300 + 24);
  EXPECT_GE(first_whole_again, 600);
  EXPECT_LE(first_whole_again, 600 + 24);
}

// An idle machine after a busy quarter of an hour: the chooser takes the
// whole team, and each step's regions then run on the size it chose. With
// OMP_DYNAMIC=true the OpenMP runtime, left to itself, cut every region to
// the count less the 15-minute load average, to one thread once that
// average reached the count, and the chosen 8-thread steps ran on one.
TEST_F(Threads, ChosenTeamsRunOnTheirSizeWhateverTheLoadAverage) {
  omp_set_dynamic(1);  // as the runtime starts with OMP_DYNAMIC=true
  start_threads();
  EXPECT_FALSE(omp_get_dynamic());
  const int32_t most = std::min(loop_threads(), 8);
  StepTeam team(most, cores_available());
  int32_t on_whole = 0;
  for (int32_t step = 0; step < 60; ++step) {
    const int32_t size = team.next(1);
    set_loop_threads(size);
    int32_t ran = 0;
#pragma omp parallel
#pragma omp single
    ran = omp_get_num_threads();
    ASSERT_EQ(ran, size) << "step " << step;
    on_whole += size == most;
    // An idle machine's step on `ran` threads [s]: 3.1 ms on one, 0.74 on 8.
    team.record((0.4 + 2.7 / ran) * 1e-3);
  }
  EXPECT_GE(on_whole, 40);
}

// A slow step every tenth (an output step, 20 times the usual) does not
// move the team off its fastest size; a fixed team (OMP_DYNAMIC=false) and
// a count of one never change.
TEST_F(Threads, StepTeamKeepsItsSizeForSlowStepsAndAFixedTeamNeverMoves) {
  StepTeam team(8, 15);
  const double idle[9] = {0, 3.1, 1.8, 0, 1.2, 0, 0, 0, 1.0};
  int32_t on_whole = 0;
  for (int32_t step = 0; step < 400; ++step) {
    const int32_t size = team.next(1);
    if (step >= 100) on_whole += size == 8;
    team.record(idle[size] * 1e-3 * (step % 10 == 0 ? 20.0 : 1.0));
  }
  EXPECT_GE(on_whole, 280);
  for (const auto& [most, mode] :
       {std::pair{8, StepTeamMode::whole}, std::pair{1, StepTeamMode::trial},
        std::pair{1, StepTeamMode::follow}}) {
    StepTeam fixed(most, 15, mode);
    EXPECT_FALSE(fixed.adapts());
    for (int32_t step = 0; step < 100; ++step) {
      ASSERT_EQ(fixed.next(step % 7 * 10), most);
      fixed.record(step % 2 ? 1.0 : 1e-3);
    }
  }
  ScopedEnv env;
  for (const auto& [value, mode] :
       {std::pair{"false", StepTeamMode::whole}, std::pair{"FALSE", StepTeamMode::whole},
        std::pair{"true", StepTeamMode::follow}, std::pair{" TRUE", StepTeamMode::follow},
        std::pair{"", StepTeamMode::trial}}) {
    env.set("OMP_DYNAMIC", value);
    EXPECT_EQ(step_team_mode(), mode) << value;
  }
  env.set("OMP_DYNAMIC", std::nullopt);
  EXPECT_EQ(step_team_mode(), StepTeamMode::trial);
  // The calling thread is running as it reads the count.
  EXPECT_GE(runnable_threads(), 1);
}

// A machine for the steps' team with what the Wigley step showed beside
// other work on every core: a team's step either keeps every core (fast) or
// waits for a thread that lost its core for a time slice (slow), in a
// pattern of the step's number; and a team larger than the OpenMP runtime's
// workers (its last team of two or more: a smaller team ends the workers
// beyond it, one thread runs no team) starts new ones and runs its next
// steps slower. Times a pass [ms].
struct LoadedMachine {
  double fast[9] = {};
  double slow[9] = {};
  int32_t slow_of_5 = 0;             // of every 5 steps of a team, this many are slow
  double regrowth = 1.0;             // the time factor of the 8 steps after a team grows again
  int32_t grown_left = 0, pool = 0;  // pool: the runtime's workers, its last team of two or more
  double step(int32_t number, int32_t size) {
    if (pool != 0 && size > pool) grown_left = 8;
    if (size > 1 || pool == 0) pool = size;
    double t = size > 1 && number % 5 < slow_of_5 ? slow[size] : fast[size];
    if (grown_left > 0 && size > 1) {  // one thread has no workers to wait for
      --grown_left;
      t *= regrowth;
    }
    return t;
  }
};

// The chosen teams' time over a run's steps against the fastest fixed
// size's and one thread's: the chooser runs at the fastest size's pace (the
// steps from the 26th on, which benchmarks time, within 6 % of it), whether
// the
// team's slow steps are few (an idle machine: the whole team) or every
// second one (beside busy processes: one thread, whose steps all take its
// fair share of a core, is then faster on the mean though the team's median
// step is the faster; or one thread's share may fall further, and the whole
// team wins). Medians picked the team there; beside 15 busy
// processes the chosen teams took 6.2 ms against 2.9 ms on one thread.
TEST_F(Threads, StepTeamRunsAtTheFastestSizesMeanPace) {
  struct Case {
    const char* name;
    LoadedMachine machine;
    int32_t runnable;  // as each step starts
    int32_t fastest;
  };
  const Case cases[] = {
      {"idle",
       {{0, 3.1, 1.8, 0, 1.3, 0, 0, 0, 1.1}, {0, 3.1, 1.8, 0, 1.3, 0, 0, 0, 1.1}, 0, 1.5},
       1,
       8},
      {"loaded, two of five team steps slow",
       {{0, 2.9, 1.7, 0, 1.3, 0, 0, 0, 1.1}, {0, 2.9, 7.0, 0, 8.0, 0, 0, 0, 9.0}, 2, 5.0},
       47,
       1},
      {"loaded, four threads slower than eight, one thread fastest",
       {{0, 2.9, 3.0, 0, 1.5, 0, 0, 0, 1.1}, {0, 2.9, 6.0, 0, 12.0, 0, 0, 0, 9.0}, 2, 5.0},
       47,
       1},
      {"loaded, one thread's share falls",
       {{0, 16.0, 8.0, 0, 6.0, 0, 0, 0, 4.0}, {0, 16.0, 9.0, 0, 8.0, 0, 0, 0, 8.0}, 2, 3.0},
       60,
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const int32_t steps : {125, 2000}) {
      SCOPED_TRACE(steps);
      const auto run = [&](int32_t fixed, int32_t* on_fastest,
                           StepTeamMode mode = StepTeamMode::follow) {
        LoadedMachine m = c.machine;
        StepTeam team(8, 15, fixed == 0 ? mode : StepTeamMode::whole);
        double sum = 0.0;
        for (int32_t step = 1; step <= steps; ++step) {
          const int32_t size = fixed == 0 ? team.next(c.runnable) : fixed;
          const double t = m.step(step, size);
          if (fixed == 0) team.record(t * 1e-3);
          if (step > 25) sum += t;
          if (step > 25 && on_fastest != nullptr) *on_fastest += size == c.fastest;
        }
        return sum;
      };
      int32_t on_fastest = 0;
      const double chosen = run(0, &on_fastest);
      const double best = run(c.fastest, nullptr);
      // The tries of other sizes cost up to a few per cent: the first
      // steps' tries end about the 25th step, the team's slow start again
      // after them falls in the steps timed here, and later five steps and
      // another slow start every 128 to 1024 steps.
      EXPECT_LE(chosen, 1.06 * std::min(best, run(1, nullptr))) << chosen / best;
      EXPECT_GE(on_fastest, (steps - 25) * 9 / 10);
      // The trial alone: every size tried, then no other. Its tries end
      // about the 35th step (a team regrown after the smallest included),
      // so they weigh in the 100 steps a benchmark times (up to 16 % where
      // two threads took twice the whole team's time), not in a run.
      on_fastest = 0;
      const double trial = run(0, &on_fastest, StepTeamMode::trial);
      EXPECT_LE(trial, (steps == 125 ? 1.2 : 1.02) * std::min(best, run(1, nullptr)))
          << trial / best;
      EXPECT_GE(on_fastest, (steps - 25) * 9 / 10);
    }
  }
}

// Threads that arrive one after another (a few milliseconds apart) each
// leave the barrier only once every thread has arrived, and then see what
// every thread wrote before it arrived.
TEST_F(Threads, ArriveAndWaitHoldsEachThreadUntilTheWholeTeamHasArrived) {
  constexpr int32_t team = 6;
  std::vector<int32_t> written(team, 0), saw_all(team, 0);
  std::atomic<int32_t> arrived{0};
  int32_t threads = 0;
#pragma omp parallel num_threads(team)
  {
    const int32_t t = omp_get_thread_num(), n = omp_get_num_threads();
    if (t == 0) threads = n;
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * t));
    written[static_cast<size_t>(t)] = 1;
    arrive_and_wait(arrived);
    int32_t all = 1;
    for (int32_t k = 0; k < n; ++k) all &= written[static_cast<size_t>(k)];
    saw_all[static_cast<size_t>(t)] = all;
  }
  ASSERT_GE(threads, 2);
  for (int32_t t = 0; t < threads; ++t)
    EXPECT_EQ(saw_all[static_cast<size_t>(t)], 1) << "thread " << t;
  EXPECT_EQ(arrived.load(), threads);
}

}  // namespace
}  // namespace tavik::platform
