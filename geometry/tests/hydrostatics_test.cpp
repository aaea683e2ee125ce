#include "geometry/hydrostatics.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <numbers>
#include <sstream>

#include "geometry/sheet_file.hpp"
#include "geometry/tests/solver_model.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

constexpr float eps = std::numeric_limits<float>::epsilon();

struct Model {
  SheetFileModel m;
  PANEL_ARRAYS pa;
};

Model read_model(const std::string& file, float alength = 1.0f) {
  Model r;
  PanelModelSizes s;
  s.max_sheets = 10;
  s.nodes = 20000;
  s.positions = 20000;
  size_panel_arrays(r.pa, s);
  rt::OpenSpec open_spec;
  open_spec.file = file;
  open_spec.status = rt::FileStatus::Old;
  EXPECT_TRUE(rt::open_unit(20, open_spec).ok());
  read_sheet_file({alength, false}, 20, r.m, r.pa);
  EXPECT_EQ(r.m.status, 0);
  return r;
}

using test::lin;
using test::Sheet;
using test::Surface;

// The wetted half cube x, y in [-1, 1], z in [-1, 0] projected radially onto
// the sphere of radius R: five sheets, normals into the body, no degenerate
// panels. k panels down each side, 2k across.
std::vector<Sheet> hemisphere(double R, int k) {
  auto project = [R](Surface flat) {
    return [R, flat](double s, double t, double& x, double& y, double& z) {
      flat(s, t, x, y, z);
      const double r = std::sqrt(x * x + y * y + z * z);
      x *= R / r, y *= R / r, z *= R / r;
    };
  };
  return {
      {2 * k, 2 * k, 2, 1, project([](double s, double t, double& x, double& y, double& z) {
         x = lin(-1, 1, s), y = lin(-1, 1, t), z = -1;
       })},
      {2 * k, k, 2, 1, project([](double s, double t, double& x, double& y, double& z) {
         x = lin(-1, 1, s), y = 1, z = lin(-1, 0, t);
       })},
      {2 * k, k, 2, 1, project([](double s, double t, double& x, double& y, double& z) {
         x = lin(-1, 1, s), y = -1, z = lin(0, -1, t);
       })},
      {2 * k, k, 2, 1, project([](double s, double t, double& x, double& y, double& z) {
         x = 1, y = lin(-1, 1, s), z = lin(0, -1, t);
       })},
      {2 * k, k, 2, 1, project([](double s, double t, double& x, double& y, double& z) {
         x = -1, y = lin(-1, 1, s), z = lin(-1, 0, t);
       })},
  };
}

// Box barge 10 x 4 x 2 panelled on its wetted surface: the flat panels fit
// it exactly, so V = L B T, VCB = -T/2, S = L B + 2 (L + B) T to rounding
// (one rounding per panel in the sums, about 50 panels per sheet).
TEST(Static, BoxBargeExact) {
  const Model b = read_model(std::string(TAVIK_TEST_DATA) + "/box_barge.ssg");
  const StaticParticulars p = STATIC(0, b.m.nsheet, b.pa);
  EXPECT_NEAR(p.V, 80.0f, 64 * eps * 80);
  EXPECT_NEAR(p.S, 96.0f, 64 * eps * 96);
  EXPECT_NEAR(p.VCB, -1.0f, 64 * eps);
  EXPECT_NEAR(p.LCB, 0.0f, 64 * eps * 5);
  EXPECT_NEAR(p.TCB, 0.0f, 64 * eps * 2);
  EXPECT_FLOAT_EQ(p.length, 10.0f);
  EXPECT_FLOAT_EQ(p.beam, 4.0f);
  EXPECT_FLOAT_EQ(p.draft, 2.0f);
}

// The starboard half with the symmetry flag gives the hydrostatics of the
// whole body (mirrored in y = 0).
TEST(Static, HalfBodyEqualsMirroredFullBody) {
  const Model full = read_model(std::string(TAVIK_TEST_DATA) + "/box_barge.ssg");
  const Model half = read_model(std::string(TAVIK_TEST_DATA) + "/box_barge_half_old.ssg");
  const StaticParticulars f = STATIC(0, full.m.nsheet, full.pa);
  const StaticParticulars h = STATIC(half.m.symmetry, half.m.nsheet, half.pa);
  EXPECT_EQ(half.m.symmetry, 1);
  EXPECT_NEAR(h.V, f.V, 64 * eps * 80);
  EXPECT_NEAR(h.S, f.S, 64 * eps * 96);
  EXPECT_NEAR(h.VCB, f.VCB, 64 * eps);
  EXPECT_NEAR(h.LCB, f.LCB, 64 * eps * 5);
  EXPECT_EQ(h.TCB, 0.0f);
  EXPECT_EQ(h.beam, f.beam);
  EXPECT_EQ(h.length, f.length);
  EXPECT_EQ(h.draft, f.draft);
}

