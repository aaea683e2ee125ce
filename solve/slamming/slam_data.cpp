#include "solve/slamming/slam_data.hpp"

#include <new>
#include <string>

#include "solve/slamming/slam_messages.hpp"

namespace tavik::solve::slamming {

bool box_contains(const Vec3& p, const slam_box& b) {
  return b.xmin < p[0] && p[0] < b.xmax && b.ymin < p[1] && p[1] < b.ymax && b.zmin < p[2] &&
         p[2] < b.zmax;
}

std::array<Vec3, 8> box_vertices(const slam_box& b, std::optional<double> ymin,
                                 std::optional<double> ymax, std::optional<double> zmin,
                                 std::optional<double> zmax) {
  const double y0 = ymin.value_or(b.ymin), y1 = ymax.value_or(b.ymax);
  const double z0 = zmin.value_or(b.zmin), z1 = zmax.value_or(b.zmax);
  return {{{b.xmin, y0, z0}, {b.xmin, y0, z1}, {b.xmax, y0, z0}, {b.xmax, y0, z1},
           {b.xmin, y1, z0}, {b.xmin, y1, z1}, {b.xmax, y1, z0}, {b.xmax, y1, z1}}};
}

double table_ymin(const bem2d_table& t) {
  double v = std::numeric_limits<double>::max();
  for (size_t k = 0; k < t.yc.size(); ++k) v = std::min(v, t.yc.data()[k]);
  return v;
}

double table_ymax(const bem2d_table& t) {
  double v = -std::numeric_limits<double>::max();
  for (size_t k = 0; k < t.yc.size(); ++k) v = std::max(v, t.yc.data()[k]);
  return v;
}

namespace {

void allocate_snapshot_arrays(const bem2d_table& tab, bool slampuls, bem2d_snapshot& snap) {
  try {
    snap = bem2d_snapshot{};
    snap.np = tab.np;
    snap.cs.allocate(tab.np);
    snap.psi.allocate(tab.np);
    snap.y.allocate(tab.np);
    snap.z.allocate(tab.np);
    snap.w.allocate(tab.np);
    if (slampuls) {
      snap.puls1.allocate(tab.np);
      snap.puls2.allocate(tab.np);
    }
  } catch (const std::bad_alloc&) {
    debug_log_error_stop({"ERROR: Error detected in ALLOCATE_SNAPSHOT", "Not able to allocate!",
                          "ierr = " + std::to_string(1)});
  }
}

}  // namespace

void ALLOCATE_SNAPSHOT(double h, double depth, bool slampuls, const bem2d_table& tab,
                       bem2d_snapshot& snap) {
  if (snap.np == 0) allocate_snapshot_arrays(tab, slampuls, snap);
  const int32_t i = LOCATE_R8(h, tab.h);
  snap.h = h;
  snap.depth = depth;
  snap.centre = box_centre(tab.box);
  snap.xlen = box_xlen(tab.box);
  snap.zlow = tab.zlow;
  if (slampuls) {
    snap.hcol2 = INTERP1_AT_R8(i, h, tab.h, tab.hcol2);
    for (int32_t k = 1; k <= tab.np; ++k) {
      snap.y(k) = tab.yc(1, k);
      snap.z(k) = tab.zc(1, k);
      snap.w(k) = tab.wc(1, k);
    }
    return;
  }
  if (h <= 0) return;
  snap.hcol2 = INTERP1_AT_R8(i, h, tab.h, tab.hcol2);
  // Each column interpolated in interval i, as INTERP1_AT does.
  auto column = [&](const Table2<double>& t, int32_t k) {
    return t(i, k) + (t(i + 1, k) - t(i, k)) * (h - tab.h(i)) / (tab.h(i + 1) - tab.h(i));
  };
  for (int32_t k = 1; k <= tab.np; ++k) {
    snap.cs(k) = column(tab.cs_tab, k);
    snap.psi(k) = column(tab.psi_tab, k);
    snap.y(k) = column(tab.yc, k);
    snap.z(k) = column(tab.zc, k);
    snap.w(k) = column(tab.wc, k);
  }
}

double gamma_power(int32_t n, double x) {
  if (n == 1) return 1.0;
  double r = 1.0;
  for (int32_t k = 1; k <= n - 1; ++k) r *= x;
  return r;
}

}  // namespace tavik::solve::slamming
