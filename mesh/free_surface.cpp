/*
 * Runs the free-surface mesher from the wetted hull grids to the sheet file, and supplies the
 * error exits and the sheet writer that its stages share. make_free_surface_mesh resets the global
 * free_surface_mesh, opens the file, has build_hull_patch_table copy the usable patches into
 * free_surface_work, then calls the stages that find the waterline, plan the sheets and write
 * them. The stages hand their results on through those two globals, so their order is fixed.
 * free_surface_error drops the unfinished file before the program stops, while a failed allocation
 * here comes back as a status.
 */
#include "mesh/free_surface.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "mesh/closing_sheet.hpp"
#include "mesh/free_surface_state.hpp"
#include "mesh/gap_sheets.hpp"
#include "mesh/radial_grid.hpp"
#include "mesh/sheet_writer.hpp"
#include "mesh/wake_sheets.hpp"
#include "mesh/waterline_segments.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::mesh {

void free_surface_error(std::initializer_list<std::string> lines, int32_t status) {
  for (const std::string& line : lines) rt::write_list(print_unit, line);
  FreeSurfaceMesh& fs = free_surface_mesh;
  // The unit is 0 until the file has been opened, and it is reset after the drop so that a later
  // error cannot drop the same unit twice.
  if (fs.file_unit != 0) {
    support::drop_output(fs.file_unit);
    fs.file_unit = 0;
  }
  support::exit_program(status);
}

void sheet_file_write_error(std::string_view routine, const rt::IoStatus* failure) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  // The status has to be taken before free_surface_error drops the unit.
  const rt::IoStatus kept = failure != nullptr ? *failure : rt::flush_unit(fs.file_unit);
  support::report_output_failure(print_unit, routine, kept,
                                 "Not able to write into the sheet file " + fs.file_name);
  free_surface_error({});
}

void check_capacity(std::string_view routine, std::string_view what, int64_t count, int64_t limit) {
  // A count equal to the limit passes. The 64-bit arguments let a caller add to an int32_t count
  // without overflow before the test.
  if (count <= limit) return;
  free_surface_error({"ERROR: Error detected in " + std::string(routine),
                      "Too many " + std::string(what) + ": " + std::to_string(count) +
                          "; the limit is " + std::to_string(limit) + "."});
}

void write_free_sheet(int32_t ni, int32_t nj, bool j_outer, bool j_descending, float y0,
                      bool clamp) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  const int32_t unit = fs.file_unit;
  // Converts one point in place, so GX and GY hold scaled values before the call and lengths
  // afterwards; a second pass over the same grid would scale it twice.
  const auto put = [&](int32_t i, int32_t j) {
    const float x = fs.GX(i, j) * fs.FSLEN + fs.XMID;
    float y = fs.GY(i, j) * fs.FSLEN + y0;
    if (clamp && y < 0.0f) y = 0.0f;
    fs.GX(i, j) = x;
    fs.GY(i, j) = y;
    return write_ssg_point(unit, x, y, 0.0f).ok();
  };
  // In the loops put stands to the left of &&, so it still runs after a failed write: the grid is
  // converted to its end and the failure is reported once.
  bool ok = true;
  if (j_outer) {
    // The count of the inner direction comes first: ni = 3 and nj = 2 give a header of 2 and 1,
    // followed by 6 points.
    ok = write_ssg_sheet_header(unit, ni - 1, nj - 1, SheetKind::free_surface).ok();
    for (int32_t j = 1; j <= nj; ++j)
      for (int32_t i = ni; i >= 1; --i) ok = put(i, j) && ok;
  } else {
    ok = write_ssg_sheet_header(unit, nj - 1, ni - 1, SheetKind::free_surface).ok();
    for (int32_t i = 1; i <= ni; ++i) {
      if (j_descending) {
        for (int32_t j = nj; j >= 1; --j) ok = put(i, j) && ok;
      } else {
        for (int32_t j = 1; j <= nj; ++j) ok = put(i, j) && ok;
      }
    }
  }
  if (!ok) sheet_file_write_error("make_free_surface_mesh");
  // One more than the points in each direction: 3 by 2 points give 4 * 3 = 12.
  fs.NCOEF.push_back((ni + 1) * (nj + 1));
}

