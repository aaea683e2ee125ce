/*
 * Completes the sheet file: it adds the last free-surface sheet, then the hull sheets, then the
 * Kutta records that tie wake strips to hull panels, and closes the file. finish_free_surface_mesh
 * drives these steps in that order. They share free_surface_mesh, where written lists the free
 * sheets and NCOEF holds the position count of each sheet in file order. The Kutta records address
 * panels by sums over NCOEF, so they can be formed only after the last sheet is written, and a
 * change in sheet order changes them.
 */
#include "mesh/closing_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "mesh/free_surface.hpp"
#include "mesh/free_surface_state.hpp"
#include "mesh/radial_grid.hpp"
#include "mesh/sheet_boundaries.hpp"
#include "mesh/sheet_writer.hpp"
#include "mesh/smoothing.hpp"
#include "mesh/wake_sheets.hpp"
#include "runtime/units.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::mesh {

namespace {

// The answer depends on the sheets recorded so far, so a hull's wake must be in the written list
// before this is asked.
bool wake_written_for(int32_t hull) {
  for (const FreeSheetPlan& s : free_surface_mesh.written)
    if ((s.kind == FreeSheetKind::wake || s.kind == FreeSheetKind::centre_wake) && s.hull == hull)
      return true;
  return false;
}

// write_hull_sheets and the sheet numbering in kutta_records both use this test; if they differed,
// the records would point at the wrong hull sheets.
bool in_table(int32_t type, int32_t deleted) {
  return type != 2 && type != 4 && deleted == 0;
}

[[noreturn]] void write_error() {
  sheet_file_write_error("finish_free_surface_mesh");
}

}  // namespace

