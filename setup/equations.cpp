/*
 * Builds and factorises the linear systems for the sheets' spline coefficients, one row per
 * coefficient: a collocation equation inside a sheet, an edge condition on its rim. Rows are
 * assembled in parallel blocks from the global panel arrays, divided by their norm and written to
 * the journals with their velocity records; the sign of INFINVS then decides what is written of
 * the factorised matrix. One variant scales and writes each block at once. The other keeps matrix
 * and operator whole, so that continuity conditions can replace rows before the scaling.
 * Equations, matrix columns and panel arrays must share one numbering.
 */
#include "setup/equations.hpp"

#include <cblas.h>
#include <lapacke.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <initializer_list>
#include <new>
#include <span>
#include <string>

#include "geometry/connectivity.hpp"
#include "geometry/sheet_continuity.hpp"
#include "input/journal_records.hpp"
#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "setup/column_influence.hpp"
#include "setup/setup_state.hpp"
#include "setup/velocity_coefficients.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::setup {
namespace {

// The free term of a collocation equation: 2 pi to six digits, and its
// spread over the nine stencil coefficients of a hull panel.
constexpr float free_term = 6.28318f;
// Products of 1, 6, 1 along the two indices, in the order of nbr9, with the panel's own
// coefficient in the middle. They add up to 64 and are not normalised here, so the own coefficient
// takes 36 of the 64 shares.
constexpr float stencil_weights[9] = {1, 6, 1, 6, 36, 6, 1, 6, 1};

// Rows per assembly block: enough to keep every thread busy, few enough to
// keep the block buffers small beside the system matrices.
constexpr int32_t rows_per_thread = 32;

// A failed write ends the run here, with the tag and the unit in the report, so callers go
// straight on to the next record.
void check_write(const rt::IoStatus& st, int32_t lunit, int32_t unit, const char* tag = "SETEQN") {
  if (!st.ok()) support::stop_write_failure(lunit, tag, unit, st);
}

// The journals just completed go to the device while the set-up computes on
// (their syncs at the close then find them written).
void start_journal_writeback(int32_t lunit, std::initializer_list<int32_t> units,
                             const char* tag = "SETEQN") {
  for (const int32_t u : units) check_write(rt::start_writeback(u), lunit, u, tag);
}

// The maths library's threads during one factorisation or inversion: the
// small-system rule of platform::system_threads.
platform::BlasThreads lapack_threads(int32_t N) {
  // Callers keep the returned object in a local variable for the length of one LAPACK call, though
  // they never read it.
  return platform::BlasThreads(platform::system_threads(N));
}

// ---- one equation row -------------------------------------------------------

// Edge condition of an edge-ring coefficient: 1, -2, 1 into the sheet.
void edge_condition(int32_t k, int32_t i, int32_t j, int32_t nu, int32_t nv, float* a) {
  // a holds row k with a[m - 1] for column m.
  const int32_t step = edge_condition_step(i, j, nu);
  (void)nv;
  // The right-hand side of an edge row stays zero, so the row sets the second difference of three
  // coefficients to zero, counted from the edge inwards. With nu = 5, coefficient (5, 2) is k = 10
  // with step -1 and fills columns 10, 9 and 8.
  a[k - 1] = 1.0f;
  a[k + step - 1] = -2.0f;
  a[k + 2 * step - 1] = 1.0f;
}

// kself: the equation whose collocation point (or its image) is the field
// point, for the numerical integration's self panel.
void row_routine(const EquationContext& ctx, int32_t kself, float x, float y, float z,
                 InfluenceRows& r) {
  // The sign of INFMETH picks the integration routine; a positive value is also handed on to
  // getic2, the one routine here that takes kself.
  if (ctx.INFMETH < 0)
    getic1g(6, ctx.isym, x, y, z, ctx.nsheet, ctx.N, r, ctx.orders);
  else if (ctx.INFMETH == 0)
    getic1s(6, ctx.isym, x, y, z, ctx.nsheet, ctx.N, r, ctx.orders);
  else
    getic2(ctx.isym, ctx.INFMETH, kself, x, y, z, ctx.N, r);
}

// Equation k into the row buffers (each N long, zeroed here).
void assemble_equation(const EquationContext& ctx, int32_t k, InfluenceRows& r, float* a, float* aa,
                       float* rhs, float* rhsa, float* vel) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const int32_t N = ctx.N;
  const bool half = ctx.isym == 1;
  // An edge row sets three columns and returns, so the rest must be zero already; the buffers
  // still hold the rows of the previous block.
  std::fill(a, a + N, 0.0f);
  std::fill(rhs, rhs + N, 0.0f);
  if (half) {
    std::fill(aa, aa + N, 0.0f);
    std::fill(rhsa, rhsa + N, 0.0f);
  }
  const int32_t sh = ctx.eq_sheet[k - 1], i = ctx.eq_i[k - 1], j = ctx.eq_j[k - 1];
  const int32_t nu = s.NP1(sh), nv = s.NP2(sh);
  if (i == 1 || i == nu || j == 1 || j == nv) {
    edge_condition(k, i, j, nu, nv, a);
    if (half) edge_condition(k, i, j, nu, nv, aa);
    // The velocity part of the buffer is left as it was for an edge row. write_velocity_block
    // skips the same rows by the same test, so the two tests must stay alike.
    return;
  }

