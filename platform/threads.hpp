#pragma once
// The one thread pool of a process and how its threads wait.
//
// Every program runs its parallel panel loops and its BLAS/LAPACK work on one
// pool: the OpenMP runtime's. OpenBLAS is linked in its OpenMP build, so a
// BLAS call outside a parallel region forks onto the same workers as the
// loops, and there is one count to set. (A BLAS call inside a parallel region
// runs on the calling thread only; the programs never make one.)
//
// Waiting. Idle workers give their cores back. The OpenMP runtime reads its
// waiting policy (OMP_WAIT_POLICY, GOMP_SPINCOUNT) once, when it loads, before
// main; so when the user has set neither, the program entry sets the
// programs' own policy (yielding_wait_policy below) and starts the same
// executable again, once, with the same words (adopt_yielding_wait_policy).
// A policy the user sets always wins; the programs a run starts inherit the
// variable.
//
// Counts. At the program entry start_threads() fixes the defaults:
//   - OpenMP loops: OMP_NUM_THREADS when the user has set it, else the number
//     of cores the process may run on (its affinity mask, not the machine's
//     processor count: a job confined by taskset, a cpuset or a batch system's
//     binding gets that many).
//   - BLAS/LAPACK: OPENBLAS_NUM_THREADS (else GOTO_NUM_THREADS) when set, else
//     it follows the loop count.
// A run input's count (the solver's NTHRDS) then goes through
// set_run_threads(). Code that calls BLAS or LAPACK opens a BlasThreads scope
// around the calls, so that the maths library's count applies there and the
// loops keep theirs.
//
// All of this runs on the program's main thread, outside parallel regions.

#include <omp.h>

#include <atomic>
#include <cstdint>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace tavik::platform {

// The programs' waiting policy when the user sets none, as the environment
// variable and value the OpenMP runtime reads at its start.
struct WaitPolicy {
  const char* variable;  // "OMP_WAIT_POLICY" or "GOMP_SPINCOUNT"
  const char* value;
};
// Workers that find no work sleep at once (OMP_WAIT_POLICY=PASSIVE): the
// policy of a machine shared with other work.
WaitPolicy yielding_wait_policy();
// True when the OpenMP runtime of this process spins before it sleeps
// (OMP_WAIT_POLICY=ACTIVE, or a GOMP_SPINCOUNT of at least 30000 without
// OMP_WAIT_POLICY=PASSIVE, set by the user): start_threads then weighs the
// cheaper wake-ups of spinning workers in loop_team.
bool workers_spin();

// At the very start of main, before anything is written or opened: when
// neither OMP_WAIT_POLICY nor GOMP_SPINCOUNT is set, sets the programs' policy
// and re-executes /proc/self/exe with argv (the started image then finds the
// variable set and carries on). Returns when nothing was to be done or the
// re-execution failed, which leaves the runtime's own policy in effect.
void adopt_yielding_wait_policy(char** argv);

// The wake-up costs of a parallel region for loop_team below.
inline constexpr double region_wake_ns = 60000.0;   // fork and join of a sleeping team [ns]
inline constexpr double barrier_wake_ns = 15000.0;  // one barrier inside the region [ns]
// The same for workers that spin (bench/parallel_region_bench with
// GOMP_SPINCOUNT=30000: an empty region of 8 threads 2 to 5 us, a barrier
// about 1 us).
inline constexpr double spinning_region_wake_ns = 5000.0;
inline constexpr double spinning_barrier_wake_ns = 1000.0;

// The process's thread settings beyond the OpenMP runtime's own.
struct ThreadPoolState {
  int32_t blas_count = 0;  // maths library's count; 0: follow the loops' count
  // The costs loop_team weighs [ns]; a test sets them to 0 to run every loop
  // of two or more items on the whole team.
  double region_wake = region_wake_ns;
  double barrier_wake = barrier_wake_ns;
};
inline ThreadPoolState thread_pool_state;

// Cores the process may run on: its affinity mask (sched_getaffinity), and
// no more than the whole cores its control group's CPU bandwidth grants (a
// container's or a batch job's quota, cgroup_cpu_cores); at least 1. A team
// above a quota runs until the group's share of each period is spent and
// then waits, every thread, for the next period.
int32_t cores_available();

// The whole cores (quota over period, rounded down, at least 1) that the
// CPU bandwidth limits of the process's control group and of each group
// above it grant, the least of them; 0 when none is set or none can be
// read. cgroups: the text of /proc/self/cgroup; root: where the control
// groups are mounted (/sys/fs/cgroup). Read: cgroup v2's cpu.max ("max" or
// "<quota> <period>" in microseconds) in root or root/unified, and v1's
// cpu.cfs_quota_us (-1: none) over cpu.cfs_period_us in the cpu
// controller's folder.
int32_t cgroup_cpu_cores(const std::string& cgroups, const std::string& root);

