#include "platform/threads.hpp"

#include <cblas.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <omp.h>
#include <sched.h>
#include <strings.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace tavik::platform {

namespace {

// The programs' policy when the user sets none: workers that find no work
// sleep at once instead of spinning. Measured on a shared 15-core machine
// (bench/threads-on-a-shared-machine), every spinning setting (a spin of
// 1000 or 10000, the runtime's default 300000, ACTIVE) made the Wigley set-up
// and the solver-shaped step slower beside other work, up to twenty times;
// with sleeping workers both stayed within 1.3 times of their unloaded times.
// A short spin chosen because the machine is idle as a run starts does not
// help: the 8-thread Wigley step with GOMP_SPINCOUNT=30000 took 0.9 ms against
// 1.1 ms sleeping when alone, and 11 ms against 2.5 ms once eight busy
// processes started beside it (3000: 2.8 ms, 10000: 3.1 to 4 ms). With a
// half body's stage in one region the spin saves less still (1.36 against
// 1.39 ms) and the run beside busy processes took 3.3 times as long with it.
constexpr WaitPolicy sleeping_policy{"OMP_WAIT_POLICY", "PASSIVE"};
// A GOMP_SPINCOUNT from which the workers are still spinning after the serial
// stretches between a time step's regions (30000: 0.4 to 0.8 ms here); a
// shorter spin is weighed as sleeping workers.
constexpr int64_t short_spin_count = 30000;

bool is_set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && v[0] != '\0';
}

// A positive count from the environment: the first entry of a list such as
// OMP_NUM_THREADS=8,2 (the outer level); nullopt when unset or not a count.
std::optional<int32_t> env_count(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return std::nullopt;
  while (*v == ' ' || *v == '\t') ++v;
  const char* end = v + std::strlen(v);
  int32_t n = 0;
  const auto [p, ec] = std::from_chars(v, end, n);
  if (ec != std::errc{} || p == v || n < 1) return std::nullopt;
  return n;
}

}  // namespace

WaitPolicy yielding_wait_policy() {
  return sleeping_policy;
}

bool workers_spin() {
  const char* policy = std::getenv("OMP_WAIT_POLICY");
  if (policy != nullptr && strcasecmp(policy, "ACTIVE") == 0) return true;
  if (policy != nullptr && strcasecmp(policy, "PASSIVE") == 0) return false;
  const char* spin = std::getenv("GOMP_SPINCOUNT");
  if (spin == nullptr) return false;
  if (strncasecmp(spin, "inf", 3) == 0) return true;  // "infinite", "infinity"
  double count = 0.0;
  const char* end = spin + std::strlen(spin);
  const auto [p, ec] = std::from_chars(spin, end, count);
  if (ec != std::errc{} || p == spin) return false;
  // The runtime's suffixes: 30k, 1M, 2G, 1T.
  switch (p == end ? ' ' : *p) {
    case 'k':
    case 'K':
      count *= 1e3;
      break;
    case 'm':
    case 'M':
      count *= 1e6;
      break;
    case 'g':
    case 'G':
      count *= 1e9;
      break;
    case 't':
    case 'T':
      count *= 1e12;
      break;
    default:
      break;
  }
  return count >= static_cast<double>(short_spin_count);
}

void adopt_yielding_wait_policy(char** argv) {
  if (argv == nullptr || argv[0] == nullptr) return;
  if (is_set("OMP_WAIT_POLICY") || is_set("GOMP_SPINCOUNT")) return;
  if (setenv(sleeping_policy.variable, sleeping_policy.value, 1) != 0) return;
  // The same executable again, with the same words; on success this does not
  // return. Should it fail, the run goes on with the runtime's own policy,
  // and the variable set above still reaches the programs it starts.
  execv("/proc/self/exe", argv);
}

namespace {

std::optional<std::string> file_text(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<size_t>(n));
  close(fd);
  return text;
}

// The leading whole number of text (after blanks); nullopt when there is none.
std::optional<int64_t> leading_number(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  int64_t n = 0;
  const auto [at, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || at == text.data()) return std::nullopt;
  return n;
}

