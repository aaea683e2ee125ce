#include "solve/forces/sectional_loads.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <vector>

#include "geometry/tests/solver_model.hpp"
#include "runtime/units.hpp"
#include "solve/output/sectional_load_files.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::CapturedUnit;
using testing::TempWorkdir;

constexpr float eps = std::numeric_limits<float>::epsilon();
constexpr float big = std::numeric_limits<float>::max();

// Component j (1-based) of cut c in a 6 x ncut x 40 block.
float comp(const std::vector<float>& parts, int32_t ncut, int32_t c, int j, int l) {
  return parts[static_cast<size_t>((l - 1) + 6 * ((c - 1) + ncut * (j - 1)))];
}

// Cuts given by their points and boxes, and room for their results.
struct Cuts {
  std::vector<float> points, boxes, zshear;
  std::vector<float> mass, damping, stiffness;  // 6 x 6 x ncut
  std::vector<float> total, parts;
  int32_t n = 0;
  void add(float xc, float yc, float zc, std::array<float, 6> box) {
    ++n;
    points.insert(points.end(), {xc, yc, zc});
    boxes.insert(boxes.end(), box.begin(), box.end());
    zshear.push_back(zc);
    mass.resize(36 * static_cast<size_t>(n), 0.0f);
    damping.resize(36 * static_cast<size_t>(n), 0.0f);
    stiffness.resize(36 * static_cast<size_t>(n), 0.0f);
  }
  LoadCutGroup group() const {
    LoadCutGroup g;
    g.ncut = n;
    g.points = points.data(), g.boxes = boxes.data(), g.zshear = zshear.data();
    g.mass = mass.data(), g.damping = damping.data(), g.stiffness = stiffness.data();
    return g;
  }
  void run(const SectionalLoadInputs& in, int32_t threads = 1) {
    total.assign(6 * static_cast<size_t>(n), -1.0f);
    parts.assign(6 * static_cast<size_t>(n) * 40, -1.0f);
    LoadPointFrame frame;
    map_load_points(in, frame);
    LOADS(in, frame, group(), LoadCutResults{total.data(), parts.data()}, threads);
  }
  float c(int32_t cut, int j, int l) const { return comp(parts, n, cut, j, l); }
  float t(int32_t cut, int l) const { return total[static_cast<size_t>((l - 1) + 6 * (cut - 1))]; }
};

// The box barge L x B x T (both halves, normals into the hull) in calm
// water at rest: the hydrostatic pressure -z at every point, which is also
// the total pressure of its panel.
struct BoxBarge : ::testing::Test {
  static constexpr double L = 4, B = 2, T = 1;
  static constexpr int n = 12;
  TempWorkdir work{"sectional_loads"};
  CapturedUnit debug_log{123, "debug.log"};
  CapturedUnit listing{6, "listing"};
  geometry::test::SolverModel m;
  std::vector<float> hydrostatic, panel_total;
  std::array<float, 6> motion{};
  SectionalLoadInputs in;

  void SetUp() override {
    geometry::test::write_sheet_file("box.ssg", 1, geometry::test::half_box_hull(L, B, T, n));
    geometry::test::read_solver_model("box.ssg", m);
    const int32_t np = m.counts.nbody;
    ASSERT_GT(np, 0);
    hydrostatic.resize(static_cast<size_t>(np));
    int32_t max_panel = 0;
    for (int32_t i = 1; i <= np; ++i) max_panel = std::max(max_panel, m.pa.body_pan(i));
    panel_total.assign(static_cast<size_t>(max_panel), 0.0f);
    for (int32_t i = 1; i <= np; ++i) {
      hydrostatic[static_cast<size_t>(i - 1)] = -m.pa.body_xct(3, i);
      panel_total[static_cast<size_t>(m.pa.body_pan(i) - 1)] = -m.pa.body_xct(3, i);
    }
    in.points = LoadBodyPoints{np,
                               np,
                               m.pa.body_xct.data(),
                               m.pa.body_nvec.data(),
                               m.pa.body_nvec.extent(1),
                               m.pa.body_area.data(),
                               m.pa.body_pan.data()};
    in.pressures.hydrostatic = hydrostatic.data();
    in.pressures.panel_total = panel_total.data();
    in.motion.x = in.motion.v = in.motion.a = motion.data();
  }
};

