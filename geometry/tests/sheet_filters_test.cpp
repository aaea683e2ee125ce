#include "geometry/sheet_filters.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/panel_geometry.hpp"
#include "platform/system_info.hpp"

namespace tavik::geometry {
namespace {

constexpr float eps = std::numeric_limits<float>::epsilon();

// Two sheets: 5 x 4 positions, then the 6 x 5 sheet the filters work on.
constexpr int32_t n1 = 6, n2 = 5;
constexpr int64_t e = 20;  // positions of the first sheet
constexpr int64_t total = e + n1 * n2;

std::vector<float> ramp() {
  std::vector<float> c(total);
  for (int64_t k = 0; k < total; ++k) c[k] = 1.0f + 0.37f * float(k % 7) - 0.11f * float(k % 5);
  return c;
}

TEST(SheetFilters, ConstantCoefficients) {
  const float x = 2.5f;
  std::vector<float> c(total, x);
  sheet_spline_coefficients_filtered(e, n1, n2, c, 0.01f);
  for (int64_t k = e; k < total; ++k) EXPECT_NEAR(c[k], x, 4 * eps * x);
  // The seven-point weights sum to 0.999998 (their single-precision table).
  std::fill(c.begin(), c.end(), x);
  sheet_spline_coefficients(e, n1, n2, c);
  for (int64_t k = e; k < total; ++k) EXPECT_NEAR(c[k], 0.999998f * x, 16 * eps * x);
  for (int64_t k = 0; k < e; ++k) EXPECT_EQ(c[k], x);  // the other sheet is untouched
}

TEST(SheetFilters, ThreePointLimits) {
  const std::vector<float> orig = ramp();
  std::vector<float> c = orig;
  sheet_spline_coefficients_filtered(e, n1, n2, c, 0.0f);
  EXPECT_EQ(c, orig);

  // d = 1/3: the plain mean of the 3 x 3 block, edge values repeated beyond
  // the sheet (the ghost ring is smoothed like every other position).
  sheet_spline_coefficients_filtered(e, n1, n2, c, 1.0f / 3.0f);
  auto at = [&](int a, int b) {
    a = std::clamp(a, 1, n1), b = std::clamp(b, 1, n2);
    return orig[e + (b - 1) * n1 + a - 1];
  };
  for (int b = 1; b <= n2; ++b)
    for (int a = 1; a <= n1; ++a) {
      double mean = 0;
      for (int q = -1; q <= 1; ++q)
        for (int p = -1; p <= 1; ++p) mean += at(a + p, b + q) / 9.0;
      EXPECT_NEAR(c[e + (b - 1) * n1 + a - 1], mean, 16 * eps * 3) << a << "," << b;
    }
}

// The biquadratic basis reproduces linear functions: with coefficients
// linear in the position indices the panel-centre value is 64 times the
// centre coefficient (weights 1, 6, 36 summing to 64).
TEST(SplinePanelValues, LinearCoefficientsAndGhostZeros) {
  rt::FArray<int32_t, 1> NP1(2), NP2(2);
  NP1(1) = 5, NP2(1) = 4, NP1(2) = n1, NP2(2) = n2;
  rt::FArray<int32_t, 2> stencil(9, total);
  rt::FArray<int32_t, 1> indom(total);
  build_neighbour_stencil(2, NP1, NP2, total, stencil);
  mark_real_panels(2, NP1, NP2, indom);
  std::vector<float> c(total), v(total, -1.0f);
  int64_t k = 0;
  for (int s = 1; s <= 2; ++s)
    for (int b = 1; b <= NP2(s); ++b)
      for (int a = 1; a <= NP1(s); ++a) c[k++] = 0.5f + 0.25f * a - 0.75f * b + s;
  spline_panel_values(2, NP1, NP2, stencil, indom, c, v);
  for (int64_t l = 1; l <= total; ++l) {
    SCOPED_TRACE(l);
    if (indom(l)) {
      EXPECT_NEAR(v[l - 1], 64.0f * c[l - 1], 64 * 8 * eps * 6);
    } else {
      EXPECT_EQ(v[l - 1], 0.0f);
    }
  }
}

// The entry values bit for bit those of the plain sum over the stencil
// (corners, 6 x sides, 36 x centre; 0 where indom is 0) on sheets of every
// shape side by side, with the ring of ghost positions and with ghost
// positions inside the sheets as well, in either lane form, serial and on a
// team of three.
TEST(SplinePanelValues, EqualThePlainStencilSumBitwise) {
  const std::vector<std::pair<int32_t, int32_t>> shapes = {{1, 1}, {1, 6},   {6, 1}, {2, 2},
                                                           {3, 5}, {34, 42}, {4, 3}};
  const int32_t ns = static_cast<int32_t>(shapes.size());
  rt::FArray<int32_t, 1> NP1(ns), NP2(ns);
  int64_t n = 0;
  for (int32_t s = 1; s <= ns; ++s) {
    NP1(s) = shapes[s - 1].first, NP2(s) = shapes[s - 1].second;
    n += static_cast<int64_t>(NP1(s)) * NP2(s);
  }
  rt::FArray<int32_t, 2> stencil(9, n);
  rt::FArray<int32_t, 1> ring(n), holes(n);
  build_neighbour_stencil(ns, NP1, NP2, n, stencil);
  mark_real_panels(ns, NP1, NP2, ring);
  for (int64_t k = 1; k <= n; ++k) holes(k) = ring(k) != 0 && k % 3 != 0 && k % 7 != 2;
  std::mt19937 gen(5);
  std::normal_distribution<float> noise(0.0f, 3.0f);
  std::vector<float> c(n);
  for (float& x : c) x = noise(gen);
  const bool wide = spline_values_wide_lanes();
  for (const rt::FArray<int32_t, 1>* indom : {&ring, &holes}) {
    std::vector<float> want(n);
    for (int64_t k = 1; k <= n; ++k) {
      auto cs = [&](int s) { return c[stencil(s, k) - 1]; };
      want[k - 1] = (*indom)(k) == 0 ? 0.0f
                                     : cs(1) + cs(3) + cs(7) + cs(9) +
                                           6.0f * (cs(2) + cs(4) + cs(6) + cs(8)) + 36.0f * cs(5);
    }
    for (bool lanes :
         platform::cpu_has_avx2_fma() ? std::vector<bool>{false, true} : std::vector<bool>{false})
      for (int team : {1, 3}) {
        SCOPED_TRACE(::testing::Message()
                     << "holes " << (indom == &holes) << " AVX2 " << lanes << " team " << team);
        spline_values_wide_lanes() = lanes;
        std::vector<float> got(n, -1.0f);
#pragma omp parallel num_threads(team)
        spline_panel_values_team(ns, NP1, NP2, stencil, *indom, c, got);
        EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0);
      }
  }
  spline_values_wide_lanes() = wide;
}

}  // namespace
}  // namespace tavik::geometry