// Builds the inner boundary as one line from high x to low x: points ahead of the waterline, the
// waterline itself, half the transom if the stern is open, and points behind. The line is then
// scaled to unit length in x, the other three edges are derived from it, and the grid is smoothed
// and written.
void make_mirror_radial_sheet(const PatchData& patches, const MeshParameters& par) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  const SegmentData& sg = fs.seg;
  constexpr std::string_view routine = "make_mirror_radial_sheet";
  const int32_t L = fs.NSEG;
  const float wldx = sg.WLDX(L);
  // Segments come in pairs, so segments 3 and 4 both give hull 2.
  const int32_t hull = (L + 1) / 2;
  const bool open_stern = !wake_written_for(hull);
  int32_t NI = 0;
  const auto append = [&](float x, float y) {
    // Checked before NI moves, so a full boundary is reported before anything is stored past its
    // end.
    check_capacity(routine, "points on the inner boundary of the radial sheet", NI + 1,
                   inner_capacity);
    ++NI;
    fs.XB(NI) = x;
    fs.YB(NI) = y;
  };

  // The cast cuts off the fraction: a distance of 9 with spacing 2 gives 3.5, so 3 points. With
  // SX0 at 100 they lie at 106, 104 and 102, stopping one spacing short of the waterline so that
  // its first point is not doubled.
  int32_t nb =
      static_cast<int32_t>((sg.XWLMAX - sg.SX0(L) + par.EXTEND * fs.WLLENGTH) / wldx - 1.0f);
  if (nb < 2) nb = 0;
  check_capacity(routine, "points on the inner boundary of the radial sheet", nb, inner_capacity);
  for (int32_t k = 1; k <= nb; ++k)
    append(sg.SX0(L) + static_cast<float>(nb - k + 1) * wldx, sg.SY0(L));
  // Halves the outermost interval; in the example above the first point moves from 106 to 105. The
  // far end gets the same treatment below.
  if (nb > 0) fs.XB(1) -= wldx / 2.0f;
  for (int32_t m = 1; m <= fs.NWLINT(L) + 1; ++m) append(sg.WLX(L, m), sg.WLY(L, m));

  // The transom line of the last hull runs from its side toward +y. A last
  // segment without partner has no transom width of its own here.
  if (open_stern && L % 2 == 0) {
    const float w = sg.WAKEW(L - 1) / 2.0f;
    // A transom this narrow relative to the waterline is passed over, and the line runs straight
    // on from the side.
    if (w / sg.WLLEN(L) > 0.001f) {
      // Gives at least 3 points; a ratio of 0.05 gives 4.5, so 4. The last one reaches the full
      // half width w in y.
      const int32_t nt = static_cast<int32_t>(30.0f * w / sg.WLLEN(L) + 3.0f);
      // Taken before the loop because append moves NI, and each step is measured from this fixed
      // point.
      const float xe = fs.XB(NI);
      for (int32_t k = 1; k <= nt; ++k)
        append(xe - static_cast<float>(k) * wldx,
               sg.SY1(L) + static_cast<float>(k) * w / static_cast<float>(nt));
    }
  }
  float e = fs.XB(NI) - sg.XWLMIN;
  // Without a wake sheet this boundary must itself cover the water behind the hull; with one it
  // goes no further than about XWLMIN.
  if (open_stern) e += par.EXTEND * fs.WLLENGTH;
  int32_t ns = static_cast<int32_t>(e / wldx - 1.0f);
  if (ns >= 2) {
    check_capacity(routine, "points on the inner boundary of the radial sheet", NI + ns,
                   inner_capacity);
    const float xe = fs.XB(NI), ye = fs.YB(NI);
    for (int32_t k = 1; k <= ns; ++k) append(xe - static_cast<float>(k) * wldx, ye);
    fs.XB(NI) += wldx / 2.0f;
  }

  fs.FSLEN = fs.XB(1) - fs.XB(NI);
  // Written as a negation so that a NaN is refused too; the length is a divisor just below.
  if (!(fs.FSLEN > 0.0f)) {
    free_surface_error({"ERROR: Error detected in make_mirror_radial_sheet",
                        "The inner boundary of the radial sheet has no length in x."});
  }
  fs.XMID = fs.XB(1) - fs.FSLEN / 2.0f;
  const float y0 = sg.SY0(L);
  for (int32_t i = 1; i <= NI; ++i) {
    // x now runs from 0.5 at the first point to -0.5 at the last, and y is measured from the
    // segment's start.
    fs.XB(i) = (fs.XB(i) - fs.XMID) / fs.FSLEN;
    fs.YB(i) = (fs.YB(i) - y0) / fs.FSLEN;
  }
  fs.NI = NI;
  if (par.NWL > 0) resample_inner_boundary(par.NWL, routine);
  // Read back because resampling may have changed the number of points.
  NI = fs.NI;
  const int32_t NJ = fs.NGEO + par.JM1 + 1;
  fs.NJ = NJ;
  radial_sheet_boundary(fs_pi, fs.TH1 - 2.0f * fs_pi, fs.TH2 - 2.0f * fs_pi, NI, NJ, par.JM1,
                        fs.NGEO, fs.DR1, 1.1f, fs.XB, fs.YB, fs.BLX, fs.BLY, fs.SLX, fs.SLY, fs.OAX,
                        fs.OAY, -1, fs.XMID, fs.FSLEN, fs.line_ends);
  for (int32_t i = 1; i <= NI; ++i) fs.P(i) = 0.0f;
  // The source term is -A on the inner line and shrinks by the factor exp(-C) with each line
  // outward.
  for (int32_t j = 1; j <= NJ; ++j) fs.Q(j) = -par.A * std::exp(-par.C * static_cast<float>(j - 1));
  fs.NSL = NJ;

  // The boundary was built from high x to low x, so the index is reversed and column 1 is the
  // low-x end. This loop sets the corners as well, which is why the next one runs from 2 to NJ -
  // 1.
  for (int32_t i = 1; i <= NI; ++i) {
    fs.GX(i, 1) = fs.XB(NI - i + 1);
    fs.GY(i, 1) = fs.YB(NI - i + 1);
    fs.GX(i, NJ) = fs.OAX(NI - i + 1);
    fs.GY(i, NJ) = fs.OAY(NI - i + 1);
  }
  for (int32_t j = 2; j <= NJ - 1; ++j) {
    fs.GX(1, j) = fs.SLX(j);
    fs.GY(1, j) = fs.SLY(j);
    fs.GX(NI, j) = fs.BLX(j);
    fs.GY(NI, j) = fs.BLY(j);
  }
  smooth_grid_poisson(800, NI, NJ, fs.GX, fs.GY, fs.P, fs.Q);
  write_free_sheet(NI, NJ, /*j_outer=*/NI < NJ, false, y0, /*clamp=*/false);
  // kutta_records uses the place in this list as the sheet's number in the file, so entries must
  // be added in the order of writing.
  fs.written.push_back({FreeSheetKind::mirror_radial, hull});
  (void)patches;
}