  const float x = s.pcol(1, k), y = s.pcol(2, k), z = s.pcol(3, k);
  row_routine(ctx, k, x, y, z, r);
  // This runs inside a parallel loop, so the failure stays in r and assemble_rows reports it once
  // the loop has ended.
  if (r.failure.failed) return;
  sort_columns(ctx, r, false, a, aa, rhs, rhsa);
  // Velocity records of this collocation point, in panel order.
  for (size_t v = 0; v < ctx.velocity_panels.size(); ++v)
    velocity_record(ctx.isym, x, y, z, ctx.velocity_panels[v], ctx.depth,
                    vel + v * ctx.record_length);

  // With a finite depth the point mirrored in the bottom z = -depth adds its influence. For depth
  // 10 and z = -3 the image lies at -17, both 7 away from the bottom. The first pass must be
  // sorted into the row before r is filled again for the image.
  if (ctx.depth > 0.0f) {
    row_routine(ctx, k, x, y, -z - 2.0f * ctx.depth, r);
    if (r.failure.failed) return;
    sort_columns(ctx, r, true, a, aa, rhs, rhsa);
  }

  const int32_t kind = s.KP(sh);
  // The free term goes with the side that holds the row's own sheet: for kinds 1 and 3 to the
  // operator's diagonal, for kind 2 to the matrix, spread over the nine coefficients around k. It
  // is added once, after both passes, as the first pass overwrites the columns.
  if (kind == 1 || kind == 3) {
    rhs[k - 1] += free_term;
    if (half) rhsa[k - 1] += free_term;
  } else if (kind == 2) {
    for (int n = 1; n <= 9; ++n) {
      const int32_t c = s.nbr9(n, k);
      const float w = free_term * stencil_weights[n - 1];
      a[c - 1] += w;
      if (half) aa[c - 1] += w;
    }
  }
  // The operator was gathered with the matrix's sign and changes sides here, free term included. A
  // kind 2 column so ends as +pmom(m, 1), and the diagonal of a kind 1 or 3 row as -(pmom(k, 7) +
  // free_term).
  for (int32_t m = 0; m < N; ++m) rhs[m] = -rhs[m];
  if (half)
    for (int32_t m = 0; m < N; ++m) rhsa[m] = -rhsa[m];
}

// ---- factorisation and ".jou2" ------------------------------------------------

}  // namespace

// Column distance from an edge coefficient to its neighbour inside the sheet; i runs fastest, so a
// step in j is nu columns. The tests on i come first, so a corner takes its condition along i.
// Call it for edge coefficients only: an inner one would fall through to -nu. With nu = 5, (3, 4)
// is k = 18 with step -5 and reaches columns 13 and 8.
int32_t edge_condition_step(int32_t i, int32_t j, int32_t nu) {
  if (i == 1) return 1;
  if (i == nu) return -1;
  return j == 1 ? nu : -nu;
}

// Splits the influence rows into matrix and operator, sheet by sheet. The matrix draws on crow and
// the operator on pmom for each kind, but kind 2 takes entries 7 and 1 where kinds 1 and 3 take 1
// and 7, and the minus sign stays with entry 1. With add false the columns are overwritten, with
// add true the image's share is added, so the false pass must come first.
void sort_columns(const EquationContext& ctx, const InfluenceRows& r, bool add, float* a, float* aa,
                  float* rhs, float* rhsa) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const bool half = ctx.isym == 1;
  // Columns before the current sheet. Sheets of 12 and 20 coefficients take columns 1 to 12 and 13
  // to 32, the order in which make_equation_context numbers the equations.
  int32_t o = 0;
  for (int32_t t = 1; t <= ctx.nsheet; ++t) {
    const int32_t kind = s.KP(t);
    const int32_t n = s.NP(t);
    if (kind == 1 || kind == 3) {
      for (int32_t m = o + 1; m <= o + n; ++m) {
        const float bv = r.pmom(m, 7), av = -r.crow(m, 1);
        rhs[m - 1] = add ? rhs[m - 1] + bv : bv;
        a[m - 1] = add ? a[m - 1] + av : av;
        if (half) {
          const float bva = r.pmoma(m, 7), ava = -r.crowa(m, 1);
          rhsa[m - 1] = add ? rhsa[m - 1] + bva : bva;
          aa[m - 1] = add ? aa[m - 1] + ava : ava;
        }
      }
    } else if (kind == 2) {
      for (int32_t m = o + 1; m <= o + n; ++m) {
        const float av = r.crow(m, 7), bv = -r.pmom(m, 1);
        a[m - 1] = add ? a[m - 1] + av : av;
        rhs[m - 1] = add ? rhs[m - 1] + bv : bv;
        if (half) {
          const float ava = r.crowa(m, 7), bva = -r.pmoma(m, 1);
          aa[m - 1] = add ? aa[m - 1] + ava : ava;
          rhsa[m - 1] = add ? rhsa[m - 1] + bva : bva;
        }
      }
    } else {
      continue;  // no columns, and the offset is not advanced
    }
    o += n;
  }
}