// Whole cores of a quota over a period; 0 for no limit.
int32_t quota_cores(int64_t quota, int64_t period) {
  if (quota <= 0 || period <= 0) return 0;
  return static_cast<int32_t>(std::clamp<int64_t>(quota / period, 1, INT32_MAX));
}

// cpu.max of one v2 group folder: "max <period>" or "<quota> <period>".
int32_t v2_limit(const std::string& folder) {
  const std::optional<std::string> text = file_text(folder + "/cpu.max");
  if (!text || text->rfind("max", 0) == 0) return 0;
  const std::optional<int64_t> quota = leading_number(*text);
  const size_t blank = text->find_first_of(" \t");
  if (!quota || blank == std::string::npos) return 0;
  const std::optional<int64_t> period = leading_number(std::string_view(*text).substr(blank));
  return period ? quota_cores(*quota, *period) : 0;
}

// cpu.cfs_quota_us over cpu.cfs_period_us of one v1 group folder.
int32_t v1_limit(const std::string& folder) {
  const std::optional<std::string> q = file_text(folder + "/cpu.cfs_quota_us"),
                                   p = file_text(folder + "/cpu.cfs_period_us");
  if (!q || !p) return 0;
  const std::optional<int64_t> quota = leading_number(*q), period = leading_number(*p);
  return quota && period ? quota_cores(*quota, *period) : 0;
}

// The lower of two limits in whole cores, 0 standing for none.
int32_t lower_limit(int32_t a, int32_t b) {
  return a == 0 ? b : b == 0 ? a : std::min(a, b);
}

// The least limit of the folders from base + path up to base.
template <class Limit>
int32_t least_along(const std::string& base, std::string path, Limit&& limit) {
  int32_t least = 0;
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    least = lower_limit(least, limit(path == "/" ? base : base + path));
    if (path.empty() || path == "/") return least;
    const size_t slash = path.rfind('/');
    path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  }
}

}  // namespace

int32_t cgroup_cpu_cores(const std::string& cgroups, const std::string& root) {
  int32_t least = 0;
  const auto take = [&least](int32_t cores) { least = lower_limit(least, cores); };
  size_t begin = 0;
  while (begin < cgroups.size()) {
    size_t end = cgroups.find('\n', begin);
    if (end == std::string::npos) end = cgroups.size();
    // "<id>:<controllers>:<path>"
    const std::string line = cgroups.substr(begin, end - begin);
    begin = end + 1;
    const size_t first = line.find(':'), second = first == std::string::npos
                                                      ? std::string::npos
                                                      : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1),
                      path = line.substr(second + 1);
    if (path.empty() || path.front() != '/') continue;
    if (line.compare(0, first, "0") == 0 && controllers.empty()) {
      take(least_along(root, path, v2_limit));
      take(least_along(root + "/unified", path, v2_limit));
      continue;
    }
    // v1: the cpu controller's folder is named by its controllers ("cpu",
    // "cpu,cpuacct").
    bool cpu = false;
    for (size_t at = 0; at <= controllers.size();) {
      const size_t comma = std::min(controllers.find(',', at), controllers.size());
      cpu = cpu || controllers.compare(at, comma - at, "cpu") == 0;
      at = comma + 1;
    }
    if (cpu) take(least_along(root + "/" + controllers, path, v1_limit));
  }
  return least;
}

int32_t cores_available() {
  const long configured = sysconf(_SC_NPROCESSORS_CONF);
  const int ncpu = static_cast<int>(std::max(configured, 1L)) + 64;
  cpu_set_t* set = CPU_ALLOC(ncpu);
  const size_t size = CPU_ALLOC_SIZE(ncpu);
  int32_t count = 0;
  if (set != nullptr) {
    CPU_ZERO_S(size, set);
    if (sched_getaffinity(0, size, set) == 0) count = CPU_COUNT_S(size, set);
    CPU_FREE(set);
  }
  if (count < 1) count = static_cast<int32_t>(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L));
  if (const std::optional<std::string> groups = file_text("/proc/self/cgroup"))
    if (const int32_t quota = cgroup_cpu_cores(*groups, "/sys/fs/cgroup"); quota > 0)
      count = std::min(count, quota);
  return count;
}