// Takes its length count NJ and its first side from the stern line (NSL, SLX, SLY) held in the
// shared state, so that line must be in place before the call.
void make_centre_wake_sheet(const PatchData& patches, const MeshParameters& par) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  const int32_t kc = (fs.NSEG + 1) / 2;
  // With a mirrored segment or no gaps across the transom there is no such sheet, and nothing is
  // written or recorded.
  if (!(fs.MIRROR == 0 && fs.NGAP(kc) >= 1)) return;
  constexpr std::string_view routine = "make_centre_wake_sheet";
  const int32_t L = fs.NSEG;
  const int32_t NI = fs.NGAP(kc) + 1;
  const int32_t NJ = fs.NSL;
  check_capacity(routine, "points across the wake sheet (NGAP + 1)", NI, MAXL);
  check_capacity(routine, "points along the wake sheet (the stern line)", NJ, inner_capacity);
  fs.NI = NI;
  fs.NJ = NJ;
  fs.TH1 = 0.0f;
  const float xa = fs.sc.SX1(L), ya = fs.sc.SY1(L), yb = fs.sc.SY0(L);
  Line wx(line_capacity), wy(line_capacity), ex(line_capacity), ey(line_capacity);
  wake_sheet_boundary(NI, NJ, par.JM1, fs.TH1, xa, xa, yb, fs.SLX, fs.SLY, wx, wy, ex, ey);
  for (int32_t j = 1; j <= NJ; ++j) {
    fs.GX(1, j) = fs.SLX(j);
    fs.GY(1, j) = fs.SLY(j);
    fs.GX(NI, j) = wx(j);
    fs.GY(NI, j) = wy(j);
  }
  for (int32_t i = 2; i <= NI - 1; ++i) {
    fs.GX(i, 1) = xa;
    // Divides the transom evenly: with NI = 5, ya = 0 and yb = 2, point 2 lies at 0.5. The end
    // points were set by the loop over the sides.
    fs.GY(i, 1) = ya + static_cast<float>(i - 1) * (yb - ya) / static_cast<float>(NI - 1);
    fs.GX(i, NJ) = ex(i);
    fs.GY(i, NJ) = ey(i);
  }
  smooth_grid_poisson(800, NI, NJ, fs.GX, fs.GY, fs.P, fs.Q);
  write_free_sheet(NI, NJ, /*j_outer=*/true, false, fs.Y0, patches.ISYM == 1);
  fs.written.push_back({FreeSheetKind::centre_wake, kc});
  store_transom_midpoints(kc, NI);
}

void write_hull_sheets(const PatchData& patches, const MeshParameters& par,
                       const rt::FArray<int32_t, 1>& IDELETED) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  const FreeSurfaceWork& work = free_surface_work;
  for (int32_t k = 1; k <= patches.npatch; ++k) {
    if (!in_table(patches.ptype(k), IDELETED(k))) continue;
    const int32_t nx = par.NBX(k), nz = par.NBZ(k);
    if (!write_ssg_sheet_header(fs.file_unit, nx, nz, SheetKind::hull).ok()) write_error();
    // Points are stored row by row, nx + 1 to a row, so one running index covers the patch.
    for (int32_t n = 1; n <= (nx + 1) * (nz + 1); ++n)
      if (!write_ssg_point(fs.file_unit, work.PX(k, n), work.PY(k, n), work.PZ(k, n)).ok())
        write_error();
    // Positions are counted with a frame of one around the panels: 10 by 4 panels have 55 points
    // but 12 * 6 = 72 positions.
    fs.NCOEF.push_back((nx + 2) * (nz + 2));
  }
}

