/*
 * Reduces a panel to a size H and nine sample points, and a field point to its distance S from
 * them, the two numbers distance_class compares. H and the samples depend on the panel alone and
 * serve any number of field points; only S has to be formed anew for each.
 */
#include "setup/panel_class_quadrature.hpp"

#include <algorithm>

namespace tavik::setup {

double panel_size(const Vec3d& c1, const Vec3d& c2, const Vec3d& c3, const Vec3d& c4,
                  const float side[4]) {
  double H = std::max(geometry::norm(c1 - c3), geometry::norm(c2 - c4));
  for (int k = 0; k < 4; ++k) H = std::max(H, static_cast<double>(side[k]));
  return H;
}

std::array<Vec3d, 9> panel_sample_points(const BilinearPanelMap& m) {
  constexpr double f6 = static_cast<double>(0.6f), f7 = static_cast<double>(0.7f),
                   f49 = static_cast<double>(0.49f);
  // s, t and the twist factor (the product s t in single precision).
  constexpr double st[9][3] = {{0, 0, 0},       {0, f6, 0},      {0, -f6, 0},
                               {f6, 0, 0},      {-f6, 0, 0},     {f7, f7, f49},
                               {-f7, f7, -f49}, {f7, -f7, -f49}, {-f7, -f7, f49}};
  std::array<Vec3d, 9> p;
  for (int k = 0; k < 9; ++k)
    p[static_cast<size_t>(k)] = m.X0 + st[k][0] * m.XS + st[k][1] * m.XT + st[k][2] * m.XST;
  return p;
}

double sample_distance(const std::array<Vec3d, 9>& samples, const Vec3d& F) {
  double d2 = geometry::dot(F - samples[0], F - samples[0]);
  // Squared distances are compared, so one square root at the end is enough for all nine points.
  for (size_t k = 1; k < 9; ++k) d2 = std::min(d2, geometry::dot(F - samples[k], F - samples[k]));
  return std::sqrt(d2);
}

}  // namespace tavik::setup
