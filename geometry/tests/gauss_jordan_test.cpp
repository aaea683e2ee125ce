#include "geometry/gauss_jordan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

using tavik::testing::CapturedUnit;
using tavik::testing::stop_status;
using tavik::testing::TempWorkdir;

constexpr float eps = std::numeric_limits<float>::epsilon();

// Column-major n x n from rows.
std::vector<float> from_rows(int n, std::initializer_list<float> rows) {
  std::vector<float> a(n * n);
  int k = 0;
  for (float v : rows) {
    a[(k / n) + n * (k % n)] = v;
    ++k;
  }
  return a;
}

// max |A * X - I| for column-major n x n.
float identity_residual(int n, const std::vector<float>& A, const std::vector<float>& X) {
  float worst = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0;
      for (int k = 0; k < n; ++k) s += double(A[i + n * k]) * X[k + n * j];
      worst = std::max(worst, float(std::fabs(s - (i == j))));
    }
  return worst;
}

TEST(GaussJordanSolve, InverseAndSolutionOfSmallMatrices) {
  struct Case {
    const char* what;
    int n;
    std::vector<float> A;
    std::vector<float> expected_inverse;  // empty: check A * inv = I only
  } cases[] = {
      {"identity", 3, from_rows(3, {1, 0, 0, 0, 1, 0, 0, 0, 1}),
       from_rows(3, {1, 0, 0, 0, 1, 0, 0, 0, 1})},
      // Closed-form inverse (adjugate / determinant 18).
      {"tridiagonal", 3, from_rows(3, {2, 1, 0, 1, 3, 1, 0, 1, 4}),
       from_rows(3, {11.f / 18, -4.f / 18, 1.f / 18, -4.f / 18, 8.f / 18, -2.f / 18, 1.f / 18,
                     -2.f / 18, 5.f / 18})},
      // Zero leading diagonal: needs the full pivoting.
      {"permutation", 3, from_rows(3, {0, 1, 0, 1, 0, 0, 0, 0, 2}),
       from_rows(3, {0, 1, 0, 1, 0, 0, 0, 0, 0.5f})},
      // All magnitudes tie: the last candidate in the scan is the pivot.
      {"equal magnitudes", 3, from_rows(3, {1, 1, 1, 1, -1, 1, 1, 1, -1}), {}},
      {"order one", 1, {4.0f}, {0.25f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> inv = c.A;
    // B = 2 * identity: the solutions are twice the inverse.
    std::vector<float> B(c.n * c.n, 0.0f);
    for (int i = 0; i < c.n; ++i) B[i + c.n * i] = 2.0f;
    gauss_jordan_solve(inv.data(), c.n, c.n, B.data(), c.n);
    EXPECT_LE(identity_residual(c.n, c.A, inv), 8 * eps);
    for (size_t k = 0; k < inv.size(); ++k) {
      EXPECT_NEAR(B[k], 2 * inv[k], 8 * eps);
      if (!c.expected_inverse.empty()) {
        EXPECT_NEAR(inv[k], c.expected_inverse[k], 4 * eps);
      }
    }
  }
}

// A leading dimension larger than n: the rows beyond n are left alone.
TEST(GaussJordanSolve, HonoursLeadingDimension) {
  const int n = 2, np = 4;
  std::vector<float> A(np * n, 99.0f), B(np * 1, 99.0f);
  A[0] = 4, A[1] = 1, A[np] = 2, A[np + 1] = 3;  // [[4, 2], [1, 3]]
  B[0] = 8, B[1] = 7;                            // solution (1, 2)
  gauss_jordan_solve(A.data(), n, np, B.data(), 1);
  EXPECT_NEAR(B[0], 1.0f, 4 * eps);
  EXPECT_NEAR(B[1], 2.0f, 4 * eps);
  EXPECT_EQ(A[2], 99.0f);
  EXPECT_EQ(B[2], 99.0f);
}

// Larger than the 50 columns of a fixed work area: a diagonally dominant
// matrix of order 60 still inverts.
TEST(GaussJordanSolve, OrderAboveFiftyInverts) {
  const int n = 60;
  std::vector<float> A(n * n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) A[i + n * j] = i == j ? 4.0f : 1.0f / float(1 + i + 2 * j);
  std::vector<float> inv = A, B(n * n, 0.0f);
  gauss_jordan_solve(inv.data(), n, n, B.data(), n);
  EXPECT_LE(identity_residual(n, A, inv), 64 * eps);
}

TEST(GaussJordanSolve, SingularMatrixStopsWithDebugLogMessage) {
  const TempWorkdir wd("geometry");
  const auto& dir = wd.dir();
  CapturedUnit debug_log(123, dir / "debug.log");
  CapturedUnit listing(6, dir / "run.lis");
  std::vector<float> A = from_rows(3, {1, 2, 3, 0, 0, 0, 4, 5, 6}), B(9, 0.0f);
  EXPECT_EQ(stop_status([&] { gauss_jordan_solve(A.data(), 3, 3, B.data(), 3); }), 2);
  const auto lines = debug_log.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], " Singular matrix, A(I,I) = 0");
  EXPECT_EQ(listing.lines(), std::vector<std::string>{
                                 " ERROR: Error detected in gauss_jordan_solve: Singular matrix, "
                                 "A(I,I) = 0"});
  std::string singular;
  A = from_rows(3, {1, 2, 3, 0, 0, 0, 4, 5, 6});
  EXPECT_FALSE(gauss_jordan_try(A.data(), 3, 3, B.data(), 3, singular));
  EXPECT_EQ(singular, "Singular matrix, A(I,I) = 0");
}

}  // namespace
}  // namespace tavik::geometry