// Closed forms of the hydrostatic load on the part x > 0 of the box, taken
// at the midship point on the waterline: the bottom carries rho g V/2, the
// bow face rho g B T^2/2, and M2 = rho g B T (L^2/8 - T^2/3). The midpoint
// rule is exact for the forces (pressure linear in z) and for the bottom's
// moment; for the bow face's z^2 it errs by B T h^2/12 with h = T/n.
TEST_F(BoxBarge, MidshipCutCarriesTheClosedFormHydrostaticLoad) {
  Cuts cuts;
  cuts.add(0, 0, 0, {0, big, -big, big, -big, big});  // the group-1 default box of the cut
  cuts.run(in);
  const double V = L * B * T;
  const double h = T / n;
  const float tol_f = static_cast<float>(64 * eps * V);
  EXPECT_NEAR(std::abs(cuts.c(1, 17, 3)), V / 2, tol_f);
  EXPECT_NEAR(std::abs(cuts.c(1, 17, 1)), B * T * T / 2, tol_f);
  EXPECT_NEAR(std::abs(cuts.c(1, 17, 5)), B * T * (L * L / 8 - T * T / 3),
              1.5 * B * T * h * h / 12 + tol_f * L);
  // The symmetric hull carries no side force, roll or yaw moment.
  for (int l : {2, 4, 6}) EXPECT_NEAR(cuts.c(1, 17, l), 0.0f, tol_f * L);
  // In calm water at rest the panel's total pressure is the hydrostatic one.
  for (int l = 1; l <= 6; ++l) EXPECT_EQ(cuts.c(1, 8, l), cuts.c(1, 17, l));
}

// A box holding the whole hull carries the whole buoyancy rho g V; with the
// cut mass m = rho V (G on the vertical through B) the part's gravity
// balances it and the total vanishes: a floating body at rest transmits
// nothing. Complementary boxes of one cut point add up to the whole.
TEST_F(BoxBarge, WholeHullAndComplementaryBoxes) {
  Cuts cuts;
  cuts.add(0, 0, 0, {-big, big, -big, big, -big, big});
  cuts.add(0.5f, 0, 0, {0.5f, big, -big, big, -big, big});
  cuts.add(0.5f, 0, 0, {-big, 0.5f, -big, big, -big, big});
  cuts.add(0.5f, 0, 0, {-big, big, -big, big, -big, big});
  // Boxes bounded along two axes (summed point by point) split the part
  // ahead of the cut (a difference of sums along x) in two.
  cuts.add(0.5f, 0, 0, {0.5f, big, 0, big, -big, big});
  cuts.add(0.5f, 0, 0, {0.5f, big, -big, 0, -big, big});
  const float V = static_cast<float>(L * B * T);
  // Mass of the whole body about the first cut's point, G at that point.
  for (int k = 1; k <= 3; ++k) cuts.mass[static_cast<size_t>((k - 1) + 6 * (k - 1))] = V;
  cuts.run(in);
  const float tol = 64 * eps * V * static_cast<float>(L);
  EXPECT_NEAR(std::abs(cuts.c(1, 17, 3)), V, 64 * eps * V);
  EXPECT_EQ(cuts.c(1, 8, 3), cuts.c(1, 17, 3));
  for (int l = 1; l <= 6; ++l) {
    SCOPED_TRACE(l);
    EXPECT_NEAR(cuts.t(1, l), 0.0f, tol);
    for (int j : {8, 17}) {
      EXPECT_NEAR(cuts.c(2, j, l) + cuts.c(3, j, l), cuts.c(4, j, l), tol);
      EXPECT_NEAR(cuts.c(5, j, l) + cuts.c(6, j, l), cuts.c(2, j, l), tol);
    }
  }
  // Nothing else acts on a fixed hull in calm water.
  for (int j : {1, 3, 4, 5, 7, 9, 10, 11, 12, 39, 40}) EXPECT_EQ(cuts.c(1, j, 3), 0.0f) << j;
}