namespace {

// Rows (j1, j2) of the hull panels whose aft-edge mid-points bracket y_m.
std::pair<int32_t, int32_t> bracketing_rows(const std::vector<float>& mid, bool rising, float ym,
                                            bool first_match) {
  // The first row returned for a bracket has its mid-point at or below ym, whichever way the edge
  // runs. For ym = 2.4, rising mid-points 1, 2, 3 give rows 2 and 3, and falling ones 3, 2, 1 give
  // rows 2 and 1. Beyond either end the end row is returned twice.
  const int32_t nz = static_cast<int32_t>(mid.size());
  if (nz < 1) return {1, 1};
  const auto m = [&](int32_t j) { return mid[static_cast<size_t>(j - 1)]; };
  int32_t found = 0;
  if (rising) {
    if (ym > m(nz)) return {nz, nz};
    if (ym < m(1)) return {1, 1};
    for (int32_t j = nz - 1; j >= 1; --j) {
      // If ym equals an inner mid-point, two intervals match. first_match then keeps the one above
      // ym, and without it the search runs on to the one below.
      if (m(j) <= ym && ym <= m(j + 1)) {
        found = j;
        if (first_match) break;
      }
    }
    if (found > 0) return {found, found + 1};
  } else {
    if (ym > m(1)) return {1, 1};
    if (ym < m(nz)) return {nz, nz};
    for (int32_t j = 2; j <= nz; ++j) {
      if (m(j) <= ym && ym <= m(j - 1)) {
        found = j;
        if (first_match) break;
      }
    }
    if (found > 0) return {found, found - 1};
  }
  // Mid-points not monotonic along the edge: take the nearest row.
  int32_t best = 1;
  // The strict comparison keeps the lower row when two are equally near.
  for (int32_t j = 2; j <= nz; ++j)
    if (std::fabs(m(j) - ym) < std::fabs(m(best) - ym)) best = j;
  return {best, best};
}

}  // namespace

