#include "solve/bvp/influence_solve.hpp"

#include <cblas.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <utility>

#include "geometry/panel_arrays.hpp"
#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

namespace {

// The back substitution swaps by the pivot record: a record never read
// (all zero) or out of range would write outside x.
void require_whole_pivots(const bvp::BvpState& bvp_state, int32_t part, std::string_view routine,
                          int32_t listing) {
  const PivotRecord record = check_pivots(bvp_state, part);
  if (record == PivotRecord::valid) return;
  (void)rt::write_list(listing, "ERROR: Error detected in " + std::string(routine));
  (void)rt::write_list(
      listing, record == PivotRecord::not_read
                   ? "The LU factors of the influence system have not been read."
                   : "The pivot record of the influence system holds a pivot outside 1 .. ntot.");
  support::error_stop();
}

// Stored columns a share of a product holds a multiple of: the maths
// library's transposed product takes the columns in groups, and a share
// that starts inside one rounds the entries there otherwise.
constexpr int32_t share_columns = 64;

// The stored columns [first, last) of share s of `shares` of a product of
// n entries.
std::pair<int32_t, int32_t> share_columns_of(int32_t n, int32_t s, int32_t shares) {
  const int64_t groups = (n + share_columns - 1) / share_columns;
  return {static_cast<int32_t>(std::min<int64_t>(n, groups * s / shares * share_columns)),
          static_cast<int32_t>(std::min<int64_t>(n, groups * (s + 1) / shares * share_columns))};
}

// y(first:last) of y = A b for share s of `shares` (A n x n, stored
// transposed: entry i is the dot product of stored column i with b), one
// one-thread product (inside a parallel region the maths library runs on
// the calling thread); returns the share's columns.
std::pair<int32_t, int32_t> product_share(const float* A, int32_t n, const float* b, float* y,
                                          int32_t s, int32_t shares) {
  const auto [first, last] = share_columns_of(n, s, shares);
  if (last > first)
    cblas_sgemv(CblasColMajor, CblasTrans, n, last - first, 1.0f,
                A + static_cast<int64_t>(first) * n, n, b, 1, 0.0f, y + first, 1);
  return {first, last};
}

// The shares of a product of n unknowns: the calling scope's BLAS threads
// (one inside a parallel region), one per 64 rows at most for a small system.
int32_t product_team(int32_t n) {
  int32_t team = omp_in_parallel() ? 1 : omp_get_max_threads();
  if (platform::system_threads(n) > 0) team = std::min(team, platform::system_threads(n));
  return team;
}

// y = A b (A n x n stored transposed) on product_team(n) threads, as shares
// of whole groups of columns, so that each entry is the number of a
// one-thread product whatever the count (the maths library's own split cuts
// groups and rounds the entries at its cuts with the count). The library's
// pthread build takes the whole product.
void product(const float* A, int32_t n, const float* b, float* y) {
  const auto whole = [&] {
    cblas_sgemv(CblasColMajor, CblasTrans, n, n, 1.0f, A, n, b, 1, 0.0f, y, 1);
  };
  if (!platform::blas_runs_on_openmp_pool()) return whole();
  const int32_t team = product_team(n);
  if (team <= 1) {
    const platform::BlasThreads one(1);
    return whole();
  }
#pragma omp parallel num_threads(team)
  product_share(A, n, b, y, omp_get_thread_num(), omp_get_num_threads());
}

}  // namespace

void solve_influence(const bvp::BvpState& bvp_state, int32_t part, int32_t INFINVS,
                     std::span<const float> b, std::span<float> x, std::span<float> work,
                     LuWork& lu, std::string_view routine, int32_t listing) {
  const int32_t n = static_cast<int32_t>(b.size());
  const float* S = bvp_state.system_matrix[part].data();
  // A zero divided by a negative pivot, or a sum of negative zeros, is -0:
  // zero data give plain zeros.
  auto plain_zeros = [&] {
    for (float& v : x) v += 0.0f;
  };
  // The operators are stored transposed (bvp_state.hpp): each entry of x
  // is the dot product of one contiguous stored column with the data.
  if (INFINVS < 0) {
    product(S, n, b.data(), x.data());
    plain_zeros();
    return;
  }
  const float* M = bvp_state.RHSMAT[part].data();
  if (INFINVS == 0) {
    product(M, n, b.data(), work.data());
    product(S, n, work.data(), x.data());
    plain_zeros();
    return;
  }
  require_whole_pivots(bvp_state, part, routine, listing);
  product(M, n, b.data(), x.data());
  // The factors were checked when the journal was read; the substitution
  // streams them on every thread of the scope.
  const std::span<const int32_t> ipiv(bvp_state.pivots[part].data(), static_cast<size_t>(n));
  lu_substitution(std::span<const float>(S, static_cast<size_t>(n) * static_cast<size_t>(n)), n,
                  ipiv, x.first(static_cast<size_t>(n)), lu, 0, lu_substitution_block,
                  bvp_state.factor_tiles[part] ? LuStorage::tiles : LuStorage::columns);
  plain_zeros();
}