// Hemisphere of radius R: flat panels on the sphere err by O(h^2), so V and
// VCB approach 2 pi R^3 / 3 and -3R/8 with observed order 2.
TEST(Static, HemisphereConvergesAtSecondOrder) {
  const double R = 3.0;
  const double V_exact = 2 * std::numbers::pi * R * R * R / 3, VCB_exact = -3 * R / 8;
  const TempWorkdir wd("geometry");
  const auto& dir = wd.dir();
  double eV[3], eZ[3];
  const int ks[3] = {5, 10, 20};
  for (int n = 0; n < 3; ++n) {
    const auto file = dir / ("hemisphere_" + std::to_string(ks[n]) + ".ssg");
    test::write_sheet_file(file, 0, hemisphere(R, ks[n]));
    const Model h = read_model(file.string());
    const StaticParticulars p = STATIC(0, h.m.nsheet, h.pa);
    eV[n] = std::fabs(p.V - V_exact);
    eZ[n] = std::fabs(p.VCB - VCB_exact);
    EXPECT_NEAR(p.TCB, 0.0, 1e-4);
  }
  for (int n = 0; n < 2; ++n) {
    SCOPED_TRACE(::testing::Message() << "k = " << ks[n] << " -> " << ks[n + 1]);
    const double order_V = std::log2(eV[n] / eV[n + 1]);
    const double order_Z = std::log2(eZ[n] / eZ[n + 1]);
    EXPECT_NEAR(order_V, 2.0, 0.15);
    EXPECT_NEAR(order_Z, 2.0, 0.15);
  }
  EXPECT_LT(eV[2] / V_exact, 5e-3);
}

TEST(Static, NoQualifyingPanels) {
  PANEL_ARRAYS pa;
  PanelModelSizes s;
  s.max_sheets = 1;
  s.positions = 9;
  size_panel_arrays(pa, s);
  pa.NP(1) = 9, pa.KP(1) = 3, pa.MP(1) = 1;  // a free-surface sheet only
  for (int isym : {0, 1}) {
    const StaticParticulars p = STATIC(isym, 1, pa);
    EXPECT_EQ(p.V, 0.0f);
    EXPECT_EQ(p.S, 0.0f);
    EXPECT_EQ(p.LCB, 0.0f);
    EXPECT_EQ(p.length, -2000000.0f);
    EXPECT_EQ(p.draft, -2000000.0f);
    EXPECT_EQ(p.beam, isym ? -4000000.0f : -2000000.0f);
  }
}

// A second panel set: panels above z = 0 are skipped, the others add to the
// sums and widen the extents by their collocation points (not doubled).
TEST(Static, SecondPanelSet) {
  Model half = read_model(std::string(TAVIK_TEST_DATA) + "/box_barge_half_old.ssg");
  const StaticParticulars base = STATIC(1, half.m.nsheet, half.pa);
  // Reuse two real panels of the bottom as the second set, one lifted above
  // the waterline and one moved out to y = -3.
  rt::FArray<int32_t, 1> list(4);
  list(3) = 14, list(4) = 15;
  half.pa.xct(3, 14) = 0.5f;
  half.pa.xct(2, 15) = -3.0f;
  const float a15 = half.pa.panel_moments(1, 15);
  const StaticParticulars p = STATIC(1, half.m.nsheet, half.pa, {1, &list, 2, 2});
  EXPECT_NEAR(p.S, base.S + a15, 64 * eps * 96);
  EXPECT_FLOAT_EQ(p.beam, 2.0f + 3.0f);  // widened beyond the half model: not doubled
}

// Two point masses m/2 at g +- d: about the centre of gravity the inertia is
// m (|d|^2 I - d d^T), so r1^2 = |d|^2 - dx^2 and the product radii carry
// r|r| = -dx dy (roll-pitch), -dx dz (roll-yaw), -dy dz (pitch-yaw). The
// mass matrix must equal the sum over the masses of
// m_i [[I, -S(p_i)], [S(p_i), -S(p_i)^2]], S(p) v = p x v.
TEST(Massmt, MatchesPointMassSystem) {
  const float m = 3.0f, g[3] = {1.5f, -0.5f, 2.0f}, d[3] = {0.8f, 0.6f, -0.4f};
  const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  auto signed_root = [](float v) { return std::copysign(std::sqrt(std::fabs(v)), v); };
  const float r[6] = {std::sqrt(d2 - d[0] * d[0]), std::sqrt(d2 - d[1] * d[1]),
                      std::sqrt(d2 - d[2] * d[2]), signed_root(-d[0] * d[2]),
                      signed_root(-d[1] * d[2]),   signed_root(-d[0] * d[1])};
  const int n = 8;  // two flexible modes: their rows and columns stay zero
  rt::FArray<float, 2> M(n, n);
  M.fill(7.0f);
  MASSMT(n, m, g[0], g[1], g[2], r, M);

  double ref[6][6] = {};
  for (int sign : {-1, 1}) {
    const double p[3] = {g[0] + sign * d[0], g[1] + sign * d[1], g[2] + sign * d[2]};
    const double S[3][3] = {{0, -p[2], p[1]}, {p[2], 0, -p[0]}, {-p[1], p[0], 0}};
    const double pp = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        ref[i][j] += m / 2 * (i == j);
        ref[i][j + 3] += -m / 2 * S[i][j];
        ref[i + 3][j] += m / 2 * S[i][j];
        ref[i + 3][j + 3] += m / 2 * ((i == j) * pp - p[i] * p[j]);
      }
  }
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) {
      const double expect = (i <= 6 && j <= 6) ? ref[i - 1][j - 1] : 0.0;
      // Entries up to m |p|^2 ~ 25, a few roundings each.
      EXPECT_NEAR(M(i, j), expect, 16 * eps * 25) << i << "," << j;
    }
}

TEST(Massmt, PointMassAtOrigin) {
  rt::FArray<float, 2> M(6, 6);
  const float r[6] = {};
  MASSMT(6, 2.5f, 0, 0, 0, r, M);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(M(i, j), (i == j && i <= 3) ? 2.5f : 0.0f);
}

}  // namespace
}  // namespace tavik::geometry
