#pragma once
// The bilinear (twisted) panel through four corner points, and the Rankine
// source and normal-dipole integrals over it by cubature.
//
// One map serves every panel integral of the set-up program:
//
//   x(s, t) = X0 + s XS + t XT + s t XST,   s, t in [-1, 1],
//
// with x(1, 1) = c1, x(1, -1) = c2, x(-1, -1) = c3, x(-1, 1) = c4, c1 .. c4
// the panel's corners in the panel model's order (pcorner corners 1 .. 4):
//   X0  = (c1 + c2 + c3 + c4)/4   centre          (the base flow's c0)
//   XS  = (c1 + c2 - c3 - c4)/4   half-vector in s (M)
//   XT  = (c1 - c2 - c3 + c4)/4   half-vector in t (V)
//   XST = (c1 - c2 + c3 - c4)/4   twist            (T)
// Area vector n(s, t) = x_s x x_t = (XS + t XST) x (XT + s XST); |n| ds dt
// is the surface element, its sense follows the corner order alone.
//
// The cubature integrands work on the half-scale parameters a = s/2,
// c = t/2 in [-1/2, 1/2] (half_point, half_normal): x(a, c) = X0 + a (2 XS)
// + c (2 XT) + a c (4 XST), area vector 4 n(2a, 2c). That is the map of the
// corners passed as (c3, c2, c1, c4) = x(-1/2, -1/2), x(1/2, -1/2),
// x(1/2, 1/2), x(-1/2, 1/2).
//
// The nine bi-quadratic B-spline basis functions of a panel, 64 times the
// normalised products (they sum to 64 everywhere on the panel), basis k =
// i + 3 (j - 1), the first factor along s: B_k(s, t) = b_i(s) b_j(t) with
// b1(u) = (1 - u)^2, b2(u) = 6 - 2 u^2, b3(u) = (1 + u)^2. k = 0 is the
// constant density 1. The order is that of the coefficient stencil nbr9.
//
// Integrals carry no factor 4 pi: source = integral of B / |r| dS, dipole =
// integral of B (r . n^) / |r|^3 dS, r = xf - x the vector from the surface
// point to the field point, n^ the unit normal.
//
// Everything here is a value or a function of its arguments: any number of
// threads may integrate at once.

#include <array>
#include <cstdint>

#include "geometry/vec3.hpp"

namespace tavik::setup {

using Vec3d = geometry::Vec3<double>;

struct BilinearPanelMap {
  Vec3d X0, XS, XT, XST;

  Vec3d point(double s, double t) const {
    return {X0.x + s * XS.x + t * XT.x + (s * t) * XST.x,
            X0.y + s * XS.y + t * XT.y + (s * t) * XST.y,
            X0.z + s * XS.z + t * XT.z + (s * t) * XST.z};
  }
  Vec3d normal(double s, double t) const {
    const Vec3d xs{XS.x + t * XST.x, XS.y + t * XST.y, XS.z + t * XST.z};
    const Vec3d xt{XT.x + s * XST.x, XT.y + s * XST.y, XT.z + s * XST.z};
    return geometry::cross(xs, xt);
  }
  // The half-scale parameters a, c in [-1/2, 1/2].
  Vec3d half_point(double a, double c) const { return point(2.0 * a, 2.0 * c); }
  Vec3d half_normal(double a, double c) const { return 4.0 * normal(2.0 * a, 2.0 * c); }
};

// The map through the corners c1 .. c4 (x(1, 1) = c1, x(1, -1) = c2,
// x(-1, -1) = c3, x(-1, 1) = c4).
BilinearPanelMap panel_map_from_corners(const Vec3d& c1, const Vec3d& c2, const Vec3d& c3,
                                        const Vec3d& c4);

// Basis function k (0: constant 1; 1 .. 9 the splines; other k: 0) at
// (s, t) in [-1, 1]^2.
double panel_basis(int k, double s, double t);
// All nine spline values at (s, t).
std::array<double, 9> panel_basis_all(double s, double t);

// The acceptance test of the subdivision cubature for the half-scale
// rectangle [aa, ab] x [ca, cb]: true when both diagonals of its image are
// shorter than a quarter of the distance from xf to the panel centre X0. Never
// true for a field point at the centre.
bool panel_far_test(const BilinearPanelMap& m, const Vec3d& xf, double aa, double ab, double ca,
                    double cb);

// ---- source and dipole integrals by cubature ---------------------------------
// sel chooses the cubature: 1 Romberg, 2 subdivision with panel_far_test and
// the 4 x 4 Gauss rule, 3 the adaptive 4 x 4 / 5 x 5 Gauss pair, tolerance
// 1e-4; any other sel gives zeros and 0. Each returns ier: 0, or -1 when a
// cubature failed or gave a non-finite value. Every output is computed even
// after a failure (each holds its own best estimate).

// Constant density at xf.
int panel_src_dip_const(int sel, const BilinearPanelMap& m, const Vec3d& xf, double& src,
                        double& dip);
// The nine spline densities at xf (basis 1 .. 9 at index 0 .. 8).
int panel_src_dip_spline(int sel, const BilinearPanelMap& m, const Vec3d& xf,
                         std::array<double, 9>& src, std::array<double, 9>& dip);
// The same for a field point at the panel centre X0 (or any point: for other
// points it is an ordinary regular integration): the centre rectangle is
// integrated through four collapsed triangles meeting at X0, which cancel
// the 1/r singularity; a panel more than three times longer one way than the
// other is cut into a roughly square centre and two end strips first.
int panel_src_dip_const_split(int sel, const BilinearPanelMap& m, const Vec3d& xf, double& src,
                              double& dip);
int panel_src_dip_spline_split(int sel, const BilinearPanelMap& m, const Vec3d& xf,
                               std::array<double, 9>& src, std::array<double, 9>& dip);

}  // namespace tavik::setup
