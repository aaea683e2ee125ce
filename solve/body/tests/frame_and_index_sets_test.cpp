// The placement of the panel model: the animation matrix is a rotation that
// maps points as to_local_coords does, the load-cut transforms move points,
// heights and bounded box sides; and the nearest mesh nodes of the point
// sets against a brute-force search of their own.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "input/tavik_inp.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/body/index_sets.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::solve {
namespace {

const LoadingFrame frames[] = {
    {0, 0, 0, 0, 0, 0, false},
    {0.3f, -0.1f, 0.05f, 0.2f, -0.1f, 0.7f, false},
    {0.3f, -0.1f, 0.05f, 0.2f, -0.1f, 0.7f, true},
};

TEST(AnimationFrame, RotationOfDeterminantOneMappingPointsAsTheFrame) {
  const float eps = std::numeric_limits<float>::epsilon();
  for (const LoadingFrame& f : frames) {
    SCOPED_TRACE(f.rotate_first ? "rotate first" : "move first");
    const auto m = make_anim_transform(f);
    auto at = [&](int r, int c) { return m[static_cast<size_t>(4 * (c - 1) + r - 1)]; };
    // R R^T = I and det R = 1, to a few float roundings.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        float d = 0;
        for (int k = 1; k <= 3; ++k) d += at(i, k) * at(j, k);
        EXPECT_NEAR(d, i == j ? 1.0f : 0.0f, 4 * eps);
      }
    const float det = at(1, 1) * (at(2, 2) * at(3, 3) - at(2, 3) * at(3, 2)) -
                      at(1, 2) * (at(2, 1) * at(3, 3) - at(2, 3) * at(3, 1)) +
                      at(1, 3) * (at(2, 1) * at(3, 2) - at(2, 2) * at(3, 1));
    EXPECT_NEAR(det, 1.0f, 4 * eps);
    EXPECT_EQ(at(4, 1), 0.0f);
    EXPECT_EQ(at(4, 4), 1.0f);
    // The homogeneous map is the frame's move.
    const float p[3] = {1.5f, -0.4f, 0.25f};
    float x = p[0], y = p[1], z = p[2];
    support::to_local_coords(x, y, z, f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first);
    const float q[3] = {x, y, z};
    for (int r = 1; r <= 3; ++r) {
      const float v = at(r, 1) * p[0] + at(r, 2) * p[1] + at(r, 3) * p[2] + at(r, 4);
      EXPECT_NEAR(v, q[r - 1], 8 * eps) << "row " << r;
    }
  }
}

TEST(LoadCutTransforms, PointHeightAndBoundedSides) {
  const LoadingFrame& f = frames[1];
  const float big = std::numeric_limits<float>::max() / 100.0f;  // an open side over L = 100
  std::array<float, 3> p{0.4f, 0.02f, -0.03f};
  float h = 0.01f;
  std::array<float, 6> box{0.1f, big, -big, big, -big, big};
  const std::array<float, 6> before = box;
  // The height is the z of (x, y of the cut point, height) in the frame.
  float hx = p[0], hy = p[1], hz = h;
  support::to_local_coords(hx, hy, hz, f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first);
  float px = p[0], py = p[1], pz = p[2];
  support::to_local_coords(px, py, pz, f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first);

  auto p1 = p;
  float h1 = h;
  auto box1 = box;
  TRANSFORM_POINT(p1, h1, box1, f);
  EXPECT_EQ(p1, (std::array<float, 3>{px, py, pz}));
  EXPECT_EQ(h1, hz);
  EXPECT_EQ(box1, before);  // the box is not used

  TRANSFORM_POINT_PAIR(p, h, box, f);
  EXPECT_EQ(p, p1);
  EXPECT_EQ(h, hz);
  // Only x low is bounded: it takes the x of the moved corner (0.1, 0, 0);
  // the five open sides keep their values.
  float cx = 0.1f, cy = 0, cz = 0;
  support::to_local_coords(cx, cy, cz, f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first);
  EXPECT_EQ(box[0], cx);
  for (int k = 1; k < 6; ++k)
    EXPECT_EQ(box[static_cast<size_t>(k)], before[static_cast<size_t>(k)]) << k;
}

