// The panel search against geometric truths, and its k-d tree against the
// literal scan of every candidate in every pass.

#include "stru/panel_search.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "stru/stru_state.hpp"

namespace tavik::stru {
namespace {

using V = std::array<float, 3>;

struct Panel {
  std::array<V, 4> corners;
  V normal;
};

// Sets hydro_panel_arrays to the panels: centroid the corners' mean, area
// the sum of the two triangles.
void set_panels(const std::vector<Panel>& panels) {
  release_panel_index();
  HydroPanelArrays& h = hydro_panel_arrays;
  const int32_t n = static_cast<int32_t>(panels.size());
  h = HydroPanelArrays{};
  h.PANEL_CENTRE.allocate(3, n);
  h.PANEL_NORMAL.allocate(3, n);
  h.PANEL_CORNER.allocate(3, 4, n);
  h.PANEL_AREA.allocate(n);
  for (int32_t p = 1; p <= n; ++p) {
    const Panel& q = panels[static_cast<size_t>(p - 1)];
    for (int i = 1; i <= 3; ++i) {
      float c = 0;
      for (int j = 1; j <= 4; ++j) {
        h.PANEL_CORNER(i, j, p) = q.corners[static_cast<size_t>(j - 1)][static_cast<size_t>(i - 1)];
        c += 0.25f * h.PANEL_CORNER(i, j, p);
      }
      h.PANEL_CENTRE(i, p) = c;
      h.PANEL_NORMAL(i, p) = q.normal[static_cast<size_t>(i - 1)];
    }
    auto tri = [](V a, V b, V c) {
      const V u{b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
      const V w{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
      return 0.5f * std::hypot(w[0], w[1], w[2]);
    };
    h.PANEL_AREA(p) = tri(q.corners[0], q.corners[1], q.corners[2]) +
                      tri(q.corners[0], q.corners[2], q.corners[3]);
  }
  stru_input_state.NPANEL = n;
}

// A flat bottom of nx x ny panels of size dx x dy at z = -1, y >= 0,
// normals down (out of the hull).
std::vector<Panel> bottom(int nx, int ny, float dx, float dy) {
  std::vector<Panel> p;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const float x = i * dx, y = j * dy;
      p.push_back(
          {{{{x, y, -1}, {x, y + dy, -1}, {x + dx, y + dy, -1}, {x + dx, y, -1}}}, {0, 0, -1}});
    }
  return p;
}

const std::array<int32_t, 4> codes{1, 2, 3, 4};

TEST(Fndpan, GeometricTruthsOfTheSearch) {
  set_panels(bottom(4, 3, 2.0f, 1.5f));
  const int32_t N = 12;
  // Inside a plane convex panel the four triangles make up its area.
  float ratio = 1;
  PANDIS(6, codes, N, 2.7f, 1.9f, -1.0f, ratio);
  EXPECT_NEAR(ratio, 0.0f, 4 * 1.2e-7f);
  PANDIS(6, codes, N, 5.0f, 1.9f, -1.0f, ratio);
  EXPECT_GT(ratio, 0.1f);
  // A centre at a centroid with the panel's normal: the first pass.
  PanelSearchResult r = FNDPAN_scan(N, 1, codes, {0, 0, -1}, 0, {3, 2.25f, -1}, 50, 40);
  EXPECT_EQ(r.IPANEL, 6);
  EXPECT_EQ(r.NAREA + r.NANGLE + r.NREVERSED, 0);
  // The reversed normal is refused by every panel whose area test it
  // passes (the panel and its four neighbours within 50 %); taken with
  // LREVERSE.
  r = FNDPAN_scan(N, 1, codes, {0, 0, 1}, 0, {3, 2.25f, -1}, 50, 40);
  EXPECT_EQ(r.IPANEL, 0);
  EXPECT_EQ(r.NREVERSED, 5);
  EXPECT_EQ(r.NAREA + r.NREVERSED, N);
  r = FNDPAN_scan(N, 1, codes, {0, 0, 1}, -1, {3, 2.25f, -1}, 50, 40);
  EXPECT_EQ(r.IPANEL, 6);
  // A normal 60 degrees off: every candidate rejected by its angle.
  r = FNDPAN_scan(N, 1, codes, {0, std::sin(1.0472f), -std::cos(1.0472f)}, 0, {3, 2.25f, -1}, 50,
                  40);
  EXPECT_EQ(r.IPANEL, 0);
  EXPECT_EQ(r.NANGLE, 5);
  EXPECT_EQ(r.NAREA + r.NANGLE, N);
  // A point of the mirrored half (y < 0) lies on the image of panel 6.
  r = FNDPAN_scan(N, 2, codes, {0, 0, -1}, 0, {3, -2.25f, -1}, 50, 40);
  EXPECT_EQ(r.IPANEL, N + 6);
  // Below a panel, off its plane: rejected by area, then nothing near.
  r = FNDPAN_scan(N, 1, codes, {0, 0, -1}, 0, {3, 2.25f, -4}, 50, 40);
  EXPECT_EQ(r.IPANEL, 0);
  EXPECT_EQ(r.NAREA, N);
  // A point 1e6 or more away from every centroid is never examined.
  r = FNDPAN_scan(N, 1, codes, {0, 0, -1}, 0, {3, 1.0e6f + 4, -1}, 50, 40);
  EXPECT_EQ(r.IPANEL, 0);
  EXPECT_EQ(r.NAREA, 0);
}

TEST(Fndpan, TiesGoToTheHigherNumberUnlessTheDistanceLiesAlongOneAxis) {
  set_panels(bottom(2, 1, 2.0f, 2.0f));  // centroids (1, 1, -1) and (3, 1, -1)
  build_panel_index(2, 1, codes);
  // Equidistant with the whole distance along x: the first stays (the
  // per-axis test is strict).
  int32_t ip = 0, na = 0, ng = 0, nr = 0;
  FNDPAN(2, 1, codes, 0, 0, -1, 0, 2, 1, -1, 50, 40, ip, na, ng, nr);
  EXPECT_EQ(ip, 1);
  PanelSearchResult r = FNDPAN_scan(2, 1, codes, {0, 0, -1}, 0, {2, 1, -1}, 50, 40);
  EXPECT_EQ(r.IPANEL, 1);
  // Equidistant off the axes: the higher number is examined first.
  FNDPAN(2, 1, codes, 0, 0, -1, 0, 2, 1.5f, -1, 50, 40, ip, na, ng, nr);
  EXPECT_EQ(ip, 2);
  r = FNDPAN_scan(2, 1, codes, {0, 0, -1}, 0, {2, 1.5f, -1}, 50, 40);
  EXPECT_EQ(r.IPANEL, 2);
  release_panel_index();
}

// The tree hands out the candidates of the literal scan: on a regular grid
// (many equal distances), with images, tolerances that make the search
// run many passes, and points off the panels.
TEST(Fndpan, IndexGivesTheLiteralScansResults) {
  std::mt19937 gen(4711);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (const int nimg : {1, 2, 4}) {
    std::vector<Panel> panels = bottom(12, 7, 1.0f, 1.0f);
    // Sides of a box above the bottom, with their own normals.
    for (int i = 0; i < 12; ++i)
      panels.push_back(
          {{{{float(i), 7, -1}, {float(i), 7, 0}, {float(i + 1), 7, 0}, {float(i + 1), 7, -1}}},
           {0, 1, 0}});
    set_panels(panels);
    const int32_t N = static_cast<int32_t>(panels.size());
    build_panel_index(N, nimg, codes);
    int cases = 0;
    for (int q = 0; q < 400; ++q) {
      const bool on_grid = q % 2 == 0;
      const V P = on_grid ? V{std::round(u(gen) * 14) * 0.5f, std::round(u(gen) * 9) * 0.5f, -1.0f}
                          : V{u(gen) * 14, u(gen) * 9, u(gen) * 2 - 1};
      V n{u(gen), u(gen), u(gen)};
      const float len = std::hypot(n[0], n[1], n[2]);
      for (float& c : n) c /= len;
      if (q % 3 == 0) n = {0, 0, -1};
      const float distol = q % 5 == 0 ? 0.0f : 50.0f, angtol = q % 7 == 0 ? 100.0f : 40.0f;
      const int32_t rev = q % 4 == 0 ? -1 : 0;
      SCOPED_TRACE(::testing::Message() << "images " << nimg << " point " << P[0] << " " << P[1]
                                        << " " << P[2] << " normal " << n[0] << " " << n[1] << " "
                                        << n[2] << " DISTOL " << distol << " ANGTOL " << angtol);
      const PanelSearchResult want = FNDPAN_scan(N, nimg, codes, n, rev, P, distol, angtol);
      PanelSearchResult got;
      FNDPAN(N, nimg, codes, n[0], n[1], n[2], rev, P[0], P[1], P[2], distol, angtol, got.IPANEL,
             got.NAREA, got.NANGLE, got.NREVERSED);
      ASSERT_EQ(got.IPANEL, want.IPANEL);
      ASSERT_EQ(got.NAREA, want.NAREA);
      ASSERT_EQ(got.NANGLE, want.NANGLE);
      ASSERT_EQ(got.NREVERSED, want.NREVERSED);
      if (want.NAREA + want.NANGLE + want.NREVERSED > 2) ++cases;
    }
    EXPECT_GT(cases, 50);  // the comparison reached beyond the first passes
  }
  release_panel_index();
}

TEST(Tnkemp, EmptyTanksAreThoseNotListed) {
  tank_state = TankState{};
  stru_input_state = StruInputState{};
  stru_input_tables = StruInputTables{};
  tank_state.TANKLC[0] = 11;
  tank_state.TANKLC[1] = 12;
  tank_state.TANKLC[2] = 12;
  stru_input_state.NTNK = 0;
  TNKEMP(100);
  EXPECT_TRUE(tank_state.LEMPTY_TANK[0] && tank_state.LEMPTY_TANK[1]);
  stru_input_state.NTNK = 2;
  stru_input_tables.TNKNUM(1) = 12;
  stru_input_tables.TNKNUM(2) = 99;
  TNKEMP(100);
  EXPECT_TRUE(tank_state.LEMPTY_TANK[0]);
  EXPECT_FALSE(tank_state.LEMPTY_TANK[1]);  // the first position of 12 only
  EXPECT_TRUE(tank_state.LEMPTY_TANK[2]);
  stru_input_state = StruInputState{};
}

}  // namespace
}  // namespace tavik::stru
