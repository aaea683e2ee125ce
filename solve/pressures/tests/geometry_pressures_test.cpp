#include "solve/pressures/geometry_pressures.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/unformatted.hpp"
#include "runtime/units.hpp"
#include "solve/body/wetted_dry_panels.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::any_line_has;
using testing::CapturedUnit;
using testing::TempWorkdir;

constexpr int32_t geo_unit = 42;
constexpr int32_t nwet = 1, N = 2, npan = nwet + N, ndof = 6;

// Two dry panels, two levels of 0.5: both level tables hold (1, 0, 0, 1, 1)
// (h = Delta), a of level k is (0, 0, k / 2), b = c = d = 0.
void write_geo_file(int32_t panels) {
  rt::OpenSpec s;
  s.file = "dry.geopress";
  s.status = rt::FileStatus::Replace;
  s.form = rt::Form::Unformatted;
  ASSERT_TRUE(rt::open_unit(geo_unit, s).ok());
  ASSERT_TRUE(rt::write_unf(geo_unit, int32_t{2}, panels, 1.0f).ok());
  ASSERT_TRUE(rt::write_unf(geo_unit, std::vector<int32_t>{2, 2}).ok());
  for (int k = 1; k <= 2; ++k)
    ASSERT_TRUE(rt::write_unf(geo_unit, std::vector<float>{0, 0, 1, 0}).ok());
  for (int k = 1; k <= 2; ++k)
    ASSERT_TRUE(rt::write_unf(geo_unit, std::vector<float>{1, 0, 0, 1, 1, 1, 0, 0, 1, 1}).ok());
  for (int i = 1; i <= panels; ++i)
    for (int k = 1; k <= 2; ++k) {
      std::vector<float> v(12, 0.0f);
      v[8] = 0.5f * float(k);  // a3
      ASSERT_TRUE(rt::write_unf(geo_unit, v).ok());
    }
  ASSERT_TRUE(rt::close_unit(geo_unit).ok());
  s.status = rt::FileStatus::Old;
  ASSERT_TRUE(rt::open_unit(geo_unit, s).ok());
}

// One hull point and two dry points of a hull at rest in calm water; the
// pressure step's wet test (flags, depths) is set by each test.
struct GeometryPressureStep : ::testing::Test {
  EulerState euler;  // the body's Euler matrices of the step
  TempWorkdir work{"geopress_step"};
  CapturedUnit debug_log{123, "debug.log"};
  CapturedUnit listing{6, "listing"};
  input::TavikInp inp;
  RunState run;
  PressureCall call;
  PressuresState pressures;  // the test's own pressure-step state
  OFFBODY_ARRAYS offbody;    // the dry panels' wetted-geometry block
  BodyState body;
  geometry::PANEL_ARRAYS pa;  // the body list of the three points
  MotionsState motions;       // the modal accelerations

  void SetUp() override {
    run.dims = SOLVER_DIMS{};
    run.dims.npan = npan, run.dims.npan_dry = N, run.dims.nmot = ndof;
    run.panel_counts.nbody = nwet;
    run.geopress_unit = geo_unit;
    inp.ILIN = 3, inp.GEOPRESS = true, inp.TSTEP = 0.1f, inp.NOMEGA = 0;
    pa = geometry::PANEL_ARRAYS{};
    pa.body_xct.allocate(3, npan), pa.body_nvec.allocate(ndof, npan), pa.body_area.allocate(npan);
    // The dry points at (0.5, 0, 0.1), facing along x, areas 0.5.
    for (int32_t j = 2; j <= npan; ++j) {
      pa.body_xct(1, j) = 0.5f, pa.body_xct(3, j) = 0.1f;
      pa.body_nvec(1, j) = 1.0f, pa.body_area(j) = 0.5f;
    }
    pressures = PressuresState{};
    size_pressure_vectors(pressures.vectors, ndof, npan);
    for (int32_t j = 1; j <= npan; ++j)
      for (int d = 1; d <= 3; ++d) pressures.vectors.point_wave_coords(d, j) = pa.body_xct(d, j);
    OFFBODY_ARRAYS& o = offbody;
    o = OFFBODY_ARRAYS{};
    o.wetgeo_vec.allocate(3, N, 2);
    for (auto* v : {&o.wetgeo_a, &o.wetgeo_b, &o.wetgeo_c, &o.wetgeo_d}) v->allocate(3, N);
    o.dry_panel_records.allocate(N);
    o.wetgeo_val.allocate(N, 2);
    o.mode_panel_matrix.allocate(ndof, N);
    o.dry_vec_a.allocate(N), o.dry_vec_b.allocate(N);
    pressures.geometry.dry_panel_pressure.allocate(5, N);
    motions.SDIS.allocate(rt::Bounds{0, 4}, ndof);
    motions = MotionsState{};
    size_motion_histories(motions, 6, ndof);
    pressures.pressure_components.allocate(5, npan, 15);
    euler = EulerState{};
    euler.m.rot_earth_to_body = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  }
  void TearDown() override {
    (void)rt::close_unit(geo_unit);
    body = BodyState{};
    run.dims = SOLVER_DIMS{};
  }
  // The wet test's result of dry point i: wet with the water surface at
  // height eta, or dry.
  void wet_at(int32_t i, float eta) {
    pressures.vectors.panel_wet_flag(nwet + i) = 0;
    pressures.vectors.panel_wet_depth(nwet + i) =
        eta - pressures.vectors.point_wave_coords(3, nwet + i);
  }
  void dry_at(int32_t i) {
    pressures.vectors.panel_wet_flag(nwet + i) = 1;
    pressures.vectors.panel_wet_depth(nwet + i) = 0.0f;
  }
  struct Forces {
    std::vector<float> geoprs, totgeoprs;
  };
  Forces forces() {
    FA<float, 1> g(ndof), t(ndof);
    integrate_geometry_pressures(pa, pressures.geometry, ndof, nwet, npan, g, t);
    return {{g.begin(), g.end()}, {t.begin(), t.end()}};
  }
};

