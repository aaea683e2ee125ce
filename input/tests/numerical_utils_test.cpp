#include "input/numerical_utils.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "input/tests/input_test_support.hpp"

namespace tavik::input {
namespace {

using tavik::testing::stop_status;
using testing::ListingDir;

// Single-precision tolerance for values of order 10-30 after a few operations.
constexpr float tol_f = 8 * 30 * 1.2e-7f;

struct Grid2D {
  std::vector<float> freq{0.2f, 0.4f, 0.6f, 0.8f};
  std::vector<float> dir{0.f, 90.f, 180.f, 270.f};
  rt::FArray<complex_f, 2> data{4, 4};
  Grid2D() {
    // D(i, j) = 10(i - 1) + (j - 1), imaginary part its negative.
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) {
        const float d = 10.f * (i - 1) + (j - 1);
        data(i, j) = complex_f(d, -d);
      }
  }
  complex_f at(float f, float beta, int32_t hint[2]) const {
    const float p[2] = {f, beta};
    complex_f r;
    interpolate_dataset_2d(6, p, data, freq, dir, hint, r);
    return r;
  }
};

TEST(InterpolateDataset2D, TableOfCases) {
  const Grid2D g;
  struct Case {
    float f, beta, expected;
  };
  // Values of the bilinear data at the point; across the 270-360 wrap the
  // direction cell runs from D(:,4) back to D(:,1).
  const Case cases[] = {
      {0.5f, 45.f, 15.5f},  {0.1f, 45.f, 0.5f},   {0.9f, 45.f, 30.5f},
      {0.5f, 315.f, 16.5f}, {0.5f, -45.f, 16.5f}, {0.4f, 359.f, 10.0f + 3.f * 1.f / 90.f},
      {0.8f, 270.f, 33.f},  {0.2f, 0.f, 0.f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "f=" << c.f << " beta=" << c.beta);
    int32_t hint[2] = {1, 1};
    const complex_f r = g.at(c.f, c.beta, hint);
    EXPECT_NEAR(r.real(), c.expected, tol_f);
    EXPECT_NEAR(r.imag(), -c.expected, tol_f);
  }
  int32_t h1[2] = {1, 1}, h2[2] = {3, 2};
  EXPECT_NEAR(g.at(0.5f, 370.f, h1).real(), g.at(0.5f, 10.f, h2).real(), tol_f);
}

TEST(InterpolateDataset2D, ReproducesBilinearDataInsideTheGrid) {
  // Bilinear interpolation is exact for data a + b f + c beta + d f beta on an
  // uneven grid; the hint is carried along a random walk of queries.
  const std::vector<float> freq{0.1f, 0.25f, 0.3f, 0.7f, 1.2f};
  const std::vector<float> dir{0.f, 30.f, 100.f, 200.f, 350.f};
  auto field = [](float f, float b) { return 2.f + 3.f * f - 0.01f * b + 0.02f * f * b; };
  rt::FArray<complex_f, 2> d(5, 5);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) d(i, j) = complex_f(field(freq[i - 1], dir[j - 1]), 1.f);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> uf(0.1f, 1.2f), ub(0.f, 350.f);
  int32_t hint[2] = {1, 1};
  for (int k = 0; k < 200; ++k) {
    const float p[2] = {uf(rng), ub(rng)};
    complex_f r;
    interpolate_dataset_2d(6, p, d, freq, dir, hint, r);
    SCOPED_TRACE(::testing::Message() << "f=" << p[0] << " beta=" << p[1]);
    // Scale of the field about 10; float arithmetic over a few dozen operations.
    EXPECT_NEAR(r.real(), field(p[0], p[1]), 2e-5f * 10);
    EXPECT_NEAR(r.imag(), 1.f, 1e-6f);
    EXPECT_TRUE(freq[hint[0] - 1] <= p[0]);
  }
}

