/*
 * Solves small dense nonlinear systems by driving a state machine with one residual evaluation per
 * turn. SNS01A calls the residual routine, sums the squares, tests for convergence, failure and
 * the call limit, then hands the point to Hybrid, which picks the next x and returns. Because of
 * that, Hybrid keeps a stage number saying why the last point was requested. The LU routines at
 * the top serve the moment a fresh difference Jacobian is complete: factor, check the condition
 * estimate, then invert in place. Afterwards the Jacobian and its inverse are only revised, never
 * refactored, until a new one is needed.
 */
#include "solve/waves/nonlinear_system.hpp"

#include <cblas.h>

#include <algorithm>
#include <cmath>

#include "runtime/format.hpp"

namespace tavik::waves {

// ---- dense LU --------------------------------------------------------------------

namespace {

// Column-major element (i, j), 1-based.
inline float& at(float* a, int32_t lda, int32_t i, int32_t j) {
  return a[(i - 1) + static_cast<size_t>(j - 1) * static_cast<size_t>(lda)];
}

float sign_of(float magnitude, float s) {
  return s >= 0.0f ? std::fabs(magnitude) : -std::fabs(magnitude);
}

}  // namespace

// Row interchanges are applied to columns k to n only, so multipliers stored in earlier columns
// are not permuted. Whoever uses the factors must therefore apply each interchange of ipvt
// together with its own elimination step, as the solves and the inverse below do.
void lu_factor(float* a, int32_t lda, int32_t n, int32_t* ipvt, int32_t& info) {
  info = 0;
  for (int32_t k = 1; k <= n - 1; ++k) {
    float* col = &at(a, lda, k, k);
    // The BLAS index counts from 0 at the diagonal element, so adding k gives the 1-based row.
    const int32_t l = static_cast<int32_t>(cblas_isamax(n - k + 1, col, 1)) + k;
    ipvt[k - 1] = l;
    // A column that is zero from the diagonal down needs no elimination; ipvt is already set, and
    // the factorisation goes on so that the remaining columns are still usable.
    if (at(a, lda, l, k) == 0.0f) {
      info = k;
      continue;
    }
    if (l != k) std::swap(at(a, lda, l, k), at(a, lda, k, k));
    // The minus sign stores the multipliers negated, which lets every later elimination be a plain
    // addition.
    const float t = -1.0f / at(a, lda, k, k);
    cblas_sscal(n - k, t, &at(a, lda, k + 1, k), 1);
    for (int32_t j = k + 1; j <= n; ++j) {
      // Column j has not been interchanged yet, so its pivot-row element still sits in row l.
      const float tj = at(a, lda, l, j);
      if (l != k) {
        at(a, lda, l, j) = at(a, lda, k, j);
        at(a, lda, k, j) = tj;
      }
      cblas_saxpy(n - k, tj, &at(a, lda, k + 1, k), 1, &at(a, lda, k + 1, j), 1);
    }
  }
  if (n >= 1) {
    ipvt[n - 1] = n;
    if (at(a, lda, n, n) == 0.0f) info = n;
  }
}

// Estimates the condition by solving with trans(A) and then A for a right-hand side built to give
// a large solution. z is rescaled along the way to prevent overflow, and ynorm carries the
// scalings of the second half, so that with z finally at norm 1 the ratio ynorm / anorm is the
// estimate.
void lu_factor_cond(float* a, int32_t lda, int32_t n, int32_t* ipvt, float& rcond, float* z) {
  float anorm = 0.0f;
  // The 1-norm has to be taken first, because the factorisation overwrites a.
  for (int32_t j = 1; j <= n; ++j) anorm = std::max(anorm, cblas_sasum(n, &at(a, lda, 1, j), 1));
  int32_t info = 0;
  lu_factor(a, lda, n, ipvt, info);
  if (n < 1) {
    rcond = 0.0f;
    return;
  }
  auto Z = [&](int32_t i) -> float& { return z[i - 1]; };

  // Solve trans(U) w = e, the signs of e chosen to make w grow.
  float ek = 1.0f;
  for (int32_t j = 1; j <= n; ++j) Z(j) = 0.0f;
  for (int32_t k = 1; k <= n; ++k) {
    if (Z(k) != 0.0f) ek = sign_of(ek, -Z(k));
    const float akk = at(a, lda, k, k);
    // Scaling z and ek together keeps the coming quotient at magnitude 1 or less; with akk = 2 and
    // ek - Z(k) = 8, the factor is 0.25.
    if (std::fabs(ek - Z(k)) > std::fabs(akk)) {
      const float s = std::fabs(akk) / std::fabs(ek - Z(k));
      cblas_sscal(n, s, z, 1);
      ek *= s;
    }
    // Both signs of the right-hand side are tried. Z moves on with wk while s and sm add up the
    // sizes each choice would give the remaining elements; if wkm gives more, the difference t
    // corrects Z without starting again.
    float wk = ek - Z(k), wkm = -ek - Z(k);
    float s = std::fabs(wk), sm = std::fabs(wkm);
    if (akk != 0.0f) {
      wk /= akk;
      wkm /= akk;
    } else {
      wk = 1.0f;
      wkm = 1.0f;
    }
    if (k + 1 <= n) {
      for (int32_t j = k + 1; j <= n; ++j) {
        sm += std::fabs(Z(j) + wkm * at(a, lda, k, j));
        Z(j) += wk * at(a, lda, k, j);
        s += std::fabs(Z(j));
      }
      if (s < sm) {
        const float t = wkm - wk;
        wk = wkm;
        for (int32_t j = k + 1; j <= n; ++j) Z(j) += t * at(a, lda, k, j);
      }
    }
    Z(k) = wk;
  }
  cblas_sscal(n, 1.0f / cblas_sasum(n, z, 1), z, 1);

  // Solve trans(L) y = w.
  for (int32_t k = n; k >= 1; --k) {
    // The transposed solve runs backwards and applies the interchange after the elimination; the
    // solve with L below runs forwards and interchanges first. Negated multipliers make both of
    // them additions.
    if (k < n) Z(k) += cblas_sdot(n - k, &at(a, lda, k + 1, k), 1, &Z(k + 1), 1);
    if (std::fabs(Z(k)) > 1.0f) cblas_sscal(n, 1.0f / std::fabs(Z(k)), z, 1);
    const int32_t l = ipvt[k - 1];
    std::swap(Z(l), Z(k));
  }
  cblas_sscal(n, 1.0f / cblas_sasum(n, z, 1), z, 1);

  // Solve L v = y.
  float ynorm = 1.0f;
  for (int32_t k = 1; k <= n; ++k) {
    const int32_t l = ipvt[k - 1];
    std::swap(Z(l), Z(k));
    const float t = Z(k);
    if (k < n) cblas_saxpy(n - k, t, &at(a, lda, k + 1, k), 1, &Z(k + 1), 1);
    if (std::fabs(Z(k)) > 1.0f) {
      const float s = 1.0f / std::fabs(Z(k));
      cblas_sscal(n, s, z, 1);
      ynorm *= s;
    }
  }
  float s = 1.0f / cblas_sasum(n, z, 1);
  cblas_sscal(n, s, z, 1);
  ynorm *= s;

  // Solve U z = v.
  for (int32_t k = n; k >= 1; --k) {
    const float akk = at(a, lda, k, k);
    if (std::fabs(Z(k)) > std::fabs(akk)) {
      const float r = std::fabs(akk) / std::fabs(Z(k));
      cblas_sscal(n, r, z, 1);
      ynorm *= r;
    }
    if (akk != 0.0f)
      Z(k) /= akk;
    else
      Z(k) = 1.0f;
    cblas_saxpy(k - 1, -Z(k), &at(a, lda, 1, k), 1, z, 1);
  }
  s = 1.0f / cblas_sasum(n, z, 1);
  cblas_sscal(n, s, z, 1);
  ynorm *= s;
  rcond = anorm != 0.0f ? ynorm / anorm : 0.0f;
}

void lu_det_inverse(float* a, int32_t lda, int32_t n, const int32_t* ipvt, float det[2],
                    float* work, int32_t job) {
  if (job / 10 != 0) {
    det[0] = 1.0f;
    det[1] = 0.0f;
    constexpr float ten = 10.0f;
    for (int32_t i = 1; i <= n; ++i) {
      if (ipvt[i - 1] != i) det[0] = -det[0];
      det[0] *= at(a, lda, i, i);
      // Leaving here is required, since a zero would never reach 1 in the scaling loop that
      // follows. For pivots 20 and 0.3 without interchanges, 20 becomes 2 with exponent 1, then
      // 0.6 becomes 6 with exponent 0.
      if (det[0] == 0.0f) break;
      while (std::fabs(det[0]) < 1.0f) {
        det[0] *= ten;
        det[1] -= 1.0f;
      }
      while (std::fabs(det[0]) >= ten) {
        det[0] /= ten;
        det[1] += 1.0f;
      }
    }
  }
  if (job % 10 == 0) return;
  // The inverse of U.
  for (int32_t k = 1; k <= n; ++k) {
    // The diagonal is divided by without a test, so the caller has to rule out zero pivots
    // beforehand, as jacobian_column does through rcond.
    at(a, lda, k, k) = 1.0f / at(a, lda, k, k);
    cblas_sscal(k - 1, -at(a, lda, k, k), &at(a, lda, 1, k), 1);
    for (int32_t j = k + 1; j <= n; ++j) {
      const float t = at(a, lda, k, j);
      at(a, lda, k, j) = 0.0f;
      cblas_saxpy(k, t, &at(a, lda, 1, k), 1, &at(a, lda, 1, j), 1);
    }
  }
  // inverse(U) times inverse(L), from the last column backwards.
  for (int32_t k = n - 1; k >= 1; --k) {
    for (int32_t i = k + 1; i <= n; ++i) {
      // Column k is about to collect the product, so its multipliers move to work and their places
      // are cleared first.
      work[i - 1] = at(a, lda, i, k);
      at(a, lda, i, k) = 0.0f;
    }
    for (int32_t j = k + 1; j <= n; ++j)
      cblas_saxpy(n, work[j - 1], &at(a, lda, 1, j), 1, &at(a, lda, 1, k), 1);
    // Row interchanges of the matrix become column interchanges of its inverse, undone in reverse
    // order.
    const int32_t l = ipvt[k - 1];
    if (l != k) cblas_sswap(n, &at(a, lda, 1, k), 1, &at(a, lda, 1, l), 1);
  }
}

// ---- SNS01A -------------------------------------------------------------------------

namespace {

constexpr int32_t out_unit = 6;

void print_point(int32_t n, const float* x, const float* f, float s) {
  (void)rt::write_fmt(out_unit, "(//4X,'I',7X,'X(I)',12X,'F(I)'/)");
  for (int32_t i = 1; i <= n; ++i)
    (void)rt::write_fmt(out_unit, "(I5,2E17.8)", i, x[i - 1], f[i - 1]);
  (void)rt::write_fmt(out_unit, "(/5X,'THE SUM OF SQUARES IS',E17.8)", s);
}

// The solver's state between two calls of the residual routine.
class Hybrid {
 public:
  Hybrid(int32_t n, float* x, float* f, int32_t lda, float* h, float dstep, float dmax, float* w)
      : n_(n), x_(x), f_(f), lda_(lda), h_(h), w_(w), dstep_(dstep) {
    dd_ = dstep * dstep;
    dm_ = dmax * dmax;
    dmm_ = 4.0f * dm_;
    // Direction counts are whole numbers, so exceeding 2n - 0.5 means reaching 2n: for n = 2 the
    // limit is 3.5 and a count of 4 passes it.
    dtest_ = static_cast<float>(2 * n) - 0.5f;
    nf_ = n + 4;
    q_ = nf_;
  }

