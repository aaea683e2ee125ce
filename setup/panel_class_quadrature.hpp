#pragma once
// Distance-class quadrature over a bilinear panel (BilinearPanelMap): the
// fixed Gauss rules that integrate one source panel for every field point
// that is not very close to it, and the composite rule for the panel's own
// centre. The kernel (what one quadrature point adds for one field point)
// and the summation order over field points are the caller's: the rules
// only enumerate quadrature points, so the influence equations and the base
// flow share them with their own kernels.
//
// Classification of a field point F against a panel of size H (the largest
// of the two diagonals and the four sides):
//   S = the smallest distance from F to the nine sample points x(0, 0),
//       x(0, +-0.6), x(+-0.6, 0), x(+-0.7, +-0.7) (twist factor +-0.49);
//   class 0 (near)  S < 0.1 H   the caller's adaptive cubature
//   class 1         S < 0.2 H   4 x 4 Gauss on 8 x 8 sub-squares (1024 points)
//   class 2         S < 0.6 H   4 x 4 Gauss on 4 x 4 sub-squares (256)
//   class 3         S < 2 H     4 x 4 Gauss on 2 x 2 sub-squares (64)
//   class 4         otherwise   4 x 4 Gauss on the whole square (16)
// Every comparison is strict, so a point exactly at a threshold takes the
// farther class. 0.1, 0.2, 0.6, 0.7 and 0.49 are the single-precision values
// of those decimals.
//
// A quadrature point hands the visitor its parameters (s, t), the rule
// factor W (Gauss weights times the Jacobian of the rule's own map, so the
// factors of one rule sum to 4, the area of the parameter square), the
// surface point x, the area vector n (length |n| = the surface Jacobian),
// its length and W |n|, the weight of the point on the surface. Points with
// |n| below 1e-8 (a collapsed panel) are not handed out.
//
// Order of the points: sub-squares with lower-left corners
// (s0, t0) = (-1 + 2h a, -1 + 2h b), a = 0 .. m-1 fastest, h = 1/m; in each,
// Gauss node i (outer) gives t = t0 + h + h xi_i and node j (inner)
// s = s0 + h + h xi_j, W = w_i w_j h^2.
//
// The self rule for a field point at the centre X0 (512 points): twelve
// sub-squares of side 0.5 round [-0.5, 0.5]^2, twelve of side 0.25 round
// [-0.25, 0.25]^2 (the orders below), then eight triangles with their apex
// at the centre, each the collapsed (Duffy) image of the square,
// s = (1 + xi_i)(a1 + xi_j a2), t = (1 + xi_i)(c1 + xi_j c2),
// W = w_i w_j (1 + xi_i)(c1 a2 - a1 c2) = w_i w_j (1 + xi_i)/128, whose
// Jacobian cancels the 1/r singularity at the apex.
//
// Everything is a function of its arguments: re-entrant and thread-safe.

#include <array>
#include <cmath>
#include <cstdint>

#include "setup/bilinear_panel.hpp"