TEST(InterpolateDataset2D, HintsAndShiftedDirections) {
  const Grid2D g;
  int32_t hint[2] = {2, 3};
  g.at(0.1f, 45.f, hint);
  EXPECT_EQ(hint[0], 0);
  EXPECT_EQ(hint[1], 1);
  g.at(0.9f, 45.f, hint);
  EXPECT_EQ(hint[0], 4);
  EXPECT_EQ(hint[1], 1);

  // Direction 5 lies below the first direction 10: the cell is 280-360 = -80 .. 10.
  Grid2D shifted;
  shifted.dir = {10.f, 100.f, 190.f, 280.f};
  int32_t h[2] = {1, 1};
  EXPECT_NEAR(shifted.at(0.4f, 5.f, h).real(), 13.f - 3.f * 85.f / 90.f, tol_f);
}

TEST(InterpolateDataset2D, MismatchedExtentsStop) {
  ListingDir dir("ds2d");
  const Grid2D g;
  const std::vector<float> short_freq{0.2f, 0.4f, 0.6f};
  const std::vector<float> short_dir{0.f, 90.f};
  const std::vector<float> empty;
  const rt::FArray<complex_f, 2> none(0, 0);
  int32_t hint[2] = {1, 1};
  complex_f r;
  const float p[2] = {0.5f, 45.f};
  EXPECT_EQ(stop_status([&] { interpolate_dataset_2d(6, p, g.data, short_freq, g.dir, hint, r); }),
            2);
  EXPECT_EQ(stop_status([&] { interpolate_dataset_2d(6, p, g.data, g.freq, short_dir, hint, r); }),
            2);
  EXPECT_EQ(stop_status([&] { interpolate_dataset_2d(6, p, none, empty, empty, hint, r); }), 2);
  const auto lines = dir.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], " Invalid dimensions: size(DataSet2D,1) must be the size(WvFreq1)");
  EXPECT_EQ(lines[1], " Invalid dimensions: size(DataSet2D,2) must be the size(WvDir1)");
}

TEST(InterpolateComplex1D, PartsAndAmplitudePhase) {
  const float pi = std::numbers::pi_v<float>;
  const std::vector<float> grid{1.f, 2.f};
  const std::vector<complex_f> v{std::polar(1.f, 170.f * pi / 180.f),
                                 std::polar(2.f, -170.f * pi / 180.f)};
  complex_f r;
  int32_t hint = 1;
  interpolate_complex_1d(r, 1.5f, grid, v, hint, 2);
  EXPECT_NEAR(r.real(), -1.4772f, 1e-4f);
  EXPECT_NEAR(r.imag(), -0.0868f, 1e-4f);
  interpolate_complex_1d(r, 1.5f, grid, v, hint, 1);
  EXPECT_NEAR(std::abs(r), 1.5f, 1e-6f);  // the shorter way between 170 and -170 degrees
  EXPECT_NEAR(std::abs(std::arg(r)), pi, 1e-5f);

  // A vanishing value takes phase 0: halfway between 3 and 0 is 1.5.
  const std::vector<float> g2{4.f, 8.f};
  const std::vector<complex_f> v2{complex_f(3.f, 0.f), complex_f(0.f, 0.f)};
  interpolate_complex_1d(r, 6.f, g2, v2, hint, 1);
  EXPECT_NEAR(r.real(), 1.5f, 1e-6f);
  EXPECT_NEAR(r.imag(), 0.f, 1e-6f);
}