// While no dry panel is wet the geometry pressures and their forces are
// zero and every dry point is marked dry.
TEST_F(GeometryPressureStep, ZeroWhileNoDryPanelIsWet) {
  write_geo_file(N);
  get_geo(body.wetted_geometry, 6, geo_unit, true, N);
  motions.body_vel_hist(4, 3) = 0.2f, motions.body_acc_hist(4, 3) = 0.3f;
  dry_at(1), dry_at(2);
  dry_panel_geometry_pressures(inp, run, pa, pressures, body, motions, offbody, call, euler.m);
  for (int32_t i = 1; i <= N; ++i) {
    EXPECT_EQ(offbody.dry_vec_a(i), 1.0f);
    EXPECT_EQ(pressures.geometry.g1(i), 0.0f);
    EXPECT_EQ(pressures.geometry.g2(i), 0.0f);
  }
  const Forces f = forces();
  for (int k = 0; k < ndof; ++k) {
    EXPECT_EQ(f.geoprs[k], 0.0f);
    EXPECT_EQ(f.totgeoprs[k], 0.0f);
  }
}

// A heaving hull in calm water, its first dry point wetted to 0.6 (level 2,
// S = 0.8: a = 0.2 (0, 0, 1) + 0.8 (0, 0, 0.5) = (0, 0, 0.6)): the relative
// velocity is the point's own, Delta = (0, 0, w), h = Delta, so T = -w^2/2;
// the heave mode term is m3 = -a3, and with the heave acceleration alone
// g1 = -(qdd3 m3 + T), g2 = -T, and geoadms = g2 - g1 = qdd3 m3. Alike with
// the tables in memory and read every step; a panel wetted in one call and
// left dry in the next keeps nothing of the first.
TEST_F(GeometryPressureStep, WettedPanelTermsInMemoryAndFromTheFileAlike) {
  const float w = 0.2f, qdd = 0.3f, a3 = 0.6f;
  const float T = -0.5f * w * w, g1 = -(qdd * -a3 + T), g2 = -T;
  for (bool mem : {true, false}) {
    SCOPED_TRACE(mem);
    SetUp();
    write_geo_file(N);
    get_geo(body.wetted_geometry, 6, geo_unit, mem, N);
    motions.body_vel_hist(4, 3) = w, motions.body_acc_hist(4, 3) = qdd;
    wet_at(1, 0.6f), dry_at(2);
    dry_panel_geometry_pressures(inp, run, pa, pressures, body, motions, offbody, call, euler.m);
    EXPECT_EQ(offbody.dry_vec_a(1), 0.0f);
    EXPECT_EQ(offbody.dry_vec_a(2), 1.0f);
    // Order-1 float products of the panel's geometry and the body's motion: ~8 float epsilons
    // (1e-6).
    EXPECT_NEAR(offbody.wetgeo_vec(3, 1, 2), a3, 1e-6f);
    EXPECT_NEAR(offbody.mode_panel_matrix(3, 1), -a3, 1e-6f);
    EXPECT_NEAR(pressures.geometry.g1(1), g1, 1e-6f);
    EXPECT_NEAR(pressures.geometry.g2(1), g2, 1e-6f);
    EXPECT_NEAR(offbody.wetgeo_val(1, 2), 0.6f, 1e-6f);  // the elevation B
    // The forces of the point facing along x with area 0.5.
    const Forces f = forces();
    EXPECT_NEAR(f.geoprs[0], 0.5f * g2, 1e-6f);
    EXPECT_NEAR(f.totgeoprs[0], 0.5f * g1, 1e-6f);
    EXPECT_NEAR(f.geoprs[0] - f.totgeoprs[0], 0.5f * qdd * -a3, 1e-6f);
    // The next call with the panel dry again.
    dry_at(1);
    dry_panel_geometry_pressures(inp, run, pa, pressures, body, motions, offbody, call, euler.m);
    EXPECT_EQ(pressures.geometry.g1(1), 0.0f);
    EXPECT_EQ(offbody.dry_vec_b(1), 0.0f);
    EXPECT_EQ(offbody.mode_panel_matrix(3, 1), 0.0f);
    EXPECT_EQ(forces().totgeoprs[0], 0.0f);
    TearDown();
  }
}

// A file that no longer matches the dry geometry when it is read again
// every step stops the run with the mismatch in debug.log and the listing.
TEST_F(GeometryPressureStep, CountMismatchOfAFileReadEveryStepStops) {
  write_geo_file(N);
  get_geo(body.wetted_geometry, 6, geo_unit, false, N);
  (void)rt::close_unit(geo_unit);
  write_geo_file(N + 1);
  wet_at(1, 0.6f), dry_at(2);
  EXPECT_EQ(testing::stop_status([&] {
              dry_panel_geometry_pressures(inp, run, pa, pressures, body, motions, offbody, call,
                                           euler.m);
            }),
            2);
  for (auto* lines : {&debug_log, &listing}) {
    const auto l = lines->lines();
    EXPECT_TRUE(any_line_has(l, "ERROR: Error found in get_pgeo: npan_dry mismatch"));
    EXPECT_TRUE(any_line_has(l, "/= npan_dry in geo file"));
  }
}

}  // namespace
}  // namespace tavik::solve
