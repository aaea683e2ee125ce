#pragma once
// The collocation equations of the Rankine panel method on the bi-quadratic
// B-spline coefficients of all sheets: one equation per coefficient (a
// 1, -2, 1 extrapolation condition on the edge ring of a sheet, Green's
// identity at the panel centre for the inner ones), split into the system
// matrix acting on the unknown coefficients and the right-hand-side operator
// acting on the given panel values; then LU factorisation (or inversion) and
// the journal records ".jou1", ".jou1a", ".jou2" and the velocity records of
// ".jou4". A half body (isym = 1) gets the antisymmetric system as well.
//
// The rows are assembled in blocks, each block in parallel over its rows
// (OpenMP); every row is computed by the same serial code whatever the
// thread count, so the records do not depend on it. The records are written
// in equation order after each block.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/farray.hpp"
#include "setup/influence_rows.hpp"

namespace tavik::setup {

// Elapsed wall-clock time of a set-up step: the assembly and the factorisation
// run on many threads, whose processor times would add up to several times
// the wait.
using WallClock = std::chrono::steady_clock;
float seconds_between(WallClock::time_point from, WallClock::time_point to);

// The step from an edge-ring coefficient at (i, j) of a sheet with nu
// coefficients along the fast index to its neighbour into the sheet, along the
// fast index first (so a sheet's corners take that one).
int32_t edge_condition_step(int32_t i, int32_t j, int32_t nu);

// One line on the listing, then the error stop.
[[noreturn]] void stop(int32_t lunit, const std::string& line);

// INFORDER = 1: rows written to ".jou1" (".jou1a") block by block as they are
// assembled; the right-hand-side operator is never held whole.
//   [in] lunit listing unit; lu1, lu1a, lu2, lu4 the open journal units;
//   isym, nsheet, N (coefficients of all sheets); ISPLINE(0:2) orders of the
//   spline expansion; INFMETH row routine (< 0 gather, 0 scatter); INFINVS
//   content of ".jou2" (> 0 LU and pivots, 0 inverse, < 0 inverse times the
//   operator); depth non-dimensional water depth (<= 0 infinite).
// Reads setup_panel_arrays. Every error is reported on the listing unit and
// stops the run.
void seteqn(int32_t lunit, int32_t lu1, int32_t lu1a, int32_t lu2, int32_t lu4, int32_t isym,
            int32_t nsheet, int32_t N, const rt::FArray<int32_t, 1>& ISPLINE, int32_t INFMETH,
            int32_t INFINVS, float depth);

// Any other INFORDER: the same system held whole, with the sheet-continuity
// conditions of the connectivity routines in place of the edge rows on
// shared sheet boundaries when INFBND = 0; with INFBND != 0 the records equal
// those of seteqn.
void seteqn_v2(int32_t lunit, int32_t lu1, int32_t lu1a, int32_t lu2, int32_t lu4, int32_t isym,
               int32_t nsheet, int32_t N, const rt::FArray<int32_t, 1>& ISPLINE, int32_t INFMETH,
               int32_t INFBND, int32_t INFINVS, float depth);

// The lines that follow the ERROR line of a failed factorisation of the
// equations or of the base-flow system: the inputs that make them singular.
void report_singular_system_causes(int32_t lunit);

// ---- the steps both variants share -----------------------------------------

// Threads for an assembly: the run's OpenMP count, but no more than one per
// 64 rows, since a small system does not pay for waking them.
int32_t available_threads(int32_t N);

// What the row assembly needs besides the panel model.
struct EquationContext {
  int32_t isym = 0;
  int32_t nsheet = 0;
  int32_t N = 0;
  SplineOrders orders;
  int32_t INFMETH = -1;
  float depth = -1.0f;
  // Per equation k (1-based, index k - 1): its sheet and spline indices.
  std::vector<int32_t> eq_sheet, eq_i, eq_j;
  // Velocity panels: hull sheets with velocity records wanted, panels in
  // ascending order; each collocation row writes one record per entry.
  std::vector<int32_t> velocity_panels;
  int32_t record_length = 3;  // 3 reals, 6 for a half body
};

// Checks the sheets and options the equations can treat (sheet kinds 1 to 3,
// at least three coefficients each way, coefficient count N, a row routine
// of this build) and builds the context; errors stop the run.
EquationContext make_equation_context(int32_t lunit, int32_t isym, int32_t nsheet, int32_t N,
                                      const rt::FArray<int32_t, 1>& ISPLINE, int32_t INFMETH,
                                      float depth);

// Rows k0 .. k1 (1-based, inclusive) of the system, unscaled: row r of the
// block at offset (k - k0) * N of each buffer, the velocity records of row k
// at offset (k - k0) * velocity_panels.size() * record_length.
struct RowBlock {
  std::vector<float> a, aa, rhs, rhsa, vel;
  std::vector<InfluenceRows> rows;  // one per thread
};

// Sorts the influences of one field point into the rows (each N long): hull
// columns carry the dipole influence of the unknown potential coefficients
// (a) and the source integral of the given normal velocity (rhs), the other
// sheets the source influence of the unknown normal-velocity coefficients and
// the dipole integral of the given potential; aa and rhsa the antisymmetric
// rows of a half body. With add set the values (of a bottom image) are added
// to those already there.
void sort_columns(const EquationContext& ctx, const InfluenceRows& r, bool add, float* a, float* aa,
                  float* rhs, float* rhsa);

// Sizes the block for rows rows and threads threads; false when the memory
// cannot be had.
bool prepare_row_block(const EquationContext& ctx, int32_t rows, int32_t threads, RowBlock& block);

// One row k of a block: its thread's work arrays and the row's places in the
// buffers (aa, rhsa null for a whole body).
using BlockRow = std::function<void(int32_t k, InfluenceRows& r, float* a, float* aa, float* rhs,
                                    float* rhsa, float* vel)>;
// Runs row for k = k0 .. k1 on up to threads threads (dynamic schedule, each
// row by the same serial code), at the offsets of RowBlock.
void run_block_rows(const EquationContext& ctx, int32_t k0, int32_t k1, int32_t threads,
                    RowBlock& b, const BlockRow& row);

// Assembles the rows k0 .. k1 into the block with threads threads (1 runs
// serially): zeroing, edge conditions, collocation rows with their velocity
// records, the bottom image, the free term and the negation of the
// right-hand side.
void assemble_rows(const EquationContext& ctx, int32_t k0, int32_t k1, int32_t threads,
                   RowBlock& block);

// The Euclidean norm of a system row; the stride steps between its elements.
float row_norm(int32_t N, const float* a, size_t a_stride);

// Divides the system row (and the right-hand-side row) by the row's
// Euclidean norm, which it returns; strides step between elements of a row.
float scale_row(int32_t N, float* a, size_t a_stride, float* rhs, size_t rhs_stride);

// SGETRF in place; LAPACK's info.
int32_t factorise_matrix(int32_t N, float* a, int32_t* ipvt);
// SGETRI in place from the LU factors, with a work array of the blocked
// size (grown as needed); LAPACK's info.
int32_t invert_factorised(int32_t N, float* a, const int32_t* ipvt, std::vector<float>& work);

// The failure lines of one system's factorisation.
struct SystemNames {
  const char* lu_failure;  // SGETRF failure line (followed by info when flagged)
  bool lu_failure_with_info;
  const char* inv_failure;  // SGETRI (or the operator's solve) failure line
};

// The solve of A X = B in place of b (N x N, column-major, the right-hand
// sides in its columns) from the LU factors of A; LAPACK's info.
int32_t solve_factorised(int32_t N, const float* lu, const int32_t* ipvt, float* b);

// Factorises a (N x N, column-major) and writes what INFINVS asks for to the
// ".jou2" unit lu2: LU factors and pivots (> 0), the inverse (0), or the
// inverse times the operator op (< 0: op, N x N, the rows written to
// ".jou1", is overwritten by the product). Errors stop the run with the
// lines of nm.
void factorise_and_write(int32_t lunit, int32_t lu2, int32_t N, int32_t INFINVS,
                         rt::FArray<float, 2>& a, std::vector<int32_t>& ipvt,
                         std::vector<float>& work, rt::FArray<float, 2>& op, const SystemNames& nm);

// The steps after the assembly of a system held whole (amat and rhsmat,
// amata and rhsmata for a half body):
// the sheet-continuity rows where sheets meet (INFBND = 0), over the edge
// rows already in amat; the connectivity records are built, written to
// "connectivity.info" and released;
void sheet_continuity_rows(int32_t lunit, int32_t isym, int32_t nsheet, int32_t N,
                           rt::FArray<float, 2>& amat, rt::FArray<float, 2>& amata,
                           rt::FArray<float, 2>& rhsmat, rt::FArray<float, 2>& rhsmata);
// every row divided by the norm of its system row, and the operator rows
// written to ".jou1" (".jou1a"); norm and norma, when given, receive the
// norms of the system rows (antisymmetric rows); tag heads a failed write's
// error lines;
void scale_and_write_operators(int32_t lunit, int32_t lu1, int32_t lu1a, int32_t isym, int32_t N,
                               int32_t threads, rt::FArray<float, 2>& amat,
                               rt::FArray<float, 2>& amata, rt::FArray<float, 2>& rhsmat,
                               rt::FArray<float, 2>& rhsmata, const char* tag,
                               std::vector<float>* norm = nullptr,
                               std::vector<float>* norma = nullptr);
// both systems factorised to ".jou2" as INFINVS asks, the operators freed
// first unless they are the right-hand sides of the inverse times the
// operator (INFINVS < 0); the matrices are released.
void factorise_systems(int32_t lunit, int32_t lu2, int32_t isym, int32_t N, int32_t INFINVS,
                       rt::FArray<float, 2>& amat, rt::FArray<float, 2>& amata,
                       rt::FArray<float, 2>& rhsmat, rt::FArray<float, 2>& rhsmata,
                       const SystemNames& names, const SystemNames& names_anti);

}  // namespace tavik::setup
