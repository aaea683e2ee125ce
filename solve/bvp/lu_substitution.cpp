#include "solve/bvp/lu_substitution.hpp"

#include <omp.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/threads.hpp"

namespace tavik::solve {

namespace {

// Rows of a thread's share at least: runs of 512 bytes down each column.
constexpr int32_t ownership_rows = 128;

// Below this many unknowns the factors (4 MB) stay in the caches and one
// thread solves faster than a team that waits for its diagonal blocks.
constexpr int32_t parallel_rows = 1024;

// Spins briefly on a counter another thread of the team advances, then gives
// the core away while it waits (a busy machine may have the publisher
// descheduled).
void wait_until(const std::atomic<int32_t>& counter, int32_t value) {
  int32_t spins = 0;
  while (counter.load(std::memory_order_acquire) < value) {
    if (++spins < 1000) {
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    } else {
      sched_yield();
    }
  }
}

thread_local LuTeamChoice team_choice;

// The column updates in AVX2 where the processor has it (no FMA: the same
// products and differences, so the same bits as the plain build).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TAVIK_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TAVIK_VECTOR_CLONES
#endif

// x(r0:r1) -= A(r0:r1, j) x(j) for j = c0 .. c1-1 in this order.
TAVIK_VECTOR_CLONES
void subtract_ascending(const float* a, int64_t ld, float* __restrict x, int32_t r0, int32_t r1,
                        int32_t c0, int32_t c1) {
  const auto column = [a, ld](int32_t j) { return a + static_cast<int64_t>(j) * ld; };
  int32_t j = c0;
  for (; j + 8 <= c1; j += 8) {
    const float* __restrict a0 = column(j);
    const float* __restrict a1 = column(j + 1);
    const float* __restrict a2 = column(j + 2);
    const float* __restrict a3 = column(j + 3);
    const float* __restrict a4 = column(j + 4);
    const float* __restrict a5 = column(j + 5);
    const float* __restrict a6 = column(j + 6);
    const float* __restrict a7 = column(j + 7);
    const float x0 = x[j], x1 = x[j + 1], x2 = x[j + 2], x3 = x[j + 3];
    const float x4 = x[j + 4], x5 = x[j + 5], x6 = x[j + 6], x7 = x[j + 7];
    for (int32_t r = r0; r < r1; ++r)
      x[r] = x[r] - a0[r] * x0 - a1[r] * x1 - a2[r] * x2 - a3[r] * x3 - a4[r] * x4 - a5[r] * x5 -
             a6[r] * x6 - a7[r] * x7;
  }
  for (; j + 4 <= c1; j += 4) {
    const float* __restrict a0 = column(j);
    const float* __restrict a1 = column(j + 1);
    const float* __restrict a2 = column(j + 2);
    const float* __restrict a3 = column(j + 3);
    const float x0 = x[j], x1 = x[j + 1], x2 = x[j + 2], x3 = x[j + 3];
    for (int32_t r = r0; r < r1; ++r)
      x[r] = x[r] - a0[r] * x0 - a1[r] * x1 - a2[r] * x2 - a3[r] * x3;
  }
  for (; j < c1; ++j) {
    const float* __restrict a0 = column(j);
    const float x0 = x[j];
    for (int32_t r = r0; r < r1; ++r) x[r] = x[r] - a0[r] * x0;
  }
}

// x(r0:r1) -= A(r0:r1, j) x(j) for j = c1-1 down to c0.
TAVIK_VECTOR_CLONES
void subtract_descending(const float* a, int64_t ld, float* __restrict x, int32_t r0, int32_t r1,
                         int32_t c0, int32_t c1) {
  const auto column = [a, ld](int32_t j) { return a + static_cast<int64_t>(j) * ld; };
  int32_t j = c1 - 1;
  for (; j - 7 >= c0; j -= 8) {
    const float* __restrict a0 = column(j);
    const float* __restrict a1 = column(j - 1);
    const float* __restrict a2 = column(j - 2);
    const float* __restrict a3 = column(j - 3);
    const float* __restrict a4 = column(j - 4);
    const float* __restrict a5 = column(j - 5);
    const float* __restrict a6 = column(j - 6);
    const float* __restrict a7 = column(j - 7);
    const float x0 = x[j], x1 = x[j - 1], x2 = x[j - 2], x3 = x[j - 3];
    const float x4 = x[j - 4], x5 = x[j - 5], x6 = x[j - 6], x7 = x[j - 7];
    for (int32_t r = r0; r < r1; ++r)
      x[r] = x[r] - a0[r] * x0 - a1[r] * x1 - a2[r] * x2 - a3[r] * x3 - a4[r] * x4 - a5[r] * x5 -
             a6[r] * x6 - a7[r] * x7;
  }
  for (; j - 3 >= c0; j -= 4) {
    const float* __restrict a0 = column(j);
    const float* __restrict a1 = column(j - 1);
    const float* __restrict a2 = column(j - 2);
    const float* __restrict a3 = column(j - 3);
    const float x0 = x[j], x1 = x[j - 1], x2 = x[j - 2], x3 = x[j - 3];
    for (int32_t r = r0; r < r1; ++r)
      x[r] = x[r] - a0[r] * x0 - a1[r] * x1 - a2[r] * x2 - a3[r] * x3;
  }
  for (; j >= c0; --j) {
    const float* __restrict a0 = column(j);
    const float x0 = x[j];
    for (int32_t r = r0; r < r1; ++r) x[r] = x[r] - a0[r] * x0;
  }
}

struct alignas(64) Progress {
  std::atomic<int32_t> blocks{0};  // diagonal blocks solved so far
};

class Substitution {
 public:
  Substitution(const float* a, int64_t ld, float* x, int32_t n, int32_t block)
      : a_(a),
        ld_(ld),
        x_(x),
        n_(n),
        nb_(block),
        blocks_((n + block - 1) / block),
        group_(std::max(1, ownership_rows / block)) {}

