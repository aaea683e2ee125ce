#include "solve/free_surface/base_flow_curvature.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavik::solve {

// Next to the ghost ring the fit cannot be centred: a plane through the
// nearest real block gives the slope at the block's centre, a panel away
// from the entry, and next to the hull, where the base flow falls off
// steeply, that slope differs from the entry's at first order in the
// spacing across the waterline. The quadratic surface through the block
// keeps the entry's own slope to second order, one-sided as the surface
// gradient's differences are at the first and last real panel.
namespace {

struct VelocityFit {
  double X[9], Y[9], U[9], V[9];
};

float centred_plane_curvature(const VelocityFit& f) {
  double sxx = 0, sxy = 0, syy = 0, sx = 0, sy = 0, bx = 0, by = 0, cx = 0, cy = 0, mu = 0, mv = 0;
  for (int m = 0; m < 9; ++m) sx += f.X[m], sy += f.Y[m], mu += f.U[m], mv += f.V[m];
  sx /= 9, sy /= 9, mu /= 9, mv /= 9;
  for (int m = 0; m < 9; ++m) {
    const double x = f.X[m] - sx, y = f.Y[m] - sy;
    sxx += x * x, sxy += x * y, syy += y * y;
    bx += x * (f.U[m] - mu), by += y * (f.U[m] - mu), cx += x * (f.V[m] - mv),
        cy += y * (f.V[m] - mv);
  }
  const double det = sxx * syy - sxy * sxy;
  if (!(std::fabs(det) > 0)) return 0.0f;
  const double dudx = (syy * bx - sxy * by) / det, dvdy = (sxx * cy - sxy * cx) / det;
  return static_cast<float>(-(dudx + dvdy));
}

// d(U)/dx + d(V)/dy at (x0, y0) of the least-squares quadratic surfaces
// through the nine velocities; false when the points do not fix them.
bool quadratic_divergence(const VelocityFit& f, double x0, double y0, double& divergence) {
  // Coordinates relative to the entry, scaled by the block's size so that
  // the normal equations stay well conditioned.
  double h = 0;
  for (int m = 0; m < 9; ++m) h = std::max({h, std::fabs(f.X[m] - x0), std::fabs(f.Y[m] - y0)});
  if (!(h > 0)) return false;
  double N[6][8] = {};  // normal equations, right-hand sides of U and V
  for (int m = 0; m < 9; ++m) {
    const double x = (f.X[m] - x0) / h, y = (f.Y[m] - y0) / h;
    const double b[6] = {1, x, y, x * x, x * y, y * y};
    for (int a = 0; a < 6; ++a) {
      for (int c = 0; c < 6; ++c) N[a][c] += b[a] * b[c];
      N[a][6] += b[a] * f.U[m], N[a][7] += b[a] * f.V[m];
    }
  }
  for (int a = 0; a < 6; ++a) {
    int p = a;
    for (int q = a + 1; q < 6; ++q)
      if (std::fabs(N[q][a]) > std::fabs(N[p][a])) p = q;
    if (!(std::fabs(N[p][a]) > 1e-10)) return false;
    for (int c = 0; c < 8; ++c) std::swap(N[a][c], N[p][c]);
    for (int q = 0; q < 6; ++q) {
      if (q == a) continue;
      const double t = N[q][a] / N[a][a];
      for (int c = a; c < 8; ++c) N[q][c] -= t * N[a][c];
    }
  }
  divergence = (N[1][6] / N[1][1] + N[2][7] / N[2][2]) / h;
  return true;
}

// Whether a grid line of the block turns at its middle point by more than
// about 20 degrees. There (the waterline round a hull's corner, where the
// radial lines fan out) the base flow is not smooth over the block: the
// quadratic surfaces, taken at the block's edge, follow the corner's
// singular flow into a stretching several times that of the panels around
// it, which the slow flow by a blunt stern cannot carry away, and the
// elevation grows there. The plane through the block, its slope at the
// block's centre, keeps the stretching of the panels around the corner.
bool block_turns(const VelocityFit& f) {
  const auto turns = [&](int a, int b, int c) {
    const double ux = f.X[b] - f.X[a], uy = f.Y[b] - f.Y[a];
    const double wx = f.X[c] - f.X[b], wy = f.Y[c] - f.Y[b];
    const double lu = std::hypot(ux, uy), lw = std::hypot(wx, wy);
    if (!(lu > 0 && lw > 0)) return true;
    return (ux * wx + uy * wy) < 0.94 * lu * lw;  // cos 20 degrees
  };
  for (int k = 0; k < 3; ++k)
    if (turns(3 * k, 3 * k + 1, 3 * k + 2) || turns(k, k + 3, k + 6)) return true;
  return false;
}

}  // namespace

float base_flow_curvature(const geometry::PANEL_ARRAYS& pa, const rt::FArray<float, 1>& u,
                          const rt::FArray<float, 1>& v, int32_t s, int32_t r, int32_t c,
                          int64_t i) {
  const int32_t n1 = pa.NP1(s), n2 = pa.NP2(s);
  const bool centred = c > 2 && c < n1 - 1 && r > 2 && r < n2 - 1;
  // The block's centre: the entry, or the real panel next to it inwards.
  const int32_t bc = centred || n1 < 5 ? c : std::clamp(c, 3, n1 - 2);
  const int32_t br = centred || n2 < 5 ? r : std::clamp(r, 3, n2 - 2);
  const int64_t centre = i + (bc - c) + static_cast<int64_t>(br - r) * n1;
  VelocityFit f;
  for (int m = 1; m <= 9; ++m) {
    const int64_t q = pa.neighbour_stencil(m, centre);
    f.X[m - 1] = pa.xct(1, q), f.Y[m - 1] = pa.xct(2, q);
    f.U[m - 1] = u(q), f.V[m - 1] = v(q);
  }
  if (centred) return centred_plane_curvature(f);
  if (block_turns(f)) return centred_plane_curvature(f);
  double divergence = 0;
  if (!quadratic_divergence(f, pa.xct(1, i), pa.xct(2, i), divergence))
    return centred_plane_curvature(f);
  return static_cast<float>(-divergence);
}

}  // namespace tavik::solve