// Cuts in parallel give the serial results bit for bit, for cuts along
// each axis and boxes bounded along two (summed point by point).
TEST_F(BoxBarge, ParallelCutsMatchTheSerialRun) {
  Cuts cuts;
  for (int k = 0; k < 40; ++k) {
    const float x = -2.0f + 0.1f * k, y = -1.0f + 0.05f * k, z = -1.0f + 0.025f * k;
    cuts.add(x, 0, 0, {x, big, -big, big, -big, big});
    cuts.add(0, y, 0, {-big, big, -big, y, -big, big});
    cuts.add(0, 0, z, {-big, big, -big, big, z, big});
    cuts.add(x, y, 0, {x, big, y, big, -big, big});
  }
  cuts.run(in, 1);
  const std::vector<float> serial_total = cuts.total, serial_parts = cuts.parts;
  for (int32_t threads : {2, 3, 8}) {
    SCOPED_TRACE(threads);
    cuts.run(in, threads);
    EXPECT_EQ(0, std::memcmp(serial_total.data(), cuts.total.data(),
                             serial_total.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(serial_parts.data(), cuts.parts.data(),
                             serial_parts.size() * sizeof(float)));
  }
}

// A frame kept from step to step sums the boxes of the call and the points
// where they are now: new boxes in the same storage, and points that moved
// in the hull input frame, give what a fresh frame gives.
TEST_F(BoxBarge, KeptFrameFollowsNewBoxesAndMovedPoints) {
  Cuts cuts;
  for (int k = 0; k < 20; ++k)
    cuts.add(-2.0f + 0.2f * k, 0, 0, {-2.0f + 0.2f * k, big, -big, big, -big, big});
  LoadPointFrame kept;
  const auto run_kept = [&] {
    cuts.total.assign(6 * static_cast<size_t>(cuts.n), -1.0f);
    cuts.parts.assign(6 * static_cast<size_t>(cuts.n) * 40, -1.0f);
    map_load_points(in, kept, 4);
    LOADS(in, kept, cuts.group(), LoadCutResults{cuts.total.data(), cuts.parts.data()}, 4);
    return cuts.parts;
  };
  run_kept();
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    if (step == 0) {
      for (int k = 0; k < cuts.n; ++k)
        cuts.boxes[static_cast<size_t>(6 * k)] = 1.5f - 0.15f * k;  // the boxes change
    } else {
      in.placement.x0 = 0.7f;  // the hull input frame moves along x
    }
    const std::vector<float> kept_parts = run_kept();
    cuts.run(in, 4);
    EXPECT_EQ(0,
              std::memcmp(kept_parts.data(), cuts.parts.data(), kept_parts.size() * sizeof(float)));
  }
}

