#include "input/input_conversion.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "input/tests/input_test_support.hpp"

namespace tavik::input {
namespace {

using tavik::testing::stop_status;
using testing::ListingDir;

using Vec3 = std::array<float, 3>;

Matrix6 identity6() {
  Matrix6 m{};
  for (int i = 1; i <= 6; ++i) m6(m, i, i) = 1.f;
  return m;
}

Matrix6 product(const Matrix6& a, const Matrix6& b) {
  Matrix6 c{};
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      for (int k = 1; k <= 6; ++k) m6(c, i, j) += m6(a, i, k) * m6(b, k, j);
  return c;
}

// Rigid-body mass matrix about the origin of a body of mass m with its centre
// of gravity at g and inertia Jc about the centre of gravity (row-major 3x3):
// [[m I, -m S(g)], [m S(g), Jc - m S(g) S(g)]] (the parallel-axis theorem).
Matrix6 rigid_body_mass(float m, const Vec3& g, const std::array<Vec3, 3>& Jc) {
  const float S[3][3] = {{0, -g[2], g[1]}, {g[2], 0, -g[0]}, {-g[1], g[0], 0}};
  Matrix6 M{};
  for (int i = 0; i < 3; ++i) {
    m6(M, i + 1, i + 1) = m;
    for (int j = 0; j < 3; ++j) {
      m6(M, i + 1, j + 4) = -m * S[i][j];
      m6(M, i + 4, j + 1) = m * S[i][j];
      float ss = 0;
      for (int k = 0; k < 3; ++k) ss += S[i][k] * S[k][j];
      m6(M, i + 4, j + 4) = Jc[i][j] - m * ss;
    }
  }
  return M;
}

// Rz(a3) Ry(a2) Rx(a1), written out independently of the code under test.
std::array<Vec3, 3> frame_rotation(float a1, float a2, float a3) {
  const float c1 = std::cos(a1), s1 = std::sin(a1), c2 = std::cos(a2), s2 = std::sin(a2);
  const float c3 = std::cos(a3), s3 = std::sin(a3);
  return {{{c2 * c3, s1 * s2 * c3 - c1 * s3, c1 * s2 * c3 + s1 * s3},
           {c2 * s3, s1 * s2 * s3 + c1 * c3, c1 * s2 * s3 - s1 * c3},
           {-s2, s1 * c2, c1 * c2}}};
}

void expect_matrix_near(const Matrix6& a, const Matrix6& b, float tol) {
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j)
      EXPECT_NEAR(m6(a, i, j), m6(b, i, j), tol) << "(" << i << "," << j << ")";
}

TEST(BuildTransform6, RotationAndOffsetBlocks) {
  struct Case {
    transform_record rec;
    float R[3][3];
  };
  const float c = std::cos(0.3f), s = std::sin(0.3f);
  const Case cases[] = {
      {{0, 0, 0, 0.3f, 0, 0}, {{1, 0, 0}, {0, c, s}, {0, -s, c}}},
      {{0, 0, 0, 0, 0, 0.3f}, {{c, s, 0}, {-s, c, 0}, {0, 0, 1}}},
  };
  for (const auto& k : cases) {
    Matrix6 T{};
    int32_t status = -5;
    build_transform6(k.rec, T, status);
    EXPECT_EQ(status, 0);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_NEAR(m6(T, i, j), k.R[i - 1][j - 1], 1e-6f);
        EXPECT_NEAR(m6(T, i + 3, j + 3), k.R[i - 1][j - 1], 1e-6f);
        EXPECT_EQ(m6(T, i + 3, j), 0.f);
      }
  }
  Matrix6 T{};
  int32_t status = 0;
  build_transform6({1, 2, 3, 0, 0, 0}, T, status);
  const float upper_right[3][3] = {{0, 3, -2}, {-3, 0, 1}, {2, -1, 0}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(m6(T, i, j + 3), upper_right[i - 1][j - 1]);
}

TEST(TransformMatrix6, BlockTransposeIsTheInverseOfTheRigidTransform) {
  // T [[R^T, S(r) R^T], [0, R^T]] = I for every rigid-body transform.
  const transform_record records[] = {
      {0, 0, 0, 0, 0, 0}, {10, 1, 2, 0.1f, -0.2f, 0.3f}, {-50, 3, -7, 0.05f, 0.02f, 3.0f}};
  for (const auto& rec : records) {
    SCOPED_TRACE(::testing::Message() << rec[0] << " " << rec[3] << " " << rec[5]);
    Matrix6 T{};
    int32_t status = 0;
    build_transform6(rec, T, status);
    // The inverse written out: rotation R^T, offset S(r) R^T.
    Matrix6 inv{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        m6(inv, i, j) = m6(T, j, i);
        m6(inv, i + 3, j + 3) = m6(T, j, i);
      }
    const float r[3] = {rec[0], rec[1], rec[2]};
    const float S[3][3] = {{0, -r[2], r[1]}, {r[2], 0, -r[0]}, {-r[1], r[0], 0}};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        float v = 0;
        for (int k = 1; k <= 3; ++k) v += S[i - 1][k - 1] * m6(inv, k, j);
        m6(inv, i, j + 3) = v;
      }
    // Scale 50 m times float epsilon over three products.
    expect_matrix_near(product(T, inv), identity6(), 50 * 4 * 1.2e-7f);
  }
}

