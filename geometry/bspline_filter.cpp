/*
 * Builds, stores, reads and applies a smoothing matrix F for the np1 x np2 B-spline coefficients
 * of a sheet. F replaces a field by its least-squares fit on a grid coarser by h1 and h2, refined
 * back to the fine grid. Creation forms the coarse-to-fine matrix A, solves for its least-squares
 * inverse X and multiplies F = A X, which is kept dense (ityp 1) or as a thresholded lower
 * triangle (ityp 2). ityp decides which arrays of the record are filled, so writing, applying and
 * destroying check it before they touch them. Errors are written to lun and end the run.
 */
#include "geometry/bspline_filter.hpp"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {

namespace {

// Three runs of h ones convolve to 3 (h - 1) + 1 = 3 h - 2 values, so the largest factor sets the
// row length of the table.
constexpr int32_t max_weights = 3 * bspline_filter_hmax - 2;

// w_h(k) for every factor of the table: the threefold discrete convolution
// of h ones (the count of ways k - 1 splits into three parts below h), over
// h^2, rounded once to single precision.
struct RefinementWeights {
  // The first index is h itself, not its offset from the smallest factor. Rows below
  // bspline_filter_hmin and the tail of each shorter row stay zero.
  std::array<std::array<float, max_weights>, bspline_filter_hmax + 1> w{};
};

constexpr RefinementWeights make_refinement_weights() {
  RefinementWeights t;
  for (int32_t h = bspline_filter_hmin; h <= bspline_filter_hmax; ++h) {
    std::array<int32_t, max_weights> count{};
    // For h = 2 the eight triples give the counts 1, 3, 3, 1 and so the weights 0.25, 0.75, 0.75,
    // 0.25. The weights of one h add up to h^3 / h^2 = h, and those that meet in one fine
    // coefficient add up to 1, so a constant field stays constant under refinement.
    for (int32_t a = 0; a < h; ++a)
      for (int32_t b = 0; b < h; ++b)
        for (int32_t c = 0; c < h; ++c) ++count[a + b + c];
    for (int32_t k = 0; k < 3 * h - 2; ++k)
      t.w[h][k] = static_cast<float>(count[k]) / static_cast<float>(h * h);
  }
  return t;
}

constexpr RefinementWeights refinement_weights = make_refinement_weights();

// The tag goes out as a line of its own before the message. The results of the writes are dropped
// because the run ends here either way.
template <class... A>
[[noreturn]] void filter_stop(int32_t lun, std::string_view tag, const A&... message) {
  (void)rt::write_list(lun, tag);
  (void)rt::write_list(lun, message...);
  support::error_stop();
}

// Two lines of the message and a third that names the detail.
template <class... A>
[[noreturn]] void filter_stop_detail(int32_t lun, std::string_view tag, std::string_view message,
                                     const A&... detail) {
  (void)rt::write_list(lun, tag);
  (void)rt::write_list(lun, message);
  (void)rt::write_list(lun, detail...);
  support::error_stop();
}

// Leaves ityp, n and nval as they were, so the caller has to bring them in line with the emptied
// arrays.
void release_arrays(bspline_filter_2d& fmat) {
  fmat.f.deallocate();
  fmat.idx.deallocate();
  fmat.jdx.deallocate();
  fmat.val.deallocate();
}

// A filter file as an unformatted sequential file.
bool open_filter_file(int32_t unit, const std::string& name, rt::FileStatus status,
                      rt::Action action) {
  rt::OpenSpec open_spec;
  open_spec.file = name;
  open_spec.status = status;
  open_spec.form = rt::Form::Unformatted;
  open_spec.action = action;
  // A filter file written replaces the previous one only when the run completes.
  open_spec.replace_at_commit = action == rt::Action::Write;
  return rt::open_unit(unit, open_spec).ok();
}

// n is the order of the matrix, not a count of bytes or elements.
[[noreturn]] void allocation_stop(int32_t lun, std::string_view tag, int64_t n) {
  constexpr std::string_view line = "ERROR: Not able to allocate space for matrix, size = ";
  if (n <= std::numeric_limits<int32_t>::max())
    filter_stop(lun, tag, line, static_cast<int32_t>(n));
  filter_stop(lun, tag, line, n);
}

// The filter's least-squares factors: X = the first M rows of the solution of
// A X = I, compacted to leading dimension M. A is left as the rule gives it.
std::vector<float> least_squares_inverse(int32_t lun, std::string_view tag, int32_t h1, int32_t h2,
                                         int32_t np1, int32_t np2, int32_t N, int32_t M,
                                         std::vector<float>& a) {
  std::vector<float> b, work;
  try {
    a.assign(static_cast<size_t>(N) * M, 0.0f);
    b.assign(static_cast<size_t>(N) * N, 0.0f);
  } catch (const std::bad_alloc&) {
    allocation_stop(lun, tag, N);
  }
  // With the identity as right-hand side, each column of X is the coarse fit to a fine field that
  // is 1 at one coefficient and 0 elsewhere. b needs N rows although X has only M, because sgels
  // returns the solution in the array of the right-hand sides.
  for (int32_t i = 0; i < N; ++i) b[static_cast<size_t>(i) * N + i] = 1.0f;
  bspline_coarse_to_fine(h1, h2, np1, np2, a);

  // Workspace from a query: the minimum size forces the unblocked QR.
  const platform::BlasThreads threads(platform::system_threads(N));
  float query = 0;
  lapack_int info =
      LAPACKE_sgels_work(LAPACK_COL_MAJOR, 'N', N, M, N, a.data(), N, b.data(), N, &query, -1);
  if (info == 0) {
    try {
      // sgels needs at least M + N floats here. M does not exceed N once np1 and np2 are 3 or
      // more, so 2 N covers that minimum whatever the query returns.
      work.resize(static_cast<size_t>(std::max(query, 2.0f * static_cast<float>(N))));
    } catch (const std::bad_alloc&) {
      allocation_stop(lun, tag, N);
    }
    info = LAPACKE_sgels_work(LAPACK_COL_MAJOR, 'N', N, M, N, a.data(), N, b.data(), N, work.data(),
                              static_cast<lapack_int>(work.size()));
  }
  // A positive info means a zero on the diagonal of the triangular factor: A lacks full rank and
  // there is no solution. A negative one points to an invalid argument.
  if (info != 0)
    filter_stop(lun, tag, "ERROR: Bad output from Lapack routine 'sgels', info=", info);
  work = {};

  // The factorisation overwrote A; the rule rebuilds the same values.
  bspline_coarse_to_fine(h1, h2, np1, np2, a);
  // Moves the columns together, dropping rows M + 1 to N, which are not part of the solution. With
  // N = 12 and M = 9 column 1 moves from offset 12 to 9 and column 2 from 24 to 18. Going upwards
  // in j matters: a column's new place ends before the old place of the next one, so nothing
  // unread is overwritten.
  for (int32_t j = 1; j < N; ++j)
    std::copy(b.begin() + static_cast<ptrdiff_t>(j) * N,
              b.begin() + static_cast<ptrdiff_t>(j) * N + M,
              b.begin() + static_cast<ptrdiff_t>(j) * M);
  b.resize(static_cast<size_t>(M) * N);
  b.shrink_to_fit();
  return b;
}

}  // namespace

