/*
 * Appends the panels of a dry-geometry file to the panel arrays, behind the entries already there.
 * READRYGEO has the counts checked against the array sizes before it writes to the arrays, then
 * takes in nodes and corner list, closes the unit and turns the list into four node numbers per
 * panel. Depending on ILIN it then either blanks the new body-list entries or works out area,
 * centroid and normal for each panel and raises the counts. The old counts serve as offsets
 * throughout, so they change only near the end.
 */
#include "geometry/dry_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "geometry/debug_log.hpp"
#include "geometry/panel_geometry.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {
namespace {

class DryFile {
 public:
  // The name is asked for while the unit is still open, so errors found after the close can still
  // show it. Only a reference to the options is kept, so they must outlive this object.
  DryFile(const DryGeometryOptions& o) : o_(o), name_(rt::inquire_unit(o.unit).name) {}

  // "ERROR: ..." naming the routine and the file, one detail line, the stop.
  [[noreturn]] void fail(const std::string& detail) const {
    (void)rt::write_list(o_.listing_unit,
                         "ERROR: Error detected in READRYGEO, dry-geometry file " + name_ + ":");
    (void)rt::write_list(o_.listing_unit, detail);
    (void)rt::close_unit(o_.unit);
    support::error_stop();
  }
  // The specified one-line stops of the routine.
  [[noreturn]] void stop(const char* line) const {
    (void)rt::write_list(o_.listing_unit, line);
    (void)rt::close_unit(o_.unit);
    support::error_stop();
  }
  template <class... A>
  void read(const char* what, A&&... items) const {
    const rt::IoStatus s = rt::read_list(o_.unit, std::forward<A>(items)...);
    if (s.ok()) return;
    fail(
        std::string(s.end_of_file() ? "The file ends inside " : "A value that cannot be read in ") +
        what + ".");
  }

