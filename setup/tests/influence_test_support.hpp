#pragma once
// Panel models for the influence tests: sheets given as node grids are turned
// into the set-up panel arrays the way the sheet reader fills them (corner
// order, frames, moments, spline map, far-field records), without files.

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "geometry/panel_geometry.hpp"
#include "setup/influence_kernel.hpp"
#include "setup/setup_state.hpp"

namespace tavik::setup::testing {

struct P3 {
  double x, y, z;
};

// One sheet: node (p, q), p = 1 .. n1 + 1 along the fast spline index,
// q = 1 .. n2 + 1 along the slow one; the panel normal is d/dp x d/dq.
struct SheetGrid {
  int32_t n1 = 0, n2 = 0;  // panels along p and q
  int32_t KP = 2;          // sheet kind
  int32_t MP = 1;          // second code (velocity records wanted when nonzero)
  std::vector<P3> nodes;   // (n1 + 1) * (n2 + 1), p fastest
  const P3& node(int32_t p, int32_t q) const { return nodes[(q - 1) * (n1 + 1) + (p - 1)]; }
};

inline SheetGrid make_sheet(int32_t n1, int32_t n2, int32_t KP, int32_t MP,
                            const std::function<P3(double, double)>& f) {
  SheetGrid g;
  g.n1 = n1;
  g.n2 = n2;
  g.KP = KP;
  g.MP = MP;
  for (int32_t q = 0; q <= n2; ++q)
    for (int32_t p = 0; p <= n1; ++p) g.nodes.push_back(f(double(p) / n1, double(q) / n2));
  return g;
}

// Fills setup_panel_arrays-shaped model s from the sheets; returns nunk.
inline int32_t build_model(const std::vector<SheetGrid>& sheets, SetupPanelArrays& s) {
  s = SetupPanelArrays{};
  const int32_t nsheet = static_cast<int32_t>(sheets.size());
  int32_t nunk = 0;
  for (const auto& g : sheets) nunk += (g.n1 + 2) * (g.n2 + 2);
  s.NP1.allocate(nsheet);
  s.NP2.allocate(nsheet);
  s.NP.allocate(nsheet);
  s.KP.allocate(nsheet);
  s.MP.allocate(nsheet);
  s.ipanel.allocate(nunk);
  s.nbr9.allocate(9, nunk);
  s.pcorner.allocate(4, 3, nunk);
  s.pxi.allocate(4, nunk);
  s.peta.allocate(4, nunk);
  s.pcol.allocate(3, nunk);
  s.pside.allocate(4, nunk);
  s.pmom.allocate(15, nunk);
  s.paxes.allocate(3, 3, nunk);
  s.pslope.allocate(nunk);
  s.pcos.allocate(nunk);
  s.plen1.allocate(nunk);
  s.plen2.allocate(nunk);
  s.pmom13.allocate(13, nunk);
  s.pmom2.allocate(2, nunk);
  int32_t off = 0;
  for (int32_t K = 1; K <= nsheet; ++K) {
    const SheetGrid& g = sheets[K - 1];
    const int32_t np1 = g.n1 + 2, np2 = g.n2 + 2;
    s.NP1(K) = np1;
    s.NP2(K) = np2;
    s.NP(K) = np1 * np2;
    s.KP(K) = g.KP;
    s.MP(K) = g.MP;
    for (int32_t b = 1; b <= np2; ++b)
      for (int32_t a = 1; a <= np1; ++a) {
        const int32_t l = off + (b - 1) * np1 + a;
        for (int dj = -1; dj <= 1; ++dj)
          for (int di = -1; di <= 1; ++di) {
            const int32_t aa = a + di, bb = b + dj;
            s.nbr9(3 * (dj + 1) + (di + 1) + 1, l) =
                (aa >= 1 && aa <= np1 && bb >= 1 && bb <= np2) ? off + (bb - 1) * np1 + aa : 0;
          }
        s.plen1(l) = s.plen2(l) = 1.0f;
        const bool inner = a > 1 && a < np1 && b > 1 && b < np2;
        s.ipanel(l) = inner ? 1 : 0;
        if (!inner) continue;
        const int32_t i = a - 1, j = b - 1;  // panel between nodes i .. i+1, j .. j+1
        const P3 c[4] = {g.node(i + 1, j + 1), g.node(i + 1, j), g.node(i, j), g.node(i, j + 1)};
        float corners[12];
        for (int k = 0; k < 4; ++k) {
          corners[k] = static_cast<float>(c[k].x);
          corners[4 + k] = static_cast<float>(c[k].y);
          corners[8 + k] = static_cast<float>(c[k].z);
          for (int d = 0; d < 3; ++d) s.pcorner(k + 1, d + 1, l) = corners[4 * d + k];
        }
        float centroid[3], axes[9], local[12] = {}, moments[15], sides[4] = {};
        geometry::panel_geometry(corners, centroid, axes, local, moments, sides);
        for (int d = 0; d < 3; ++d) s.pcol(d + 1, l) = centroid[d];
        for (int r = 0; r < 3; ++r)
          for (int q = 0; q < 3; ++q) s.paxes(r + 1, q + 1, l) = axes[r + 3 * q];
        for (int k = 0; k < 4; ++k) {
          s.pxi(k + 1, l) = local[k];
          s.peta(k + 1, l) = local[4 + k];
          s.pside(k + 1, l) = sides[k];
        }
        for (int k = 0; k < 15; ++k) s.pmom(k + 1, l) = moments[k];
        const float* xi = local;
        const float* eta = local + 4;
        const float d1x = (xi[0] + xi[1]) / 2 - (xi[2] + xi[3]) / 2;
        const float d1y = (eta[0] + eta[1]) / 2 - (eta[2] + eta[3]) / 2;
        const float d2x = (xi[3] + xi[0]) / 2 - (xi[1] + xi[2]) / 2;
        const float d2y = (eta[3] + eta[0]) / 2 - (eta[1] + eta[2]) / 2;
        s.pslope(l) = -(d2x / d2y);
        s.pcos(l) = 1.0f / std::sqrt(1.0f + s.pslope(l) * s.pslope(l));
        s.plen1(l) = std::sqrt(d1x * d1x + d1y * d1y);
        s.plen2(l) = std::sqrt(d2x * d2x + d2y * d2y);
        fill_far_moments(&s.pmom(1, l), &s.pmom13(1, l));
        s.pmom2(1, l) = 1.0f;
        s.pmom2(2, l) = moments[0];
      }
    off += np1 * np2;
  }
  return nunk;
}

// One sheet with a single panel: corners c1 .. c4 clockwise about the normal
// the sheet reader gives it. The panel sits in slot panel_slot of 9.
inline SetupPanelArrays single_panel(P3 c1, P3 c2, P3 c3, P3 c4) {
  const P3 c[2][2] = {{c3, c4}, {c2, c1}};  // [p][q]
  SetupPanelArrays s;
  build_model(
      {make_sheet(1, 1, 2, 1,
                  [&](double u, double v) { return c[static_cast<int>(u)][static_cast<int>(v)]; })},
      s);
  return s;
}
inline constexpr int32_t panel_slot = 5;

// Gauss-Legendre nodes and weights on [-1, 1].
inline void gauss_legendre(int n, std::vector<double>& x, std::vector<double>& w) {
  x.resize(n);
  w.resize(n);
  for (int i = 0; i < n; ++i) {
    double z = std::cos(M_PI * (i + 0.75) / (n + 0.5)), dp = 0;
    for (int it = 0; it < 100; ++it) {
      double p0 = 1, p1 = z;
      for (int k = 2; k <= n; ++k) {
        const double p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
        p0 = p1;
        p1 = p2;
      }
      dp = n * (z * p1 - p0) / (z * z - 1);
      const double dz = p1 / dp;
      z -= dz;
      if (std::fabs(dz) < 1e-16) break;
    }
    x[i] = z;
    w[i] = 2 / ((1 - z * z) * dp * dp);
  }
}

// Reference quadrature over the flat panel of slot p in its own frame: an
// n-point Gauss product rule on each of m x m cells of the bilinear map of
// its corners, in double precision; f(xi, eta, weight) is called per node.
template <class F>
void integrate_over_panel(const SetupPanelArrays& s, int32_t p, int m, int n, F&& f) {
  std::vector<double> gx, gw;
  gauss_legendre(n, gx, gw);
  double xk[4], yk[4];
  for (int k = 0; k < 4; ++k) {
    xk[k] = s.pxi(k + 1, p);
    yk[k] = s.peta(k + 1, p);
  }
  for (int ci = 0; ci < m; ++ci)
    for (int cj = 0; cj < m; ++cj)
      for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
          const double u = (ci + 0.5 * (gx[a] + 1)) / m, v = (cj + 0.5 * (gx[b] + 1)) / m;
          // Corner 1 at (u, v) = (1, 1), 2 at (1, 0), 3 at (0, 0), 4 at (0, 1).
          const double N[4] = {u * v, u * (1 - v), (1 - u) * (1 - v), (1 - u) * v};
          const double Nu[4] = {v, 1 - v, -(1 - v), -v};
          const double Nv[4] = {u, -u, -(1 - u), 1 - u};
          double xi = 0, eta = 0, xu = 0, xv = 0, yu = 0, yv = 0;
          for (int k = 0; k < 4; ++k) {
            xi += N[k] * xk[k];
            eta += N[k] * yk[k];
            xu += Nu[k] * xk[k];
            xv += Nv[k] * xk[k];
            yu += Nu[k] * yk[k];
            yv += Nv[k] * yk[k];
          }
          const double J = std::fabs(xu * yv - xv * yu);
          f(xi, eta, gw[a] * gw[b] * 0.25 / (m * m) * J);
        }
}

