// The rigid-body transformations against the algebra of rigid motions: a
// record times its inverse record is the unit matrix, and a point mass
// moved to r gets the parallel-axis inertia m (|r|^2 I - r r^T).

#include "support/toolkit/rigid_body_transform.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>

#include "support/toolkit/matrix_routines.hpp"

namespace tavik::support {
namespace {

constexpr float eps = std::numeric_limits<float>::epsilon();
using Mat6 = std::array<float, 36>;
float at(const Mat6& m, int i, int j) {
  return m[(i - 1) + (j - 1) * 6];
}

TEST(RigidBodyTransform, ZeroRecordIsTheUnitMatrixAndAShiftHasTheCrossProductBlock) {
  Mat6 t{};
  int32_t iflag = 1;
  const float zero[6] = {};
  GEOTMX(zero, t.data(), iflag);
  EXPECT_EQ(iflag, 0);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) EXPECT_EQ(at(t, i, j), i == j ? 1.0f : 0.0f);
  const float shift[6] = {1, 0, 0, 0, 0, 0};
  GEOTMX(shift, t.data(), iflag);
  const float upper_right[3][3] = {{0, 0, 0}, {0, 0, 1}, {0, -1, 0}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(at(t, i, j + 3), upper_right[i - 1][j - 1]);
}

TEST(RigidBodyTransform, ARecordTimesItsInverseRecordIsTheUnitMatrix) {
  std::mt19937 rng(15);
  std::uniform_real_distribution<float> u(-3.0f, 3.0f);
  for (int trial = 0; trial < 10; ++trial) {
    const float p[6] = {u(rng), u(rng), u(rng), 0, u(rng), 0};
    SCOPED_TRACE(::testing::Message()
                 << "r = (" << p[0] << ", " << p[1] << ", " << p[2] << "), angle " << p[4]);
    Mat6 t{}, ti{}, prod{};
    int32_t iflag = 0;
    GEOTMX(p, t.data(), iflag);
    // Inverse record: the point -R r, the angle negated.
    const float c = std::cos(p[4]), s = std::sin(p[4]);
    const float q[6] = {-(c * p[0] - s * p[2]), -p[1], -(s * p[0] + c * p[2]), 0, -p[4], 0};
    GEOTMX(q, ti.data(), iflag);
    MXMULT(t.data(), ti.data(), prod.data(), 6, 6, 6);
    // Entries up to |r| ~ 5 enter twice: a few eps times |r|^2.
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) EXPECT_NEAR(at(prod, i, j), i == j ? 1.0f : 0.0f, 64 * eps);
  }
}

TEST(RigidBodyTransform, APointMassTakenToRGetsTheParallelAxisInertia) {
  const float m = 2.5f;
  struct Case {
    float x, y, z, angle;
  };
  for (const Case c :
       {Case{0, 0, 0, 0}, Case{1, 0, 0, 0}, Case{1.5f, -2, 0.5f, 0}, Case{-3, 1, 2, 0.7f}}) {
    SCOPED_TRACE(::testing::Message()
                 << "r = (" << c.x << ", " << c.y << ", " << c.z << "), angle " << c.angle);
    Mat6 m6{};
    for (int k = 1; k <= 3; ++k) m6[(k - 1) * 7] = m;
    const float p[6] = {c.x, c.y, c.z, 0, c.angle, 0};
    int32_t iflag = 1;
    GEOT6M(p, m6.data(), iflag);
    EXPECT_EQ(iflag, 0);
    // Parallel axes: J = m (|r|^2 I - r r^T) in the original axes, R J R^T in the turned ones.
    const float r[3] = {c.x, c.y, c.z};
    const float r2 = c.x * c.x + c.y * c.y + c.z * c.z;
    float j0[3][3];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) j0[i][k] = m * ((i == k ? r2 : 0.0f) - r[i] * r[k]);
    const float co = std::cos(c.angle), si = std::sin(c.angle);
    const float R[3][3] = {{co, 0, -si}, {0, 1, 0}, {si, 0, co}};
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) {
        double want = 0;
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) want += R[i][a] * j0[a][b] * R[k][b];
        // Sums of products of magnitude m |r|^2: a few eps of that scale.
        EXPECT_NEAR(at(m6, i + 4, k + 4), want, 16 * eps * m * (1 + r2)) << i << "," << k;
      }
    // The translational block of a point mass stays m I in any axes.
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 3; ++k)
        EXPECT_NEAR(at(m6, i, k), i == k ? m : 0.0f, 8 * eps * m) << i << "," << k;
  }
}

}  // namespace
}  // namespace tavik::support