void SideBySideSolves::prepare(const bvp::BvpState& bvp_state, int32_t INFINVS, int32_t team,
                               std::array<std::span<const float>, 2> b,
                               std::array<std::span<float>, 2> x, std::string_view routine,
                               int32_t listing) {
  state_ = &bvp_state;
  infinvs_ = INFINVS;
  team_ = std::max(team, 2);
  b_ = b;
  x_ = x;
  for (Count& c : solved_) c.value.store(0, std::memory_order_relaxed);
  if (INFINVS < 0) return;
  for (int32_t part = 0; part < 2; ++part) require_whole_pivots(bvp_state, part, routine, listing);
  const int32_t half = team_ / 2;
  for (int32_t part = 0; part < 2; ++part) {
    const int32_t n = static_cast<int32_t>(x[static_cast<size_t>(part)].size());
    lu_[static_cast<size_t>(part)].prepare(
        std::span<const float>(bvp_state.system_matrix[part].data(),
                               static_cast<size_t>(n) * static_cast<size_t>(n)),
        n, std::span<const int32_t>(bvp_state.pivots[part].data(), static_cast<size_t>(n)),
        x[static_cast<size_t>(part)], half, half, lu_substitution_block,
        bvp_state.factor_tiles[part] ? LuStorage::tiles : LuStorage::columns);
  }
  // A half substitutes where the system allows a team (enough row shares,
  // not a small system) and the team has been the faster lately.
  chosen_ = lu_[0].team() > 1 && lu_[1].team() > 1;
  parallel_ = chosen_ && choice_.parallel_next();
  if (!parallel_)
    for (LuSharedSolve& lu : lu_) lu.set_team(1);
}

void SideBySideSolves::run(int32_t thread) {
  // A region of another size than prepared (a thread limit, a nested
  // region): the first thread solves both parts alone, with the same bits.
  if (omp_get_num_threads() != team_) {
    if (thread != 0) return;
    chosen_ = false;
    for (int32_t part = 0; part < 2; ++part) {
      const size_t p = static_cast<size_t>(part);
      // No work array: the factors and the operator need none.
      solve_influence(*state_, part, infinvs_, b_[p], x_[p], {}, alone_, "", 0);
    }
    for (Count& c : solved_) c.value.store(team_ / 2, std::memory_order_release);
    platform::notify_waiters();
    return;
  }
  const int32_t half = team_ / 2;
  if (thread >= 2 * half) return;
  const int32_t part = thread < half ? 0 : 1;
  run_share(thread, part, thread - part * half);
  solved_[part].value.fetch_add(1, std::memory_order_release);
  platform::notify_waiters();
}

