#include "mesh/hull_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>

#include "mesh/resample.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::mesh {

namespace {

enum class Side { wet, dry };

struct Point {
  float x = 0, y = 0, z = 0;
};

// Work storage of one meshing call: part lists of the curves of a patch
// (column = curve), their counts, and the vectors of one resampling.
struct HullWork {
  int32_t W = 0;
  rt::FArray<float, 2> lx, ly, lz;       // (W, W) part lists
  rt::FArray<int32_t, 1> parts;          // (W) entries of the part list of a curve
  rt::FArray<int32_t, 1> levels;         // (W) levels of a curve taking part in the rows
  rt::FArray<float, 1> rx, ry, rz;       // (W) points of one row
  rt::FArray<float, 1> arc, wx, wy, wz;  // (W) resampling work

  explicit HullWork(int32_t w)
      : W(w),
        lx(w, w),
        ly(w, w),
        lz(w, w),
        parts(w),
        levels(w),
        rx(w),
        ry(w),
        rz(w),
        arc(w),
        wx(w),
        wy(w),
        wz(w) {}

  std::span<float> col(rt::FArray<float, 2>& a, int32_t c) { return {&a(1, c), size_t(W)}; }
  std::span<float> vec(rt::FArray<float, 1>& a) { return {a.data(), size_t(W)}; }

  void set(int32_t pos, int32_t c, const Point& p) {
    lx(pos, c) = p.x;
    ly(pos, c) = p.y;
    lz(pos, c) = p.z;
  }
  Point get(int32_t pos, int32_t c) const { return {lx(pos, c), ly(pos, c), lz(pos, c)}; }

