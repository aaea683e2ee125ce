#include "solve/influence_solve.hpp"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <string>

#include "runtime/list_directed.hpp"
#include "solve/bvp_arrays.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

namespace {

// The listing's lines of a failed solve, then the error stop.
[[noreturn]] void influence_solve_stop(std::string_view routine, int32_t listing, const std::string& what,
                                       int32_t ier) {
  (void)rt::write_list(listing, "ERROR: Error detected in " + std::string(routine));
  if (what.empty()) (void)rt::write_list(listing, "ier = ", ier);
  else (void)rt::write_list(listing, what);
  support::error_stop();
}

// The stop for a pivot record that is not whole.
[[noreturn]] void pivot_record_stop(PivotRecord record, std::string_view routine, int32_t listing) {
  influence_solve_stop(routine, listing,
                       record == PivotRecord::not_read
                           ? "The LU factors of the influence system have not been read."
                           : "The pivot record of the influence system holds a pivot outside 1 .. ntot.",
                       0);
}

}  // namespace

void solve_influence(int32_t part, int32_t INFINVS, std::span<const float> b, std::span<float> x,
                     std::span<float> work, std::string_view routine, int32_t listing) {
  const int32_t n = static_cast<int32_t>(b.size());
  const float* S = bvp::system_matrix(part).data();
  // A zero divided by a negative pivot, or a sum of negative zeros, is -0:
  // zero data give plain zeros.
  auto plain_zeros = [&] {
    for (float& v : x) v += 0.0f;
  };
  if (INFINVS < 0) {
    cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, S, n, b.data(), 1, 0.0f, x.data(), 1);
    plain_zeros();
    return;
  }
  const float* M = bvp::RHSMAT(part).data();
  if (INFINVS == 0) {
    cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, M, n, b.data(), 1, 0.0f, work.data(), 1);
    cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, S, n, work.data(), 1, 0.0f, x.data(), 1);
    plain_zeros();
    return;
  }
  // The back substitution swaps by the pivot record: a record never read
  // (all zero) or out of range would write outside x.
  const PivotRecord record = check_pivots(part);
  if (record != PivotRecord::valid) pivot_record_stop(record, routine, listing);
  cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, M, n, b.data(), 1, 0.0f, x.data(), 1);
  // The factors were checked when the journal was read; the plain LAPACKE
  // call would scan all N x N of them for NaN at every solve, a serial pass
  // as long as the back substitution itself.
  const lapack_int ier = LAPACKE_sgetrs_work(LAPACK_COL_MAJOR, 'N', n, 1, S, n, bvp::pivots(part).data(), x.data(), n);
  if (ier != 0) influence_solve_stop(routine, listing, "", static_cast<int32_t>(ier));
  plain_zeros();
}

void solve_influence_pair(int32_t INFINVS, const std::span<const float> (&b)[2], const std::span<float> (&x)[2],
                          const std::span<float> (&work)[2], int32_t threads, std::string_view routine,
                          int32_t listing) {
  if (INFINVS <= 0) {
    for (int32_t part = 0; part < 2; ++part) solve_influence(part, INFINVS, b[part], x[part], work[part], routine, listing);
    return;
  }
  for (int32_t part = 0; part < 2; ++part) {
    const PivotRecord record = check_pivots(part);
    if (record != PivotRecord::valid) pivot_record_stop(record, routine, listing);
  }
  for (int32_t part = 0; part < 2; ++part) {
    const int32_t n = static_cast<int32_t>(b[part].size());
    cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, bvp::RHSMAT(part).data(), n, b[part].data(), 1, 0.0f,
                x[part].data(), 1);
  }
  // A back substitution with one right-hand side reads the N x N factors
  // once, at the memory speed of one core or little more; the two parts'
  // substitutions are independent and share the time, one thread each (a
  // maths-library call inside a parallel region runs on its calling thread).
  // The team has the size of the products' teams, the others idle: a
  // smaller team would make the runtime end the surplus workers and start
  // them again for the next product.
  lapack_int ier[2] = {0, 0};
#pragma omp parallel num_threads(threads) if (threads >= 2)
  {
#pragma omp for schedule(static, 1) nowait
    for (int32_t part = 0; part < 2; ++part) {
      const lapack_int n = static_cast<lapack_int>(b[part].size());
      ier[part] = LAPACKE_sgetrs_work(LAPACK_COL_MAJOR, 'N', n, 1, bvp::system_matrix(part).data(), n,
                                      bvp::pivots(part).data(), x[part].data(), n);
    }
  }
  for (int32_t part = 0; part < 2; ++part) {
    if (ier[part] != 0) influence_solve_stop(routine, listing, "", static_cast<int32_t>(ier[part]));
    for (float& v : x[part]) v += 0.0f;
  }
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