  // What follows an evaluation with the sum of squares s.
  enum class Next { call, error1 };

  int32_t stage() const { return stage_; }
  float smin() const { return smin_; }
  int32_t failures_allowed() const { return nf_; }

  // Failure test of step 2 of the main cycle; 0, 3 or 4.
  int32_t failure_test(float s) {
    if (stage_ != 1 && stage_ != 4) return 0;
    if (s < smin_) {
      q_ = nf_;
    } else if (rho_ <= dd_) {
      --q_;
      if (q_ < 0) return 4;
      if (q_ == 0) return 3;
    }
    return 0;
  }

  // Step 5 of the main cycle: choose the next point (in x) or an error.
  Next after_call(float s) {
    switch (stage_) {
      case 5:
        smin_ = s;
        for (int32_t i = 1; i <= n_; ++i) xh(i) = X(i), fh(i) = F(i);
        return new_jacobian();
      case 3:
        return jacobian_column();
      case 1: {
        // A step succeeds if it achieves at least a tenth of the predicted decrease: with smin_ =
        // 10 and spred_ = 2, s must not exceed 9.2.
        const float target = 0.1f * spred_ + 0.9f * smin_;
        if (s <= target) {
          float e = 0.0f, g = 0.0f;
          for (int32_t i = 1; i <= n_; ++i) {
            const float d = F(i) - pr(i);
            e += d * d;
            g += std::fabs(F(i) * d);
          }
          const float a = target - s;
          const float p = 1.0f + a / (g + std::sqrt(g * g + a * e));
          // Growth is limited to a factor 4 in the squared radius, a doubling of the length, and
          // to what tau_ held over from the previous success. With tau_ = 1 and p = 3 the radius
          // stays and tau_ becomes 3; if p is then 5, the squared radius triples.
          const float m = std::min({4.0f, tau_, p});
          tau_ = p / m;
          rho_ = std::min(dm_, m * rho_);
          accept(s);
        } else {
          rho_ = std::max(dd_, 0.25f * rho_);
          tau_ = 1.0f;
          if (s < smin_) accept(s);
        }
        return update();
      }
      case 2:
        return update();
      default:  // 4
        if (s < smin_) accept(s);
        extra_step();
        return Next::call;
    }
  }