// Program entry: the default counts above; the OpenMP runtime's own cut of
// each region's team by the load average (OMP_DYNAMIC=true) is switched off,
// the programs choose their teams. Call once, before any parallel region;
// later calls apply the environment's counts again.
void start_threads();

// The OpenMP loops' count for the next parallel region (omp_get_max_threads).
int32_t loop_threads();
// Sets the loops' count; a count below 1 is taken as 1.
void set_loop_threads(int32_t n);

// The team of a parallel loop of a time step: the loops' whole count, or 1
// (serial) where waking the workers costs more than the team saves. Where
// idle workers sleep, every region pays a fork and a join and every barrier
// in it a further wake-up, whatever its work; where they spin (see
// workers_spin), both cost a few microseconds. With W the loop's serial work
// (items x work per item) and C the region's wake-ups, a team of T threads
// takes about W / T + C against W alone: the team runs when
// W (T - 1) / T > C. The costs (region_wake_ns and barrier_wake_ns above, as
// thread_pool_state holds them) are for a team of 8 sleeping workers on a
// shared virtual machine: C is a region of the Wigley step's own less its
// work share (50 to 65 us; an empty region takes about 30 us, see
// bench/parallel_region_bench: a region with work waits for the last worker
// to wake before its share is done), a barrier about 15 us more. The work
// per item is the loop's own serial time over its items, as measured on the
// Wigley step. Every region gets the same team size: a smaller team makes the
// OpenMP runtime end its surplus workers and the next larger one start them
// again. start_threads sets the spinning costs (spinning_region_wake_ns and
// spinning_barrier_wake_ns) when the workers spin.
int32_t loop_team(int64_t items, double ns_per_item, int32_t barriers = 0);
// A loop of items of unknown, moderate work (about 180 ns each: a team from
// about 380 items on 8 threads).
inline constexpr double default_item_ns = 180.0;
int32_t loop_team(int64_t items);

// The maths library's count: the count given by set_blas_threads or by
// OPENBLAS_NUM_THREADS / GOTO_NUM_THREADS, else the loops' count.
int32_t blas_threads();
// Fixes the maths library's count; a count below 1 lets it follow the loops
// again.
void set_blas_threads(int32_t n);

// True when the linked OpenBLAS is its OpenMP build (false for the pthread
// build, which a benchmark build may select for comparison).
bool blas_runs_on_openmp_pool();

// The thread counts of a run after set_run_threads.
struct RunThreads {
  int32_t omp_threads;   // count of the OpenMP loops
  int32_t blas_threads;  // count of the maths library
};

// A run's thread count NTHRDS, bounded by the loops' maximum m (the default
// count above): NTHRDS < 1 gives 1 loop thread, 1 <= NTHRDS < m gives NTHRDS,
// NTHRDS >= m keeps m and sets nothing. When the loops end with one thread,
// the maths library keeps the count it had before (it still uses the cores
// for a factorisation while the loops run serially).
RunThreads set_run_threads(int32_t NTHRDS);

// The threads worth waking for a dense factorisation, solve or product of
// about n unknowns: below 512 one per 64 rows (a small system spread over
// every core of a busy machine runs many times slower than on a few), else 0,
// the maths library's whole count. For BlasThreads(at_most).
int32_t system_threads(int32_t n);

// While a BlasThreads object lives, BLAS and LAPACK calls made on this thread
// run on blas_threads() workers, or fewer when at_most is given (a small
// system does not pay for waking many). The loops' count comes back when it
// ends. Open it outside parallel regions only.
class BlasThreads {
 public:
  BlasThreads();
  explicit BlasThreads(int32_t at_most);
  ~BlasThreads();
  BlasThreads(const BlasThreads&) = delete;
  BlasThreads& operator=(const BlasThreads&) = delete;

  // The count BLAS calls get in this scope.
  int32_t count() const { return count_; }

 private:
  int32_t count_;
  int32_t saved_loops_;
  int32_t saved_blas_;
};

// Whether a piece of work that a team or one thread can do with the same
// results runs on the team: the faster of the two by their recent times
// (any unit of the caller's, per piece or per unit of work), the other timed
// again after 64 pieces, and after twice as many each time it loses again
// (up to 256: a probe of a team many times slower costs a few pieces' time,
// so under 1 % then, and the team is back within 256 pieces once the
// machine is quiet again); the probe's time stands for the other from then
// on. On a machine with more runnable threads than cores a team whose
// threads wait for one another can run many times slower than one thread.
class TeamChoice {
 public:
  // Whether the next piece runs on the team.
  bool parallel_next();
  // The time of the piece parallel_next chose.
  void record(bool parallel, double time);

