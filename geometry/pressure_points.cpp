/*
 * Ties selected pressure points to body panels, moves the panel points with the body, and supplies
 * the geometry for cutting panels along a surface. Matching searches the whole body list for each
 * point and then overwrites the point with the placed centroid. The motion update starts from the
 * unmoved coordinates in xct at every call, so displacements do not accumulate in the stored
 * points. Among the cutting helpers, edge_surface_crossing combines one_direction_crossing along x
 * and y, while collapse_corners and replace_corners edit a corner array in place.
 */
#include "geometry/pressure_points.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "geometry/vec3_lanes.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {
namespace {

constexpr int32_t print_unit = 6;

[[noreturn]] void listing_failed() {
  support::stop_write_failure(print_unit);
}

}  // namespace

void match_pressure_points(int32_t NPRESS, std::span<float> XPRESS, std::span<float> YPRESS,
                           std::span<float> ZPRESS, std::span<int32_t> matched_panel, int32_t nbody,
                           int32_t npan_dry, const BodyPlacement& pl,
                           std::span<int32_t> matched_entry, bool HS_INCLUDED,
                           const PANEL_ARRAYS& pa) {
  const int32_t entries = nbody + npan_dry;
  // The search below falls back on entry 1, so that entry must exist; with no points, an empty
  // list is accepted.
  if (NPRESS >= 1 && entries < 1) {
    (void)rt::write_list(print_unit, "ERROR: Error detected in match_pressure_points:");
    (void)rt::write_list(print_unit,
                         "There is no body panel to match the pressure points (NPRESS = " +
                             std::to_string(NPRESS) + ") to.");
    support::error_stop();
  }
  if (!rt::write_list(print_unit,
                      "Matching information of coordinates and panels,  in global system")
           .ok() ||
      !rt::write_list(print_unit,
                      "           Pressure point coordinates     Panel          Centroid ")
           .ok())
    listing_failed();
  const float c = std::cos(pl.theta), s = std::sin(pl.theta);
  for (int32_t i = 1; i <= NPRESS; ++i) {
    const float xp = XPRESS[i - 1], yp = YPRESS[i - 1], zp = ZPRESS[i - 1];
    // A point 1e8 or farther from every entry leaves these start values alone and is matched to
    // entry 1.
    float best = 1e8f;
    int32_t jbest = 1;
    for (int32_t j = 1; j <= entries; ++j) {
      const int32_t g = pa.body_slot(j);
      const float dx = xp - pa.xct(1, g), dy = yp - pa.xct(2, g), dz = zp - pa.xct(3, g);
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (d < best) best = d, jbest = j;
    }
    const int32_t g = pa.body_slot(jbest);
    matched_panel[i - 1] = pa.body_pan(jbest);
    if (!HS_INCLUDED) matched_entry[i - 1] = jbest;
    const float xc = pa.xct(1, g), yc = pa.xct(2, g), zc = pa.xct(3, g);
    if (!rt::write_fmt(print_unit, "(I3,1X,3F12.5,1X,I5,1X,3F12.5)", i, xp, yp, zp, jbest, xc, yc,
                       zc)
             .ok())
      listing_failed();
    // The distances were taken against xct before placement, so the point may be overwritten only
    // after its search. With theta = 0 the result is (xc + x0, yc, zc + z0).
    XPRESS[i - 1] = xc * c - zc * s + pl.x0;
    YPRESS[i - 1] = yc;
    ZPRESS[i - 1] = xc * s + zc * c + pl.z0;
  }
}