  // Row ranges the threads own, one thread at most each.
  int32_t shares() const { return (blocks_ + group_ - 1) / group_; }

  // The passes of thread t of a team of T.
  void run(int32_t t, int32_t T) {
    forward(t, T);
    backward(t, T);
  }

 private:
  // Rows are owned in shares of `group_` blocks (long runs down a column
  // beside short diagonal blocks on the path every thread waits for), dealt
  // out back and forth: 0 1 .. T-1 T-1 .. 1 0 0 1 ..
  int32_t owner(int32_t blk, int32_t T) const {
    const int32_t r = (blk / group_) % (2 * T);
    return r < T ? r : 2 * T - 1 - r;
  }
  int32_t first(int32_t blk) const { return blk * nb_; }
  int32_t last(int32_t blk) const { return std::min(n_, (blk + 1) * nb_); }
  const float* column(int32_t j) const { return a_ + static_cast<int64_t>(j) * ld_; }

  void subtract_ascending(int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
    tavik::solve::subtract_ascending(a_, ld_, x_, r0, r1, c0, c1);
  }
  void subtract_descending(int32_t r0, int32_t r1, int32_t c0, int32_t c1) {
    tavik::solve::subtract_descending(a_, ld_, x_, r0, r1, c0, c1);
  }

  // The unit lower triangle of a diagonal block, eight columns at a time:
  // their own small triangle, then the block's rows below it.
  void solve_lower(int32_t blk) {
    const int32_t s = first(blk), e = last(blk);
    for (int32_t j = s; j < e; j += 8) {
      const int32_t je = std::min(j + 8, e);
      for (int32_t c = j; c < je; ++c) {
        const float* a = column(c);
        for (int32_t r = c + 1; r < je; ++r) x_[r] = x_[r] - a[r] * x_[c];
      }
      subtract_ascending(je, e, j, je);
    }
  }

  // The upper triangle of a diagonal block, likewise from its last column.
  void solve_upper(int32_t blk) {
    const int32_t s = first(blk), e = last(blk);
    for (int32_t je = e; je > s; je -= 8) {
      const int32_t j = std::max(je - 8, s);
      for (int32_t c = je - 1; c >= j; --c) {
        const float* a = column(c);
        x_[c] = x_[c] / a[c];
        for (int32_t r = j; r < c; ++r) x_[r] = x_[r] - a[r] * x_[c];
      }
      subtract_descending(s, j, j, je);
    }
  }

  // Calls f(r0, r1) for the rows of the blocks lo .. hi-1 that thread t
  // owns, neighbouring blocks joined into one run.
  template <class F>
  void for_each_run(int32_t lo, int32_t hi, int32_t t, int32_t T, F&& f) const {
    for (int32_t i = lo; i < hi;) {
      if (owner(i, T) != t) {
        ++i;
        continue;
      }
      int32_t j = i + 1;
      while (j < hi && owner(j, T) == t) ++j;
      f(first(i), last(j - 1));
      i = j;
    }
  }

  // L y = P b: column block k goes into every row block below it once
  // diagonal block k is solved. The owner of block k+1 takes those rows
  // first and publishes their diagonal block at once; the other rows take
  // the block four columns at a time, each column down all the thread's
  // rows (a few long streams rather than many short ones).
  void forward(int32_t t, int32_t T) {
    if (owner(0, T) == t) {
      solve_lower(0);
      forward_.blocks.store(1, std::memory_order_release);
    }
    int32_t mine_last = -1;
    for (int32_t i = 0; i < blocks_; ++i)
      if (owner(i, T) == t) mine_last = i;
    for (int32_t k = 0; k < mine_last; ++k) {
      if (owner(k, T) != t) wait_until(forward_.blocks, k + 1);
      int32_t rest = k + 1;
      if (owner(k + 1, T) == t) {
        subtract_ascending(first(k + 1), last(k + 1), first(k), last(k));
        solve_lower(k + 1);
        forward_.blocks.store(k + 2, std::memory_order_release);
        rest = k + 2;
      }
      for (int32_t j = first(k); j < last(k); j += 8) {
        const int32_t c1 = std::min(j + 8, last(k));
        for_each_run(rest, blocks_, t, T,
                     [&](int32_t r0, int32_t r1) { subtract_ascending(r0, r1, j, c1); });
      }
    }
  }