 private:
  int64_t since_probe_ = 0, interval_ = 64;
  bool probing_ = false;
  double parallel_s_ = 0.0, serial_s_ = 0.0;
};

// The machine's runnable threads now: the kernel's count of tasks on a
// processor or waiting for one (the field before the slash in
// /proc/loadavg), the calling thread included; -1 when it cannot be read.
int32_t runnable_threads();

// How the team of each time step is chosen.
//   trial   (the default) the run's first steps try the sizes down to one
//           thread (StepTeam below); the fastest then runs every later step
//           of the run. Beside as many busy processes as cores the whole
//           team on every step took twice one thread's time in one sitting
//           and two thirds of it in another: which wins is the machine's
//           draw of the moment, so the run times it once.
//   follow  (OMP_DYNAMIC=true) the trial, then probes of the other sizes
//           now and then, so that the team follows a load that comes and
//           goes during the run.
//   whole   (OMP_DYNAMIC=false) every step on the loops' whole count.
// The results are the same bits on every team.
enum class StepTeamMode : int32_t { whole, trial, follow };
StepTeamMode step_team_mode();

// The team of each time step of a run: the size whose steps, timed, take
// the least wall time, among 1, 2, 4, ... below the loops' count and the
// count itself (every one of them tried as the run starts). A team of which some threads wait for a
// time slice while the others wait for them can run slower than a smaller one: beside other work on
// every core, eight threads took from a third of one thread's Wigley step to two and a half times
// it, as the others' work came and went. Each step's regions all run on the step's team (a change
// between regions would end and start workers in every step).
//   - Times. A step's time is bimodal on a machine without an idle core: the
//     whole team's Wigley step took 1.1 ms a pass when every thread kept its
//     core and 4 to 8 ms when one lost it for a time slice, in about every
//     second step. What a run pays is the mean, so sizes are compared by the
//     mean of their steps (without a step of over four times the others'
//     mean: a restart file's, a page-fault storm), never by the median,
//     which hides the team's slow steps.
//   - Changes cost. A smaller team of two or more makes the OpenMP runtime
//     end its surplus workers (a step on one thread runs no team and keeps
//     them), and the next larger team starts new ones; beside busy
//     processes the steps after such a start took 5 to 10 times their usual
//     time for up to ten steps. So the sizes are tried from the largest down
//     (no worker starts while trying), and the run changes size rarely.
//   - The run's first steps: the largest size within the idle cores as the
//     run starts (the cores less the other runnable threads; the whole team
//     when no core is idle), probe_steps timed steps of it after the
//     untimed ones below, then each smaller size in turn for probe_steps
//     steps, down to one thread or to the first size more than sweep_ratio
//     times the present one's time, and then one thread all the same (it
//     starts no workers for the size kept after it, and two threads can
//     lose to four and to one); a size takes over when it is a fifth
//     faster (switch_ratio), as in later probes. When no core is idle one
//     thread is tried first (a team's time is then that of its threads'
//     waits for their cores, which need not shrink with the team: four
//     threads can lose to eight and one win against both; and one thread
//     keeps the runtime's workers for the sizes tried after it). About
//     thirty steps, once a run. The trial mode tries every size (it has no
//     later probes to find a size between) and the size then chosen runs
//     the rest of the run.
//   - Afterwards (the follow mode) a neighbouring size (one up or one down, in turn) runs for
//     probe_steps steps every `interval` steps (settled_interval after the
//     first steps): it takes over when its time is under switch_ratio of the
//     present size's (its last recent_steps steps), and loses at once when
//     its first two steps both take over twice that. After a probe that wins
//     the interval is shortest_interval, the next probe in the same
//     direction; after one that loses it doubles, up to longest_interval.
//   - When the present size's mean has grown by more than slowdown_ratio
//     over its mean of the 17th to 24th steps after the last change (work
//     that started beside the run), the neighbour is probed at once.
//   - When the idle cores (a mean over the last steps) have moved by two or
//     more and point to another size than at the last such look, three
//     steps in a row, that size is probed at once (at most every 8 steps):
//     a machine that fills up or empties is followed within a few steps.
//     (The kernel's count is the whole machine's; under a spinning wait
//     policy it counts the run's own spinning workers too: the steps' times
//     then correct the choice.)
//   - The first start_steps steps of a run and the first grown_steps steps
//     on a larger team than the runtime's workers are not timed: new workers are
//     slow to get their cores (above), and a size timed then would lose to
//     a smaller team of workers already running.
// The results do not depend on the team: every reduction of a step has a
// partition of its own, independent of the team's size.
class StepTeam {
 public:
  // most: the loops' count (the largest team); cores: the cores the process
  // may run on.
  StepTeam(int32_t most, int32_t cores, StepTeamMode mode = StepTeamMode::follow);
  // The team of the next step; runnable: runnable_threads() as the step
  // starts (the workers asleep), -1 when unknown.
  int32_t next(int32_t runnable);
  // The wall time of the step next() chose, per pass of the step [s].
  void record(double seconds_per_pass);
  // False when every step runs on the loops' count (one size to take).
  bool adapts() const { return count_ > 1; }
  // Whether next() still looks at the machine's runnable threads (not once
  // the trial has fixed the run's size).
  bool reads_load() const {
    return count_ > 1 && (mode_ == StepTeamMode::follow || present_ < 0 || sweeping_);
  }

