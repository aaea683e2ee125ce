#include "solve/steering/autopilot.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::CapturedUnit;
using testing::stop_status;
using testing::TempWorkdir;

constexpr float eps = std::numeric_limits<float>::epsilon();

// The log's sizes: the fit interval is rounded down to whole log intervals
// and the log holds three of them plus one sample; the record has a row for
// every fit of the run.
TEST(PositionLog, SizesFromTheIntervals) {
  struct Case {
    float tpilot, tposlog;  // in time steps
    int32_t nlog_steps, nfit_steps, nlog, rows;
  };
  const Case cases[] = {{10.5f, 3.2f, 3, 9, 10, 1000 / 9 + 1},
                        {10.5f, 1.5f, 1, 10, 31, 101},
                        {4.0f, 4.0f, 4, 4, 4, 251}};
  const float dt = 0.25f;
  for (const Case& k : cases) {
    POSLOG_DATA log;
    MOTION_FIT_DATA lmot;
    size_poslog(6, 0.1f, k.tpilot * dt, k.tposlog * dt, dt, 1000 * dt, log, lmot);
    EXPECT_EQ(log.nlog_steps, k.nlog_steps) << k.tpilot << " " << k.tposlog;
    EXPECT_EQ(log.nfit_steps, k.nfit_steps);
    EXPECT_EQ(log.nlog, k.nlog);
    EXPECT_EQ(static_cast<int32_t>(lmot.exp.size()), k.rows);
    EXPECT_EQ(lmot.nexp, 0);
    EXPECT_NEAR(log.cos_course, std::cos(0.1f), eps);
  }
}

// Intervals given in seconds and scaled to solver time (by sqrt(g / L))
// keep their whole steps: 2.1 s over 0.1 s steps is 21 steps although the
// scaled quotient is a rounding below 21 (L = 100 m), 0.7 s is 7 (L = 120 m,
// a rounding below 7); a fraction of a step is still cut away.
TEST(PositionLog, ScaledIntervalsKeepTheirWholeSteps) {
  struct Case {
    float seconds, step, L;
    int32_t steps;
  };
  const Case cases[] = {{2.1f, 0.1f, 100.0f, 21},  {0.7f, 0.1f, 120.0f, 7},
                        {0.3f, 0.1f, 150.0f, 3},   {0.32f, 0.1f, 100.0f, 3},
                        {1.05f, 0.1f, 100.0f, 10}, {0.05f, 0.1f, 100.0f, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.seconds << " s of " << k.step << " s, L " << k.L);
    const float t = std::sqrt(9.80665f / k.L);
    EXPECT_EQ(whole_steps(k.seconds * t, k.step * t), k.steps);
  }
}

// A fit interval shorter than the log interval has no whole log interval:
// an error at set-up naming both, never a remainder by zero later.
TEST(PositionLog, FitIntervalShorterThanTheLogIntervalStops) {
  TempWorkdir work{"poslog"};
  CapturedUnit listing{6, "listing"};
  POSLOG_DATA log;
  MOTION_FIT_DATA lmot;
  EXPECT_EQ(stop_status([&] { size_poslog(6, 0.0f, 0.5f, 1.0f, 0.25f, 10.0f, log, lmot); }), 2);
  std::string all;
  for (const auto& l : listing.lines()) all += l + "\n";
  EXPECT_NE(all.find("ERROR: Error detected in 'init_poslog'"), std::string::npos) << all;
  EXPECT_NE(all.find("TPILOT"), std::string::npos) << all;
  EXPECT_NE(all.find("TPOSLOG"), std::string::npos) << all;
}