namespace tavik::setup {

// Single-precision class and sample factors widened to double.
inline constexpr double class_factor_near = static_cast<double>(0.1f);
inline constexpr double class_factor_1 = static_cast<double>(0.2f);
inline constexpr double class_factor_2 = static_cast<double>(0.6f);
inline constexpr double class_factor_3 = 2.0;
// |n| below which a quadrature point adds nothing (1e-8 in single precision).
inline constexpr double degenerate_normal = static_cast<double>(1e-8f);
// Sub-squares per side of the rule of class 1 .. 4.
inline constexpr int class_subdivisions[5] = {0, 8, 4, 2, 1};

// Panel size H from the corners (panel-model order) and the four side
// lengths as stored.
double panel_size(const Vec3d& c1, const Vec3d& c2, const Vec3d& c3, const Vec3d& c4,
                  const float side[4]);

// The nine sample points of the classification.
std::array<Vec3d, 9> panel_sample_points(const BilinearPanelMap& m);

// S: the smallest distance from F to the sample points.
double sample_distance(const std::array<Vec3d, 9>& samples, const Vec3d& F);

// Class 0 .. 4 of a point at sample distance S from a panel of size H.
inline int distance_class(double S, double H) {
  if (S < class_factor_near * H) return 0;
  if (S < class_factor_1 * H) return 1;
  if (S < class_factor_2 * H) return 2;
  if (S < class_factor_3 * H) return 3;
  return 4;
}

struct PanelQuadraturePoint {
  double s, t;    // parameters in [-1, 1]
  double W;       // rule factor
  Vec3d x;        // surface point
  Vec3d n;        // area vector x_s x x_t
  double jac;     // |n|
  double weight;  // W |n|
};

namespace panel_quadrature_detail {

inline constexpr double gauss4_t[4] = {-0.8611363115940526, -0.33998104358485626,
                                       0.33998104358485626, 0.8611363115940526};
inline constexpr double gauss4_w[4] = {0.34785484513745385, 0.6521451548625461, 0.6521451548625461,
                                       0.34785484513745385};

template <class Visit>
inline void visit_point(const BilinearPanelMap& m, double s, double t, double W, Visit& visit) {
  PanelQuadraturePoint q;
  q.s = s;
  q.t = t;
  q.W = W;
  q.n = m.normal(s, t);
  q.jac = geometry::norm(q.n);
  if (q.jac < degenerate_normal) return;
  q.x = m.point(s, t);
  q.weight = W * q.jac;
  visit(q);
}

// 4 x 4 Gauss points of the square with lower-left corner (s0, t0) and
// half-side h.
template <class Visit>
inline void square_points(const BilinearPanelMap& m, double s0, double t0, double h, Visit& visit) {
  for (int i = 0; i < 4; ++i) {
    const double t = t0 + h + h * gauss4_t[i];
    for (int j = 0; j < 4; ++j) {
      const double s = s0 + h + h * gauss4_t[j];
      visit_point(m, s, t, gauss4_w[i] * gauss4_w[j] * (h * h), visit);
    }
  }
}

// Lower-left corners of the two rings of the self rule.
inline constexpr double ring1[12][2] = {{-1, -1},   {-0.5, -1},  {0, -1},  {0.5, -1},
                                        {-1, -0.5}, {0.5, -0.5}, {-1, 0},  {0.5, 0},
                                        {-1, 0.5},  {-0.5, 0.5}, {0, 0.5}, {0.5, 0.5}};
inline constexpr double ring2[12][2] = {{-0.5, -0.5},  {-0.25, -0.5}, {0, -0.5}, {0.25, -0.5},
                                        {-0.5, -0.25}, {0.25, -0.25}, {-0.5, 0}, {0.25, 0},
                                        {-0.5, 0.25},  {-0.25, 0.25}, {0, 0.25}, {0.25, 0.25}};
// Triangles (a1, a2, c1, c2), clockwise from the top.
inline constexpr double triangles[8][4] = {
    {0.0625, 0.0625, 0.125, 0},   {0.125, 0, 0.0625, -0.0625},   {0.125, 0, -0.0625, -0.0625},
    {0.0625, -0.0625, -0.125, 0}, {-0.0625, -0.0625, -0.125, 0}, {-0.125, 0, -0.0625, 0.0625},
    {-0.125, 0, 0.0625, 0.0625},  {-0.0625, 0.0625, 0.125, 0}};

}  // namespace panel_quadrature_detail

// The points of the rule on m x m sub-squares (m = 1, 2, 4, 8).
template <class Visit>
void for_each_subsquare_point(const BilinearPanelMap& map, int m, Visit&& visit) {
  const double h = 1.0 / m;
  for (int b = 0; b < m; ++b)
    for (int a = 0; a < m; ++a)
      panel_quadrature_detail::square_points(map, -1.0 + 2.0 * h * a, -1.0 + 2.0 * h * b, h, visit);
}

// The points of the rule of class 1 .. 4.
template <class Visit>
void for_each_class_point(const BilinearPanelMap& map, int cls, Visit&& visit) {
  for_each_subsquare_point(map, class_subdivisions[cls], visit);
}

// The 512 points of the self rule.
template <class Visit>
void for_each_self_point(const BilinearPanelMap& map, Visit&& visit) {
  using namespace panel_quadrature_detail;
  for (const auto& c : ring1) square_points(map, c[0], c[1], 0.25, visit);
  for (const auto& c : ring2) square_points(map, c[0], c[1], 0.125, visit);
  for (const auto& tr : triangles) {
    const double a1 = tr[0], a2 = tr[1], c1 = tr[2], c2 = tr[3];
    for (int i = 0; i < 4; ++i) {
      const double u = 1.0 + gauss4_t[i];
      for (int j = 0; j < 4; ++j) {
        const double v = gauss4_t[j];
        visit_point(map, u * (a1 + v * a2), u * (c1 + v * c2),
                    gauss4_w[i] * gauss4_w[j] * u * (c1 * a2 - a1 * c2), visit);
      }
    }
  }
}

}  // namespace tavik::setup