TEST(InterpolateComplex1D, ReproducesLinearPartsAndLinearPolarForm) {
  // Uneven grid; mode 2 is exact for a linear complex function, the
  // amplitude-phase mode for a linear amplitude and a linear phase with steps
  // below pi.
  const std::vector<float> grid{0.f, 0.3f, 1.f, 1.1f, 2.5f, 4.f};
  std::vector<complex_f> lin, polar;
  for (float x : grid) {
    lin.emplace_back(1.f + 2.f * x, -3.f + 0.5f * x);
    polar.push_back(std::polar(1.f + x, 0.4f * x));
  }
  int32_t hint = 5;
  for (float x = -0.5f; x <= 4.5f; x += 0.05f) {
    SCOPED_TRACE(::testing::Message() << "x=" << x);
    const float xc = std::clamp(x, 0.f, 4.f);  // values are held outside the grid
    complex_f r;
    interpolate_complex_1d(r, x, grid, lin, hint, 2);
    EXPECT_NEAR(r.real(), 1.f + 2.f * xc, 1e-5f);
    EXPECT_NEAR(r.imag(), -3.f + 0.5f * xc, 1e-5f);
    interpolate_complex_1d(r, x, grid, polar, hint, 1);
    EXPECT_NEAR(std::abs(r), 1.f + xc, 1e-5f);
    EXPECT_NEAR(std::arg(r), 0.4f * xc, 1e-5f);
  }
  EXPECT_EQ(hint, 5);  // after a query above the grid
  complex_f r(9.f, 9.f);
  interpolate_complex_1d(r, 1.f, std::span<const float>{}, std::span<const complex_f>{}, hint, 2);
  EXPECT_EQ(r, complex_f(0.f, 0.f));
}

TEST(Interpolate1D, TableQueriesAndStops) {
  const std::vector<double> x{0, 1, 3, 4}, y{0, 10, 30, 0};
  const std::vector<double> q{0, 0.5, 1, 2, 3.5, 4};
  std::vector<double> out(6, -1);
  EXPECT_EQ(interpolate_1d(out, x, y, q), 1);
  EXPECT_EQ(out, (std::vector<double>{0, 5, 10, 20, 15, 0}));
  EXPECT_EQ(interpolate_1d(out, x, y, {}), 0);

  ListingDir dir("i1d");
  std::vector<double> out2(2, -1);
  const std::vector<double> q2{0.5, 4.5};
  EXPECT_EQ(stop_status([&] { interpolate_1d(out2, x, y, q2); }), 2);
  EXPECT_EQ(out2[0], 5.0);  // stored before the stop
  const std::vector<double> unsorted{0, 1, 1, 4};
  EXPECT_EQ(stop_status([&] { interpolate_1d(out2, unsorted, y, {}); }), 2);  // checked before m
  const std::vector<double> one{2.0}, one_y{7.0}, at{2.0};
  std::vector<double> single(1);
  EXPECT_EQ(interpolate_1d(single, one, one_y, at), 1);
  EXPECT_EQ(single[0], 7.0);
  const auto lines = dir.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " Interpolation value is outside valid range. Extrapolation not supported.");
  EXPECT_EQ(lines[1],
            " Input to interpolation routine x_in is not sorted (should be strictly increasing).");
}

TEST(Interpolate1D, ReproducesLinearFunctions) {
  // Piecewise-linear interpolation of a straight line is exact up to rounding.
  std::vector<double> x{-2, -1.5, 0, 0.1, 3, 7.25}, y;
  for (double v : x) y.push_back(4 - 1.5 * v);
  std::vector<double> q, out(101);
  for (int k = 0; k <= 100; ++k) q.push_back(-2 + 9.25 * k / 100);
  ASSERT_EQ(interpolate_1d(out, x, y, q), 1);
  for (size_t k = 0; k < q.size(); ++k) EXPECT_NEAR(out[k], 4 - 1.5 * q[k], 1e-13) << q[k];
}