  static constexpr int32_t probe_steps = 5;   // timed steps of a size tried
  static constexpr int32_t recent_steps = 8;  // the present size's steps compared
  static constexpr double switch_ratio = 0.8;
  static constexpr int32_t start_steps = 8;  // untimed steps as the run starts
  static constexpr int32_t grown_steps = 8;  // untimed steps of a team grown again
  static constexpr double sweep_ratio = 1.1;
  static constexpr double slowdown_ratio = 2.0;
  static constexpr int64_t shortest_interval = 8, settled_interval = 128, longest_interval = 1024;

 private:
  int32_t size_index_within(double idle_cores) const;
  void finish_probe();

  int32_t sizes_[32] = {};
  int32_t count_ = 0;  // sizes in sizes_
  StepTeamMode mode_ = StepTeamMode::follow;
  int32_t cores_ = 1;
  int32_t present_ = -1, probe_ = -1;  // indexes in sizes_; -1: none
  bool sweeping_ = false;              // trying the sizes of sweep_order_ in turn
  bool one_tried_ = false;             // one thread has had its steps in the run's first tries
  int32_t sweep_order_[32] = {};       // indexes in sizes_ of the run's first tries
  int32_t sweep_count_ = 0, sweep_at_ = 0;
  int32_t direction_ = -1;            // the next neighbour probe's: -1 smaller, +1 larger
  int32_t pool_team_ = 0;             // the runtime's workers: the last team of two or more
  int32_t untimed_ = 0;               // steps left untimed after workers started
  double recent_[recent_steps] = {};  // the present size's last times a pass
  int32_t recent_count_ = 0, recent_next_ = 0;
  double probe_times_[probe_steps] = {};
  int32_t probed_ = 0;
  int64_t since_probe_ = 0, interval_ = settled_interval;
  double chosen_time_ = 0.0;  // the present size's mean after the last change [s]; 0: not yet
  // The load: idle cores (below 0: more runnable threads than cores), a
  // mean over steps; the size they pointed to at the last look and the mean
  // then; a size they point to now and for how many steps in a row.
  double idle_mean_ = 0.0, looked_idle_ = 0.0;
  bool known_ = false;
  int32_t looked_ = -1, pending_ = -1, pointing_ = 0;
};