float seconds_between(WallClock::time_point from, WallClock::time_point to) {
  return std::chrono::duration<float>(to - from).count();
}

// Callers have no path of their own after this call; they rely on it to end the run.
void stop(int32_t lunit, const std::string& line) {
  rt::write_list(lunit, line);
  support::error_stop();
}

void report_singular_system_causes(int32_t lunit) {
  rt::write_list(lunit, "       The equations are singular. Likely causes: a bad ISPLINE (the");
  rt::write_list(lunit,
                 "       spline orders), or a sheet given twice (FILE_FS repeating sheets of");
  rt::write_list(lunit, "       FILE_SSG, or two sheets of the sheet file on top of each other).");
}

namespace {

// The flag decides whether the LAPACK info number is printed after the failure line; it is on for
// the symmetric system and off for the antisymmetric one.
constexpr SystemNames amat_names{"ERROR: Error decomposing amat in routine seteqn.", true,
                                 "ERROR: inversing amat in seteqn"};
constexpr SystemNames amata_names{"ERROR: error decomposing amata in routine seteqn.", false,
                                  "ERROR: inversing amata in seteqn"};

}  // namespace

// Factorises a in place and writes one form of the result to lu2: for INFINVS > 0 the factors and
// then the pivots, for INFINVS < 0 the inverse times op, for 0 the inverse. The matrix a is
// destroyed in each case. op is read and overwritten in the negative case alone, so it may be
// empty otherwise. ipvt must already hold N entries.
void factorise_and_write(int32_t lunit, int32_t lu2, int32_t N, int32_t INFINVS,
                         rt::FArray<float, 2>& a, std::vector<int32_t>& ipvt,
                         std::vector<float>& work, rt::FArray<float, 2>& op,
                         const SystemNames& nm) {
  const int32_t info = factorise_matrix(N, a.data(), ipvt.data());
  // A positive info from sgetrf is the index of a pivot that is exactly zero. A nearly singular
  // matrix can still return 0 and pass this test.
  if (info != 0) {
    if (nm.lu_failure_with_info)
      rt::write_list(lunit, nm.lu_failure, info);
    else
      rt::write_list(lunit, nm.lu_failure);
    report_singular_system_causes(lunit);
    support::error_stop();
  }
  // The product is taken in size_t because N x N passes the 32-bit range from N = 46341 on.
  const size_t nn = static_cast<size_t>(N) * static_cast<size_t>(N);
  if (INFINVS > 0) {
    check_write(input::write_matrix_record(lu2, std::span<const float>(a.data(), nn)), lunit, lu2);
    check_write(input::write_pivot_record(lu2, ipvt), lunit, lu2);
    start_journal_writeback(lunit, {lu2});
    return;
  }
  if (INFINVS < 0) {
    // The inverse times the operator as one solve with the operator's N
    // columns as right-hand sides: two triangular solves of level-3 work on
    // the maths library's threads, in place of the inversion and a product
    // (about 2 N^3 operations against 10/3 N^3, and no third N x N matrix).
    if (solve_factorised(N, a.data(), ipvt.data(), op.data()) != 0) stop(lunit, nm.inv_failure);
    // The solve has replaced op by the solution, so this record holds the product and not the
    // operator that went in.
    check_write(input::write_matrix_record(lu2, std::span<const float>(op.data(), nn)), lunit, lu2);
    start_journal_writeback(lunit, {lu2});
    return;
  }
  if (invert_factorised(N, a.data(), ipvt.data(), work) != 0) stop(lunit, nm.inv_failure);
  check_write(input::write_matrix_record(lu2, std::span<const float>(a.data(), nn)), lunit, lu2);
  start_journal_writeback(lunit, {lu2});
}