// A closed sphere of radius a about c as six cube-face sheets projected on
// the sphere, normals pointing out; n panels along each face edge.
inline std::vector<SheetGrid> sphere_sheets(int32_t n, double a, P3 c = {0, 0, 0}, int32_t KP = 2,
                                            int32_t MP = 0) {
  // Each face: origin corner o and edge vectors u, v with u x v pointing out.
  struct Face {
    P3 o, u, v;
  };
  const Face faces[6] = {
      {{1, -1, -1}, {0, 2, 0}, {0, 0, 2}},   // +x
      {{-1, -1, -1}, {0, 0, 2}, {0, 2, 0}},  // -x
      {{-1, 1, -1}, {0, 0, 2}, {2, 0, 0}},   // +y
      {{-1, -1, -1}, {2, 0, 0}, {0, 0, 2}},  // -y
      {{-1, -1, 1}, {2, 0, 0}, {0, 2, 0}},   // +z
      {{-1, -1, -1}, {0, 2, 0}, {2, 0, 0}},  // -z
  };
  std::vector<SheetGrid> sheets;
  for (const Face& f : faces) {
    sheets.push_back(make_sheet(n, n, KP, MP, [&](double s, double t) {
      // Equal-angle spacing on the face keeps the panels near uniform.
      const double ss = std::tan((s - 0.5) * M_PI / 2) * 0.5 + 0.5;
      const double tt = std::tan((t - 0.5) * M_PI / 2) * 0.5 + 0.5;
      const double x = f.o.x + ss * f.u.x + tt * f.v.x;
      const double y = f.o.y + ss * f.u.y + tt * f.v.y;
      const double z = f.o.z + ss * f.u.z + tt * f.v.z;
      const double r = std::sqrt(x * x + y * y + z * z);
      return P3{c.x + a * x / r, c.y + a * y / r, c.z + a * z / r};
    }));
  }
  return sheets;
}

}  // namespace tavik::setup::testing
