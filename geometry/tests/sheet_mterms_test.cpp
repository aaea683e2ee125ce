#include "geometry/sheet_mterms.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>

#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

constexpr float eps = std::numeric_limits<float>::epsilon();

using Field = std::function<std::array<double, 3>(double x, double y, double z)>;
using Surface = std::function<std::array<double, 3>(double s, double t)>;

// One kind-2 sheet of nu x nv positions over (s, t) in [0, 1]^2 with the
// relative flow W given as a field: u = v = w = 0, (Ux, Uy, 0) = W; the
// third component enters as -w, so w = -Wz. The panels' corners lie on the
// surface half a step on either side of their positions.
struct OneSheet {
  int32_t nu, nv;
  rt::FArray<int32_t, 1> KP{1}, NP1{1}, NP2{1};
  rt::FArray<float, 2> xct, corners, mterm, own_rotation;
  rt::FArray<float, 1> u, v, w, Ux, Uy;
  OneSheet(int32_t nu_, int32_t nv_, const Surface& at, const Field& W, int32_t kind = 2)
      : nu(nu_), nv(nv_) {
    KP(1) = kind, NP1(1) = nu, NP2(1) = nv;
    const int64_t n = int64_t{nu} * nv;
    xct.allocate(3, n), corners.allocate(12, n), mterm.allocate(3, n), own_rotation.allocate(3, n);
    for (auto* a : {&u, &v, &w, &Ux, &Uy}) a->allocate(n);
    const double ds = 1.0 / (nu - 1), dt = 1.0 / (nv - 1);
    for (int32_t j = 1; j <= nv; ++j)
      for (int32_t k = 1; k <= nu; ++k) {
        const int64_t g = (j - 1) * int64_t{nu} + k;
        const double s = (k - 1) * ds, t = (j - 1) * dt;
        const auto p = at(s, t);
        for (int d = 0; d < 3; ++d) xct(d + 1, g) = static_cast<float>(p[d]);
        const double cs[4] = {0.5, 0.5, -0.5, -0.5}, ct[4] = {0.5, -0.5, -0.5, 0.5};
        for (int c = 0; c < 4; ++c) {
          const auto q = at(s + cs[c] * ds, t + ct[c] * dt);
          for (int d = 0; d < 3; ++d) corners(4 * d + c + 1, g) = static_cast<float>(q[d]);
        }
        const auto f = W(p[0], p[1], p[2]);
        Ux(g) = float(f[0]), Uy(g) = float(f[1]), w(g) = float(-f[2]);
      }
  }
  int32_t isym = 0;
  MtermInputs inputs() const {
    return {1, &KP, &NP1, &NP2, &xct, corners.data(), &u, &v, &w, &Ux, &Uy, isym};
  }
  void run() { MJTERM_KAPPA(6, mterm, inputs(), &own_rotation); }
  float m(int c, int32_t k, int32_t j) const { return mterm(c, (j - 1) * int64_t{nu} + k); }
  // The rotations' m-terms n x W + own part + x x m of position g, n the
  // panel's unit normal from its corners' diagonals.
  std::array<double, 3> rotation(int64_t g) const {
    auto c = [&](int i) {
      return std::array<double, 3>{corners(i + 1, g), corners(4 + i + 1, g), corners(8 + i + 1, g)};
    };
    const auto a = c(0), b = c(1), s3 = c(2), d = c(3);
    const double d1[3] = {a[0] - s3[0], a[1] - s3[1], a[2] - s3[2]},
                 d2[3] = {d[0] - b[0], d[1] - b[1], d[2] - b[2]};
    double n[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                   d1[0] * d2[1] - d1[1] * d2[0]};
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double& x : n) x /= len;
    const double W[3] = {Ux(g), Uy(g), -w(g)}, x[3] = {xct(1, g), xct(2, g), xct(3, g)},
                 m[3] = {mterm(1, g), mterm(2, g), mterm(3, g)};
    std::array<double, 3> r{};
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3, k = (i + 2) % 3;
      r[i] = n[j] * W[k] - n[k] * W[j] + own_rotation(i + 1, g) + x[j] * m[k] - x[k] * m[j];
    }
    return r;
  }
};

Surface flat(int32_t nu, int32_t nv) {
  return [=](double s, double t) { return std::array<double, 3>{s * (nu - 1), t * (nv - 1), 0}; };
}

