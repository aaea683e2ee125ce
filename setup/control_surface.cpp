/*
 * Builds a control surface around the wet hull: an elliptic cylinder wall with a flat bottom, as
 * panels, waterline segments and a card file. getcsdim derives the box from the hull panels, and
 * gencsmesh checks the element counts and hands over to build_box. That function meshes one
 * quarter, mirrors it into two or four, fills the shared control_surface_model and then writes the
 * same shape through CsCardWriter. Input errors and failed allocations in the meshing end the run
 * through cs_error_stop.
 */
#include "setup/control_surface.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

#include "input/input_files.hpp"
#include "input/numerical_utils.hpp"
#include "runtime/list_directed.hpp"
#include "setup/setup_state.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::setup {

namespace {

// The largest finite single-precision number, the starting value for the minimum and maximum
// searches in getcsdim.
constexpr float huge_real = 3.4028235e38f;

float side(const float p[3], const float q[3]) {
  const float dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Heron's formula without the root from three side lengths, never negative.
float heron_squared(float a, float b, float c) {
  // Sides 3, 4, 5 give s = 6 and 6 * 3 * 2 * 1 = 36, the square of the area 6. For nearly flat
  // triangles rounding can push the product below zero, and the callers' square root would then
  // give NaN without the max.
  const float s = (a + b + c) * 0.5f;
  return std::max(0.0f, s * (s - a) * (s - b) * (s - c));
}

}  // namespace

bool allocate_control_surface_model(int32_t ncspan, int32_t nwlseg) {
  ControlSurfaceModel& m = control_surface_model;
  try {
    m.cs_pan_centre.allocate(3, ncspan);
    m.cs_pan_area.allocate(ncspan);
    m.cs_pan_normal.allocate(3, ncspan);
    m.cs_wl_mid.allocate(2, nwlseg);
    m.cs_wl_length.allocate(nwlseg);
    m.cs_wl_normal.allocate(2, nwlseg);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The counts are published only after every array has been allocated, so a failed call leaves
  // the old counts in place.
  setup_run_state.ncspan = ncspan;
  setup_run_state.nwlseg = nwlseg;
  return true;
}

// ---- area and normal routines ------------------------------------------------

float triAreaSquared(const float A[2], const float B[2], const float C[2]) {
  const float a = std::hypot(B[0] - A[0], B[1] - A[1]);
  const float b = std::hypot(C[0] - B[0], C[1] - B[1]);
  const float c = std::hypot(A[0] - C[0], A[1] - C[1]);
  return heron_squared(a, b, c);
}

float triAreaSquared3(const float p1[3], const float p2[3], const float p3[3]) {
  return heron_squared(side(p1, p2), side(p2, p3), side(p3, p1));
}

// Cuts the quadrilateral along the diagonal from corner 2 to corner 4 and weights the centroids of
// the two triangles by their areas.
void quad_centroid(const float c1[3], const float c2[3], const float c3[3], const float c4[3],
                   float centre[3]) {
  const float A1 = std::sqrt(triAreaSquared3(c1, c2, c4));
  const float A2 = std::sqrt(triAreaSquared3(c2, c3, c4));
  for (int i = 0; i < 3; ++i) {
    const float G1 = (c1[i] + c2[i] + c4[i]) / 3.0f;
    const float G2 = (c2[i] + c3[i] + c4[i]) / 3.0f;
    // a panel of no area (corners on one line) has its corners' mean
    centre[i] =
        A1 + A2 > 0 ? (A1 * G1 + A2 * G2) / (A1 + A2) : (c1[i] + c2[i] + c3[i] + c4[i]) / 4.0f;
  }
}

// The cross product of the two diagonals gives one mean normal even for a warped panel. Its sign
// follows the corner order: exchanging corners 2 and 4 turns it round.
void quad_normal(const float c1[3], const float c2[3], const float c3[3], const float c4[3],
                 float normal[3]) {
  const float d1[3] = {c4[0] - c2[0], c4[1] - c2[1], c4[2] - c2[2]};
  const float d2[3] = {c3[0] - c1[0], c3[1] - c1[1], c3[2] - c1[2]};
  input::cross_product(d1, d2, normal);
  const float n = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
  if (n > 0)  // a panel of no area keeps the zero vector: it adds to no flux
    for (int i = 0; i < 3; ++i) normal[i] /= n;
}

// Uses the same diagonal as quad_centroid, so area and centroid describe the same two triangles.
float quad_area(const float c1[3], const float c2[3], const float c3[3], const float c4[3]) {
  return std::sqrt(triAreaSquared3(c1, c2, c4)) + std::sqrt(triAreaSquared3(c2, c3, c4));
}

// ---- error blocks and the card file -------------------------------------------

void cs_error_stop(int32_t lun, std::string_view header,
                   std::initializer_list<std::string_view> lines, bool closing_empty_line) {
  rt::write_list(lun);
  rt::write_list(lun, header);
  for (std::string_view l : lines) rt::write_list(lun, l);
  if (closing_empty_line) rt::write_list(lun);
  support::error_stop();
}

// The IDENT card goes out on construction, ahead of any node or element.
CsCardWriter::CsCardWriter(int32_t lun)
    : lun_(lun), file_(input::get_free_unit(), cs_file_name, 0) {
  file_.card("IDENT", {1, 7304, 0, 0});
}

int32_t CsCardWriter::node(float x, float y, float z) {
  const SetupPanelArrays& s = setup_panel_arrays;
  // x, y and z are the function's own copies; they are turned into global coordinates first and
  // scaled by the card length only when written.
  support::to_global_coords(x, y, z, s.cs_lc_offset[0], s.cs_lc_offset[1], s.cs_lc_offset[2],
                            s.cs_lc_angles[0], s.cs_lc_angles[1], s.cs_lc_angles[2],
                            s.cs_rotate_first);
  const double L = control_surface_model.cs_card_length;
  // The number is raised before use, and both cards and the return value carry it. build_box
  // ignores the return value and works the number out from the writing order.
  const double n = ++nodes_;
  file_.card("GNODE", {n, n, 6, 123456});
  file_.card("GCOORD", {n, x * L, y * L, z * L});
  return nodes_;
}

void CsCardWriter::element(int32_t n1, int32_t n2, int32_t n3, int32_t n4, float pressure) {
  // Elements have a counter of their own, and the three cards of one element are tied together by
  // e.
  const double e = ++elements_;
  file_.card("GELMNT1", {e, e, 24, 0, double(n1), double(n2), double(n3), double(n4)});
  file_.card("BEUSLO", {1, 3, 0, 0, e, 1, 0, 1, pressure, 0, 0, 0});
  file_.card("GELREF1", {e, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
}

void CsCardWriter::finish(std::string_view routine) {
  file_.card("BNBCD", {1, 6, 4, 4, 4, 4, 4, 4});
  file_.card("IEND", {0, 0, 0, 0});
  // Closing is where the file's state is checked, so this must be the last call on the writer; a
  // failure stops the run with the name of the routine.
  if (!file_.close()) support::stop_output_failure(lun_, routine, file_.status(), cs_file_name);
}

// ---- the elliptic box -----------------------------------------------------------

namespace {

// Calls f(unknown) for every panel-owning unknown of the wet-hull sheets.
template <class F>
void for_wet_hull_panels(int32_t nsheet, F&& f) {
  const SetupPanelArrays& s = setup_panel_arrays;
  int32_t k = 0;
  for (int32_t j = 1; j <= nsheet; ++j) {
    if (s.MP(j) != 1) {
      // Skipped sheets still own unknowns, so k must move past them. If a first sheet with 12
      // unknowns is skipped, the next one starts at 13.
      k += s.NP(j);
      continue;
    }
    for (int32_t n = 1; n <= s.NP1(j) * s.NP2(j); ++n) {
      ++k;
      if (s.ipanel(k) != 0) f(k);
    }
  }
}

}  // namespace

CsBox getcsdim(int32_t lun, const float CSDIMFACTOR[4], int32_t nsheet, int32_t isym) {
  const SetupPanelArrays& s = setup_panel_arrays;
  float xmin = huge_real, xmax = -huge_real, ymax = -huge_real, zmin = huge_real, zmax = -huge_real;
  // For a half body the search starts at the symmetry plane, so the extent reaches y = 0 even when
  // no panel centre lies there.
  float ymin = isym == 1 ? 0.0f : huge_real;
  for_wet_hull_panels(nsheet, [&](int32_t k) {
    xmin = std::min(xmin, s.pcol(1, k));
    xmax = std::max(xmax, s.pcol(1, k));
    ymin = std::min(ymin, s.pcol(2, k));
    ymax = std::max(ymax, s.pcol(2, k));
    zmin = std::min(zmin, s.pcol(3, k));
    zmax = std::max(zmax, s.pcol(3, k));
  });
  CsBox box;
  box.isym = isym;
  // A hull from x = -50 to 50 with factor 1.2 gives a half-axis of 60 about the centre 0.
  box.a = 0.5f * (xmax - xmin) * CSDIMFACTOR[0];
  box.xc = 0.5f * (xmax + xmin);
  box.depth = (zmax - zmin) * CSDIMFACTOR[2];
  if (isym == 1) {
    // With half a hull ymax - ymin is already the half-breadth, so the factor 0.5 of the full body
    // is left out.
    box.b = (ymax - ymin) * CSDIMFACTOR[1];
    box.yc = 0.0f;
  } else {
    box.b = 0.5f * (ymax - ymin) * CSDIMFACTOR[1];
    box.yc = 0.5f * (ymax + ymin);
  }
  bool outside = false;
  for_wet_hull_panels(nsheet, [&](int32_t k) {
    for (int32_t c = 1; c <= 4 && !outside; ++c) {
      // The extents came from collocation points, but the test uses panel corners, which reach
      // further out. It is also stricter than a rectangle: a corner at 0.8 of both half-axes gives
      // 0.64 + 0.64 = 1.28 and lies outside.
      const float u = (s.pcorner(c, 1, k) - box.xc) / box.a;
      const float v = (s.pcorner(c, 2, k) - box.yc) / box.b;
      if (u * u + v * v > 1.0f) outside = true;
    }
  });
  if (outside)
    cs_error_stop(lun, "ERROR: Detected in getcsdim: ",
                  {"  Control surface is too small to hold the wet hull! "});
  return box;
}

std::vector<float> geometric_levels(float depth, float r, int32_t n) {
  // n layers need n + 1 levels; z[0] = 0 is the waterline and the values go down from there.
  std::vector<float> z(static_cast<size_t>(n) + 1, 0.0f);
  // The general formula would divide zero by zero at a ratio of one.
  if (r == 1.0f) {
    // equal layers: the limit of the series
    for (int32_t k = 1; k <= n; ++k)
      z[k] = -(depth * static_cast<float>(k)) / static_cast<float>(n);
    return z;
  }
  // d1 is the top layer's thickness, and each further layer is r times the one above. For depth 7,
  // r = 2 and n = 3, d1 = 7 / 7 = 1 and the levels are -1, -3 and -7.
  const float d1 = (depth * (r - 1.0f)) / (std::pow(r, n) - 1.0f);
  for (int32_t k = 1; k <= n; ++k) z[k] = ((std::pow(r, k) - 1.0f) * d1) / (1.0f - r);
  return z;
}

namespace {

constexpr const char* box_header = "ERROR: Detected in gencsmesh: ";

void build_box(int32_t lun, const CsBox& box, const int32_t CSNOELM[3], float r);

}  // namespace

void gencsmesh(int32_t lun, const CsBox& box, const int32_t CSNOELM[3], float r) {
  if (r < 0.0f)
    cs_error_stop(lun, box_header,
                  {"  The growth ratio CSDIMFACTOR(4) of the wall rows is negative! "});
  if (CSNOELM[0] < 0 || CSNOELM[1] < 1)
    cs_error_stop(lun, box_header,
                  {"  The element counts need CSNOELM(1) >= 0 and CSNOELM(2) >= 1! "});
  // The model holds (Nw + Nb) Ns panels a quarter, four quarters at most.
  const int64_t panels = 4 * int64_t(CSNOELM[1] + int64_t(CSNOELM[2])) * (CSNOELM[0] / 2);
  // Each quarter has its own (Ns + 1)(Nw + 1) wall and (Ns + 1)(Nb + 1) bottom nodes. With Ns =
  // 12, Nw = 4 and Nb = 3 that makes 4 * 13 * 9 = 468. The 64-bit arithmetic lets the limit be
  // tested before anything is narrowed.
  const int64_t nodes = 4 * (int64_t(CSNOELM[0] / 2) + 1) * (int64_t(CSNOELM[1]) + CSNOELM[2] + 2);
  try {
    // Counts beyond 32 bits take the same way out as a failed allocation, so both end in the
    // message below.
    if (panels > INT32_MAX || nodes > INT32_MAX) throw std::bad_alloc();
    build_box(lun, box, CSNOELM, r);
  } catch (const std::bad_alloc&) {
    cs_error_stop(lun, box_header, {"  Cannot allocate memory for arrays! "});
  }
}

namespace {

void build_box(int32_t lun, const CsBox& box, const int32_t CSNOELM[3], float r) {
  // CSNOELM(1) is shared by two quarters, and an odd count is rounded down: 25 gives 12 steps a
  // quarter.
  const int32_t Ns = CSNOELM[0] / 2;
  const int32_t Nw = CSNOELM[1];
  const int32_t Nb = CSNOELM[2];
  const int32_t NP = (Nw + Nb) * Ns;
  const int32_t Q = box.isym == 1 ? 2 : 4;
  const float a = box.a, b = box.b;

  // 2. waterline points of the first quarter, at equal steps of the angle
  std::vector<float> Px(Ns + 1), Py(Ns + 1);
  // The end points are set exactly and not through cos, whose rounded value at a right angle is
  // not zero; mirrored quarters therefore meet on the axes.
  Px[0] = a;
  Py[0] = 0;
  Px[Ns] = 0;
  Py[Ns] = b;
  const float quarter = 1.5707963267948966f;
  for (int32_t i = 1; i <= Ns - 1; ++i) {
    const float t = static_cast<float>(i) * quarter / static_cast<float>(Ns);
    Px[i] = a * std::cos(t);
    // y comes from the ellipse equation with the x already rounded, which keeps the point on the
    // ellipse.
    Py[i] = b * std::sqrt(1.0f - (Px[i] / a) * (Px[i] / a));
  }
  // 3. wall levels
  const std::vector<float> z = geometric_levels(box.depth, r, Nw);

  // 4. wall panels and waterline segments of the quarter
  struct Panel {
    float c[3], n[3], area;
  };
  // Wall panels come first, at j * Nw + k, followed by the bottom panels at Ns * Nw + j * Nb + m.
  std::vector<Panel> pan(NP);
  std::vector<float> wmx(Ns), wmy(Ns), wnx(Ns), wny(Ns), wlen(Ns), C(Ns + 1, 0.0f);
  float S = 0;
  for (int32_t j = 0; j < Ns; ++j) {
    const float dx = Px[j + 1] - Px[j], dy = Py[j + 1] - Py[j];
    const float L = std::sqrt(dx * dx + dy * dy);
    // Going round the quarter dx is negative and dy positive, so f is negative and both normal
    // components point outwards: dx = -1, dy = 1 gives (0.71, 0.71).
    const float f = std::atan(dx / dy);
    wmx[j] = (Px[j] + Px[j + 1]) / 2;
    wmy[j] = (Py[j] + Py[j + 1]) / 2;
    wnx[j] = std::cos(f);
    wny[j] = -std::sin(f);
    wlen[j] = L;
    S += L;
    C[j + 1] = C[j] + L;
    for (int32_t k = 0; k < Nw; ++k) {
      Panel& p = pan[j * Nw + k];
      // The levels fall with k, so z[k] - z[k + 1] is positive and so is the area.
      p = {{wmx[j], wmy[j], (z[k] + z[k + 1]) / 2}, {wnx[j], wny[j], 0}, (z[k] - z[k + 1]) * L};
    }
  }
  // 5. bottom grid: from the inner line on the x-axis out to the waterline
  const float x0 = a - b > 0 ? a - b : 0.0f;
  auto G = [&](int32_t j, int32_t m, float g[2]) {  // 0-based j, m = 0 .. Nb
    // Inner points are spaced like the waterline chords: with x0 = 40, a point halfway along the
    // chord length sits at 20.
    const float ix = j == 0 ? x0 : j == Ns ? 0.0f : (1.0f - C[j] / S) * x0;
    const float t = static_cast<float>(m) / static_cast<float>(Nb);
    // The outer ring copies the waterline points, so bottom and wall meet without rounding gaps.
    // It also covers Nb = 0, where t is not a number but is not used.
    g[0] = m == Nb ? Px[j] : ix + (Px[j] - ix) * t;
    g[1] = m == Nb ? Py[j] : (Py[j] - 0.0f) * t;
  };
  // 6. bottom panels, split into two plan triangles
  for (int32_t j = 0; j < Ns; ++j)
    for (int32_t m = 0; m < Nb; ++m) {
      float A[2], B[2], Cc[2], D[2];
      G(j, m, A);
      G(j + 1, m, B);
      G(j, m + 1, Cc);
      G(j + 1, m + 1, D);
      // Where the inner line shrinks to a point, A and B coincide and s1 is zero; the area
      // weighting then leaves just the second triangle.
      const float s1 = std::sqrt(triAreaSquared(A, B, Cc));
      const float s2 = std::sqrt(triAreaSquared(B, D, Cc));
      Panel& p = pan[Ns * Nw + j * Nb + m];
      for (int i = 0; i < 2; ++i)
        p.c[i] = (s1 * (A[i] + B[i] + Cc[i]) / 3 + s2 * (B[i] + D[i] + Cc[i]) / 3) / (s1 + s2);
      p.c[2] = z[Nw];
      p.n[0] = p.n[1] = 0;
      p.n[2] = -1;
      p.area = s1 + s2;
    }

  // 7 - 9. the model: the quarter and its mirror copies, placed at the centre
  if (!allocate_control_surface_model(Q * NP, Q * Ns)) throw std::bad_alloc();
  ControlSurfaceModel& cs = control_surface_model;
  // The first two quarters lie on the positive y side, which is why a half body can stop after Q =
  // 2.
  const float sx[4] = {1, -1, 1, -1}, sy[4] = {1, 1, -1, -1};
  for (int32_t q = 0; q < Q; ++q) {
    for (int32_t p = 0; p < NP; ++p) {
      const int32_t k = q * NP + p + 1;
      // Mirroring is done about the box's own centre and the shift comes afterwards; normals take
      // the sign change but no shift.
      cs.cs_pan_centre(1, k) = sx[q] * pan[p].c[0] + box.xc;
      cs.cs_pan_centre(2, k) = sy[q] * pan[p].c[1] + box.yc;
      cs.cs_pan_centre(3, k) = pan[p].c[2];
      cs.cs_pan_normal(1, k) = sx[q] * pan[p].n[0];
      cs.cs_pan_normal(2, k) = sy[q] * pan[p].n[1];
      cs.cs_pan_normal(3, k) = pan[p].n[2];
      cs.cs_pan_area(k) = pan[p].area;
    }
    for (int32_t j = 0; j < Ns; ++j) {
      const int32_t k = q * Ns + j + 1;
      cs.cs_wl_mid(1, k) = sx[q] * wmx[j] + box.xc;
      cs.cs_wl_mid(2, k) = sy[q] * wmy[j] + box.yc;
      cs.cs_wl_normal(1, k) = sx[q] * wnx[j];
      cs.cs_wl_normal(2, k) = sy[q] * wny[j];
      cs.cs_wl_length(k) = wlen[j];
    }
  }

  // 10. "T7304.FEM": wall nodes, bottom nodes, wall elements row by row,
  // bottom elements ring by ring; the seams are not merged.
  CsCardWriter file(lun);
  // The nesting of these loops fixes the node numbers that W and Bn compute below, so the order of
  // loops and formulas must be changed together.
  for (int32_t q = 0; q < Q; ++q)
    for (int32_t k = 0; k <= Nw; ++k)
      for (int32_t j = 0; j <= Ns; ++j)
        (void)file.node(sx[q] * Px[j] + box.xc, sy[q] * Py[j] + box.yc, z[k]);
  for (int32_t q = 0; q < Q; ++q)
    for (int32_t m = 0; m <= Nb; ++m)
      for (int32_t j = 0; j <= Ns; ++j) {
        float g[2];
        G(j, m, g);
        (void)file.node(sx[q] * g[0] + box.xc, sy[q] * g[1] + box.yc, -box.depth);
      }
  // With Ns = 12 and Nw = 4 a quarter has 13 * 5 = 65 wall nodes, so W(1, 0, 0) = 66.
  auto W = [&](int32_t q, int32_t k, int32_t j) {  // 0-based q, k, j
    return q * (Ns + 1) * (Nw + 1) + k * (Ns + 1) + j + 1;
  };
  // Bottom nodes start after the wall nodes of all Q quarters: for the same counts and Q = 4,
  // Bn(0, 0, 0) = 261.
  auto Bn = [&](int32_t q, int32_t m, int32_t j) {
    return Q * (Ns + 1) * (Nw + 1) + q * (Ns + 1) * (Nb + 1) + m * (Ns + 1) + j + 1;
  };
  // A mirror copy about one axis turns the corner order round: its
  // pressure value flips the side that faces the fluid back.
  const float wall_side[4] = {1, -1, -1, 1};
  for (int32_t q = 0; q < Q; ++q)
    for (int32_t k = 0; k < Nw; ++k)
      for (int32_t j = 0; j < Ns; ++j)
        file.element(W(q, k, j + 1), W(q, k, j), W(q, k + 1, j), W(q, k + 1, j + 1), wall_side[q]);
  // The bottom uses the opposite sign to the wall of the same quarter.
  for (int32_t q = 0; q < Q; ++q)
    for (int32_t m = 0; m < Nb; ++m)
      for (int32_t j = 0; j < Ns; ++j)
        file.element(Bn(q, m, j + 1), Bn(q, m, j), Bn(q, m + 1, j), Bn(q, m + 1, j + 1),
                     -wall_side[q]);
  file.finish("gencsmesh");
}

}  // namespace

}  // namespace tavik::setup