  void resample_list(int32_t c, int32_t n, int32_t m, const ResampleSite& site) {
    resample_polyline(n, col(lx, c), col(ly, c), col(lz, c), m, vec(arc), vec(wx), vec(wy), vec(wz),
                      site);
  }
};

// The point s of the way from a to b, s = -z_a / (z_b - z_a), 0 when the
// heights differ by 1.0e-4 or less.
Point waterline_crossing(const Point& a, const Point& b) {
  const float dz = b.z - a.z;
  const float s = std::fabs(dz) <= 1.0e-4f ? 0.0f : (0.0f - a.z) / dz;
  return {a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, a.z + (b.z - a.z) * s};
}

Point patch_point(const PatchData& d, int32_t j, int32_t c, int32_t k) {
  return {d.X(j, c, k), d.Y(j, c, k), d.Z(j, c, k)};
}

int32_t point_count(const PatchData& d, int32_t c, int32_t k) {
  return std::max(d.npts(c, k), 0);
}

// Leading points of a curve with z <= 0.
int32_t leading_submerged(const PatchData& d, int32_t c, int32_t k) {
  const int32_t n = point_count(d, c, k);
  int32_t h = 0;
  while (h < n && d.Z(h + 1, c, k) <= 0.0f) ++h;
  return h;
}

// Fills the part list of curve c on the side; returns its length.
int32_t build_part_list(Side side, const PatchData& d, int32_t c, int32_t k, HullWork& w) {
  const int32_t n = point_count(d, c, k);
  const int32_t h = leading_submerged(d, c, k);
  int32_t m = 0;
  if (side == Side::wet) {
    if (h == 0) return 0;
    if (h < n)
      w.set(++m, c, waterline_crossing(patch_point(d, h, c, k), patch_point(d, h + 1, c, k)));
    for (int32_t j = h; j >= 1; --j) w.set(++m, c, patch_point(d, j, c, k));
  } else {
    if (h == n) return 0;
    for (int32_t j = n; j >= h + 1; --j) w.set(++m, c, patch_point(d, j, c, k));
    if (h > 0)
      w.set(++m, c, waterline_crossing(patch_point(d, h, c, k), patch_point(d, h + 1, c, k)));
  }
  return m;
}

// The single point of a crossing end between a curve with a part list (from)
// and its empty neighbour (to): on the wet side where the line through the
// curves' first points meets z = 0, on the dry side where the line through
// their last points does.
Point end_crossing(Side side, const PatchData& d, int32_t k, int32_t from, int32_t to) {
  if (side == Side::wet)
    return waterline_crossing(patch_point(d, 1, from, k), patch_point(d, 1, to, k));
  // Dry side: interpolated from the submerged top point toward the other one.
  const Point tf = patch_point(d, std::max(point_count(d, from, k), 1), from, k);
  const Point tt = patch_point(d, std::max(point_count(d, to, k), 1), to, k);
  Point p = waterline_crossing(tt, tf);
  p.z = 0.0f;
  return p;
}

// Type after the wet meshing, by what lies below the water.
int32_t rewritten_type(int32_t old_type, bool none_submerged, bool all_submerged) {
  if (none_submerged) {
    if (old_type == 1 || old_type == 10) return 2;
    if (old_type == -1 || old_type == -10) return 4;
    return old_type;
  }
  if (all_submerged) {
    if (old_type == 0 || old_type == 1 || old_type == 10) return 0;
    if (old_type == -1 || old_type == -10) return -2;
  }
  return old_type;
}

bool every_point_submerged(const PatchData& d, int32_t k) {
  for (int32_t c = 1; c <= d.ncurv(k); ++c) {
    const int32_t n = point_count(d, c, k);
    if (n == 0) return false;
    for (int32_t j = 1; j <= n; ++j)
      if (d.Z(j, c, k) > 0.0f) return false;
  }
  return true;
}

const char* routine_name(Side side) {
  return side == Side::wet ? "make_wet_hull_mesh" : "make_dry_hull_mesh";
}

// Meshes patch k on the side into the grids gx, gy, gz. Returns false when no
// curve of the patch has points on that side.
bool mesh_patch(Side side, const MeshParameters& p, const PatchData& d, int32_t k, HullWork& w,
                rt::FArray<float, 3>& gx, rt::FArray<float, 3>& gy, rt::FArray<float, 3>& gz) {
  const int32_t nx = p.NBX(k) + 1;
  const int32_t nz = p.NBZ(k) + 1;
  const bool may_cut = p.END_CURVE_METHOD(k) != 0;
  const int32_t ncurv = d.ncurv(k);

  int32_t k1 = 0, k2 = 0;
  for (int32_t c = 1; c <= ncurv; ++c) {
    w.parts(c) = build_part_list(side, d, c, k, w);
    w.levels(c) = 0;
    if (w.parts(c) > 0) {
      if (k1 == 0) k1 = c;
      k2 = c;
    }
  }
  if (k1 == 0) return false;

  // End lines: the first and last curve with points, or where the patch's
  // bottom (wet) or top (dry) line crosses the waterline next to them.
  const int32_t first = k1 == 1 ? 1 : k1 - 1;
  const int32_t last = k2 == ncurv ? ncurv : k2 + 1;
  const bool first_real = first == k1;
  const bool last_real = last == k2;
  const ResampleSite end_site{routine_name(side), "patch", k, "curve", 0};
  auto make_end = [&](int32_t e, bool real, int32_t neighbour) {
    ResampleSite site = end_site;
    site.curve = e;
    if (real) {
      w.resample_list(e, w.parts(e), nz, site);
    } else {
      const Point x = end_crossing(side, d, k, neighbour, e);
      for (int32_t j = 1; j <= nz; ++j) w.set(j, e, x);
      w.parts(e) = 1;
    }
    w.levels(e) = nz;
  };
  make_end(first, first_real, k1);
  if (last != first) make_end(last, last_real, k2);

  // Girth curves between the ends keep the levels that lie within the ends.
  for (int32_t c = first + 1; c <= last - 1; ++c) {
    if (w.parts(c) == 0) continue;
    const float x0 = w.lx(w.parts(c), c);
    int32_t a = nz, b = nz;
    if (first_real) {
      a = 0;
      for (int32_t j = 1; j <= nz; ++j) a += w.lx(j, first) >= x0 ? 1 : 0;
    }
    if (last_real) {
      b = 0;
      for (int32_t j = 1; j <= nz; ++j) b += w.lx(j, last) <= x0 ? 1 : 0;
    }
    if (a == 0 || b == 0) {
      w.parts(c) = 0;
      continue;
    }
    if (!may_cut) a = b = nz;
    const int32_t L = std::min(a, b);
    w.levels(c) = L;
    w.resample_list(c, w.parts(c), L < nz ? L + 1 : nz,
                    {routine_name(side), "patch", k, "curve", c});
  }

  // Rows: level j of every curve taking part, resampled along the patch.
  for (int32_t j = 1; j <= nz; ++j) {
    int32_t n = 0;
    for (int32_t c = 1; c <= ncurv; ++c) {
      if (w.parts(c) == 0 || w.levels(c) < j) continue;
      ++n;
      w.rx(n) = w.lx(j, c);
      w.ry(n) = w.ly(j, c);
      w.rz(n) = w.lz(j, c);
    }
    resample_polyline(n, w.vec(w.rx), w.vec(w.ry), w.vec(w.rz), nx, w.vec(w.arc), w.vec(w.wx),
                      w.vec(w.wy), w.vec(w.wz), {routine_name(side), "patch", k, "row", j});
    for (int32_t i = 1; i <= nx; ++i) {
      gx(i, j, k) = w.rx(i);
      gy(i, j, k) = w.ry(i);
      gz(i, j, k) = w.rz(i);
    }
  }
  return true;
}

struct GridSizes {
  int32_t NXM = 1, NZM = 1, W = 1;
};

GridSizes grid_sizes(const MeshParameters& p, const PatchData& d) {
  GridSizes s;
  int32_t nxm = 0, nzm = 0;
  for (int32_t k = 1; k <= d.npatch; ++k) {
    nxm = std::max(nxm, p.NBX(k) + 1);
    nzm = std::max(nzm, p.NBZ(k) + 1);
  }
  s.NXM = std::max(nxm, 1);
  s.NZM = std::max(nzm, 1);
  s.W = std::max({d.maxpts, d.maxcurv, s.NXM, s.NZM, 1});
  return s;
}

}  // namespace

