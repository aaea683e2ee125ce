#include "solve/slamming/pressure_pulse.hpp"

#include <lapacke.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/debug_log.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "solve/slamming/slam_messages.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve::slamming {

namespace {

template <class... A>
void vi_cof_line(int32_t msg_unit, const A&... args) {
  const rt::IoStatus st = rt::write_list(vi_cof_unit, args...);
  if (!st.ok()) support::stop_write_failure(msg_unit, "find_vi_cof", vi_cof_unit, st);
}

void open_vi_cof(int32_t msg_unit) {
  if (rt::is_open(vi_cof_unit)) return;
  rt::OpenSpec spec;
  spec.file = "vi_cof.dat";
  spec.status = rt::FileStatus::Replace;
  spec.action = rt::Action::Write;
  const rt::IoStatus st = rt::open_unit(vi_cof_unit, spec);
  if (!st.ok()) support::stop_output_failure(msg_unit, "find_vi_cof", st, "vi_cof.dat");
}

double law(const std::array<double, NGAMMA>& c, int32_t n, double h) {
  double v = 0;
  for (int32_t j = 1; j <= n; ++j) v += c[static_cast<size_t>(j - 1)] * gamma_power(j, h);
  return v;
}

}  // namespace

InflowLaw find_vi_cof(int32_t msg_unit, const slam_section& section, double Vr0, double a,
                      double h0, double t, double dt) {
  const bem2d_table& tab = section.tab;
  const int32_t n = tab.ngamma;
  const double dtp = (t + dt) - t;
  const double d0 = INTERP1_R8(h0, tab.h, tab.pen);
  auto d = [&](double tau) { return d0 - Vr0 * tau - 0.5 * a * tau * tau; };
  InflowLaw r;
  r.h1 = INTERP1_R8(d(dtp), tab.pen, tab.h);
  const double Vr1 = Vr0 + a * dt;
  if (r.h1 == h0) {
    // No relative motion over the step: the secant and the samples are
    // undefined, the law is the constant inflow.
    r.vi_cof[0] = Vr0;
    return r;
  }
  const int32_t M = n == 3 ? 6 : 2 * n;
  std::vector<double> hk, target;
  try {
    hk.resize(static_cast<size_t>(M));
    target.resize(static_cast<size_t>(M));
  } catch (const std::bad_alloc&) {
    error_stop_on(msg_unit,
                  {"ERROR: Error detected in 'find_vi_cof'", "Not able to allocate amat etc."});
  }
  for (int32_t k = 1; k <= M; ++k) {
    const double tau = (t + k * dt / (M + 1)) - t;
    hk[static_cast<size_t>(k - 1)] = INTERP1_R8(d(tau), tab.pen, tab.h);
    target[static_cast<size_t>(k - 1)] = Vr0 + a * tau;
  }
  if (n == 3) {
    open_vi_cof(msg_unit);
    vi_cof_line(msg_unit, "h, Vr(h)");
    vi_cof_line(msg_unit, h0, Vr0);
    vi_cof_line(msg_unit, r.h1, Vr1);
    const double K = (Vr1 - Vr0) / (r.h1 - h0);
    for (int32_t k = 1; k <= M; ++k)
      vi_cof_line(msg_unit, hk[size_t(k - 1)], target[size_t(k - 1)]);
    vi_cof_line(msg_unit, "amat, cvec");
    // A sample that lands on h0 or h1 (the section reversing within the step)
    // says nothing about the curvature: it is written unnormalised and left
    // out of the mean; with no sample left the law is the secant.
    double sum = 0;
    int32_t used = 0;
    for (int32_t k = 1; k <= M; ++k) {
      const double h = hk[size_t(k - 1)];
      const double cvec = -K * (h - h0) + (target[size_t(k - 1)] - Vr0);
      const double amat = (h - h0) * (h - r.h1);
      if (amat == 0) {
        vi_cof_line(msg_unit, amat, cvec);
        continue;
      }
      const double rk = cvec / amat;
      vi_cof_line(msg_unit, 1.0, rk);
      sum += rk;
      ++used;
    }
    const double c3 = used > 0 ? sum / used : 0.0;
    const double Kp = K - (r.h1 - h0) * c3;
    r.vi_cof = {(h0 * c3 - Kp) * h0 + Vr0, Kp - 2 * c3 * h0, c3};
    vi_cof_line(msg_unit, "a,b,c, vi_cof");
    vi_cof_line(msg_unit, Vr0, Kp, c3, r.vi_cof[0], r.vi_cof[1], r.vi_cof[2]);
    vi_cof_line(msg_unit, "h, Vr(calculated), Vr(true)");
    auto check = [&](double h, double tv) {
      const double v = law(r.vi_cof, 3, h);
      vi_cof_line(msg_unit, h, v, tv, (tv - v) / v);
    };
    check(h0, Vr0);
    for (int32_t k = 1; k <= M; ++k) check(hk[size_t(k - 1)], target[size_t(k - 1)]);
    check(r.h1, Vr1);
    return r;
  }
  // Constrained least squares: min |C - A x| subject to B x = D.
  const int32_t P = 2;
  std::vector<double> A(size_t(M) * size_t(n)), B(size_t(P) * size_t(n)), C(target), D{Vr0, Vr1},
      x(size_t(std::max(n, 1)));
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t k = 1; k <= M; ++k)
      A[size_t(k - 1 + M * (i - 1))] = gamma_power(i, hk[size_t(k - 1)]);
    B[size_t(0 + P * (i - 1))] = gamma_power(i, h0);
    B[size_t(1 + P * (i - 1))] = gamma_power(i, r.h1);
  }
  const lapack_int info = LAPACKE_dgglse(LAPACK_COL_MAJOR, M, n, P, A.data(), std::max(M, 1),
                                         B.data(), P, C.data(), D.data(), x.data());
  if (info != 0)
    error_stop_on(msg_unit, {"ERROR: Error detected in 'find_vi_cof'",
                             "Lapack: INFO = " + std::to_string(info)});
  for (int32_t i = 1; i <= std::min(n, NGAMMA); ++i) r.vi_cof[size_t(i - 1)] = x[size_t(i - 1)];
  return r;
}

