#include "geometry/gauss_jordan.hpp"

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/debug_log.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {
namespace {

constexpr int32_t print_unit = 6;

}  // namespace

void write_singular_to_debug_log(std::string_view message) {
  if (rt::is_open(debug_log_unit)) write_debug_log(message);
}

void gauss_jordan_solve(float* A, int32_t n, int32_t np, float* B, int32_t m) {
  std::string singular;
  if (gauss_jordan_try(A, n, np, B, m, singular)) return;
  write_singular_to_debug_log(singular);
  rt::write_list(print_unit, "ERROR: Error detected in gauss_jordan_solve: " + singular);
  support::error_stop();
}

bool gauss_jordan_try(float* A, int32_t n, int32_t np, float* B, int32_t m, std::string& singular) {
  auto a = [&](int32_t i, int32_t j) -> float& {
    return A[(i - 1) + static_cast<int64_t>(j - 1) * np];
  };
  auto b = [&](int32_t i, int32_t j) -> float& {
    return B[(i - 1) + static_cast<int64_t>(j - 1) * np];
  };
  if (n <= 0) return true;

  // Pivot counts per column and pivot row/column per step. Small systems use
  // the stack; larger ones (many flexible modes) the heap.
  constexpr int32_t small = 50;
  int32_t small_store[3 * small];
  std::vector<int32_t> large_store;
  int32_t* store = small_store;
  if (n > small) {
    large_store.resize(3 * static_cast<size_t>(n));
    store = large_store.data();
  }
  float small_factor[small];
  std::vector<float> large_factor;
  float* factor = small_factor;  // the pivot column's entries of one step
  if (n > small) {
    large_factor.resize(static_cast<size_t>(n));
    factor = large_factor.data();
  }
  int32_t* ipiv = store - 1;       // ipiv[1..n]
  int32_t* indxr = store + n - 1;  // indxr[1..n]
  int32_t* indxc = store + 2 * n - 1;

  for (int32_t j = 1; j <= n; ++j) ipiv[j] = 0;
  int32_t irow = 1, icol = 1;
  for (int32_t i = 1; i <= n; ++i) {
    // The pivot: the largest magnitude among the rows and columns not yet
    // pivoted; of equal ones the last in row-major order (highest row, then
    // highest column). Searched column by column down contiguous storage.
    bool open_row = false;
    for (int32_t j = 1; j <= n; ++j) open_row = open_row || ipiv[j] != 1;
    if (open_row)
      for (int32_t k = 1; k <= n; ++k)
        if (ipiv[k] > 1) {
          singular = "Singular matrix, IPIV(K) > 1";
          return false;
        }
    float big = 0.0f;
    int32_t best_row = 0;
    for (int32_t k = 1; k <= n; ++k) {
      if (ipiv[k] != 0) continue;
      const float* col = &a(1, k);
      float col_big = -1.0f;
      int32_t col_row = 0;
      for (int32_t j = 1; j <= n; ++j) {
        const float v = std::fabs(col[j - 1]);
        if (ipiv[j] != 1 && v >= col_big) col_big = v, col_row = j;
      }
      if (col_row == 0) continue;  // no finite entry in an open row
      if (best_row == 0 ? col_big >= big
                        : col_big > big || (col_big == big && col_row >= best_row)) {
        big = col_big;
        best_row = col_row;
        irow = col_row;
        icol = k;
      }
    }
    ++ipiv[icol];
    if (irow != icol) {
      for (int32_t l = 1; l <= n; ++l) std::swap(a(irow, l), a(icol, l));
      for (int32_t l = 1; l <= m; ++l) std::swap(b(irow, l), b(icol, l));
    }
    indxr[i] = irow;
    indxc[i] = icol;
    if (a(icol, icol) == 0.0f) {
      singular = "Singular matrix, A(I,I) = 0";
      return false;
    }
    const float pivinv = 1.0f / a(icol, icol);
    a(icol, icol) = 1.0f;
    for (int32_t l = 1; l <= n; ++l) a(icol, l) *= pivinv;
    for (int32_t l = 1; l <= m; ++l) b(icol, l) *= pivinv;
    // Eliminate the pivot column from every other row. Column by column the
    // update runs down contiguous storage; each entry takes the same single
    // update as row by row, so the result does not change.
    for (int32_t ll = 1; ll <= n; ++ll) {
      factor[ll - 1] = a(ll, icol);
      if (ll != icol) a(ll, icol) = 0.0f;
    }
    const int32_t pr = icol - 1;  // the pivot row keeps its values
    auto eliminate = [&](float* col, float p) {
      for (int32_t ll = 0; ll < pr; ++ll) col[ll] -= p * factor[ll];
      for (int32_t ll = pr + 1; ll < n; ++ll) col[ll] -= p * factor[ll];
    };
    for (int32_t l = 1; l <= n; ++l) eliminate(&a(1, l), a(icol, l));
    for (int32_t l = 1; l <= m; ++l) eliminate(&b(1, l), b(icol, l));
  }
  for (int32_t l = n; l >= 1; --l) {
    if (indxr[l] != indxc[l])
      for (int32_t k = 1; k <= n; ++k) std::swap(a(k, indxr[l]), a(k, indxc[l]));
  }
  return true;
}

}  // namespace tavik::geometry