  // x and f back to the best point.
  void restore_best() {
    for (int32_t i = 1; i <= n_; ++i) X(i) = xh(i), F(i) = fh(i);
  }

 private:
  float& X(int32_t i) { return x_[i - 1]; }
  float& F(int32_t i) { return f_[i - 1]; }
  float& H(int32_t i, int32_t j) {
    return h_[(i - 1) + static_cast<size_t>(j - 1) * static_cast<size_t>(lda_)];
  }
  // J stored transposed: element j + (i - 1) n holds df_i/dx_j.
  float& J(int32_t i, int32_t j) { return w_[(j - 1) + (i - 1) * n_]; }
  float& xh(int32_t i) { return w_[n_ * n_ + i - 1]; }
  float& fh(int32_t i) { return w_[n_ * n_ + n_ + i - 1]; }
  float& pr(int32_t i) { return w_[n_ * n_ + 2 * n_ + i - 1]; }
  float& c(int32_t i) { return w_[n_ * n_ + 4 * n_ + i - 1]; }
  float& D(int32_t j, int32_t k) { return w_[n_ * n_ + 5 * n_ + (j - 1) + (k - 1) * n_]; }

  // A1: the new point becomes the best; x, f keep the previous best.
  void accept(float s) {
    smin_ = s;
    for (int32_t i = 1; i <= n_; ++i) {
      std::swap(X(i), xh(i));
      std::swap(F(i), fh(i));
    }
  }