// An empty span means that h has no row in the table, and create_bspline_filter_2D uses this as
// its test of a requested factor. Weight w_h(k) is at index k - 1.
std::span<const float> bspline_refinement_weights(int32_t h) {
  if (h < bspline_filter_hmin || h > bspline_filter_hmax) return {};
  return {refinement_weights.w[h].data(), static_cast<size_t>(3 * h - 2)};
}

// For np of 3 or more this is the last coarse index j whose support, starting at fine coefficient
// h (j - 3) + 3, still begins within np. For np = 10 and h = 3 it gives 10 / 3 + 2 = 5: coarse 5
// starts at 9, while coarse 6 would start at 12.
int32_t bspline_coarse_count(int32_t np, int32_t h) {
  return (np + h - 3) / h + 2;
}

// A is stored column-major with N rows: column c is the coarse coefficient (j1, j2), row r the
// fine one (i1, i2), the first direction running fastest in both. Each entry is the product of the
// two one-dimensional weights. Both factors must be in the table and a must hold N x M1 x M2
// values, as neither is tested here.
void bspline_coarse_to_fine(int32_t h1, int32_t h2, int32_t np1, int32_t np2, std::span<float> a) {
  const std::span<const float> w1 = bspline_refinement_weights(h1);
  const std::span<const float> w2 = bspline_refinement_weights(h2);
  const int32_t M1 = bspline_coarse_count(np1, h1), M2 = bspline_coarse_count(np2, h2);
  const int64_t N = static_cast<int64_t>(np1) * np2;
  // The loops write only inside each column's support, so the rest has to be cleared, above all
  // when a still holds the factors left by sgels.
  std::fill(a.begin(), a.end(), 0.0f);
  for (int32_t j2 = 1; j2 <= M2; ++j2) {
    for (int32_t j1 = 1; j1 <= M1; ++j1) {
      const int64_t c = static_cast<int64_t>(j2 - 1) * M1 + j1;
      // fine coefficients h (j - 3) + 3 .. h j of each direction, clipped
      for (int32_t i2 = std::max(1, h2 * (j2 - 3) + 3); i2 <= std::min(np2, h2 * j2); ++i2) {
        // k2 counts from 1 at the unclipped start of the support. For h2 = 2, coarse j2 = 1 would
        // start at fine -1, so clipping leaves i2 = 1, 2 with k2 = 3, 4 and weights 0.75, 0.25;
        // coarse j2 = 2 adds w(1) = 0.25 at i2 = 1, which completes the sum of 1.
        const int32_t k2 = i2 - h2 * (j2 - 3) - 2;
        for (int32_t i1 = std::max(1, h1 * (j1 - 3) + 3); i1 <= std::min(np1, h1 * j1); ++i1) {
          const int32_t k1 = i1 - h1 * (j1 - 3) - 2;
          const int64_t r = static_cast<int64_t>(i2 - 1) * np1 + i1;
          a[static_cast<size_t>((c - 1) * N + (r - 1))] = w1[k1 - 1] * w2[k2 - 1];
        }
      }
    }
  }
}

