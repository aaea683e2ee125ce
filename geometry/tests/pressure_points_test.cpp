#include "geometry/pressure_points.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/tests/solver_model.hpp"
#include "testing/test_support.hpp"

namespace tavik::geometry {
namespace {

using test::SolverModel;
using testing::CapturedUnit;
using testing::TempWorkdir;

constexpr float eps = std::numeric_limits<float>::epsilon();

struct MovingPoints : ::testing::Test {
  TempWorkdir work{"points"};
  CapturedUnit debug_log{123, "debug.log"};
  SolverModel m;
  rt::FArray<float, 2> body_xyz, position_xyz;
  float eta[6] = {0.1f, -0.2f, 0.05f, 0.1f, -0.05f, 0.3f};
  float R[9];
  PointMotionInputs in;

  // The half box with a free-surface sheet, mirrored.
  void SetUp() override {
    auto sheets = test::half_box_hull(4, 2, 1, 5);
    sheets.push_back({10, 4, 3, 0, [](double s, double t, double& x, double& y, double& z) {
                        x = test::lin(-3, 3, s), y = test::lin(1, 3, t), z = 0;
                      }});
    test::write_sheet_file("box.ssg", 1, sheets);
    test::read_solver_model("box.ssg", m);
    body_xyz.allocate(3, m.counts.nbody);
    position_xyz.allocate(3, m.counts.nslot);
    // A proper rotation: roll, pitch and yaw of eta(4..6) about x, y, z.
    const double a = eta[3], b = eta[4], c = eta[5];
    const double Rx[9] = {1, 0, 0, 0, std::cos(a), std::sin(a), 0, -std::sin(a), std::cos(a)};
    const double Ry[9] = {std::cos(b), 0, -std::sin(b), 0, 1, 0, std::sin(b), 0, std::cos(b)};
    const double Rz[9] = {std::cos(c), std::sin(c), 0, -std::sin(c), std::cos(c), 0, 0, 0, 1};
    double T[9], U[9];
    auto mul = [](const double* A, const double* B, double* C) {
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          C[i + 3 * j] = 0;
          for (int k = 0; k < 3; ++k) C[i + 3 * j] += A[i + 3 * k] * B[k + 3 * j];
        }
    };
    mul(Rz, Ry, T);
    mul(T, Rx, U);
    for (int i = 0; i < 9; ++i) R[i] = static_cast<float>(U[i]);
    in.nbody = m.counts.nbody;
    in.nsheet = m.file.nsheet;
    in.isym = 1;
    in.mirror_offset = m.counts.nslot / 2;
    in.X = 0.5f;
    in.motion.eta = eta;
    in.motion.R = R;
    in.clear_positions = m.counts.nslot;
    in.clear_entries = m.counts.nbody;
  }
  float base_distance(int32_t i, int32_t j) const {
    const int32_t a = m.pa.body_slot(i), b = m.pa.body_slot(j);
    return std::hypot(m.pa.xct(1, a) - m.pa.xct(1, b), m.pa.xct(2, a) - m.pa.xct(2, b),
                      m.pa.xct(3, a) - m.pa.xct(3, b));
  }
  float moved_distance(int32_t i, int32_t j) const {
    return std::hypot(body_xyz(1, i) - body_xyz(1, j), body_xyz(2, i) - body_xyz(2, j),
                      body_xyz(3, i) - body_xyz(3, j));
  }
};

// A rigid motion keeps every distance between hull points (to float
// rounding of the rotation, a few epsilons of the body size); free-surface
// points keep their z and follow surge, sway and yaw only.
TEST_F(MovingPoints, RigidMotionKeepsDistances) {
  in.ILIN = 3;
  update_point_coordinates(in, m.pa, body_xyz, position_xyz);
  for (int32_t i = 1; i <= m.counts.nbody; i += 7)
    for (int32_t j = i + 1; j <= m.counts.nbody; j += 11)
      EXPECT_NEAR(moved_distance(i, j), base_distance(i, j), 16 * eps * 5) << i << " " << j;
  const int32_t g = m.pa.body_slot(m.counts.nbody);
  EXPECT_EQ(position_xyz(1, g), body_xyz(1, m.counts.nbody));
  // The first interior free-surface position and its mirror image.
  int64_t g0 = 0;
  for (int32_t k = 1; k < 5; ++k) g0 += m.pa.NP(k);
  int64_t f = g0 + 1;
  while (m.pa.indom(f) == 0) ++f;
  const float x = m.pa.xct(1, f), y = m.pa.xct(2, f), c = std::cos(eta[5]), s = std::sin(eta[5]);
  EXPECT_EQ(position_xyz(3, f), m.pa.xct(3, f));
  EXPECT_FLOAT_EQ(position_xyz(1, f), c * x - s * y + eta[0] + in.X);
  EXPECT_FLOAT_EQ(position_xyz(2, f + in.mirror_offset), s * x - c * y + eta[1]);
}

// A flexible mode whose shape is the unit vertical translation at every
// point, at the displacement h, moves the hull points as the heave h does
// (the shape is added before the rotation, the heave after it, so the
// rotation is left out here): the same positions to float rounding.
TEST_F(MovingPoints, RigidShapeAsFlexibleModeMovesThePointsAlike) {
  in.ILIN = 3;
  const float I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  in.motion.R = I;
  const float h = 0.04f;
  float heave[7] = {0, 0, h, 0, 0, 0, 0}, flexible[7] = {0, 0, 0, 0, 0, 0, h};
  in.motion.nmodes = 7;
  in.motion.eta = heave;
  rt::FArray<float, 3> shape;
  shape.allocate(3, 7, m.counts.nslot);
  for (int64_t g = 1; g <= m.counts.nslot; ++g) shape(3, 7, g) = 1.0f;
  in.flex_shape = &shape;
  update_point_coordinates(in, m.pa, body_xyz, position_xyz);
  const rt::FArray<float, 2> by_heave = body_xyz;
  in.motion.eta = flexible;
  update_point_coordinates(in, m.pa, body_xyz, position_xyz);
  for (int32_t j = 1; j <= m.counts.nbody; ++j)
    for (int d = 1; d <= 3; ++d)
      EXPECT_NEAR(body_xyz(d, j), by_heave(d, j), 4 * eps) << j << " " << d;
}

// Flexible modes of varied shapes and a rotation: every hull point equals
// the scalar sum taken in its documented order (the shapes mode after mode,
// then R p + T left to right), bit for bit; body-list entries beyond the
// hull are cleared over what they held, and each hull position holds its
// entry's point.
TEST_F(MovingPoints, FlexibleModesAndRotationSumInTheirOrder) {
  in.ILIN = 3;
  const int32_t nmodes = 9, extra = 5, n = m.counts.nbody;
  float modes[nmodes] = {0.1f, -0.2f, 0.05f, 0.1f, -0.05f, 0.3f, 0.031f, -0.47f, 1.9f};
  in.motion.nmodes = nmodes;
  in.motion.eta = modes;
  rt::FArray<float, 3> shape(3, rt::Bounds{7, nmodes}, m.counts.nslot);
  for (int64_t g = 1; g <= m.counts.nslot; ++g)
    for (int32_t k = 7; k <= nmodes; ++k)
      for (int d = 1; d <= 3; ++d) shape(d, k, g) = std::sin(0.7f * float(g) + 1.3f * float(k * d));
  in.flex_shape = &shape;
  body_xyz.allocate(3, n + extra);
  body_xyz.fill(7.0f);
  in.clear_entries = n + extra;
  update_point_coordinates(in, m.pa, body_xyz, position_xyz);
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t g = m.pa.body_slot(j);
    float p[3] = {m.pa.xct(1, g), m.pa.xct(2, g), m.pa.xct(3, g)};
    for (int32_t k = 7; k <= nmodes; ++k)
      for (int d = 0; d < 3; ++d) p[d] += modes[k - 1] * shape(d + 1, k, g);
    const float T[3] = {modes[0] + in.X, modes[1] + in.Y, modes[2]};
    for (int d = 0; d < 3; ++d) {
      const float q = R[d] * p[0] + R[d + 3] * p[1] + R[d + 6] * p[2] + T[d];
      ASSERT_EQ(body_xyz(d + 1, j), q) << "entry " << j << ", coordinate " << d + 1;
      ASSERT_EQ(position_xyz(d + 1, g), q) << "position " << g << ", coordinate " << d + 1;
    }
  }
  for (int32_t j = n + 1; j <= n + extra; ++j)
    for (int d = 1; d <= 3; ++d) EXPECT_EQ(body_xyz(d, j), 0.0f) << j;
}

