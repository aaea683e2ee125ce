/*
 * Turns the dry hull grids into a sheet file in two passes. The first flattens each active patch,
 * tests its aspect value, and stores the points in the shared free_surface_work table, reversed
 * along the rows where the type asks for it. The second writes the header and the surviving sheets
 * from that table. The passes are separate because the header carries the sheet count, known only
 * after the tests. The table and the dry grids are released on success and on failure alike.
 */
#include "mesh/dry_sheet.hpp"

#include <algorithm>
#include <cstdio>
#include <new>

#include "mesh/free_surface.hpp"
#include "mesh/sheet_writer.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::mesh {

namespace {

// Whether a patch of the type keeps its row order: the reference row is the
// one with the larger sum of z (the last on equal sums), dx its x extent.
bool keeps_row_order(int32_t type, bool last_row, float dx) {
  // Opposite signs give opposite answers: with the last row as reference and dx = 5, type 1 is
  // kept and type -1 reversed. With dx = 0 both are kept.
  if (type == 1 || type == 10) return (last_row && dx >= 0.0f) || (!last_row && dx <= 0.0f);
  if (type == -1 || type == -10) return (last_row && dx <= 0.0f) || (!last_row && dx >= 0.0f);
  return type != 4;  // type 4 is always reversed, every other type kept
}

}  // namespace

void write_dry_ssg(int32_t unit, const std::string& file_name, const MeshParameters& p,
                   int32_t npatch, rt::FArray<int32_t, 1>& ptype, int32_t ISYM,
                   rt::FArray<int32_t, 1>& IDELETED, const Placement& place, HullGrids& g,
                   int32_t& status) {
  const std::string name(rt::trim_right(file_name));
  FreeSurfaceWork& t = free_surface_work;
  int32_t nptmax = 0;
  // The largest patch sets the size for all, as the work arrays are reused from patch to patch.
  for (int32_t k = 1; k <= npatch; ++k) nptmax = std::max(nptmax, (p.NBX(k) + 1) * (p.NBZ(k) + 1));
  rt::FArray<float, 1> wx, wy, wz;
  try {
    t.NPTMAX = nptmax;
    t.PX.allocate(npatch, nptmax);
    t.PY.allocate(npatch, nptmax);
    t.PZ.allocate(npatch, nptmax);
    wx.allocate(nptmax);
    wy.allocate(nptmax);
    wz.allocate(nptmax);
  } catch (const std::bad_alloc&) {
    t.release_table();
    g.release_dry();
    mesh_stage_failed(status, status_free_surface_failed, "write_dry_ssg", true);
    return;
  }

  for (int32_t k = 1; k <= npatch; ++k) {
    if (ptype(k) == 0) continue;
    const int32_t nx = p.NBX(k), nz = p.NBZ(k);
    for (int32_t j = 1; j <= nz + 1; ++j)
      for (int32_t i = 1; i <= nx + 1; ++i) {
        // Points run along i first: with nx = 4, the point i = 2, j = 3 gets n = 2 * 5 + 2 = 12.
        const int32_t n = (j - 1) * (nx + 1) + i;
        wx(n) = g.dry_grid_x(i, j, k);
        wy(n) = g.dry_grid_y(i, j, k);
        wz(n) = g.dry_grid_z(i, j, k);
      }
    const float v = patch_aspect_value(nx, nz, wx, wy, wz);
    // The mark -1 is what keeps this patch, whose table row stays unfilled, out of the count and
    // the writing below.
    if (p.MIN_ASPECT > v) {
      IDELETED(k) = -1;
      continue;
    }
    float first_sum = 0.0f, last_sum = 0.0f;
    for (int32_t i = 1; i <= nx + 1; ++i) {
      first_sum += wz(i);
      last_sum += wz(nz * (nx + 1) + i);
    }
    const bool last_row = last_sum >= first_sum;
    const int32_t row0 = last_row ? nz * (nx + 1) : 0;
    const float dx = wx(row0 + nx + 1) - wx(row0 + 1);
    const bool keep = ptype(k) == 2 || keeps_row_order(ptype(k), last_row, dx);
    // Has to follow the choice of keep, which still needs to see type 4 to reverse the patch.
    if (ptype(k) == 4) ptype(k) = 2;
    for (int32_t j = 1; j <= nz + 1; ++j)
      for (int32_t i = 1; i <= nx + 1; ++i) {
        const int32_t n = (j - 1) * (nx + 1) + i;
        // Reversal swaps the points within each row and leaves the rows in place: with nx = 4 and
        // j = 2, i = 1 reads point 10 and i = 5 reads point 6.
        const int32_t from = keep ? n : (j - 1) * (nx + 1) + (nx + 2 - i);
        t.PX(k, n) = wx(from);
        t.PY(k, n) = wy(from);
        t.PZ(k, n) = wz(from);
      }
  }

  SsgHeader h;
  h.title = name;
  h.ISYM = ISYM;
  h.marker = false;
  // This condition must match the skip test of the writing loop, or the header count would
  // disagree with the sheets that follow.
  for (int32_t k = 1; k <= npatch; ++k)
    if (ptype(k) != 0 && IDELETED(k) != -1) ++h.NSHEET;
  h.DX = place.DX;
  h.DY = place.DY;
  h.DZ = place.DZ;
  h.HEEL = place.HEEL;
  h.TRIM = place.TRIM;
  h.ROTZ = place.ROTZ;
  h.ROTATE_FIRST = place.ROTATE_FIRST;

  rt::IoStatus st = support::open_output(unit, name);
  if (st.ok()) st = write_ssg_header(unit, h);
  for (int32_t k = 1; k <= npatch && st.ok(); ++k) {
    if (ptype(k) == 0 || IDELETED(k) == -1) continue;
    const int32_t nx = p.NBX(k), nz = p.NBZ(k);
    st = write_ssg_sheet_header(unit, nx, nz, SheetKind::hull);
    for (int32_t n = 1; n <= (nx + 1) * (nz + 1) && st.ok(); ++n)
      st = write_ssg_point(unit, t.PX(k, n), t.PY(k, n), t.PZ(k, n));
  }
  st = support::finish_output(unit, st);
  t.release_table();
  g.release_dry();
  if (!st.ok()) {
    support::report_output_failure(print_unit, "write_dry_ssg", st,
                                   "The dry sheet file " + name + " cannot be written");
    mesh_stage_failed(status, status_free_surface_failed, "write_dry_ssg", false);
  }
}

}  // namespace tavik::mesh
