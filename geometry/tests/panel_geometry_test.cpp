#include "geometry/panel_geometry.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

constexpr float eps = std::numeric_limits<float>::epsilon();

using Corners = std::array<float, 12>;
struct Pt {
  float x, y, z;
};

Corners corners_of(Pt p1, Pt p2, Pt p3, Pt p4) {
  return {p1.x, p2.x, p3.x, p4.x, p1.y, p2.y, p3.y, p4.y, p1.z, p2.z, p3.z, p4.z};
}

struct Geometry {
  float centroid[3], axes[9], local[12], moments[15], sides[4];
  // Axis row r (1..3), component c (1..3).
  float axis(int r, int c) const { return axes[(r - 1) + 3 * (c - 1)]; }
};

Geometry geometry_of(const Corners& c) {
  Geometry g{};
  panel_geometry(c.data(), g.centroid, g.axes, g.local, g.moments, g.sides);
  return g;
}

// Index of M(m, r) in the stored order (r outer, m inner).
int moment_index(int m, int r) {
  int idx = 0;
  for (int rr = 0; rr < r; ++rr) idx += 5 - rr;
  return idx + m;
}

// Closed form for the centred rectangle a x b: the product of the two 1-D
// integrals, (2 (a/2)^(m+1) / (m+1)) for even m, 0 for odd m.
double rectangle_moment(double a, double b, int m, int r) {
  auto one = [](double len, int k) { return k % 2 ? 0.0 : 2 * std::pow(len / 2, k + 1) / (k + 1); };
  return one(a, m) * one(b, r);
}

TEST(PanelGeometry, UnitSquare) {
  const Geometry g = geometry_of(corners_of({1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}));
  EXPECT_FLOAT_EQ(g.centroid[0], 0.5f);
  EXPECT_FLOAT_EQ(g.centroid[1], 0.5f);
  EXPECT_FLOAT_EQ(g.centroid[2], 0.0f);
  const float rows[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(g.axis(r, c), rows[r - 1][c - 1]) << r << "," << c;
  const float xi[4] = {0.5f, 0.5f, -0.5f, -0.5f}, eta[4] = {0.5f, -0.5f, -0.5f, 0.5f};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(g.local[k], xi[k]);
    EXPECT_EQ(g.local[4 + k], eta[k]);
    EXPECT_EQ(g.sides[k], 1.0f);
  }
  for (int r = 0; r <= 4; ++r)
    for (int m = 0; m + r <= 4; ++m) {
      SCOPED_TRACE(::testing::Message() << "M(" << m << "," << r << ")");
      EXPECT_NEAR(g.moments[moment_index(m, r)], rectangle_moment(1, 1, m, r), 4 * eps);
    }
  EXPECT_NEAR(g.moments[moment_index(2, 2)], 1.0 / 144, eps);
  EXPECT_NEAR(g.moments[moment_index(4, 0)], 1.0 / 80, eps);
}

// A 3 x 2 rectangle in a tilted plane: local frame along its sides, moments
// equal to the closed forms of the centred rectangle.
TEST(PanelGeometry, TiltedRectangleMomentsMatchClosedForm) {
  const double a = 3, b = 2;
  const double s = std::sqrt(0.5);
  const Pt u{float(s), float(s), 0}, w{0, 0, 1}, c{5, -2, 1};
  auto at = [&](double p, double q) {
    return Pt{float(c.x + p * u.x + q * w.x), float(c.y + p * u.y + q * w.y),
              float(c.z + p * u.z + q * w.z)};
  };
  const Geometry g = geometry_of(
      corners_of(at(a / 2, b / 2), at(a / 2, -b / 2), at(-a / 2, -b / 2), at(-a / 2, b / 2)));
  // e1 = u, t2 = w, n = u x w.
  EXPECT_NEAR(g.axis(1, 1), s, 2 * eps);
  EXPECT_NEAR(g.axis(2, 3), 1.0, 2 * eps);
  EXPECT_NEAR(g.axis(3, 1), s, 2 * eps);
  EXPECT_NEAR(g.axis(3, 2), -s, 2 * eps);
  for (int r = 0; r <= 4; ++r)
    for (int m = 0; m + r <= 4; ++m) {
      SCOPED_TRACE(::testing::Message() << "M(" << m << "," << r << ")");
      const double exact = rectangle_moment(a, b, m, r);
      // Corner coordinates carry a few ulps of the scale ~5; moments up to
      // degree 4 of lengths ~1.5 amplify that by about 4 * 1.5^3.
      EXPECT_NEAR(g.moments[moment_index(m, r)], exact, 64 * eps * std::max(1.0, std::fabs(exact)));
    }
  EXPECT_NEAR(g.sides[0], b, 8 * eps);
  EXPECT_NEAR(g.sides[1], a, 8 * eps);
}