 private:
  const DryGeometryOptions& o_;
  std::string name_;
};

struct DryHeader {
  int32_t nsheet2 = 0, nnodes_dry = 0, npan_dry = 0, ncorner = 0;
};

void check_room(const DryFile& f, const char* what, int64_t room, int64_t needed) {
  if (room < needed)
    f.fail(std::string(what) + " has room for " + std::to_string(room) +
           " entries; the model with the dry geometry needs " + std::to_string(needed) + ".");
}

DryHeader read_header(const DryFile& f, const DryGeometryOptions& o, const SolverPanelCounts& c,
                      const PANEL_ARRAYS& pa) {
  DryHeader h;
  f.read("the counts (sheets, nodes, panels, corner list)", h.nsheet2, h.nnodes_dry, h.npan_dry,
         h.ncorner);
  // Has to come before the sizes are used: a negative ncorner would turn into a huge size_t when
  // the list is allocated.
  if (h.nsheet2 < 0 || h.nnodes_dry < 0 || h.npan_dry < 0 || h.ncorner < 0)
    f.fail("Negative counts: sheets " + std::to_string(h.nsheet2) + ", nodes " +
           std::to_string(h.nnodes_dry) + ", panels " + std::to_string(h.npan_dry) +
           ", corner list " + std::to_string(h.ncorner) + ".");
  if (pa.sheet_nodes.extent(2) < int64_t{c.nnodes_grid} + h.nnodes_dry)
    f.stop("ERROR: Number of nodes in combined grid larger than MAXN!");
  check_room(f, "The dry sheet ranges", pa.dry_sheet_range.extent(1), 2 * int64_t{h.nsheet2});
  check_room(f, "The corner-node table", pa.pan_nodes.extent(1),
             4 * (int64_t{c.npan_grid} + h.npan_dry));
  // Checked for ILIN 0 as well, since that path still writes -1 into both lists.
  check_room(f, "The body-panel list", std::min(pa.body_pan.extent(1), pa.body_slot.extent(1)),
             int64_t{c.nbody} + h.npan_dry);
  if (o.ILIN != 0) {
    const int64_t positions = int64_t{c.nslot} + h.npan_dry;
    check_room(f, "The position table",
               std::min({pa.xct.extent(2), pa.panel_moments.extent(2), pa.mode_normal.extent(2),
                         pa.body_flag.extent(1)}),
               positions);
    if (pa.mode_normal.extent(1) < 6) f.fail("The generalized normals hold fewer than 6 modes.");
    if (o.INCLUDE_GREENWATER)
      check_room(f, "The panel corner table", pa.panel_corners.extent(2),
                 int64_t{o.nslot_xcorner} + h.npan_dry);
  }
  return h;
}

// Corner numbers (from 1 within the file, the last of a panel negated) into
// the corner-node table after the sheets' panels; a triangle repeats its
// third corner.
void decode_corners(const DryFile& f, const std::vector<int32_t>& list, const DryHeader& h,
                    const SolverPanelCounts& c, PANEL_ARRAYS& pa) {
  // corners counts the positive numbers seen since the last panel closed. With nnodes_grid = 100
  // the list 1 2 -3 is stored as 101 102 103 103, and 1 2 3 -4 as 101 102 103 104.
  int32_t panel = 0, corners = 0;
  auto corner = [&](int q) -> int32_t& {
    return pa.pan_nodes(4 * (int64_t{c.npan_grid} + panel) + q);
  };
  for (size_t i = 0; i < list.size(); ++i) {
    // Widened first, because the most negative int32_t has no positive counterpart in 32 bits.
    const int64_t k = list[i];
    const int64_t node = k < 0 ? -k : k;
    // Tested before the store, so a list that is too long does not write past the room read_header
    // checked.
    if (panel >= h.npan_dry)
      f.fail("The corner list holds more than the " + std::to_string(h.npan_dry) + " panels.");
    if (node < 1 || node > h.nnodes_dry)
      f.fail("Corner " + std::to_string(i + 1) + " of the corner list names node " +
             std::to_string(k) + ", outside 1 to " + std::to_string(h.nnodes_dry) + ".");
    const int32_t stored = static_cast<int32_t>(c.nnodes_grid + node);
    if (k > 0) {
      if (corners == 3) f.stop("ERROR: Too many nodes per panel.");
      corner(++corners) = stored;
      continue;
    }
    if (corners == 3) {
      corner(4) = stored;
    } else if (corners == 2) {
      corner(3) = stored;
      corner(4) = stored;
    } else {
      f.stop("ERROR: Too many nodes per panel.");
    }
    corners = 0;
    ++panel;
  }
  // Catches a list that ends early, including one whose last panel was not closed by a negative
  // number.
  if (panel != h.npan_dry || corners != 0)
    f.fail("The corner list closes " + std::to_string(panel) + " panels; the counts give " +
           std::to_string(h.npan_dry) + ".");
}

struct Corners {
  float p[4][3];
};

Corners corners_of(const PANEL_ARRAYS& pa, int64_t panel) {
  Corners c;
  for (int q = 0; q < 4; ++q) {
    const int32_t n = pa.pan_nodes(4 * (panel - 1) + q + 1);
    for (int d = 0; d < 3; ++d) c.p[q][d] = pa.sheet_nodes(d + 1, n);
  }
  return c;
}

float dist2(const float a[3], const float b[3]) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return dx * dx + dy * dy + dz * dz;
}

