#include "mesh/wake_sheets.hpp"

#include "mesh/free_surface.hpp"
#include "mesh/free_surface_state.hpp"
#include "mesh/rectangular_sheets.hpp"
#include "mesh/sheet_boundaries.hpp"
#include "mesh/smoothing.hpp"

namespace tavik::mesh {

void make_gap_sheets(const PatchData& patches, const MeshParameters& par) {
  const FreeSurfaceMesh& fs = free_surface_mesh;
  if (fs.NSEG == 1 || (par.MINREC == 0 && patches.ISYM == 1)) return;
  for (int32_t k = 1; k <= fs.NSEG / 2; ++k) {
    if (fs.NGAP(k) >= 1) make_wake_sheet(k, patches, par);
    if (2 * k == fs.NSEG || par.MINREC == 0) return;
    make_rectangular_sheet(k, patches, par);
  }
}

void store_transom_midpoints(int32_t k, int32_t ni) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  for (int32_t m = 1; m <= ni - 1; ++m)
    fs.YMID(m, k) = (fs.GY(ni - m + 1, 1) + fs.GY(ni - m, 1)) / 2.0f;
}

void make_wake_sheet(int32_t k, const PatchData& patches, const MeshParameters& par) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  const SegmentData& sc = fs.sc;
  constexpr std::string_view routine = "make_wake_sheet";
  fs.TH2 += static_cast<float>(fs.NGAP(k)) * fs.DTH;
  const int32_t NI = fs.NGAP(k) + 1;
  const int32_t NJ = fs.NSL;
  // Checked before any record of the sheet is written, so that no truncated file remains.
  check_capacity(routine, "points across the wake sheet (NGAP + 1)", NI, MAXL);
  check_capacity(routine, "points along the wake sheet (the stern line)", NJ, inner_capacity);
  fs.NI = NI;
  fs.NJ = NJ;

  const float xa = sc.SX1(2 * k - 1), ya = sc.SY1(2 * k - 1);
  const float xb = sc.SX1(2 * k), yb = sc.SY1(2 * k);
  Line wx(line_capacity), wy(line_capacity), ex(line_capacity), ey(line_capacity);
  wake_sheet_boundary(NI, NJ, par.JM1 + fs.NAFT, fs_pi - fs.TH2, xa, xb, yb, fs.SLX, fs.SLY, wx, wy,
                      ex, ey);

  for (int32_t j = 1; j <= NJ; ++j) {
    fs.GX(1, j) = fs.SLX(j);
    fs.GY(1, j) = fs.SLY(j);
    fs.GX(NI, j) = wx(j);
    fs.GY(NI, j) = wy(j);
  }
  for (int32_t i = 2; i <= NI - 1; ++i) {
    const float t = static_cast<float>(i - 1) / static_cast<float>(NI - 1);
    fs.GX(i, 1) = xa + (xb - xa) * t;
    fs.GY(i, 1) = ya + (yb - ya) * t;
    fs.GX(i, NJ) = ex(i);
    fs.GY(i, NJ) = ey(i);
  }
  smooth_grid_poisson(800, NI, NJ, fs.GX, fs.GY, fs.P, fs.Q);
  write_free_sheet(NI, NJ, /*j_outer=*/true, false, fs.Y0, patches.ISYM == 1);
  fs.written.push_back({FreeSheetKind::wake, k});
  store_transom_midpoints(k, NI);

  for (int32_t j = 1; j <= NJ; ++j) {
    fs.SLX(j) = wx(j);
    fs.SLY(j) = wy(j);
  }
}

}  // namespace tavik::mesh