// One wet and one dry point with unit area and normal (0, 0, 1), and a
// pressure-component record of value 10 j for component j.
struct TwoPoints : ::testing::Test {
  std::array<float, 6> coords{0.5f, 0, -0.5f, 0.5f, 0, 0.5f};
  std::array<float, 12> normal{0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  std::array<float, 2> area{1, 1};
  std::array<int32_t, 2> panel{1, 2};
  std::vector<float> records = std::vector<float>(5 * 2 * 15, 0.0f);
  std::array<float, 2> geo_first{0, 0}, geo_second{0, 0};
  std::array<float, 6> motion{};
  SectionalLoadInputs in;
  Cuts cuts;
  void SetUp() override {
    for (int j = 1; j <= 15; ++j)
      for (int i = 1; i <= 2; ++i)
        records[static_cast<size_t>(4 + 5 * ((i - 1) + 2 * (j - 1)))] = 10.0f * j;
    in.points = LoadBodyPoints{2, 1, coords.data(), normal.data(), 6, area.data(), panel.data()};
    in.pressures.components = records.data();
    in.pressures.geo_first = geo_first.data();
    in.pressures.geo_second = geo_second.data();
    in.motion.x = in.motion.v = in.motion.a = motion.data();
    in.options.ILIN = 3;
    cuts.add(0, 0, 0, {-big, big, -big, big, -big, big});
  }
};

// The quadratic cross term (pressure component 12) exists for the quadratic
// Bernoulli pressure only, at wet and dry points alike.
TEST_F(TwoPoints, QuadraticCrossTermOnlyForTheQuadraticBernoulliPressure) {
  for (int32_t ib : {0, 1, 2, 3}) {
    SCOPED_TRACE(ib);
    in.options.IBERNOULLI = ib;
    cuts.run(in);
    EXPECT_EQ(cuts.c(1, 30, 3), ib == 1 ? -240.0f : 0.0f);
  }
}

// Each wetted-geometry load holds the pressure of the force of its name:
// "_geoprs" the second value, "_totgeoprs" the first, "_geoadms" the second
// minus the first, as the force geoadms = geoprs - totgeoprs.
TEST_F(TwoPoints, WettedGeometryComponentsFollowTheirForceFiles) {
  in.options.GEOPRESS = true;
  geo_first[0] = 3.0f, geo_second[0] = 5.0f;
  cuts.run(in);
  EXPECT_EQ(cuts.c(1, 27, 3), -5.0f);
  EXPECT_EQ(cuts.c(1, 29, 3), -3.0f);
  EXPECT_EQ(cuts.c(1, 28, 3), -2.0f);
  // The pressure breakdown of the wet point only: components 1, 2, 3, 4, 5, 7, 13, 14.
  const std::pair<int, float> breakdown[] = {{13, -10}, {18, -20}, {19, -30}, {21, -40},
                                             {22, -50}, {31, -70}, {6, -130}, {16, -140},
                                             {20, -90}, {23, -150}};
  for (auto [j, v] : breakdown) EXPECT_EQ(cuts.c(1, j, 3), v) << j;
  // Slamming (component 9: fourth value 0, fifth 90) at both points.
  EXPECT_EQ(cuts.c(1, 24, 3), -180.0f);
  EXPECT_EQ(cuts.c(1, 26, 3), cuts.c(1, 24, 3) - cuts.c(1, 25, 3));
}

// A point on the lower bound of a box lies outside it, on the upper bound
// inside; the default transverse box of a cut through a point leaves the
// point to the aft part.
TEST_F(TwoPoints, BoxBoundsLowerExclusiveUpperInclusive) {
  in.options.ILIN = 0;
  struct Case {
    std::array<float, 6> box;
    float expected;
  } cases[] = {{{0.5f, big, -big, big, -big, big}, 0.0f},
               {{-big, 0.5f, -big, big, -big, big}, -130.0f},
               {{-big, big, -big, big, -0.5f, big}, 0.0f},
               {{-big, big, -big, big, -big, -0.5f}, -130.0f}};
  for (const Case& k : cases) {
    Cuts one;
    one.add(0, 0, 0, k.box);
    one.run(in);
    EXPECT_EQ(one.c(1, 6, 3), k.expected);  // the wet point's pressure component 13
  }
}

// Point loads: a force at a point in the box enters with the moment of its
// lever arm about the cut, M1 about the shear-centre height.
TEST_F(TwoPoints, PointLoadsAndTheShearCentreLever) {
  in.options.ILIN = 0;
  in.pressures.components = nullptr;
  const float where[3] = {2, 1, -1};
  const float force[6] = {1, 2, 3, 0, 0, 0};
  in.propellers = PointLoadList{1, where, force, 6, 1, 3};
  cuts.zshear[0] = 0.5f;
  cuts.run(in);
  // (F, M1 + (Py - yc) F3 - (Pz - zs) F2, M2 + (Pz - zc) F1 - (Px - xc) F3, M3 + (Px - xc) F2 - (Py
  // - yc) F1).
  const float expected[6] = {
      -1, -2, -3, -(1 * 3 - (-1.5f) * 2), -((-1) * 1 - 2 * 3), -(2 * 2 - 1 * 1)};
  for (int l = 1; l <= 6; ++l) {
    EXPECT_EQ(cuts.c(1, 10, l), expected[l - 1]) << l;
    EXPECT_EQ(cuts.t(1, l), expected[l - 1]) << l;
  }
}

// Inertia of the part from the cut mass matrix and the accelerations; in a
// linear run gravity acts along (-pitch, roll, 1).
TEST_F(TwoPoints, InertiaAndLinearGravity) {
  in.options.ILIN = 0;
  in.pressures.components = nullptr;
  std::array<float, 6> x{0, 0, 0, 0.1f, 0.2f, 0}, a{0, 0, 2, 0, 0, 0};
  in.motion.x = x.data(), in.motion.a = a.data();
  for (int k = 1; k <= 3; ++k) cuts.mass[static_cast<size_t>((k - 1) + 6 * (k - 1))] = 4.0f;
  cuts.run(in);
  EXPECT_EQ(cuts.c(1, 1, 3), 8.0f);
  EXPECT_EQ(cuts.c(1, 2, 1), -0.8f);
  EXPECT_EQ(cuts.c(1, 2, 2), 0.4f);
  EXPECT_EQ(cuts.c(1, 2, 3), 4.0f);
}

// A user-library force of (0, 0, 1e6 N) at a point of the whole-hull cut, in
// solver units 1e6 / (rho g L^3), arrives in "_fdll.ld" as 1e6 N, entered as
// every load applied to the part is: with the opposite sign (the load the
// rest of the body would have to carry). Single precision scaling there and
// back: a few parts in 1e7.
TEST_F(TwoPoints, LibraryForceArrivesInItsLoadFileInNewtons) {
  TempWorkdir work("library_load");
  CapturedUnit listing(6, "listing");
  const float L = 100, g = 9.81f, rho = 1025;
  in.options.ILIN = 0;
  in.options.USE_DLL = true;
  in.pressures.components = nullptr;
  const float where[3] = {0, 0, 0};  // at the cut point: no moment
  const float force[6] = {0, 0, 1e6f / (rho * g * L * L * L), 0, 0, 0};
  in.library = PointLoadList{1, where, force, 6, 1, 6};
  cuts.run(in);
  EXPECT_EQ(cuts.c(1, 40, 3), -force[2]);
  EXPECT_EQ(cuts.t(1, 3), -force[2]);
  LoadFileSettings s;
  s.IFORM = 1, s.FILLD = "run", s.nload = {1, 0, 0}, s.nstep = 10, s.FILESTATUS = "replace";
  s.ILOUT[40] = 1;
  LoadFileUnits units;
  OPEN_LOAD_FILES(s, units);
  std::array<LoadGroupRecord, 3> groups{};
  groups[0] = LoadGroupRecord{1, cuts.points.data(), cuts.total.data(), cuts.parts.data()};
  WRITE_LOADS(s, units, 0, 1.0f, true, LoadFileScales{L, g, rho}, LoadBoxPlacement{}, groups);
  for (int32_t u = 30; u <= 999; ++u)
    if (u != 123 && u != 6 && rt::is_open(u)) (void)rt::close_unit(u);
  const auto lines = testing::read_lines("run_x_fdll.ld");
  ASSERT_EQ(lines.size(), 2u);
  std::istringstream record(lines[1]);
  double t = 0, F[6] = {};
  record >> t;
  for (double& f : F) record >> f;
  EXPECT_NEAR(F[2], -1e6, 1e6 * 4 * eps);
  for (int l : {0, 1, 3, 4, 5}) EXPECT_EQ(F[l], 0.0) << l;
}

}  // namespace
}  // namespace tavik::solve