void start_threads() {
  // A team larger than the cores only adds threads that wait for a core
  // while the others wait for them: a count asked for above the cores (the
  // environment's, which the runtime has applied by now) is cut to them.
  const int32_t cores = cores_available();
  if (!env_count("OMP_NUM_THREADS") || loop_threads() > cores) omp_set_num_threads(cores);
  // The teams are the programs' own choice (StepTeam, loop_team). With
  // OMP_DYNAMIC=true the OpenMP runtime would also cut every region itself,
  // to the count less the machine's 15-minute load average, and to one thread
  // once that average reaches the count: a quarter of an hour after other
  // work has ended, an idle machine still ran every step on one thread.
  omp_set_dynamic(0);
  std::optional<int32_t> blas = env_count("OPENBLAS_NUM_THREADS");
  if (!blas) blas = env_count("GOTO_NUM_THREADS");
  thread_pool_state = ThreadPoolState{};
  if (blas) thread_pool_state.blas_count = std::min(*blas, cores);
  if (workers_spin()) {
    thread_pool_state.region_wake = spinning_region_wake_ns;
    thread_pool_state.barrier_wake = spinning_barrier_wake_ns;
  }
}

int32_t loop_threads() {
  return omp_get_max_threads();
}

void set_loop_threads(int32_t n) {
  omp_set_num_threads(std::max(n, 1));
}

int32_t loop_team(int64_t items, double ns_per_item, int32_t barriers) {
  const int32_t team = loop_threads();
  if (team < 2 || items < 2) return 1;
  const double work = static_cast<double>(items) * ns_per_item;
  const ThreadPoolState& s = thread_pool_state;
  const double wake = s.region_wake + std::max(barriers, 0) * s.barrier_wake;
  return work * (team - 1) > wake * team ? team : 1;
}

int32_t loop_team(int64_t items) {
  return loop_team(items, default_item_ns);
}

int32_t blas_threads() {
  return thread_pool_state.blas_count > 0 ? thread_pool_state.blas_count : loop_threads();
}

void set_blas_threads(int32_t n) {
  thread_pool_state.blas_count = std::max(n, 0);
}

bool blas_runs_on_openmp_pool() {
  return openblas_get_parallel() == 2;
}

RunThreads set_run_threads(int32_t NTHRDS) {
  const int32_t m = loop_threads();
  const int32_t k = blas_threads();
  if (NTHRDS < m) set_loop_threads(NTHRDS);
  const int32_t omp_threads = loop_threads();
  if (omp_threads == 1) set_blas_threads(k);
  return {omp_threads, blas_threads()};
}

int32_t system_threads(int32_t n) {
  return n < 512 ? std::max(1, n / 64) : 0;
}

BlasThreads::BlasThreads() : BlasThreads(0) {}

BlasThreads::BlasThreads(int32_t at_most)
    : count_(blas_threads()), saved_loops_(loop_threads()), saved_blas_(0) {
  if (at_most > 0) count_ = std::min(count_, at_most);
  count_ = std::max(count_, 1);
  if (omp_in_parallel()) {
    // Inside a parallel region the OpenMP build runs BLAS on the calling
    // thread; nothing here may change counts that other threads read.
    count_ = 1;
    saved_loops_ = 1;
    saved_blas_ = 1;
    return;
  }
  if (blas_runs_on_openmp_pool()) {
    // The OpenMP build forks each call onto omp_get_max_threads() workers.
    if (count_ != saved_loops_) omp_set_num_threads(count_);
  } else {
    saved_blas_ = openblas_get_num_threads();
    if (count_ != saved_blas_) openblas_set_num_threads(count_);
  }
}

BlasThreads::~BlasThreads() {
  if (blas_runs_on_openmp_pool()) {
    if (count_ != saved_loops_) omp_set_num_threads(saved_loops_);
  } else if (count_ != saved_blas_) {
    openblas_set_num_threads(saved_blas_);
  }
}