TEST(TransformMatrix6, ParallelAxisTheoremAndRotatedInertia) {
  // A body of mass m, CG g and inertia Jc, described about a new point r in
  // axes rotated by R = frame_rotation(a1, a2, a3): its mass matrix about r is
  // that of the same body with CG R (g - r) and inertia R Jc R^T.
  const float m = 7.5f;
  const Vec3 g{4.f, -1.f, 2.5f};
  const std::array<Vec3, 3> Jc{{{30.f, 1.f, -2.f}, {1.f, 50.f, 0.5f}, {-2.f, 0.5f, 60.f}}};
  const Vec3 r{1.f, 2.f, -3.f};
  const float a1 = 0.1f, a2 = -0.05f, a3 = 0.7f;

  Matrix6 M = rigid_body_mass(m, g, Jc);
  int32_t status = -5;
  transform_matrix6({r[0], r[1], r[2], -a1, -a2, -a3}, M, status);
  EXPECT_GE(status, 0);

  const auto R = frame_rotation(a1, a2, a3);
  Vec3 g_new{};
  std::array<Vec3, 3> J_new{};
  for (int i = 0; i < 3; ++i) {
    for (int k = 0; k < 3; ++k) g_new[i] += R[i][k] * (g[k] - r[k]);
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k)
        for (int l = 0; l < 3; ++l) J_new[i][j] += R[i][k] * Jc[k][l] * R[j][l];
  }
  // Entries up to m |g - r|^2 ~ 300; a few float epsilons per product.
  expect_matrix_near(M, rigid_body_mass(m, g_new, J_new), 300 * 16 * 1.2e-7f);
}

class Inp2Int : public ::testing::Test {
 protected:
  void SetUp() override { load_cut_data = LoadCutData{}; }
  void TearDown() override { load_cut_data = LoadCutData{}; }
};

TEST_F(Inp2Int, CutTransformsAndZeroPlacementLeaveMassUnchanged) {
  LoadCutData& lc = load_cut_data;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) lc.body_mass_matrix(i, j) = static_cast<float>(i * 10 + j);
  lc.cut_section_mass.allocate(6, 6, 2);
  for (size_t k = 0; k < lc.cut_section_mass.size(); ++k) lc.cut_section_mass.data()[k] = 0.5f * k;
  const auto body_before = lc.body_mass_matrix;
  const auto sections_before = lc.cut_section_mass;

  rt::FArray<float, 2> points(3, 2);
  const float p[6] = {10, 1, 2, -4, 0, 3};
  std::copy(p, p + 6, points.data());
  const std::vector<float> shear{5.f, 3.f};
  inp2int(0, 0, 0, 0, 0, 0, 2, points, shear);

  for (size_t k = 0; k < 36; ++k) EXPECT_EQ(lc.body_mass_matrix.data()[k], body_before.data()[k]);
  for (size_t k = 0; k < 72; ++k)
    EXPECT_EQ(lc.cut_section_mass.data()[k], sections_before.data()[k]);

  // Lower-left block -S(r) with r = (10, 1, 2) and, for the shear point, (10, 1, 5).
  const float lower_left[3][3] = {{0, 2, -1}, {-2, 0, 10}, {1, -10, 0}};
  const float shear_lower_left[3][3] = {{0, 5, -1}, {-5, 0, 10}, {1, -10, 0}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      SCOPED_TRACE(::testing::Message() << i << "," << j);
      EXPECT_EQ(lc.cut_load_transform(i + 3, j, 1), lower_left[i - 1][j - 1]);
      EXPECT_EQ(lc.cut_shear_transform(i + 3, j, 1), shear_lower_left[i - 1][j - 1]);
      EXPECT_EQ(lc.cut_load_transform(i, j + 3, 1), 0.f);
      EXPECT_EQ(lc.cut_load_transform(i, j, 1), i == j ? 1.f : 0.f);
      EXPECT_EQ(lc.cut_load_transform(i + 3, j + 3, 1), i == j ? 1.f : 0.f);
    }
}

TEST_F(Inp2Int, CutTransformMovesMomentToTheCutPoint) {
  // The transform of a cut is the same whatever the placement angles, and it
  // turns (F, M about the origin) into (F, M - r x F).
  load_cut_data.cut_section_mass.allocate(6, 6, 1);
  rt::FArray<float, 2> points(3, 1);
  points(1, 1) = 12.f, points(2, 1) = -1.f, points(3, 1) = 4.f;
  const std::vector<float> shear{1.f};
  inp2int(3, 2, 1, 0.2f, 0.1f, 1.0f, 1, points, shear);
  const float load[6] = {100, -20, 30, 5, 6, 7};
  float moved[6] = {};
  for (int i = 1; i <= 6; ++i)
    for (int k = 1; k <= 6; ++k)
      moved[i - 1] += load_cut_data.cut_load_transform(i, k, 1) * load[k - 1];
  const float r[3] = {12, -1, 4};
  const float rxF[3] = {r[1] * load[2] - r[2] * load[1], r[2] * load[0] - r[0] * load[2],
                        r[0] * load[1] - r[1] * load[0]};
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(moved[i], load[i]);
    EXPECT_FLOAT_EQ(moved[i + 3], load[i + 3] - rxF[i]);
  }
}

