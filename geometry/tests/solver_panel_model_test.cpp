#include "geometry/solver_panel_model.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/tests/solver_model.hpp"
#include "geometry/vec3.hpp"
#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

using test::SolverModel;
using testing::CapturedUnit;
using testing::TempWorkdir;

Vec3<float> node_at(const PANEL_ARRAYS& pa, int32_t n) {
  return {pa.sheet_nodes(1, n), pa.sheet_nodes(2, n), pa.sheet_nodes(3, n)};
}

// The normal the corner sense gives, (P3 - P1) x (P4 - P2).
Vec3<float> corner_normal(const PANEL_ARRAYS& pa, int32_t p) {
  const auto c = [&](int q) { return node_at(pa, pa.pan_nodes(4 * (p - 1) + q)); };
  return cross(c(3) - c(1), c(4) - c(2));
}

Vec3<float> normal_of(const PANEL_ARRAYS& pa, int32_t g) {
  return {pa.mode_normal(1, g), pa.mode_normal(2, g), pa.mode_normal(3, g)};
}

// The half box mirrored by SSG2GEO against the same box meshed whole: counts
// exactly double, mirror values exact, corners turning the other way round,
// and every body panel of one model found in the other.
TEST(SSG2GEO, HalfBodyMirrorEqualsWholeBody) {
  TempWorkdir work("ssg2geo");
  CapturedUnit debug_log(123, "debug.log");
  const auto half_sheets = test::half_box_sheets();
  auto whole_sheets = half_sheets;
  for (const auto& s : test::mirrored(half_sheets)) whole_sheets.push_back(s);
  test::write_sheet_file("half.ssg", 1, half_sheets);
  test::write_sheet_file("whole.ssg", 0, whole_sheets);
  SolverModel half, whole;
  test::read_solver_model("half.ssg", half);
  test::read_solver_model("whole.ssg", whole);
  const PANEL_ARRAYS& h = half.pa;

  // Counts of the file's sheets: four sheets of 5 x 5 panels, 6 x 6 nodes.
  EXPECT_EQ(half.counts.npan_grid, 2 * 100);
  EXPECT_EQ(half.counts.nbody, 2 * 75);
  EXPECT_EQ(half.counts.nnodes_grid, 2 * 144);
  EXPECT_EQ(half.counts.nslot, 2 * 4 * 49);
  EXPECT_EQ(whole.counts.npan_grid, half.counts.npan_grid);
  EXPECT_EQ(whole.counts.nbody, half.counts.nbody);
  EXPECT_EQ(whole.counts.nnodes_grid, half.counts.nnodes_grid);
  EXPECT_EQ(whole.counts.nslot, half.counts.nslot);

  const int32_t S = half.counts.nslot / 2, N = half.counts.nnodes_grid / 2,
                P = half.counts.npan_grid / 2;
  for (int32_t m = 1; m <= S; ++m) {
    EXPECT_EQ(h.xct(2, S + m), -h.xct(2, m));
    for (int32_t k = 1; k <= 6; ++k)
      EXPECT_EQ(h.mode_normal(k, S + m), (k % 2 ? 1 : -1) * h.mode_normal(k, m)) << m << " " << k;
  }
  // The file's panels and their mirrors both list corners in the sense of
  // their normal; the mirror lists its nodes' images in reverse cyclic order.
  for (int32_t p = 1; p <= P; ++p) {
    const int32_t* c = &h.pan_nodes(4 * (p - 1) + 1);
    const int32_t* cm = &h.pan_nodes(4 * (P + p - 1) + 1);
    EXPECT_EQ(cm[0] - N, c[2]);
    EXPECT_EQ(cm[1] - N, c[1]);
    EXPECT_EQ(cm[2] - N, c[0]);
    EXPECT_EQ(cm[3] - N, c[3]);
  }
  for (int32_t e = 1; e <= half.counts.nbody; ++e) {
    SCOPED_TRACE(e);
    const int32_t g = h.body_slot(e), p = h.body_pan(e);
    EXPECT_EQ(h.body_flag(g), 1);
    // One sense of rotation about the normal for the file's and the mirrored panels.
    EXPECT_LT(dot(corner_normal(h, p), normal_of(h, g)), 0.0f);
    EXPECT_EQ(h.body_area(e), h.panel_moments(1, g));
    EXPECT_EQ(h.body_nvec(3, e), h.mode_normal(3, g));
    // The same panel in the whole model: same centroid, normal and area.
    bool found = false;
    for (int32_t f = 1; f <= whole.counts.nbody && !found; ++f) {
      const int32_t gw = whole.pa.body_slot(f);
      if (std::fabs(whole.pa.xct(1, gw) - h.xct(1, g)) > 1e-5f ||
          std::fabs(whole.pa.xct(2, gw) - h.xct(2, g)) > 1e-5f ||
          std::fabs(whole.pa.xct(3, gw) - h.xct(3, g)) > 1e-5f)
        continue;
      found = true;
      for (int32_t k = 1; k <= 6; ++k)
        EXPECT_NEAR(whole.pa.mode_normal(k, gw), h.mode_normal(k, g), 1e-5f) << k;
      EXPECT_NEAR(whole.pa.panel_moments(1, gw), h.panel_moments(1, g), 1e-6f);
    }
    EXPECT_TRUE(found);
  }
  // Waterline: side and bow nodes at z = 0 (6 + 6), both halves; the bow's
  // centre-plane node twice, its free-surface nodes N apart.
  EXPECT_EQ(half.waterline.nwl, 2 * 12);
  EXPECT_EQ(whole.waterline.nwl, half.waterline.nwl);
  int on_plane = 0;
  for (int32_t w = 0; w < half.waterline.nwl; ++w)
    if (half.waterline.wl_y[w] == 0.0f && half.waterline.wl_x[w] == 2.0f) ++on_plane;
  EXPECT_EQ(on_plane, 2);
  const int32_t nf = half.waterline.nwl / 2;
  for (int32_t w = 0; w < nf; ++w) {
    EXPECT_EQ(half.waterline.wl_fs_node[nf + w], half.waterline.wl_fs_node[w] + N);
    EXPECT_EQ(half.waterline.wl_y[nf + w], -half.waterline.wl_y[w]);
  }
  const auto lines = debug_log.lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front(), " ENTER SSG2GEO...");
}