// Stage 1 of a log step appends, later stages overwrite that entry; a full
// log slides, dropping its oldest and keeping nlog entries.
TEST(PositionLog, StagesOverwriteAndAFullLogSlides) {
  POSLOG_DATA log;
  MOTION_FIT_DATA lmot;
  size_poslog(6, 0.0f, 2.0f, 1.0f, 1.0f, 100.0f, log, lmot);  // nlog 3 * 2 + 1 = 7
  ASSERT_EQ(log.nlog, 7);
  PoslogState s;
  s.sway_free = s.surge_free = true;
  poslog_first_entry(log, s, 0.0f);
  for (int32_t step = 1; step <= 9; ++step)
    for (int32_t stage = 1; stage <= 4; ++stage) {
      s.d[1] = static_cast<float>(10 * step + stage);  // sway: the drift at course 0
      poslog_update(log, s, static_cast<float>(step), stage);
    }
  EXPECT_EQ(log.count, 7);
  for (int n = 0; n < 7; ++n) {
    EXPECT_EQ(log.tlog[static_cast<size_t>(n)], static_cast<float>(n + 3));
    EXPECT_EQ(log.drift[static_cast<size_t>(n)], static_cast<float>(10 * (n + 3) + 4));
  }
}

// Drift is the signed distance of the reference point from the course
// line: y cos C - x sin C; with surge and sway fixed in a linear run it
// follows the frame origin and the initial displacements only; a free sway
// adds the distance sailed sideways, SPEEDX times the integrated yaw.
TEST(PositionLog, DriftAndHeadingError) {
  POSLOG_DATA log;
  MOTION_FIT_DATA lmot;
  const float C = 0.3f;
  size_poslog(6, C, 2.0f, 1.0f, 1.0f, 10.0f, log, lmot);
  PoslogState s;
  s.x0 = 5.0f, s.y0 = 2.0f;
  s.d = {0.1f, 0.2f, 0.0f, 0.01f, 0.02f, 0.05f};
  s.ref = {-0.5f, 0.0f, 0.1f};
  float drift = 0, dir = 0;
  poslog_drift(log, s, drift, dir);
  EXPECT_NEAR(drift, 2.0f * std::cos(C) - 5.0f * std::sin(C), 4 * eps * 5);
  EXPECT_NEAR(dir, 0.05f - C, eps);
  s.sway_free = true, s.SPEEDX = 0.2f, s.yaw_integral = 1.5f;
  poslog_drift(log, s, drift, dir);
  const float y = 2.0f + 0.2f * 1.5f + 0.2f - 0.1f * 0.01f + (-0.5f) * 0.05f;
  EXPECT_NEAR(drift, y * std::cos(C) - 5.0f * std::sin(C), 4 * eps * 5);
}

// The initial state's force evaluation never fits, even at a multiple of
// the fit interval.
TEST(PositionLog, DueSteps) {
  POSLOG_DATA log;
  MOTION_FIT_DATA lmot;
  size_poslog(6, 0.0f, 9.0f, 3.0f, 1.0f, 100.0f, log, lmot);
  EXPECT_TRUE(poslog_due(6, log));
  EXPECT_FALSE(poslog_due(7, log));
  EXPECT_FALSE(poslog_fit_due(9, 9, log));
  EXPECT_TRUE(poslog_fit_due(18, 9, log));
  EXPECT_FALSE(poslog_fit_due(12, 9, log));
}