namespace {

// Allocation of an N x N system matrix with the stated failure line.
void allocate_matrix(int32_t lunit, int32_t N, rt::FArray<float, 2>& m, const char* failure) {
  try {
    m.allocate(N, N);
  } catch (const std::bad_alloc&) {
    stop(lunit, failure);
  }
}

void write_timing(int32_t lunit, float setup, float factorisation) {
  rt::write_list(lunit, "Time spent on matrix setup:         ", setup);
  rt::write_list(lunit, "Time spent on matrix factorization: ", factorisation);
}

// Copies the block's rows into column-major N x N matrices (rows k0 .. k1).
void store_block_rows(int32_t N, int32_t k0, int32_t k1, const std::vector<float>& src,
                      rt::FArray<float, 2>& dst, int32_t threads) {
  // The block is stored row after row, the matrix column after column. For N = 1000 and k0 = 33,
  // row 34 and the third column (r = 1, m = 2) go from src[1002] to dst[2033]. The loop runs over
  // columns so that each thread writes runs of neighbouring elements in columns of its own.
  float* d = dst.data();
  const int64_t nrow = k1 - k0 + 1;
#pragma omp parallel for num_threads(threads) schedule(static)
  for (int64_t m = 0; m < N; ++m)
    for (int64_t r = 0; r < nrow; ++r)
      d[static_cast<size_t>(m) * N + (k0 - 1 + r)] = src[static_cast<size_t>(r) * N + m];
}

void write_velocity_block(const EquationContext& ctx, int32_t k0, int32_t k1, const RowBlock& b,
                          int32_t lu4, int32_t lunit) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const size_t per_row = ctx.velocity_panels.size() * ctx.record_length;
  // Written by one thread in rising k and, within a row, in panel order, so the records' order
  // does not depend on the threads. Edge rows leave no record, and a reader has to skip them by
  // the same rule.
  for (int32_t k = k0; k <= k1; ++k) {
    const int32_t sh = ctx.eq_sheet[k - 1], i = ctx.eq_i[k - 1], j = ctx.eq_j[k - 1];
    if (i == 1 || i == s.NP1(sh) || j == 1 || j == s.NP2(sh)) continue;
    const float* v = b.vel.data() + static_cast<size_t>(k - k0) * per_row;
    for (size_t p = 0; p < ctx.velocity_panels.size(); ++p)
      write_velocity_values(v + p * ctx.record_length, ctx.record_length, lu4, lunit);
  }
}

// The velocity records of a row take the row's scale: the m-term equations
// of the solver pair them with the scaled source integrals of the row
// (symmetric part by the norm of the system row, antisymmetric part by that
// of the antisymmetric row).
void scale_velocity_records(const EquationContext& ctx, int32_t row, float r, float ra,
                            RowBlock& b) {
  // A record of three values has no antisymmetric part; the second loop then does not run and ra
  // goes unused.
  const size_t per_row = ctx.velocity_panels.size() * ctx.record_length;
  float* v = b.vel.data() + static_cast<size_t>(row) * per_row;
  for (size_t p = 0; p < ctx.velocity_panels.size(); ++p, v += ctx.record_length) {
    for (int c = 0; c < 3; ++c) v[c] /= r;
    for (int c = 3; c < ctx.record_length; ++c) v[c] /= ra;
  }
}

// With 8 threads a block has 256 rows, so N = 1000 is assembled in three full blocks and one of
// 232 rows. The buffers are sized by the same function as the loops' step, which keeps a block
// within them.
int32_t block_rows(int32_t N, int32_t threads) {
  return std::min(N, rows_per_thread * threads);
}

void prepare_block_or_stop(int32_t lunit, const EquationContext& ctx, int32_t threads,
                           RowBlock& b) {
  if (!prepare_row_block(ctx, block_rows(ctx.N, threads), threads, b))
    stop(lunit, "ERROR: Insufficient memory for arrays in seteqn.");
}

}  // namespace

// ---- shared steps ---------------------------------------------------------------

int32_t available_threads(int32_t N) {
  // One thread for each full 64 unknowns, up to the OpenMP limit: N = 200 gives 3 threads, and
  // below 64 the quotient is 0 and is raised to 1.
  return std::max(1, std::min(omp_get_max_threads(), N / 64));
}

// Checks the sheets and fixes the numbering that the rest of the set-up relies on. The context is
// not changed after this, so threads can share it while they assemble rows.
EquationContext make_equation_context(int32_t lunit, int32_t isym, int32_t nsheet, int32_t N,
                                      const rt::FArray<int32_t, 1>& ISPLINE, int32_t INFMETH,
                                      float depth) {
  const SetupPanelArrays& s = setup_panel_arrays;
  EquationContext ctx;
  ctx.isym = isym;
  ctx.nsheet = nsheet;
  ctx.N = N;
  ctx.orders = spline_orders(ISPLINE);
  ctx.INFMETH = INFMETH;
  ctx.depth = depth;
  // Six values per velocity record with a symmetry plane, three for each part, otherwise three.
  // All offsets into the velocity buffer are multiples of this.
  ctx.record_length = isym == 1 ? 6 : 3;
  int32_t total = 0;
  for (int32_t t = 1; t <= nsheet; ++t) {
    // Other kinds would get rows but no columns, and edge rows reach two
    // coefficients into the sheet.
    if (s.KP(t) < 1 || s.KP(t) > 3)
      stop(lunit, "ERROR: Sheet " + std::to_string(t) + " is of kind " + std::to_string(s.KP(t)) +
                      "; the influence equations take kinds 1, 2 and 3 only.");
    if (s.NP1(t) < 3 || s.NP2(t) < 3)
      stop(lunit, "ERROR: Sheet " + std::to_string(t) +
                      " has fewer than 3 spline coefficients along an index.");
    total += s.NP(t);
  }
  // Matrices and buffers are sized by N while the rows and columns are counted from the sheets, so
  // a different total would run past the arrays or leave rows unset.
  if (total != N)
    stop(lunit, "ERROR: The sheets hold " + std::to_string(total) + " spline coefficients, not " +
                    std::to_string(N) + ".");
  try {
    ctx.eq_sheet.resize(N);
    ctx.eq_i.resize(N);
    ctx.eq_j.resize(N);
  } catch (const std::bad_alloc&) {
    stop(lunit, "ERROR: Insufficient memory for arrays in seteqn.");
  }
  // k runs over i first, then j, then the sheets, as the edge steps and the columns of
  // sort_columns assume.
  int32_t k = 0;
  for (int32_t t = 1; t <= nsheet; ++t) {
    for (int32_t j = 1; j <= s.NP2(t); ++j)
      for (int32_t i = 1; i <= s.NP1(t); ++i) {
        ctx.eq_sheet[k] = t;
        ctx.eq_i[k] = i;
        ctx.eq_j[k] = j;
        // The eq_ vectors count from 0 and the panel arrays from 1. Raising k here, between the
        // two uses, turns the index just filled into the equation number needed by ipanel and
        // velocity_panels.
        ++k;
        if (s.KP(t) == 2 && s.MP(t) != 0 && s.ipanel(k) != 0) ctx.velocity_panels.push_back(k);
      }
  }
  return ctx;
}

