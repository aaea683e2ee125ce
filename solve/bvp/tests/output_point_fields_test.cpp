#include "solve/bvp/output_point_fields.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tavik::solve {
namespace {

constexpr float eps = std::numeric_limits<float>::epsilon();

// Tables of one output point of each kind: a kind-1 cloud at base 1 (field
// points 1-7), a kind-2 cell (record 1, nodes 1-4) and a kind-3 column cell
// (record 2 over columns 1-4, each of 14 field points from base 8, 22, ...).
struct Tables {
  rt::FArray<int32_t, 1> kind{3}, index{3}, on_plane{2}, column_node{4}, column_base{4};
  rt::FArray<float, 2> point{3, 3}, local{2, 2}, field_xyz{3, 7 + 4 * 14};
  rt::FArray<int32_t, 2> corners{4, 2}, columns{4, 2};
  rt::FArray<float, 1> plane_eta{2};
  // Cell corners (x, y) of the unit cell [1, 2] x [3, 5] at z = 0.
  const float cx[4] = {1, 2, 2, 1}, cy[4] = {3, 3, 5, 5};

  Tables() {
    kind(1) = 1, index(1) = 1;
    kind(2) = 2, index(2) = 1;
    kind(3) = 3, index(3) = 2;
    const float h[3] = {0.1f, 0.25f, 0.05f};  // pair half-spacings of the cloud
    auto cloud = [&](int32_t b, float x, float y, float z) {
      const float p[7][3] = {{x, y, z},        {x - h[0], y, z}, {x + h[0], y, z}, {x, y - h[1], z},
                             {x, y + h[1], z}, {x, y, z - h[2]}, {x, y, z + h[2]}};
      for (int k = 0; k < 7; ++k)
        for (int d = 0; d < 3; ++d) field_xyz(d + 1, b + k) = p[k][d];
    };
    cloud(1, 0.3f, -0.2f, -0.7f);
    point(3, 1) = -0.7f;
    for (int k = 1; k <= 4; ++k) {
      corners(k, 1) = k, columns(k, 2) = k, column_node(k) = k, column_base(k) = 8 + 14 * (k - 1);
      cloud(column_base(k), cx[k - 1], cy[k - 1], -0.5f);
      cloud(column_base(k) + 7, cx[k - 1], cy[k - 1], -1.5f);
    }
    local(1, 1) = 0.3f, local(2, 1) = 0.6f;
    local(1, 2) = 0.7f, local(2, 2) = 0.2f;
    point(3, 2) = 0.0f, point(3, 3) = -0.9f;
  }
  OutputPointTables view() const {
    return {&kind,     &index,     &point,       &corners,     &columns,  &local,
            &on_plane, &plane_eta, &column_node, &column_base, &field_xyz};
  }
};

// f = a x + b y + c z (+ e x y, + k z^2) at the field points and nodes.
struct Field {
  float a, b, c, e, k;
  float at(float x, float y, float z) const {
    return a * x + b * y + c * z + e * x * y + k * z * z;
  }
};

// Kind 1 is exact for linear fields, kind 2 for bilinear ones, kind 3 for
// fields quadratic in z (the quadratic through the surface and the two
// levels); single precision: a few epsilons of the field's size.
TEST(FieldAtOutputPoints, ExactForTheFieldsOfEachKind) {
  Tables t;
  const Field F{0.5f, -1.25f, 2.0f, 0.75f, 0.3f};
  std::vector<float> f(t.field_xyz.extent(2)), q(4), value(3), dx(3), dy(3), dz(3);
  rt::FArray<float, 2> G(3, 4);
  for (int i = 1; i <= t.field_xyz.extent(2); ++i) {
    const float x = t.field_xyz(1, i), y = t.field_xyz(2, i), z = t.field_xyz(3, i);
    // The cloud of kind 1 sees the linear part only.
    f[i - 1] = i <= 7 ? F.a * x + F.b * y + F.c * z : F.at(x, y, z);
  }
  for (int k = 1; k <= 4; ++k) {
    const float x = t.cx[k - 1], y = t.cy[k - 1];
    q[k - 1] = F.at(x, y, 0), G(1, k) = F.a + F.e * y, G(2, k) = F.b + F.e * x, G(3, k) = F.c;
  }
  field_at_output_points(t.view(), {f, q, &G}, 3, 0, 0, {value, dx, dy, dz});
  const float tol = 64 * eps * 10;
  EXPECT_NEAR(value[0], F.a * 0.3f + F.b * -0.2f + F.c * -0.7f, tol);
  EXPECT_NEAR(dx[0], F.a, tol);
  EXPECT_NEAR(dy[0], F.b, tol);
  EXPECT_NEAR(dz[0], F.c, tol);
  // Kind 2 at (xi, eta) = (0.3, 0.6) of the cell: x = 1.3, y = 4.2, z = 0.
  EXPECT_NEAR(value[1], F.at(1.3f, 4.2f, 0), tol);
  EXPECT_NEAR(dx[1], F.a + F.e * 4.2f, tol);
  EXPECT_NEAR(dy[1], F.b + F.e * 1.3f, tol);
  // Kind 3 at (0.7, 0.2) and z = -0.9: the value is quadratic in z and
  // bilinear across; the x derivative (exact at the clouds) too.
  EXPECT_NEAR(value[2], F.at(1.7f, 3.4f, -0.9f), tol);
  EXPECT_NEAR(dx[2], F.a + F.e * 3.4f, tol);
}

// The interpolation forms: corner values at the cell's corners; on the
// symmetry plane eta = g the symmetric form has zero eta-slope, the
// antisymmetric form zero value.
TEST(FieldAtOutputPoints, CellForms) {
  const float F[4] = {1.0f, 2.0f, 4.0f, 3.0f};
  EXPECT_EQ(cell_interp_bilinear(F, 0, 0), 1.0f);
  EXPECT_EQ(cell_interp_bilinear(F, 1, 1), 4.0f);
  const float g = 0.3f;
  for (int kind : {2, 3}) {
    SCOPED_TRACE(kind);
    EXPECT_NEAR(cell_interp_symmetric(F, 0.4f, 0.0f, kind, g), 0.6f * 1 + 0.4f * 2, 8 * eps);
    EXPECT_NEAR(cell_interp_symmetric(F, 0.4f, 1.0f, kind, g), 0.6f * 3 + 0.4f * 4, 16 * eps);
  }
  EXPECT_NEAR(cell_interp_symmetric(F, 0.4f, g, 3, g), 0.0f, 8 * eps);
  const float h = 1e-3f;
  const float slope =
      (cell_interp_symmetric(F, 0.4f, g + h, 2, g) - cell_interp_symmetric(F, 0.4f, g - h, 2, g)) /
      (2 * h);
  EXPECT_NEAR(slope, 0.0f, 1e-3f);
  EXPECT_EQ(cell_interp_symmetric(F, 0.4f, 0.5f, 1, g), 0.0f);
  // The quadratic through (0, 1), (-1, 3), (-2, 7) is 1 - z + z^2: 13 at z = -3.
  EXPECT_NEAR(quadratic_in_z(1, 3, 7, -1, -2, -3), 13.0f, 16 * eps * 13);
}

// B = 1/2 |u|^2 - U . u with the scaled velocity; u = 1, SPEEDX = 2 gives
// u = 2, Q = 4 - 2 = 2, B = -2. The mirror entries carry -v.
TEST(BFSPEEDOFF, SteadyBernoulliTerm) {
  std::vector<float> first = {1, 0}, u = {1, 0.5f}, v = {0, 0.25f}, w = {0, -0.5f}, B(2), total(2);
  rt::FArray<float, 3> V(5, 3, 4);
  rt::FArray<float, 2> T(5, 4);
  const OutputPointSteadyFlow s{first, u, v, w, B, &V, &T, total};
  BFSPEEDOFF(1, 2.0f, 0.5f, 1, 3, 2, s);
  EXPECT_EQ(u[0], 2.0f);
  EXPECT_EQ(B[0], -2.0f);
  const float U = 1, Vv = 0.5f, W = -1;  // the second point scaled
  EXPECT_FLOAT_EQ(B[1], 0.5f * (U * U + Vv * Vv + W * W) - (2.0f * U + 0.5f * Vv));
  EXPECT_EQ(V(4, 2, 2 + 2), -Vv);
  EXPECT_EQ(T(4, 2 + 2), -B[1]);
  // The memory flow adds contribution 5 and the total of 4 and 5.
  const std::vector<float> mu = {0.1f, 0}, mv = {0, 0}, mw = {0, 0};
  memory_flow_bernoulli_terms(2.0f, 0.5f, 1, 2, mu, mv, mw, s);
  EXPECT_FLOAT_EQ(total[0], 2.0f + (0.2f - 0.005f));
  // IFSBC <= 0 clears the four arrays and leaves the tables alone.
  BFSPEEDOFF(0, 2.0f, 0.5f, 1, 3, 2, s);
  EXPECT_EQ(u[1], 0.0f);
  EXPECT_EQ(T(4, 1), 2.0f);
}

}  // namespace
}  // namespace tavik::solve