// Samples on one parabola y = 0.3 - 0.8 t + 0.6 t^2: every segment of a
// three-segment chain returns it (value and slope at each start, second
// derivative 1.2), also with the start tied to its own exact values; a
// constant gives zero slopes and curvatures.
TEST(ParabolaChain, ExactOnOneParabolaAndOnAConstant) {
  const int32_t n = 5, m = 3, M = m * n + 1;
  std::vector<float> t, y, c;
  auto q = [](double x) { return 0.3 - 0.8 * x + 0.6 * x * x; };
  auto dq = [](double x) { return -0.8 + 1.2 * x; };
  for (int j = 0; j < M; ++j) {
    t.push_back(0.1f * static_cast<float>(j));
    y.push_back(static_cast<float>(q(0.1 * j)));
    c.push_back(2.5f);
  }
  const double L = 0.4;
  const float v0 = static_cast<float>(q(-0.5 * L + 0.5 * L)), s0 = static_cast<float>(dq(0.0));
  for (bool tied : {false, true}) {
    const ParabolaChain f =
        // Float least squares over samples 0.1 s apart in segments of L = 0.4 s: values to ~150
        // float epsilons of order 1 (2e-5); the slope loses a factor of the spacing (1 / 0.1)
        // and the second derivative that factor again.
        tied ? multi_parabel_fit(6, t, y, M, m, n, &v0, &s0) : multi_parabel_fit(6, t, y, M, m, n);
    for (int i = 0; i < m; ++i) {
      const double start = i * L;  // segment i + 1 centred at (i + 1/2) L
      EXPECT_NEAR(f.start_value[static_cast<size_t>(i)], q(start), 2e-5) << i << tied;
      EXPECT_NEAR(f.start_slope[static_cast<size_t>(i)], dq(start), 2e-4) << i << tied;
      EXPECT_NEAR(f.second[static_cast<size_t>(i)], 1.2, 2e-3) << i << tied;
    }
    EXPECT_NEAR(f.end_value, q(3 * L), 2e-5);
    EXPECT_NEAR(f.end_slope, dq(3 * L), 2e-4);
  }
  const ParabolaChain f = multi_parabel_fit(6, t, c, M, m, n);
  for (int i = 0; i < m; ++i) {
    EXPECT_NEAR(f.start_value[static_cast<size_t>(i)], 2.5f, 1e-5f);
    EXPECT_NEAR(f.start_slope[static_cast<size_t>(i)], 0.0f, 1e-4f);
    EXPECT_NEAR(f.second[static_cast<size_t>(i)], 0.0f, 1e-3f);
  }
}

// Prescribed start conditions are held to rounding even when the data
// disagree with them; the junctions keep value and slope.
TEST(ParabolaChain, ConstraintsAreHeld) {
  const int32_t n = 4, m = 2, M = m * n + 1;
  std::vector<float> t, y;
  for (int j = 0; j < M; ++j)
    t.push_back(0.5f * static_cast<float>(j)), y.push_back(std::sin(0.9f * t.back()));
  const float v0 = 0.2f, s0 = -0.4f;
  const ParabolaChain f = multi_parabel_fit(6, t, y, M, m, n, &v0, &s0);
  // Held constraints and junctions: float roundings of the normal equations' order-1 terms, ~80
  // float epsilons.
  EXPECT_NEAR(f.start_value[0], v0, 1e-5f);
  EXPECT_NEAR(f.start_slope[0], s0, 1e-5f);
  // Segment 1's end (its start + L) equals segment 2's start.
  const float L = t[static_cast<size_t>(n - 1)] - t[0];
  const float end1 = f.start_value[0] + f.start_slope[0] * L + 0.5f * f.second[0] * L * L;
  const float slope1 = f.start_slope[0] + f.second[0] * L;
  EXPECT_NEAR(end1, f.start_value[1], 1e-5f);
  EXPECT_NEAR(slope1, f.start_slope[1], 1e-5f);
}

