/*
 * Builds a bilinear panel map from four corners and integrates source and normal-dipole kernels
 * over it for a constant or spline density. The public integral functions start an error flag at 0
 * and call either the regular or the split routine, which hands an integrand object and the far
 * test to the cubature chosen by sel. The split path treats the middle of the panel through
 * collapsed triangles so that a field point at X0 can be integrated. The flag is only ever set to
 * -1 on the way, so a failure among several cubatures survives to the return value.
 */
#include "setup/bilinear_panel.hpp"

#include <cmath>

#include "setup/cubature.hpp"

namespace tavik::setup {
namespace {

// b1, b2, b3 of the spline basis at u in [-1, 1].
inline void spline_factors(double u, double b[3]) {
  // The three factors sum to 8 for any u, since the u^2 terms cancel; at u = 0 they are 1, 6 and
  // 1. This is what makes the nine products sum to 64.
  b[0] = (1.0 - u) * (1.0 - u);
  b[1] = 6.0 - 2.0 * u * u;
  b[2] = (1.0 + u) * (1.0 + u);
}

// The near-field integrand of one density at one field point, on the
// half-scale square.
struct PanelIntegrand {
  const BilinearPanelMap* m;
  Vec3d xf;
  int basis;
  bool dipole;

  double operator()(double a, double c) const {
    const Vec3d x = m->half_point(a, c);
    const Vec3d n = m->half_normal(a, c);
    const Vec3d r = xf - x;
    const double r2 = geometry::dot(r, r);
    // The basis is defined on [-1, 1], so the half-scale parameters are doubled.
    const double N = basis == 0 ? 1.0 : panel_basis(basis, 2.0 * a, 2.0 * c);
    // n is the area vector, not a unit normal, so its length already supplies the surface element
    // in both kernels.
    if (dipole) return N * geometry::dot(r, n) / (r2 * std::sqrt(r2));
    return N * std::sqrt(geometry::dot(n, n) / r2);
  }
};

// The centre rectangle [-hA, hA] x [-hC, hC] through four triangles meeting
// at the origin, each mapped from the square so that the Jacobian vanishes
// at the apex; its integral over [-1/2, 1/2]^2 is that of F over the
// rectangle.
struct CentreIntegrand {
  PanelIntegrand F;
  double hA, hC;

  double operator()(double p, double q) const {
    // s runs over [0, 1] for the right and upper triangles and u over [-1, 0] for the left and
    // lower ones, so both reach 0 at the apex.
    const double s = p + 0.5, u = p - 0.5;
    const double right = F(hA * s, 2.0 * hC * s * q);
    const double upper = F(2.0 * hA * s * q, hC * s);
    const double left = F(hA * u, 2.0 * hC * u * q);
    const double lower = F(2.0 * hA * u * q, hC * u);
    // Each triangle's Jacobian has size 2 hA hC s or 2 hA hC |u|; u is negative, hence the minus
    // sign. With F = 1 and hA = hC = 0.5 the integral is 0.5 * (1 + 1) = 1, the area of the
    // square. For a field point at X0 the kernels grow like 1/s, which this factor cancels.
    return 2.0 * hA * hC * (s * (right + upper) - u * (left + lower));
  }
};

struct FarTest {
  const BilinearPanelMap* m;
  Vec3d xf;
  template <class F>
  bool operator()(const F&, double aa, double ab, double ca, double cb) const {
    return panel_far_test(*m, xf, aa, ab, ca, cb);
  }
};

// One cubature; a failure or a non-finite value marks ier.
template <class F>
double integrate(int sel, const F& f, const FarTest& test, double xa, double xb, double ya,
                 double yb, int& ier) {
  // A local code keeps a later success from overwriting a failure already recorded in ier.
  int e = 0;
  const double v = cubature_by_selector(sel, f, test, xa, xb, ya, yb, e);
  if (e != 0 || !std::isfinite(v)) ier = -1;
  return v;
}

// The split integration of one density: source and dipole over the end
// strips and the centre, in the order strip 1, centre, strip 2.
void split_integrals(int sel, const BilinearPanelMap& m, const Vec3d& xf, int basis, double& src,
                     double& dip, int& ier) {
  // LA and LC are the panel's lengths through its centre along s and t.
  const double LA = 2.0 * geometry::norm(m.XS), LC = 2.0 * geometry::norm(m.XT);
  const FarTest test{&m, xf};
  const PanelIntegrand fs{&m, xf, basis, false}, fd{&m, xf, basis, true};
  double hA = 0.5, hC = 0.5;
  bool cut_a = false, cut_c = false;
  if (LA > 3.0 * LC) {
    // The centre is cut so that its two lengths match. With LA = 8 and LC = 2, hA = 0.125, so the
    // centre spans 8 * 0.25 = 2 and the strips cover the rest up to 0.5 on each side. A ratio of
    // exactly 3 is not cut.
    hA = 0.5 * LC / LA;
    cut_a = true;
  } else if (LC > 3.0 * LA) {
    hC = 0.5 * LA / LC;
    cut_c = true;
  }
  const CentreIntegrand cs{fs, hA, hC}, cd{fd, hA, hC};
  // Without a cut hA = hC = 0.5, so the four triangles cover the whole panel.
  if (!cut_a && !cut_c) {
    src = integrate(sel, cs, test, -0.5, 0.5, -0.5, 0.5, ier);
    dip = integrate(sel, cd, test, -0.5, 0.5, -0.5, 0.5, ier);
    return;
  }
  // The first strip, the centre, the last strip.
  double xa1, xb1, ya1, yb1, xa2, xb2, ya2, yb2;
  if (cut_a) {
    xa1 = -0.5, xb1 = -hA, ya1 = -0.5, yb1 = 0.5;
    xa2 = hA, xb2 = 0.5, ya2 = -0.5, yb2 = 0.5;
  } else {
    xa1 = -0.5, xb1 = 0.5, ya1 = -0.5, yb1 = -hC;
    xa2 = -0.5, xb2 = 0.5, ya2 = hC, yb2 = 0.5;
  }
  // The first strip assigns and the later parts add, so src and dip need no initial value from the
  // caller.
  src = integrate(sel, fs, test, xa1, xb1, ya1, yb1, ier);
  dip = integrate(sel, fd, test, xa1, xb1, ya1, yb1, ier);
  // The centre is integrated over the full unit square even after a cut, because CentreIntegrand
  // scales by hA and hC itself.
  src += integrate(sel, cs, test, -0.5, 0.5, -0.5, 0.5, ier);
  dip += integrate(sel, cd, test, -0.5, 0.5, -0.5, 0.5, ier);
  src += integrate(sel, fs, test, xa2, xb2, ya2, yb2, ier);
  dip += integrate(sel, fd, test, xa2, xb2, ya2, yb2, ier);
}

void regular_integrals(int sel, const BilinearPanelMap& m, const Vec3d& xf, int basis, double& src,
                       double& dip, int& ier) {
  const FarTest test{&m, xf};
  src = integrate(sel, PanelIntegrand{&m, xf, basis, false}, test, -0.5, 0.5, -0.5, 0.5, ier);
  dip = integrate(sel, PanelIntegrand{&m, xf, basis, true}, test, -0.5, 0.5, -0.5, 0.5, ier);
}

}  // namespace

BilinearPanelMap panel_map_from_corners(const Vec3d& c1, const Vec3d& c2, const Vec3d& c3,
                                        const Vec3d& c4) {
  BilinearPanelMap m;
  m.X0 = 0.25 * (c1 + c2 + c3 + c4);
  m.XS = 0.25 * ((c1 + c2) - (c3 + c4));
  m.XT = 0.25 * ((c1 - c2) - (c3 - c4));
  // The twist vanishes for a parallelogram, where c1 - c2 equals c4 - c3; the map is then linear
  // and its area vector constant.
  m.XST = 0.25 * ((c1 - c2) + (c3 - c4));
  return m;
}

double panel_basis(int k, double s, double t) {
  if (k == 0) return 1.0;
  if (k < 1 || k > 9) return 0.0;
  double bs[3], bt[3];
  spline_factors(s, bs);
  spline_factors(t, bt);
  // For k = 6 the indices are 5 % 3 = 2 and 5 / 3 = 1, giving b3(s) b2(t).
  return bs[(k - 1) % 3] * bt[(k - 1) / 3];
}

std::array<double, 9> panel_basis_all(double s, double t) {
  double bs[3], bt[3];
  spline_factors(s, bs);
  spline_factors(t, bt);
  std::array<double, 9> b;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) b[static_cast<size_t>(i + 3 * j)] = bs[i] * bt[j];
  return b;
}