void create_bspline_filter_2D(int32_t lun, int32_t h1, int32_t h2, int32_t np1, int32_t np2,
                              float threshold, bspline_filter_2d& fmat) {
  constexpr std::string_view tag = "[create_bspline_filter_2D]";
  for (int32_t h : {h1, h2})
    if (bspline_refinement_weights(h).empty())
      filter_stop(lun, tag, "ERROR: The requested filter is not implemented, hfac=", h);
  // A coarse grid needs at least three fine coefficients in each direction.
  if (np1 < 3 || np2 < 3)
    filter_stop(lun, tag, "ERROR: The sheet is too small for a filter, np1, np2 =", np1, np2);
  // The limit holds for the sparse form too and allows N up to 46340: a sheet of 215 x 215 (46225)
  // passes, one of 216 x 215 (46440) stops.
  const int64_t N64 = static_cast<int64_t>(np1) * np2;
  // nval = N^2 is a 4-byte integer of the filter file
  if (N64 * N64 > std::numeric_limits<int32_t>::max()) allocation_stop(lun, tag, N64);
  const int32_t N = static_cast<int32_t>(N64);
  const int32_t M = bspline_coarse_count(np1, h1) * bspline_coarse_count(np2, h2);

  release_arrays(fmat);
  std::vector<float> a;
  // a comes back holding the coarse-to-fine matrix again, ready for the product below.
  const std::vector<float> x = least_squares_inverse(lun, tag, h1, h2, np1, np2, N, M, a);

  // F = A X; dense F goes straight into the record
  std::vector<float> full;
  float* F = nullptr;
  try {
    // A negative threshold selects the dense form. Zero or more selects the sparse one, where F is
    // only a temporary, and a threshold of 0 drops just the exact zeros.
    if (threshold < 0) {
      fmat.f.allocate(N, N);
      F = fmat.f.data();
    } else {
      full.resize(static_cast<size_t>(N) * N);
      F = full.data();
    }
  } catch (const std::bad_alloc&) {
    allocation_stop(lun, tag, N);
  }
  {
    // F is the projection onto the fields that the coarse grid can represent, so such a field
    // passes unchanged. A projection by least squares is symmetric, apart from rounding, which is
    // why the sparse form can do with the lower triangle.
    const platform::BlasThreads threads(platform::system_threads(N));
    cblas_sgemm(CblasColMajor, CblasNoTrans, CblasNoTrans, N, N, M, 1.0f, a.data(), N, x.data(), M,
                0.0f, F, N);
  }

  fmat.n = N;
  if (threshold < 0) {
    fmat.ityp = 1;
    fmat.nval = N * N;
    return;
  }

  // sparse: the lower triangle above the threshold, column by column
  auto at = [&](int32_t r, int32_t c) { return F[static_cast<size_t>(c - 1) * N + (r - 1)]; };
  // The first pass only counts, so that the arrays get their exact size. The second pass has to
  // apply the same test in order to end at k = nval.
  int32_t nval = 0;
  for (int32_t c = 1; c <= N; ++c)
    for (int32_t r = c; r <= N; ++r)
      if (std::fabs(at(r, c)) > threshold) ++nval;
  try {
    fmat.idx.allocate(nval);
    fmat.jdx.allocate(nval);
    fmat.val.allocate(nval);
  } catch (const std::bad_alloc&) {
    allocation_stop(lun, tag, N);
  }
  int32_t k = 0;
  for (int32_t c = 1; c <= N; ++c) {
    for (int32_t r = c; r <= N; ++r) {
      const float v = at(r, c);
      if (!(std::fabs(v) > threshold)) continue;
      ++k;
      fmat.idx(k) = r;
      fmat.jdx(k) = c;
      // The apply loop adds each entry in both directions and so meets a diagonal entry twice: 0.6
      // is stored as 0.3 and counts as 0.3 + 0.3. The threshold is compared with the full value,
      // before the halving.
      fmat.val(k) = r == c ? v / 2.0f : v;
    }
  }
  fmat.ityp = 2;
  fmat.nval = nval;
}