// Fit instants on a log of a steady turn (drift 0.5 t^2, heading error
// 0.1 t), one sample a step, four a fit interval: the first three fits fill
// rows 1 to 3 with the exact start states (the segments' nominal length is
// the span of an interval's samples, 3 steps); the fourth ties its start to
// row 2 and adds row 4 with a diary line numbered 4; with four stages a fit
// instant counts once.
TEST(PositionLog, FitInstantsFillTheRows) {
  TempWorkdir work{"poslog_fit"};
  CapturedUnit diary{31, "diary"};
  POSLOG_DATA log;
  MOTION_FIT_DATA lmot, third;
  const float dt = 0.1f;
  size_poslog(6, 0.0f, 4 * dt, dt, dt, 100 * dt, log, lmot);  // n = 4, nlog 13
  PoslogState s;
  s.sway_free = true;
  poslog_first_entry(log, s, 0.0f);
  for (int32_t step = 1; step <= 16; ++step) {
    const float t = dt * static_cast<float>(step);
    for (int32_t stage = 1; stage <= 4; ++stage) {
      s.d[1] = 0.5f * t * t, s.d[5] = 0.1f * t;
      poslog_update(log, s, t, stage);
      if (poslog_fit_due(step, 0, log)) poslog_fit(6, log, lmot, 0.05f, stage, 4, 31, 1.0f);
    }
    if (step == 12) third = lmot;
  }
  ASSERT_EQ(third.nexp, 3);
  for (int k = 1; k <= 3; ++k) {
    const FIT_ROW& r = third.exp[static_cast<size_t>(k - 1)];
    const float t0 = 3 * dt * static_cast<float>(k - 1);
    // Fits of 4 float samples per interval, dt = 0.1 s: drift position and yaw to float
    // roundings of the normal equations (1e-4 m of 0.5 t^2 ~ 1 m, 1e-5 rad); each derivative
    // loses a factor ~1 / (2 dt) ~ 5 to 20.
    EXPECT_NEAR(r.drift_pos, 0.5f * t0 * t0, 1e-4f) << k;
    EXPECT_NEAR(r.drift_vel, t0, 2e-3f) << k;
    EXPECT_NEAR(r.drift_acc, 1.0f, 2e-2f) << k;
    EXPECT_NEAR(r.yaw_pos, 0.1f * t0, 1e-5f) << k;
    EXPECT_NEAR(r.yaw_vel, 0.1f, 1e-4f) << k;
    EXPECT_EQ(r.rudder, 0.05f);
  }
  EXPECT_EQ(lmot.nfit, 4);
  EXPECT_EQ(lmot.nexp, 4);
  EXPECT_EQ(lmot.exp[0].drift_pos, third.exp[0].drift_pos);  // row 1 left alone
  EXPECT_EQ(lmot.cur.t_end, 16 * dt);
  EXPECT_EQ(lmot.cur.t_start, 12 * dt);
  const auto lines = diary.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 5), "    4");
}

struct LocalFit : ::testing::Test {
  TempWorkdir work{"lsq"};
  CapturedUnit debug_log{123, "debug.log"};
  CapturedUnit listing{6, "listing"};
  std::vector<float> result;
};

// Linear data f = 1 + 2 x1 - 3 x2 (and a second function 4 - x1) are
// reproduced exactly at any point, whichever samples the selection takes
// (all within unit distance, more than 3 m of them, or none within it);
// two trace lines per solve.
TEST_F(LocalFit, ExactOnLinearData) {
  std::vector<float> x, f;
  const int32_t npnt = 12;
  x.resize(2 * npnt), f.resize(2 * npnt);
  for (int32_t i = 0; i < npnt; ++i) {
    const float a = 0.3f * static_cast<float>(i % 4),
                b = 0.25f * static_cast<float>(i / 4) - 0.1f * a;
    x[static_cast<size_t>(i)] = a, x[static_cast<size_t>(i + npnt)] = b;
    f[static_cast<size_t>(i)] = 1 + 2 * a - 3 * b, f[static_cast<size_t>(i + npnt)] = 4 - a;
  }
  for (const std::vector<float>& scale :
       {std::vector<float>{10, 10}, std::vector<float>{0.2f, 0.2f},
        std::vector<float>{0.01f, 0.01f}}) {
    const std::vector<float> x0{0.45f, 0.2f};
    lsq_interpolate(6, npnt, 2, 2, x, f, x0, scale, result);
    // Float least squares (SGELS) on exactly linear data: ~150 float epsilons of order 1 for
    // every scaling of the distances.
    EXPECT_NEAR(result[0], 1 + 2 * 0.45f - 3 * 0.2f, 2e-5f) << scale[0];
    EXPECT_NEAR(result[1], 4 - 0.45f, 2e-5f) << scale[0];
  }
  EXPECT_EQ(debug_log.lines().size(), 6u);
  EXPECT_EQ(debug_log.lines()[1], " OK exit from SGELS in lsq_interpolate / rudder_adaptive");
}