  // J1.
  Next new_jacobian() {
    stage_ = 3;
    ell_ = 1;
    X(1) = xh(1) + dstep_;
    return Next::call;
  }

  // J2.
  Next jacobian_column() {
    for (int32_t i = 1; i <= n_; ++i) J(i, ell_) = (F(i) - fh(i)) / dstep_;
    X(ell_) = xh(ell_);
    if (ell_ < n_) {
      ++ell_;
      X(ell_) = xh(ell_) + dstep_;
      return Next::call;
    }
    for (int32_t j = 1; j <= n_; ++j)
      for (int32_t i = 1; i <= n_; ++i) {
        H(i, j) = J(i, j);
        D(i, j) = i == j ? 1.0f : 0.0f;
      }
    // The counts start in descending order, 3, 2, 1 for n = 3, so the first direction is the
    // oldest and is the first one due for an extra step.
    for (int32_t i = 1; i <= n_; ++i) c(i) = static_cast<float>(n_ + 1 - i);
    int32_t ipvt[sns01a_max_unknowns];
    float z[sns01a_max_unknowns], det[2];
    float rcond = 0.0f;
    lu_factor_cond(h_, lda_, n_, ipvt, rcond, z);
    // Detects a Jacobian that is singular to single precision, before the inversion divides by its
    // pivots.
    if (1.0f + rcond == 1.0f) return Next::error1;
    lu_det_inverse(h_, lda_, n_, ipvt, det, z, 1);
    // stage_ is still 3 here, which tells choose_step that the Jacobian is new and that rebuilding
    // it would not help.
    return choose_step();
  }