TEST(InterpolateTables, LinearTableExtrapolatesAndBilinearIsExact) {
  std::vector<double> x{1, 2, 4}, y{3, 5, 9};  // y = 2x + 1
  const std::vector<double> q{-1, 1, 1.5, 4, 6};
  std::vector<double> out(5, -7);
  interpolate_linear_table(x, y, q, out);
  for (size_t k = 0; k < q.size(); ++k) EXPECT_NEAR(out[k], 2 * q[k] + 1, 1e-13);
  interpolate_linear_table(std::vector<double>{5}, std::vector<double>{8}, q, out);
  EXPECT_EQ(out, std::vector<double>(5, 8));

  const std::vector<double> xi{0, 1, 2.5}, yi{-1, 0, 3};
  rt::FArray<double, 2> z(3, 3);
  auto f = [](double a, double b) { return 1 + 2 * a - b + 0.5 * a * b; };
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) z(i, j) = f(xi[i - 1], yi[j - 1]);
  const std::vector<double> qx{0, 0.3, 2.5, 1.7}, qy{-1, 2.9, 3, 0.1};
  std::vector<double> o(4);
  interpolate_2d(o, xi, yi, z, qx, qy);
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(o[k], f(qx[k], qy[k]), 1e-13);

  ListingDir dir("i2d");
  const std::vector<double> bad_y{0.5}, bad_x{3.0};
  EXPECT_EQ(stop_status([&] { interpolate_2d(o, xi, yi, z, bad_x, bad_y); }), 2);
  EXPECT_EQ(stop_status([&] {
              interpolate_2d(o, xi, std::vector<double>{0, 0, 1}, z, qx, qy);
            }),
            2);
  const auto lines = dir.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find("range = ["), std::string::npos);
  EXPECT_EQ(lines[1],
            " Interpolation value is outside valid range of x_in. Extrapolation not supported.");
  EXPECT_EQ(lines[2],
            " Input to interpolation routine y_in is not sorted (should be strictly increasing).");
}

TEST(SortIndex, PublishedOrderAndPermutationProperty) {
  std::vector<float> a{3, 1, 2};
  std::vector<int32_t> ia(3);
  sort_index(a, ia);
  EXPECT_EQ(a, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(ia, (std::vector<int32_t>{2, 3, 1}));

  std::vector<float> b{5, 4, 3, 2, 1, 0, -1, 7, 6, 2, 2, 9};
  std::vector<int32_t> ib(12);
  sort_index(b, ib);
  EXPECT_EQ(ib, (std::vector<int32_t>{7, 6, 5, 4, 11, 10, 3, 2, 1, 9, 8, 12}));

  // Any input: ascending, and index a permutation pointing at the old places.
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> d(-20, 20);
  for (int n : {0, 1, 6, 7, 50, 1000}) {
    std::vector<float> v(n);
    for (auto& e : v) e = static_cast<float>(d(rng));
    const auto orig = v;
    std::vector<int32_t> idx(n);
    sort_index(v, idx);
    SCOPED_TRACE(n);
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    std::vector<bool> seen(n, false);
    for (int k = 0; k < n; ++k) {
      ASSERT_GE(idx[k], 1);
      ASSERT_LE(idx[k], n);
      EXPECT_FALSE(seen[idx[k] - 1]);
      seen[idx[k] - 1] = true;
      EXPECT_EQ(v[k], orig[idx[k] - 1]);
    }
  }
}

TEST(SmallUtilities, CrossProductAngleWordsNearlyEqual) {
  const float a[3] = {1, 2, 3}, b[3] = {-4, 0.5f, 2};
  float c[3];
  cross_product(a, b, c);
  EXPECT_FLOAT_EQ(c[0], 2.5f);
  EXPECT_FLOAT_EQ(c[1], -14.f);
  EXPECT_FLOAT_EQ(c[2], 8.5f);
  EXPECT_NEAR(c[0] * a[0] + c[1] * a[1] + c[2] * a[2], 0.f, 1e-5f);
  float alias[3] = {1, 2, 3};
  cross_product(alias, b, alias);  // output over an input
  EXPECT_FLOAT_EQ(alias[1], -14.f);

  const std::pair<float, float> angles[] = {{0, 0},      {360, 360}, {720, 360},
                                            {-360, 360}, {370, 10},  {-10, 350}};
  for (auto [in, out] : angles) EXPECT_FLOAT_EQ(angle_360(in), out) << in;

  EXPECT_EQ(count_words("run one  two"), 2);  // the first word follows no blank
  EXPECT_EQ(count_words(" run one  two"), 3);
  EXPECT_EQ(count_words(""), 0);

  EXPECT_TRUE(nearly_equal(1000.f, 1000.f * (1 + 2e-6f)));
  EXPECT_FALSE(nearly_equal(0.f, 1e-5f));
  EXPECT_TRUE(nearly_equal(0.f, 5e-6f));

  const std::vector<float> x{0.5f, 3.f, 2.f}, lo{0, 0, 2}, hi{1, 2, 2};
  std::vector<float> out(3);
  normalized_coordinates(x, lo, hi, out);
  EXPECT_EQ(out, (std::vector<float>{0.f, 1.f, 1.f}));  // centre, clamped, no width
}

}  // namespace
}  // namespace tavik::input