bool TeamChoice::parallel_next() {
  if (parallel_s_ == 0.0) return true;
  if (serial_s_ == 0.0) return false;
  const bool faster = parallel_s_ <= serial_s_;
  if (++since_probe_ < interval_) return faster;
  since_probe_ = 0;
  probing_ = true;
  return !faster;
}

void TeamChoice::record(bool parallel, double time) {
  double& t = parallel ? parallel_s_ : serial_s_;
  if (!probing_) {
    // One piece of many times the usual (a step that also writes the restart
    // file, a page fault storm) weighs as twice the estimate: a lasting
    // change still moves it within a few pieces.
    t = t == 0.0 ? time : 0.75 * t + 0.25 * std::min(time, 2.0 * t);
    return;
  }
  // A probe's time replaces the loser's old estimate: blended in, one slow
  // time from long ago (the pool's start, a busy spell) would take many
  // probes, further and further apart, to wear off.
  probing_ = false;
  const bool was_faster = parallel_s_ <= serial_s_;
  t = time;
  const bool is_faster = parallel_s_ <= serial_s_;
  interval_ = is_faster == was_faster ? std::min(2 * interval_, int64_t{256}) : int64_t{64};
}

int32_t runnable_threads() {
  // "0.52 0.58 0.59 3/467 12345": the fourth field's count before the slash.
  const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[128];
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return -1;
  const char* p = text;
  const char* end = text + got;
  for (int field = 0; field < 3; ++field) {
    while (p < end && *p != ' ') ++p;
    while (p < end && *p == ' ') ++p;
  }
  int32_t n = -1;
  const auto [q, ec] = std::from_chars(p, end, n);
  if (ec != std::errc{} || q == end || *q != '/' || n < 0) return -1;
  return n;
}

StepTeamMode step_team_mode() {
  const char* v = std::getenv("OMP_DYNAMIC");
  if (v == nullptr) return StepTeamMode::trial;
  while (*v == ' ' || *v == '\t') ++v;
  if (strncasecmp(v, "true", 4) == 0) return StepTeamMode::follow;
  if (strncasecmp(v, "false", 5) == 0) return StepTeamMode::whole;
  return StepTeamMode::trial;
}

StepTeam::StepTeam(int32_t most, int32_t cores, StepTeamMode mode)
    : cores_(std::max(cores, 1)), mode_(mode) {
  most = std::max(most, 1);
  if (mode != StepTeamMode::whole)
    for (int32_t size = 1; size < most && count_ < 31; size *= 2) sizes_[count_++] = size;
  sizes_[count_++] = most;
}

int32_t StepTeam::size_index_within(double idle_cores) const {
  // With no idle core every runnable thread gets its share of the cores in
  // turn, the team's threads as the others': the steps' times decide.
  if (idle_cores < 1.0) return count_ - 1;
  const double within = std::floor(idle_cores + 0.5);
  int32_t i = 0;
  while (i + 1 < count_ && sizes_[i + 1] <= within) ++i;
  return i;
}

namespace {
// The mean of n times, without the slowest when it took more than four
// times the others' mean (a restart file's step, a page-fault storm): a run
// pays the mean, and a team's steps that wait for a core (a few times its
// fast ones) are part of it.
double mean_time(const double* t, int32_t n) {
  if (n <= 0) return 0.0;
  double sum = 0.0, slowest = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    sum += t[i];
    slowest = std::max(slowest, t[i]);
  }
  if (n >= 3 && slowest > 4.0 * (sum - slowest) / (n - 1)) return (sum - slowest) / (n - 1);
  return sum / n;
}
}  // namespace

