#include "support/transforms/transforms.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace tavik::support {
namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;
// cos(π/2) in single precision is about -4.4e-8; a few float epsilons cover it.
constexpr float kTol = 4 * std::numeric_limits<float>::epsilon();

struct Vec {
  float x, y, z;
};

Vec local(Vec p, Vec o, Vec a, bool flag) {
  to_local_coords(p.x, p.y, p.z, o.x, o.y, o.z, a.x, a.y, a.z, flag);
  return p;
}

TEST(RotateXY, QuarterTurnAboutOriginIsRelativeToCentre) {
  float x = 1, y = 0;
  rotate_xy(x, y, 0, 0, kHalfPi);
  EXPECT_NEAR(x, 0, kTol);
  EXPECT_NEAR(y, -1, kTol);
  // The centre is not added back: rotating the centre itself gives the origin.
  x = 3, y = 4;
  rotate_xy(x, y, 3, 4, 0.7f);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// Single-axis rotations against the right-hand rule: the table's expected images.
TEST(ToLocalCoords, SingleAxisRotationsAndTranslation) {
  struct Case {
    const char* what;
    Vec p, origin, angles;
    bool flag;
    Vec expect;
  } cases[] = {
      {"translate first", {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, false, {0, 1, 2}},
      {"rotate first", {1, 2, 3}, {1, 1, 1}, {0, 0, 0}, true, {0, 1, 2}},
      {"heel y->z", {0, 1, 0}, {0, 0, 0}, {kHalfPi, 0, 0}, false, {0, 0, 1}},
      {"heel z->-y", {0, 0, 1}, {0, 0, 0}, {kHalfPi, 0, 0}, false, {0, -1, 0}},
      {"trim x->-z", {1, 0, 0}, {0, 0, 0}, {0, kHalfPi, 0}, false, {0, 0, -1}},
      {"yaw x->y", {1, 0, 0}, {0, 0, 0}, {0, 0, kHalfPi}, false, {0, 1, 0}},
      // Order of the two steps matters once there is a rotation.
      {"yaw, translate first", {2, 0, 0}, {1, 0, 0}, {0, 0, kHalfPi}, false, {0, 1, 0}},
      {"yaw, rotate first", {2, 0, 0}, {1, 0, 0}, {0, 0, kHalfPi}, true, {-1, 2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec r = local(c.p, c.origin, c.angles, c.flag);
    EXPECT_NEAR(r.x, c.expect.x, 2 * kTol);
    EXPECT_NEAR(r.y, c.expect.y, 2 * kTol);
    EXPECT_NEAR(r.z, c.expect.z, 2 * kTol);
  }
}

TEST(ToGlobalCoords, InvertsToLocalForEitherFlag) {
  const Vec p{12.5f, -3.25f, 4.0f}, o{1.5f, -0.5f, 2.0f}, a{0.3f, -0.2f, 1.1f};
  for (bool flag : {false, true}) {
    SCOPED_TRACE(flag ? "rotate first" : "translate first");
    Vec q = local(p, o, a, flag);
    to_global_coords(q.x, q.y, q.z, o.x, o.y, o.z, a.x, a.y, a.z, flag);
    // Magnitudes up to ~15: a few ulps of that scale.
    const float tol = 15 * 8 * std::numeric_limits<float>::epsilon();
    EXPECT_NEAR(q.x, p.x, tol);
    EXPECT_NEAR(q.y, p.y, tol);
    EXPECT_NEAR(q.z, p.z, tol);
  }
}

TEST(FrameRotation, IsOrthonormalWithUnitDeterminant) {
  float R[3][3];
  frame_rotation(0.4f, -1.0f, 2.5f, R);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float d = 0;
      for (int k = 0; k < 3; ++k) d += R[k][i] * R[k][j];
      EXPECT_NEAR(d, i == j ? 1.0f : 0.0f, kTol) << i << "," << j;
    }
  const float det = R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) -
                    R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
                    R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
  EXPECT_NEAR(det, 1.0f, kTol);
}

using Mat6 = std::array<float, 36>;
float& el(Mat6& m, int i, int j) {
  return m[(i - 1) + 6 * (j - 1)];
}

TEST(ReorderMatrixRecord, StatusAndBlockTransposes) {
  Mat6 id{};
  for (int i = 1; i <= 6; ++i) el(id, i, i) = 1;

  Mat6 rot{};
  float R[3][3];
  frame_rotation(0.3f, 0.5f, -0.8f, R);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) el(rot, i + 1, j + 1) = el(rot, i + 4, j + 4) = R[i][j];

  Mat6 twice{};
  for (int i = 1; i <= 6; ++i) el(twice, i, i) = 2;

  // A rotation nudged by 1e-3 in one entry: inverse within 1 % but not exact.
  Mat6 nudged = rot;
  el(nudged, 1, 1) += 1e-3f;

  struct Case {
    const char* what;
    Mat6 m;
    int32_t status;
  } cases[] = {{"identity", id, 0},
               {"rotations on the diagonal", rot, 0},
               {"2 on the diagonal", twice, -1},
               {"nearly a rotation", nudged, 1}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Mat6 t{};
    int32_t status = 99;
    reorder_matrix_record(c.m.data(), t.data(), status);
    EXPECT_EQ(status, c.status);
  }

  // Off-diagonal blocks are transposed in place, not exchanged.
  Mat6 m{};
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) el(m, i, j) = 10.0f * i + j;
  Mat6 t{};
  int32_t status = 0;
  reorder_matrix_record(m.data(), t.data(), status);
  EXPECT_EQ(el(t, 1, 4), el(m, 1, 4));  // Q(1,1)
  EXPECT_EQ(el(t, 1, 5), el(m, 2, 4));  // Q(1,2) = Q(2,1)
  EXPECT_EQ(el(t, 6, 2), el(m, 5, 3));  // U(3,2) = U(2,3)
  EXPECT_EQ(el(t, 4, 6), el(m, 6, 4));  // V(1,3) = V(3,1)
  EXPECT_EQ(status, -1);
}

TEST(VersionText, TenCharacters) {
  EXPECT_EQ(get_version_text(), "7.2-08    ");
}

}  // namespace
}  // namespace tavik::support