namespace tavik::input {
namespace {

// Bracketed root of omega^2 = g k tanh(k h) in double precision: the
// independent value WAVNUM's single-precision Newton steps must reach.
double dispersion_root(double omega, double g, double h) {
  double lo = 0.0, hi = 10.0 * omega * omega / g + 10.0 / h;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (g * mid * std::tanh(mid * h) < omega * omega ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

TEST(WaveNumber, NewtonStepsReachTheDispersionRoot) {
  struct Case {
    float omega, h;
  };
  for (const Case c :
       {Case{0.3f, 10.f}, Case{0.5f, 50.f}, Case{1.0f, 5.f}, Case{2.0f, 3.f}, Case{0.05f, 200.f}}) {
    SCOPED_TRACE(::testing::Message() << "omega " << c.omega << " h " << c.h);
    float k = -1.f;
    int32_t count = -1;
    WAVNUM(c.omega, k, 9.81f, c.h, 0.f, count);
    const double exact = dispersion_root(c.omega, 9.81, c.h);
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 200);
    // Stop test 1e-5 on the relative step; Newton converges quadratically, so
    // the error left is far below the last step.
    EXPECT_NEAR(k, exact, 2e-5 * exact);
  }
}

TEST(WaveNumber, DeepAndShallowLimitsAndNoWave) {
  float k = 0.f;
  int32_t count = -1;
  // k0 h = 4 / 9.81 * 60 > 20: deep water, k = omega^2 / g, no steps.
  WAVNUM(2.0f, k, 9.81f, 60.f, 1e-6f, count);
  EXPECT_EQ(count, 0);
  EXPECT_FLOAT_EQ(k, 4.0f / 9.81f);
  WAVNUM(2.0f, k, 9.81f, 0.f, 1e-6f, count);  // no depth given: deep water
  EXPECT_EQ(count, 0);
  // Shallow water, k h = 0.01: k -> omega / sqrt(g h) to O((kh)^2 / 6).
  const float h = 1.f, omega = 0.01f * std::sqrt(9.81f * h);
  WAVNUM(omega, k, 9.81f, h, 0.f, count);
  EXPECT_NEAR(k, omega / std::sqrt(9.81f * h), 1e-4 * 0.01);
  for (const auto& [w, g] : {std::pair{0.f, 9.81f}, std::pair{1.f, 0.f}, std::pair{1.f, -9.81f}}) {
    WAVNUM(w, k, g, 10.f, 0.f, count);
    EXPECT_EQ(count, 1000);
    EXPECT_EQ(k, 0.f);
  }
}

TEST(VectorAngle, QuadrantsHalfTurnAndVanishingValue) {
  EXPECT_FLOAT_EQ(vector_angle_deg({1.f, 1.f}), 45.f);
  EXPECT_FLOAT_EQ(vector_angle_deg({-1.f, 1.f}), 135.f);
  EXPECT_FLOAT_EQ(vector_angle_deg({0.f, -2.f}), -90.f);
  // The half turn is +180 (atan2 of +0), inside (-180, 180] by pi = 3.1415927.
  EXPECT_NEAR(vector_angle_deg({-1.f, 0.f}), 180.f, 2e-5f);
  EXPECT_GT(vector_angle_deg({-1.f, 0.f}), 0.f);
  EXPECT_EQ(vector_angle_deg({1e-11f, -1e-11f}), 0.f);
}

}  // namespace
}  // namespace tavik::input
