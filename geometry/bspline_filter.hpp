#pragma once
// Two-dimensional B-spline filters of the free-surface sheets.
//
// A free-surface field is a field of bi-quadratic B-spline coefficients on a
// sheet's fine grid of NP1 x NP2 coefficients (ghost ring included). The
// filter projects such a field, in the least-squares sense, onto the
// quadratic B-splines of a grid h1 times coarser along the sheet's first
// direction and h2 times coarser along its second, and expresses the result
// again in the fine coefficients:
//
//   F = A X,  X the least-squares solution of A X = I,
//
// A (N x M) the coarse-to-fine refinement matrix. F is the orthogonal
// projection onto the fields the coarse splines represent: symmetric,
// idempotent, F A = A, trace M. The set-up program builds F once per
// free-surface sheet and writes it to its filter journal; the solver reads it
// back and applies it to its coefficient fields.
//
// Numbering: fine coefficient (i1, i2) is r = (i2 - 1) NP1 + i1, coarse
// function (j1, j2) is c = (j2 - 1) M1 + j1, first direction fastest.
//
// Every error writes the routine's tag in brackets and an "ERROR: ..." line
// to the listing unit and ends the run with the error stop.

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/farray.hpp"

namespace tavik::geometry {

// Smallest and largest refinement factor the weight table holds.
inline constexpr int32_t bspline_filter_hmin = 2;
inline constexpr int32_t bspline_filter_hmax = 10;

// The filter record. It owns its arrays: idx, jdx and val exist only for
// ityp 2, f only for ityp 1.
struct bspline_filter_2d {
  int32_t ityp = 0;            // storage kind: 1 dense, 2 sparse symmetric
  int32_t n = 0;               // fine coefficients of the sheet, NP1 x NP2
  int32_t nval = 0;            // stored values: n x n dense, kept entries sparse
  rt::FArray<int32_t, 1> idx;  // (nval) sparse: row of each kept entry
  rt::FArray<int32_t, 1> jdx;  // (nval) sparse: column of each kept entry, jdx <= idx
  rt::FArray<float, 1> val;    // (nval) sparse: value; a diagonal entry is stored halved
  rt::FArray<float, 2> f;      // (n, n) dense: the filter matrix
};

// Refinement weights w_h(1 .. 3h - 2) of a coarse quadratic B-spline over the
// fine ones: the threefold convolution of h ones, over h^2 (symmetric, sum h).
// Empty for a factor outside bspline_filter_hmin .. bspline_filter_hmax.
std::span<const float> bspline_refinement_weights(int32_t h);

// Number of coarse functions along a direction of np fine coefficients:
// (np + h - 3) / h + 2 in integer division.
int32_t bspline_coarse_count(int32_t np, int32_t h);

// The coarse-to-fine matrix A (np1 np2 x M1 M2, column-major, leading
// dimension np1 np2): A(r, c) = w_h1(k1) w_h2(k2), k = i - h (j - 3) - 2 in
// each direction where 1 <= k <= 3h - 2, else 0. Factors must be in the table.
//   [in] h1, h2, np1, np2  [out] a (np1 np2 M1 M2 values)
void bspline_coarse_to_fine(int32_t h1, int32_t h2, int32_t np1, int32_t np2, std::span<float> a);

// Builds the filter of a sheet of np1 x np2 coefficients with refinement
// factors h1, h2. threshold < 0 keeps F dense (ityp 1); threshold >= 0 keeps
// the lower-triangle entries with |F(r, c)| > threshold (ityp 2, diagonal
// halved). A record filled before is released first.
//   [in] lun, h1, h2, np1, np2, threshold  [out] fmat
void create_bspline_filter_2D(int32_t lun, int32_t h1, int32_t h2, int32_t np1, int32_t np2,
                              float threshold, bspline_filter_2d& fmat);

// Writes the record to the file (name trimmed) on unit and closes it: records
// ityp, n, nval, then n column records of f (dense) or the index pairs
// idx(k), jdx(k) and the values (sparse).
//   [in] lun, unit, file, fmat
void write_bspline_filter_2D(int32_t lun, int32_t unit, std::string_view file,
                             const bspline_filter_2d& fmat);

// Reads a record written by write_bspline_filter_2D; sizes that do not fit
// together, indices outside 1 .. n and non-finite values are refused.
//   [in] lun, unit, file  [out] fmat
void read_bspline_filter_2D(int32_t lun, int32_t unit, std::string_view file,
                            bspline_filter_2d& fmat);

// field <- F field; ncoef must equal n.
//   [in] lun, fmat, ncoef  [in,out] field (ncoef)
void apply_bspline_filter_2D(int32_t lun, const bspline_filter_2d& fmat, int32_t ncoef,
                             std::span<float> field);

// Releases the record's arrays and zeroes ityp, n and nval.
//   [in] lun  [in,out] fmat
void destroy_bspline_filter_2D(int32_t lun, bspline_filter_2d& fmat);

}  // namespace tavik::geometry