// Thread s of part's half.
void SideBySideSolves::run_share(int32_t thread, int32_t part, int32_t s) {
  const bvp::BvpState& bvp_state = *state_;
  const int32_t half = team_ / 2;
  const size_t p = static_cast<size_t>(part);
  const int32_t n = static_cast<int32_t>(x_[p].size());
  if (infinvs_ < 0) {
    float* x = x_[p].data();
    const auto [first, last] =
        product_share(bvp_state.system_matrix[part].data(), n, b_[p].data(), x, s, half);
    for (int32_t i = first; i < last; ++i)
      x[i] += 0.0f;  // plain zeros, as the whole product gives them
    return;
  }
  LuSharedSolve& lu = lu_[p];
  product_share(bvp_state.RHSMAT[part].data(), n, b_[p].data(), lu.rhs().data(), s, half);
  if (thread != 0) {
    lu.run(s);
    return;
  }
  const auto t0 = std::chrono::steady_clock::now();
  lu.run(s);
  substitution_s_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void SideBySideSolves::finish() {
  if (infinvs_ < 0 || !chosen_) return;
  const double n = static_cast<double>(x_[0].size());
  choice_.record(parallel_, substitution_s_ / (n * n));
}

int32_t OperatorSolvesInRegion::prepare(const bvp::BvpState& bvp_state,
                                        std::array<std::span<const float>, 2> b,
                                        std::array<std::span<float>, 2> x, const PartChunks& before,
                                        const PartChunks& after) {
  state_ = &bvp_state;
  n_ = static_cast<int32_t>(b[0].size());
  const int32_t team = platform::blas_runs_on_openmp_pool() ? product_team(n_) : 1;
  if (team <= 1) return 0;
  // A share per group of stored columns, many more than the team: the
  // shares of a step's product stream at very different speeds (those
  // still in the last-level cache three times faster than those read from
  // memory), so that a thread's share of the team decides little and the
  // threads end their last shares together.
  shares_ = std::max<int32_t>(1, (n_ + share_columns - 1) / share_columns);
  b_ = b, x_ = x, before_ = before, after_ = after;
  for (Counter* c : {&next_before_, &before_done_, &next_share_, &done_[0], &done_[1],
                     &next_chunk_[0], &next_chunk_[1], &chunks_done_[0], &chunks_done_[1]})
    c->value.store(0, std::memory_order_relaxed);
  return team;
}

// A chunk of the part's follow-up when its solution is complete and one is
// left, else -1.
int32_t OperatorSolvesInRegion::take_chunk(int32_t part) {
  if (done_[part].value.load(std::memory_order_acquire) < shares_) return -1;
  if (next_chunk_[part].value.load(std::memory_order_relaxed) >= after_.chunks) return -1;
  const int32_t c = next_chunk_[part].value.fetch_add(1, std::memory_order_relaxed);
  return c < after_.chunks ? c : -1;
}

// Share k of the 2 x shares is share k % shares of part k / shares; a part's
// chunks open when its count of finished shares reaches `shares`.
void OperatorSolvesInRegion::run() {
  const int32_t shares = shares_, n = n_;
  const bvp::BvpState& bvp_state = *state_;
  const float* const A[2] = {bvp_state.system_matrix[0].data(), bvp_state.system_matrix[1].data()};
  const auto follow_up = [&](int32_t part, int32_t c) {
    after_.run(after_.context, part, c);
    chunks_done_[part].value.fetch_add(1, std::memory_order_release);
    platform::notify_waiters();
  };
  // The data of the products first, on the threads as they wake.
  for (int32_t c;
       (c = next_before_.value.fetch_add(1, std::memory_order_relaxed)) < before_.chunks;) {
    before_.run(before_.context, -1, c);
    before_done_.value.fetch_add(1, std::memory_order_acq_rel);
    platform::notify_waiters();
  }
  platform::wait_until(
      [&] { return before_done_.value.load(std::memory_order_acquire) >= before_.chunks; });
  // Part 0's follow-up before further shares of part 1: part 1's product
  // streams its operator on the other threads meanwhile.
  for (;;) {
    if (const int32_t c = take_chunk(0); c >= 0) {
      follow_up(0, c);
      continue;
    }
    const int32_t k = next_share_.value.fetch_add(1, std::memory_order_relaxed);
    if (k >= 2 * shares) break;
    const int32_t part = k / shares;
    const size_t p = static_cast<size_t>(part);
    float* y = x_[p].data();
    const auto [first, last] = product_share(A[part], n, b_[p].data(), y, k % shares, shares);
    for (int32_t i = first; i < last; ++i)
      y[i] += 0.0f;  // plain zeros, as the whole product gives them
    done_[part].value.fetch_add(1, std::memory_order_acq_rel);
    platform::notify_waiters();
  }
  // Every share is taken: the follow-ups as the parts complete.
  for (int32_t part = 0; part < 2; ++part) {
    platform::wait_until(
        [&] { return done_[part].value.load(std::memory_order_acquire) == shares; });
    for (int32_t c; (c = take_chunk(part)) >= 0;) follow_up(part, c);
  }
}

void solve_operator_both(const bvp::BvpState& bvp_state, std::array<std::span<const float>, 2> b,
                         std::array<std::span<float>, 2> x, const PartChunks& before,
                         const PartChunks& after) {
  OperatorSolvesInRegion solves;
  if (const int32_t team = solves.prepare(bvp_state, b, x, before, after); team > 1) {
#pragma omp parallel num_threads(team)
    solves.run();
    return;
  }
  const int32_t n = static_cast<int32_t>(b[0].size());
  for (int32_t c = 0; c < before.chunks; ++c) before.run(before.context, -1, c);
  for (int32_t part = 0; part < 2; ++part) {
    const size_t p = static_cast<size_t>(part);
    product(bvp_state.system_matrix[part].data(), n, b[p].data(), x[p].data());
    for (float& v : x[p]) v += 0.0f;  // plain zeros, as solve_influence gives them
    for (int32_t c = 0; c < after.chunks; ++c) after.run(after.context, part, c);
  }
}

PivotRecord check_pivots(const bvp::BvpState& bvp_state, int32_t part) {
  const FA<int32_t, 1>& p = bvp_state.pivots[part];
  const int64_t n = p.extent(1);
  if (n == 0 || n != bvp_state.system_matrix[part].extent(1)) return PivotRecord::not_read;
  bool any = false;
  for (int64_t i = 1; i <= n; ++i) {
    if (p(i) == 0) continue;
    any = true;
    if (p(i) < 1 || p(i) > n) return PivotRecord::out_of_range;
  }
  if (!any && n > 0) return PivotRecord::not_read;
  for (int64_t i = 1; i <= n; ++i)
    if (p(i) == 0) return PivotRecord::out_of_range;
  return PivotRecord::valid;
}

}  // namespace tavik::solve
