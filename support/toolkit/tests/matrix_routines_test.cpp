// The toolkit's single-precision matrix routines against independent truths:
// LAPACK's sgetrf for the pivot order, A A^-1 = I, the determinant's
// product rule and the hand-worked cases of the routines' contracts.

#include "support/toolkit/matrix_routines.hpp"

#include <gtest/gtest.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

namespace tavik::support {
namespace {

// The gap between 1 and the next float; the tolerances below are multiples of it, scaled by the
// matrix order.
constexpr float eps = std::numeric_limits<float>::epsilon();

// The generator is passed by reference, so successive calls give different matrices while the
// fixed seeds in the tests keep the sequence repeatable.
std::vector<float> random_matrix(int32_t n, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  std::vector<float> a(static_cast<size_t>(n) * n);
  for (float& v : a) v = u(rng);
  return a;
}

// sgetrf's interchanges as the row held at each position.
std::vector<int32_t> lapack_row_order(std::vector<float> a, int32_t n) {
  // sgetrf overwrites its matrix, which is why it is taken by value.
  std::vector<lapack_int> ipiv(n);
  EXPECT_EQ(LAPACKE_sgetrf(LAPACK_COL_MAJOR, n, n, a.data(), n, ipiv.data()), 0);
  std::vector<int32_t> row(n);
  for (int32_t k = 0; k < n; ++k) row[k] = k + 1;
  // ipiv[k] names the row exchanged with row k at step k, counted from 1, so the swaps must be
  // applied in order. For (2, 3, 3) the rows go from 1, 2, 3 to 2, 1, 3 and then to 2, 3, 1.
  // MXLUDC returns this final order directly.
  for (int32_t k = 0; k < n; ++k) std::swap(row[k], row[ipiv[k] - 1]);
  return row;
}

TEST(MatrixRoutines, PivotOrderIsLapacksOnMatricesWithDistinctColumnMaxima) {
  std::mt19937 rng(7302);
  for (int32_t n : {2, 3, 4, 6, 9, 16}) {
    for (int trial = 0; trial < 5; ++trial) {
      SCOPED_TRACE(::testing::Message() << "n = " << n << ", trial " << trial);
      const std::vector<float> a = random_matrix(n, rng);
      // MXLUDC factors in place, so it gets a copy and LAPACK sees the same untouched matrix.
      std::vector<float> f = a;
      std::vector<int32_t> ipiv(n);
      int32_t ierr = 1;
      MXLUDC(f.data(), ipiv.data(), n, ierr);
      ASSERT_EQ(ierr, 0);
      EXPECT_EQ(ipiv, lapack_row_order(a, n));
    }
  }
}

TEST(MatrixRoutines, InverseTimesMatrixIsTheUnitMatrix) {
  std::mt19937 rng(11);
  for (int32_t n : {1, 2, 4, 7, 12}) {
    SCOPED_TRACE(::testing::Message() << "n = " << n);
    std::vector<float> a = random_matrix(n, rng);
    for (int32_t k = 0; k < n; ++k) a[k + k * n] += 2.0f;  // keep it well conditioned
    // MXINVS is given n (n + 2) words of work space, 8 for n = 2.
    std::vector<float> ainv(a.size()), w(static_cast<size_t>(n) * (n + 2)), prod(a.size());
    std::vector<int32_t> ipiv(n);
    int32_t ierr = 1;
    MXINVS(a.data(), n, ainv.data(), w.data(), ipiv.data(), ierr);
    ASSERT_EQ(ierr, 0);
    // The product uses A after the inversion, so the check also depends on MXINVS leaving its
    // input unchanged.
    MXMULT(a.data(), ainv.data(), prod.data(), n, n, n);
    // Entries of A and A^-1 are O(1): each product entry carries a few n eps.
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(prod[i + j * n], i == j ? 1.0f : 0.0f, 8 * n * eps) << i << "," << j;
  }
}

TEST(MatrixRoutines, DeterminantOfAProductIsTheProductOfDeterminants) {
  std::mt19937 rng(5);
  for (int32_t n : {2, 3, 5, 8}) {
    SCOPED_TRACE(::testing::Message() << "n = " << n);
    const std::vector<float> a = random_matrix(n, rng), b = random_matrix(n, rng);
    std::vector<float> ab(a.size()), w(a.size());
    std::vector<int32_t> ipiv(n);
    MXMULT(a.data(), b.data(), ab.data(), n, n, n);
    float da = 0, db = 0, dab = 0;
    MXDETM(a.data(), n, w.data(), ipiv.data(), da);
    MXDETM(b.data(), n, w.data(), ipiv.data(), db);
    MXDETM(ab.data(), n, w.data(), ipiv.data(), dab);
    // Each determinant carries about n^2 eps of relative rounding.
    EXPECT_NEAR(dab, da * db, 4 * n * n * eps * std::fabs(da * db));
    // MXDETM hands the pivots back in natural order, whatever interchanges the elimination made.
    for (int32_t k = 0; k < n; ++k) EXPECT_EQ(ipiv[k], k + 1);
  }
}

TEST(MatrixRoutines, PermutationAndTieCases) {
  // ((0, 1), (1, 0)): row 2 is chosen for column 1; determinant -1.
  const float swap[4] = {0, 1, 1, 0};
  float f[4];
  int32_t ipiv[2], ierr = 1;
  MXCOPY(swap, f, 2, 2);
  MXLUDC(f, ipiv, 2, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(ipiv[0], 2);
  EXPECT_EQ(ipiv[1], 1);
  // The solution comes out in pivot order: X = (3, 4) stands for x = (4, 3).
  const float b[2] = {3, 4};
  float x[2] = {0, 0};
  // The equations say x2 = 3 and x1 = 4. Row 2 was taken first, so its value 3 comes first in X.
  MXLUSL(f, ipiv, 2, x, b, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(x[0], 3.0f);
  EXPECT_EQ(x[1], 4.0f);
  // ipiv[0] is 2, so the first unknown is found at the second place of X. A swap of two rows is
  // its own inverse, so this case cannot tell the pivot order from its inverse.
  EXPECT_EQ(x[ipiv[0] - 1], 4.0f);
  float det = 0, w[4];
  // ipiv goes in as (2, 1) and comes back as (1, 2), so after this call it no longer describes the
  // factors in f.
  MXDETM(swap, 2, w, ipiv, det);
  EXPECT_EQ(det, -1.0f);
  EXPECT_EQ(ipiv[0], 1);
  EXPECT_EQ(ipiv[1], 2);

  // Equal largest magnitudes in a column: the earlier position is kept.
  float tie[9] = {1, -2, 2, 1, 1, 1, 1, 3, 5};  // column 1 = (1, -2, 2)
  int32_t p3[3];
  MXLUDC(tie, p3, 3, ierr);
  EXPECT_EQ(ierr, 0);
  // Rows 2 and 3 both have magnitude 2 in column 1. A comparison that also accepted equal values
  // would give 3.
  EXPECT_EQ(p3[0], 2);
}

TEST(MatrixRoutines, FailuresLeaveTheirOutputsAsTheContractSays) {
  int32_t ierr = 0, ipiv[2];
  float a[4] = {1, 2, 0, 0};  // a zero column: singular
  // The nines are a marker: a singular matrix must be found without anything being written to the
  // inverse.
  float ainv[4] = {9, 9, 9, 9}, w[8];
  MXINVS(a, 2, ainv, w, ipiv, ierr);
  EXPECT_EQ(ierr, -2);
  for (float v : ainv) EXPECT_EQ(v, 9.0f);
  // Starting from 5 proves that the zero is set by MXDETM: singularity is reported through the
  // value, as there is no status argument.
  float det = 5;
  MXDETM(a, 2, w, ipiv, det);
  EXPECT_EQ(det, 0.0f);
  // An order of 0 is a bad argument and gives -1, distinct from the -2 of a singular matrix.
  MXLUDC(a, ipiv, 0, ierr);
  EXPECT_EQ(ierr, -1);
  float x[1];
  MXLUSL(a, ipiv, 0, x, a, ierr);
  EXPECT_EQ(ierr, -1);
}

TEST(MatrixRoutines, BlockPlacementRefusesABlockOutsideTheMatrix) {
  const float block[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  struct Case {
    int32_t i0, j0, ierr;
  };
  // A block of 3 in a matrix of 6 fits up to corner 6 - 3 + 1 = 4; corner 5 would reach row or
  // column 7. Corners count from 1, so 0 is outside too.
  for (const Case c : {Case{4, 4, 0}, Case{1, 1, 0}, Case{5, 4, -1}, Case{4, 5, -1}, Case{0, 1, -1},
                       Case{1, 0, -1}, Case{-2, 3, -1}}) {
    SCOPED_TRACE(::testing::Message() << "corner (" << c.i0 << ", " << c.j0 << ")");
    float b[36];
    // No entry of the block is -1, so every place left unwritten can be recognised.
    std::fill(std::begin(b), std::end(b), -1.0f);
    int32_t ierr = 7;
    MXPUTB(block, 3, 3, 6, 6, c.i0, c.j0, b, ierr);
    EXPECT_EQ(ierr, c.ierr);
    for (int32_t j = 1; j <= 6; ++j)
      for (int32_t i = 1; i <= 6; ++i) {
        // For a refused corner this is false everywhere, so the whole matrix must be untouched,
        // including the part where the block would have fitted.
        const bool inside = c.ierr == 0 && i >= c.i0 && i < c.i0 + 3 && j >= c.j0 && j < c.j0 + 3;
        // Both arrays are stored by columns. With corner (4, 4), entry (5, 6) takes block[1 + 2 *
        // 3], which is 8.
        const float want = inside ? block[(i - c.i0) + (j - c.j0) * 3] : -1.0f;
        EXPECT_EQ(b[(i - 1) + (j - 1) * 6], want) << i << "," << j;
      }
  }
}

TEST(MatrixRoutines, DegenerateShapes) {
  float c[6] = {7, 7, 7, 7, 7, 7};
  // C++ has no arrays of length zero, so each factor has one element, which must not enter the
  // product.
  const float a[1] = {1}, b[1] = {1};
  MXMULT(a, b, c, 2, 0, 3);  // no inner dimension: C = 0
  for (float v : c) EXPECT_EQ(v, 0.0f);
  float u[6];
  MXUNIT(u, 2, 3);
  // Stored by columns, the 2 x 3 unit matrix is (1, 0), (0, 1), (0, 0).
  EXPECT_EQ(std::vector<float>(u, u + 6), (std::vector<float>{1, 0, 0, 1, 0, 0}));
  int32_t iarr[3] = {1, 2, 3};
  // A count of 0 must leave the array as it is.
  MXFILL(0, 9, iarr);
  EXPECT_EQ(iarr[0], 1);
  MXFILL(3, 9, iarr);
  EXPECT_EQ(iarr[2], 9);
}

}  // namespace
}  // namespace tavik::support