namespace {

// The table's gamma coefficient at contour point i, function j and immersion
// h: linear in h above the first row, scaled to zero at h = 0 below it.
struct GammaAt {
  const bem2d_table& tab;
  double h;
  int32_t row;  // interval of h when interpolating; 0 when scaling row 1
  GammaAt(const bem2d_table& t, double hh) : tab(t), h(hh) {
    row = (h > tab.h(1) || tab.h(1) <= 0) ? LOCATE_R8(h, tab.h) : 0;
  }
  double operator()(const rt::FArray<double, 3>& g, int32_t i, int32_t j) const {
    if (row == 0) return g(1, i, j) * (h / tab.h(1));
    const int32_t r = row;
    return g(r, i, j) + (g(r + 1, i, j) - g(r, i, j)) * (h - tab.h(r)) / (tab.h(r + 1) - tab.h(r));
  }
};

}  // namespace

void PRS_PULS(double h0, double h1, double h2, double a1, double a2,
              const std::array<double, NGAMMA>& v1_cof, const std::array<double, NGAMMA>& v2_cof,
              double dt, const slam_section& section, bem2d_snapshot& snap, bool debuglog) {
  const bem2d_table& tab = section.tab;
  if (debuglog) geometry::write_debug_log("PRS_PULS");
  const GammaAt at0(tab, h0), at1(tab, h1), at2(tab, h2);
  const double small = static_cast<double>(1.0e-5f);
  for (int32_t i = 1; i <= snap.np; ++i) {
    double S1 = 0, S2 = 0;
    for (int32_t j = 1; j <= std::min(tab.ngamma, NGAMMA); ++j) {
      const double g1h0 = at0(tab.gam1, i, j), g2h0 = at0(tab.gam2, i, j);
      const double g1h1 = at1(tab.gam1, i, j), g2h1 = at1(tab.gam2, i, j);
      const double g1h2 = at2(tab.gam1, i, j), g2h2 = at2(tab.gam2, i, j);
      const double c1 = v1_cof[size_t(j - 1)], c2 = v2_cof[size_t(j - 1)];
      S1 += c1 * ((g1h1 + g2h1) - (g1h0 + g2h0));
      S2 += c2 * ((g1h2 + g2h2) - (g1h0 + g2h0));
      if (debuglog && std::abs(S1) + std::abs(S2) > small) {
        geometry::write_debug_log(i, j, 1, c1, g1h1, g1h0, g2h1, g2h0);
        geometry::write_debug_log(i, j, 2, c2, g1h2, g1h0, g2h2, g2h0);
      }
    }
    const double p1 = S1 / dt, p2 = S2 / dt;
    snap.puls2(i) = (p2 - p1) / (a2 - a1);
    snap.puls1(i) = p1 - snap.puls2(i) * a1;
    if (debuglog && std::abs(p1) + std::abs(p2) > small)
      geometry::write_debug_log(i, p1, p2, snap.puls2(i), snap.puls1(i), a1, a2, h0, h1, h2);
  }
}

}  // namespace tavik::solve::slamming