int32_t StepTeam::next(int32_t runnable) {
  if (count_ == 1) return sizes_[0];
  if (runnable >= 0) {
    // The calling thread is ours; sleeping workers are not runnable.
    const double idle = static_cast<double>(cores_) - static_cast<double>(runnable - 1);
    idle_mean_ = known_ ? 0.75 * idle_mean_ + 0.25 * idle : idle;
    known_ = true;
  }
  int32_t team = 0;
  if (present_ < 0) {
    present_ = runnable < 0 ? count_ - 1 : size_index_within(idle_mean_);
    looked_ = present_;
    looked_idle_ = idle_mean_;
    // The sizes below the first one in turn, from the largest down; with no
    // idle core one thread first: there a team's time is that of its
    // threads' waits for their cores, which need not shrink with the team
    // (four threads can lose to eight and one win against both), and a step
    // on one thread keeps the runtime's workers for the sizes after it.
    sweep_count_ = sweep_at_ = 0;
    const bool one_first = present_ > 1 && known_ && idle_mean_ < 1.0;
    if (one_first) sweep_order_[sweep_count_++] = 0;
    for (int32_t i = present_ - 1; i >= (one_first ? 1 : 0); --i) sweep_order_[sweep_count_++] = i;
    sweeping_ = sweep_count_ > 0;
    team = sizes_[present_];
  } else if (probe_ >= 0) {
    team = sizes_[probe_];
  } else if (sweeping_) {
    // The present size has had its steps: the first size of the sweep.
    if (recent_count_ >= probe_steps) {
      probe_ = sweep_order_[sweep_at_++];
      probed_ = 0;
    }
    team = sizes_[probe_ >= 0 ? probe_ : present_];
  } else if (mode_ == StepTeamMode::trial) {
    // The trial is over: its size for the rest of the run.
    team = sizes_[present_];
  } else {
    ++since_probe_;
    int32_t candidate = -1;
    // A change of two idle cores or more that points to another size for
    // three steps in a row (the kernel's count is a moment's; the present
    // size's recent steps are then the new load's too).
    const int32_t pointed = known_ ? size_index_within(idle_mean_) : looked_;
    if (pointed != looked_ && std::fabs(idle_mean_ - looked_idle_) >= 2.0) {
      pointing_ = pointed == pending_ ? pointing_ + 1 : 1;
      pending_ = pointed;
    } else {
      pointing_ = 0;
    }
    if (pointing_ >= 3 && since_probe_ >= shortest_interval) {
      looked_ = pointed;
      looked_idle_ = idle_mean_;
      pointing_ = 0;
      if (pointed != present_) candidate = pointed;
    }
    // The present size's steps take twice their time after it was chosen
    // (work that started beside the run): a neighbour now rather than at
    // the interval.
    const bool slowed =
        chosen_time_ > 0.0 && mean_time(recent_, recent_count_) > slowdown_ratio * chosen_time_;
    if (candidate < 0 && (since_probe_ >= interval_ || slowed)) {
      // A neighbouring size: the direction of the last probe that won, else
      // up and down in turn.
      if (present_ + direction_ < 0 || present_ + direction_ >= count_) direction_ = -direction_;
      candidate = present_ + direction_;
    }
    if (candidate >= 0) {
      probe_ = candidate;
      probed_ = 0;
      since_probe_ = 0;
    }
    team = sizes_[probe_ >= 0 ? probe_ : present_];
  }
  // A step on a larger team than the runtime's workers starts new ones. A
  // team of two or more ends the workers beyond it; a step on one thread
  // runs no team and leaves them waiting.
  if (team > pool_team_) untimed_ = pool_team_ == 0 ? start_steps : grown_steps;
  if (team > 1 || pool_team_ == 0) pool_team_ = team;
  return team;
}

void StepTeam::record(double seconds_per_pass) {
  if (count_ == 1 || present_ < 0) return;
  if (untimed_ > 0) {
    --untimed_;
    return;
  }
  if (probe_ >= 0) {
    probe_times_[probed_++] = seconds_per_pass;
    // A size whose first two steps both took over twice the present size's
    // mean loses at once: beside busy processes one thread's step can take
    // three times the team's, and five such steps a probe would cost more
    // than the probes find.
    const bool clear_loser =
        probed_ == 2 && recent_count_ > 0 &&
        std::min(probe_times_[0], probe_times_[1]) > 2.0 * mean_time(recent_, recent_count_);
    if (probed_ == probe_steps || clear_loser) finish_probe();
    return;
  }
  recent_[recent_next_] = seconds_per_pass;
  recent_next_ = (recent_next_ + 1) % recent_steps;
  if (recent_count_ < recent_steps) ++recent_count_;
  // The present size's time once the steps after a change have passed
  // (a team that grew again is slow for some steps), for the slowdown
  // probe in next().
  if (chosen_time_ == 0.0 && probe_ < 0 && !sweeping_ && since_probe_ >= 3 * recent_steps)
    chosen_time_ = mean_time(recent_, recent_count_);
}

