#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/list_directed.hpp"
#include "solve/waves/stream/stream_solution.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {

namespace {

// Euclidean norm by a running scale and sum of squared ratios.
double scaled_norm(int32_t n, const double* x) {
  if (n < 1) return 0.0;
  if (n == 1) return std::fabs(x[0]);
  double scale = 0.0, ssq = 1.0;
  for (int32_t i = 0; i < n; ++i) {
    if (x[i] == 0.0) continue;
    const double ax = std::fabs(x[i]);
    if (scale < ax) {
      ssq = 1.0 + ssq * (scale / ax) * (scale / ax);
      scale = ax;
    } else {
      ssq += (ax / scale) * (ax / scale);
    }
  }
  return scale * std::sqrt(ssq);
}

void axpy(int32_t n, double t, const double* x, double* y) {
  if (n <= 0 || t == 0.0) return;
  for (int32_t i = 0; i < n; ++i) y[i] += t * x[i];
}

void swap_columns(double* a, int32_t lda, int32_t n_rows, int32_t i, int32_t j) {
  for (int32_t r = 0; r < n_rows; ++r) std::swap(a[r + i * lda], a[r + j * lda]);
}

// Applies Householder step j (0-based) to v(j..n_rows-1); the vector's
// leading element is aux[j], the rest lies below the diagonal of a.
void householder_step(const double* a, int32_t lda, int32_t n_rows, int32_t j, double lead,
                      double* v) {
  const double* col = a + j * lda;
  double dot = lead * v[j];
  for (int32_t i = j + 1; i < n_rows; ++i) dot += col[i] * v[i];
  const double t = -dot / lead;
  v[j] += t * lead;
  axpy(n_rows - j - 1, t, col + j + 1, v + j + 1);
}

[[noreturn]] void least_squares_fatal(const char* reason) {
  rt::write_list(6, "");
  rt::write_list(6, "DQRLS - Fatal error!");
  rt::write_list(6, reason);
  support::error_stop();
}

}  // namespace

void qr_factor_pivot(double* a, int32_t lda, int32_t n_rows, int32_t n_cols, double* aux,
                     int32_t* piv, double* work, int32_t job) {
  int32_t pl = 0, pu = -1;  // free columns pl..pu (0-based)
  if (job != 0) {
    for (int32_t j = 0; j < n_cols; ++j) {
      const bool lead = piv[j] > 0;
      const bool trail = piv[j] < 0;
      piv[j] = trail ? -(j + 1) : j + 1;
      if (lead) {
        if (j != pl) swap_columns(a, lda, n_rows, pl, j);
        piv[j] = piv[pl];
        piv[pl] = j + 1;
        ++pl;
      }
    }
    pu = n_cols - 1;
    for (int32_t j = n_cols - 1; j >= 0; --j) {
      if (piv[j] < 0) {
        piv[j] = -piv[j];
        if (j != pu) {
          swap_columns(a, lda, n_rows, pu, j);
          std::swap(piv[pu], piv[j]);
        }
        --pu;
      }
    }
  }
  for (int32_t j = pl; j <= pu; ++j) {
    aux[j] = scaled_norm(n_rows, a + j * lda);
    work[j] = aux[j];
  }
  const int32_t lup = std::min(n_rows, n_cols);
  for (int32_t l = 0; l < lup; ++l) {
    if (l >= pl && l < pu) {
      double maxnrm = 0.0;
      int32_t maxj = l;
      for (int32_t j = l; j <= pu; ++j) {
        if (aux[j] > maxnrm) {
          maxnrm = aux[j];
          maxj = j;
        }
      }
      if (maxj != l) {
        swap_columns(a, lda, n_rows, l, maxj);
        aux[maxj] = aux[l];
        work[maxj] = work[l];
        std::swap(piv[maxj], piv[l]);
      }
    }
    aux[l] = 0.0;
    if (l == n_rows - 1) continue;
    double* cl = a + l * lda;
    double nrmxl = scaled_norm(n_rows - l, cl + l);
    if (nrmxl == 0.0) continue;
    if (cl[l] != 0.0) nrmxl = std::copysign(nrmxl, cl[l]);
    for (int32_t i = l; i < n_rows; ++i) cl[i] *= 1.0 / nrmxl;
    cl[l] = 1.0 + cl[l];
    for (int32_t j = l + 1; j < n_cols; ++j) {
      double* cj = a + j * lda;
      double dot = 0.0;
      for (int32_t i = l; i < n_rows; ++i) dot += cl[i] * cj[i];
      const double t = -dot / cl[l];
      axpy(n_rows - l, t, cl + l, cj + l);
      if (j >= pl && j <= pu && aux[j] != 0.0) {
        const double r = std::fabs(cj[l]) / aux[j];
        const double s = std::max(0.0, 1.0 - r * r);
        const double q = aux[j] / work[j];
        if (1.0 + 0.05 * s * q * q != 1.0) {
          aux[j] *= std::sqrt(s);
        } else {
          aux[j] = scaled_norm(n_rows - l - 1, cj + l + 1);
          work[j] = aux[j];
        }
      }
    }
    aux[l] = cl[l];
    cl[l] = -nrmxl;
  }
}

