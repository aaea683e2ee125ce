#include "solve/greenwater/deck_setup.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "geometry/debug_log.hpp"
#include "runtime/units.hpp"
#include "solve/greenwater/greenwater_state.hpp"
#include "support/run/exit_program.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::solve {
namespace {

constexpr int32_t T[5] = {1, 2, 3, 4, 1};

[[noreturn]] void stop(int32_t listing, const std::string& text) {
  (void)rt::write_list(listing, text);
  support::error_stop();
}

// Allocation of the named arrays; a failure stops the run.
template <class F>
void allocate_or_stop(int32_t listing, const char* what, F&& f) {
  try {
    f();
  } catch (const std::bad_alloc&) {
    stop(listing, std::string("ERROR: Error allocating ") + what + " in SET_GREENWATER_PANEL");
  }
}

float angle_of_segment(float px, float py, float xA, float yA, float xB, float yB) {
  const float d = (yA + yB) / 2.0f - py, e = (xA + xB) / 2.0f - px;
  const float f = (yB - yA) / 2.0f, g = (xB - xA) / 2.0f;
  const float h = f * f + g * g, q = 2.0f * (d * f + e * g);
  const float l = (d * d + e * e) * h - q * q / 4.0f;
  if (l <= 0.0f) return 0.0f;
  const float s = std::sqrt(l);
  return (e * f - d * g) * (std::atan2(h + q / 2.0f, s) - std::atan2(q / 2.0f - h, s)) / s;
}

float largest_corner_x(const DeckModel& m, int32_t k) {
  float x = deck_corner(m, k, 1, 1);
  for (int32_t q = 2; q <= 4; ++q) x = std::max(x, deck_corner(m, k, q, 1));
  return x;
}

float distance2(const DeckModel& m, int32_t k, int32_t q, int32_t k2, int32_t q2) {
  float s = 0.0f;
  for (int32_t c = 1; c <= 3; ++c) {
    const float d = deck_corner(m, k, q, c) - deck_corner(m, k2, q2, c);
    s += d * d;
  }
  return s;
}

// The boundary segments of the listed deck panels: the edges no other listed
// panel shares.
std::vector<std::pair<int32_t, int32_t>> boundary_segments(const DeckModel& m,
                                                           const std::vector<int32_t>& list) {
  std::vector<std::pair<int32_t, int32_t>> seg;
  for (int32_t P : list) {
    const float d2 = distance2(m, P, 1, P, 3);
    for (int32_t e = 1; e <= 4; ++e) {
      bool shared = false;
      for (int32_t Q : list) {
        if (Q == P) continue;
        bool first = false, second = false;
        for (int32_t q = 1; q <= 4; ++q) {
          first = first || distance2(m, Q, q, P, T[e - 1]) <= 1e-5f * d2;
          second = second || distance2(m, Q, q, P, T[e]) <= 1e-4f * d2;
        }
        if (first && second) {
          shared = true;
          break;
        }
      }
      if (!shared) seg.emplace_back(P, e);
    }
  }
  return seg;
}

struct DeckFrame {
  float nx, ny, nz, x0, y0, z0;
  // Deck-frame centre of the cell whose body-plane centre is (x, y).
  std::array<float, 3> centre(float x, float y) const {
    const float z = z0 - (x - x0) * nx / nz;
    return {nx * z + nz * x, y, nz * z - nx * x};
  }
};

}  // namespace

DeckModel deck_model_of_panels(const geometry::PANEL_ARRAYS& pa, int32_t npan, int32_t ntot,
                               int32_t isym) {
  DeckModel m;
  m.n_body = npan, m.isym = isym;
  m.corners.allocate(12, std::max(npan, 1));
  m.normal.allocate(3, std::max(npan, 1));
  m.centroid.allocate(3, std::max(npan, 1));
  for (int32_t k = 1; k <= npan; ++k) {
    const int32_t slot = pa.body_slot(k);
    if (slot >= 1 && slot <= pa.panel_corners.extent(2))
      for (int32_t r = 1; r <= 12; ++r) m.corners(r, k) = pa.panel_corners(r, slot);
    for (int32_t c = 1; c <= 3; ++c)
      m.normal(c, k) = pa.body_nvec(c, k), m.centroid(c, k) = pa.body_xct(c, k);
  }
  m.fs_point.allocate(3, std::max(ntot, 1));
  m.fs_real.allocate(std::max(ntot, 1));
  for (int32_t j = 1; j <= ntot; ++j) {
    m.fs_real(j) = pa.indom(j) != 0 ? 1 : 0;
    for (int32_t c = 1; c <= 3; ++c) m.fs_point(c, j) = pa.xct(c, j);
  }
  return m;
}