// Area, centroid and generalized normal (modes 1 to 6) of dry panel j at
// position k; a panel with two or more short sides, or a triangle of zero
// area, takes the degenerate values.
void dry_panel_geometry(const Corners& c, float side_tol, int64_t k, PANEL_ARRAYS& pa) {
  // These are squared lengths, and side_tol is compared with them as they are: at an x extent of 1
  // it is 1e-5, so a side counts as short below about 0.0032.
  const float s[4] = {dist2(c.p[1], c.p[0]), dist2(c.p[2], c.p[1]), dist2(c.p[3], c.p[2]),
                      dist2(c.p[0], c.p[3])};
  const int n_short = (s[0] < side_tol) + (s[1] < side_tol) + (s[2] < side_tol) + (s[3] < side_tol);
  float area = 0, centroid[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
  // The repeated third corner of a triangle gives one side of length zero, so a single short side
  // must still pass as regular.
  bool regular = n_short < 2;
  // Third and fourth corners closer than 0.001 make the panel a triangle of its first three
  // corners; the fourth is then ignored.
  if (regular && s[2] < 1.0e-6f) {
    const float x[3] = {c.p[0][0], c.p[1][0], c.p[2][0]};
    const float y[3] = {c.p[0][1], c.p[1][1], c.p[2][1]};
    const float z[3] = {c.p[0][2], c.p[1][2], c.p[2][2]};
    regular = dry_triangle_geometry(x, y, z, area, centroid, normal);
  } else if (regular) {
    float corners[12], axes[9], local[12], moments[15], sides[4];
    for (int q = 0; q < 4; ++q)
      for (int d = 0; d < 3; ++d) corners[4 * d + q] = c.p[q][d];
    panel_geometry(corners, centroid, axes, local, moments, sides);
    area = moments[0];
    normal[0] = axes[2], normal[1] = axes[5], normal[2] = axes[8];
  }
  if (!regular) {
    // The mean counts a triangle's third corner twice: x values 0, 3, 3 give 2.25, not 2. A
    // centroid that dry_triangle_geometry filled in before returning false is not used.
    for (int d = 0; d < 3; ++d)
      pa.xct(d + 1, k) = 0.25f * (c.p[0][d] + c.p[1][d] + c.p[2][d] + c.p[3][d]);
    pa.panel_moments(1, k) = 1.0e-5f;
    pa.mode_normal(1, k) = 1.0f, pa.mode_normal(2, k) = 0.0f, pa.mode_normal(3, k) = 0.0f;
    return;
  }
  pa.panel_moments(1, k) = area;
  for (int d = 0; d < 3; ++d) pa.xct(d + 1, k) = centroid[d], pa.mode_normal(d + 1, k) = normal[d];
  const float x = centroid[0], y = centroid[1], z = centroid[2];
  // Modes 4 to 6 are the cross product of centroid and normal, taken about the coordinate origin:
  // centroid (1, 2, 3) with normal (0, 0, 1) gives 2, -1, 0.
  pa.mode_normal(4, k) = y * normal[2] - z * normal[1];
  pa.mode_normal(5, k) = z * normal[0] - x * normal[2];
  pa.mode_normal(6, k) = x * normal[1] - y * normal[0];
}

// The tolerance is relative, 0.1 percent of the larger magnitude: 10 and 10.005 match, while zero
// matches only zero.
bool near(float a, float b) {
  return std::fabs(a - b) <= 0.001f * std::max(std::fabs(a), std::fabs(b));
}
bool near_negative(float a, float b) {
  return std::fabs(a + b) <= 0.001f * std::max(std::fabs(a), std::fabs(b));
}

struct EntryView {
  float x, y, z, nx, ny, nz, A;
};

EntryView entry_view(const PANEL_ARRAYS& pa, int32_t e) {
  const int32_t g = pa.body_slot(e);
  return {pa.xct(1, g),         pa.xct(2, g),         pa.xct(3, g),          pa.mode_normal(1, g),
          pa.mode_normal(2, g), pa.mode_normal(3, g), pa.panel_moments(1, g)};
}

// Compares against the whole list, so the cost of checking a body grows with the square of its
// entries. A partner is not used up by a match and may serve several panels.
bool has_mirror_partner(const std::vector<EntryView>& v, size_t e) {
  const EntryView& a = v[e];
  for (size_t f = 0; f < v.size(); ++f) {
    if (f == e) continue;
    const EntryView& b = v[f];
    if (near(b.x, a.x) && near(b.z, a.z) && near_negative(b.y, a.y) && near(b.nx, a.nx) &&
        near(b.nz, a.nz) && near_negative(b.ny, a.ny) && near(b.A, a.A))
      return true;
  }
  // Without a partner a panel still passes if its centroid lies on the plane y = 0 and its normal
  // in that plane, since both then mirror onto themselves.
  return std::fabs(a.y) < 0.001f && std::fabs(a.ny) < 0.001f;
}

// The minus signs make the volumes of a closed body positive when its normals point inward. The
// sums run in double and are rounded to float only for the result.
void check_body(int32_t entries, const PANEL_ARRAYS& pa, DryGeometryResult& r) {
  double Vx = 0, Vy = 0, Vz = 0;
  std::vector<EntryView> v(static_cast<size_t>(std::max(entries, 0)));
  for (int32_t e = 1; e <= entries; ++e) {
    const EntryView& a = v[e - 1] = entry_view(pa, e);
    Vx -= double{a.nx} * a.x * a.A;
    Vy -= double{a.ny} * a.y * a.A;
    Vz -= double{a.nz} * a.z * a.A;
  }
  r.Vx = static_cast<float>(Vx), r.Vy = static_cast<float>(Vy), r.Vz = static_cast<float>(Vz);
  write_debug_log("Check of geometry input:");
  write_debug_log("Volume X: ", r.Vx);
  write_debug_log("Volume Y: ", r.Vy);
  write_debug_log("Volume Z: ", r.Vz);
  write_debug_log("Check of geometry symmetry:");
  r.n_non_symmetric = 0;
  for (int32_t e = 1; e <= entries; ++e) {
    if (has_mirror_partner(v, e - 1)) continue;
    ++r.n_non_symmetric;
    const EntryView& a = v[e - 1];
    const int32_t g = pa.body_slot(e);
    write_debug_log("No symmetry for panel: ", g);
    write_debug_log("    centeroid = ", a.x, a.y, a.z);
    write_debug_log("    norm.vec  = ", a.nx, a.ny, a.nz);
    write_debug_log("    area      = ", a.A);
    const Corners c = corners_of(pa, pa.body_pan(e));
    const char* labels[4] = {
        "    node1     = ", "    node2     = ", "    node3     = ", "    node4     = "};
    for (int q = 0; q < 4; ++q) write_debug_log(labels[q], c.p[q][0], c.p[q][1], c.p[q][2]);
  }
  write_debug_log("Number of non-symmetric panels ", r.n_non_symmetric);
}

}  // namespace

