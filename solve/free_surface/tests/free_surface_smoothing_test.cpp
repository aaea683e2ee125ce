// The selective filter of the free surface at forward speed and the step of
// the linearised free-surface conditions on a uniform patch of panels.

#include "solve/free_surface/free_surface_smoothing.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "geometry/sheet_filters.hpp"
#include "platform/system_info.hpp"
#include "platform/threads.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/free_surface/tests/fs_fixture.hpp"

namespace tavik::solve {
namespace {

constexpr double pi = std::numbers::pi;

// The gain per direction for a wave of n panels: 1 - sin^12(pi / n). A wave
// of two panels is removed, one of three keeps 1 - (3/4)^6, one of eight or
// more all but 1e-5.
TEST(SelectiveFilter, GainLeavesResolvedWavesAndRemovesGridScaleOnes) {
  struct Case {
    double panels, gain, tol;
  };
  for (const Case& c : {Case{2, 0.0, 1e-15}, Case{3, 1 - std::pow(0.75, 6), 1e-15},
                        Case{4, 1 - 1.0 / 64, 1e-15}, Case{8, 1.0, 1.1e-5}, Case{20, 1.0, 1e-9}}) {
    SCOPED_TRACE(c.panels);
    EXPECT_NEAR(selective_filter_gain(2 * pi / c.panels), c.gain, c.tol);
  }
}

// On a sheet: a level field stays level; a plane wave along the rows, far
// from the ends, is multiplied by the gain (here of strength 1/2) (float rounding of the 13-point
// sums: 1e-6); the sum of squares of any field does not grow (reflecting
// ends: the operator is symmetric with eigenvalues in [0, 1]).
TEST(SelectiveFilter, SheetFilterMatchesItsGainAndGainsNoEnergy) {
  const int32_t n1 = 60, n2 = 5;
  std::vector<float> c(static_cast<size_t>(n1 * n2) + 3, 2.5f);
  FilterLineWork lw;
  selective_sheet_filter(lw, 3, n1, n2, c, 1.0);
  for (float v : c) EXPECT_FLOAT_EQ(v, 2.5f);

  for (double panels : {3.0, 4.0, 6.0}) {
    SCOPED_TRACE(panels);
    const double th = 2 * pi / panels;
    for (int32_t r = 0; r < n2; ++r)
      for (int32_t a = 0; a < n1; ++a)
        c[3 + static_cast<size_t>(r * n1 + a)] = static_cast<float>(std::cos(th * a));
    selective_sheet_filter(lw, 3, n1, n2, c, 0.5);
    const double g = selective_filter_gain(th, 0.5);
    for (int32_t a = 15; a < n1 - 15; ++a)
      EXPECT_NEAR(c[3 + static_cast<size_t>(2 * n1 + a)], g * std::cos(th * a), 1e-6)
          << "column " << a;
  }

  std::mt19937 gen(7);
  std::normal_distribution<float> noise;
  for (float& v : c) v = noise(gen);
  double before = 0, after = 0;
  for (size_t i = 3; i < c.size(); ++i) before += double(c[i]) * c[i];
  selective_sheet_filter(lw, 3, n1, n2, c, 1.0);
  for (size_t i = 3; i < c.size(); ++i) after += double(c[i]) * c[i];
  EXPECT_LT(after, before);
}

// The filter as plain scalar loops, one grid line at a time: each pass
// (2 w - left - right) / 4 with the ends repeated, then v - strength w
// rounded to float; the rows first, then the columns.
void plain_line(float* v, int32_t n, int64_t stride, double strength) {
  if (n < 2) return;
  std::vector<double> w(static_cast<size_t>(n)), t(w.size());
  for (int32_t i = 0; i < n; ++i) w[static_cast<size_t>(i)] = v[i * stride];
  for (int k = 0; k < selective_filter_half_order; ++k) {
    for (int32_t i = 0; i < n; ++i) {
      const double left = w[static_cast<size_t>(i > 0 ? i - 1 : 0)];
      const double right = w[static_cast<size_t>(i + 1 < n ? i + 1 : n - 1)];
      t[static_cast<size_t>(i)] = (2 * w[static_cast<size_t>(i)] - left - right) / 4;
    }
    w.swap(t);
  }
  for (int32_t i = 0; i < n; ++i)
    v[i * stride] = static_cast<float>(v[i * stride] - strength * w[static_cast<size_t>(i)]);
}
void plain_sheet_filter(float* base, int32_t n1, int32_t n2, double strength) {
  for (int32_t r = 0; r < n2; ++r) plain_line(base + static_cast<int64_t>(r) * n1, n1, 1, strength);
  for (int32_t c = 0; c < n1; ++c) plain_line(base + c, n2, n1, strength);
}

// The lane forms this processor can run (SSE2 always, AVX2 where it has it).
std::vector<bool> lane_forms() {
  return platform::cpu_has_avx2_fma() ? std::vector<bool>{false, true} : std::vector<bool>{false};
}

std::vector<float> noise_field(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::normal_distribution<float> noise;
  std::vector<float> c(n);
  for (float& x : c) x = noise(gen);
  return c;
}

// The sheet filter gives the plain loops' bits on every sheet shape (lines
// of one value are left as they are), in either lane form, serial and on a
// team of four, the entries beyond the sheet untouched.
TEST(SelectiveFilter, SheetFilterGivesThePlainLoopsBitsOnEveryShape) {
  struct Shape {
    int32_t n1, n2;
  };
  const bool wide = selective_filter_wide_lanes();
  for (const Shape sh : {Shape{1, 1}, Shape{1, 7}, Shape{7, 1}, Shape{2, 2}, Shape{3, 5},
                         Shape{34, 42}, Shape{141, 9}}) {
    const size_t n = static_cast<size_t>(sh.n1) * sh.n2;
    const std::vector<float> orig = noise_field(n + 5, 11);
    std::vector<float> want = orig;
    plain_sheet_filter(want.data() + 3, sh.n1, sh.n2, 0.7);
    for (bool lanes : lane_forms())
      for (int team : {1, 4}) {
        SCOPED_TRACE(::testing::Message()
                     << sh.n1 << " x " << sh.n2 << " AVX2 " << lanes << " team " << team);
        selective_filter_wide_lanes() = lanes;
        std::vector<float> got = orig;
#pragma omp parallel num_threads(team)
        {
          FilterLineWork lw;  // each thread's own
          selective_sheet_filter(lw, 3, sh.n1, sh.n2, got, 0.7);
        }
        EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0);
      }
  }
  selective_filter_wide_lanes() = wide;
}

// The filter step of the time loop on a half body (two symmetry parts) with
// two free-surface sheets and a hull sheet between them: level 4 of the
// coefficients of the free-surface sheets filtered as the plain loops do and
// their entry values (weights 1, 6, 36 over the 3 x 3 block, 0 on ghost
// positions) stored, bit for bit, whatever the team; the hull untouched. The
// filter of one part alone on the calling thread gives that part the same
// bits and leaves the other part as it is.
TEST(SelectiveFilter, FilterStepGivesThePlainLoopsBitsOnBothPartsAndAnyTeam) {
  FreeSurfaceState fs_state;  // the test's own free-surface state
  MotionsState motions;       // the test's own motions
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  RunState run;
  const int32_t ntot =
      testing_fs::build_flat_model(pa, run.dims, fs_state, {{3, 32, 40}, {2, 5, 3}, {3, 1, 4}});
  testing_fs::allocate_step_state(run.dims, run.mode_lists, fs_state, motions, ntot, 1);
  run.nsheet = 3;
  run.ntot = run.ntot_asym = ntot;
  input::preset_tavik_inp(*run.inp);
  run.inp->TSTEP = 0.1f;
  const double strength = selective_filter_strength(run.inp->TSTEP);
  const int64_t lc = lev3(4);
  const bool wide = selective_filter_wide_lanes();
  const platform::ThreadPoolState costs = platform::thread_pool_state;
  const int32_t threads = platform::loop_threads();
  platform::thread_pool_state.region_wake = platform::thread_pool_state.barrier_wake =
      0;  // any loop on the team
  for (FreeSurfaceField field : {FreeSurfaceField::elevation, FreeSurfaceField::potential}) {
    const bool elevation = field == FreeSurfaceField::elevation;
    const int64_t lv = elevation ? lc : 4;
    auto coef = [&](int32_t part) -> rt::FArray<float, 2>& {
      return elevation ? fs_state.hist_of(part).fs_wave_coef
                       : fs_state.hist_of(part).potential_coef;
    };
    auto value = [&](int32_t part) -> rt::FArray<float, 2>& {
      return elevation ? fs_state.hist_of(part).fs_wave : fs_state.hist_of(part).potential;
    };
    // The expected coefficients and values of each part.
    std::vector<std::vector<float>> start(2), want_c(2), want_v(2);
    for (int32_t part = 0; part < 2; ++part) {
      start[part] = noise_field(static_cast<size_t>(ntot), 20 + part + (elevation ? 0 : 2));
      want_c[part] = start[part];
      want_v[part].assign(static_cast<size_t>(ntot), -7.0f);  // the hull's values stay
      int64_t o = 0;
      for (int32_t s = 1; s <= run.nsheet; o += pa.NP(s), ++s) {
        if (pa.KP(s) != 3) continue;
        plain_sheet_filter(want_c[part].data() + o, pa.NP1(s), pa.NP2(s), strength);
        for (int64_t k = o + 1; k <= o + pa.NP(s); ++k) {
          auto cs = [&](int m) {
            return want_c[part][static_cast<size_t>(pa.neighbour_stencil(m, k) - 1)];
          };
          want_v[part][static_cast<size_t>(k - 1)] =
              pa.indom(k) == 0 ? 0.0f
                               : cs(1) + cs(3) + cs(7) + cs(9) +
                                     6.0f * (cs(2) + cs(4) + cs(6) + cs(8)) + 36.0f * cs(5);
        }
      }
    }
    for (bool lanes : lane_forms())
      for (int32_t team : {1, 3, 8}) {
        SCOPED_TRACE(::testing::Message()
                     << "elevation " << elevation << " AVX2 " << lanes << " team " << team);
        selective_filter_wide_lanes() = lanes;
        geometry::spline_values_wide_lanes() = lanes;
        platform::set_loop_threads(team);
        // Both parts in the shared form, then each part alone on this thread
        // (the other part's level 4 is left as it is).
        for (bool per_part : {false, true}) {
          for (int32_t part = 0; part < 2; ++part)
            for (int64_t i = 1; i <= ntot; ++i)
              coef(part)(lc, i) = start[part][static_cast<size_t>(i - 1)],
                             value(part)(lv, i) = -7.0f;
          if (per_part)
            filter_free_surface_part(*run.inp, run, pa, fs_state, field, 1);
          else
            filter_free_surface(*run.inp, run, pa, fs_state, field);
          for (int32_t part = 0; part < 2; ++part) {
            const bool filtered = !per_part || part == 1;
            std::vector<float> got_c(static_cast<size_t>(ntot)), got_v(got_c.size());
            for (int64_t i = 1; i <= ntot; ++i)
              got_c[static_cast<size_t>(i - 1)] = coef(part)(lc, i),
                                            got_v[static_cast<size_t>(i - 1)] = value(part)(lv, i);
            const std::vector<float> rest(got_v.size(), -7.0f);
            EXPECT_EQ(std::memcmp(got_c.data(), (filtered ? want_c : start)[part].data(),
                                  got_c.size() * sizeof(float)),
                      0)
                << "part " << part << " alone " << per_part;
            EXPECT_EQ(std::memcmp(got_v.data(), (filtered ? want_v[part] : rest).data(),
                                  got_v.size() * sizeof(float)),
                      0)
                << "part " << part << " alone " << per_part;
          }
        }
      }
  }
  platform::set_loop_threads(threads);
  platform::thread_pool_state = costs;
  selective_filter_wide_lanes() = wide;
  geometry::spline_values_wide_lanes() = wide;
}

// The discrete dispersion relation of the step on a uniform patch, on the
// Wigley example's scales (L = 100 m, square panels of 0.02 to 0.05 L round
// the hull, TSTEP 0.1 and 0.2 s, i.e. 0.031 and 0.063 sqrt(L/g), Fn 0.3):
// the largest eigenvalue modulus of one step's map for every wave on the
// patch, where the step keeps its own bound (next test). As built the scheme
// is neutral, |lambda| = 1 within rounding: nothing damps the waves shorter
// than 3.3 panels, which the splines' derivative convects against the flow,
// so that they stay round the bow. With the filter every wave is neutral or
// damped. Per unit of time (sqrt(L/g)) the waves of three panels or fewer
// along the flow lose at least 0.08 / selective_filter_time of their
// logarithm (half the filter's 0.18 per direction, the leapfrog's second
// root taking the other half), those of ten panels or more in both
// directions less than 1e-5 / selective_filter_time: the steady Kelvin wave
// and the encounter waves keep their amplitude over hundreds of periods.
TEST(PatchStep, FilteredSchemeIsNeutralOrDampedForEveryWave) {
  const double time_unit = std::sqrt(100.0 / 9.80665);
  struct Case {
    int32_t scheme;
    double h, tstep;
  };
  for (const Case& c :
       {Case{1, 0.02, 0.1}, Case{1, 0.025, 0.1}, Case{1, 0.025, 0.2}, Case{1, 0.05, 0.1},
        Case{1, 0.05, 0.2}, Case{2, 0.025, 0.1}, Case{2, 0.05, 0.1}, Case{2, 0.05, 0.2}}) {
    SCOPED_TRACE(::testing::Message()
                 << "ISCHEME " << c.scheme << " h " << c.h << " TSTEP " << c.tstep);
    const PatchStep built{c.h, c.tstep / time_unit, 0.3, c.scheme, false};
    PatchStep filtered = built;
    filtered.filtered = true;
    double worst_built = 0, least_built = 2, worst = 0, short_rate = 1e300, long_rate = 0;
    for (int iu = 1; iu <= 128; ++iu)
      for (int iv = 0; iv <= 64; iv += 4) {
        const double tu = pi * iu / 128, tv = pi * iv / 64;
        const double gb = patch_step_growth(built, tu, tv),
                     gf = patch_step_growth(filtered, tu, tv);
        worst_built = std::max(worst_built, gb);
        least_built = std::min(least_built, gb);
        worst = std::max(worst, gf);
        const double rate = -std::log(gf) / built.dt;  // loss per unit time
        if (tu >= 2 * pi / 3 - 1e-9) short_rate = std::min(short_rate, rate);
        if (tu <= 2 * pi / 10 + 1e-9 && tv <= 2 * pi / 10 + 1e-9)
          long_rate = std::max(long_rate, rate);
      }
    EXPECT_NEAR(worst_built, 1.0, 1e-9);
    EXPECT_NEAR(least_built, 1.0, 1e-9);
    EXPECT_LE(worst, 1.0 + 1e-9);
    EXPECT_GT(short_rate * selective_filter_time, 0.08);
    EXPECT_LT(long_rate * selective_filter_time, 1e-5);
  }
}

// The step's own bound: with the convection explicit in the kinematic and
// implicit in the dynamic condition, forward Euler is neutral only while
// dt sqrt(k) >= sqrt(1 + alpha^2) - 1 (alpha the convection over a step),
// and the leapfrog of ISCHEME 2 only while alpha <= 1. Panels of 0.0125 L
// at TSTEP 0.2 s break it for a wave of 3.4 panels, which then doubles every
// step, filter or not; at 0.05 s the step is neutral again. A forward-speed
// grid that fine needs the shorter step.
TEST(PatchStep, ConvectionBoundsTheTimeStep) {
  const double dt = 0.2 / std::sqrt(100.0 / 9.80665);
  const double th = 2 * pi / 3.4;
  for (bool filtered : {false, true}) {
    SCOPED_TRACE(filtered);
    EXPECT_GT(patch_step_growth(PatchStep{0.0125, dt, 0.3, 1, filtered}, th, 0), 1.9);
    EXPECT_GT(patch_step_growth(PatchStep{0.0125, dt, 0.3, 2, filtered}, th, 0), 3.0);
  }
  EXPECT_NEAR(patch_step_growth(PatchStep{0.0125, dt / 4, 0.3, 1, false}, th, 0), 1.0, 1e-9);
  EXPECT_NEAR(patch_step_growth(PatchStep{0.0125, dt / 4, 0.3, 2, false}, th, 0), 1.0, 1e-9);
}

}  // namespace
}  // namespace tavik::solve