// Trapezoid of height h between parallel sides of widths w (at xi = -h/2) and
// t (at xi = +h/2): the vertex mean is not the centroid, so M(1,0) is the area
// times the centroid's offset h (w + 2t) / (3 (w + t)) - h/2.
TEST(PanelGeometry, TrapezoidFirstMomentIsCentroidOffset) {
  const float h = 2, t = 1, w = 3;
  const Geometry g = geometry_of(
      corners_of({h / 2, t / 2, 0}, {h / 2, -t / 2, 0}, {-h / 2, -w / 2, 0}, {-h / 2, w / 2, 0}));
  const double area = h * (t + w) / 2;
  const double xc = h * (w + 2 * t) / (3 * (w + t)) - h / 2;
  EXPECT_NEAR(g.moments[moment_index(0, 0)], area, 4 * eps);
  EXPECT_NEAR(g.moments[moment_index(1, 0)], area * xc, 4 * eps);
  EXPECT_NEAR(g.moments[moment_index(0, 1)], 0.0, 4 * eps);
  EXPECT_NEAR(g.moments[moment_index(2, 0)], (w + t) * h * h * h / 24, 8 * eps);
  EXPECT_NEAR(g.moments[moment_index(0, 2)], h * (t + w) * (t * t + w * w) / 48, 8 * eps);
  EXPECT_FLOAT_EQ(g.centroid[0], 0.0f);
}

// A twisted panel (corners alternately d above and below the mean plane):
// the moments are those of its projection, the unit square.
TEST(PanelGeometry, TwistedPanelUsesProjection) {
  const float d = 0.1f;
  const Geometry g = geometry_of(corners_of({1, 1, d}, {1, 0, -d}, {0, 0, d}, {0, 1, -d}));
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(g.local[8 + k], k % 2 ? -d : d);
  for (int r = 0; r <= 4; ++r)
    for (int m = 0; m + r <= 4; ++m)
      EXPECT_NEAR(g.moments[moment_index(m, r)], rectangle_moment(1, 1, m, r), 4 * eps);
}

TEST(PanelGeometry, DegeneratePanelsGiveZeroAxesAndMoments) {
  // T2 = 0 (corners 1 = 2 and 3 = 4), and T1 parallel to T2.
  const Corners collapsed = corners_of({1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0});
  const Corners sliver = corners_of({2, 2, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0});
  for (const Corners& c : {collapsed, sliver}) {
    const Geometry g = geometry_of(c);
    for (float a : g.axes) EXPECT_EQ(a, 0.0f);
    for (float m : g.moments) EXPECT_EQ(m, 0.0f);
  }
}

// Two sheets, 4 x 3 and 3 x 3 positions: stencils are partial at the sheet
// edges and never reach into the other sheet.
TEST(NeighbourStencil, PartialAtEdgesAndConfinedToSheet) {
  rt::FArray<int32_t, 1> NP1(2), NP2(2);
  NP1(1) = 4, NP2(1) = 3, NP1(2) = 3, NP2(2) = 3;
  rt::FArray<int32_t, 2> st(9, 21);
  build_neighbour_stencil(2, NP1, NP2, 21, st);
  const std::array<int32_t, 9> expect[] = {
      {0, 0, 0, 0, 1, 2, 0, 5, 6},      // position 1, corner (1,1) of sheet 1
      {1, 2, 3, 5, 6, 7, 9, 10, 11},    // position 6, real panel (2,2)
      {7, 8, 0, 11, 12, 0, 0, 0, 0},    // position 12, corner (4,3)
      {0, 0, 0, 0, 13, 14, 0, 16, 17},  // position 13, corner (1,1) of sheet 2
  };
  const int32_t positions[] = {1, 6, 12, 13};
  for (int c = 0; c < 4; ++c)
    for (int k = 1; k <= 9; ++k)
      EXPECT_EQ(st(k, positions[c]), expect[c][k - 1]) << positions[c] << " entry " << k;

  rt::FArray<int32_t, 1> indom(21);
  mark_real_panels(2, NP1, NP2, indom);
  for (int32_t l = 1; l <= 21; ++l) EXPECT_EQ(indom(l), (l == 6 || l == 7 || l == 17) ? 1 : 0) << l;
}

