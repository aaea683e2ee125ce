/*
 * Builds the matrix rows of points off the body and writes them to the journal units, block by
 * block. seteqn_offbody hands the evaluation points held in offbody_setup_data to offbody_rows, so
 * that list has to be filled before the call. For each block assemble_offbody_rows fills a
 * RowBlock on several threads, then offbody_rows writes it serially in point order. The blocks
 * share one RowBlock, so a block must be written out before the next is assembled.
 */
#include "setup/offbody_equations.hpp"

#include <algorithm>
#include <new>
#include <span>
#include <vector>

#include "input/journal_records.hpp"
#include "setup/equations.hpp"
#include "setup/offbody_points.hpp"
#include "setup/velocity_coefficients.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::setup {

namespace {

// The rows of one point into a (coefficient row), aa, rhs (known-value row),
// rhsa, each N long, and its velocity records into vel.
void point_rows(const EquationContext& ctx, const float P[3], InfluenceRows& r, float* a, float* aa,
                float* rhs, float* rhsa, float* vel) {
  const int32_t N = ctx.N;
  const bool half = ctx.isym == 1;
  getic1g(6, ctx.isym, P[0], P[1], P[2], ctx.nsheet, N, r, ctx.orders);
  sort_columns(ctx, r, false, a, aa, rhs, rhsa);
  for (size_t v = 0; v < ctx.velocity_panels.size(); ++v)
    velocity_record(ctx.isym, P[0], P[1], P[2], ctx.velocity_panels[v], ctx.depth,
                    vel + v * ctx.record_length);
  // Finite depth adds the image of the point mirrored in the bottom z = -depth: z = -3 with depth
  // 10 gives 3 - 20 = -17. r is reused for it, so the first gather has to be sorted into the rows
  // before this one starts.
  if (ctx.depth > 0.0f) {
    getic1g(6, ctx.isym, P[0], P[1], -P[2] - 2.0f * ctx.depth, ctx.nsheet, N, r, ctx.orders);
    sort_columns(ctx, r, true, a, aa, rhs, rhsa);
  }
  // The sign is turned once, after the point and its image are both in. Moved into the branch
  // above, the loop would leave the rows of infinite depth with the opposite sign.
  for (int32_t m = 0; m < N; ++m) {
    a[m] = -a[m];
    rhs[m] = -rhs[m];
  }
  if (half)
    for (int32_t m = 0; m < N; ++m) {
      aa[m] = -aa[m];
      rhsa[m] = -rhsa[m];
    }
}

[[noreturn]] void memory_failure(int32_t lunit) {
  stop(lunit, "Insufficient memory for arrays in seteqn.");
}

}  // namespace

int32_t offbody_block_points(int32_t npts, int32_t N, int32_t threads) {
  // Few blocks (each ends at a barrier that waits for the slowest thread),
  // but at most about 16 M reals in the block's four row buffers.
  const int64_t by_memory = std::max<int64_t>(1, int64_t{4} * 1024 * 1024 / std::max(N, 1));
  // N = 10000 on 8 threads gives by_memory = 419 against 64 * 8 = 512, so 419 points. The outer
  // max puts the thread count above the memory bound: for a very large N the block still has a
  // point for each thread.
  const int64_t b = std::max<int64_t>(threads, std::min<int64_t>(int64_t{64} * threads, by_memory));
  // At least 1 even when npts is 0, because offbody_rows advances its loop by this value.
  return static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(npts, b)));
}

void assemble_offbody_rows(const EquationContext& ctx, const float* points, int32_t i0, int32_t i1,
                           int32_t threads, RowBlock& b) {
  run_block_rows(
      ctx, i0, i1, threads, b,
      [&](int32_t i, InfluenceRows& r, float* a, float* aa, float* rhs, float* rhsa, float* vel) {
        // i counts from 1 with three reals per point, so point 3 starts at points + 6.
        point_rows(ctx, points + 3 * static_cast<size_t>(i - 1), r, a, aa, rhs, rhsa, vel);
      });
}

void offbody_rows(int32_t lunit, int32_t lu1off, int32_t lu1aoff, int32_t lu2off, int32_t lu4,
                  int32_t isym, int32_t nsheet, int32_t N, const rt::FArray<int32_t, 1>& ISPLINE,
                  float depth, const float* points, int32_t npts) {
  // INFMETH < 0: the off-body rows are always gathered (getic1g).
  const EquationContext ctx = make_equation_context(lunit, isym, nsheet, N, ISPLINE, -1, depth);
  const bool half = isym == 1;
  // A thread per 64 rows, as for the collocation rows.
  const int32_t threads = available_threads(npts);
  const int32_t B = offbody_block_points(npts, N, threads);
  RowBlock block;
  if (!prepare_row_block(ctx, B, threads, block)) memory_failure(lunit);
  const size_t n = static_cast<size_t>(N);
  const size_t per_point_vel = ctx.velocity_panels.size() * ctx.record_length;
  auto check = [&](const rt::IoStatus& st, int32_t unit) {
    if (!st.ok()) support::stop_write_failure(lunit, "SETEQN_OFFBODY", unit, st);
  };
  for (int32_t i0 = 1; i0 <= npts; i0 += B) {
    const int32_t i1 = std::min(npts, i0 + B - 1);
    assemble_offbody_rows(ctx, points, i0, i1, threads, block);
    for (int32_t i = i0; i <= i1; ++i) {
      // Rows lie in the block relative to its own first point i0, not to point 1 of the list.
      const size_t off = static_cast<size_t>(i - i0) * n;
      check(input::write_influence_row(lu1off, std::span<const float>(block.rhs.data() + off, n)),
            lu1off);
      if (half)
        check(
            input::write_influence_row(lu1aoff, std::span<const float>(block.rhsa.data() + off, n)),
            lu1aoff);
      check(input::write_influence_row(lu2off, std::span<const float>(block.a.data() + off, n)),
            lu2off);
      if (half)
        check(input::write_influence_row(lu2off, std::span<const float>(block.aa.data() + off, n)),
              lu2off);
      const float* v = block.vel.data() + static_cast<size_t>(i - i0) * per_point_vel;
      for (size_t p = 0; p < ctx.velocity_panels.size(); ++p)
        write_velocity_values(v + p * ctx.record_length, ctx.record_length, lu4, lunit);
    }
  }
}

void seteqn_offbody(int32_t lunit, int32_t lu1off, int32_t lu1aoff, int32_t lu2off, int32_t lu4,
                    int32_t isym, int32_t nsheet, int32_t N, const rt::FArray<int32_t, 1>& ISPLINE,
                    float depth) {
  const OffbodySetupData& d = offbody_setup_data;
  offbody_rows(lunit, lu1off, lu1aoff, lu2off, lu4, isym, nsheet, N, ISPLINE, depth,
               d.pot_xyz.data(), d.pot_count());
}

}  // namespace tavik::setup