void write_bspline_filter_2D(int32_t lun, int32_t unit, std::string_view file,
                             const bspline_filter_2d& fmat) {
  constexpr std::string_view tag = "[write_bspline_filter_2D]";
  if (fmat.ityp != 1 && fmat.ityp != 2) filter_stop(lun, tag, "ERROR: Unknown ityp: ", fmat.ityp);
  const std::string name(rt::trim_right(file));
  if (!open_filter_file(unit, name, rt::FileStatus::Replace, rt::Action::Write))
    filter_stop(lun, tag, "ERROR: Not able to open output file: ", name);

  // A file that is not complete is removed, so that no solver reads it.
  auto check = [&](const rt::IoStatus& st) {
    if (st.ok()) return;
    (void)rt::close_unit(unit, true);
    filter_stop_detail(lun, tag, "ERROR: Not able to write data to unit: " + std::to_string(unit),
                       "File: " + name);
  };
  // The reader expects this order: ityp, n and nval as a record each, then either one record per
  // column of f, or one record of index pairs and one of values.
  check(rt::write_unf(unit, fmat.ityp));
  check(rt::write_unf(unit, fmat.n));
  check(rt::write_unf(unit, fmat.nval));
  if (fmat.ityp == 1) {
    for (int32_t j = 1; j <= fmat.n; ++j)
      check(
          rt::write_unf(unit, std::span<const float>(&fmat.f(1, j), static_cast<size_t>(fmat.n))));
  } else {
    // Row and column alternate in a single record: idx(1), jdx(1), idx(2), jdx(2) and so on.
    std::vector<int32_t> pairs(static_cast<size_t>(2) * fmat.nval);
    for (int32_t k = 1; k <= fmat.nval; ++k) {
      pairs[2 * static_cast<size_t>(k - 1)] = fmat.idx(k);
      pairs[2 * static_cast<size_t>(k - 1) + 1] = fmat.jdx(k);
    }
    check(rt::write_unf(unit, pairs));
    check(rt::write_unf(unit, std::span<const float>(fmat.val.data(), fmat.val.size())));
  }
  if (!rt::close_unit(unit).ok())
    filter_stop(lun, tag, "ERROR: Not able to close output file: ", name);
}