// Waiting for another thread of a parallel region. A thread that needs
// another's short piece of the same region (a right-hand side's last chunk, a
// sweep block, a solve) calls wait_until(ready); every thread that changes
// what some ready() reads calls notify_waiters() after the change. The
// waiter spins for a few microseconds (a pause between looks, sparing the
// core's other hyperthread and the memory bus), then sleeps in the kernel
// until a notify: on a loaded machine the thread it waits for may be off its
// core, and a waiter that stays runnable (a spin or a sched_yield loop)
// competes with it for the core.
//
// One board serves every wait of the process: notify_waiters() wakes every
// sleeping waiter, each looks at its own ready() again and sleeps again if it
// is still false. The board's word counts notifies in its upper bits; its
// lowest bit says that a waiter sleeps (or is about to) on the word's present
// value. Only a notify that finds the bit set advances the word (clearing the
// bit) and calls the kernel; the notifies after it, until a waiter sleeps
// again, cost a fence and a load. (A count of sleepers instead would make
// every notify call the kernel while a woken waiter waits for a core to
// take itself off the count: on a loaded machine hundreds of calls a step.)
// Should a writer not notify, the sleeper still looks again after
// wait_board.recheck_ns, so a missed notify costs time, never a hang; such late
// wake-ups are counted (late_wakeups) for the benchmarks to show.
struct alignas(64) WaitBoard {
  std::atomic<uint32_t> epoch{0};              // notifies (upper bits) and the sleeper bit (bit 0)
  alignas(64) std::atomic<int64_t> sleeps{0};  // sleeps begun
  std::atomic<int64_t> wakes{0};               // notifies that called the kernel
  std::atomic<int64_t> late_wakeups{0};        // sleeps ended by the recheck with ready() true
  // The longest sleep before a sleeper looks again without a notify [ns];
  // 0: none (a test of the notifies sets it, so that a lost one hangs).
  // The general board's value serves every board.
  int64_t recheck_ns = 2000000;
};
// The boards: the general one, and one each for the waits of a team inside
// one piece of work whose progress nothing outside the piece waits for (the
// diagonal blocks of a dense substitution, the blocks of a sparse solve's
// sweeps). A notify there wakes only that piece's waiters: with one board
// for all, each of a substitution's thirty block notifies would wake every
// thread of the region that sleeps for something else, to look and sleep
// again. A channel's notifies and waits must read and signal only its own
// piece's progress.
enum class WaitChannel : int32_t { general = 0, substitution = 1, sparse_sweeps = 2 };
inline constexpr int32_t wait_channels = 3;
inline WaitBoard wait_boards[wait_channels];
inline WaitBoard& wait_board = wait_boards[0];

// The spin before a waiter sleeps [ns]: about a futex wake-up's latency, so
// that a wait of a few microseconds on an idle machine does not pay one.
inline constexpr int64_t wait_spin_ns = 4000;

namespace detail {
int64_t wait_clock_ns();
// Sleeps while wait_board.epoch holds `seen` (at most wait_board.recheck_ns);
// true when the sleep ended by the recheck time.
bool sleep_on_board(WaitBoard& board, uint32_t seen);
void wake_board(WaitBoard& board);
inline WaitBoard& board_of(WaitChannel channel) {
  return wait_boards[static_cast<int32_t>(channel)];
}
inline void cpu_pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}
}  // namespace detail

// After a store that a waiter's ready() may read (a release store or RMW):
// wakes the sleeping waiters of the channel.
inline void notify_waiters(WaitChannel channel = WaitChannel::general) {
  WaitBoard& board = detail::board_of(channel);
  // Orders the caller's store before the look at the sleeper bit; a waiter
  // sets the bit before its last look at ready(), so one of the two sees
  // the other.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  uint32_t e = board.epoch.load(std::memory_order_relaxed);
  while ((e & 1u) != 0) {
    // The next count with the bit clear; a failed exchange reloads e (another
    // notify that advanced the word has woken the sleepers).
    if (board.epoch.compare_exchange_weak(e, e + 1u, std::memory_order_acq_rel,
                                          std::memory_order_relaxed)) {
      detail::wake_board(board);
      return;
    }
  }
}

template <class Ready>
void wait_until(Ready&& ready, WaitChannel channel = WaitChannel::general) {
  if (ready()) return;
  WaitBoard& board = detail::board_of(channel);
  const int64_t spin_end = detail::wait_clock_ns() + wait_spin_ns;
  for (int32_t looks = 1;; ++looks) {
    detail::cpu_pause();
    if (ready()) return;
    if ((looks & 15) == 0 && detail::wait_clock_ns() > spin_end) break;
  }
  for (;;) {
    // The sleeper bit on the word's present value, then the last look.
    uint32_t seen = board.epoch.load(std::memory_order_relaxed);
    while ((seen & 1u) == 0 &&
           !board.epoch.compare_exchange_weak(seen, seen | 1u, std::memory_order_seq_cst,
                                              std::memory_order_relaxed)) {
    }
    seen |= 1u;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (ready()) return;
    board.sleeps.fetch_add(1, std::memory_order_relaxed);
    const bool rechecked = detail::sleep_on_board(board, seen);
    if (ready()) {
      if (rechecked) board.late_wakeups.fetch_add(1, std::memory_order_relaxed);
      return;
    }
  }
}

// Inside a parallel region: this thread has arrived, and waits (as
// wait_until) until every thread of the region has; what each thread wrote
// before it arrived is then visible to all. A barrier for a stretch every
// thread ends at about the same time, without the runtime's own; `arrived`
// starts at 0 and serves one barrier.
inline void arrive_and_wait(std::atomic<int32_t>& arrived) {
  arrived.fetch_add(1, std::memory_order_acq_rel);
  notify_waiters();
  const int32_t team = omp_get_num_threads();
  wait_until([&] { return arrived.load(std::memory_order_acquire) >= team; });
}

}  // namespace tavik::platform