void qr_apply(const double* a, int32_t lda, int32_t n_rows, int32_t k, const double* aux,
              const double* y, double* qy, double* qty, double* b, double* res, double* xb,
              int32_t job, int32_t& info) {
  info = 0;
  const bool cqy = job / 10000 != 0;
  const bool cqty = job % 10000 != 0;
  const bool cb = (job % 1000) / 100 != 0;
  const bool cr = (job % 100) / 10 != 0;
  const bool cxb = job % 10 != 0;
  const int32_t ju = std::min(k, n_rows - 1);
  if (ju == 0) {
    if (cqy) qy[0] = y[0];
    if (cqty) qty[0] = y[0];
    if (cxb) xb[0] = y[0];
    if (cb) {
      if (a[0] == 0.0) {
        info = 1;
      } else {
        b[0] = y[0] / a[0];
      }
    }
    if (cr) res[0] = 0.0;
    return;
  }
  if (cqy) std::copy(y, y + n_rows, qy);
  if (cqty) std::copy(y, y + n_rows, qty);
  if (cqy) {
    for (int32_t j = ju - 1; j >= 0; --j)
      if (aux[j] != 0.0) householder_step(a, lda, n_rows, j, aux[j], qy);
  }
  if (cqty) {
    for (int32_t j = 0; j < ju; ++j)
      if (aux[j] != 0.0) householder_step(a, lda, n_rows, j, aux[j], qty);
  }
  if (cb) std::copy(qty, qty + k, b);
  if (cxb) std::copy(qty, qty + k, xb);
  if (cr && k < n_rows) std::copy(qty + k, qty + n_rows, res + k);
  if (cxb) std::fill(xb + k, xb + n_rows, 0.0);
  if (cr) std::fill(res, res + k, 0.0);
  if (cb) {
    for (int32_t j = k - 1; j >= 0; --j) {
      const double rjj = a[j + j * lda];
      if (rjj == 0.0) {
        info = j + 1;
        return;
      }
      b[j] /= rjj;
      if (j != 0) axpy(j, -b[j], a + j * lda, b);
    }
  }
  if (cr || cxb) {
    for (int32_t j = ju - 1; j >= 0; --j) {
      if (aux[j] == 0.0) continue;
      if (cr) householder_step(a, lda, n_rows, j, aux[j], res);
      if (cxb) householder_step(a, lda, n_rows, j, aux[j], xb);
    }
  }
}

void least_squares_qr(int32_t m, int32_t n, const double* a, const double* b, double* x) {
  if (n < 1) least_squares_fatal("  N <= 0.");
  std::vector<double> q(a, a + static_cast<size_t>(m) * n);
  double amax = 0.0;
  for (const double v : q) amax = std::max(amax, std::fabs(v));
  if (amax == 0.0) {
    std::fill(x, x + n, 0.0);
    return;
  }
  const double tol = 2.220446049250313e-16 / amax;
  std::vector<int32_t> piv(n, 0);
  std::vector<double> aux(n), work(n), res(m), qty(m);
  qr_factor_pivot(q.data(), m, m, n, aux.data(), piv.data(), work.data(), 1);
  const int32_t lim = std::min(m, n);
  int32_t kr = 0;
  const double r11 = std::fabs(q[0]);
  while (kr < lim && std::fabs(q[kr + kr * m]) > tol * r11) ++kr;
  if (kr != 0) {
    int32_t info = 0;
    qr_apply(q.data(), m, m, kr, aux.data(), b, nullptr, qty.data(), x, res.data(), nullptr, 110,
             info);
  }
  for (int32_t j = 0; j < n; ++j) piv[j] = -piv[j];
  for (int32_t j = kr; j < n; ++j) x[j] = 0.0;
  for (int32_t j = 0; j < n; ++j) {
    if (piv[j] > 0) continue;
    int32_t k = -piv[j];
    piv[j] = k;
    while (k != j + 1) {
      std::swap(x[j], x[k - 1]);
      piv[k - 1] = -piv[k - 1];
      k = piv[k - 1];
    }
  }
}

}  // namespace tavik::waves