// Gives one record for each gap across each wake sheet, and none unless KUTTA is 1. It reads the
// hull points in free_surface_work, so that table must still be held.
std::vector<std::array<int32_t, 7>> kutta_records(const PatchData& patches,
                                                  const MeshParameters& par,
                                                  const rt::FArray<int32_t, 1>& IDELETED) {
  const FreeSurfaceMesh& fs = free_surface_mesh;
  const FreeSurfaceWork& work = free_surface_work;
  std::vector<std::array<int32_t, 7>> records;
  if (par.KUTTA != 1) return records;
  const int32_t nfs = static_cast<int32_t>(fs.written.size());
  const auto position_offset = [&](int32_t sheet) {  // positions of sheets 1..sheet-1
    // With counts 30 and 72, sheet 1 starts after 0 positions, sheet 2 after 30 and sheet 3 after
    // 102.
    return std::accumulate(fs.NCOEF.begin(), fs.NCOEF.begin() + (sheet - 1), 0);
  };
  // Number of patch p among the hull sheets of the file.
  const auto hull_sheet_number = [&](int32_t p) {
    int32_t n = 0;
    // Patch p itself is counted, so the first sheet written has number 1.
    for (int32_t k = 1; k <= p; ++k) n += in_table(patches.ptype(k), IDELETED(k)) ? 1 : 0;
    return n;
  };
  for (int32_t t = 1; t <= nfs; ++t) {
    const FreeSheetPlan& sheet = fs.written[static_cast<size_t>(t - 1)];
    if (sheet.kind != FreeSheetKind::wake && sheet.kind != FreeSheetKind::centre_wake) continue;
    const int32_t k = sheet.hull;
    // A wake belongs to the first of its hull's two segments, a centre wake to the last segment of
    // all.
    const int32_t s = sheet.kind == FreeSheetKind::wake ? 2 * k - 1 : fs.NSEG;
    const int32_t base = position_offset(t);
    const int32_t p = fs.IORDER(fs.LASTPOS(s));
    const int32_t np = (par.NBX(p) + 1) * (par.NBZ(p) + 1);
    // The y of one corner of patch p parts the two sides: gaps below it go to the hull's other
    // segment if that is present and not mirrored.
    const float yref = fs.ROWDESC(p) != 1 ? work.PY(p, 1) : work.PY(p, np);
    const bool other_side_exists =
        sheet.kind == FreeSheetKind::wake && s + 1 <= fs.NSEG - fs.MIRROR;
    for (int32_t i = 1; i <= fs.NGAP(k); ++i) {
      const float ym = fs.YMID(i, k);
      const int32_t q = (ym < yref && other_side_exists) ? fs.IORDER(fs.LASTPOS(s + 1)) : p;
      const int32_t field2 = nfs + hull_sheet_number(q);
      const int32_t hbase = position_offset(field2);
      const int32_t nx = par.NBX(q), nz = par.NBZ(q);
      const bool last_column = fs.ROWDESC(q) == 1;
      const int32_t col = last_column ? nx + 1 : 1;
      std::vector<float> mid;
      for (int32_t j = 1; j <= nz; ++j) {
        // For nx = 10 in column 1, panel row 2 has its edge between points 12 and 23.
        const int32_t a = (j - 1) * (nx + 1) + col, b = j * (nx + 1) + col;
        mid.push_back((work.PY(q, a) + work.PY(q, b)) / 2.0f);
      }
      const auto [j1, j2] = bracketing_rows(mid, !last_column, ym, q == p);
      std::array<int32_t, 7> r{};
      // Skips the corner of the frame: gap 1 is position 2 of the wake sheet's first row.
      r[0] = base + i + 1;
      r[1] = field2;
      r[2] = 4;
      if (!last_column) {
        // Addresses the panel next to the frame in column 1. With nx = 10, j1 = 2 and hbase = 100
        // this is position 126; the last column of the same row, in the other branch, is 135.
        r[3] = hbase + j1 * (nx + 2) + 2;
        r[4] = hbase + j2 * (nx + 2) + 2;
        r[5] = r[6] = 3;
      } else {
        r[3] = hbase + (j1 + 1) * (nx + 2) - 1;
        r[4] = hbase + (j2 + 1) * (nx + 2) - 1;
        r[5] = r[6] = 1;
      }
      records.push_back(r);
    }
  }
  return records;
}

void finish_free_surface_mesh(const PatchData& patches, const MeshParameters& par,
                              const rt::FArray<int32_t, 1>& IDELETED) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  if (patches.ISYM != 1) {
    make_mirror_radial_sheet(patches, par);
  } else {
    make_centre_wake_sheet(patches, par);
  }
  // Must follow the free sheets, since hull sheets are numbered from the count of free sheets
  // onward.
  write_hull_sheets(patches, par, IDELETED);

  // The header was written from the plan; every sheet it counts must be here.
  if (static_cast<int32_t>(fs.NCOEF.size()) != fs.NSHEET) {
    free_surface_error({"ERROR: Error detected in finish_free_surface_mesh",
                        "Sheets written: " + std::to_string(fs.NCOEF.size()) +
                            ", sheets in the header: " + std::to_string(fs.NSHEET)});
  }

  const auto records = kutta_records(patches, par, IDELETED);
  bool ok = true;
  if (records.empty()) {
    ok = write_ssg_no_kutta(fs.file_unit).ok();
  } else {
    ok = write_ssg_kutta_count(fs.file_unit, static_cast<int32_t>(records.size())).ok();
    // The write stands before && ok, so later records are still attempted after a failure while ok
    // stays false.
    for (const auto& r : records) ok = write_ssg_kutta_record(fs.file_unit, r).ok() && ok;
  }
  if (!ok) write_error();

  // The status of closing is checked too, because buffered output may fail only at that point.
  const rt::IoStatus closed = support::finish_output(fs.file_unit, rt::IoStatus::success());
  if (!closed.ok()) sheet_file_write_error("finish_free_surface_mesh", &closed);
  fs.file_unit = 0;
  // Released only now because both the hull sheets and the Kutta records read their points from
  // this table.
  free_surface_work.release_table();
  hull_grids.release_wet();
}

}  // namespace tavik::mesh
