#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mesh/free_surface_state.hpp"
#include "mesh/waterline_segments.hpp"

namespace tavik::mesh {
namespace {

// Port waterline patches as table rows: one row (NBZ = 0 is not used; NBZ = 1 with the
// first row on the waterline), x decreasing along the row, at y = 2.
struct PortPatch {
  float xfwd, dx;
  int32_t nx;
};

void set_up(const std::vector<PortPatch>& patches) {
  reset_mesh_state();
  free_surface_mesh = FreeSurfaceMesh{};
  const int32_t n = static_cast<int32_t>(patches.size());
  patch_data.npatch = n;
  patch_data.ptype.resize_fill(1, n);
  mesh_run.IDELETED.resize_fill(0, n);
  int32_t nptmax = 0;
  for (const PortPatch& p : patches) nptmax = std::max(nptmax, 2 * (p.nx + 1));
  FreeSurfaceWork& w = free_surface_work;
  w.PX.allocate(n, nptmax);
  w.PY.allocate(n, nptmax);
  w.PZ.allocate(n, nptmax);
  w.ZMIN = -1.0f;
  for (int32_t k = 1; k <= n; ++k) {
    const PortPatch& p = patches[static_cast<size_t>(k - 1)];
    mesh_parameters.NBX(k) = p.nx;
    mesh_parameters.NBZ(k) = 1;
    for (int32_t j = 1; j <= 2; ++j)
      for (int32_t i = 1; i <= p.nx + 1; ++i) {
        const int32_t m = (j - 1) * (p.nx + 1) + i;
        w.PX(k, m) = p.xfwd - p.dx * static_cast<float>(i - 1);
        w.PY(k, m) = 2.0f;
        w.PZ(k, m) = j == 1 ? 0.0f : -1.0f;
      }
  }
  FreeSurfaceMesh& fs = free_surface_mesh;
  fs.seg.allocate(n + 1);
  fs.ROWDESC.allocate(n);
  fs.IORDER.allocate(n);
}

std::vector<float> segment_x(int32_t s) {
  const FreeSurfaceMesh& fs = free_surface_mesh;
  std::vector<float> x;
  for (int32_t m = 1; m <= fs.NWLINT(s) + 1; ++m) x.push_back(fs.seg.WLX(s, m));
  return x;
}

TEST(WaterlineSegments, PatchesJoinIntoOneSegment) {
  struct Case {
    const char* name;
    std::vector<PortPatch> patches;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      // shared end point stored once
      {"touching patches", {{10.f, 1.f, 2}, {8.f, 1.f, 2}}, {10.f, 9.f, 8.f, 7.f, 6.f}},
      // a gap of 2.5 intervals gets two points at 1/3 and 2/3 of it
      {"bridged gap",
       {{10.f, 1.f, 2}, {5.5f, 1.f, 1}},
       {10.f, 9.f, 8.f, 7.1666667f, 6.3333333f, 5.5f, 4.5f}},
      // listed aft patch first: visited in order of decreasing forward x
      {"sorted by forward x", {{8.f, 1.f, 2}, {10.f, 1.f, 2}}, {10.f, 9.f, 8.f, 7.f, 6.f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_up(c.patches);
    build_waterline_segments(patch_data, mesh_parameters, mesh_run.IDELETED);
    const FreeSurfaceMesh& fs = free_surface_mesh;
    ASSERT_EQ(fs.NSEG, 1);
    const std::vector<float> x = segment_x(1);
    ASSERT_EQ(x.size(), c.expected.size());
    for (size_t m = 0; m < x.size(); ++m) EXPECT_NEAR(x[m], c.expected[m], 1e-5f) << m;
    EXPECT_EQ(fs.seg.SX0(1), x.front());
    EXPECT_EQ(fs.seg.SX1(1), x.back());
    EXPECT_FLOAT_EQ(fs.seg.WLDX(1), (x.front() - x.back()) / (x.size() - 1));
  }
}

TEST(WaterlineSegments, NoWaterlinePatchGivesStraightCentreLine) {
  set_up({{10.f, 1.f, 2}});
  patch_data.ptype(1) = 0;
  patch_data.xFP = 4.0f;
  patch_data.xAP = -4.0f;
  mesh_parameters.NWL = 0;
  build_waterline_segments(patch_data, mesh_parameters, mesh_run.IDELETED);
  const FreeSurfaceMesh& fs = free_surface_mesh;
  EXPECT_EQ(mesh_parameters.NWL, 40);
  EXPECT_EQ(fs.NSEG, 1);
  EXPECT_EQ(fs.NWLINT(1), 40);
  EXPECT_FLOAT_EQ(fs.seg.WLDX(1), 0.2f);
  EXPECT_EQ(fs.seg.WLX(1, 41), -4.0f);
}

}  // namespace
}  // namespace tavik::mesh