  // U1: the rank-one revision of J and H from the other point and the best.
  Next update() {
    float dx[sns01a_max_unknowns], df[sns01a_max_unknowns], p[sns01a_max_unknowns],
        u[sns01a_max_unknowns], r[sns01a_max_unknowns];
    for (int32_t i = 1; i <= n_; ++i) {
      dx[i - 1] = X(i) - xh(i);
      df[i - 1] = F(i) - fh(i);
    }
    float s = 0.0f, t = 0.0f;
    for (int32_t i = 1; i <= n_; ++i) {
      float hdf = 0.0f, jdx = 0.0f, htdx = 0.0f;
      for (int32_t j = 1; j <= n_; ++j) {
        hdf += H(i, j) * df[j - 1];
        jdx += J(i, j) * dx[j - 1];
        htdx += H(j, i) * dx[j - 1];
      }
      p[i - 1] = dx[i - 1] - hdf;
      u[i - 1] = df[i - 1] - jdx;
      r[i - 1] = htdx;
      s += dx[i - 1] * dx[i - 1];
    }
    for (int32_t i = 1; i <= n_; ++i) t += r[i - 1] * df[i - 1];
    // Damping keeps the denominator of fhh away from zero: at t = 0 it is 0.2 s, and with theta =
    // 1 the size of t is at least 0.1 s.
    const float theta = std::fabs(t) < 0.1f * s ? 0.8f : 1.0f;
    const float fj = theta / s, fhh = theta / (theta * t + (1.0f - theta) * s);
    for (int32_t i = 1; i <= n_; ++i)
      for (int32_t j = 1; j <= n_; ++j) {
        J(i, j) += fj * u[i - 1] * dx[j - 1];
        H(i, j) += fhh * p[i - 1] * r[j - 1];
      }
    return choose_step();
  }

  // S1: the step from the best point.
  Next choose_step() {
    float vn[sns01a_max_unknowns], g[sns01a_max_unknowns];
    float nun = 0.0f, gam = 0.0f, nug = 0.0f;
    for (int32_t i = 1; i <= n_; ++i) {
      float a = 0.0f, b = 0.0f;
      for (int32_t j = 1; j <= n_; ++j) {
        a -= H(i, j) * fh(j);
        b -= J(j, i) * fh(j);
      }
      vn[i - 1] = a, g[i - 1] = b;
    }
    for (int32_t i = 0; i < n_; ++i) {
      nun += vn[i] * vn[i];
      gam += g[i] * vn[i];
      nug += g[i] * g[i];
    }
    // Equivalent to smin_ > 2 dmax |g|: even a steepest-descent step of the greatest length could
    // not bring the linearised sum of squares to zero. A revised Jacobian gets one rebuild; a new
    // one gives the error.
    if (smin_ * smin_ > dmm_ * nug) {
      if (stage_ != 1 && stage_ != 2) return Next::error1;
      q_ = 0;
      for (int32_t i = 1; i <= n_; ++i) X(i) = xh(i);
      return new_jacobian();
    }
    float step[sns01a_max_unknowns];
    for (;;) {
      // The Newton step is taken whole if it fits, and the radius shrinks to its length, though
      // not below dstep. From here nug is reused as a quarter of the squared step length, the
      // threshold directions expects.
      if (nun <= rho_) {
        for (int32_t i = 0; i < n_; ++i) step[i] = vn[i];
        rho_ = std::max(nun, dd_);
        nug = 0.25f * nun;
        tau_ = 1.0f;
        if (nun < dd_) {
          stage_ = 4;
          predict(step);
          return Next::call;
        }
        stage_ = 2;
        return directions(step, nun, nug);
      }
      float jg2 = 0.0f;
      for (int32_t i = 1; i <= n_; ++i) {
        float a = 0.0f;
        for (int32_t j = 1; j <= n_; ++j) a += J(i, j) * g[j - 1];
        jg2 += a * a;
      }
      float mu = nug / jg2;
      const float nuc = nug * mu * mu;
      float lam = 0.0f;
      if (nuc < rho_) {
        // Solves for the point between the steepest-descent minimum and the Newton step whose
        // squared length is rho_. With nuc = 1, gm = 2, nun = 4 and rho_ = 2.25, lam is 1.25 / (1
        // + 1.5) = 0.5.
        const float gm = gam * mu;
        lam = (rho_ - nuc) /
              ((gm - nuc) + std::sqrt((gm - rho_) * (gm - rho_) + (rho_ - nuc) * (nun - rho_)));
        mu *= 1.0f - lam;
      } else if (rho_ <= 0.0f) {
        rho_ = std::max(dd_, std::min(dm_, nuc));
        continue;
      } else {
        mu *= std::sqrt(rho_ / nuc);
      }
      float len = 0.0f, d1 = 0.0f;
      for (int32_t i = 0; i < n_; ++i) {
        step[i] = mu * g[i] + lam * vn[i];
        len += step[i] * step[i];
        d1 += step[i] * D(i + 1, 1);
      }
      stage_ = 2;
      const float quarter = 0.25f * len;
      // The extra step replaces this one when the oldest direction has waited at least 2n counts
      // and the step lies more than 60 degrees away from it.
      if (c(1) > dtest_ && d1 * d1 < quarter) {
        extra_step();
        return Next::call;
      }
      return directions(step, len, quarter);
    }
  }