void make_wet_hull_mesh(const Placement& place, const MeshParameters& p, PatchData& d, HullGrids& g,
                        int32_t& status) {
  status = 0;
  const GridSizes s = grid_sizes(p, d);
  const int32_t np = std::max(d.npatch, 0);
  try {
    g.wet_grid_x.allocate(s.NXM, s.NZM, np);
    g.wet_grid_y.allocate(s.NXM, s.NZM, np);
    g.wet_grid_z.allocate(s.NXM, s.NZM, np);
    HullWork w(s.W);

    for (int32_t k = 1; k <= d.npatch; ++k) {
      for (int32_t c = 1; c <= d.ncurv(k); ++c)
        for (int32_t j = 1; j <= d.npts(c, k); ++j)
          support::to_local_coords(d.X(j, c, k), d.Y(j, c, k), d.Z(j, c, k), place.DX, place.DY,
                                   place.DZ, place.HEEL, place.TRIM, place.ROTZ,
                                   place.ROTATE_FIRST);
      if (d.ptype(k) == 2) continue;
      const bool meshed =
          mesh_patch(Side::wet, p, d, k, w, g.wet_grid_x, g.wet_grid_y, g.wet_grid_z);
      d.ptype(k) = rewritten_type(d.ptype(k), !meshed, meshed && every_point_submerged(d, k));
    }
  } catch (const std::bad_alloc&) {
    mesh_stage_failed(status, status_hull_failed, "make_wet_hull_mesh", true);
  }
}

void make_dry_hull_mesh(const MeshParameters& p, const PatchData& d, HullGrids& g,
                        int32_t& status) {
  g.DRYFLAG = true;
  // A hull that barely rises above the water has no dry mesh.
  float xmin = 1.0e30f, xmax = -1.0e30f, zmax = 0.0f;
  bool any_point = false;
  for (int32_t k = 1; k <= d.npatch; ++k)
    for (int32_t c = 1; c <= d.ncurv(k); ++c)
      for (int32_t j = 1; j <= d.npts(c, k); ++j) {
        any_point = true;
        xmin = std::min(xmin, d.X(j, c, k));
        xmax = std::max(xmax, d.X(j, c, k));
        zmax = std::max(zmax, d.Z(j, c, k));
      }
  if (!any_point || zmax < 1.0e-4f * (xmax - xmin)) {
    g.DRYFLAG = false;
    return;
  }
  status = 0;
  const GridSizes s = grid_sizes(p, d);
  const int32_t np = std::max(d.npatch, 0);
  try {
    g.dry_grid_x.allocate(s.NXM, s.NZM, np);
    g.dry_grid_y.allocate(s.NXM, s.NZM, np);
    g.dry_grid_z.allocate(s.NXM, s.NZM, np);
    HullWork w(s.W);
    for (int32_t k = 1; k <= d.npatch; ++k) {
      if (d.ptype(k) == 0 || d.ptype(k) == -2) continue;
      mesh_patch(Side::dry, p, d, k, w, g.dry_grid_x, g.dry_grid_y, g.dry_grid_z);
    }
  } catch (const std::bad_alloc&) {
    mesh_stage_failed(status, status_hull_failed, "make_dry_hull_mesh", true);
  }
}

}  // namespace tavik::mesh