float deck_angle_sum(float x, float y, const std::vector<std::pair<int32_t, int32_t>>& segments,
                     const DeckModel& m) {
  float sum = 0.0f;
  for (const auto& [k, e] : segments)
    sum += angle_of_segment(x, y, deck_corner(m, k, T[e - 1], 1), deck_corner(m, k, T[e - 1], 2),
                            deck_corner(m, k, T[e], 1), deck_corner(m, k, T[e], 2));
  return sum;
}

float deck_angle_sum4(float x, float y, int32_t k, const DeckModel& m) {
  float sum = 0.0f;
  for (int32_t e = 1; e <= 4; ++e)
    sum += angle_of_segment(x, y, deck_corner(m, k, T[e - 1], 1), deck_corner(m, k, T[e - 1], 2),
                            deck_corner(m, k, T[e], 1), deck_corner(m, k, T[e], 2));
  return sum;
}

void SET_GREENWATER_PANEL(const DeckSetupInput& in, GreenwaterState& gs) {
  const DeckModel& m = gs.deck_model;
  GREENWATER_DATA& gw = gs.greenwater_data;
  const int32_t out = in.listing;
  if (!(in.DX_GRN > 0.0f) || !std::isfinite(in.DX_GRN))
    stop(out, "ERROR: Error detected in SET_GREENWATER_PANEL: the deck cell size DX_GRN = " +
                  std::to_string(in.DX_GRN) + " must be positive");

  // Deck panels and the boundary of the deck.
  std::vector<int32_t> lpanel;
  allocate_or_stop(out, "lpanel",
                   [&] { lpanel.reserve(static_cast<size_t>(std::max(m.n_body, 1))); });
  for (int32_t k = 1; k <= m.n_body; ++k)
    if (m.normal(3, k) <= -0.9f && largest_corner_x(m, k) >= in.X_GRN) lpanel.push_back(k);
  if (lpanel.empty())
    stop(out,
         "ERROR: Error detected in SET_GREENWATER_PANEL: no deck panel (normal pointing down "
         "into the body) has a corner at or forward of X_GRN");
  const auto seg = boundary_segments(m, lpanel);
  geometry::write_debug_log(static_cast<int32_t>(lpanel.size()), " top panels");
  geometry::write_debug_log(static_cast<int32_t>(seg.size()), " boundary line segments");

  // Extent and grid.
  float x_min = grn_largest, x_max = -grn_largest, y_min = grn_largest, y_max = -grn_largest;
  for (const auto& [k, e] : seg) {
    const float x = deck_corner(m, k, T[e - 1], 1), y = deck_corner(m, k, T[e - 1], 2);
    x_min = std::min(x_min, x), x_max = std::max(x_max, x);
    y_min = std::min(y_min, y), y_max = std::max(y_max, y);
  }
  x_min = std::min(x_min, in.X_GRN);
  geometry::write_debug_log("minimum x and y coordinates", x_min, y_min);
  geometry::write_debug_log("maximum x and y coordinates", x_max, y_max);
  const float dx = in.DX_GRN;
  const double cells_x = std::floor((x_max - x_min) / dx + 1.0f),
               cells_y = std::floor((y_max - y_min) / dx + 1.0f);
  // DX_GRN is in units of ALENGTH: a value given in metres makes a grid of
  // millions of cells.
  if (!(cells_x * cells_y <= 1.0e7))
    stop(out, "ERROR: Error detected in SET_GREENWATER_PANEL: the deck grid of DX_GRN = " +
                  std::to_string(dx) + " (in units of ALENGTH) would have more than 1e7 cells");
  const int32_t nx0 = static_cast<int32_t>(cells_x), ny0 = static_cast<int32_t>(cells_y);
  allocate_or_stop(out, "xct_grn", [&] {
    gw.grn_inside.allocate(nx0, ny0);
    gw.xct_grn.allocate(3, nx0, ny0);
    gw.grn_xface.allocate(nx0, ny0);
    gw.grn_yface.allocate(nx0, ny0);
  });

  // Deck plane through the first deck panel.
  const int32_t P1 = lpanel.front();
  float D1[3], D2[3];
  for (int32_t c = 1; c <= 3; ++c) {
    D1[c - 1] = deck_corner(m, P1, 1, c) - deck_corner(m, P1, 3, c);
    D2[c - 1] = deck_corner(m, P1, 2, c) - deck_corner(m, P1, 4, c);
  }
  float n[3] = {D1[1] * D2[2] - D1[2] * D2[1], D1[2] * D2[0] - D1[0] * D2[2],
                D1[0] * D2[1] - D1[1] * D2[0]};
  const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (float& v : n) v /= len;
  gw.deck_normal = {n[0], n[1], n[2]};
  geometry::write_debug_log("deck normal direction", n[0], n[1], n[2]);
  const DeckFrame frame{n[0],
                        n[1],
                        n[2],
                        deck_corner(m, P1, 1, 1),
                        deck_corner(m, P1, 1, 2),
                        deck_corner(m, P1, 1, 3)};

  // Cells: inside test and deck-frame centres. Every cell keeps its centre,
  // so that the aft edge of the grid and the nearest cell of a pressure
  // point are those of the grid even where a cell lies off the deck.
  int32_t n_inside = 0;
  gw.inside_cells.clear();
  for (int32_t j = 1; j <= ny0; ++j)
    for (int32_t i = 1; i <= nx0; ++i) {
      const float x = x_min + (static_cast<float>(i) - 0.5f) * dx;
      const float y = y_min + (static_cast<float>(j) - 0.5f) * dx;
      const auto c = frame.centre(x, y);
      for (int32_t r = 1; r <= 3; ++r) gw.xct_grn(r, i, j) = c[static_cast<size_t>(r - 1)];
      const bool inside = deck_angle_sum(x, y, seg, m) > 4.0f;
      gw.grn_inside(i, j) = inside ? 1 : 0;
      n_inside += inside ? 1 : 0;
      if (inside) gw.inside_cells.push_back({i, j});
    }
  gw.grn_inside_count = n_inside;
  const float delta = dx / frame.nz;
  gw.DX_GRN = delta;
  gw.X_GRN = gw.xct_grn(1, 1, 1) - delta / 2.0f;

  // Trimming of an empty last row and column.
  int32_t ny = ny0, nx = nx0;
  auto row_empty = [&](int32_t j) {
    for (int32_t i = 1; i <= nx0; ++i)
      if (gw.grn_inside(i, j) != 0) return false;
    return true;
  };
  if (row_empty(ny0)) ny = ny0 - 1;
  bool column_empty = true;
  for (int32_t j = 1; j <= ny; ++j) column_empty = column_empty && gw.grn_inside(nx0, j) == 0;
  if (column_empty) nx = nx0 - 1;
  gw.nx_grn = nx, gw.ny_grn = ny;
  geometry::write_debug_log("The mesh is", nx, " by", ny);

  allocate_or_stop(out, "arrays", [&] {
    for (auto* a : {&gw.grn_depth, &gw.grn_u, &gw.grn_v, &gw.grn_depth_new, &gw.grn_u_new,
                    &gw.grn_v_new, &gw.grn_press_old, &gw.grn_press_new, &gw.grn_press_mean})
      a->allocate(std::max(nx, 1), std::max(ny, 1));
    gw.grn_cell_panel.allocate(std::max(m.n_body, 1), std::max(n_inside, 1));
    gw.grn_work_depth.allocate(std::max({nx, ny, 1}));
    gw.grn_work_vel.allocate(std::max({nx, ny, 1}));
  });

  // Deck-edge faces.
  bool any_fs_point = false;
  for (int32_t p = 1; p <= m.fs_point.extent(2) && !any_fs_point; ++p)
    any_fs_point = m.fs_real(p) != 0 && std::fabs(m.fs_point(3, p)) <= 1e-4f;
  auto fill_face = [&](grn_face_record& r, int side, float p, float q) {
    size_t best = 0;
    float best_d2 = grn_largest;
    for (size_t s = 0; s < seg.size(); ++s) {
      const auto [k, e] = seg[s];
      const float xm = (deck_corner(m, k, T[e - 1], 1) + deck_corner(m, k, T[e], 1)) / 2.0f;
      const float ym = (deck_corner(m, k, T[e - 1], 2) + deck_corner(m, k, T[e], 2)) / 2.0f;
      const float d2 = (xm - p) * (xm - p) + (ym - q) * (ym - q);
      if (d2 < best_d2) best = s, best_d2 = d2;
    }
    const auto [k, e] = seg[best];
    const float xA = deck_corner(m, k, T[e - 1], 1), yA = deck_corner(m, k, T[e - 1], 2);
    const float xB = deck_corner(m, k, T[e], 1), yB = deck_corner(m, k, T[e], 2);
    const float L = std::sqrt((xB - xA) * (xB - xA) + (yB - yA) * (yB - yA));
    r.face_panel[side] = k, r.face_edge[side] = e;
    r.face_normal[side] = {(yB - yA) / L, (xA - xB) / L};
    float ym = (yA + yB) / 2.0f;
    r.face_side[side] = ym < 0.0f ? -1 : 1;
    if (m.isym > 0) ym = std::fabs(ym);
    if (!any_fs_point)
      stop(out,
           "ERROR: Error detected in SET_GREENWATER_PANEL: no free-surface point (|z| <= 1e-4) "
           "for the inflow over the deck edge");
    const float xm = (xA + xB) / 2.0f;
    int32_t nearest = 0;
    float nd2 = grn_largest;
    for (int32_t pnt = 1; pnt <= m.fs_point.extent(2); ++pnt) {
      if (m.fs_real(pnt) == 0 || std::fabs(m.fs_point(3, pnt)) > 1e-4f) continue;
      const float ddx = m.fs_point(1, pnt) - xm, ddy = m.fs_point(2, pnt) - ym;
      const float d2 = ddx * ddx + ddy * ddy;
      if (d2 < nd2) nearest = pnt, nd2 = d2;
    }
    r.face_fs_point[side] = nearest;
  };
  constexpr int lo = grn_face_record::lower, up = grn_face_record::upper;
  auto inside = [&](int32_t i, int32_t j) { return gw.grn_inside(i, j) != 0; };
  for (int32_t j = 1; j <= ny; ++j)
    for (int32_t i = 1; i <= nx; ++i) {
      if (!inside(i, j)) continue;
      const float X = gw.xct_grn(1, i, j), Y = gw.xct_grn(2, i, j);
      const float aft = X - delta / 2.0f;
      if (!(std::fabs(gw.X_GRN - aft) < 0.01f * delta) && (i == 1 || !inside(i - 1, j)))
        fill_face(gw.grn_xface(i, j), lo, aft, Y);
      if (i == nx || !inside(i + 1, j)) fill_face(gw.grn_xface(i, j), up, X + delta / 2.0f, Y);
      if (j == 1 || !inside(i, j - 1)) fill_face(gw.grn_yface(i, j), lo, X, Y - delta / 2.0f);
      if (j == ny || !inside(i, j + 1)) fill_face(gw.grn_yface(i, j), up, X, Y + delta / 2.0f);
    }
  DECK_EDGE_FACES(gw);

  // Cells on each deck panel.
  gw.grn_cell_panel.fill(false);
  for (int32_t k = 1; k <= m.n_body; ++k) {
    if (!(largest_corner_x(m, k) > gw.X_GRN && m.normal(3, k) <= -0.9f && m.centroid(3, k) >= 0.0f))
      continue;
    for (int32_t c = 1; c <= n_inside; ++c) {
      const auto [i, j] = gw.inside_cells[static_cast<size_t>(c - 1)];
      if (deck_angle_sum4(gw.xct_grn(1, i, j), gw.xct_grn(2, i, j), k, m) > 4.0f)
        gw.grn_cell_panel(k, c) = true;
    }
  }

  // Deck pressure points onto the nearest cell centres.
  const LoadingFrame& f = in.frame;
  for (int32_t p = 1; p <= in.NPRESS_GRN; ++p) {
    float x = (*in.XPRESS_GRN)(p), y = (*in.YPRESS_GRN)(p), z = (*in.ZPRESS_GRN)(p);
    support::to_local_coords(x, y, z, f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first);
    int32_t bi = 1, bj = 1;
    float best = grn_largest;
    for (int32_t j = 1; j <= ny; ++j)
      for (int32_t i = 1; i <= nx; ++i) {
        const float xc = frame.nz * gw.xct_grn(1, i, j) - frame.nx * gw.xct_grn(3, i, j);
        const float r =
            std::sqrt((xc - x) * (xc - x) + (gw.xct_grn(2, i, j) - y) * (gw.xct_grn(2, i, j) - y));
        if (r < best) best = r, bi = i, bj = j;
      }
    gw.pressure_point_cells(p, 1) = bi, gw.pressure_point_cells(p, 2) = bj;
    const float Xc = gw.xct_grn(1, bi, bj), Yc = gw.xct_grn(2, bi, bj), Zc = gw.xct_grn(3, bi, bj);
    float xb = frame.nz * Xc - frame.nx * Zc, yb = Yc, zb = frame.nx * Xc + frame.nz * Zc;
    support::to_global_coords(xb, yb, zb, f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first);
    gw.XPRESS_GRN(p) = xb, gw.YPRESS_GRN(p) = yb, gw.ZPRESS_GRN(p) = zb;
  }
}

void DECK_EDGE_FACES(GREENWATER_DATA& gw) {
  const int32_t nx0 = gw.grn_inside.extent(1), ny0 = gw.grn_inside.extent(2);
  gw.grn_edge_faces.allocate(std::max(nx0, 1), std::max(ny0, 1));
  gw.grn_edge_faces.fill(0);
  for (int32_t j = 1; j <= ny0; ++j)
    for (int32_t i = 1; i <= nx0; ++i) {
      uint8_t bits = 0;
      for (int side = 0; side < 2; ++side) {
        if (gw.grn_xface(i, j).face_panel[static_cast<size_t>(side)] != 0) bits |= 1u << side;
        if (gw.grn_yface(i, j).face_panel[static_cast<size_t>(side)] != 0) bits |= 4u << side;
      }
      gw.grn_edge_faces(i, j) = bits;
    }
}

}  // namespace tavik::solve