  // S2: the step's components in the directions, the counts, and new
  // orthonormal directions whose last one is the step.
  Next directions(const float* step, float nun, float nug) {
    float v[sns01a_max_unknowns], wv[sns01a_max_unknowns] = {};
    int32_t ks = n_;
    float sum = 0.0f;
    bool found = false;
    for (int32_t k = 1; k <= n_; ++k) {
      float a = 0.0f;
      for (int32_t j = 1; j <= n_; ++j) a += step[j - 1] * D(j, k);
      wv[k - 1] = a;
      sum += a * a;
      // The direction whose component lifts the sum past nug is the one dropped. That component
      // cannot be zero, so sigma starts positive below and eta is never a division by zero.
      if (!found && sum > nug) {
        found = true;
        ks = k;
        stage_ = 1;
      }
    }
    v[0] = wv[ks - 1];
    for (int32_t k = 1, i = 1; k <= n_; ++k)
      if (k != ks) v[i++] = wv[k - 1];
    // The counts follow the directions that survive: with counts 3, 2, 1 and ks = 2 they become 4,
    // 2, 1, the last belonging to the step itself.
    for (int32_t k = 1; k < ks; ++k) c(k) += 1.0f;
    for (int32_t k = ks; k <= n_ - 1; ++k) c(k) = c(k + 1) + 1.0f;
    c(n_) = 1.0f;
    if (ks >= 2) {
      for (int32_t j = 1; j <= n_; ++j) {
        const float first = D(j, ks);
        for (int32_t k = ks; k >= 2; --k) D(j, k) = D(j, k - 1);
        D(j, 1) = first;
      }
    }
    float u[sns01a_max_unknowns] = {};
    float sigma = v[0] * v[0];
    // Each new direction is orthogonal to the part of the step summed so far. For v = (3, 4), a is
    // 0.6 and b is 4/15, giving 0.6 d2 - 0.8 d1, which is orthogonal to 3 d1 + 4 d2. Column i - 1
    // is added to u before it is overwritten.
    for (int32_t i = 2; i <= n_; ++i) {
      const float vi = v[i - 1];
      const float eta = std::sqrt(sigma * (sigma + vi * vi));
      const float a = sigma / eta, b = vi / eta;
      sigma += vi * vi;
      for (int32_t j = 1; j <= n_; ++j) {
        u[j - 1] += v[i - 2] * D(j, i - 1);
        D(j, i - 1) = a * D(j, i) - b * u[j - 1];
      }
    }
    const float rlen = 1.0f / std::sqrt(nun);
    for (int32_t j = 1; j <= n_; ++j) D(j, n_) = step[j - 1] * rlen;
    predict(step);
    return Next::call;
  }

  // P1: the residuals the linear model predicts at x = best + step.
  void predict(const float* step) {
    spred_ = 0.0f;
    for (int32_t i = 1; i <= n_; ++i) {
      float p = fh(i);
      for (int32_t j = 1; j <= n_; ++j) p += J(i, j) * step[j - 1];
      pr(i) = p;
      spred_ += p * p;
      X(i) = xh(i) + step[i - 1];
    }
  }

