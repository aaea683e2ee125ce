#include "geometry/sheet_mterms.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "geometry/vec3.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {
namespace {

using V = Vec3<float>;

template <class... A>
[[noreturn]] void mterm_error(int32_t unit, const A&... lines) {
  (void)rt::write_list(unit, "ERROR: Error detected in MJTERM_KAPPA:");
  ((void)lines(unit), ...);
  support::error_stop();
}

// The worked panels of one sheet widened by one row of ghost values on every
// side: the value beyond each edge that the panel's side on the edge takes
// half of. An edge whose ghosts are extrapolated linearly from the two rows
// inside it gets the flow of its own line to second order for a smooth
// surface and flow. An edge that lies in a plane of symmetry of the flow (the
// waterline z = 0 of the double body; y = 0 for a half body) takes the mirror
// images instead: the edge is then in the plane and the flow on it has no
// component across it, as the mirrored flow has. On a whole hull an edge in
// y = 0 whose image is the edge row of another sheet (the keel line, stem and
// stern where the two sides meet) takes that row itself as its ghosts: the
// panels across the seam, and the flow as it is on the other side, symmetric
// or not.
struct Widened {
  int32_t nk = 0, nj = 0;  // worked panels along each direction
  std::vector<V> a;
  V& operator()(int32_t k, int32_t j) { return a[(k + 1) + size_t(nk + 2) * (j + 1)]; }
};

V mirrored(V p, int plane) {
  if (plane == 1) p.y = -p.y;
  if (plane == 2) p.z = -p.z;
  return p;
}

float component(V p, int plane) {
  return plane == 1 ? p.y : p.z;
}

// Ghost rules of an edge.
enum Rule : int { extrapolated = 0, mirror_y = 1, mirror_z = 2, across_seam = 3 };

// One worked sheet: positions, relative flow, and the rules of its four edges
// in the order k low, k high, j low, j high. An edge across a seam names its
// partner's sheet and edge, and whether the partner's row runs the other way.
struct Grid {
  Widened X, W;
  std::array<int, 4> rule{};
  std::array<int, 4> partner_sheet{}, partner_edge{};
  std::array<bool, 4> reversed{};
};

// Length of edge e's row, and its point i (k low and high run along j).
int32_t edge_length(const Widened& w, int e) {
  return e < 2 ? w.nj : w.nk;
}
V& edge_point(Widened& w, int e, int32_t i) {
  if (e == 0) return w(0, i);
  if (e == 1) return w(w.nk - 1, i);
  if (e == 2) return w(i, 0);
  return w(i, w.nj - 1);
}
V& edge_ghost(Widened& w, int e, int32_t i) {
  if (e == 0) return w(-1, i);
  if (e == 1) return w(w.nk, i);
  if (e == 2) return w(i, -1);
  return w(i, w.nj);
}
V edge_inner(Widened& w, int e, int32_t i) {
  if (e == 0) return w(1, i);
  if (e == 1) return w(w.nk - 2, i);
  if (e == 2) return w(i, 1);
  return w(i, w.nj - 2);
}

// Planes of the four edges (0 none, 1 y = 0, 2 z = 0): an edge is in a plane
// when every point half a step beyond its row, extrapolated, lies within a
// quarter of the row spacing of it and the sheet comes to it at an angle
// (somewhere a row step crosses the plane by a twentieth of its length); a
// sheet lying in the plane is not cut by it.
std::array<int, 4> edge_planes(Widened& X) {
  std::array<int, 4> planes{};
  for (int e = 0; e < 4; ++e) {
    for (int plane : {2, 1}) {
      bool in = true;
      float across = 0.0f;  // largest share of a row step across the plane
      for (int32_t i = 0; i < edge_length(X, e) && in; ++i) {
        const V p0 = edge_point(X, e, i), d = p0 - edge_inner(X, e, i);
        const float edge = component(p0, plane) + 0.5f * component(d, plane);
        const float step = std::sqrt(dot(d, d));
        in = std::fabs(edge) <= 0.25f * step;
        across = std::max(across, std::fabs(component(d, plane)) / step);
      }
      if (in && across >= 0.05f) {
        planes[e] = plane;
        break;
      }
    }
  }
  return planes;
}

// Whether edge f of grid b is the mirror image in y = 0 of edge e of grid a,
// point by point within a hundredth of a's row step, in the same order or
// reversed (reversed then set).
bool mirror_row(Grid& a, int e, Grid& b, int f, bool& reversed) {
  const int32_t n = edge_length(a.X, e);
  if (edge_length(b.X, f) != n) return false;
  for (bool rev : {false, true}) {
    bool match = true;
    for (int32_t i = 0; i < n && match; ++i) {
      const V p = edge_point(a.X, e, i), d = p - edge_inner(a.X, e, i);
      const V q = edge_point(b.X, f, rev ? n - 1 - i : i) - mirrored(p, 1);
      match = dot(q, q) <= 1e-4f * dot(d, d);
    }
    if (match) {
      reversed = rev;
      return true;
    }
  }
  return false;
}

// The edge rules of every grid: the waterline plane mirrored; the centre
// plane mirrored for a half body, across the seam to its image's row for a
// whole one (extrapolated where no sheet holds the image).
void edge_rules(std::vector<Grid>& grids, int32_t isym) {
  for (size_t s = 0; s < grids.size(); ++s) {
    Grid& g = grids[s];
    const std::array<int, 4> planes = edge_planes(g.X);
    for (int e = 0; e < 4; ++e) {
      g.rule[e] = planes[e];
      if (planes[e] != mirror_y || isym == 1) continue;
      g.rule[e] = extrapolated;
      for (size_t t = 0; t < grids.size() && g.rule[e] == extrapolated; ++t)
        for (int f = 0; f < 4; ++f) {
          if (t == s && f == e) continue;
          bool rev = false;
          if (!mirror_row(g, e, grids[t], f, rev)) continue;
          g.rule[e] = across_seam;
          g.partner_sheet[e] = int(t), g.partner_edge[e] = f, g.reversed[e] = rev;
          break;
        }
    }
  }
}

// A ghost value from the edge row's value and the one inside it, by the rule.
V own_ghost(V in0, V in1, int rule) {
  return rule == extrapolated ? 2.0f * in0 - in1 : mirrored(in0, rule == mirror_z ? 2 : 1);
}

// The ghost rows of the relative flow beyond every edge (the corners of the
// ring are not needed: a panel's sides face its four neighbours only). A
// seam's ghosts are its partner's edge row.
void widen_edges(std::vector<Grid>& grids) {
  for (Grid& g : grids)
    for (int e = 0; e < 4; ++e)
      for (int32_t i = 0, n = edge_length(g.W, e); i < n; ++i) {
        V& ghost = edge_ghost(g.W, e, i);
        if (g.rule[e] != across_seam) {
          ghost = own_ghost(edge_point(g.W, e, i), edge_inner(g.W, e, i), g.rule[e]);
          continue;
        }
        Widened& p = grids[size_t(g.partner_sheet[e])].W;
        ghost = edge_point(p, g.partner_edge[e], g.reversed[e] ? n - 1 - i : i);
      }
}

Widened worked(auto at, int32_t k0, int32_t k1, int32_t j0, int32_t j1) {
  Widened w{k1 - k0 + 1, j1 - j0 + 1, {}};
  w.a.resize(size_t(w.nk + 2) * (w.nj + 2));
  for (int32_t j = 0; j < w.nj; ++j)
    for (int32_t k = 0; k < w.nk; ++k) w(k, j) = at(k0 + k, j0 + j);
  return w;
}

// A sheet of nu x nv positions, checked: at least four panels each way.
void check_sheet(int32_t unit, int32_t nu, int32_t nv) {
  if (nu < 6 || nv < 6)
    mterm_error(
        unit,
        [](int32_t u) {
          return rt::write_list(u, "Two few panels on sheet in order to use Finite Diff.");
        },
        [&](int32_t u) { return rt::write_list(u, "nu = ", nu); },
        [&](int32_t u) { return rt::write_list(u, "nv = ", nv); });
}

Grid worked_grid(int32_t nu, int32_t nv, const float* xpos, const float* wrel) {
  auto at = [&](const float* a) {
    return [=](int32_t k, int32_t j) {
      const float* p = a + 3 * ((k - 1) + int64_t{nu} * (j - 1));
      return V{p[0], p[1], p[2]};
    };
  };
  Grid g;
  g.X = worked(at(xpos), 2, nu - 1, 2, nv - 1);
  g.W = worked(at(wrel), 2, nu - 1, 2, nv - 1);
  return g;
}

// Every worked panel's m-term is Stokes's theorem over the panel itself,
//   m A = int (n x grad) x W dS = loop integral of dl x W,
// round its four sides through its corners (the sheet's nodes), with W on
// each side the mean of the two panels it separates (beyond an edge, of the
// panel and its ghost); A is the panel's area, the length of the loop's
// vector area. A m is then the flux of the m-term through the panel, the
// body condition the panel carries.
//
// Tuck's relation on the grid. A side shared by two panels enters both loops
// with opposite signs, so over the hull
//   sum of A m phi = sum over the sides of (phi_P - phi_Q) dl x W,
// which is the panels' own quadrature of -int (n x grad phi) x W dS =
// int n W.grad phi dS for W tangent to the hull, the grid's side of Tuck's
// relation int m phi dS = int n W.grad phi dS (phi = 0 on the waterline,
// whose sides take phi against its mirror image -phi; an edge in the centre
// plane adds nothing to the x and z components). The panels tile the hull,
// so the sum covers it up to its edges and the relation holds to the
// accuracy with which the pressure's gradient and the side differences
// agree, second order on a smooth hull and first order beside a knife edge,
// where W goes into stagnation within a fraction of a panel. The loops of
// the earlier cells between the collocation points' midpoints stopped half a
// panel short of the stem, the stern and a V keel, and their mean, spread
// over the whole panel, carried up to four times the loop's flux there: the
// relation then missed by the edge panels' share, which does not shrink with
// the grid (on the Wigley the local flow's B35 + B53 grew from 3.4 % to 4.9 %
// of B35 from 40 x 10 to 80 x 20 panels). For smooth flow the loop is the
// tangential-derivative form (dx/dv x dW/du + dW/dv x dx/du) / |dx/du x
// dx/dv| to second order.
//
// A rotation's m-term n x W + r x m is by the same theorem the mean over the
// panel of the loop integral of r x (dl x W): x_P x m plus the mean of the
// loop of (r - x_P) x (dl x W) about the collocation point x_P, which is n x
// W_P for the panel's own W and, for the differences of W from it that each
// side carries, a correction of the order of the panel's size times the
// flow's gradient. With it the rotation's m-term is one loop integral too,
// its n x W and r x m cancel as they do on a hull whose rotation leaves the
// flow round it unchanged (a sphere pitched about its centre: the pitch
// m-term vanishes), and the rotations' sum of A m phi telescopes as the
// translations' does.
void panel_loops(int32_t unit, Grid& g, int32_t nu, const float* corners, float* mterm,
                 float* own_rotation) {
  Widened& W = g.W;
  for (int32_t j = 0; j < W.nj; ++j)
    for (int32_t k = 0; k < W.nk; ++k) {
      // Position (k + 2, j + 2) of the sheet; its corners 1 to 4 are the
      // nodes at (k + 1/2, j + 1/2), (k + 1/2, j - 1/2), (k - 1/2, j - 1/2)
      // and (k - 1/2, j + 1/2).
      const int64_t pos = (k + 1) + int64_t{nu} * (j + 1);
      const float* c = corners + 12 * pos;
      const V ne{c[0], c[4], c[8]}, se{c[1], c[5], c[9]}, sw{c[2], c[6], c[10]},
          nw{c[3], c[7], c[11]};
      const V N = 0.5f * cross(ne - sw, nw - se);
      const float J = std::sqrt(dot(N, N));
      if (J < 2.3509887e-38f) {
        const V x = g.X(k, j);
        const V dxdu = 0.5f * (ne + se - nw - sw), dxdv = 0.5f * (ne + nw - se - sw);
        mterm_error(
            unit,
            [](int32_t u) { return rt::write_list(u, "Singular parameterization detected."); },
            [&](int32_t u) {
              return rt::write_list(u, "xpos(i,j),i,j = ", x.x, x.y, x.z, k + 2, j + 2);
            },
            [&](int32_t u) { return rt::write_list(u, "dxdu = ", dxdu.x, dxdu.y, dxdu.z); },
            [&](int32_t u) { return rt::write_list(u, "dxdv = ", dxdv.x, dxdv.y, dxdv.z); });
      }
      // The loop is closed, so the sides' sum times W of the panel itself
      // drops out: each side carries half the difference to its neighbour,
      // and a uniform relative flow gives exactly 0.
      const V w0 = W(k, j);
      const V loop =
          cross(ne - se, 0.5f * (W(k + 1, j) - w0)) + cross(nw - ne, 0.5f * (W(k, j + 1) - w0)) +
          cross(sw - nw, 0.5f * (W(k - 1, j) - w0)) + cross(se - sw, 0.5f * (W(k, j - 1) - w0));
      float* m = mterm + 3 * pos;
      m[0] = loop.x / J;
      m[1] = loop.y / J;
      m[2] = loop.z / J;
      if (own_rotation == nullptr) continue;
      const V x = g.X(k, j);
      auto side = [&](V a, V b, V wq) {
        return cross(0.5f * (a + b) - x, cross(b - a, 0.5f * (wq - w0)));
      };
      const V own = side(se, ne, W(k + 1, j)) + side(ne, nw, W(k, j + 1)) +
                    side(nw, sw, W(k - 1, j)) + side(sw, se, W(k, j - 1));
      float* r = own_rotation + 3 * pos;
      r[0] = own.x / J;
      r[1] = own.y / J;
      r[2] = own.z / J;
    }
}

}  // namespace