// A linear run shifts every point in x only.
TEST_F(MovingPoints, LinearRunMovesXOnly) {
  in.ILIN = 0;
  update_point_coordinates(in, m.pa, body_xyz, position_xyz);
  for (int32_t j = 1; j <= m.counts.nbody; ++j) {
    const int32_t g = m.pa.body_slot(j);
    EXPECT_EQ(body_xyz(1, j), m.pa.xct(1, g) + 0.5f);
    EXPECT_EQ(body_xyz(2, j), m.pa.xct(2, g));
    EXPECT_EQ(body_xyz(3, j), m.pa.xct(3, g));
  }
}

// Each point goes to the nearest collocation point, the earlier of equal
// ones; the point is replaced by it placed with trim and offsets.
TEST_F(MovingPoints, MatchingPressurePoints) {
  CapturedUnit listing(6, "listing");
  const int32_t g = m.pa.body_slot(3);
  std::vector<float> X = {m.pa.xct(1, g), 9.0f}, Y = {m.pa.xct(2, g), 0.0f},
                     Z = {m.pa.xct(3, g), 0.0f};
  std::vector<int32_t> panel(2), entry(2);
  const BodyPlacement pl{0.1f, 2.0f, -1.0f};
  match_pressure_points(2, X, Y, Z, panel, m.counts.nbody, 0, pl, entry, false, m.pa);
  EXPECT_EQ(entry[0], 3);
  EXPECT_EQ(panel[0], m.pa.body_pan(3));
  const float xc = m.pa.xct(1, g), zc = m.pa.xct(3, g);
  EXPECT_FLOAT_EQ(X[0], xc * std::cos(0.1f) - zc * std::sin(0.1f) + 2.0f);
  EXPECT_FLOAT_EQ(Z[0], xc * std::sin(0.1f) + zc * std::cos(0.1f) - 1.0f);
  const auto lines = listing.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], " Matching information of coordinates and panels,  in global system");
  EXPECT_EQ(lines[2].substr(0, 4), "  1 ");
  EXPECT_EQ(lines[2].size(), 3 + 1 + 36 + 1 + 5 + 1 + 36);
  // No body panel: an error, not an unset index.
  EXPECT_EQ(testing::stop_status(
                [&] { match_pressure_points(2, X, Y, Z, panel, 0, 0, pl, entry, false, m.pa); }),
            2);
}