void StepTeam::finish_probe() {
  const double probed = mean_time(probe_times_, probed_);
  const double present = mean_time(recent_, recent_count_);
  // A probe must be clearly faster: two means of a few steps each differ by
  // a third by chance on a busy machine, and a wrong change costs more than
  // a right one gains (beside busy processes the sizes from 2 to 8 took
  // within a third of one another, and the whole team's mean was the least
  // more often than not).
  const bool wins = present == 0.0 || probed < switch_ratio * present;
  const int32_t tried = probe_;
  if (tried == 0) one_tried_ = true;
  if (wins) {
    present_ = probe_;
    // The probe's steps are the new size's recent steps.
    std::copy(probe_times_, probe_times_ + probed_, recent_);
    recent_count_ = probed_;
    recent_next_ = probed_ % recent_steps;
  }
  probe_ = -1;
  since_probe_ = 0;
  chosen_time_ = 0.0;  // taken again once the steps after the change have passed
  if (sweeping_) {
    // Down while the sizes are not clearly slower than the best so far (one
    // thread tried first says nothing of the teams between); where that
    // ends early, one thread still: it starts no workers for the size then
    // kept, and a machine's busy cores can make it the fastest of all
    // (two threads can lose to four and to one).
    const bool first_of_many = sweep_at_ == 1 && tried == 0 && sweep_count_ > 1;
    // The trial, which has no later probes, tries every size.
    const bool on = sweep_at_ < sweep_count_ && (mode_ == StepTeamMode::trial || first_of_many ||
                                                 wins || probed <= sweep_ratio * present);
    if (on) {
      probe_ = sweep_order_[sweep_at_++];
      probed_ = 0;
      return;
    }
    if (!one_tried_ && sizes_[0] == 1 && present_ != 0) {
      probe_ = 0;
      probed_ = 0;
      sweep_at_ = sweep_count_;
      return;
    }
    sweeping_ = false;
    interval_ = settled_interval;
    direction_ = present_ + 1 < count_ ? 1 : -1;
    return;
  }
  if (wins) {
    interval_ = shortest_interval;  // and on in the same direction
  } else {
    interval_ = std::min(2 * interval_, longest_interval);
    direction_ = -direction_;
  }
}

namespace detail {

int64_t wait_clock_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free,
              "the futex word is the atomic's own");

bool sleep_on_board(WaitBoard& board, uint32_t seen) {
  const int saved_errno = errno;
  const int64_t recheck = wait_board.recheck_ns;
  const timespec limit{static_cast<time_t>(recheck / 1000000000),
                       static_cast<long>(recheck % 1000000000)};
  // The kernel compares the word with `seen` before it sleeps: a notify
  // between the waiter's last look and here is not lost.
  const long r = syscall(SYS_futex, reinterpret_cast<uint32_t*>(&board.epoch), FUTEX_WAIT_PRIVATE,
                         seen, recheck > 0 ? &limit : nullptr, nullptr, 0);
  const bool timed_out = r == -1 && errno == ETIMEDOUT;
  errno = saved_errno;
  return timed_out;
}

void wake_board(WaitBoard& board) {
  board.wakes.fetch_add(1, std::memory_order_relaxed);
  const int saved_errno = errno;
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&board.epoch), FUTEX_WAKE_PRIVATE, INT32_MAX,
          nullptr, nullptr, 0);
  errno = saved_errno;
}

}  // namespace detail

}  // namespace tavik::platform