// A small mesh: sheet 1 a free-surface grid, sheet 2 a body-problem hull
// sheet (never a candidate, but counted), sheet 3 another grid.
geometry::PANEL_ARRAYS small_mesh(std::mt19937& gen) {
  geometry::PANEL_ARRAYS pa;
  const int32_t np1[3] = {5, 4, 6}, np2[3] = {4, 3, 5}, kp[3] = {3, 2, 2}, mp[3] = {0, 1, 0};
  int32_t nodes = 0;
  for (int s = 0; s < 3; ++s) nodes += (np1[s] - 1) * (np2[s] - 1);
  for (auto* a : {&pa.NP1, &pa.NP2, &pa.KP, &pa.MP}) a->allocate(3);
  for (int s = 1; s <= 3; ++s)
    pa.NP1(s) = np1[s - 1], pa.NP2(s) = np2[s - 1], pa.KP(s) = kp[s - 1], pa.MP(s) = mp[s - 1];
  pa.sheet_nodes.allocate(3, nodes);
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  for (int32_t k = 1; k <= nodes; ++k)
    for (int d = 1; d <= 3; ++d) pa.sheet_nodes(d, k) = u(gen);
  return pa;
}

// The nearest candidate by a search of the test's own: all nodes, mirror
// images numbered after them, lowest number on a tie.
int32_t brute_force(const geometry::PANEL_ARRAYS& pa, float x, float y, const float* z, bool mirror,
                    int32_t keep) {
  const int32_t total = static_cast<int32_t>(pa.sheet_nodes.extent(2));
  double best = 1e6;
  int32_t found = keep;
  for (int32_t k = 1; k <= total; ++k) {
    const bool hull = (k > 12 && k <= 12 + 6);  // sheet 2's nodes
    if (hull) continue;
    const bool m = mirror && y < 0;
    const double dx = x - pa.sheet_nodes(1, k), dy = (m ? -y : y) - pa.sheet_nodes(2, k);
    const double dz = z ? *z - pa.sheet_nodes(3, k) : 0.0;
    const double d = dx * dx + dy * dy + dz * dz;
    if (d < best) best = d, found = m ? k + total : k;
  }
  return found;
}

TEST(NearestNodes, AgreeWithABruteForceSearch) {
  std::mt19937 gen(7);
  const geometry::PANEL_ARRAYS pa = small_mesh(gen);
  std::uniform_real_distribution<float> u(-1.2f, 1.2f);
  input::TavikInp inp;
  inp.NREL = 40, inp.NWEL = 40;
  for (int32_t i = 1; i <= 40; ++i) {
    inp.XREL(i) = u(gen), inp.YREL(i) = u(gen), inp.XWEL(i) = u(gen), inp.YWEL(i) = u(gen);
  }
  for (int isym : {0, 1}) {
    SCOPED_TRACE(isym);
    POINT_NODES point_nodes;
    point_nodes.rel_node.fill(-7);
    point_nodes.wel_node.fill(-7);
    INITINDXREL(inp, pa, 3, isym, point_nodes);
    INITINDXWEL(inp, pa, 3, isym, point_nodes);
    for (int32_t i = 1; i <= 40; ++i) {
      EXPECT_EQ(point_nodes.rel_node(i),
                brute_force(pa, inp.XREL(i), inp.YREL(i), nullptr, isym == 1, -7))
          << i;
      EXPECT_EQ(point_nodes.wel_node(i),
                brute_force(pa, inp.XWEL(i), inp.YWEL(i), nullptr, isym == 1, -7))
          << i;
    }
    EXPECT_EQ(point_nodes.rel_node(41), -7);  // beyond NREL nothing is written
  }
  // Slamming points: in space, always mirrored below y = 0; a point far
  // from every node keeps its index.
  float x[3] = {0.2f, -0.5f, 3000.0f}, y[3] = {-0.3f, 0.4f, 0.0f}, z[3] = {0.1f, -0.2f, 0.0f};
  int32_t node[3] = {-1, -1, -5};
  INDXSLAMBOX(pa, 3, x, y, z, node, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(node[i], brute_force(pa, x[i], y[i], &z[i], true, -5 + 4 * (i < 2))) << i;
  EXPECT_EQ(node[2], -5);
  EXPECT_GT(node[0], 12 + 6 + 20);  // a mirror image number
}

TEST(NearestNodes, TiesTakeTheLowerNumber) {
  geometry::PANEL_ARRAYS pa;
  for (auto* a : {&pa.NP1, &pa.NP2, &pa.KP, &pa.MP}) a->allocate(1);
  pa.NP1(1) = 3, pa.NP2(1) = 2, pa.KP(1) = 3, pa.MP(1) = 0;  // one row of two nodes
  pa.sheet_nodes.allocate(3, 2);
  pa.sheet_nodes(1, 1) = -1, pa.sheet_nodes(1, 2) = 1;
  float x = 0, y = 0;
  int32_t node = 0;
  nearest_nodes(pa, 1, 1, &x, &y, nullptr, true, &node);
  EXPECT_EQ(node, 1);
}

}  // namespace
}  // namespace tavik::solve
