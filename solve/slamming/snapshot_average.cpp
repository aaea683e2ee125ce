#include "solve/slamming/snapshot_average.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "solve/slamming/section_outputs.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve::slamming {

namespace {

struct Run {
  int32_t m = 1, first = 1, last = 0;  // empty when last < first
};

template <class Admissible>
Run run_around_nearest(double y, double zq, const bem2d_snapshot& S, bool ordered,
                       Admissible admissible) {
  Run r;
  r.m = ordered ? S.contour.nearest.nearest(y, zq, S.y, S.z) : NEAREST2_R8(y, zq, S.y, S.z);
  if (!admissible(r.m)) return r;
  r.first = r.m;
  while (r.first > 1 && admissible(r.first - 1)) --r.first;
  r.last = r.m;
  while (r.last < S.np && admissible(r.last + 1)) ++r.last;
  return r;
}

double dist2(const bem2d_snapshot& S, int32_t i, double y, double zq) {
  const double dy = S.y(i) - y, dz = S.z(i) - zq;
  return dy * dy + dz * dz;
}

PointPair means(const bem2d_snapshot& S, int32_t first, int32_t last, const Vec<double>& a,
                const Vec<double>& b, bool ordered) {
  if (first == last) return {a(first), b(first)};
  snapshot_search& memo = S.contour;
  if (ordered && memo.first == first && memo.last == last && memo.values == a.data())
    return {memo.mean_a, memo.mean_b};
  const double *w = &S.w(first), *pa = &a(first), *pb = &b(first);
  double sw = 0, sa = 0, sb = 0;
  for (int32_t i = 0; i <= last - first; ++i) {
    sw += w[i];
    sa += w[i] * pa[i];
    sb += w[i] * pb[i];
  }
  const PointPair r{sa / sw, sb / sw};
  if (ordered)
    memo.first = first, memo.last = last, memo.values = a.data(), memo.mean_a = r.a,
    memo.mean_b = r.b;
  return r;
}

PointPair radius_lookup(double x, double y, double z, double s, double r2, const bem2d_snapshot& S,
                        bool ordered, const Vec<double>& a, const Vec<double>& b) {
  const double zq = z + s * (S.centre[0] - x);
  const Run r =
      run_around_nearest(y, zq, S, ordered, [&](int32_t i) { return dist2(S, i, y, zq) <= r2; });
  if (r.last < r.first) return {};
  return means(S, r.first, r.last, a, b, ordered);
}

PointPair panel_means(double y, double zq, double zmin, double zmax, double r2,
                      const bem2d_snapshot& S, bool ordered) {
  const Run r = run_around_nearest(y, zq, S, ordered, [&](int32_t i) {
    const double zi = S.z(i);
    return dist2(S, i, y, zq) <= r2 && zmin <= zi && zi <= zmax;
  });
  if (r.last >= r.first) return means(S, r.first, r.last, S.cs, S.psi, ordered);
  const int32_t m = r.m;
  if (dist2(S, m, y, zq) > r2) return {};
  if (S.np < 2) return {S.cs(1), S.psi(1)};
  // The pair of neighbours around the lower window limit; at the ends of the
  // contour the end pair.
  int32_t lo;
  if (m == S.np) {
    lo = S.np - 1;
  } else {
    const bool straddles =
        (S.z(m) >= zmin && zmin >= S.z(m + 1)) || (S.z(m) < zmin && zmin <= S.z(m + 1));
    lo = straddles ? m : std::max(m - 1, 1);
  }
  return means(S, lo, lo + 1, S.cs, S.psi, ordered);
}

}  // namespace

PointPair SNAPSHOT_AT_PANEL(double x, double y, double z, double s, double zmin, double zmax,
                            double r2, const bem2d_snapshot& S, bool ordered) {
  const double zq = z + s * (S.centre[0] - x);
  snapshot_search& memo = S.contour;
  const std::array<double, 4> query{y, zq, zmin, zmax};
  if (ordered && memo.has_query && memo.query == query && memo.query_r2 == r2)
    return {memo.query_a, memo.query_b};
  const PointPair p = panel_means(y, zq, zmin, zmax, r2, S, ordered);
  if (ordered)
    memo.has_query = true, memo.query = query, memo.query_r2 = r2, memo.query_a = p.a,
    memo.query_b = p.b;
  return p;
}

PointPair SNAPSHOT_PULS_AT_POINT(double x, double y, double z, double s, double r2,
                                 const bem2d_snapshot& S, bool ordered) {
  return radius_lookup(x, y, z, s, r2, S, ordered, S.puls1, S.puls2);
}

PointPair SNAPSHOT_COEF_AT_POINT(double x, double y, double z, double s, double r2,
                                 const bem2d_snapshot& S) {
  return radius_lookup(x, y, z, s, r2, S, false, S.cs, S.psi);
}

double WEIGHTED_MEAN(const Vec<double>& w, const Vec<double>& v) {
  double sw = 0, sv = 0;
  for (int64_t i = 1; i <= static_cast<int64_t>(w.size()); ++i) {
    sw += w(i);
    sv += w(i) * v(i);
  }
  return sv / sw;
}

