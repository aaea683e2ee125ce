// Free-surface B-spline filters: the refinement weights against the threefold
// convolution, the filter against the identities of an orthogonal projection
// onto the coarse splines, the filter file's records, and the error stops.
#include "geometry/bspline_filter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::CapturedUnit;
using tavik::testing::stop_status;
using tavik::testing::TempWorkdir;

constexpr float eps = std::numeric_limits<float>::epsilon();
constexpr int32_t lun = 42;

// The discrete convolution of two sequences.
std::vector<double> convolve(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> c(a.size() + b.size() - 1, 0.0);
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) c[i + j] += a[i] * b[j];
  return c;
}

TEST(BsplineFilterWeights, ThreefoldConvolutionOfOnesOverHSquared) {
  for (int32_t h = bspline_filter_hmin; h <= bspline_filter_hmax; ++h) {
    SCOPED_TRACE("h = " + std::to_string(h));
    const std::vector<double> ones(static_cast<size_t>(h), 1.0);
    const std::vector<double> expect = convolve(convolve(ones, ones), ones);
    const std::span<const float> w = bspline_refinement_weights(h);
    ASSERT_EQ(w.size(), expect.size());
    double sum = 0;
    for (size_t k = 0; k < w.size(); ++k) {
      // each weight is the nearest float of an integer over h^2
      EXPECT_EQ(w[k], static_cast<float>(expect[k] / (h * h)));
      EXPECT_EQ(w[k], w[w.size() - 1 - k]);
      sum += w[k];
    }
    EXPECT_NEAR(sum, h, 4 * eps * h);
  }
  EXPECT_TRUE(bspline_refinement_weights(1).empty());
  EXPECT_TRUE(bspline_refinement_weights(11).empty());
}

TEST(BsplineFilterWeights, CoarseToFineOnFiveByFour) {
  // h = 2 on 5 x 4: M1 = 4, M2 = 3
  EXPECT_EQ(bspline_coarse_count(5, 2), 4);
  EXPECT_EQ(bspline_coarse_count(4, 2), 3);
  const int32_t N = 20, M = 12;
  std::vector<float> a(static_cast<size_t>(N) * M);
  bspline_coarse_to_fine(2, 2, 5, 4, a);
  auto A = [&](int32_t i1, int32_t i2, int32_t j1, int32_t j2) {
    return a[static_cast<size_t>((j2 - 1) * 4 + j1 - 1) * N + (i2 - 1) * 5 + i1 - 1];
  };
  // Coarse function 1 of the first direction: 3/4 and 1/4 on fine 1 and 2,
  // times the second direction's weight (coarse 2 covers fine 1 .. 4 with
  // k2 = i2: 1/4, 3/4, 3/4, 1/4).
  const float w2[4] = {0.25f, 0.75f, 0.75f, 0.25f};
  for (int32_t i2 = 1; i2 <= 4; ++i2) {
    EXPECT_EQ(A(1, i2, 1, 2), 0.75f * w2[i2 - 1]);
    EXPECT_EQ(A(2, i2, 1, 2), 0.25f * w2[i2 - 1]);
    for (int32_t i1 = 3; i1 <= 5; ++i1) EXPECT_EQ(A(i1, i2, 1, 2), 0.0f);
  }
  // A coarse function whose support lies inside the sheet: its weights sum
  // to h1 h2 = 4.
  float interior = 0;
  for (int32_t i2 = 1; i2 <= 4; ++i2)
    for (int32_t i1 = 1; i1 <= 5; ++i1) interior += A(i1, i2, 2, 2);
  EXPECT_NEAR(interior, 4.0f, 8 * eps);
}

// Dense product of column-major n x n matrices in double.
std::vector<double> product(const float* a, const float* b, int32_t n, int32_t m) {
  std::vector<double> c(static_cast<size_t>(n) * m, 0.0);
  for (int32_t j = 0; j < m; ++j)
    for (int32_t k = 0; k < n; ++k) {
      const double bkj = b[static_cast<size_t>(j) * n + k];
      for (int32_t i = 0; i < n; ++i)
        c[static_cast<size_t>(j) * n + i] += a[static_cast<size_t>(k) * n + i] * bkj;
    }
  return c;
}

struct FilterCase {
  int32_t h1, h2, np1, np2;
};