// The flat sheet x = (u, v, 0): a uniform W gives 0; W = (a x, 0, 0) gives
// (0, 0, -a) on every panel (this W is not divergence-free, so m is not
// (n . grad) W), on the edge rows too (the sheet's edges are extrapolated
// linearly, exact for a linear W); the ghost ring stays 0.
TEST(Mterms, FlatSheetAnalyticCases) {
  const float a = 0.75f;
  OneSheet uniform(8, 7, flat(8, 7), [](double, double, double) {
    return std::array<double, 3>{1.5, -0.5, 0.25};
  });
  uniform.run();
  OneSheet linear(8, 7, flat(8, 7), [=](double x, double, double) {
    return std::array<double, 3>{a * x, 0, 0};
  });
  linear.run();
  for (int32_t j = 2; j <= 6; ++j)
    for (int32_t k = 2; k <= 7; ++k) {
      SCOPED_TRACE(::testing::Message() << k << ", " << j);
      for (int c = 1; c <= 3; ++c) EXPECT_NEAR(uniform.m(c, k, j), 0.0f, 4 * eps);
      EXPECT_NEAR(linear.m(1, k, j), 0.0f, 16 * eps);
      EXPECT_NEAR(linear.m(3, k, j), -a, 16 * eps);
    }
  EXPECT_EQ(linear.m(3, 1, 1), 0.0f);
  EXPECT_EQ(linear.m(3, 8, 4), 0.0f);
}

// Sphere of radius 1 in a uniform stream along x: the double-body
// disturbance phi = x / (2 r^3) gives W = U - grad phi, curl- and
// divergence-free, so m = (n . grad) W = -Hess(phi) n exactly. The
// differences are second order: halving the spacing divides the error at a
// fixed point by 4 (observed order 2 +- 0.2).
TEST(Mterms, SphereDoubleBodyFlowSecondOrder) {
  const Field W = [](double x, double y, double z) {
    const double r2 = x * x + y * y + z * z, r = std::sqrt(r2), r5 = r2 * r2 * r;
    // grad (x / (2 r^3)) = (1/2) (e_x / r^3 - 3 x (x, y, z) / r^5)
    return std::array<double, 3>{1.0 - 0.5 * (1.0 / (r2 * r) - 3 * x * x / r5),
                                 -0.5 * (-3 * x * y / r5), -0.5 * (-3 * x * z / r5)};
  };
  const double th0 = 1.1, ph0 = 0.6, span = 0.6;  // patch around (theta0, phi0)
  const Surface patch = [=](double s, double t) {
    const double th = th0 + span * (s - 0.5), ph = ph0 + span * (t - 0.5);
    return std::array<double, 3>{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph),
                                 std::cos(th)};
  };
  // The exact value at the patch centre.
  const auto p = patch(0.5, 0.5);
  const double x = p[0], y = p[1], z = p[2];
  // Hess(x / (2 r^3)) at r = 1: (1/2)(-3 (d_i1 x_j + d_j1 x_i + d_ij x) + 15 x x_i x_j).
  double exact[3] = {0, 0, 0};
  const double xs[3] = {x, y, z}, n[3] = {x, y, z};  // the sheet's normal points outward here
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double H = 0.5 * (-3 * ((i == 0) * xs[j] + (j == 0) * xs[i] + (i == j) * x) +
                              15 * x * xs[i] * xs[j]);
      exact[i] -= H * n[j];
    }
  double err[3];
  const int32_t sizes[3] = {9, 17, 33};
  for (int r = 0; r < 3; ++r) {
    OneSheet sh(sizes[r], sizes[r], patch, W);
    sh.run();
    const int32_t c = (sizes[r] + 1) / 2;
    // The parameterisation's normal d/ds x d/dt: outward or inward.
    const double sign = sh.m(1, c, c) * exact[0] >= 0 ? 1 : -1;
    err[r] = 0;
    for (int d = 0; d < 3; ++d)
      err[r] = std::max(err[r], std::fabs(sign * sh.m(d + 1, c, c) - exact[d]));
  }
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(::testing::Message()
                 << sizes[r] << " points: error " << err[r] << ", then " << err[r + 1] << "; exact "
                 << exact[0] << " " << exact[1] << " " << exact[2]);
    EXPECT_NEAR(std::log2(err[r] / err[r + 1]), 2.0, 0.2);
  }
}