void read_bspline_filter_2D(int32_t lun, int32_t unit, std::string_view file,
                            bspline_filter_2d& fmat) {
  constexpr std::string_view tag = "[read_bspline_filter_2D]";
  const std::string name(rt::trim_right(file));
  if (!open_filter_file(unit, name, rt::FileStatus::Old, rt::Action::Read))
    filter_stop(lun, tag, "ERROR: Not able to open input file: ", name);

  const std::string read_error = "ERROR: Not able to read data from file: " + name;
  auto check = [&](const rt::IoStatus& st) {
    if (st.ok()) return;
    (void)rt::close_unit(unit);
    filter_stop(lun, tag, read_error);
  };
  auto refuse = [&](const std::string& detail) {
    (void)rt::close_unit(unit);
    filter_stop_detail(lun, tag, read_error, detail);
  };

  release_arrays(fmat);
  int32_t ityp = 0, n = 0, nval = 0;
  check(rt::read_unf(unit, ityp));
  check(rt::read_unf(unit, n));
  check(rt::read_unf(unit, nval));
  if (ityp != 1 && ityp != 2) {
    (void)rt::close_unit(unit);
    filter_stop(lun, tag, "ERROR: Unknown ityp: ", ityp);
  }
  // The square is taken in 8 bytes because n comes from the file and may be too large for a 4-byte
  // product. It also hides the sign: n = -3 with nval = 9 would pass the dense check, hence the
  // separate test for a negative n.
  const int64_t nn = static_cast<int64_t>(n) * n;
  if (n < 0) refuse("n = " + std::to_string(n) + " is negative");
  if (ityp == 1 && nval != nn)
    refuse("nval = " + std::to_string(nval) + " is not n x n for n = " + std::to_string(n));
  // A lower triangle with its diagonal has n (n + 1) / 2 places, 10 for n = 4. The check comes
  // before the allocation, so nval cannot ask for more than that.
  if (ityp == 2 && (nval < 0 || nval > (nn + n) / 2))
    refuse("nval = " + std::to_string(nval) +
           " does not fit a lower triangle of n = " + std::to_string(n));

  try {
    if (ityp == 1) {
      fmat.f.allocate(n, n);
    } else {
      fmat.idx.allocate(nval);
      fmat.jdx.allocate(nval);
      fmat.val.allocate(nval);
    }
  } catch (const std::bad_alloc&) {
    (void)rt::close_unit(unit);
    allocation_stop(lun, tag, n);
  }

  if (ityp == 1) {
    for (int32_t j = 1; j <= n; ++j)
      check(rt::read_unf(unit, std::span<float>(&fmat.f(1, j), static_cast<size_t>(n))));
    for (const float v : fmat.f)
      if (!std::isfinite(v)) refuse("f holds a value that is not a finite number");
  } else {
    std::vector<int32_t> pairs(static_cast<size_t>(2) * nval);
    check(rt::read_unf(unit, pairs));
    check(rt::read_unf(unit, std::span<float>(fmat.val.data(), fmat.val.size())));
    // The apply loop uses idx and jdx as subscripts without a test of its own, so 1 <= jdx <= idx
    // <= n has to be established here.
    for (int32_t k = 1; k <= nval; ++k) {
      fmat.idx(k) = pairs[2 * static_cast<size_t>(k - 1)];
      fmat.jdx(k) = pairs[2 * static_cast<size_t>(k - 1) + 1];
      if (fmat.jdx(k) < 1 || fmat.jdx(k) > fmat.idx(k) || fmat.idx(k) > n)
        refuse("idx, jdx of entry " + std::to_string(k) + " lie outside the lower triangle");
      if (!std::isfinite(fmat.val(k)))
        refuse("val of entry " + std::to_string(k) + " is not a finite number");
    }
  }
  (void)rt::close_unit(unit);
  // The header values enter the record only after all the data has passed its checks.
  fmat.ityp = ityp;
  fmat.n = n;
  fmat.nval = nval;
}

