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
// side, each extrapolated linearly from the two rows inside it, so that the
// value half a step beyond the edge row, where the sheet ends, is second-order
// accurate for a smooth surface and flow. An edge that lies in a plane of
// symmetry of the flow (the waterline z = 0 of the double body; y = 0 for a
// half body) takes the mirror images instead: the edge is then in the plane
// and the flow on it has no component across it, as the mirrored flow has.
struct Widened {
  int32_t nk, nj;  // worked panels along each direction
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

// Planes of the four edges (0 none, 1 y = 0, 2 z = 0), in the order k low,
// k high, j low, j high: an edge is in a plane when every point half a step
// beyond its row, extrapolated, lies within a quarter of the row spacing of
// it and the sheet comes to it at an angle (somewhere a row step crosses the
// plane by a twentieth of its length); a sheet lying in the plane is not cut
// by it.
std::array<int, 4> edge_planes(Widened& X, int32_t isym) {
  std::array<int, 4> planes{};
  for (int e = 0; e < 4; ++e) {
    const bool along_j = e < 2;
    const int32_t n = along_j ? X.nj : X.nk;
    for (int plane : {2, 1}) {
      if (plane == 1 && isym != 1) continue;
      bool in = true;
      float across = 0.0f;  // largest share of a row step across the plane
      for (int32_t i = 0; i < n && in; ++i) {
        V p0{}, p1{};
        if (e == 0) p0 = X(0, i), p1 = X(1, i);
        if (e == 1) p0 = X(X.nk - 1, i), p1 = X(X.nk - 2, i);
        if (e == 2) p0 = X(i, 0), p1 = X(i, 1);
        if (e == 3) p0 = X(i, X.nj - 1), p1 = X(i, X.nj - 2);
        const V d = p0 - p1;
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

void widen_into(Widened& w, const std::array<int, 4>& planes) {
  auto ghost = [&](V& g, V in0, V in1, int plane) {
    g = plane == 0 ? 2.0f * in0 - in1 : mirrored(in0, plane);
  };
  for (int32_t j = 0; j < w.nj; ++j) {
    ghost(w(-1, j), w(0, j), w(1, j), planes[0]);
    ghost(w(w.nk, j), w(w.nk - 1, j), w(w.nk - 2, j), planes[1]);
  }
  for (int32_t k = -1; k <= w.nk; ++k) {
    ghost(w(k, -1), w(k, 0), w(k, 1), planes[2]);
    ghost(w(k, w.nj), w(k, w.nj - 1), w(k, w.nj - 2), planes[3]);
  }
}

Widened worked(auto at, int32_t k0, int32_t k1, int32_t j0, int32_t j1) {
  Widened w{k1 - k0 + 1, j1 - j0 + 1, {}};
  w.a.resize(size_t(w.nk + 2) * (w.nj + 2));
  for (int32_t j = 0; j < w.nj; ++j)
    for (int32_t k = 0; k < w.nk; ++k) w(k, j) = at(k0 + k, j0 + j);
  return w;
}

}  // namespace

// Every worked panel is the cell between the midpoints of its collocation
// point and those of its neighbours (corners: the mean of four points), and
// its m-term is Stokes's theorem over that cell,
//   m A = int (n x grad) x W dS = loop integral of dl x W,
// with W on each side the mean of the two panels it separates. A side shared
// by two panels enters both with opposite signs, so that the sum of m phi A
// over the sheet is, side by side, the sum of (phi_P - phi_Q) dl x W: Tuck's
// relation int m phi dS = int n W.grad phi dS holds on the grid as it does
// for the hull, the line where W changes abruptly (a knife-edge stem going
// into stagnation) included. For smooth flow it is the tangential-derivative
// form (dx/dv x dW/du + dW/dv x dx/du) / |dx/du x dx/dv| to second order.
void mjterm_kappa_sheet(int32_t unit, int32_t nu, int32_t nv, const float* xpos, const float* wrel,
                        float* mterm, int32_t ibound, int32_t isym) {
  if (ibound != 0 && ibound != 1)
    mterm_error(
        unit, [](int32_t u) { return rt::write_list(u, "ibound should be 0 or 1"); },
        [&](int32_t u) { return rt::write_list(u, "ibound = ", ibound); });
  const int32_t k0 = ibound + 1, k1 = nu - ibound, j0 = ibound + 1, j1 = nv - ibound;
  if (k1 - k0 < 3 || j1 - j0 < 3)
    mterm_error(
        unit,
        [](int32_t u) {
          return rt::write_list(u, "Two few panels on sheet in order to use Finite Diff.");
        },
        [&](int32_t u) { return rt::write_list(u, "nu = ", nu); },
        [&](int32_t u) { return rt::write_list(u, "nv = ", nv); });
  auto at = [&](const float* a) {
    return [=](int32_t k, int32_t j) {
      const float* p = a + 3 * ((k - 1) + int64_t{nu} * (j - 1));
      return V{p[0], p[1], p[2]};
    };
  };
  Widened X = worked(at(xpos), k0, k1, j0, j1), W = worked(at(wrel), k0, k1, j0, j1);
  const std::array<int, 4> planes = edge_planes(X, isym);
  widen_into(X, planes);
  widen_into(W, planes);
  // corner (k + 1/2, j + 1/2) of the cells
  auto corner = [&](int32_t k, int32_t j) {
    return 0.25f * (X(k, j) + X(k + 1, j) + X(k, j + 1) + X(k + 1, j + 1));
  };
  for (int32_t j = 0; j < X.nj; ++j)
    for (int32_t k = 0; k < X.nk; ++k) {
      const V ne = corner(k, j), nw = corner(k - 1, j), sw = corner(k - 1, j - 1),
              se = corner(k, j - 1);
      const V N = 0.5f * cross(ne - sw, nw - se);
      const float J = std::sqrt(dot(N, N));
      if (J < 2.3509887e-38f) {
        const V x = X(k, j);
        const V dxdu = 0.5f * (X(k + 1, j) - X(k - 1, j)),
                dxdv = 0.5f * (X(k, j + 1) - X(k, j - 1));
        mterm_error(
            unit,
            [](int32_t u) { return rt::write_list(u, "Singular parameterization detected."); },
            [&](int32_t u) {
              return rt::write_list(u, "xpos(i,j),i,j = ", x.x, x.y, x.z, k0 + k, j0 + j);
            },
            [&](int32_t u) { return rt::write_list(u, "dxdu = ", dxdu.x, dxdu.y, dxdu.z); },
            [&](int32_t u) { return rt::write_list(u, "dxdv = ", dxdv.x, dxdv.y, dxdv.z); });
      }
      const V w0 = W(k, j);
      const V loop =
          cross(ne - se, 0.5f * (w0 + W(k + 1, j))) + cross(nw - ne, 0.5f * (w0 + W(k, j + 1))) +
          cross(sw - nw, 0.5f * (w0 + W(k - 1, j))) + cross(se - sw, 0.5f * (w0 + W(k, j - 1)));
      float* m = mterm + 3 * ((k0 + k - 1) + int64_t{nu} * (j0 + j - 1));
      m[0] = loop.x / J;
      m[1] = loop.y / J;
      m[2] = loop.z / J;
    }
}

void MJTERM_KAPPA(int32_t unit, rt::FArray<float, 2>& mterm, const MtermInputs& in) {
  int64_t total = 0;
  for (int32_t s = 1; s <= in.nsheet; ++s) total += int64_t{(*in.NP1)(s)} * (*in.NP2)(s);
  std::fill(mterm.data(), mterm.data() + 3 * total, 0.0f);
  std::vector<float> wrel;
  int64_t g0 = 0;
  for (int32_t s = 1; s <= in.nsheet; ++s) {
    const int32_t nu = (*in.NP1)(s), nv = (*in.NP2)(s);
    const int64_t n = int64_t{nu} * nv;
    if ((*in.KP)(s) == 2) {
      wrel.assign(3 * n, 0.0f);
      for (int64_t i = 0; i < n; ++i) {
        const int64_t g = g0 + i + 1;
        wrel[3 * i] = (*in.Ux)(g) - (*in.u)(g);
        wrel[3 * i + 1] = (*in.Uy)(g) - (*in.v)(g);
        wrel[3 * i + 2] = -(*in.w)(g);
      }
      mjterm_kappa_sheet(unit, nu, nv, &(*in.xct)(1, g0 + 1), wrel.data(), &mterm(1, g0 + 1), 1,
                         in.isym);
      std::vector<float>().swap(wrel);  // one sheet's flow at a time
    }
    g0 += n;
  }
}

}  // namespace tavik::geometry
