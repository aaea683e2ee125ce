#include "solve/slamming/slam_data.hpp"

#include <new>
#include <string>

#include "runtime/list_directed.hpp"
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
  return {{{b.xmin, y0, z0},
           {b.xmin, y0, z1},
           {b.xmax, y0, z0},
           {b.xmax, y0, z1},
           {b.xmin, y1, z0},
           {b.xmin, y1, z1},
           {b.xmax, y1, z0},
           {b.xmax, y1, z1}}};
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

rt::IoStatus read_box_line(slam_box& b, int32_t unit) {
  return rt::read_list(unit, b.xc, b.xmin, b.xmax, b.yc, b.ymin, b.ymax, b.zc, b.zmin, b.zmax);
}

rt::IoStatus write_box_line(const slam_box& b, int32_t unit) {
  return rt::write_list(unit, b.xc, b.xmin, b.xmax, b.yc, b.ymin, b.ymax, b.zc, b.zmin, b.zmax);
}

double snap_ymin(const bem2d_snapshot& s) {
  double v = std::numeric_limits<double>::max();
  for (int32_t k = 1; k <= static_cast<int32_t>(s.y.size()); ++k) v = std::min(v, s.y(k));
  return v;
}

double snap_ymax(const bem2d_snapshot& s) {
  double v = -std::numeric_limits<double>::max();
  for (int32_t k = 1; k <= static_cast<int32_t>(s.y.size()); ++k) v = std::max(v, s.y(k));
  return v;
}

Vec3 panel_normal3(const slam_panel_set& s, int32_t i) {
  const std::vector<double>& g = set_panel(s, i).gnorm;
  return {g.at(0), g.at(1), g.at(2)};
}

std::array<double, 6> panel_gnorm6(const slam_panel_set& s, int32_t i) {
  const std::vector<double>& g = set_panel(s, i).gnorm;
  std::array<double, 6> v{};
  for (size_t k = 0; k < 6; ++k) v[k] = g.at(k);
  return v;
}

void free_panel_set(slam_panel_set& s) {
  if (s.npan <= 0) return;
  s.npan = 0;
  s.panel.clear();
  s.panel.shrink_to_fit();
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

void ALLOCATE_SNAPSHOT_SHORT(const bem2d_table& tab, bool slampuls, bem2d_snapshot& snap) {
  allocate_snapshot_arrays(tab, slampuls, snap);
}

void DEALLOCATE_SNAPSHOT(bem2d_snapshot& snap, bool slampuls) {
  for (Vec<double>* a : {&snap.cs, &snap.psi, &snap.y, &snap.z, &snap.w}) a->deallocate();
  snap.np = 0;
  if (slampuls) {
    snap.puls2.deallocate();
    snap.puls1.deallocate();
  }
}

void DELETE_TABLE_2DBEM(bem2d_table& tab) {
  for (Vec<double>* a : {&tab.h, &tab.hcol2, &tab.pen}) a->deallocate();
  tab.cs_tab.deallocate();
  tab.psi_tab.deallocate();
  tab.gam1.deallocate();
  tab.gam2.deallocate();
  for (Table2<double>* a : {&tab.yc, &tab.zc, &tab.wc}) a->deallocate();
}

namespace {

template <class T>
T power_of(int32_t n, T x) {
  T r = 1;
  for (int32_t k = 1; k <= n - 1; ++k) r *= x;
  return r;
}

template <class T>
T power_derivative(int32_t n, T x) {
  if (n <= 1) return 0;
  return static_cast<T>(n - 1) * power_of(n - 1, x);
}

}  // namespace

float gamma_power(int32_t n, float x) {
  return power_of(n, x);
}
double gamma_power_derivative(int32_t n, double x) {
  return power_derivative(n, x);
}
float gamma_power_derivative(int32_t n, float x) {
  return power_derivative(n, x);
}

double gamma_power(int32_t n, double x) {
  if (n == 1) return 1.0;
  double r = 1.0;
  for (int32_t k = 1; k <= n - 1; ++k) r *= x;
  return r;
}

}  // namespace tavik::solve::slamming