TEST(BsplineFilter, IsTheOrthogonalProjectionOntoCoarseSplines) {
  const FilterCase cases[] = {
      {2, 2, 5, 4}, {3, 2, 12, 9}, {2, 4, 9, 13}, {10, 10, 12, 14}, {2, 2, 3, 3}};
  TempWorkdir wd("bspline_filter");
  for (const FilterCase& c : cases) {
    SCOPED_TRACE("h1 " + std::to_string(c.h1) + " h2 " + std::to_string(c.h2) + " on " +
                 std::to_string(c.np1) + " x " + std::to_string(c.np2));
    bspline_filter_2d fmat;
    create_bspline_filter_2D(lun, c.h1, c.h2, c.np1, c.np2, -0.001f, fmat);
    const int32_t N = c.np1 * c.np2;
    const int32_t M = bspline_coarse_count(c.np1, c.h1) * bspline_coarse_count(c.np2, c.h2);
    ASSERT_EQ(fmat.ityp, 1);
    ASSERT_EQ(fmat.n, N);
    ASSERT_EQ(fmat.nval, N * N);
    const float* F = fmat.f.data();
    // Single-precision least squares of a well-conditioned refinement: a few
    // hundred epsilons on entries of size one.
    const double tol = 300 * eps;
    double trace = 0;
    for (int32_t i = 0; i < N; ++i) trace += F[static_cast<size_t>(i) * N + i];
    EXPECT_NEAR(trace, M, tol * N);  // the rank of the coarse spline space
    const std::vector<double> FF = product(F, F, N, N);
    for (int32_t j = 0; j < N; ++j)
      for (int32_t i = 0; i < N; ++i) {
        const size_t ij = static_cast<size_t>(j) * N + i, ji = static_cast<size_t>(i) * N + j;
        ASSERT_NEAR(F[ij], F[ji], tol) << i << "," << j;
        ASSERT_NEAR(FF[ij], F[ij], tol) << i << "," << j;
      }
    // F A = A: a field made of coarse splines passes unchanged
    std::vector<float> a(static_cast<size_t>(N) * M);
    bspline_coarse_to_fine(c.h1, c.h2, c.np1, c.np2, a);
    for (int32_t col = 0; col < M; ++col) {
      std::vector<float> field(a.begin() + static_cast<ptrdiff_t>(col) * N,
                               a.begin() + static_cast<ptrdiff_t>(col + 1) * N);
      apply_bspline_filter_2D(lun, fmat, N, field);
      for (int32_t i = 0; i < N; ++i)
        ASSERT_NEAR(field[i], a[static_cast<size_t>(col) * N + i], tol);
    }
  }
}

template <class T, int R>
std::vector<T> values(const rt::FArray<T, R>& a) {
  return std::vector<T>(a.begin(), a.end());
}

// Counts the unformatted records of a file.
int count_records(const std::string& name) {
  rt::OpenSpec spec;
  spec.file = name;
  spec.status = rt::FileStatus::Old;
  spec.form = rt::Form::Unformatted;
  EXPECT_TRUE(rt::open_unit(77, spec).ok());
  int n = 0;
  std::vector<std::byte> bytes;
  while (rt::read_binary_record(77, bytes).ok()) ++n;
  (void)rt::close_unit(77);
  return n;
}