void update_point_coordinates(const PointMotionInputs& in, const PANEL_ARRAYS& pa,
                              rt::FArray<float, 2>& body_xyz, rt::FArray<float, 2>& position_xyz) {
  std::fill(position_xyz.data(), position_xyz.data() + 3 * in.clear_positions, 0.0f);
  // A nonlinear run writes every body-list entry below: those need no clearing.
  const int64_t entries = in.nbody + in.npan_dry;
  // With 10 entries and clear_entries = 16, a nonlinear run clears entries 11 to 16 alone; a
  // linear run clears all 16.
  const int64_t written =
      in.ILIN == 0 ? 0 : std::min(std::max<int64_t>(entries, 0), in.clear_entries);
  std::fill(body_xyz.data() + 3 * written, body_xyz.data() + 3 * in.clear_entries, 0.0f);
  const BodyMotion& b = in.motion;
  // Walks the sheets with a running global offset and hands each real panel of a selected sheet to
  // move. With isym = 1 the same panel is handed over again with y negated, aimed at the position
  // mirror_offset further on. Positions with indom 0 are skipped and keep the zeros of the fill
  // above.
  auto each_point = [&](bool sheet_selected(const PANEL_ARRAYS&, int32_t), auto&& move) {
    int64_t g0 = 0;
    for (int32_t k = 1; k <= in.nsheet; ++k) {
      const int64_t np = pa.NP(k);
      if (sheet_selected(pa, k))
        for (int64_t g = g0 + 1; g <= g0 + np; ++g) {
          if (pa.indom(g) == 0) continue;
          move(g, g, pa.xct(1, g), pa.xct(2, g), pa.xct(3, g));
          if (in.isym == 1)
            move(g + in.mirror_offset, g, pa.xct(1, g), -pa.xct(2, g), pa.xct(3, g));
        }
      g0 += np;
    }
  };
  if (in.ILIN == 0) {
    each_point([](const PANEL_ARRAYS&, int32_t) { return true; },
               [&](int64_t to, int64_t, float x, float y, float z) {
                 position_xyz(1, to) = x + in.X;
                 position_xyz(2, to) = y;
                 position_xyz(3, to) = z;
               });
    // The body list is copied from position_xyz, so the shift above has to come first.
    for (int32_t j = 1; j <= in.nbody; ++j)
      for (int d = 1; d <= 3; ++d) body_xyz(d, j) = position_xyz(d, pa.body_slot(j));
    return;
  }
  // The free-surface points take this offset and the yaw alone and keep their z, whereas the body
  // points below take the full rotation R and also Z0.
  const float X0 = b.mode(1) + in.X, Y0 = b.mode(2) + in.Y, Z0 = b.mode(3);
  const float c = std::cos(b.mode(6)), s = std::sin(b.mode(6));
  // Free-surface sheets and sheets outside the body problem follow the body
  // horizontally and turn with its yaw.
  each_point([](const PANEL_ARRAYS& p, int32_t k) { return p.MP(k) == 0 || p.KP(k) == 3; },
             [&](int64_t to, int64_t, float x, float y, float z) {
               position_xyz(1, to) = c * x - s * y + X0;
               position_xyz(2, to) = s * x + c * y + Y0;
               position_xyz(3, to) = z;
             });
  // The rotation's columns and the translation as vectors (a fourth lane
  // unused): each coordinate sums its products in the order of the scalar
  // form, R(d, 1) p1 + R(d, 2) p2 + R(d, 3) p3 + T(d).
  const lanes r1 = {b.R[0], b.R[1], b.R[2], 0.0f}, r2 = {b.R[3], b.R[4], b.R[5], 0.0f};
  const lanes r3 = {b.R[6], b.R[7], b.R[8], 0.0f}, T = {X0, Y0, Z0, 0.0f};
  float* const body = body_xyz.data();
  float* const pos = position_xyz.data();
  const float* const base = pa.xct.data();
  const int32_t* const slot = entries >= 1 ? &pa.body_slot(1) : nullptr;
  const int32_t nmodes = b.nmodes;
  for (int64_t j = 1; j <= entries; ++j) {
    const int64_t g = slot[j - 1];
    const float* const x = base + 3 * (g - 1);
    float p1 = x[0], p2 = x[1], p3 = x[2];
    if (nmodes >= 7) {
      // The flexible modes, each coordinate summed mode after mode.
      lanes p = {p1, p2, p3, 0.0f};
      // The shapes of consecutive modes lie three reals apart, so mode k starts at 3 * (k - 7).
      // The deflection is added before the rotation, hence in body axes.
      const float* const shape = &(*in.flex_shape)(1, 7, g);
      for (int32_t k = 7; k <= nmodes; ++k) p += b.mode(k) * load3(shape + 3 * (k - 7));
      p1 = p[0], p2 = p[1], p3 = p[2];
    }
    const lanes q = r1 * p1 + r2 * p2 + r3 * p3 + T;
    // The body list is stored in order: four reals where the fourth is the
    // next entry's first (stored again after).
    if (j < entries)
      std::memcpy(body + 3 * (j - 1), &q, sizeof q);
    else
      store3(body + 3 * (j - 1), q);
    // Slots need not be consecutive, so a fourth real here could overwrite the x of a neighbour
    // already stored.
    store3(pos + 3 * (g - 1), q);
  }
}