TEST_F(Inp2Int, NoCutsStillTransformsTheBody) {
  const std::array<Vec3, 3> J{{{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}};
  const Matrix6 M = rigid_body_mass(2.f, {1, 0, 0}, J);
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) load_cut_data.body_mass_matrix(i, j) = m6(M, i, j);
  inp2int(1, 0, 0, 0, 0, 0, 0, rt::FArray<float, 2>(3, 0), {});
  EXPECT_FALSE(load_cut_data.cut_load_transform.allocated());
  EXPECT_FALSE(load_cut_data.cut_shear_transform.allocated());
  // The reference point moved onto the centre of gravity: no coupling left.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(load_cut_data.body_mass_matrix(i, j + 3), 0.f, 1e-6f);
  EXPECT_NEAR(load_cut_data.body_mass_matrix(5, 5), 3.f, 1e-6f);
}

TEST_F(Inp2Int, StopsOnSecondCallAndOnTooFewSectionMasses) {
  ListingDir dir("inp2int");
  rt::FArray<float, 2> points(3, 2);
  const std::vector<float> shear{0.f, 0.f};
  // Section masses for one cut only, two cuts asked for.
  load_cut_data.cut_section_mass.allocate(6, 6, 1);
  EXPECT_EQ(stop_status([&] { inp2int(0, 0, 0, 0, 0, 0, 2, points, shear); }), 2);
  load_cut_data.cut_section_mass.allocate(6, 6, 2);
  EXPECT_EQ(stop_status([&] { inp2int(0, 0, 0, 0, 0, 0, 2, points, shear); }), -1);
  EXPECT_EQ(stop_status([&] { inp2int(0, 0, 0, 0, 0, 0, 2, points, shear); }), 2);
  const auto lines = dir.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " ERROR: Error detected in inp2int:");
  EXPECT_NE(lines[1].find("cut_section_mass"), std::string::npos);
  EXPECT_EQ(lines[2], " error: insufficient memory for allocation");
  EXPECT_EQ(lines[3], "        in inp2int.");
  release_load_cut_data();
  EXPECT_FALSE(load_cut_data.cut_section_mass.allocated());
  EXPECT_FALSE(load_cut_data.cut_load_transform.allocated());
}

TEST(TransformLoad6, InertiaCentripetalAndGyroscopicTerms) {
  const Matrix6 I6 = identity6();
  const float m = 3.f;
  const Vec3 g{2.f, -1.f, 0.5f};
  const std::array<Vec3, 3> Jc{{{4, 0.5f, 0}, {0.5f, 6, -1}, {0, -1, 8}}};
  const Matrix6 Ms = rigid_body_mass(m, g, Jc);
  const float vel[6] = {9, 9, 9, 0.3f, -0.2f, 0.5f};  // the translational part does not enter
  const float acc[6] = {1, -2, 0.5f, 0.1f, 0.2f, -0.3f};
  float load[6];

  transform_load6(0, Ms.data(), 6, vel, acc, I6.data(), I6.data(), load);
  for (int i = 1; i <= 6; ++i) {
    float v = 0;
    for (int k = 1; k <= 6; ++k) v += m6(Ms, i, k) * acc[k - 1];
    EXPECT_FLOAT_EQ(load[i - 1], v);
  }

  // With no acceleration: the centripetal force m w x (w x g) and the
  // gyroscopic moment w x (J w), J the inertia about the reference point.
  const float zero[6] = {};
  transform_load6(1, Ms.data(), 6, vel, zero, I6.data(), I6.data(), load);
  const float w[3] = {vel[3], vel[4], vel[5]};
  auto cross = [](const float* a, const float* b, float* c) {
    c[0] = a[1] * b[2] - a[2] * b[1];
    c[1] = a[2] * b[0] - a[0] * b[2];
    c[2] = a[0] * b[1] - a[1] * b[0];
  };
  float wg[3], centripetal[3], Jw[3] = {}, gyro[3];
  cross(w, g.data(), wg);
  cross(w, wg, centripetal);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) Jw[i] += m6(Ms, i + 4, k + 4) * w[k];
  cross(w, Jw, gyro);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(load[i], m * centripetal[i], 1e-5f);
    EXPECT_NEAR(load[i + 3], gyro[i], 1e-5f);
  }

  // Component 4 (torsion) comes through A, the others through N.
  Matrix6 N = I6, A{};
  m6(A, 4, 4) = 2.f;
  float twice[6];
  transform_load6(1, Ms.data(), 6, vel, zero, N.data(), A.data(), twice);
  EXPECT_FLOAT_EQ(twice[3], 2.f * load[3]);
  EXPECT_FLOAT_EQ(twice[4], load[4]);
}

}  // namespace
}  // namespace tavik::input