// A full body keeps the file's corner order and touches nothing beyond its
// sheets; a sheet with MP = 0 is numbered but gives no body panel; the
// nearest free-surface node is the lowest of equal distances.
TEST(SSG2GEO, FullBodyOrderAndFreeSurfaceNodes) {
  TempWorkdir work("ssg2geo");
  CapturedUnit debug_log(123, "debug.log");
  test::write_sheet_file("half.ssg", 0, test::half_box_sheets());
  SolverModel m;
  test::read_solver_model("half.ssg", m);
  const PANEL_ARRAYS& pa = m.pa;
  EXPECT_EQ(m.counts.npan_grid, 100);
  EXPECT_EQ(m.counts.nbody, 75);
  // Panel 1 of sheet 1 (NP1 - 1 = 6 nodes a row): node(1,1), node(1,0), node(0,0), node(0,1).
  EXPECT_EQ(pa.pan_nodes(1), 8);
  EXPECT_EQ(pa.pan_nodes(2), 2);
  EXPECT_EQ(pa.pan_nodes(3), 1);
  EXPECT_EQ(pa.pan_nodes(4), 7);
  EXPECT_EQ(pa.pan_nodes(4 * 100 + 1), 0);
  EXPECT_EQ(pa.body_pan(75), 75);
  // The waterline node (2, 1, 0) is nearest to the free-surface node (2, 1.2, 0).
  const int32_t fs_first = 3 * 36;  // nodes of the hull sheets
  for (int32_t w = 0; w < m.waterline.nwl; ++w) {
    const int32_t n = m.waterline.wl_fs_node[w];
    EXPECT_GT(n, fs_first);
    EXPECT_EQ(pa.sheet_nodes(2, n), 1.2f);
  }
}

TEST(SSG2GEO, NoSheets) {
  TempWorkdir work("ssg2geo");
  CapturedUnit debug_log(123, "debug.log");
  SolverModel m;
  test::size_solver_model(m.pa, 6, 10, 10, 2, 10);
  m.counts.nbody = 7;
  SSG2GEO(6, 1, 0, m.pa, m.counts, m.waterline);
  EXPECT_EQ(m.counts.nbody, 0);
  EXPECT_EQ(m.counts.nslot, 0);
  EXPECT_EQ(m.waterline.nwl, 0);
  EXPECT_EQ(debug_log.lines().size(), 2u);
}

// A body sheet of kind 1 gives body-list entries that a sizing counting only
// kind-2 sheets leaves no room for: the run stops naming both counts.
TEST(SSG2GEO, BodyListTooSmallForKindOneSheet) {
  TempWorkdir work("ssg2geo");
  CapturedUnit debug_log(123, "debug.log");
  CapturedUnit listing(6, "listing");
  auto sheets = test::half_box_sheets();
  sheets[2].KP = 1;  // the bow face as a kind-1 body sheet
  test::write_sheet_file("kind1.ssg", 1, sheets);
  SolverModel m;
  test::read_solver_model("kind1.ssg", m, false);
  EXPECT_EQ(ssg2geo_body_panel_count(1, m.file.nsheet, m.pa), 150);
  m.pa.body_pan.allocate(2 * 50);  // kind-2 sheets with MP = 1 only
  EXPECT_EQ(
      testing::stop_status([&] { SSG2GEO(6, 1, m.file.nsheet, m.pa, m.counts, m.waterline); }), 2);
  const auto lines = listing.lines();
  EXPECT_TRUE(testing::any_line_has(lines, "has room for 100 entries; the sheet model needs 150."));
}

// More than 800 waterline nodes (both halves) stop the run naming the limit.
TEST(SSG2GEO, WaterlineListOverflowStops) {
  TempWorkdir work("ssg2geo");
  CapturedUnit debug_log(123, "debug.log");
  CapturedUnit listing(6, "listing");
  // A side with 400 panels along the waterline: 401 nodes, 802 with the mirror.
  test::write_sheet_file("long.ssg", 1,
                         {{400, 5, 2, 1, [](double s, double t, double& x, double& y, double& z) {
                             x = test::lin(-2, 2, s), y = 1, z = test::lin(-1, 0, t);
                           }}});
  SolverModel m;
  test::read_solver_model("long.ssg", m, false);
  EXPECT_EQ(
      testing::stop_status([&] { SSG2GEO(6, 1, m.file.nsheet, m.pa, m.counts, m.waterline); }), 2);
  EXPECT_TRUE(testing::any_line_has(listing.lines(), "More waterline nodes than the limit of"));
}

}  // namespace
}  // namespace tavik::geometry