// Corners (0,0,0), (1,0,0), (0,1,0) give c = (0,0,1), so the area is 0.5 and the normal (0,0,-1):
// corners running counter-clockwise seen from above face down.
bool dry_triangle_geometry(const float x[3], const float y[3], const float z[3], float& area,
                           float centroid[3], float normal[3]) {
  centroid[0] = (x[0] + x[1] + x[2]) / 3.0f;
  centroid[1] = (y[0] + y[1] + y[2]) / 3.0f;
  centroid[2] = (z[0] + z[1] + z[2]) / 3.0f;
  const float ax = x[1] - x[0], ay = y[1] - y[0], az = z[1] - z[0];
  const float bx = x[2] - x[0], by = y[2] - y[0], bz = z[2] - z[0];
  const float cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
  const float c = std::sqrt(cx * cx + cy * cy + cz * cz);
  // Written as a negated comparison so that a NaN length is refused as well as zero.
  if (!(c > 0.0f)) return false;
  normal[0] = -cx / c, normal[1] = -cy / c, normal[2] = -cz / c;
  area = 0.5f * c;
  return true;
}

void READRYGEO(const DryGeometryOptions& o, SolverPanelCounts& c, DryGeometryResult& r,
               PANEL_ARRAYS& pa) {
  const DryFile f(o);
  const DryHeader h = read_header(f, o, c, pa);
  r = DryGeometryResult{};
  r.nsheet2 = h.nsheet2, r.npan_dry = h.npan_dry, r.nnodes = h.nnodes_dry;

  if (h.nsheet2 > 0)
    f.read("the sheet ranges",
           std::span<int32_t>(pa.dry_sheet_range.data(), 2 * size_t(h.nsheet2)));
  if (h.nnodes_dry > 0) {
    // One span covers x, y, z of consecutive nodes. With no nodes the first column could lie
    // outside the array, hence the test above.
    std::span<float> xyz(&pa.sheet_nodes(1, c.nnodes_grid + 1), 3 * size_t(h.nnodes_dry));
    f.read("the node coordinates", xyz);
    for (size_t i = 0; i < xyz.size(); ++i) {
      if (!std::isfinite(xyz[i]))
        f.fail("Coordinate " + std::string(1, "xyz"[i % 3]) + " of node " +
               std::to_string(i / 3 + 1) + " is not a finite number.");
      xyz[i] /= o.ALENGTH;
    }
  }
  std::vector<int32_t> list(static_cast<size_t>(h.ncorner));
  if (h.ncorner > 0) f.read("the corner list", std::span<int32_t>(list));
  if (!rt::close_unit(o.unit).ok()) f.fail("The file cannot be closed.");
  decode_corners(f, list, h, c, pa);
  r.npan_dry_read = h.npan_dry, r.nnodes_dry_read = h.nnodes_dry;

  // ILIN 0 still reads and checks the file. The nodes and corners already stored lie beyond the
  // counts in c, which stay as they were.
  if (o.ILIN == 0) {
    for (int32_t i = 1; i <= 2 * h.nsheet2; ++i) pa.dry_sheet_range(i) = 0;
    for (int32_t j = 1; j <= h.npan_dry; ++j)
      pa.body_pan(c.nbody + j) = -1, pa.body_slot(c.nbody + j) = -1;
    r.nsheet2 = 0, r.npan_dry = 0, r.nnodes = 0;
    return;
  }
  for (int64_t n = c.nnodes_grid + 1; n <= int64_t{c.nnodes_grid} + h.nnodes_dry; ++n) {
    r.x_max = std::max(r.x_max, pa.sheet_nodes(1, n));
    r.x_min = std::min(r.x_min, pa.sheet_nodes(1, n));
  }
  const float side_tol = std::fabs(r.x_max - r.x_min) * 1.0e-5f;
  for (int32_t j = 1; j <= h.npan_dry; ++j) {
    // Positions and panel numbers run separately: with nslot = 500 and npan_grid = 480 the first
    // dry panel is number 481 at position 501, and its body-list entry ties the two together.
    const int64_t k = int64_t{c.nslot} + j, panel = int64_t{c.npan_grid} + j;
    const Corners corners = corners_of(pa, panel);
    if (o.INCLUDE_GREENWATER)
      for (int q = 0; q < 4; ++q)
        for (int d = 0; d < 3; ++d)
          pa.panel_corners(4 * d + q + 1, o.nslot_xcorner + j) = corners.p[q][d];
    dry_panel_geometry(corners, side_tol, k, pa);
    pa.body_flag(k) = 1;
    pa.body_pan(c.nbody + j) = static_cast<int32_t>(panel);
    pa.body_slot(c.nbody + j) = static_cast<int32_t>(k);
  }
  // Raised only after the loop, which uses the old values as offsets. nbody and nnodes_grid are
  // left alone, so the lines below add the dry counts themselves.
  c.npan_grid += h.npan_dry;
  c.nslot += h.npan_dry;
  r.nnodes = c.nnodes_grid + h.nnodes_dry;
  if (o.DEBUGLOG) check_body(c.nbody + h.npan_dry, pa, r);
}

}  // namespace tavik::geometry