bool panel_far_test(const BilinearPanelMap& m, const Vec3d& xf, double aa, double ab, double ca,
                    double cb) {
  const Vec3d d1 = m.half_point(aa, ca) - m.half_point(ab, cb);
  const Vec3d d2 = m.half_point(ab, ca) - m.half_point(aa, cb);
  const Vec3d r = xf - m.X0;
  const double dmax = std::max(geometry::dot(d1, d1), geometry::dot(d2, d2));
  // Squares are compared to avoid roots, 16 being 4 squared: at distance 8 a longest diagonal of
  // 1.9 passes (57.76 < 64) and one of 2 does not. The distance is taken to the centre of the
  // whole panel, so it stays fixed while subdivision shrinks the diagonals.
  return 16.0 * dmax < geometry::dot(r, r);
}

int panel_src_dip_const(int sel, const BilinearPanelMap& m, const Vec3d& xf, double& src,
                        double& dip) {
  int ier = 0;
  regular_integrals(sel, m, xf, 0, src, dip, ier);
  return ier;
}

int panel_src_dip_spline(int sel, const BilinearPanelMap& m, const Vec3d& xf,
                         std::array<double, 9>& src, std::array<double, 9>& dip) {
  int ier = 0;
  // The nine densities are integrated one by one, source and dipole separately, which makes 18
  // cubatures. A return of -1 does not tell which of them failed.
  for (int k = 1; k <= 9; ++k)
    regular_integrals(sel, m, xf, k, src[static_cast<size_t>(k - 1)],
                      dip[static_cast<size_t>(k - 1)], ier);
  return ier;
}

int panel_src_dip_const_split(int sel, const BilinearPanelMap& m, const Vec3d& xf, double& src,
                              double& dip) {
  int ier = 0;
  split_integrals(sel, m, xf, 0, src, dip, ier);
  return ier;
}

int panel_src_dip_spline_split(int sel, const BilinearPanelMap& m, const Vec3d& xf,
                               std::array<double, 9>& src, std::array<double, 9>& dip) {
  int ier = 0;
  for (int k = 1; k <= 9; ++k)
    split_integrals(sel, m, xf, k, src[static_cast<size_t>(k - 1)], dip[static_cast<size_t>(k - 1)],
                    ier);
  return ier;
}

}  // namespace tavik::setup
