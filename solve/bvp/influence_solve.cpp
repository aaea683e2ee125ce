#include "solve/bvp/influence_solve.hpp"

#include <cblas.h>

#include <algorithm>
#include <string>

#include "runtime/list_directed.hpp"
#include "solve/bvp/bvp_arrays.hpp"
#include "solve/bvp/lu_substitution.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

void solve_influence(int32_t part, int32_t INFINVS, std::span<const float> b, std::span<float> x,
                     std::span<float> work, std::string_view routine, int32_t listing) {
  const int32_t n = static_cast<int32_t>(b.size());
  const float* S = bvp::system_matrix(part).data();
  // A zero divided by a negative pivot, or a sum of negative zeros, is -0:
  // zero data give plain zeros.
  auto plain_zeros = [&] {
    for (float& v : x) v += 0.0f;
  };
  // The operators are stored transposed (bvp_arrays.hpp): each entry of x
  // is the dot product of one contiguous stored column with the data.
  if (INFINVS < 0) {
    cblas_sgemv(CblasColMajor, CblasTrans, n, n, 1.0f, S, n, b.data(), 1, 0.0f, x.data(), 1);
    plain_zeros();
    return;
  }
  const float* M = bvp::RHSMAT(part).data();
  if (INFINVS == 0) {
    cblas_sgemv(CblasColMajor, CblasTrans, n, n, 1.0f, M, n, b.data(), 1, 0.0f, work.data(), 1);
    cblas_sgemv(CblasColMajor, CblasTrans, n, n, 1.0f, S, n, work.data(), 1, 0.0f, x.data(), 1);
    plain_zeros();
    return;
  }
  // The back substitution swaps by the pivot record: a record never read
  // (all zero) or out of range would write outside x.
  const PivotRecord record = check_pivots(part);
  if (record != PivotRecord::valid) {
    (void)rt::write_list(listing, "ERROR: Error detected in " + std::string(routine));
    (void)rt::write_list(
        listing, record == PivotRecord::not_read
                     ? "The LU factors of the influence system have not been read."
                     : "The pivot record of the influence system holds a pivot outside 1 .. ntot.");
    support::error_stop();
  }
  cblas_sgemv(CblasColMajor, CblasTrans, n, n, 1.0f, M, n, b.data(), 1, 0.0f, x.data(), 1);
  // The factors were checked when the journal was read; the substitution
  // streams them on every thread of the scope.
  const std::span<const int32_t> ipiv(bvp::pivots(part).data(), static_cast<size_t>(n));
  lu_substitution(std::span<const float>(S, static_cast<size_t>(n) * static_cast<size_t>(n)), n,
                  ipiv, x.first(static_cast<size_t>(n)), 0, lu_substitution_block,
                  bvp::factor_tiles(part) ? LuStorage::tiles : LuStorage::columns);
  plain_zeros();
}

PivotRecord check_pivots(int32_t part) {
  const FA<int32_t, 1>& p = bvp::pivots(part);
  const int64_t n = p.extent(1);
  if (n == 0 || n != bvp::system_matrix(part).extent(1)) return PivotRecord::not_read;
  bool any = false;
  for (int64_t i = 1; i <= n; ++i) {
    if (p(i) == 0) continue;
    any = true;
    if (p(i) < 1 || p(i) > n) return PivotRecord::out_of_range;
  }
  if (!any && n > 0) return PivotRecord::not_read;
  for (int64_t i = 1; i <= n; ++i)
    if (p(i) == 0) return PivotRecord::out_of_range;
  return PivotRecord::valid;
}

}  // namespace tavik::solve
