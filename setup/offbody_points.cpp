/*
 * Places the points off the body at which the potential is needed and records how each gets its
 * value. write_xoffbody_lis writes the list file, and OffbodyPoint_Setup reads it back, sorts each
 * point into a class and fills offbody_setup_data; writexoffwcs then journals that data. A point
 * far from the free surface gets a group of seven evaluation points, while one on or near it gets
 * an interpolation record over four collocation points. Near points also share groups placed below
 * those collocation points. Indices stored between the lists count from 1.
 */
#include "setup/offbody_points.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "input/input_files.hpp"
#include "input/journal_files.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "setup/control_surface.hpp"
#include "setup/setup_state.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::setup {

namespace {

// An error block: an empty line, the lines, an empty line; then the stop.
[[noreturn]] void stop_block(int32_t lun, std::initializer_list<std::string_view> lines) {
  rt::write_list(lun, " ");
  for (std::string_view l : lines) rt::write_list(lun, l);
  rt::write_list(lun, " ");
  support::error_stop();
}

bool all_finite(std::initializer_list<float> v) {
  return std::all_of(v.begin(), v.end(), [](float f) { return std::isfinite(f); });
}

[[noreturn]] void list_error(int32_t lun) {
  stop_block(lun, {"ERROR: Detected in OffbodyPoint_Setup: ",
                   "  Offbody point input file contains error!"});
}

// Plan position (x, y) of the collocation point of unknown u.
void plan_col(int32_t u, float out[2]) {
  const SetupPanelArrays& s = setup_panel_arrays;
  out[0] = s.pcol(1, u);
  out[1] = s.pcol(2, u);
}

// Cells of findLocalCoord around the enclosing panel (nbr9 slots, corner
// order 1 .. 4), and per half-body side the shifted cell, the edge (o, m) on
// the symmetry plane and the slot of the shifted cell's first corner.
constexpr int32_t cell_slots[4][4] = {{5, 6, 9, 8}, {5, 8, 7, 4}, {5, 4, 1, 2}, {5, 2, 3, 6}};
// Each cell here is the one above moved back one step along its first direction, which makes the
// enclosing panel (slot 5) the second corner instead of the first: {5, 6, 9, 8} becomes {4, 5, 8,
// 7}.
constexpr int32_t shifted_slots[4][4] = {{4, 5, 8, 7}, {2, 5, 4, 1}, {6, 5, 2, 3}, {8, 5, 6, 9}};
constexpr int32_t edge_om[4][2] = {{3, 2}, {2, 1}, {1, 4}, {4, 3}};
// The corner pairs on the plane, tested in this order, give the sides 1 .. 4.
constexpr int32_t plane_pairs[4][2] = {{2, 3}, {1, 2}, {4, 1}, {3, 4}};

// Maps P into the cell whose corners are the collocation points of the
// unknowns u[0..3].
void map_into(const int32_t u[4], const float P[2], float st[2], int32_t& fail) {
  // The corner order fixes the meaning of st: (0, 0) is the collocation point of u[0], (1, 0) that
  // of u[1], (1, 1) that of u[2] and (0, 1) that of u[3].
  float corners[8];
  for (int k = 0; k < 4; ++k) plan_col(u[k], corners + 2 * k);
  invBilinear(corners, P, st, fail);
}

// Midpoint (x, y) of side (o, m) of the panel of unknown u.
void side_midpoint(int32_t u, int32_t o, int32_t m, float out[2]) {
  const SetupPanelArrays& s = setup_panel_arrays;
  out[0] = 0.5f * (s.pcorner(o, 1, u) + s.pcorner(m, 1, u));
  out[1] = 0.5f * (s.pcorner(o, 2, u) + s.pcorner(m, 2, u));
}

// ---- growth of the lists --------------------------------------------------------

void append_record(const LocalCoordResult& r) {
  // These lists run in parallel, with 4, 4, 2, 1, 1 and 1 entries per record, so each of them must
  // grow on every call. The support panel slots start at 0 and stay so for a point on the free
  // surface; addNewOffPan fills them for a point near it.
  OffbodySetupData& d = offbody_setup_data;
  d.interp_cell.insert(d.interp_cell.end(), r.cell, r.cell + 4);
  d.interp_offpan.insert(d.interp_offpan.end(), 4, 0);
  d.interp_st.insert(d.interp_st.end(), r.st, r.st + 2);
  d.interp_side.push_back(r.side);
  d.interp_symedge.push_back(r.symedge);
  d.interp_edge_t.push_back(r.edge_t);
}

// The support panel of corner k of record ci: q, registered once; added
// tells a new registration (whose groups start at evaluation point cp).
int32_t addNewOffPan(int32_t k, int32_t q, int32_t cp, int32_t ci) {
  OffbodySetupData& d = offbody_setup_data;
  const auto it = std::find(d.offpan_panel.begin(), d.offpan_panel.end(), q);
  int32_t added = 0;
  // Position in the list counted from 1, since 0 in interp_offpan stands for no support panel.
  int32_t m = static_cast<int32_t>(it - d.offpan_panel.begin()) + 1;
  if (it == d.offpan_panel.end()) {
    d.offpan_panel.push_back(q);
    d.offpan_first.push_back(cp);
    m = static_cast<int32_t>(d.offpan_panel.size());
    added = 1;
  }
  // The record must already exist, so append_record comes first. Corner k = 2 of record ci = 3
  // goes to index 4 * 2 + 2 - 1 = 9.
  d.interp_offpan[4 * static_cast<size_t>(ci - 1) + k - 1] = m;
  return added;
}

[[noreturn]] void inside_hull(int32_t lun) {
  stop_block(lun,
             {"ERROR: Detected in getcsdim: ", "  offbody point found inside the wethull ",
              "  consider to move control surface or offbody point a bit away from the wethull ",
              "  or refine the free surface mesh could be possibly help "});
}

void group_at(int32_t lun, int32_t nsheet, int32_t isym, const float P[3]) {
  const OffbodySetupData& d = offbody_setup_data;
  // The group is appended before the hull test. That needs no undoing, because a point inside the
  // hull ends the run.
  addNewIntegralPoints(P, d.G1, d.G2, d.G3, isym);
  if (checkPointInHull(nsheet, isym, P, d.G1, d.G2, d.G3) == -1) inside_hull(lun);
}

// The first free-surface panel whose plan encloses P (0 when none).
int32_t enclosing_panel(int32_t nsheet, const float P[2]) {
  const SetupPanelArrays& s = setup_panel_arrays;
  // p runs over the panels of all sheets in storage order. Sheets of another kind and panels with
  // ipanel 0 must still be counted, or p would no longer index pcorner and the other panel arrays.
  int32_t p = 0;
  for (int32_t sh = 1; sh <= nsheet; ++sh) {
    if (s.KP(sh) != 3) {
      p += s.NP(sh);
      continue;
    }
    for (int32_t i = 1; i <= s.NP2(sh); ++i)
      for (int32_t j = 1; j <= s.NP1(sh); ++j) {
        ++p;
        if (s.ipanel(p) == 0) continue;
        float C[4][2];
        for (int c = 0; c < 4; ++c) {
          C[c][0] = s.pcorner(c + 1, 1, p);
          C[c][1] = s.pcorner(c + 1, 2, p);
        }
        // S is the panel's plan area, from two triangles on the diagonal between corners 2 and 4.
        // T joins P to the four sides: it equals S for P inside a convex panel and exceeds it
        // outside.
        const float S = std::sqrt(triAreaSquared(C[0], C[1], C[3])) +
                        std::sqrt(triAreaSquared(C[1], C[2], C[3]));
        const float T =
            std::sqrt(triAreaSquared(C[0], C[1], P)) + std::sqrt(triAreaSquared(C[1], C[2], P)) +
            std::sqrt(triAreaSquared(C[2], C[3], P)) + std::sqrt(triAreaSquared(C[3], C[0], P));
        // The tolerance is relative: beside the middle of a side of a unit square, P may lie just
        // under 0.001 outside and still count. On a shared side the first panel in storage order
        // wins. A panel of zero area gives infinity or NaN here and is never chosen.
        if (std::fabs((T - S) / S) < 0.001f) return p;
      }
  }
  return 0;
}

using Vec3 = std::array<double, 3>;

double distance(const Vec3& a, const Vec3& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The point of the segment a b nearest to q (a itself when a = b).
Vec3 nearest_on_segment(const Vec3& q, const Vec3& a, const Vec3& b) {
  double ab2 = 0, t = 0;
  for (int i = 0; i < 3; ++i)
    ab2 += (b[i] - a[i]) * (b[i] - a[i]), t += (q[i] - a[i]) * (b[i] - a[i]);
  // Clamping keeps the foot on the segment: from a = (0, 0, 0) to b = (2, 0, 0), q = (3, 1, 0)
  // gives 6 / 4 = 1.5, cut to 1, so the nearest point is b.
  t = ab2 > 0 ? std::clamp(t / ab2, 0.0, 1.0) : 0.0;
  return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

// The point of the triangle a b c nearest to q: the foot of the
// perpendicular when it falls inside the triangle, else the nearest point
// of its sides (a collapsed triangle has only its sides).
Vec3 nearest_on_triangle(const Vec3& q, const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 e1 = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const Vec3 e2 = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  const Vec3 w = {q[0] - a[0], q[1] - a[1], q[2] - a[2]};
  double d11 = 0, d12 = 0, d22 = 0, w1 = 0, w2 = 0;
  for (int i = 0; i < 3; ++i) {
    d11 += e1[i] * e1[i], d12 += e1[i] * e2[i], d22 += e2[i] * e2[i];
    w1 += w[i] * e1[i], w2 += w[i] * e2[i];
  }
  const double det = d11 * d22 - d12 * d12;
  // det / (d11 * d22) is the squared sine of the angle at a, so the bound does not depend on panel
  // size, and a collapsed triangle never reaches the division. With a = (0, 0, 0), b = (2, 0, 0),
  // c = (0, 2, 0) and q = (0.5, 0.5, 3), det = 16 and u = v = 4 / 16, which puts the foot at (0.5,
  // 0.5, 0).
  if (det > 1e-12 * d11 * d22) {
    const double u = (w1 * d22 - w2 * d12) / det, v = (w2 * d11 - w1 * d12) / det;
    if (u >= 0 && v >= 0 && u + v <= 1)
      return {a[0] + u * e1[0] + v * e2[0], a[1] + u * e1[1] + v * e2[1],
              a[2] + u * e1[2] + v * e2[2]};
  }
  Vec3 best = nearest_on_segment(q, a, b);
  for (const Vec3& f : {nearest_on_segment(q, b, c), nearest_on_segment(q, c, a)})
    if (distance(q, f) < distance(q, best)) best = f;
  return best;
}

void print_table(int32_t lun, int32_t noffpts, int32_t NOFFUDF, int32_t INFWADD,
                 const ControlSurfacePoints& cs) {
  const SetupRunState& r = setup_run_state;
  const char* rule = "        ----------------------------------------------------------";
  rt::write_list(lun, " ");
  rt::write_list(lun, rule);
  rt::write_list(lun, "                             Off-body points                      ");
  if (noffpts >= 1)
    rt::write_list(lun,
                   std::string("                   Name    :    ") + input::offbody_points_list);
  rt::write_list(lun, rule);
  (void)rt::write_fmt(lun, "(A55,I7)",
                      "          No. of user specified points            : ", NOFFUDF);
  if (INFWADD != 0)
    (void)rt::write_fmt(lun, "(A55,I7)", "          No. of offbody points in control surface: ",
                        cs.ncspan + cs.nwlseg);
  (void)rt::write_fmt(lun, "(A55,I7)",
                      "          No. of points to evaluate potential     : ", r.noff_pot);
  (void)rt::write_fmt(lun, "(A55,I7)",
                      "          No. of points using interpolation       : ", r.noff_interp);
  rt::write_list(lun, rule);
  rt::write_list(lun, " ");
}

}  // namespace

// ---- geometric routines -------------------------------------------------------------

float quadAreaXY(const float P1[2], const float P2[2], const float P3[2], const float P4[2]) {
  return std::sqrt(triAreaSquared(P1, P2, P4)) + std::sqrt(triAreaSquared(P2, P3, P4));
}

// Appends seven points: P, then its neighbours at -x, +x, -y, +y, -z and +z. Callers count on
// exactly seven and on this order. P must not point into pot_xyz itself, since the insertion may
// move that storage.
void addNewIntegralPoints(const float P[3], float G1, float G2, float G3, int32_t isym) {
  std::vector<float>& v = offbody_setup_data.pot_xyz;
  const size_t b = v.size();
  for (int k = 0; k < 7; ++k) v.insert(v.end(), P, P + 3);
  auto at = [&](int point, int c) -> float& {
    return v[b + 3 * static_cast<size_t>(point - 1) + c];
  };
  const float x = P[0], y = P[1], z = P[2];
  at(2, 0) = x - G1;
  at(3, 0) = x + G1;
  // On a half body the lower y neighbour stops at the symmetry plane, so the two y steps can
  // differ: y = 0.1 with G2 = 0.3 gives 0 and 0.4.
  at(4, 1) = (isym == 1 && y - G2 < 0.0f) ? 0.0f : y - G2;
  at(5, 1) = y + G2;
  // When the upper neighbour would reach or cross z = 0, both z steps shrink to half the depth of
  // P, which keeps them equal and the points below the surface: z = -0.1 with G3 = 0.2 gives -0.15
  // and -0.05.
  const bool shallow = z + G3 >= 0.0f;
  at(6, 2) = shallow ? 1.5f * z : z - G3;
  at(7, 2) = shallow ? 0.5f * z : z + G3;
}

int32_t checkPointInHull(int32_t nsheet, int32_t isym, const float P[3], float G1, float G2,
                         float G3) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const float pts[7][3] = {{P[0], P[1], P[2]},      {P[0] - G1, P[1], P[2]},
                           {P[0] + G1, P[1], P[2]}, {P[0], P[1] - G2, P[2]},
                           {P[0], P[1] + G2, P[2]}, {P[0], P[1], P[2] - G3},
                           {P[0], P[1], P[2] + G3}};
  for (const auto& q0 : pts) {
    // The half mesh holds y >= 0 only: its mirror image stands for a point
    // at y < 0.
    const Vec3 q = {q0[0], isym == 1 ? std::fabs(q0[1]) : q0[1], q0[2]};
    double best = std::numeric_limits<double>::infinity();
    int32_t nearest = 0;
    Vec3 foot{};
    int32_t off = 0;
    // off is the number of panels before sheet sh. It advances in the loop header so that the
    // continue below, which passes over a sheet, still moves it on.
    for (int32_t sh = 1; sh <= nsheet; off += s.NP(sh), ++sh) {
      if (s.KP(sh) != 2 || s.MP(sh) < 1) continue;
      for (int32_t u = off + 1; u <= off + s.NP(sh); ++u) {
        if (s.ipanel(u) == 0) continue;
        Vec3 c[4];
        for (int k = 0; k < 4; ++k)
          for (int i = 0; i < 3; ++i) c[k][i] = s.pcorner(k + 1, i + 1, u);
        // The box round the corners is no nearer than the panel: a panel
        // whose box lies farther than the nearest panel so far is passed.
        double gap2 = 0;
        for (int i = 0; i < 3; ++i) {
          const double lo = std::min({c[0][i], c[1][i], c[2][i], c[3][i]});
          const double hi = std::max({c[0][i], c[1][i], c[2][i], c[3][i]});
          const double g = std::max({lo - q[i], q[i] - hi, 0.0});
          gap2 += g * g;
        }
        // Compared as squares to save a root. best starts at infinity, so the first panel is
        // always measured.
        if (gap2 >= best * best) continue;
        // The panel as its two triangles on the diagonal from corner 1 to 3.
        for (const Vec3& f :
             {nearest_on_triangle(q, c[0], c[1], c[2]), nearest_on_triangle(q, c[0], c[2], c[3])}) {
          const double d = distance(q, f);
          if (d < best) best = d, nearest = u, foot = f;
        }
      }
    }
    // No hull panel at all, or q exactly on the hull: there is no direction to judge, and the
    // point counts as outside.
    if (nearest == 0 || best == 0.0) continue;
    // Inside when the way from the nearest point of the wet hull to q leans
    // into the hull (the normals point into it) by more than 30 degrees from
    // that panel's plane. Beside a sharp edge of the hull (the bilge, the
    // corner between a flat end and a flat side) an outside point may lie
    // behind the plane of the other face; its way from the edge then runs
    // along that plane, not into the hull.
    double lean = 0;
    // lean is the part of the way from foot to q that runs along the normal, which has to be of
    // unit length for the comparison with best. With q at distance 2 from the hull, a lean of 1.2
    // exceeds 0.5 * 2 and the point is inside.
    for (int i = 0; i < 3; ++i) lean += (q[i] - foot[i]) * s.pgnorm(i + 1, nearest);
    if (lean > 0.5 * best) return -1;
  }
  return 0;
}

void invBilinear(const float corners[8], const float P[2], float st[2], int32_t& fail) {
  // The cell is written as x = a0 + a1 s + a2 t + a3 s t, and y likewise with b. Eliminating s
  // leaves N t^2 + O t + Q = 0. For the unit square and P = (0.25, 0.75), N = 0, O = 1 and Q =
  // -0.75, so t = 0.75 and then s = 0.25.
  const float x1 = corners[0], y1 = corners[1], x2 = corners[2], y2 = corners[3];
  const float x3 = corners[4], y3 = corners[5], x4 = corners[6], y4 = corners[7];
  const float a0 = x1, a1 = x2 - x1, a2 = x4 - x1, a3 = x1 - x2 + x3 - x4;
  const float b0 = y1, b1 = y2 - y1, b2 = y4 - y1, b3 = y1 - y2 + y3 - y4;
  const float px = P[0], py = P[1];
  const float N = a3 * b2 - a2 * b3;
  const float O = (b0 - py) * a3 + b3 * (px - a0) + (b2 * a1 - a2 * b1);
  const float Q = (b0 - py) * a1 + (px - a0) * b1;
  // The root (sqrt(O^2 - 4 N Q) - O) / (2 N), written as -2 Q / (O + sqrt(..)):
  // the same root, without the cancellation that ruins it in single
  // precision when the cell is nearly a parallelogram (N nearly 0).
  float t = 0;
  const float root = std::sqrt(O * O - 4.0f * N * Q);
  // With N exactly 0 the equation is linear. For positive O the form below tends to this same
  // value as N goes to 0, so t does not jump between nearly equal cells.
  if (N == 0.0f)
    t = -Q / O;
  else if (O + root != 0.0f)
    t = -2.0f * Q / (O + root);
  else
    t = (root - O) / (2.0f * N);
  fail = 0;
  // s follows from the x equation, or from the y equation when x does not change with s at this t,
  // as in a cell whose first side runs along y.
  if (a1 + a3 * t != 0.0f) {
    st[0] = (px - a0 - a2 * t) / (a1 + a3 * t);
  } else if (b1 + b3 * t != 0.0f) {
    st[0] = (py - b0 - b2 * t) / (b1 + b3 * t);
  } else {
    // Neither equation determines s. The zeros are only a filler, so a caller has to look at fail
    // before it uses st.
    st[0] = st[1] = 0.0f;
    fail = 1;
    return;
  }
  st[1] = t;
}

// Finds four collocation points around P and its coordinates st among them. It tries the four
// cells that have panel p as their first corner, then falls back to the closest one. On a half
// body a panel with a side on the symmetry plane gets the cell belonging to that side instead. A
// nonzero status means the result must not be used.
LocalCoordResult findLocalCoord(int32_t p, const float P[2], int32_t isym) {
  const SetupPanelArrays& s = setup_panel_arrays;
  LocalCoordResult r;
  auto slot = [&](int32_t q, int32_t n) { return s.nbr9(n, q); };
  auto cell_of = [&](const int32_t slots[4], int32_t u[4]) {
    for (int k = 0; k < 4; ++k) u[k] = slot(p, slots[k]);
  };
  auto accepted = [](const float st[2]) {
    // Values up to 2 accept a point as much as one cell beyond the far corners, so some results
    // extrapolate; negative values are left to the other cells or the fallback.
    return st[0] >= 0.0f && st[1] >= 0.0f && st[0] <= 2.0f && st[1] <= 2.0f;
  };

  int32_t best_cell = 0;
  float best = std::numeric_limits<float>::infinity();
  bool found = false;
  for (int32_t c = 1; c <= 4 && !found; ++c) {
    int32_t u[4];
    cell_of(cell_slots[c - 1], u);
    // u[1] and u[3] are the neighbours across two sides of p. If either is absent or has ipanel 0,
    // the cell is passed over, so at a mesh border fewer than four are tried.
    if (u[1] == 0 || u[3] == 0 || s.ipanel(u[1]) == 0 || s.ipanel(u[3]) == 0) continue;
    float st[2];
    map_into(u, P, st, r.status);
    const float d = st[0] * st[0] + st[1] * st[1];
    if (d < best) {
      best = d;
      best_cell = c;
    }
    // The first accepted cell ends the search, even if a later one would place P closer to its
    // origin; the order of cell_slots therefore decides ties.
    if (accepted(st)) {
      found = true;
      std::copy(u, u + 4, r.cell);
      r.st[0] = st[0];
      r.st[1] = st[1];
      r.side = c;
    }
  }
  if (!found) {
    // No cell had both neighbours or gave a usable distance, so there is nothing to fall back on.
    if (best_cell == 0) {
      r.status = 1;
      return r;
    }
    int32_t u[4];
    cell_of(cell_slots[best_cell - 1], u);
    float st[2];
    map_into(u, P, st, r.status);
    // P may lie slightly outside every cell, for instance at st = (-0.1, 0.4) on distorted panels,
    // and up to 0.75 either way is tolerated. The negated form also refuses NaN.
    if (!(std::fabs(st[0]) <= 0.75f && std::fabs(st[1]) <= 0.75f)) {
      r.status = 1;
      return r;
    }
    std::copy(u, u + 4, r.cell);
    r.st[0] = st[0];
    r.st[1] = st[1];
    r.side = best_cell;
  }
  if (isym <= 0) return r;

  // Half body: an enclosing panel with a side on the symmetry plane.
  bool on_plane[5] = {false, false, false, false, false};
  int32_t count = 0;
  for (int k = 1; k <= 4; ++k)
    if (std::fabs(s.pcorner(k, 2, p)) < 1e-4f) {
      on_plane[k] = true;
      ++count;
    }
  // An edge on the plane needs exactly two corners there. With one or none, the cell found above
  // stands.
  if (count != 2) return r;
  int32_t side = 0;
  for (int n = 0; n < 4 && side == 0; ++n)
    if (on_plane[plane_pairs[n][0]] && on_plane[plane_pairs[n][1]]) side = n + 1;
  if (side == 0) {  // two opposite corners on the plane: no edge
    r.status = 1;
    return r;
  }
  // From here on the cell of the symmetry side replaces the one found above. That search must
  // still have succeeded, because its failures have already returned.
  r.symedge = 1;
  r.side = side;
  const int32_t o = edge_om[side - 1][0], m = edge_om[side - 1][1];
  int32_t u[4];
  cell_of(cell_slots[side - 1], u);
  float st[2];
  map_into(u, P, st, r.status);
  auto edge_point_t = [&](const int32_t cell[4], const float st_now[2]) {
    float A[2], B[2];
    side_midpoint(cell[0], o, m, A);
    side_midpoint(cell[1], o, m, B);
    // E is the point on the symmetry plane side at the same s as P, taken between the side
    // midpoints of the cell's first two panels. Its t in the cell is returned. If t points away
    // from the plane and the panels are equally wide, the side lies half a cell behind the
    // collocation points, and the value is -0.5.
    const float E[2] = {A[0] + st_now[0] * (B[0] - A[0]), A[1] + st_now[0] * (B[1] - A[1])};
    float et[2];
    map_into(cell, E, et, r.status);
    return et[1];
  };
  std::copy(u, u + 4, r.cell);
  r.st[0] = st[0];
  r.st[1] = st[1];
  r.edge_t = edge_point_t(u, st);
  // P lies behind the collocation point of p along the plane, so the cell one step back encloses
  // it better. With equal panels s = -0.3 becomes 0.7. edge_t must be taken anew, since it belongs
  // to the cell that is stored.
  if (st[0] < 0.0f) {
    int32_t w[4];
    cell_of(shifted_slots[side - 1], w);
    float sw[2];
    map_into(w, P, sw, r.status);
    std::copy(w, w + 4, r.cell);
    r.st[0] = sw[0];
    r.st[1] = sw[1];
    r.edge_t = edge_point_t(w, sw);
  }
  return r;
}

// ---- the list file ------------------------------------------------------------------

void write_xoffbody_lis(int32_t INFWADD, float wl_xmax, float wl_xmin, int32_t NOFFUDF,
                        const rt::FArray<float, 1>& DIFFGRIDSIZE,
                        const rt::FArray<float, 1>& FSDISRATIO, const ControlSurfacePoints& cs) {
  const SetupPanelArrays& s = setup_panel_arrays;
  const std::string name = input::offbody_points_list;
  const int32_t unit = input::get_free_unit();
  rt::IoStatus st = support::open_output(unit, name);
  if (!st.ok()) support::stop_output_failure(6, "write_xoffbody_lis", st, name);
  const float Lwl = std::fabs(wl_xmax - wl_xmin);
  // The grid sizes are percentages of the waterline length: 0.5 at a length of 200 gives a step of
  // 1. G3 divides by 100 where these multiply by 0.01f, which can differ in the last bit, so
  // unifying the two could alter the file.
  const float G1 = Lwl * DIFFGRIDSIZE(1) * 0.01f, G2 = Lwl * DIFFGRIDSIZE(2) * 0.01f;
  const float G3 = Lwl * DIFFGRIDSIZE(3) / 100.0f;
  const bool with_cs = INFWADD >= 1;
  const int32_t N = with_cs ? cs.ncspan + cs.nwlseg + NOFFUDF : NOFFUDF;
  st = rt::write_list(unit, N, G1, G2, G3, FSDISRATIO(1), FSDISRATIO(2));
  // User points must come first: OffbodyPoint_Setup recognises them by an index up to NOFFUDF.
  // Control surface panel centres and then waterline midpoints follow. After a failed write the
  // loops do nothing more, and st carries the failure to the end.
  for (int32_t i = 1; i <= NOFFUDF && st.ok(); ++i)
    st = rt::write_list(unit, s.XOFF(i), s.YOFF(i), s.ZOFF(i));
  if (with_cs) {
    for (int32_t k = 0; k < cs.ncspan && st.ok(); ++k)
      st = rt::write_list(unit, cs.cs_pan_centre[3 * k], cs.cs_pan_centre[3 * k + 1],
                          cs.cs_pan_centre[3 * k + 2]);
    for (int32_t j = 0; j < cs.nwlseg && st.ok(); ++j)
      st = rt::write_list(unit, cs.cs_wl_mid[2 * j], cs.cs_wl_mid[2 * j + 1], 0.0f);
  }
  st = support::finish_output(unit, st);
  if (!st.ok()) support::stop_output_failure(6, "write_xoffbody_lis", st, name);
}

// ---- placement ------------------------------------------------------------------------

void OffbodyPoint_Setup(int32_t lun, int32_t nsheet, int32_t nunk, int32_t isym, int32_t INFWADD,
                        int32_t NOFFUDF, const ControlSurfacePoints& cs) {
  (void)nunk;  // every collocation point of the model is open to the cell search
  OffbodySetupData& d = offbody_setup_data;
  SetupRunState& run = setup_run_state;
  // Starts from empty lists, so a repeated call does not add to the points of an earlier one.
  d = OffbodySetupData{};
  const std::string name = input::offbody_points_list;
  // cp is the next free evaluation point and ci the next free interpolation record, both counted
  // from 1. They have to advance in step with pot_xyz and the interp lists, which grow in other
  // functions.
  int32_t cp = 1, ci = 1;
  run.noff_pan = 0;

  if (!rt::file_exists(name)) {
    rt::write_list(lun, "[get_namelist]");
    rt::write_list(lun, "ERROR: The file " + name + " does not exist!!!");
    support::error_stop();
  }
  const int32_t unit = input::get_free_unit();
  if (!input::open_existing_for_reading(unit, name).ok()) list_error(lun);
  int32_t noffpts = 0;
  // The header has the order write_xoffbody_lis gives it: count, three grid steps, then the two
  // depth ratios.
  if (!rt::read_list(unit, noffpts, d.G1, d.G2, d.G3, d.R1, d.R2).ok() ||
      !all_finite({d.G1, d.G2, d.G3, d.R1, d.R2}))
    list_error(lun);
  if (noffpts > input::max_offbody_points)
    stop_block(lun, {"ERROR: Detected in OffbodyPoint_Setup: ",
                     "  No. of Offbody points can not be more than 10000.",
                     "  Try to reduce the no. of points from input, or",
                     "  try to reduce the no. of elements on the control surface."});
  if (noffpts < 0) list_error(lun);
  run.noffpts = noffpts;
  try {
    d.off_class.resize_fill(0, noffpts);
    d.off_xyz.resize_fill(0.0f, 3, noffpts);
    d.off_potidx.resize_fill(0, noffpts);
    d.off_intidx.resize_fill(0, noffpts);
    d.off_mirror.resize_fill(0, std::max(NOFFUDF, 0));
  } catch (const std::bad_alloc&) {
    stop_block(lun,
               {"ERROR: Detected in OffbodyPoint_Setup: ", "  Can't Allocate required memory!"});
  }

  const SetupPanelArrays& s = setup_panel_arrays;
  for (int32_t o = 1; o <= noffpts; ++o) {
    float x = 0, y = 0, z = 0;
    if (!rt::read_list(unit, x, y, z).ok() || !all_finite({x, y, z})) list_error(lun);
    d.off_xyz(1, o) = x;
    d.off_xyz(2, o) = y;
    d.off_xyz(3, o) = z;
    // Only user points are mirrored to the meshed half; the flag records that the given point was
    // at negative y. The index test also keeps o within off_mirror, which has NOFFUDF entries.
    if (y < 0 && isym == 1 && o <= NOFFUDF) {
      d.off_xyz(2, o) = -y;
      d.off_mirror(o) = 1;
    }
    const float P[3] = {d.off_xyz(1, o), d.off_xyz(2, o), z};
    const int32_t p = enclosing_panel(nsheet, P);
    int32_t cls = 1;
    if (p != 0) {
      const float depth = std::min(s.plen1(p), s.plen2(p)) * d.R1;
      // Class 1 is evaluated directly, class 2 lies on the free surface and class 3 just under it.
      // For a panel of sides 4 and 6 with R1 = 0.5, depth is 2: z = -3 gives class 1, z = -0.01
      // class 2 and z = -1 class 3.
      cls = -z > depth ? 1 : (std::fabs(z) < depth / 100.0f ? 2 : 3);
    } else if (-z < d.G3 / 100.0f) {
      stop_block(lun, {"ERROR: Detected in getcsdim: ",
                       "  offbody point on the free surface not enclosed by a free surface panel ",
                       "  check the region not covered by mesh on the free surface "});
    }
    d.off_class(o) = cls;
    if (cls == 1) {
      // group_at adds seven points, hence the step of 7: the first such point has its group at 1,
      // and a second directly after it at 8.
      group_at(lun, nsheet, isym, P);
      d.off_potidx(o) = cp;
      cp += 7;
      continue;
    }
    const LocalCoordResult r = findLocalCoord(p, P, isym);
    if (r.status != 0)
      stop_block(lun,
                 {"ERROR: Detected in OffbodyPoint_Setup: ",
                  "  Not able to find the local coordinate for offbody point!",
                  "  Free surface panels stretched/twisted too much on arround an offbody point?"});
    append_record(r);
    if (cls == 3) {
      for (int32_t k = 1; k <= 4; ++k) {
        const int32_t q = d.cell(k, ci);
        // A support panel shared with an earlier point or corner already has its groups; only the
        // reference to it is stored.
        if (addNewOffPan(k, q, cp, ci) == 0) continue;
        ++run.noff_pan;
        // Two groups go below the collocation point, the R1 depth first and then R2, 14 points in
        // all. offpan_first holds only the start, so the second group is found 7 points further
        // on.
        for (const float R : {d.R1, d.R2}) {
          const float Q[3] = {s.pcol(1, q), s.pcol(2, q), -std::min(s.plen1(q), s.plen2(q)) * R};
          group_at(lun, nsheet, isym, Q);
        }
        cp += 14;
      }
    }
    // Stored before ci moves on, so the point refers to the record just appended.
    d.off_intidx(o) = ci;
    ++ci;
  }
  run.noff_interp = ci - 1;
  run.noff_pot = cp - 1;
  (void)rt::close_unit(unit);
  print_table(lun, noffpts, NOFFUDF, INFWADD, cs);
}

// ---- the journal ----------------------------------------------------------------------

void writexoffwcs(int32_t unit, int32_t INFWADD, int32_t isym, int32_t NOFFUDF,
                  const ControlSurfacePoints& cs) {
  // Writes unformatted records in a fixed order, where each count precedes the records it governs.
  // A reader needs isym and INFWADD to know which optional parts are present, so a change in order
  // or in a condition has to be made on both sides.
  const OffbodySetupData& d = offbody_setup_data;
  const SetupRunState& run = setup_run_state;
  rt::IoStatus st;
  auto put = [&](const rt::IoStatus& s) {
    if (!s.ok()) support::stop_write_failure(6, "writexoffwcs", unit, s);
  };
  put(rt::write_unf(unit, run.noffpts, NOFFUDF));
  for (int32_t o = 1; o <= run.noffpts; ++o)
    put(rt::write_unf(unit, d.off_class(o), d.off_potidx(o), d.off_intidx(o), d.off_xyz(1, o),
                      d.off_xyz(2, o), d.off_xyz(3, o)));
  if (isym > 0)
    for (int32_t i = 1; i <= NOFFUDF; ++i) put(rt::write_unf(unit, d.off_mirror(i)));
  put(rt::write_unf(unit, d.pot_count()));
  for (int32_t j = 1; j <= d.pot_count(); ++j)
    put(rt::write_unf(unit, d.pot(1, j), d.pot(2, j), d.pot(3, j)));
  put(rt::write_unf(unit, d.interp_count()));
  for (int32_t i = 1; i <= d.interp_count(); ++i) {
    const size_t c = 4 * static_cast<size_t>(i - 1);
    put(rt::write_unf(unit, d.interp_cell[c], d.interp_cell[c + 1], d.interp_cell[c + 2],
                      d.interp_cell[c + 3], d.interp_offpan[c], d.interp_offpan[c + 1],
                      d.interp_offpan[c + 2], d.interp_offpan[c + 3], d.interp_st[2 * (i - 1)],
                      d.interp_st[2 * (i - 1) + 1], d.interp_side[i - 1]));
  }
  // The symmetry plane values are a separate run of records after all interpolation records, not
  // part of each one.
  if (isym > 0)
    for (int32_t i = 1; i <= d.interp_count(); ++i)
      put(rt::write_unf(unit, d.interp_symedge[i - 1], d.interp_edge_t[i - 1]));
  const int32_t npan = static_cast<int32_t>(d.offpan_panel.size());
  put(rt::write_unf(unit, npan));
  // The order of this list matters: interp_offpan above refers to these panels by their position,
  // counted from 1.
  for (int32_t m = 0; m < npan; ++m) put(rt::write_unf(unit, d.offpan_panel[m], d.offpan_first[m]));
  put(rt::write_unf(unit, INFWADD));
  // INFWADD itself is written first, so even a journal without control surface data ends with that
  // flag.
  if (INFWADD < 1) return;
  put(rt::write_unf(unit, cs.ncspan));
  for (int32_t k = 0; k < cs.ncspan; ++k)
    put(rt::write_unf(unit, cs.cs_pan_area[k], cs.cs_pan_normal[3 * k], cs.cs_pan_normal[3 * k + 1],
                      cs.cs_pan_normal[3 * k + 2]));
  put(rt::write_unf(unit, cs.nwlseg));
  for (int32_t j = 0; j < cs.nwlseg; ++j)
    put(rt::write_unf(unit, cs.cs_wl_length[j], cs.cs_wl_normal[2 * j],
                      cs.cs_wl_normal[2 * j + 1]));
}

}  // namespace tavik::setup