// Rates a panel by its area over the square of its longer diagonal: 1 / 2 = 0.5 for a unit square,
// 10 / 101 or about 0.1 for a 1 by 10 rectangle. The result is that of the best panel, so a patch
// with some slender panels can still pass, but a single one below 0.001 ends the search with -1.
float patch_aspect_value(int32_t nx, int32_t nz, const rt::FArray<float, 1>& x,
                         const rt::FArray<float, 1>& y, const rt::FArray<float, 1>& z) {
  const auto n = [nx](int32_t i, int32_t j) { return (j - 1) * (nx + 1) + i; };
  const auto dist = [&](int32_t a, int32_t b) {
    const float dx = x(a) - x(b), dy = y(a) - y(b), dz = z(a) - z(b);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  // Area of a triangle from its sides (Heron's formula in the form 4A = sqrt(...)).
  const auto triangle = [](float a, float b, float p) {
    const float s = a * a + b * b - p * p;
    const float rad = 4.0f * a * a * b * b - s * s;
    // Rounding can push rad below zero when the three points are almost in line, and the square
    // root would then give NaN.
    return rad > 0.0f ? 0.25f * std::sqrt(rad) : 0.0f;
  };
  float v = 0.0f;
  for (int32_t j = 1; j <= nz; ++j) {
    for (int32_t i = 1; i <= nx; ++i) {
      const int32_t p1 = n(i, j), p2 = n(i + 1, j), p3 = n(i + 1, j + 1), p4 = n(i, j + 1);
      const float a = dist(p2, p1), b = dist(p3, p2), c = dist(p4, p3), d = dist(p1, p4);
      const float p = dist(p3, p1), q = dist(p4, p2);
      const float area = triangle(a, b, p) + triangle(c, d, p);
      const float diag = std::max(p, q);
      const float ratio = area / (diag * diag);
      // A panel collapsed to a point (0/0) counts as degenerate as well.
      if (!(ratio >= 0.001f)) return -1.0f;
      v = std::max(v, ratio);
    }
  }
  return v;
}

namespace {

// Which row of the copied grid lies on the waterline, and the row direction,
// decide whether the patch is entered as it is or with every row reversed.
bool copy_unchanged(int32_t type, int32_t nx, int32_t nz, const rt::FArray<float, 1>& x,
                    const rt::FArray<float, 1>& z) {
  float first = 0.0f, last = 0.0f;
  const int32_t last_row = nz * (nx + 1);
  for (int32_t i = 1; i <= nx + 1; ++i) {
    first += z(i);
    last += z(last_row + i);
  }
  // Wetted points lie at or below z = 0, so the row with the larger sum is the one nearer the
  // waterline. Equal sums choose the last row.
  const bool last_is_waterline = !(first > last);
  const int32_t start = last_is_waterline ? last_row : 0;
  const float dx = x(start + nx + 1) - x(start + 1);
  // Moving the waterline from the last row to the first turns the patch's orientation over for the
  // same x direction, hence the opposite sign tests. With dx = 0 types 1, 10, -1 and -10 keep
  // their rows.
  switch (type) {
    case 1:
    case 10:
      return (last_is_waterline && dx >= 0.0f) || (!last_is_waterline && dx <= 0.0f);
    case -1:
    case -10:
      return (last_is_waterline && dx <= 0.0f) || (!last_is_waterline && dx >= 0.0f);
    case -2:
      return false;
    default:
      return true;
  }
}

}  // namespace

void build_hull_patch_table(PatchData& patches, const MeshParameters& par,
                            rt::FArray<int32_t, 1>& IDELETED) {
  FreeSurfaceWork& work = free_surface_work;
  const HullGrids& grids = hull_grids;
  const int32_t npatch = patches.npatch;
  work.NPTMAX = 0;
  for (int32_t k = 1; k <= npatch; ++k)
    work.NPTMAX = std::max(work.NPTMAX, (par.NBX(k) + 1) * (par.NBZ(k) + 1));
  work.PX.allocate(npatch, work.NPTMAX);
  work.PY.allocate(npatch, work.NPTMAX);
  work.PZ.allocate(npatch, work.NPTMAX);
  rt::FArray<float, 1> x(work.NPTMAX), y(work.NPTMAX), z(work.NPTMAX);

  work.ZMIN = 0.0f;
  work.NKEPT = 0;
  for (int32_t k = 1; k <= npatch; ++k) {
    const int32_t type = patches.ptype(k);
    // make_wet_hull_mesh gives types 2 and 4 to patches with nothing submerged, so there is no
    // wetted grid to copy.
    if (type == 2 || type == 4) continue;
    const int32_t nx = par.NBX(k), nz = par.NBZ(k);
    for (int32_t j = 1; j <= nz + 1; ++j) {
      for (int32_t i = 1; i <= nx + 1; ++i) {
        const int32_t n = (j - 1) * (nx + 1) + i;
        x(n) = grids.wet_grid_x(i, j, k);
        y(n) = grids.wet_grid_y(i, j, k);
        z(n) = grids.wet_grid_z(i, j, k);
        // Taken before the aspect test, so a patch deleted below still counts toward the lowest z.
        work.ZMIN = std::min(work.ZMIN, z(n));
      }
    }
    // A degenerate patch rates -1 and is deleted for any MIN_ASPECT above that. The flag is set
    // but not cleared here, so IDELETED must arrive initialized.
    if (patch_aspect_value(nx, nz, x, y, z) < par.MIN_ASPECT) {
      IDELETED(k) = 1;
      continue;
    }
    // plan_gap_sheets adds this count to the free-surface sheets for the file header.
    ++work.NKEPT;
    const bool unchanged = copy_unchanged(type, nx, nz, x, z);
    if (type == -2) patches.ptype(k) = 0;
    for (int32_t j = 1; j <= nz + 1; ++j) {
      const int32_t row = (j - 1) * (nx + 1);
      for (int32_t i = 1; i <= nx + 1; ++i) {
        // Reversal mirrors the index within its row: with nx = 4, i = 1 reads point 5 and i = 5
        // reads point 1.
        const int32_t from = row + (unchanged ? i : nx + 2 - i);
        work.PX(k, row + i) = x(from);
        work.PY(k, row + i) = y(from);
        work.PZ(k, row + i) = z(from);
      }
    }
  }
}

void make_free_surface_mesh(const SheetFileTarget& target, PatchData& patches, MeshParameters& par,
                            rt::FArray<int32_t, 1>& IDELETED, int32_t& status) {
  status = 0;
  // Clears what an earlier call in the same process left behind, including lists such as NCOEF
  // that grow by push_back.
  free_surface_mesh = FreeSurfaceMesh{};
  FreeSurfaceMesh& fs = free_surface_mesh;

  // The sheet file replaces an existing one only when the run completes.
  if (const rt::IoStatus opened = support::open_output(target.unit, target.file_name);
      !opened.ok()) {
    // file_unit is still 0 here, so there is no output to drop and the run stops directly.
    rt::write_list(print_unit, "ERROR: Error detected in make_free_surface_mesh");
    rt::write_list(print_unit,
                   "Not able to open the sheet file " + target.file_name + ": " + opened.message);
    support::error_stop();
  }
  fs.file_unit = target.unit;
  fs.file_name = target.file_name;

  try {
    build_hull_patch_table(patches, par, IDELETED);
    const int32_t n = patches.npatch + 1;
    fs.seg.allocate(n);
    fs.sc.allocate(n);
    fs.ROWDESC.allocate(std::max(patches.npatch, 0));
    fs.IORDER.allocate(std::max(patches.npatch, 0));
    fs.GX.allocate(line_capacity, inner_capacity);
    fs.GY.allocate(line_capacity, inner_capacity);
  } catch (const std::bad_alloc&) {
    // The later stages do not run on this path, so the wetted grids are released here.
    hull_grids.release_wet();
    mesh_stage_failed(status, status_free_surface_failed, "make_free_surface_mesh", true);
    return;
  }

  // Segments come first because the plan needs their ends and spacings; the plan then fixes
  // NSHEET, which the header records ahead of the sheets themselves.
  build_waterline_segments(patches, par, IDELETED);
  plan_gap_sheets(patches, par);
  write_sheet_file_header(patches, par);
  make_radial_sheet(patches, par);
  make_gap_sheets(patches, par);
  finish_free_surface_mesh(patches, par, IDELETED);
}

}  // namespace tavik::mesh