// The starboard half of the unit sphere centred on the waterline, meshed like
// a hull (first direction stern to bow, second keel to waterline, the
// collocation points on the sphere), in the double-body stream: W = 1.5 (e_x
// - (e_x . e) e) is tangent, curl- and divergence-free, m = Hess(x / (2 r^3))
// n. The keel and the waterline edges lie in the planes y = 0 and z = 0 of
// the mirrored flow: with the mirror images beyond them the edge rows are as
// accurate as the inner ones, so the largest error over every panel away
// from the grid's poles (|e_x| < 0.9) falls at second order (observed order
// 2 +- 0.3 over 16, 32 and 64 panels along the length). The sphere rotated
// about its centre leaves the flow round it unchanged, so the rotations'
// m-terms n x W + r x m vanish: those of the panels' loops of r x (dl x W)
// fall at second order too (the largest 2.1e-2, 5.4e-3, 1.5e-3 of |W| 1.5;
// with n x W at the collocation point and no loop of its own 3.5e-2, 9.0e-3,
// 2.3e-3).
TEST(Mterms, HalfSphereOnTheWaterlineSecondOrderToItsEdges) {
  double err[3], rot[3];
  const int32_t sizes[3] = {16, 32, 64};
  for (int r = 0; r < 3; ++r) {
    const int32_t nu = sizes[r] + 2, nv = sizes[r] / 2 + 2;
    const Surface quarter = [=](double s, double t) {
      // s, t over the whole numerical grid: the panel centres at half steps
      const double th = std::numbers::pi * ((nu - 1) * s - 0.5) / (nu - 2);
      const double ps = 0.5 * std::numbers::pi * ((nv - 1) * t - 0.5) / (nv - 2);
      return std::array<double, 3>{-std::cos(th), std::sin(th) * std::sin(ps),
                                   -std::sin(th) * std::cos(ps)};
    };
    const Field W = [](double x, double y, double z) {
      return std::array<double, 3>{1.5 * (1 - x * x), -1.5 * x * y, -1.5 * x * z};
    };
    OneSheet sh(nu, nv, quarter, W);
    sh.isym = 1;
    sh.run();
    err[r] = rot[r] = 0;
    for (int32_t j = 2; j < nv; ++j)
      for (int32_t k = 2; k < nu; ++k) {
        const int64_t g = (j - 1) * int64_t{nu} + k;
        const double e[3] = {sh.xct(1, g), sh.xct(2, g), sh.xct(3, g)};
        if (std::fabs(e[0]) >= 0.9) continue;
        for (const double c : sh.rotation(g)) rot[r] = std::max(rot[r], std::fabs(c));
        for (int i = 0; i < 3; ++i) {
          double exact = 0;  // the grid's normal points into the sphere
          for (int l = 0; l < 3; ++l)
            exact -= 0.5 *
                     (-3 * ((i == 0) * e[l] + (l == 0) * e[i] + (i == l) * e[0]) +
                      15 * e[0] * e[i] * e[l]) *
                     e[l];
          err[r] = std::max(err[r], std::fabs(sh.m(i + 1, k, j) - exact));
        }
      }
  }
  for (int r = 0; r < 2; ++r) {
    SCOPED_TRACE(::testing::Message()
                 << sizes[r] << " panels: error " << err[r] << ", then " << err[r + 1]
                 << "; rotations " << rot[r] << ", then " << rot[r + 1]);
    std::printf("%d panels: rotations' m-terms %g, then %g\n", sizes[r], rot[r], rot[r + 1]);
    EXPECT_NEAR(std::log2(err[r] / err[r + 1]) / std::log2(double(sizes[r + 1]) / sizes[r]), 2.0,
                0.3);
    EXPECT_NEAR(std::log2(rot[r] / rot[r + 1]) / std::log2(double(sizes[r + 1]) / sizes[r]), 2.0,
                0.3);
  }
}

