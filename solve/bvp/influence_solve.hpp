#pragma once
// The one solve of the stored influence systems: boundary data b (the known
// normal velocity on the hull, the known potential elsewhere) to the spline
// coefficients x of the unknowns, in the form the set-up program stored:
//   INFINVS > 0  x = A^-1 (RHSMAT b), A holding LU factors with pivots;
//   INFINVS = 0  x = A (RHSMAT b), A holding the inverse;
//   INFINVS < 0  x = A b, A holding the complete solution operator.
// Single precision throughout, as the stored matrices are.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string_view>

#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/lu_substitution.hpp"

namespace tavik::solve {

// Solves for x with the system of one symmetry part (0 symmetric, 1
// antisymmetric); work holds ntot reals. With LU factors, a pivot record
// that is not whole (every pivot in 1..ntot), which the back substitution
// would follow outside x, writes "ERROR: Error detected in <routine>" and
// the reason on the listing and stops. The solves run on the calling
// scope's BLAS threads; with the maths library's OpenMP build each entry of
// a product is the number of a one-thread product whatever their count.
//   [in] part, INFINVS, b  [out] x  [scratch] work, lu
void solve_influence(const bvp::BvpState& bvp_state, int32_t part, int32_t INFINVS,
                     std::span<const float> b, std::span<float> x, std::span<float> work,
                     LuWork& lu, std::string_view routine, int32_t listing);

// Both symmetry parts' solves side by side on the threads of one parallel
// region (INFINVS 1 or -1): threads 0 .. h-1 solve part 0 and h .. 2h-1
// part 1 (h = half the region's team; an odd team's last thread has no
// share). Each half forms its part's product as one-thread matrix-vector
// products over contiguous shares of whole groups of 64 stored columns (each
// entry the number a one-thread product of the whole matrix gives, whatever
// the team), then, with LU factors, substitutes on the half through
// LuSharedSolve, or on its first thread alone while that has been the faster
// of the two lately (LuTeamChoice). Made once and kept (its buffers keep
// their size).
class SideBySideSolves {
 public:
  // Outside the region: checks the pivot records as solve_influence does
  // (stops on a record that is not whole) and fixes the halves for a region
  // of `team` threads (at least 2). x[p] may not alias b[p].
  //   [in] INFINVS, b  [out] x (written by run)
  void prepare(const bvp::BvpState& bvp_state, int32_t INFINVS, int32_t team,
               std::array<std::span<const float>, 2> b, std::array<std::span<float>, 2> x,
               std::string_view routine, int32_t listing);
  // Every thread of the region, with its number; no barrier at the end: the
  // solutions are complete after the region's next barrier, or part p's
  // once solved(p) holds. In a region of another size its first thread
  // solves both parts alone.
  void run(int32_t thread);
  // True once every thread of part p's half has returned from run (its
  // solution then complete and visible to the caller).
  bool solved(int32_t part) const {
    return solved_[part].value.load(std::memory_order_acquire) >= team_ / 2;
  }
  // After the region: the substitution's time for the choice of its team.
  void finish();

 private:
  void run_share(int32_t thread, int32_t part, int32_t s);
  struct alignas(64) Count {
    std::atomic<int32_t> value{0};
  };
  Count solved_[2];
  const bvp::BvpState* state_ = nullptr;  // the systems of the prepared solves
  int32_t infinvs_ = 1, team_ = 2;
  std::array<std::span<const float>, 2> b_;
  std::array<std::span<float>, 2> x_;
  std::array<LuSharedSolve, 2> lu_;
  LuTeamChoice choice_;
  LuWork alone_;  // the substitution's work where the first thread solves alone
  bool parallel_ = true, chosen_ = false;
  double substitution_s_ = 0.0;
};

// A part's follow-up work after its solve, in pieces that threads take one
// by one: run(context, part, chunk) for chunk 0 .. chunks - 1, each reading
// the part's complete solution and writing its own entries alone.
struct PartChunks {
  int32_t chunks = 0;
  void (*run)(void* context, int32_t part, int32_t chunk) = nullptr;
  void* context = nullptr;
};

// solve_operator_both's region as the piece of a parallel region that its
// caller runs, so that the region can go on with work that reads the
// solutions: prepare outside the region, run on every thread of it, and
// followed_up(part) tells when the part's follow-up chunks are all done.
class OperatorSolvesInRegion {
 public:
  // Outside the region: the stage's data, solutions and chunks (as
  // solve_operator_both takes them) and the team of the region, the calling
  // scope's BLAS threads (at most one per 64 rows of a small system); 0
  // where the parts are solved in turn instead (one thread, or the maths
  // library's pthread build): nothing is then prepared.
  int32_t prepare(const bvp::BvpState& bvp_state, std::array<std::span<const float>, 2> b,
                  std::array<std::span<float>, 2> x, const PartChunks& before,
                  const PartChunks& after);
  // Every thread of the region, on a team of any size; returns when no
  // share or chunk is left to take (other threads may still be running
  // theirs).
  void run();
  // True once part p's follow-up chunks are all done (their writes then
  // visible to the caller).
  bool followed_up(int32_t part) const {
    return chunks_done_[part].value.load(std::memory_order_acquire) >= after_.chunks;
  }

 private:
  struct alignas(64) Counter {
    std::atomic<int32_t> value{0};
  };
  int32_t take_chunk(int32_t part);
  const bvp::BvpState* state_ = nullptr;  // the systems of the prepared solves
  std::array<std::span<const float>, 2> b_;
  std::array<std::span<float>, 2> x_;
  PartChunks before_, after_;
  int32_t n_ = 0, shares_ = 0;  // unknowns of a part; shares of a part's product
  Counter next_before_, before_done_, next_share_, done_[2], next_chunk_[2], chunks_done_[2];
};

// Both symmetry parts' solves with the complete solution operator
// (INFINVS < 0), x[p] = A_p b[p], in one parallel region on the calling
// scope's BLAS threads: the threads take the shares of part 0's product,
// then part 1's, as they come (a share per group of stored columns, whole
// groups as solve_influence's shares are, so each entry is its number
// whatever the team), and a part's follow-up chunks as
// soon as the part's last share is done, with no barrier between. On one
// thread, or with the library's pthread build, the parts are solved in turn
// and each followed up after its solve. Before any share, the chunks of
// `before` (part -1) form the data b and may read x. x[p] may not alias
// b[p]; the follow-up of part p may write b[p].
//   [in] b (after `before`)  [out] x
void solve_operator_both(const bvp::BvpState& bvp_state, std::array<std::span<const float>, 2> b,
                         std::array<std::span<float>, 2> x, const PartChunks& before,
                         const PartChunks& after);

// State of the pivot record of a part's LU factors: every pivot in 1..ntot,
// none read yet (all zero), or a pivot outside 1..ntot.
enum class PivotRecord { valid, not_read, out_of_range };
PivotRecord check_pivots(const bvp::BvpState& bvp_state, int32_t part);

}  // namespace tavik::solve