TEST(PanelCutting, SmallHelpers) {
  const float A[4] = {1, 2, 3, 4}, x[2] = {1, 1};  // columns (1, 2) and (3, 4)
  float y[2];
  matrix_times_vector(A, x, y, 2);
  EXPECT_EQ(y[0], 4.0f);
  EXPECT_EQ(y[1], 6.0f);
  const float xs[3] = {0, 1, 2}, ys[3] = {0, 0, 0};
  const int32_t ids[3] = {7, 8, 9};
  EXPECT_EQ(nearest_in_plane(1.2f, 0.1f, xs, ys, ids), 8);
  EXPECT_EQ(nearest_in_plane(1e5f, 0.0f, xs, ys, ids), 0);
  float c[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  const int32_t flags[4] = {1, 0, 0, 0};
  const float p[3] = {0.5f, 0, 0}, q[3] = {0, 0.5f, 0};
  collapse_corners(c, flags, p, q);
  EXPECT_EQ(c[0][0], 0.5f);
  EXPECT_EQ(c[2][1], 0.5f);
  EXPECT_EQ(c[3][1], 0.5f);
  // An edge from z = -1 to z = 1 under a flat surface at 0 meets it halfway.
  const float e[4][3] = {{0, 0, -1}, {2, 0, 1}, {2, 1, 1}, {0, 1, -1}};
  const float h[4] = {0, 0, 0, 0};
  float out[3];
  edge_surface_crossing(e, h, 0, 1, 2, out);
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_FLOAT_EQ(out[2], 0.0f);
}

}  // namespace
}  // namespace tavik::geometry