// The starboard half of the unit sphere centred on the waterline as in the
// test above, and the whole of it: the starboard sheet and its image in y = 0
// with the first direction reversed (the normals still into the sphere),
// which meet at the keel, stem and stern; W of the sphere in the stream a,
// m = Hess(a . x / (2 r^3)) n.
struct SphereHalves {
  int32_t nu, nv;
  rt::FArray<int32_t, 1> KP{2}, NP1{2}, NP2{2};
  rt::FArray<float, 2> xct, corners, mterm;
  rt::FArray<float, 1> u, v, w, Ux, Uy;
  std::array<double, 3> a;
  SphereHalves(int32_t panels, std::array<double, 3> stream)
      : nu(panels + 2), nv(panels / 2 + 2), a(stream) {
    const int64_t n = int64_t{nu} * nv;
    xct.allocate(3, 2 * n), corners.allocate(12, 2 * n), mterm.allocate(3, 2 * n);
    for (auto* f : {&u, &v, &w, &Ux, &Uy}) f->allocate(2 * n);
    for (int s = 1; s <= 2; ++s) {
      KP(s) = 2, NP1(s) = nu, NP2(s) = nv;
      // The point of sheet s at (fractional) position (kk, j) along the
      // starboard sheet's first direction.
      const auto point = [&](double kk, double j) {
        const double th = std::numbers::pi * (kk - 1.5) / (nu - 2);
        const double ps = 0.5 * std::numbers::pi * (j - 1.5) / (nv - 2);
        return std::array<double, 3>{-std::cos(th), (s == 1 ? 1 : -1) * std::sin(th) * std::sin(ps),
                                     -std::sin(th) * std::cos(ps)};
      };
      const double along = s == 1 ? 0.5 : -0.5;  // the image runs the other way
      for (int32_t j = 1; j <= nv; ++j)
        for (int32_t k = 1; k <= nu; ++k) {
          const int64_t g = (s - 1) * n + (j - 1) * int64_t{nu} + k;
          const int32_t kk = s == 1 ? k : nu + 1 - k;
          const auto e = point(kk, j);
          const double ae = a[0] * e[0] + a[1] * e[1] + a[2] * e[2];
          for (int d = 0; d < 3; ++d) xct(d + 1, g) = float(e[d]);
          const double ck[4] = {along, along, -along, -along}, cj[4] = {0.5, -0.5, -0.5, 0.5};
          for (int c = 0; c < 4; ++c) {
            const auto q = point(kk + ck[c], j + cj[c]);
            for (int d = 0; d < 3; ++d) corners(4 * d + c + 1, g) = float(q[d]);
          }
          Ux(g) = float(1.5 * (a[0] - ae * e[0])), Uy(g) = float(1.5 * (a[1] - ae * e[1]));
          w(g) = float(-1.5 * (a[2] - ae * e[2]));
        }
    }
  }
  void run(int32_t nsheet, int32_t isym) {
    MJTERM_KAPPA(6, mterm,
                 {nsheet, &KP, &NP1, &NP2, &xct, corners.data(), &u, &v, &w, &Ux, &Uy, isym});
  }
  // Largest error over the physical panels of sheet s away from the grid's
  // poles (|e_x| < 0.8: the skewed panels beside them converge later), and
  // over those of its row next to the seam (the keel row, j = 2).
  std::array<double, 2> error(int s) const {
    std::array<double, 2> err{};
    for (int32_t j = 2; j < nv; ++j)
      for (int32_t k = 2; k < nu; ++k) {
        const int64_t g = (s - 1) * int64_t{nu} * nv + (j - 1) * int64_t{nu} + k;
        const double e[3] = {xct(1, g), xct(2, g), xct(3, g)};
        if (std::fabs(e[0]) >= 0.8) continue;
        const double ae = a[0] * e[0] + a[1] * e[1] + a[2] * e[2];
        for (int i = 0; i < 3; ++i) {
          double exact = 0;  // the grid's normal points into the sphere
          for (int l = 0; l < 3; ++l)
            exact -= 0.5 *
                     (-3 * (a[i] * e[l] + a[l] * e[i] + (i == l) * ae) + 15 * ae * e[i] * e[l]) *
                     e[l];
          const double d = std::fabs(mterm(i + 1, g) - exact);
          err[0] = std::max(err[0], d);
          if (j == 2) err[1] = std::max(err[1], d);
        }
      }
    return err;
  }
};