// Fewer samples than unknowns give their mean (none: 0) without a solve;
// two samples on one coordinate give the line through them.
TEST_F(LocalFit, FewSamplesAndTwoPoints) {
  lsq_interpolate(6, 1, 1, 1, {0.5f}, {7.0f}, {3.0f}, {1.0f}, result);
  EXPECT_EQ(result[0], 7.0f);
  lsq_interpolate(6, 2, 2, 1, {0, 1, 0, 1}, {2.0f, 4.0f}, {0.3f, 0.3f}, {1, 1}, result);
  EXPECT_EQ(result[0], 3.0f);
  lsq_interpolate(6, 0, 1, 1, {}, {}, {0.0f}, {1.0f}, result);
  EXPECT_EQ(result[0], 0.0f);
  lsq_interpolate(6, 2, 1, 1, {1.0f, 3.0f}, {10.0f, 20.0f}, {2.5f}, {0.1f}, result);
  // A two-sample line: a few float roundings of 17.5 (float epsilon 2e-6 there).
  EXPECT_NEAR(result[0], 17.5f, 1e-5f);
  EXPECT_EQ(debug_log.lines().size(), 2u);  // the one solve
}

// The twin with its own scales and a growing radius is exact on linear
// data too, and stops (no endless search) without enough samples.
TEST_F(LocalFit, CheckedTwinIsExactAndStopsWithoutData) {
  const std::vector<float> x{0, 1, 2, 3, 4}, f{1, 3, 5, 7, 9};
  lsq_interpolate_checked(6, 5, 1, 1, x, f, {1.7f}, result);
  EXPECT_NEAR(result[0], 1 + 2 * 1.7f, 2e-5f);
  EXPECT_EQ(stop_status([&] { lsq_interpolate_checked(6, 0, 1, 1, {}, {}, {0.0f}, result); }), 2);
  EXPECT_EQ(
      stop_status([&] { lsq_interpolate_checked(6, 1, 1, 1, {2.0f}, {1.0f}, {2.0f}, result); }), 2);
  std::string all;
  for (const auto& l : listing.lines()) all += l + "\n";
  EXPECT_NE(all.find("More unknowns than equations...."), std::string::npos) << all;
  // A scale that is not positive stops the scaled member.
  EXPECT_EQ(stop_status([&] {
              lsq_interpolate(6, 3, 1, 1, {0, 1, 2}, {0, 1, 2}, {1.0f}, {0.0f}, result);
            }),
            2);
}

// The candidate cost against its closed form: at rest on course and on
// target the cost is (S3 / 30 + Tc S1 / (3 w^2)) (a^2 / L^2 + b^2 / E^2),
// so the candidate of the smallest weighted accelerations wins; equal
// costs take the lowest index; the horizon is T or 2 Tw.
TEST(RudderCandidate, LeastCostAgainstItsClosedForm) {
  const float h = 0.5f, L = 0.2f, E = 0.05f, T = 10.0f;
  std::vector<float> c, ax, ay;
  for (int j = 0; j < 200; ++j) {
    c.push_back(-0.1f + 0.001f * static_cast<float>(j));
    ax.push_back(0.01f * (static_cast<float>(j) - 120.0f));
    ay.push_back(0.002f * (static_cast<float>(j) - 60.0f));
  }
  // a^2 / L^2 + b^2 / E^2 = 0.0025 (j - 120)^2 + 0.0016 (j - 60)^2: least at j = 96.6.
  EXPECT_EQ(select_rudder_candidate(h, 0, 0, L, E, 0, 0, 0, 0, ax, ay, c, T), c[97]);
  const std::vector<float> flat(200, 0.3f);
  EXPECT_EQ(select_rudder_candidate(h, 0, 0, L, E, 0.1f, 0.02f, 0.01f, 0, flat, flat, c, T), c[0]);
  // A drift beside the course and moving away: the candidate accelerating
  // back wins. With one acceleration only, the cost's minimum is at
  // a* = -c1 / (2 c2) of the drift-position and drift-velocity parts.
  const float Tw = 2 * h, Tc = T, w = 6.2831855f / T, x0 = 0.3f, u0 = 0.05f;
  const float S1 = Tc * (Tc + Tw) + Tw * Tw, S2 = 3 * (Tc + Tw) * (Tc * Tc + Tw * Tw);
  const float S3 = Tc * (std::pow(Tc, 4.0f) + std::pow(Tc, 3.0f) * Tw + Tc * Tc * Tw * Tw +
                         Tc * std::pow(Tw, 3.0f) + std::pow(Tw, 4.0f));
  const float c1 =
      Tc * (S2 * u0 - 5 * S1 * -x0) / (30 * L * L) + 2 * Tc * (Tc + Tw) * u0 / (3 * L * L * w * w);
  const float c2 = S3 / (30 * L * L) + Tc * S1 / (3 * L * L * w * w);
  const float a_star = -c1 / (2 * c2);
  std::vector<float> a2, zero(200, 0.0f);
  for (int j = 0; j < 200; ++j) a2.push_back(a_star + 0.0001f * (static_cast<float>(j) - 70.0f));
  EXPECT_EQ(select_rudder_candidate(h, 0, 0, L, E, x0, u0, 0, 0, a2, zero, c, T), c[70]);
}