  // U x = y, the mirror image from the last block. Every row block's
  // forward pass is complete before any diagonal block of this pass is
  // solved (the last one needs all the others), so no thread still reads
  // the forward values a row block's owner overwrites here.
  void backward(int32_t t, int32_t T) {
    const int32_t top = blocks_ - 1;
    if (owner(top, T) == t) {
      solve_upper(top);
      backward_.blocks.store(1, std::memory_order_release);
    }
    int32_t mine_first = blocks_;
    for (int32_t i = blocks_ - 1; i >= 0; --i)
      if (owner(i, T) == t) mine_first = i;
    for (int32_t k = top; k > mine_first; --k) {
      if (owner(k, T) != t) wait_until(backward_.blocks, top - k + 1);
      int32_t rest = k;
      if (owner(k - 1, T) == t) {
        subtract_descending(first(k - 1), last(k - 1), first(k), last(k));
        solve_upper(k - 1);
        backward_.blocks.store(top - k + 2, std::memory_order_release);
        rest = k - 1;
      }
      for (int32_t j = last(k); j > first(k); j -= 8) {
        const int32_t c0 = std::max(j - 8, first(k));
        for_each_run(0, rest, t, T,
                     [&](int32_t r0, int32_t r1) { subtract_descending(r0, r1, c0, j); });
      }
    }
  }

  const float* a_;
  int64_t ld_;
  float* x_;
  int32_t n_, nb_, blocks_, group_;
  Progress forward_, backward_;
};

}  // namespace

bool LuTeamChoice::parallel_next() {
  if (parallel_s_ == 0.0) return true;
  if (serial_s_ == 0.0) return false;
  const bool faster = parallel_s_ <= serial_s_;
  if (++since_probe_ < interval_) return faster;
  since_probe_ = 0;
  probing_ = true;
  return !faster;
}

void LuTeamChoice::record(bool parallel, double seconds_per_entry) {
  double& t = parallel ? parallel_s_ : serial_s_;
  if (!probing_) {
    t = t == 0.0 ? seconds_per_entry : 0.75 * t + 0.25 * seconds_per_entry;
    return;
  }
  // A probe's time replaces the loser's old estimate: blended in, one slow
  // time from long ago (the pool's start, a busy spell) would take many
  // probes, further and further apart, to wear off.
  probing_ = false;
  const bool was_faster = parallel_s_ <= serial_s_;
  t = seconds_per_entry;
  const bool is_faster = parallel_s_ <= serial_s_;
  interval_ = is_faster == was_faster ? std::min(2 * interval_, int64_t{4096}) : int64_t{64};
}

void lu_substitution(std::span<const float> factors, int64_t ld, std::span<const int32_t> ipiv,
                     std::span<float> x, int32_t threads, int32_t block) {
  const int32_t n = static_cast<int32_t>(x.size());
  if (n == 0) return;
  block = std::max(block, 1);
  // The solution is formed in a buffer aligned to cache lines, so that two
  // threads' rows share no line of it; it keeps its size between solves.
  static thread_local std::vector<float> buffer;
  constexpr size_t line = 64 / sizeof(float);
  if (buffer.size() < static_cast<size_t>(n) + line) buffer.resize(static_cast<size_t>(n) + line);
  const size_t misalign = (reinterpret_cast<uintptr_t>(buffer.data()) / sizeof(float)) % line;
  float* y = buffer.data() + (misalign == 0 ? 0 : line - misalign);
  // P b, the swaps in their order.
  std::copy(x.begin(), x.end(), y);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t p = ipiv[static_cast<size_t>(i)] - 1;
    if (p != i) std::swap(y[i], y[p]);
  }
  Substitution s(factors.data(), ld, y, n, block);
  int32_t team = threads > 0 ? threads : platform::loop_threads();
  if (n < parallel_rows || omp_in_parallel()) team = 1;
  team = std::min(team, s.shares());
  const bool chosen = threads <= 0 && team > 1;
  const bool parallel = team > 1 && (!chosen || team_choice.parallel_next());
  const auto t0 = std::chrono::steady_clock::now();
  if (parallel) {
#pragma omp parallel num_threads(team)
    s.run(omp_get_thread_num(), omp_get_num_threads());
  } else {
    s.run(0, 1);
  }
  if (chosen)
    team_choice.record(
        parallel, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                      (static_cast<double>(n) * n));
  std::copy(y, y + n, x.begin());
}

}  // namespace tavik::solve