namespace {

// The 2-D pressure at contour point k: psi (a2 - a1) + max(cs, 0) min(V, 0)^2 / 2.
double contour_pressure(const bem2d_snapshot& S, int32_t k, double V, double a1, double a2) {
  const double Vm = std::min(V, 0.0);
  return S.psi(k) * (a2 - a1) + std::max(S.cs(k), 0.0) * 0.5 * Vm * Vm;
}

void open_strip_file(const std::string& name, int32_t unit, std::string_view routine) {
  rt::OpenSpec spec;
  spec.file = name;
  spec.status = rt::FileStatus::Replace;
  spec.action = rt::Action::Write;
  const rt::IoStatus st = rt::open_unit(unit, spec);
  if (!st.ok()) support::stop_output_failure(6, routine, st, name);
}

void close_strip_file(const std::string& name, int32_t unit, std::string_view routine,
                      const rt::IoStatus& written) {
  const rt::IoStatus st = support::finish_output(unit, written);
  if (!st.ok()) support::stop_output_failure(6, routine, st, name);
}

bool between(double v, double a, double b) {
  return (a <= v && v <= b) || (b <= v && v <= a);
}

}  // namespace

double SECTION_FORCE_2D(const bem2d_snapshot& S, double V, double a1, double a2) {
  const int32_t np = S.np;
  double F = 0;
  bool backward_next = true;  // the first corner takes the backward segment
  for (int32_t k = 1; k <= np; ++k) {
    double dy, dz;
    if (k == 1) {
      dy = S.y(2) - S.y(1);
      dz = S.z(2) - S.z(1);
    } else if (k == np) {
      dy = S.y(np) - S.y(np - 1);
      dz = S.z(np) - S.z(np - 1);
    } else {
      const double by = S.y(k) - S.y(k - 1), bz = S.z(k) - S.z(k - 1);
      const double fy = S.y(k + 1) - S.y(k), fz = S.z(k + 1) - S.z(k);
      const double c =
          (by * fy + bz * fz) / (std::sqrt(by * by + bz * bz) * std::sqrt(fy * fy + fz * fz));
      if (c < 0.9) {
        dy = backward_next ? by : fy;
        dz = backward_next ? bz : fz;
        backward_next = !backward_next;
      } else {
        dy = S.y(k + 1) - S.y(k - 1);
        dz = S.z(k + 1) - S.z(k - 1);
      }
    }
    F += contour_pressure(S, k, V, a1, a2) * S.w(k) * dy / std::sqrt(dy * dy + dz * dz);
  }
  return F;
}

void SNAPSHOT_CHECK_PRINT(int32_t k, const bem2d_snapshot& S, const bem2d_table& tab) {
  const int32_t u = slam_debug_unit;
  // Rows k and k + 1 of an old-layout table are compared.
  if (!rt::is_open(u) || k < 1 || k + 1 > tab.nh) return;
  (void)rt::write_list(u, "Interpolation check of snapshot at h = ", S.h);
  (void)rt::write_list(u, "kh", k, S.hcol2, between(S.hcol2, tab.hcol2(k), tab.hcol2(k + 1)));
  if (tab.cs_tab.size() == 0) return;
  for (int32_t i = 1; i <= S.np; ++i) {
    const std::pair<const char*, std::pair<const Vec<double>*, const Table2<double>*>> rows[] = {
        {"cs", {&S.cs, &tab.cs_tab}},
        {"psi", {&S.psi, &tab.psi_tab}},
        {"y", {&S.y, &tab.yc}},
        {"z", {&S.z, &tab.zc}},
        {"l", {&S.w, &tab.wc}}};
    for (const auto& [label, arrays] : rows) {
      const double v = (*arrays.first)(i);
      const Table2<double>& t = *arrays.second;
      (void)rt::write_list(u, label, i, k, v, between(v, t(k, i), t(k + 1, i)));
    }
  }
}

void WRITE_SNAPSHOT_STRIPS(const bem2d_snapshot& S, double s, const std::string& name,
                           int32_t unit) {
  const double L = S.xlen, xc = S.centre[0], t = s * L / 2;
  const int32_t n = S.np - 1;  // strips
  open_strip_file(name, unit, "WRITE_SNAPSHOT_STRIPS");
  rt::IoStatus st = rt::write_fmt(unit, "(10I8)", 1, 4 * n, n, 4 * n);
  if (st.ok()) st = rt::write_fmt(unit, "(10I8)", 1, n);
  for (int32_t i = 1; i <= n && st.ok(); ++i) {
    const double nodes[4][3] = {{xc - L / 2, S.y(i), S.z(i) - t},
                                {xc - L / 2, S.y(i + 1), S.z(i + 1) - t},
                                {xc + L / 2, S.y(i + 1), S.z(i + 1) + t},
                                {xc + L / 2, S.y(i), S.z(i) + t}};
    for (const auto& p : nodes) {
      st = rt::write_fmt(unit, "(6E12.5)", p[0], p[1], p[2]);
      if (!st.ok()) break;
    }
  }
  for (int32_t j = 0; j <= n - 1 && st.ok(); ++j)
    st = rt::write_fmt(unit, "(10I8)", 4 * j + 1, 4 * j + 2, 4 * j + 3, -(4 * j + 4));
  close_strip_file(name, unit, "WRITE_SNAPSHOT_STRIPS", st);
}

void WRITE_SNAPSHOT_PRESSURE(const bem2d_snapshot& S, double V, double a1, double a2,
                             const std::string& name, int32_t unit) {
  open_strip_file(name, unit, "WRITE_SNAPSHOT_PRESSURE");
  rt::IoStatus st;
  for (int32_t i = 1; i <= S.np - 1 && st.ok(); ++i) {
    const double p = contour_pressure(S, i, V, a1, a2), q = contour_pressure(S, i + 1, V, a1, a2);
    st = rt::write_fmt(unit, "(4E12.5)", p, q, q, p);
  }
  close_strip_file(name, unit, "WRITE_SNAPSHOT_PRESSURE", st);
}

}  // namespace tavik::solve::slamming