void apply_bspline_filter_2D(int32_t lun, const bspline_filter_2d& fmat, int32_t ncoef,
                             std::span<float> field) {
  constexpr std::string_view tag = "[apply_bspline_filter_2D]";
  // A field longer than n is accepted, and only its first n values are filtered. The max keeps a
  // negative ncoef from turning into a huge unsigned size.
  if (ncoef != fmat.n || field.size() < static_cast<size_t>(std::max(ncoef, 0))) {
    (void)rt::write_list(lun, tag);
    (void)rt::write_list(lun, "ERROR: Size of filter does not match number of splines");
    (void)rt::write_list(
        lun, "Number of splines = ",
        static_cast<int32_t>(std::min<int64_t>(ncoef, static_cast<int64_t>(field.size()))));
    (void)rt::write_list(lun, "Size of filter    = ", fmat.n);
    support::error_stop();
  }
  if (fmat.ityp != 1 && fmat.ityp != 2) filter_stop(lun, tag, "ERROR: Unknown ityp: ", fmat.ityp);
  const int32_t n = fmat.n;
  std::vector<float> g;
  try {
    // The result needs its own array, since every output value depends on input values that an
    // update in place would already have changed.
    g.assign(static_cast<size_t>(n), 0.0f);
  } catch (const std::bad_alloc&) {
    (void)rt::write_list(lun, tag);
    (void)rt::write_list(lun, "ERROR: Not able to allocate space for field2");
    (void)rt::write_list(lun, "Requested size = ", n);
    support::error_stop();
  }
  if (fmat.ityp == 1) {
    // BLAS requires a leading dimension of at least 1, so an empty filter must not reach the call.
    if (n > 0) {
      const platform::BlasThreads threads(platform::system_threads(n));
      cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, fmat.f.data(), n, field.data(), 1, 0.0f,
                  g.data(), 1);
    }
  } else {
    // the halved diagonal is counted once in full
    for (int32_t k = 1; k <= fmat.nval; ++k) {
      // An entry below the diagonal also serves its mirror image: v at (3, 1) adds v field(1) to
      // g(3) and v field(3) to g(1).
      const int32_t i = fmat.idx(k), j = fmat.jdx(k);
      const float v = fmat.val(k);
      g[i - 1] += v * field[j - 1];
      g[j - 1] += v * field[i - 1];
    }
  }
  std::copy(g.begin(), g.end(), field.begin());
}

// A destroyed record has ityp 0, so destroying it a second time stops the run. Creating or reading
// into a record needs no destroy first, as both release the old arrays themselves.
void destroy_bspline_filter_2D(int32_t lun, bspline_filter_2d& fmat) {
  if (fmat.ityp != 1 && fmat.ityp != 2)
    filter_stop(lun, "[destroy_bspline_filter_2D]", "ERROR: Unknown ityp: ", fmat.ityp);
  fmat.ityp = 0;
  fmat.n = 0;
  fmat.nval = 0;
  release_arrays(fmat);
}

}  // namespace tavik::geometry