TEST(BsplineFilter, FileRoundTripAndSparseStorage) {
  TempWorkdir wd("bspline_filter");
  bspline_filter_2d dense, sparse, back;
  create_bspline_filter_2D(lun, 2, 3, 7, 8, -0.001f, dense);
  create_bspline_filter_2D(lun, 2, 3, 7, 8, 0.0f, sparse);
  const int32_t N = 56;
  ASSERT_EQ(sparse.ityp, 2);
  ASSERT_EQ(sparse.n, N);
  for (int32_t k = 1; k <= sparse.nval; ++k) {
    ASSERT_GE(sparse.idx(k), sparse.jdx(k));  // lower triangle only
    const float d = dense.f(sparse.idx(k), sparse.jdx(k));
    EXPECT_EQ(sparse.val(k), sparse.idx(k) == sparse.jdx(k) ? d / 2 : d);
  }

  write_bspline_filter_2D(lun, 80, "dense.jou05   ", dense);
  write_bspline_filter_2D(lun, 80, "sparse.jou06", sparse);
  EXPECT_EQ(count_records("dense.jou05"), 3 + N);
  EXPECT_EQ(count_records("sparse.jou06"), 5);

  read_bspline_filter_2D(lun, 81, "dense.jou05", back);
  EXPECT_EQ(back.ityp, 1);
  EXPECT_EQ(back.nval, N * N);
  EXPECT_EQ(values(back.f), values(dense.f));
  read_bspline_filter_2D(lun, 81, "sparse.jou06", back);  // the record is filled again
  EXPECT_EQ(back.ityp, 2);
  EXPECT_FALSE(back.f.allocated());
  EXPECT_EQ(values(back.idx), values(sparse.idx));
  EXPECT_EQ(values(back.jdx), values(sparse.jdx));
  EXPECT_EQ(values(back.val), values(sparse.val));

  // Sparse and dense filters give the same field, to rounding of the sums.
  std::vector<float> f1(N), f2;
  for (int32_t i = 0; i < N; ++i) f1[i] = std::sin(0.7f * i) + 0.01f * i;
  f2 = f1;
  apply_bspline_filter_2D(lun, dense, N, f1);
  apply_bspline_filter_2D(lun, back, N, f2);
  for (int32_t i = 0; i < N; ++i) EXPECT_NEAR(f1[i], f2[i], 32 * eps);

  destroy_bspline_filter_2D(lun, back);
  EXPECT_EQ(back.ityp, 0);
  EXPECT_EQ(back.n, 0);
  EXPECT_EQ(back.nval, 0);
  EXPECT_FALSE(back.val.allocated());
}

// Above a positive threshold the sparse form holds exactly the dense
// entries larger than it (the lower triangle, the diagonal halved) and no
// other; its product then differs from the dense one by no more than the
// dropped entries can carry: |F_s x - F x|_i <= sum of |F_ij x_j| dropped
// (and the rounding asymmetry of the mirrored entries).
TEST(BsplineFilter, SparseFormKeepsTheEntriesAboveItsThreshold) {
  TempWorkdir wd("bspline_filter");
  const float threshold = 2.0e-3f;
  bspline_filter_2d dense, sparse;
  create_bspline_filter_2D(lun, 2, 2, 11, 9, -1.0f, dense);
  create_bspline_filter_2D(lun, 2, 2, 11, 9, threshold, sparse);
  const int32_t N = 99;
  ASSERT_EQ(sparse.ityp, 2);
  std::vector<int> kept(static_cast<size_t>(N) * N, 0);
  for (int32_t k = 1; k <= sparse.nval; ++k) {
    const int32_t r = sparse.idx(k), c = sparse.jdx(k);
    ASSERT_GE(r, c);
    const float d = dense.f(r, c);
    EXPECT_EQ(sparse.val(k), r == c ? d / 2 : d);
    kept[static_cast<size_t>(c - 1) * N + (r - 1)] = 1;
  }
  int32_t dropped = 0;
  for (int32_t c = 1; c <= N; ++c)
    for (int32_t r = c; r <= N; ++r) {
      const bool above = std::fabs(dense.f(r, c)) > threshold;
      EXPECT_EQ(kept[static_cast<size_t>(c - 1) * N + (r - 1)] == 1, above) << r << "," << c;
      dropped += above ? 0 : 1;
    }
  EXPECT_GT(dropped, 0);  // the threshold does cut entries of this filter

  std::vector<float> x(N), ys, yd;
  for (int32_t i = 0; i < N; ++i) x[i] = std::cos(0.3f * i) + 0.5f;
  ys = yd = x;
  apply_bspline_filter_2D(lun, dense, N, yd);
  apply_bspline_filter_2D(lun, sparse, N, ys);
  for (int32_t r = 1; r <= N; ++r) {
    double bound = 0;
    for (int32_t c = 1; c <= N; ++c) {
      const float lower =
          r >= c ? dense.f(r, c) : dense.f(c, r);  // the entry the sparse form mirrors
      // A kept entry above the diagonal differs from its mirror by rounding only.
      bound += std::fabs(x[c - 1]) *
               (std::fabs(lower) > threshold ? std::fabs(dense.f(r, c) - lower) : std::fabs(lower));
    }
    EXPECT_LE(std::fabs(ys[r - 1] - yd[r - 1]), bound + 32 * eps) << "row " << r;
  }
}