// Buffers for up to the given number of rows, with one set of influence rows per thread. Without a
// symmetry plane the antisymmetric buffers stay empty. A lack of memory comes back as false, so
// that the caller words the message.
bool prepare_row_block(const EquationContext& ctx, int32_t rows, int32_t threads, RowBlock& b) {
  const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(ctx.N);
  const bool half = ctx.isym == 1;
  try {
    b.a.assign(n, 0.0f);
    b.rhs.assign(n, 0.0f);
    b.aa.assign(half ? n : 0, 0.0f);
    b.rhsa.assign(half ? n : 0, 0.0f);
    b.vel.assign(static_cast<size_t>(rows) * ctx.velocity_panels.size() * ctx.record_length, 0.0f);
    b.rows.resize(static_cast<size_t>(threads));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (auto& r : b.rows)
    if (!r.allocate(ctx.N, ctx.isym)) return false;
  return true;
}

// Calls row for each equation k0 to k1 with that row's own slice of the buffers, so no two threads
// write the same place. The range may not be longer than the rows given to prepare_row_block. The
// antisymmetric pointers are null without a symmetry plane.
void run_block_rows(const EquationContext& ctx, int32_t k0, int32_t k1, int32_t threads,
                    RowBlock& b, const BlockRow& row) {
  const size_t N = static_cast<size_t>(ctx.N);
  const size_t per_row = ctx.velocity_panels.size() * ctx.record_length;
  const bool half = ctx.isym == 1;
  // The thread number indexes b.rows below, so there may be no more threads than entries.
  const int32_t nthreads =
      std::max(1, std::min<int32_t>(threads, static_cast<int32_t>(b.rows.size())));
#pragma omp parallel for num_threads(nthreads) schedule(dynamic, 1)
  // Rows go out one at a time because their costs differ widely: an edge row sets a few numbers,
  // an inner row integrates over the panels.
  for (int32_t k = k0; k <= k1; ++k) {
    InfluenceRows& r = b.rows[static_cast<size_t>(omp_get_thread_num())];
    const size_t off = static_cast<size_t>(k - k0) * N;
    row(k, r, b.a.data() + off, half ? b.aa.data() + off : nullptr, b.rhs.data() + off,
        half ? b.rhsa.data() + off : nullptr, b.vel.data() + static_cast<size_t>(k - k0) * per_row);
  }
}

void assemble_rows(const EquationContext& ctx, int32_t k0, int32_t k1, int32_t threads,
                   RowBlock& b) {
  run_block_rows(
      ctx, k0, k1, threads, b,
      [&](int32_t k, InfluenceRows& r, float* a, float* aa, float* rhs, float* rhsa, float* vel) {
        // The flag belongs to one thread's rows: that thread skips its remaining equations while
        // the others carry on with theirs.
        if (r.failure.failed) return;  // the first failure ends the run below
        assemble_equation(ctx, k, r, a, aa, rhs, rhsa, vel);
      });
  // If several threads failed, the one with the lowest thread number is reported.
  for (const InfluenceRows& r : b.rows)
    if (r.failure.failed) report_integration_failure(6, r.failure);
}

// The stride is 1 for a row of a block and N for a row of a column-major matrix, whose neighbours
// lie a whole column apart.
float row_norm(int32_t N, const float* a, size_t a_stride) {
  float sum = 0.0f;
  for (int32_t m = 0; m < N; ++m) sum += a[m * a_stride] * a[m * a_stride];
  return std::sqrt(sum);
}

// Both sides are divided by the norm of the matrix row, so the equation keeps its solution. An
// edge row 1, -2, 1 has norm 2.449 and becomes 0.408, -0.816, 0.408. The norm is returned so that
// the velocity records can take the same scale.
float scale_row(int32_t N, float* a, size_t a_stride, float* rhs, size_t rhs_stride) {
  const float r = row_norm(N, a, a_stride);
  for (int32_t m = 0; m < N; ++m) a[m * a_stride] /= r;
  for (int32_t m = 0; m < N; ++m) rhs[m * rhs_stride] /= r;
  return r;
}

// The factors L and U replace a, and ipvt takes the row exchanges; the inversion and the solve
// below need both unchanged. Returns the LAPACK info, 0 on success.
int32_t factorise_matrix(int32_t N, float* a, int32_t* ipvt) {
  const platform::BlasThreads threads = lapack_threads(N);
  return LAPACKE_sgetrf_work(LAPACK_COL_MAJOR, N, N, a, N, ipvt);
}

int32_t invert_factorised(int32_t N, float* a, const int32_t* ipvt, std::vector<float>& work) {
  const platform::BlasThreads threads = lapack_threads(N);
  // The blocked inversion needs N times the block size; the minimum (N)
  // would run the unblocked code, several times slower for large N.
  float query = 0.0f;
  // With a work length of -1 LAPACK computes nothing but the best work size, which it returns in
  // query.
  LAPACKE_sgetri_work(LAPACK_COL_MAJOR, N, a, N, ipvt, &query, -1);
  const size_t want = std::max<size_t>(static_cast<size_t>(N), static_cast<size_t>(query));
  // The vector belongs to the caller and keeps its size, so the antisymmetric system reuses the
  // space obtained for the symmetric one.
  if (work.size() < want) {
    try {
      work.resize(want);
    } catch (const std::bad_alloc&) {
      // Fall back to the smallest work space.
    }
  }
  const int32_t lwork = static_cast<int32_t>(std::min<size_t>(work.size(), want));
  return LAPACKE_sgetri_work(LAPACK_COL_MAJOR, N, a, N, ipvt, work.data(), lwork);
}

// Solves for N right-hand sides at once: b enters as an N x N matrix and leaves as the inverse of
// the factorised matrix times it, while the factors stay as they are.
int32_t solve_factorised(int32_t N, const float* lu, const int32_t* ipvt, float* b) {
  const platform::BlasThreads threads = lapack_threads(N);
  return LAPACKE_sgetrs_work(LAPACK_COL_MAJOR, 'N', N, N, lu, N, ipvt, b, N);
}

// Works on the whole matrices and so needs each block stored beforehand. It must also come before
// the scaling, so that the rows it puts in are divided by their own norms.
void sheet_continuity_rows(int32_t lunit, int32_t isym, int32_t nsheet, int32_t N,
                           rt::FArray<float, 2>& amat, rt::FArray<float, 2>& amata,
                           rt::FArray<float, 2>& rhsmat, rt::FArray<float, 2>& rhsmata) {
  SetupPanelArrays& s = setup_panel_arrays;
  // The connectivity routines take the corners as 12 values per slot.
  rt::FArray<float, 2> corners;
  try {
    corners.allocate(12, N);
  } catch (const std::bad_alloc&) {
    stop(lunit, "ERROR: Insufficient memory for arrays in seteqn.");
  }
  // Each slot holds the four x values, then the four y, then the four z: corner 2 with coordinate
  // 3 goes to place 4 * 2 + 2 = 10.
  for (int32_t k = 1; k <= N; ++k)
    for (int c = 1; c <= 4; ++c)
      for (int d = 1; d <= 3; ++d) corners(4 * (d - 1) + c, k) = s.pcorner(c, d, k);
  geometry::FIND_CONNECTIVITY(lunit, isym, nsheet, s.ipanel, s.NP1, s.NP2, s.KP, corners);
  geometry::write_connectivity_info(lunit, s.pcol);
  geometry::sheet_continuity(lunit, N, isym, s.pcol, s.NP1, amat, amata);
  geometry::impose_edge_continuity(N, isym, amat, amata, rhsmat, rhsmata);
  geometry::free_pancon();
}

// Scales the rows of both systems in place, then writes the operators. It must run before
// factorise_systems, which destroys the matrices and, for INFINVS < 0, takes the scaled operators
// as right-hand sides. The norms are handed back where the caller passes a vector for them.
void scale_and_write_operators(int32_t lunit, int32_t lu1, int32_t lu1a, int32_t isym, int32_t N,
                               int32_t threads, rt::FArray<float, 2>& amat,
                               rt::FArray<float, 2>& amata, rt::FArray<float, 2>& rhsmat,
                               rt::FArray<float, 2>& rhsmata, const char* tag,
                               std::vector<float>* norm, std::vector<float>* norma) {
  const size_t ld = static_cast<size_t>(N);
  // The vectors get their full length before the parallel loop, in which each thread then sets
  // elements of its own.
  if (norm) norm->assign(ld, 1.0f);
  if (norma) norma->assign(ld, 1.0f);
#pragma omp parallel for num_threads(threads) schedule(static)
  for (int32_t k = 1; k <= N; ++k) {
    // Row k starts at element k - 1, and its next entries follow at steps of N.
    const float r = scale_row(N, amat.data() + (k - 1), ld, rhsmat.data() + (k - 1), ld);
    const float ra =
        isym == 1 ? scale_row(N, amata.data() + (k - 1), ld, rhsmata.data() + (k - 1), ld) : r;
    if (norm) (*norm)[static_cast<size_t>(k - 1)] = r;
    if (norma) (*norma)[static_cast<size_t>(k - 1)] = ra;
  }
  std::vector<float> row(ld);
  // A row is scattered through the column-major matrix and is gathered into one piece for its
  // record. One thread writes the rows in rising k, as the order of the records is the order of
  // the equations.
  for (int32_t k = 1; k <= N; ++k) {
    for (int32_t m = 1; m <= N; ++m) row[m - 1] = rhsmat(k, m);
    check_write(input::write_influence_row(lu1, row), lunit, lu1, tag);
    if (isym > 0) {
      for (int32_t m = 1; m <= N; ++m) row[m - 1] = rhsmata(k, m);
      check_write(input::write_influence_row(lu1a, row), lunit, lu1a, tag);
    }
  }
  start_journal_writeback(lunit, {lu1, lu1a}, tag);
}

// The symmetric result goes to lu2 first and the antisymmetric one after it on the same unit, so a
// reader must take them in that order. All four matrices are used up: each is released once its
// system is done or it is no longer needed.
void factorise_systems(int32_t lunit, int32_t lu2, int32_t isym, int32_t N, int32_t INFINVS,
                       rt::FArray<float, 2>& amat, rt::FArray<float, 2>& amata,
                       rt::FArray<float, 2>& rhsmat, rt::FArray<float, 2>& rhsmata,
                       const SystemNames& names, const SystemNames& names_anti) {
  std::vector<int32_t> ipvt;
  try {
    ipvt.assign(static_cast<size_t>(N), 0);
  } catch (const std::bad_alloc&) {
    stop(lunit, "ERROR: Insufficient memory for pivot arrays.");
  }
  // The right-hand-side matrices are on ".jou1" already. The inverse times
  // the operator takes them as the solve's right-hand sides; otherwise they
  // are freed before the factorisation, whose inversion takes a work array
  // of its blocked size.
  if (INFINVS >= 0) rhsmat.deallocate();
  std::vector<float> work;
  factorise_and_write(lunit, lu2, N, INFINVS, amat, ipvt, work, rhsmat, names);
  amat.deallocate();
  rhsmat.deallocate();
  if (isym >= 1) {
    if (INFINVS >= 0) rhsmata.deallocate();
    factorise_and_write(lunit, lu2, N, INFINVS, amata, ipvt, work, rhsmata, names_anti);
    amata.deallocate();
    rhsmata.deallocate();
  }
}

// ---- the two variants -------------------------------------------------------------

void seteqn(int32_t lunit, int32_t lu1, int32_t lu1a, int32_t lu2, int32_t lu4, int32_t isym,
            int32_t nsheet, int32_t N, const rt::FArray<int32_t, 1>& ISPLINE, int32_t INFMETH,
            int32_t INFINVS, float depth) {
  // The context stops the run on bad sheets before the large matrices are allocated.
  const EquationContext ctx =
      make_equation_context(lunit, isym, nsheet, N, ISPLINE, INFMETH, depth);
  const bool half = isym == 1;
  rt::FArray<float, 2> amat, amata;
  allocate_matrix(lunit, N, amat, "ERROR: Insufficient memory for arrays in seteqn.");
  if (half) allocate_matrix(lunit, N, amata, "ERROR: Insufficient memory for antisymm. data.");
  // For the inverse times the operator the operator rows are kept as they
  // are written (sd, sda): the right-hand sides of the solve below.
  rt::FArray<float, 2> sd, sda;
  if (INFINVS < 0) {
    allocate_matrix(lunit, N, sd, "ERROR: Error allocating sd in seteqn");
    if (half) allocate_matrix(lunit, N, sda, "ERROR: Error allocating sd in seteqn");
  }
  const int32_t threads = available_threads(N);
  RowBlock block;
  prepare_block_or_stop(lunit, ctx, threads, block);

  const auto t0 = WallClock::now();
  const int32_t B = block_rows(N, threads);
  for (int32_t k0 = 1; k0 <= N; k0 += B) {
    const int32_t k1 = std::min(N, k0 + B - 1);
    assemble_rows(ctx, k0, k1, threads, block);
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int32_t k = k0; k <= k1; ++k) {
      const size_t off = static_cast<size_t>(k - k0) * N;
      // The scaling comes before the three uses of the block below, so that the journal, the kept
      // operator and the system matrix hold the same scaled rows.
      const float r = scale_row(N, block.a.data() + off, 1, block.rhs.data() + off, 1);
      const float ra =
          half ? scale_row(N, block.aa.data() + off, 1, block.rhsa.data() + off, 1) : r;
      scale_velocity_records(ctx, k - k0, r, ra, block);
    }
    if (INFINVS < 0) {
      store_block_rows(N, k0, k1, block.rhs, sd, threads);
      if (half) store_block_rows(N, k0, k1, block.rhsa, sda, threads);
    }
    write_velocity_block(ctx, k0, k1, block, lu4, lunit);
    for (int32_t k = k0; k <= k1; ++k) {
      const size_t off = static_cast<size_t>(k - k0) * N;
      check_write(
          input::write_influence_row(lu1, std::span<const float>(block.rhs.data() + off, N)), lunit,
          lu1);
      if (half)
        check_write(
            input::write_influence_row(lu1a, std::span<const float>(block.rhsa.data() + off, N)),
            lunit, lu1a);
    }
    store_block_rows(N, k0, k1, block.a, amat, threads);
    if (half) store_block_rows(N, k0, k1, block.aa, amata, threads);
  }
  // The three journals are complete at this point; lu2 gets its own call after each factorised
  // system.
  start_journal_writeback(lunit, {lu1, lu1a, lu4});
  const auto t1 = WallClock::now();
  // Gives the block buffers back before the factorisation, which may need further work space. The
  // release falls outside both printed times.
  block = RowBlock{};
  const auto t2 = WallClock::now();

  std::vector<int32_t> ipvt;
  try {
    ipvt.assign(static_cast<size_t>(N), 0);
  } catch (const std::bad_alloc&) {
    stop(lunit, "ERROR: Insufficient memory for pivot arrays.");
  }
  std::vector<float> work;
  // sd was never allocated unless INFINVS < 0, and the other cases do not touch it. The matrix and
  // sd are freed before the antisymmetric system starts.
  factorise_and_write(lunit, lu2, N, INFINVS, amat, ipvt, work, sd, amat_names);
  amat.deallocate();
  sd.deallocate();
  if (half) factorise_and_write(lunit, lu2, N, INFINVS, amata, ipvt, work, sda, amata_names);
  const auto t3 = WallClock::now();
  write_timing(lunit, seconds_between(t0, t1), seconds_between(t2, t3));
}