// The update: no row moves the command toward 0 by at most Delta, one row
// by Delta with the sign of the heading acceleration, two rows along their
// line at the wanted acceleration; every update a line of 56 characters.
TEST(AdaptiveRudder, UpdatesByTheNumberOfRows) {
  TempWorkdir work{"update_rudder"};
  CapturedUnit debug_log{123, "debug.log"};
  RudderAdaption a{0.02f, 0.5f, 0.05f, 20.0f};
  MOTION_FIT_DATA lmot;
  lmot.exp.resize(8);
  lmot.cur.t_start = 0.0f, lmot.cur.t_end = 2.0f, lmot.cur.yaw_acc = -0.001f;
  float delta = 0.05f;
  RudderUpdateFile file{41};
  update_rudder(file, 6, lmot, delta, a);
  // The update's float products of order 0.05: one float epsilon of 0.03 is 3.6e-9; 1e-7 leaves
  // room for the sums.
  EXPECT_NEAR(delta, 0.03f, 1e-7f);
  lmot.nexp = 1;
  update_rudder(file, 6, lmot, delta, a);
  EXPECT_NEAR(delta, 0.01f, 1e-7f);
  // Two rows: rudder = 0.1 a / 0.002 + ... through (0.001, 0.01), (0.003, 0.03);
  // at rest on course the wanted acceleration is 0: rudder 0 is within Delta.
  lmot.nexp = 2;
  lmot.exp[0].yaw_acc = 0.001f, lmot.exp[0].rudder = 0.01f;
  lmot.exp[1].yaw_acc = 0.003f, lmot.exp[1].rudder = 0.03f;
  update_rudder(file, 6, lmot, delta, a);
  EXPECT_NEAR(delta, 0.0f, 1e-6f);
  (void)rt::close_unit(41);
  const auto lines = testing::read_lines("update_rudder.dat");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].size(), 56u);
  EXPECT_EQ(lines[0].substr(0, 6), "  0 20");
  EXPECT_EQ(lines[1].substr(0, 6), "  0  0");
}

// Each run's file is its own: a second run in the same process opens its
// "update_rudder.dat" at its first update, whatever unit the first run's
// file was on and although that unit has been closed since.
TEST(AdaptiveRudder, EachRunOpensItsOwnUpdateFile) {
  CapturedUnit debug_log{123, "debug.log"};
  RudderAdaption a{0.02f, 0.5f, 0.05f, 20.0f};
  MOTION_FIT_DATA lmot;
  lmot.exp.resize(8);
  lmot.cur.t_start = 0.0f, lmot.cur.t_end = 2.0f, lmot.cur.yaw_acc = -0.001f;
  for (const int32_t unit : {44, 45}) {
    SCOPED_TRACE(::testing::Message() << "run on unit " << unit);
    TempWorkdir work{"update_rudder_run_" + std::to_string(unit)};
    RudderUpdateFile file{unit};
    float delta = 0.05f;
    update_rudder(file, 6, lmot, delta, a);
    update_rudder(file, 6, lmot, delta, a);
    EXPECT_TRUE(rt::is_open(unit));
    (void)rt::close_unit(unit);
    EXPECT_EQ(testing::read_lines("update_rudder.dat").size(), 2u);
  }
}