void clear_reals(float* a, int32_t n) {
  for (int32_t i = 0; i < n; ++i) a[i] = 0.0f;
}

// Accumulates column by column into y, which is cleared first and therefore must not overlap x or
// A.
void matrix_times_vector(const float* A, const float* x, float* y, int32_t n) {
  for (int32_t i = 0; i < n; ++i) y[i] = 0.0f;
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i < n; ++i) y[i] += A[i + int64_t{j} * n] * x[j];
}

// Compares squared distances, so the start value 1e8 means a radius of 1e4. The length of ids sets
// the loop, and x and y need at least as many entries; the first of equal distances is kept.
int32_t nearest_in_plane(float x0, float y0, std::span<const float> x, std::span<const float> y,
                         std::span<const int32_t> ids) {
  float best = 1e8f;
  int32_t id = 0;
  for (size_t i = 0; i < ids.size(); ++i) {
    const float dx = x[i] - x0, dy = y[i] - y0, d = dx * dx + dy * dy;
    if (d < best) best = d, id = ids[i];
  }
  return id;
}

// A flag at corner 0 gives p, the old corner 1, q, q. The flags are taken in rising order, so with
// several set a later one may overwrite what an earlier one placed. Neither p nor q may point into
// corners, which changes on the way.
void collapse_corners(float corners[4][3], const int32_t flags[4], const float p[3],
                      const float q[3]) {
  for (int k = 0; k < 4; ++k) {
    if (flags[k] != 1) continue;
    for (int d = 0; d < 3; ++d) {
      corners[k][d] = p[d];
      corners[(k + 2) % 4][d] = q[d];
      corners[(k + 3) % 4][d] = q[d];
    }
  }
}

// With flags[0] = 1 and flags[2] = -1, corner 0 becomes p and corner 3 becomes q; the other two
// stay.
void replace_corners(float corners[4][3], const int32_t flags[4], const float p[3],
                     const float q[3]) {
  for (int k = 0; k < 4; ++k)
    for (int d = 0; d < 3; ++d) {
      if (flags[k] == 1) corners[k][d] = p[d];
      if (flags[k] == -1) corners[(k + 1) % 4][d] = q[d];
    }
}

bool one_direction_crossing(int dir, const float a[3], const float b[3], float ha, float hb,
                            float out[3]) {
  const float span = b[dir] - a[dir];
  if (std::fabs(span) < 1e-10f) return false;
  // Along the coordinate the edge's z and the surface height are both
  // linear; they meet where their difference vanishes.
  const float slope_edge = (b[2] - a[2]) / span, slope_surface = (hb - ha) / span;
  const float ds = slope_edge - slope_surface;
  // t is the fraction of the way from a to b. With a z of -1 and 1, both heights 0 and a span of
  // 2, ds is 1 and t is 0.5. Nearly parallel lines give t = 0, which puts the point at a with
  // height ha. t is not limited to 0..1, so a crossing may lie beyond the ends.
  const float t = std::fabs(ds) < 1e-10f ? 0.0f : (ha - a[2]) / ds / span;
  for (int d = 0; d < 3; ++d) out[d] = a[d] + t * (b[d] - a[d]);
  out[2] = ha + t * (hb - ha);
  return true;
}

// Both directions solve for the same fraction along the edge, which is why x and y can come from
// the first valid one while the heights are averaged. An edge with almost no extent in x and y has
// no usable direction and takes corner r with its surface height.
void edge_surface_crossing(const float corners[4][3], const float heights[4], int p, int q, int r,
                           float out[3]) {
  float px[3], py[3];
  const bool vx = one_direction_crossing(0, corners[p], corners[q], heights[p], heights[q], px);
  const bool vy = one_direction_crossing(1, corners[p], corners[q], heights[p], heights[q], py);
  if (!vx && !vy) {
    for (int d = 0; d < 2; ++d) out[d] = corners[r][d];
    out[2] = heights[r];
    return;
  }
  const float* first = vx ? px : py;
  out[0] = first[0], out[1] = first[1];
  out[2] = vx && vy ? 0.5f * (px[2] + py[2]) : first[2];
}

}  // namespace tavik::geometry