// A whole hull's two sides meet at the keel line, stem and stern in y = 0.
// In the stream along x the whole sphere is the half body and its mirror
// image: the half body (mirror images beyond its centre-plane edges) and the
// whole one (the other side's rows across the seam) give the same m-terms to
// a few roundings of the largest (|m| <= 3). In a stream at 30 degrees to x
// in the waterplane the flow is not mirrored in y = 0, and the whole sphere's
// seam takes the flow as it is on the other side: the largest error of both
// sides, and that of the keel rows, fall at second order (order 2 +- 0.3
// over 16, 32 and 64 panels along the length). A uniform stream gives
// exactly 0.
TEST(Mterms, WholeHullSeamInTheCentrePlaneTakesTheOtherSide) {
  SphereHalves half(32, {1, 0, 0}), whole(32, {1, 0, 0});
  half.run(1, 1);
  whole.run(2, 0);
  const int64_t n = int64_t{half.nu} * half.nv;
  double largest = 0;
  for (int64_t g = 1; g <= n; ++g)
    for (int c = 1; c <= 3; ++c) {
      largest = std::max(largest, double(std::fabs(whole.mterm(c, g) - half.mterm(c, g))));
      // the port side is the starboard side's image, k reversed
      const int64_t j = (g - 1) / half.nu, k = (g - 1) % half.nu;
      const int64_t image = n + j * half.nu + (half.nu - 1 - k) + 1;
      const float mirrored = c == 2 ? -whole.mterm(c, g) : whole.mterm(c, g);
      largest = std::max(largest, double(std::fabs(whole.mterm(c, image) - mirrored)));
    }
  EXPECT_LE(largest, 8 * 3 * eps);

  // A uniform stream in the waterplane past the hull at a drift angle, no
  // base flow, gives exactly 0, on the curved sheets and across the seam.
  for (int64_t g = 1; g <= 2 * n; ++g) whole.Ux(g) = 0.3f, whole.Uy(g) = -0.1f, whole.w(g) = 0.0f;
  whole.run(2, 0);
  for (int64_t g = 1; g <= 2 * n; ++g)
    for (int c = 1; c <= 3; ++c) ASSERT_EQ(whole.mterm(c, g), 0.0f) << "position " << g;

  const double c30 = std::cos(std::numbers::pi / 6), s30 = std::sin(std::numbers::pi / 6);
  std::array<double, 3> side{}, keel{};
  const int32_t sizes[3] = {16, 32, 64};
  for (int r = 0; r < 3; ++r) {
    SphereHalves sphere(sizes[r], {c30, s30, 0});
    sphere.run(2, 0);
    for (int s = 1; s <= 2; ++s) {
      const auto e = sphere.error(s);
      side[r] = std::max(side[r], e[0]);
      keel[r] = std::max(keel[r], e[1]);
    }
  }
  for (const auto* e : {&side, &keel})
    for (int r = 0; r < 2; ++r) {
      SCOPED_TRACE(::testing::Message() << sizes[r] << " panels: error " << (*e)[r] << ", then "
                                        << (*e)[r + 1] << (e == &keel ? " (keel rows)" : ""));
      std::printf("%d panels: %s error %g, then %g\n", sizes[r], e == &keel ? "keel" : "side",
                  (*e)[r], (*e)[r + 1]);
      EXPECT_NEAR(std::log2((*e)[r] / (*e)[r + 1]) / std::log2(double(sizes[r + 1]) / sizes[r]),
                  2.0, 0.3);
    }
}

TEST(Mterms, StopsOnTooFewPanelsAndSingularSheet) {
  testing::TempWorkdir work("mterms");
  testing::CapturedUnit listing(6, "listing");
  const Field W = [](double, double, double) { return std::array<double, 3>{1, 0, 0}; };
  OneSheet small(5, 8, flat(5, 8), W);
  EXPECT_EQ(testing::stop_status([&] { small.run(); }), 2);
  // Both grid directions along x: dx/du x dx/dv vanishes.
  OneSheet singular(
      6, 6,
      [](double s, double t) {
        return std::array<double, 3>{s + t, 0, 0};
      },
      W);
  EXPECT_EQ(testing::stop_status([&] { singular.run(); }), 2);
  // Kind-1 sheets are not worked: m stays 0.
  OneSheet kind1(
      6, 6, flat(6, 6),
      [](double x, double, double) {
        return std::array<double, 3>{x, 0, 0};
      },
      1);
  kind1.run();
  for (float v : kind1.mterm) EXPECT_EQ(v, 0.0f);
  const auto lines = listing.lines();
  EXPECT_TRUE(testing::any_line_has(lines, "Two few panels on sheet in order to use Finite Diff."));
  EXPECT_TRUE(testing::any_line_has(lines, "Singular parameterization detected."));
  EXPECT_TRUE(testing::any_line_has(lines, "xpos(i,j),i,j = "));
}

}  // namespace
}  // namespace tavik::geometry