// The hull sheets are worked together, so that an edge can take its ghosts
// from the sheet across a seam.
void MJTERM_KAPPA(int32_t unit, rt::FArray<float, 2>& mterm, const MtermInputs& in,
                  rt::FArray<float, 2>* own_rotation) {
  int64_t total = 0;
  for (int32_t s = 1; s <= in.nsheet; ++s) total += int64_t{(*in.NP1)(s)} * (*in.NP2)(s);
  std::fill(mterm.data(), mterm.data() + 3 * total, 0.0f);
  if (own_rotation != nullptr)
    std::fill(own_rotation->data(), own_rotation->data() + 3 * total, 0.0f);
  std::vector<Grid> grids;
  std::vector<int64_t> first;  // geometry index before each hull sheet
  std::vector<int32_t> sheet_nu;
  std::vector<float> wrel;
  int64_t g0 = 0;
  for (int32_t s = 1; s <= in.nsheet; ++s) {
    const int32_t nu = (*in.NP1)(s), nv = (*in.NP2)(s);
    const int64_t n = int64_t{nu} * nv;
    if ((*in.KP)(s) == 2) {
      check_sheet(unit, nu, nv);
      wrel.assign(3 * n, 0.0f);
      for (int64_t i = 0; i < n; ++i) {
        const int64_t g = g0 + i + 1;
        wrel[3 * i] = (*in.Ux)(g) - (*in.u)(g);
        wrel[3 * i + 1] = (*in.Uy)(g) - (*in.v)(g);
        wrel[3 * i + 2] = -(*in.w)(g);
      }
      grids.push_back(worked_grid(nu, nv, &(*in.xct)(1, g0 + 1), wrel.data()));
      first.push_back(g0);
      sheet_nu.push_back(nu);
    }
    g0 += n;
  }
  edge_rules(grids, in.isym);
  widen_edges(grids);
  for (size_t i = 0; i < grids.size(); ++i)
    panel_loops(unit, grids[i], sheet_nu[i], in.corners + 12 * first[i], &mterm(1, first[i] + 1),
                own_rotation != nullptr ? &(*own_rotation)(1, first[i] + 1) : nullptr);
}

}  // namespace tavik::geometry
