#include "solve/slamming/snapshot_average.hpp"

#include <cmath>

namespace tavik::solve::slamming {

namespace {

struct Run {
  int32_t m = 1, first = 1, last = 0;  // empty when last < first
};

template <class Admissible>
Run run_around_nearest(double y, double zq, const bem2d_snapshot& S, bool ordered, Admissible admissible) {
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
  if (ordered) memo.first = first, memo.last = last, memo.values = a.data(), memo.mean_a = r.a, memo.mean_b = r.b;
  return r;
}

PointPair radius_lookup(double x, double y, double z, double s, double r2, const bem2d_snapshot& S,
                        bool ordered, const Vec<double>& a, const Vec<double>& b) {
  const double zq = z + s * (S.centre[0] - x);
  const Run r = run_around_nearest(y, zq, S, ordered, [&](int32_t i) { return dist2(S, i, y, zq) <= r2; });
  if (r.last < r.first) return {};
  return means(S, r.first, r.last, a, b, ordered);
}

PointPair panel_means(double y, double zq, double zmin, double zmax, double r2, const bem2d_snapshot& S,
                      bool ordered) {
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
  if (ordered && memo.has_query && memo.query == query && memo.query_r2 == r2) return {memo.query_a, memo.query_b};
  const PointPair p = panel_means(y, zq, zmin, zmax, r2, S, ordered);
  if (ordered) memo.has_query = true, memo.query = query, memo.query_r2 = r2, memo.query_a = p.a, memo.query_b = p.b;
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

double SECTION_FORCE_2D(const bem2d_snapshot& S, double V, double a1, double a2) {
  const double Vm = std::min(V, 0.0);
  const double q = 0.5 * Vm * Vm;
  const double a = a2 - a1;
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
      const double c = (by * fy + bz * fz) / (std::sqrt(by * by + bz * bz) * std::sqrt(fy * fy + fz * fz));
      if (c < 0.9) {
        dy = backward_next ? by : fy;
        dz = backward_next ? bz : fz;
        backward_next = !backward_next;
      } else {
        dy = S.y(k + 1) - S.y(k - 1);
        dz = S.z(k + 1) - S.z(k - 1);
      }
    }
    const double p = S.psi(k) * a + std::max(S.cs(k), 0.0) * q;
    F += p * S.w(k) * dy / std::sqrt(dy * dy + dz * dz);
  }
  return F;
}

}  // namespace tavik::solve::slamming