// Limits of zero leave the adaptive rudder's cost undefined: an error at
// set-up naming the limit.
TEST(AdaptiveRudder, ZeroLimitsStop) {
  TempWorkdir work{"rudder_limits"};
  CapturedUnit listing{6, "listing"};
  const RudderAdaption good{0.02f, 0.5f, 0.05f, 20.0f};
  EXPECT_EQ(stop_status([&] { check_rudder_adaption(6, good, 1.0f); }), testing::no_stop);
  for (int k = 0; k < 4; ++k) {
    RudderAdaption a = good;
    float T = 1.0f;
    if (k == 0) T = 0.0f;
    if (k == 1) a.DRIFT_ACCEPT = 0.0f;
    if (k == 2) a.YAW_ACCEPT = 0.0f;
    if (k == 3) a.TDRIFT = 0.0f;
    EXPECT_EQ(stop_status([&] { check_rudder_adaption(6, a, T); }), 2) << k;
  }
}

}  // namespace
}  // namespace tavik::solve

namespace tavik::solve {
namespace {

// The quartic minimiser's cases: a parabola inside and outside the
// interval, a line, a constant, x^4 - 2 x^2 (roots of p' at -1, 0, 1), and
// a shifted quartic (x - 0.7)^4 + 0.3 (x - 0.7) whose least value is at
// the real root of 4 (x - 0.7)^3 + 0.3 = 0.
TEST(QuarticMinimum, Cases) {
  struct Case {
    float c0, c1, c2, c3, c4, lo, hi, x;
  };
  const float s = 0.7f - std::cbrt(0.075f);
  // (x - a)^4 = x^4 - 4a x^3 + 6a^2 x^2 - 4a^3 x + a^4, plus 0.3 (x - a).
  const float a = 0.7f;
  const Case cases[] = {
      {1, -2, 1, 0, 0, -5, 5, 1},
      {1, -2, 1, 0, 0, 2, 5, 2},
      {0, 3, 0, 0, 0, -1, 4, -1},
      {0, -3, 0, 0, 0, -1, 4, 4},
      {2, 0, 0, 0, 0, -1, 4, -1},
      {0, 0, -2, 0, 1, 0, 2, 1},
      {a * a * a * a - 0.3f * a, -4 * a * a * a + 0.3f, 6 * a * a, -4 * a, 1, -3, 3, s}};
  for (const Case& k : cases)
    // A minimum's position found from float values of the quartic is fixed only to ~sqrt(eps) of
    // the interval (3.5e-4 times the range of 10), flatter still for the quartic case: 2e-3.
    EXPECT_NEAR(quartic_minimum(k.c0, k.c1, k.c2, k.c3, k.c4, k.lo, k.hi), k.x, 2e-3f)
        << k.c1 << " " << k.lo;
}

// Linear data are reproduced at the point whatever the weights (with the
// four or more samples a grid about the point puts inside); samples
// all at the point give their mean; no samples stop.
TEST(Scattered3D, ExactOnLinearDataAndDefinedAtTheEdges) {
  TempWorkdir work{"scattered"};
  CapturedUnit listing{6, "listing"};
  std::vector<float> x, y, z, f;
  for (int i = 0; i < 125; ++i) {
    x.push_back(static_cast<float>(i % 5)), y.push_back(static_cast<float>(i / 5 % 5)),
        z.push_back(0.5f * static_cast<float>(i / 25));
    f.push_back(2 - x.back() + 3 * y.back() + 0.5f * z.back());
  }
  // Weighted float fits of linear data: ~100 float epsilons of the value 6.3 (1e-4) and an exact
  // mean (1e-6).
  EXPECT_NEAR(interpolate_3d_irregular_data(6, x, y, z, f, 2.1f, 1.9f, 1.1f),
              2 - 2.1f + 5.7f + 0.55f, 1e-4f);
  EXPECT_NEAR(interpolate_3d_irregular_data(6, {1, 1}, {2, 2}, {3, 3}, {4, 6}, 1, 2, 3), 5.0f,
              1e-6f);
  EXPECT_EQ(stop_status([&] { interpolate_3d_irregular_data(6, {}, {}, {}, {}, 0, 0, 0); }), 2);
}

}  // namespace
}  // namespace tavik::solve
