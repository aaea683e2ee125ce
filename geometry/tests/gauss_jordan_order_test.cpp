// The Gauss-Jordan solver searches and eliminates column by column; the
// textbook form does both row by row. The two must choose the same pivots
// (ties included) and give the same inverse and solutions, bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "geometry/gauss_jordan.hpp"

namespace tavik::geometry {
namespace {

// Gauss-Jordan elimination with full pivoting, row by row, the last of
// equal candidates in row-major order as pivot.
void textbook_inverse(std::vector<float>& A, int32_t n, std::vector<float>& B, int32_t m) {
  auto a = [&](int32_t i, int32_t j) -> float& {
    return A[static_cast<size_t>((i - 1) + (j - 1) * n)];
  };
  auto b = [&](int32_t i, int32_t j) -> float& {
    return B[static_cast<size_t>((i - 1) + (j - 1) * n)];
  };
  std::vector<int32_t> ipiv(static_cast<size_t>(n) + 1, 0), indxr(ipiv), indxc(ipiv);
  int32_t irow = 1, icol = 1;
  for (int32_t i = 1; i <= n; ++i) {
    float big = 0.0f;
    for (int32_t j = 1; j <= n; ++j) {
      if (ipiv[j] == 1) continue;
      for (int32_t k = 1; k <= n; ++k)
        if (ipiv[k] == 0 && std::fabs(a(j, k)) >= big) big = std::fabs(a(j, k)), irow = j, icol = k;
    }
    ++ipiv[icol];
    if (irow != icol) {
      for (int32_t l = 1; l <= n; ++l) std::swap(a(irow, l), a(icol, l));
      for (int32_t l = 1; l <= m; ++l) std::swap(b(irow, l), b(icol, l));
    }
    indxr[i] = irow, indxc[i] = icol;
    const float pivinv = 1.0f / a(icol, icol);
    a(icol, icol) = 1.0f;
    for (int32_t l = 1; l <= n; ++l) a(icol, l) *= pivinv;
    for (int32_t l = 1; l <= m; ++l) b(icol, l) *= pivinv;
    for (int32_t ll = 1; ll <= n; ++ll) {
      if (ll == icol) continue;
      const float dum = a(ll, icol);
      a(ll, icol) = 0.0f;
      for (int32_t l = 1; l <= n; ++l) a(ll, l) -= a(icol, l) * dum;
      for (int32_t l = 1; l <= m; ++l) b(ll, l) -= b(icol, l) * dum;
    }
  }
  for (int32_t l = n; l >= 1; --l)
    if (indxr[l] != indxc[l])
      for (int32_t k = 1; k <= n; ++k) std::swap(a(k, indxr[l]), a(k, indxc[l]));
}

TEST(GaussJordanOrder, SameResultsAsTheRowByRowForm) {
  // A pseudo-random system of the motion equations' size, one whose entries
  // tie in magnitude in places (small integers of both signs), and one of
  // more than the solver's fixed work area.
  struct Case {
    int32_t n;
    bool integers;
  };
  for (const Case& c : {Case{29, false}, Case{12, true}, Case{57, false}}) {
    SCOPED_TRACE("n = " + std::to_string(c.n) + (c.integers ? ", integer entries" : ""));
    const int32_t n = c.n, m = 3;
    std::vector<float> A(static_cast<size_t>(n) * n), B(static_cast<size_t>(n) * m);
    uint32_t seed = 12345u;
    auto next = [&] {
      seed = seed * 1664525u + 1013904223u;
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);  // [0, 1)
    };
    for (float& v : A) v = c.integers ? std::floor(7.0f * next()) - 3.0f : 2.0f * next() - 1.0f;
    for (int32_t i = 0; i < n; ++i) A[static_cast<size_t>(i) * (n + 1)] += c.integers ? 0.0f : 4.0f;
    for (float& v : B) v = next();
    std::vector<float> A_ref = A, B_ref = B;
    textbook_inverse(A_ref, n, B_ref, m);
    std::string singular;
    ASSERT_TRUE(gauss_jordan_try(A.data(), n, n, B.data(), m, singular)) << singular;
    EXPECT_EQ(std::memcmp(A.data(), A_ref.data(), A.size() * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(B.data(), B_ref.data(), B.size() * sizeof(float)), 0);
  }
}

}  // namespace
}  // namespace tavik::geometry