// One sheet of 3 x 3 positions around a single real panel, with 8 modes;
// every array starts with stale values that the pass must overwrite.
struct SinglePanel {
  PANEL_ARRAYS pa;
  explicit SinglePanel(const Corners& c) {
    PanelModelSizes s;
    s.max_sheets = 1;
    s.positions = 9;
    s.modes = 8;
    size_panel_arrays(pa, s);
    pa.mode_normal.fill(7.0f);
    pa.length_i.fill(7.0f);
    pa.xct.fill(7.0f);
    pa.NP1(1) = pa.NP2(1) = 3;
    mark_real_panels(1, pa.NP1, pa.NP2, pa.indom);
    for (int k = 1; k <= 12; ++k) pa.panel_corners(k, 5) = c[k - 1];
  }
};

// A triangle (corners 3 and 4 coincide) is an ordinary panel.
TEST(PanelGeometryPass, TriangleAndGhostValues) {
  SinglePanel t(corners_of({1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}));
  panel_geometry_pass(9, t.pa);
  const PANEL_ARRAYS& pa = t.pa;
  EXPECT_NEAR(pa.panel_moments(1, 5), 0.5f, 2 * eps);
  EXPECT_EQ(pa.mode_normal(3, 5), 1.0f);
  EXPECT_EQ(pa.mode_normal(7, 5), 7.0f);  // flexible components are not set here
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      float s = 0;
      for (int k = 1; k <= 3; ++k) s += pa.panel_jacobian(i, k, 5) * pa.panel_jacobian_inv(k, j, 5);
      EXPECT_NEAR(s, i == j, 4 * eps);
    }
  for (int32_t l : {1, 4, 9}) {
    EXPECT_EQ(pa.length_i(l), 1.0f);
    EXPECT_EQ(pa.xct(1, l), 0.0f);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(pa.mode_normal(k, l), 0.0f);
  }
}

// Corners 1 = 2 and 3 = 4: T2 = 0 and no normal, so the Jacobian is singular.
// The listing names the sheet and the panel; the debug log, when the
// program keeps one, has the routine's own line; no other file appears.
TEST(PanelGeometryPass, CollapsedPanelStopsNamingSheetAndPanel) {
  for (const bool debug_log_open : {true, false}) {
    SCOPED_TRACE(debug_log_open);
    SinglePanel t(corners_of({1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 0}));
    const tavik::testing::TempWorkdir wd("geometry");
    std::optional<tavik::testing::CapturedUnit> debug_log;
    if (debug_log_open) debug_log.emplace(123, wd.dir() / "debug.log");
    tavik::testing::CapturedUnit listing(6, wd.dir() / "run.lis");
    EXPECT_EQ(tavik::testing::stop_status([&] { panel_geometry_pass(9, t.pa); }), 2);
    const auto lines = listing.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], " ERROR: Error detected in panel_geometry_pass:");
    EXPECT_EQ(lines[1],
              " The panel Jacobian of sheet 1, panel at position (2,2), is singular: Singular "
              "matrix, A(I,I) = 0");
    if (debug_log_open) {
      EXPECT_EQ(debug_log->lines(), std::vector<std::string>{" Singular matrix, A(I,I) = 0"});
    }
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(wd.dir()))
      files.push_back(e.path().filename().string());
    EXPECT_EQ(files.size(), debug_log_open ? 2u : 1u);
  }
}

}  // namespace
}  // namespace tavik::geometry