  // E1: a step of the difference length along the oldest direction.
  void extra_step() {
    // x must be set before the rotation, which moves the direction used here to the last place
    // with count 1.
    for (int32_t i = 1; i <= n_; ++i) X(i) = xh(i) + dstep_ * D(i, 1);
    for (int32_t k = 1; k <= n_ - 1; ++k) c(k) = c(k + 1) + 1.0f;
    c(n_) = 1.0f;
    for (int32_t j = 1; j <= n_; ++j) {
      const float first = D(j, 1);
      for (int32_t k = 1; k <= n_ - 1; ++k) D(j, k) = D(j, k + 1);
      D(j, n_) = first;
    }
    stage_ = 2;
  }

  int32_t n_;
  float *x_, *f_;
  int32_t lda_;
  float *h_, *w_;
  float dstep_, dd_, dm_, dmm_, dtest_;
  int32_t nf_, q_;
  float smin_ = 0.0f, rho_ = 0.0f, tau_ = 1.0f, spred_ = 0.0f;
  int32_t stage_ = 5, ell_ = 1;
};

}  // namespace

void SNS01A(int32_t n, float* x, float* f, int32_t lda, float* ajinv, float dstep, float dmax,
            float acc, int32_t maxfun, int32_t& iprint, float* w, Sns01aResidual calfun,
            const float& p1, const float& p2, const float& p3, const float& p4) {
  // Hybrid's local arrays have this fixed size, so the test must precede any use of it.
  if (n > sns01a_max_unknowns) {
    (void)rt::write_fmt(out_unit, "(' (SNS01A) N=',I10,' IS TOO LARGE')", n);
    iprint = -5;
    return;
  }
  if (iprint > 0) (void)rt::write_fmt(out_unit, "('1')");
  Hybrid hy(n, x, f, lda, ajinv, dstep, dmax, w);
  int32_t ncall = 0;
  const auto fail = [&](int32_t code, float s) {
    switch (code) {
      case 1:
        (void)rt::write_fmt(out_unit,
                            "(///5X,'ERROR RETURN FROM SNS01A BECAUSE A NEARBY ',"
                            "'STATIONARY POINT OF F(X) IS PREDICTED')");
        break;
      case 2:
        (void)rt::write_fmt(out_unit,
                            "(///5X,'ERROR RETURN FROM SNS01A BECAUSE THERE HAVE BEEN',I5,"
                            "' CALLS OF CALFUN')",
                            ncall);
        break;
      case 3:
        (void)rt::write_fmt(out_unit,
                            "(///5X,'ERROR RETURN FROM SNS01A BECAUSE',I5,"
                            "' CALLS OF CALFUN FAILED TO IMPROVE THE RESIDUALS')",
                            hy.failures_allowed());
        break;
      default:
        (void)rt::write_fmt(out_unit,
                            "(///5X,'ERROR RETURN FROM SNS01A BECAUSE F(X) ',"
                            "'FAILED TO DECREASE USING A NEW JACOBIAN')");
        break;
    }
    iprint = -code;
    // When the call limit is reached, the latest point has not yet passed through after_call; if
    // it beats the recorded best, x and f keep it.
    if (!(code == 2 && s < hy.smin())) hy.restore_best();
  };
  for (;;) {
    ++ncall;
    calfun(p1, p2, p3, p4, n, x, f);
    float s = 0.0f;
    for (int32_t i = 0; i < n; ++i) s += f[i] * f[i];
    // Convergence is tested before the failure and call-limit tests, so a solution found on the
    // last permitted call still counts as success. A start point that already satisfies it returns
    // with ajinv untouched.
    if (s <= acc * acc) {
      if (iprint > 0) {
        (void)rt::write_fmt(out_unit,
                            "(///5X,'THE FINAL SOLUTION CALCULATED BY SNS01A REQUIRED',I5,"
                            "' CALLS OF CALFUN, AND IS')",
                            ncall);
        print_point(n, x, f, s);
      }
      return;
    }
    if (const int32_t code = hy.failure_test(s); code != 0) return fail(code, s);
    if (ncall >= maxfun) return fail(2, s);
    if (iprint > 0) {
      (void)rt::write_fmt(out_unit, "(///5X,'AT THE',I5,' TH CALL OF CALFUN WE HAVE')", ncall);
      print_point(n, x, f, s);
    }
    switch (hy.after_call(s)) {
      case Hybrid::Next::call:
        break;
      case Hybrid::Next::error1:
        return fail(1, s);
    }
  }
}

}  // namespace tavik::waves