// A filter file written record by record.
template <class... R>
void write_filter_file(const std::string& name, const R&... records) {
  rt::OpenSpec spec;
  spec.file = name;
  spec.status = rt::FileStatus::Replace;
  spec.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(78, spec).ok());
  const bool written = (rt::write_unf(78, records).ok() && ...);
  ASSERT_TRUE(written);
  ASSERT_TRUE(rt::close_unit(78).ok());
}

TEST(BsplineFilter, ErrorStops) {
  TempWorkdir wd("bspline_filter");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  write_filter_file("bad_ityp", 3, 2, 4);
  write_filter_file("bad_nval", 1, 2, 3, std::vector<float>{1, 0}, std::vector<float>{0, 1});
  write_filter_file("short", 1, 2, 4, std::vector<float>{1, 0}, std::vector<float>{0});
  write_filter_file("nan", 1, 2, 4, std::vector<float>{1, 0}, std::vector<float>{nan, 1});
  write_filter_file("upper", 2, 2, 1, std::vector<int32_t>{1, 2}, std::vector<float>{0.5f});
  bspline_filter_2d fmat, none;
  create_bspline_filter_2D(lun, 2, 2, 5, 4, -1.0f, fmat);
  std::vector<float> field(19, 0.0f);
  struct Case {
    const char* what;
    std::function<void()> call;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"factor 1",
       [&] { create_bspline_filter_2D(lun, 1, 2, 5, 4, -1, none); },
       {"[create_bspline_filter_2D]",
        "ERROR: The requested filter is not implemented, hfac=           1"}},
      {"factor 11, first direction first",
       [&] { create_bspline_filter_2D(lun, 11, 1, 5, 4, -1, none); },
       {"ERROR: The requested filter is not implemented, hfac=          11"}},
      {"a sheet without interior coefficients",
       [&] { create_bspline_filter_2D(lun, 2, 2, 2, 5, -1, none); },
       {"ERROR: The sheet is too small for a filter"}},
      {"n x n beyond a 4-byte count",
       [&] { create_bspline_filter_2D(lun, 2, 2, 216, 216, -1, none); },
       {"ERROR: Not able to allocate space for matrix, size =        46656"}},
      {"second factor",
       [&] { create_bspline_filter_2D(lun, 2, 11, 5, 4, -1, none); },
       {"hfac=          11"}},
      {"field size",
       [&] { apply_bspline_filter_2D(lun, fmat, 19, field); },
       {"[apply_bspline_filter_2D]", "ERROR: Size of filter does not match number of splines",
        "Number of splines =           19", "Size of filter    =           20"}},
      {"write unknown ityp",
       [&] { write_bspline_filter_2D(lun, 80, "x", none); },
       {"[write_bspline_filter_2D]", "ERROR: Unknown ityp:            0"}},
      {"write to a missing folder",
       [&] { write_bspline_filter_2D(lun, 80, "no/such/dir/f", fmat); },
       {"ERROR: Not able to open output file: no/such/dir/f"}},
      {"missing file",
       [&] { read_bspline_filter_2D(lun, 81, "absent", none); },
       {"[read_bspline_filter_2D]", "ERROR: Not able to open input file: absent"}},
      {"unknown ityp",
       [&] { read_bspline_filter_2D(lun, 81, "bad_ityp", none); },
       {"ERROR: Unknown ityp:            3"}},
      {"nval not n x n",
       [&] { read_bspline_filter_2D(lun, 81, "bad_nval", none); },
       {"ERROR: Not able to read data from file: bad_nval", "nval = 3 is not n x n for n = 2"}},
      {"short column",
       [&] { read_bspline_filter_2D(lun, 81, "short", none); },
       {"ERROR: Not able to read data from file: short"}},
      {"not finite",
       [&] { read_bspline_filter_2D(lun, 81, "nan", none); },
       {"f holds a value that is not a finite number"}},
      {"upper triangle",
       [&] { read_bspline_filter_2D(lun, 81, "upper", none); },
       {"lie outside the lower triangle"}},
      {"destroy twice",
       [&] { destroy_bspline_filter_2D(lun, none); },
       {"[destroy_bspline_filter_2D]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CapturedUnit listing(lun, "listing.txt");
    EXPECT_EQ(stop_status(c.call), support::error_stop_status);
    const std::vector<std::string> lines = listing.lines();
    for (const std::string& l : c.lines) EXPECT_TRUE(any_line_has(lines, l)) << l;
  }
}

}  // namespace
}  // namespace tavik::geometry