void seteqn_v2(int32_t lunit, int32_t lu1, int32_t lu1a, int32_t lu2, int32_t lu4, int32_t isym,
               int32_t nsheet, int32_t N, const rt::FArray<int32_t, 1>& ISPLINE, int32_t INFMETH,
               int32_t INFBND, int32_t INFINVS, float depth) {
  const EquationContext ctx =
      make_equation_context(lunit, isym, nsheet, N, ISPLINE, INFMETH, depth);
  const bool half = isym != 0;
  rt::FArray<float, 2> amat, amata, rhsmat, rhsmata;
  // Unlike the block-wise variant, this one keeps the operators whole for every INFINVS, because
  // the continuity step changes their rows after assembly.
  allocate_matrix(lunit, N, amat, "ERROR: Insufficient memory for arrays in seteqn.");
  allocate_matrix(lunit, N, rhsmat, "ERROR: Insufficient memory for arrays in seteqn.");
  if (half) {
    allocate_matrix(lunit, N, amata, "ERROR: Insufficient memory for antisymm. data.");
    allocate_matrix(lunit, N, rhsmata, "ERROR: Insufficient memory for antisymm. data.");
  }
  const int32_t threads = available_threads(N);
  RowBlock block;
  prepare_block_or_stop(lunit, ctx, threads, block);

  const auto t0 = WallClock::now();
  const int32_t B = block_rows(N, threads);
  for (int32_t k0 = 1; k0 <= N; k0 += B) {
    const int32_t k1 = std::min(N, k0 + B - 1);
    assemble_rows(ctx, k0, k1, threads, block);
    // The inner rows keep their assembled norms (the continuity conditions
    // replace boundary rows only), by which the operators are scaled below.
#pragma omp parallel for num_threads(threads) schedule(static)
    for (int32_t k = k0; k <= k1; ++k) {
      const size_t off = static_cast<size_t>(k - k0) * N;
      // The norm is taken here but the row stays unscaled. An inner row reaches the later scaling
      // unchanged, gives the same norm there, and so agrees with its velocity records, which are
      // already written by then.
      const float r = row_norm(N, block.a.data() + off, 1);
      scale_velocity_records(ctx, k - k0, r, half ? row_norm(N, block.aa.data() + off, 1) : r,
                             block);
    }
    write_velocity_block(ctx, k0, k1, block, lu4, lunit);
    store_block_rows(N, k0, k1, block.a, amat, threads);
    store_block_rows(N, k0, k1, block.rhs, rhsmat, threads);
    if (half) {
      store_block_rows(N, k0, k1, block.aa, amata, threads);
      store_block_rows(N, k0, k1, block.rhsa, rhsmata, threads);
    }
  }
  const auto t1 = WallClock::now();
  block = RowBlock{};

  // INFBND = 0 puts the continuity conditions in; with another value the edge conditions from the
  // assembly stay in the system.
  if (INFBND == 0) sheet_continuity_rows(lunit, isym, nsheet, N, amat, amata, rhsmat, rhsmata);
  scale_and_write_operators(lunit, lu1, lu1a, isym, N, threads, amat, amata, rhsmat, rhsmata,
                            "SETEQN");
  // The continuity step and the writing of the operators lie between t1 and t2 and are in neither
  // printed time.
  const auto t2 = WallClock::now();
  factorise_systems(lunit, lu2, isym, N, INFINVS, amat, amata, rhsmat, rhsmata, amat_names,
                    amata_names);
  const auto t3 = WallClock::now();
  write_timing(lunit, seconds_between(t0, t1), seconds_between(t2, t3));
}

}  // namespace tavik::setup
