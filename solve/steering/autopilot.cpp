/*
 * Keeps a rolling log of a ship's drift from the course line and its heading error, fits chained
 * parabolas to it, and turns the fitted rows into rudder commands. size_poslog must run first,
 * since it sizes the log and the record that the others index without checking. The log then gets
 * an entry at each log interval, poslog_fit turns the window into start and end states plus one
 * stored row per fit interval, and update_rudder reads those rows to move the command by a bounded
 * step. The multi-stage time stepping runs through it all: stage 1 advances counters, later stages
 * overwrite, and the last stage stores. The local least-squares interpolators share one kernel
 * and, but for the 3-D one, one solver wrapper; that one and quartic_minimum stand apart from the
 * log.
 */
#include "solve/steering/autopilot.hpp"

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <iostream>
#include <limits>
#include <span>
#include <string>
#include <utility>

#include "geometry/debug_log.hpp"
#include "input/numerical_utils.hpp"
#include "platform/threads.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

int32_t whole_steps(float interval, float TSTEP) {
  // The quotient of two intervals given in seconds and scaled to solver time
  // lies a few roundings off its whole value (2.1 s / 0.1 s gives
  // 20.9999981): those roundings are not cut away with the fraction.
  const double q = static_cast<double>(interval / TSTEP) * (1.0 + 1e-5);
  return q < 2147483647.0 ? static_cast<int32_t>(q) : std::numeric_limits<int32_t>::max();
}

// Everything is counted in whole time steps so that the due tests can use plain remainders. Both
// the log and the fit record are reset, so a call discards whatever they held.
void size_poslog(int32_t listing, float COURSE, float TPILOT, float TPOSLOG, float TSTEP,
                 float TMAX, POSLOG_DATA& log, MOTION_FIT_DATA& lmot) {
  log.course = COURSE;
  log.cos_course = std::cos(COURSE);
  log.sin_course = std::sin(COURSE);
  // At least one step, also when TPOSLOG is shorter than TSTEP; this keeps the divisor of the
  // remainders below from being zero.
  log.nlog_steps = std::max(1, whole_steps(TPOSLOG, TSTEP));
  const int32_t s = std::max(1, whole_steps(TPILOT, TSTEP));
  // Cutting the fit interval to a multiple of the log interval makes every fit instant a log
  // instant as well. With 23 steps per fit and 5 per log, 20 steps remain; with 3 per fit and 5
  // per log nothing remains, which is the case rejected next.
  log.nfit_steps = s - s % log.nlog_steps;
  if (log.nfit_steps <= 0) {
    (void)rt::write_list(listing, "ERROR: Error detected in 'init_poslog'");
    (void)rt::write_list(listing, "The fit interval TPILOT = " + rt::list_directed_value(TPILOT) +
                                      " is shorter than the log interval TPOSLOG = " +
                                      rt::list_directed_value(TPOSLOG) + ".");
    support::error_stop();
  }
  log.nseg = 3;
  // One more than the intervals, because neighbouring fit intervals share their boundary sample:
  // 20 fit steps and 5 log steps give 3 * 4 + 1 = 13 entries.
  log.nlog = log.nseg * (log.nfit_steps / log.nlog_steps) + 1;
  log.count = 0;
  log.tlog.assign(static_cast<size_t>(log.nlog), 0.0f);
  log.drift.assign(static_cast<size_t>(log.nlog), 0.0f);
  log.dir.assign(static_cast<size_t>(log.nlog), 0.0f);
  lmot = MOTION_FIT_DATA{};
  lmot.nseg = log.nseg;
  // One row per fit interval of the run and one spare: 1000 steps with 20 per fit give 51 rows.
  // poslog_fit stops adding rows once this size is reached.
  lmot.exp.assign(static_cast<size_t>(static_cast<int32_t>(TMAX / TSTEP) / log.nfit_steps + 1),
                  FIT_ROW{});
}

void check_fit_samples(int32_t listing, const POSLOG_DATA& log, float TPILOT, float TPOSLOG,
                       float TSTEP) {
  // The first fit has a single parabola with three coefficients and no constraints, and only n of
  // its n + 1 rows carry a sample, so n below 3 cannot determine it. The division is exact because
  // size_poslog made nfit_steps a multiple of nlog_steps.
  const int32_t n = log.nfit_steps / log.nlog_steps;
  if (n >= 3) return;
  auto seconds = [](float v) { return std::string(rt::trim(rt::format("(F12.3)", v))) + " s"; };
  const std::string lines[] = {
      "ERROR: Error detected in 'init_poslog'",
      "The fit interval TPILOT = " + seconds(TPILOT) +
          ", rounded down to whole log intervals TPOSLOG = " + seconds(TPOSLOG) +
          " of whole time steps TSTEP = " + seconds(TSTEP) + ", holds " + std::to_string(n) +
          " log interval" + (n == 1 ? "" : "s") +
          ": the parabola fitted to each fit interval needs at least 3.",
      "Give a TPILOT of at least 3 x TPOSLOG, or a shorter TPOSLOG."};
  for (const std::string& l : lines) {
    // The message goes to the error stream as well as to the listing, so it can be seen without
    // opening the listing.
    std::cerr << l << "\n";
    (void)rt::write_list(listing, l);
  }
  support::error_stop();
}

// Restarts the log at one entry, taken from d0 alone: the current displacements d and the origin
// x0, y0 are not read.
void poslog_first_entry(POSLOG_DATA& log, const PoslogState& s, float t) {
  const auto& d = s.d0;
  const float X = s.ref[0], Y = s.ref[1], Z = s.ref[2];
  const float XM = s.motion[0], YM = s.motion[1], ZM = s.motion[2];
  float x = 0, y = 0;
  // Outside ILIN 3 the rotation is linearised, so the lever arms are multiplied by the angles
  // directly. With ILIN 3 the matrix R, stored by columns, turns the reference point, and the
  // initial angles act on its offset from the motion point.
  if (s.ILIN != 3) {
    x = d[0] - Y * d[5] + Z * d[4];
    y = d[1] + X * d[5] - Z * d[3];
  } else {
    const auto& R = s.R;
    x = d[0] + R[0] * X + R[3] * Y + R[6] * Z - (Y - YM) * d[5] + (Z - ZM) * d[4];
    y = d[1] + R[1] * X + R[4] * Y + R[7] * Z + (X - XM) * d[5] - (Z - ZM) * d[3];
  }
  log.count = 1;
  log.tlog[0] = t;
  // The drift is the position's component across the course line: course 0 gives y, and a course
  // of a quarter turn gives -x. The heading error below is a plain difference and is not wrapped
  // to one turn.
  log.drift[0] = y * log.cos_course - x * log.sin_course;
  log.dir[0] = d[5] - log.course;
}

// Surge and sway are treated separately, since either can be held while the other is free. Only
// drift and dir are written; the log supplies just the course and its sine and cosine.
void poslog_drift(const POSLOG_DATA& log, const PoslogState& s, float& drift, float& dir) {
  const auto& d = s.d;
  const auto& d0 = s.d0;
  const auto& R = s.R;
  const float X = s.ref[0], Y = s.ref[1], Z = s.ref[2];
  const float XM = s.motion[0], YM = s.motion[1], ZM = s.motion[2];
  const float psi = d[5];
  const bool exact = s.ILIN == 3;
  float x = 0, y = 0;
  // A held surge takes its displacement and angles from the initial state d0, so the current
  // motions do not enter x. A free surge uses the current state, linearised or through R.
  if (!s.surge_free)
    x = s.x0 + d0[0] + (Z - ZM) * d0[4] - (Y - YM) * d0[5];
  else if (!exact)
    x = s.x0 + d[0] + Z * d[4] - Y * psi;
  else
    x = s.x0 + R[0] * X + R[3] * Y + R[6] * Z + d[0] + (Z - ZM) * d[4] - (Y - YM) * psi;
  // Same choice for sway. In the linearised free case SPEEDX times the yaw integral adds the
  // sideways travel that forward speed builds up while the heading is off; the exact branch has no
  // such term and takes y0 as it stands.
  if (!s.sway_free)
    y = s.y0 + d0[1] - (Z - ZM) * d0[3] + (X - XM) * d0[5];
  else if (!exact)
    y = s.y0 + s.SPEEDX * s.yaw_integral + d[1] - Z * d[3] + X * psi;
  else
    y = s.y0 + R[1] * X + R[4] * Y + R[7] * Z + d[1] - (Z - ZM) * d[3] + (X - XM) * psi;
  drift = y * log.cos_course - x * log.sin_course;
  dir = psi - log.course;
}

// The stages of one time step share one entry: stage 1 makes room, and later stages write over the
// same slot with their newer estimate.
void poslog_update(POSLOG_DATA& log, const PoslogState& s, float t, int32_t istage) {
  float drift = 0, dir = 0;
  poslog_drift(log, s, drift, dir);
  if (log.count < log.nlog) {
    // The test for an empty log lets a first call at a later stage create an entry too; without it
    // the index count - 1 below would be negative.
    if (istage == 1 || log.count == 0) ++log.count;
  } else if (istage == 1) {
    // Rotating by one puts the oldest entry in the last slot, where it is overwritten below. Time,
    // drift and heading error must move together, as one index joins them. Later stages must not
    // rotate, or one step would drop several entries.
    for (auto* v : {&log.tlog, &log.drift, &log.dir})
      std::rotate(v->begin(), v->begin() + 1, v->end());
  }
  const size_t at = static_cast<size_t>(log.count - 1);
  log.tlog[at] = t, log.drift[at] = drift, log.dir[at] = dir;
}

// Step 0 counts as due, and the test for a positive interval also guards the remainder against
// division by zero.
bool poslog_due(int32_t step, const POSLOG_DATA& log) {
  return log.nlog_steps > 0 && step % log.nlog_steps == 0;
}

// The step must lie past first, so no fit is made at the starting step, before a full interval has
// been logged.
bool poslog_fit_due(int32_t step, int32_t first, const POSLOG_DATA& log) {
  return log.nfit_steps > 0 && step % log.nfit_steps == 0 && step > first;
}

// Each parabola is written as a + b E + q E * E, with E the time from its segment's centre, which
// gives three unknowns per segment. Samples form the least-squares rows, while joints and
// prescribed start values are exact constraints. The solved coefficients are then converted to
// values and slopes at the segment starts.
ParabolaChain multi_parabel_fit(int32_t listing, const std::vector<float>& t,
                                const std::vector<float>& y, int32_t M, int32_t m, int32_t n,
                                const float* start_value, const float* start_slope) {
  const int32_t N = 3 * m;
  // Two joint conditions for each of the m - 1 joints plus one for each prescribed start quantity:
  // with m = 3, that is 4 when free and 6 when both are given. This must equal the rows filled
  // below.
  const int32_t p = 2 * m - (start_value ? 0 : 1) - (start_slope ? 0 : 1);
  // One free segment has no constraints at all, but LAPACK still wants a leading dimension of at
  // least 1.
  const int32_t ldb = std::max(p, 1);
  const float L = t[static_cast<size_t>(n - 1)] - t[0];
  std::vector<float> A(static_cast<size_t>(M) * N, 0.0f), B(static_cast<size_t>(ldb) * N, 0.0f);
  std::vector<float> g(static_cast<size_t>(M), 0.0f), d(static_cast<size_t>(ldb), 0.0f),
      x(static_cast<size_t>(N), 0.0f);
  auto a = [&](int32_t r, int32_t c) -> float& {
    return A[static_cast<size_t>(r - 1 + M * (c - 1))];
  };
  auto b = [&](int32_t r, int32_t c) -> float& {
    return B[static_cast<size_t>(r - 1 + ldb * (c - 1))];
  };
  for (int32_t i = 1; i <= m; ++i) {
    const float ci = t[0] + (static_cast<float>(i) - 0.5f) * L;
    // Rows beyond the segments' samples are left zero and so do not influence the solution.
    for (int32_t j = (i - 1) * n + 1; j <= i * n && j <= M && j <= static_cast<int32_t>(t.size());
         ++j) {
      const float E = t[static_cast<size_t>(j - 1)] - ci;
      a(j, 3 * i - 2) = 1.0f, a(j, 3 * i - 1) = E, a(j, 3 * i) = E * E;
      g[static_cast<size_t>(j - 1)] = y[static_cast<size_t>(j - 1)];
    }
  }
  int32_t r = 0;
  if (start_value) {
    ++r;
    // The start lies at E = -L / 2, where the value is a - b L / 2 + q L * L / 4. The equation is
    // multiplied by 4 on both sides to clear the fractions.
    b(r, 1) = 4.0f, b(r, 2) = -2.0f * L, b(r, 3) = L * L;
    d[static_cast<size_t>(r - 1)] = 4.0f * *start_value;
  }
  if (start_slope) {
    ++r;
    // The slope b + 2 q E at E = -L / 2 is b - L q.
    b(r, 2) = 1.0f, b(r, 3) = -L;
    d[static_cast<size_t>(r - 1)] = *start_slope;
  }
  // Each joint sets the end of segment k equal to the start of segment k + 1, first in value
  // (again times 4), then in slope. The second derivative is left free and may jump there.
  for (int32_t k = 1; k < m; ++k) {
    ++r;
    b(r, 3 * k - 2) = 4.0f, b(r, 3 * k - 1) = 2.0f * L, b(r, 3 * k) = L * L;
    b(r, 3 * k + 1) = -4.0f, b(r, 3 * k + 2) = 2.0f * L, b(r, 3 * k + 3) = -L * L;
    ++r;
    b(r, 3 * k - 1) = 1.0f, b(r, 3 * k) = L;
    b(r, 3 * k + 2) = -1.0f, b(r, 3 * k + 3) = L;
  }
  lapack_int info = 0;
  {
    const platform::BlasThreads scope(1);
    std::vector<float> work(static_cast<size_t>(M + N + p) * 4 + 64);
    // SGGLSE minimises the residual over A and g subject to B x = d. It overwrites all four
    // arrays, so only x may be used afterwards. Its workspace must hold at least M + N + p
    // numbers; more leaves room for blocked work.
    info =
        LAPACKE_sgglse_work(LAPACK_COL_MAJOR, M, N, p, A.data(), M, B.data(), ldb, g.data(),
                            d.data(), x.data(), work.data(), static_cast<lapack_int>(work.size()));
  }
  if (info != 0) {
    (void)rt::write_list(listing, "ERROR: Error detected in 'multi_parabel_fit'");
    (void)rt::write_list(listing, "Lapack: INFO = ", static_cast<int32_t>(info));
    support::error_stop();
  }
  ParabolaChain c;
  // Moves from the segment's centre to its ends. For L = 2, a = 5, b = 1, q = 3 the start has
  // value 7 and slope -5, the second derivative is 6, and the end has value 9 and slope 7.
  const float h = 0.5f * L;
  for (int32_t i = 0; i < m; ++i) {
    const float ai = x[static_cast<size_t>(3 * i)], bi = x[static_cast<size_t>(3 * i + 1)],
                qi = x[static_cast<size_t>(3 * i + 2)];
    c.start_value.push_back(ai - h * bi + h * h * qi);
    c.start_slope.push_back(bi - L * qi);
    c.second.push_back(2.0f * qi);
    if (i == m - 1) c.end_value = ai + h * bi + h * h * qi, c.end_slope = bi + L * qi;
  }
  return c;
}

// Fits the drift and then the heading error over the same window. The window grows from one to
// nseg intervals over the first fits and then slides by one interval per fit. Every stage
// refreshes cur, the end state and the earlier rows, but only the last stage adds a row.
void poslog_fit(int32_t listing, const POSLOG_DATA& log, MOTION_FIT_DATA& lmot, float rudder,
                int32_t istage, int32_t nstage, int32_t diary_unit, float GRAV) {
  // Counted at stage 1 only, so all stages of the step see the same nfit and hence the same
  // window.
  if (istage == 1) ++lmot.nfit;
  const int32_t n = log.nfit_steps / log.nlog_steps;
  const int32_t m = std::min(lmot.nseg, lmot.nfit);
  const int32_t M = m * n + 1;
  lmot.cur.rudder = rudder;
  // An early fit instant (fewer than n + 1 entries) starts at the oldest.
  lmot.cur.t_start = log.tlog[static_cast<size_t>(std::max(1, log.count - n) - 1)];
  lmot.cur.t_end = log.tlog[static_cast<size_t>(std::max(1, log.count) - 1)];
  // With nseg 3 and three stored rows, the fourth fit has base 0: its window covers intervals 2, 3
  // and 4, of which rows 2 and 3 exist and row 4 is still to be added. Because nexp changes only
  // at the last stage, base stays the same through the earlier ones.
  const int32_t base = lmot.nexp - lmot.nseg;  // rows base + 1 + i are the window's intervals i
  // From the fourth fit on the window's first interval is a stored row (none
  // when the earlier fits' last stages stored none).
  const bool tied = lmot.nfit > lmot.nseg && base + 2 >= 1;
  auto row = [&](int32_t k) -> FIT_ROW& { return lmot.exp[static_cast<size_t>(k - 1)]; };
  for (int32_t part = 0; part < 2; ++part) {
    const std::vector<float>& v = part == 0 ? log.drift : log.dir;
    auto pos = [&](FIT_ROW& w) -> float& { return part == 0 ? w.drift_pos : w.yaw_pos; };
    auto vel = [&](FIT_ROW& w) -> float& { return part == 0 ? w.drift_vel : w.yaw_vel; };
    auto acc = [&](FIT_ROW& w) -> float& { return part == 0 ? w.drift_acc : w.yaw_acc; };
    ParabolaChain c;
    if (tied) {
      // The stored value and slope at the window's start are prescribed, so the new chain
      // continues smoothly from the part of the record that has left the window. They are copied
      // first because the loop below writes to the same row.
      FIT_ROW& s = row(base + 2);
      const float v0 = pos(s), s0 = vel(s);
      c = multi_parabel_fit(listing, log.tlog, v, M, m, n, &v0, &s0);
    } else {
      c = multi_parabel_fit(listing, log.tlog, v, M, m, n);
    }
    if (tied || lmot.nexp < lmot.nseg)
      for (int32_t i = 1; i <= m - 1; ++i) {
        // Intervals before the latest already have rows, and a later fit has more samples beyond
        // them, so their estimates are replaced. Rudder and times in those rows are kept as
        // stored.
        FIT_ROW& w = row(tied ? base + 1 + i : i);
        pos(w) = c.start_value[static_cast<size_t>(i - 1)];
        vel(w) = c.start_slope[static_cast<size_t>(i - 1)];
        acc(w) = c.second[static_cast<size_t>(i - 1)];
      }
    // The window's last interval goes to cur, which becomes a row only at the last stage.
    pos(lmot.cur) = c.start_value[static_cast<size_t>(m - 1)];
    vel(lmot.cur) = c.start_slope[static_cast<size_t>(m - 1)];
    acc(lmot.cur) = c.second[static_cast<size_t>(m - 1)];
    (part == 0 ? lmot.drift_end : lmot.yaw_end) = c.end_value;
    (part == 0 ? lmot.drift_end_vel : lmot.yaw_end_vel) = c.end_slope;
  }
  if (istage != nstage) return;
  // The row is added only while the record has space; cur and the end state are still current when
  // it is full.
  if ((tied || lmot.nexp < lmot.nseg) && lmot.nexp < static_cast<int32_t>(lmot.exp.size())) {
    ++lmot.nexp;
    row(lmot.nexp) = lmot.cur;
  }
  if (diary_unit != 0 && tied) {
    // Angles go from radians to degrees. A slope holds one unit of time and takes the root of
    // GRAV; a second derivative holds two and takes GRAV itself.
    const float to_deg = 57.295776f, sg = std::sqrt(GRAV);
    const FIT_ROW& c = lmot.cur;
    (void)rt::write_fmt(diary_unit, "(I5,7ES12.4)", lmot.nexp, c.rudder * to_deg, c.drift_pos,
                        c.drift_vel * sg, c.drift_acc * GRAV, c.yaw_pos * to_deg,
                        c.yaw_vel * to_deg * sg, c.yaw_acc * to_deg * GRAV);
  }
}

namespace {

// The kernel falls from 1 at q = 0 through 0.25 at q = 1, where both pieces meet, to 0 at q = 2.
// Past 2 the cube turns negative, so callers must keep q at or below 2.
float spline_kernel(float q) {
  return q <= 1.0f ? 1.0f - 1.5f * q * q + 0.75f * q * q * q : 0.25f * (2 - q) * (2 - q) * (2 - q);
}

void lsq_dump(int32_t P, int32_t npnt, int32_t npar, int32_t nfun, const std::vector<float>& x,
              const std::vector<float>& f, const std::vector<float>& x0,
              const std::vector<float>& scale) {
  (void)rt::write_list(P, "npnt = ", npnt);
  (void)rt::write_list(P, "nfun = ", nfun);
  (void)rt::write_list(P, "npar = ", npar);
  for (const std::vector<float>* v : {&scale, &x0, &x, &f})
    (void)rt::write_list(P, std::span<const float>(*v));
}

// Solves the weighted system (n rows, m columns) and returns the constant
// (last) column's coefficients of every function; info from SGELS.
int32_t weighted_solve(int32_t n, int32_t m, int32_t nfun, std::vector<float>& A,
                       std::vector<float>& B) {
  const platform::BlasThreads scope(1);
  // SGELS leaves the coefficients in the first m rows of each column of B, and callers pick row m
  // - 1. There must be at least m rows: with fewer the system is underdetermined and B would be
  // too short for the solution. The size exceeds the routine's minimum workspace.
  std::vector<float> work(static_cast<size_t>(n + std::max(n, nfun)) * 4 + 64);
  return static_cast<int32_t>(LAPACKE_sgels_work(LAPACK_COL_MAJOR, 'N', n, m, nfun, A.data(), n,
                                                 B.data(), n, work.data(),
                                                 static_cast<lapack_int>(work.size())));
}

}  // namespace

// The coordinates are taken relative to x0, so the linear model's constant term is the wanted
// value at x0 and the slopes can be discarded.
void lsq_interpolate(int32_t P, int32_t npnt, int32_t npar, int32_t nfun,
                     const std::vector<float>& x, const std::vector<float>& f,
                     const std::vector<float>& x0, const std::vector<float>& scale,
                     std::vector<float>& result) {
  const int32_t m = npar + 1;
  result.assign(static_cast<size_t>(nfun), 0.0f);
  auto X = [&](int32_t i, int32_t k) { return x[static_cast<size_t>(i - 1 + npnt * (k - 1))]; };
  auto F = [&](int32_t i, int32_t l) { return f[static_cast<size_t>(i - 1 + npnt * (l - 1))]; };
  if (npnt < m) {
    // Too few samples for a slope: their mean (none: 0).
    for (int32_t l = 1; l <= nfun && npnt > 0; ++l) {
      float sum = 0;
      for (int32_t i = 1; i <= npnt; ++i) sum += F(i, l);
      result[static_cast<size_t>(l - 1)] = sum / static_cast<float>(npnt);
    }
    return;
  }
  // Scales are divisors below, so zero and negative ones stop the run; the negated comparison
  // catches NaN as well. The mean above uses no scale and returns before this test.
  for (int32_t k = 1; k <= npar; ++k)
    if (!(scale[static_cast<size_t>(k - 1)] > 0.0f)) {
      (void)rt::write_list(P, "ERROR: Error detected in 'lsq_interpolate'");
      (void)rt::write_list(P, "The scale of coordinate " + std::to_string(k) + " is not positive.");
      lsq_dump(P, npnt, npar, nfun, x, f, x0, scale);
      support::error_stop();
    }
  std::vector<float> sval(static_cast<size_t>(npnt));
  std::vector<int32_t> ival(static_cast<size_t>(npnt));
  for (int32_t i = 1; i <= npnt; ++i) {
    // Without coordinates the maximum is over nothing, so it starts at the lowest float: every
    // sample then counts as inside and gets equal weight.
    float d = npar < 1 ? -3.4028235e38f : 0.0f;
    for (int32_t k = 1; k <= npar; ++k)
      d = std::max(d, std::fabs(X(i, k) - x0[static_cast<size_t>(k - 1)]) /
                          scale[static_cast<size_t>(k - 1)]);
    sval[static_cast<size_t>(i - 1)] = d;
    ival[static_cast<size_t>(i - 1)] = i;
  }
  // The samples are ranked by distance, with ival carrying their original numbers. The count below
  // relies on ascending order, since it ends at the first distance above 1.
  input::sort_index(sval, ival);
  int32_t inside = 0;
  while (inside < npnt && sval[static_cast<size_t>(inside)] <= 1.0f) ++inside;
  // With three coordinates m is 4: two samples inside are raised to 4, nine stay 9, and thirty are
  // cut to 12. As npnt is at least m, n cannot exceed the samples there are.
  const int32_t n = std::max(m, std::min(inside, 3 * m));
  // The farthest chosen sample sets the kernel's radius, widened by 1.1 so that this sample lies
  // at q = 1.82 with a weight of about 0.0015. Without the margin its weight would be 0, and with
  // just m samples the system would lose a row it needs.
  const float R = sval[static_cast<size_t>(n - 1)];
  std::vector<float> A(static_cast<size_t>(n) * m), B(static_cast<size_t>(n) * nfun);
  for (int32_t j = 1; j <= n; ++j) {
    const int32_t p = ival[static_cast<size_t>(j - 1)];
    // All selected samples at x0 itself: equal weights.
    const float w =
        R > 0.0f ? spline_kernel(2.0f * sval[static_cast<size_t>(j - 1)] / (1.1f * R)) : 1.0f;
    for (int32_t k = 1; k <= npar; ++k)
      A[static_cast<size_t>(j - 1 + n * (k - 1))] = (X(p, k) - x0[static_cast<size_t>(k - 1)]) * w;
    // The constant's column comes last, and each row is multiplied by its weight on both sides, so
    // a sample's squared residual counts with the weight squared.
    A[static_cast<size_t>(j - 1 + n * (m - 1))] = w;
    for (int32_t l = 1; l <= nfun; ++l) B[static_cast<size_t>(j - 1 + n * (l - 1))] = F(p, l) * w;
  }
  geometry::write_debug_log("Try Lapack routine SGELS in lsq_interpolate / rudder_adaptive");
  const int32_t info = weighted_solve(n, m, nfun, A, B);
  if (info != 0) {
    (void)rt::write_list(P, "Error detected in 'lsq_interpolate'");
    (void)rt::write_list(P, "Bad output from Lapack routine 'sgels'");
    (void)rt::write_list(P, "info = ", info);
    lsq_dump(P, npnt, npar, nfun, x, f, x0, scale);
    support::error_stop();
  }
  geometry::write_debug_log("OK exit from SGELS in lsq_interpolate / rudder_adaptive");
  for (int32_t l = 1; l <= nfun; ++l)
    result[static_cast<size_t>(l - 1)] = B[static_cast<size_t>(m - 1 + n * (l - 1))];
}

// The scales come from the samples themselves: each coordinate is divided by its largest distance
// from x0. The radius is then widened until the linear fit has enough samples.
void lsq_interpolate_checked(int32_t P, int32_t npnt, int32_t npar, int32_t nfun,
                             const std::vector<float>& x, const std::vector<float>& f,
                             const std::vector<float>& x0, std::vector<float>& result) {
  const int32_t m = npar + 1;
  result.assign(static_cast<size_t>(nfun), 0.0f);
  auto X = [&](int32_t i, int32_t k) { return x[static_cast<size_t>(i - 1 + npnt * (k - 1))]; };
  auto F = [&](int32_t i, int32_t l) { return f[static_cast<size_t>(i - 1 + npnt * (l - 1))]; };
  std::vector<float> s(static_cast<size_t>(std::max(npar, 0)), 1.0f),
      d(static_cast<size_t>(npnt), 0.0f);
  for (int32_t k = 1; k <= npar; ++k) {
    float r = 0;
    for (int32_t i = 1; i <= npnt; ++i)
      r = std::max(r, std::fabs(x0[static_cast<size_t>(k - 1)] - X(i, k)));
    // A coordinate in which every sample equals x0 has no spread to invert and keeps the scale 1.
    if (r > 1.1754944e-37f) s[static_cast<size_t>(k - 1)] = 1.0f / r;
  }
  float D2 = 0;
  for (int32_t i = 1; i <= npnt; ++i) {
    float e = 0;
    for (int32_t k = 1; k <= npar; ++k) {
      const float v = (X(i, k) - x0[static_cast<size_t>(k - 1)]) * s[static_cast<size_t>(k - 1)];
      e += v * v;
    }
    d[static_cast<size_t>(i - 1)] = std::sqrt(e);
    D2 = std::max(D2, e);
  }
  // Every sample at x0 (or none): the radius is taken as 1, so the kernel is
  // defined; the search ends at the factor that holds every sample.
  const float D = D2 > 0.0f ? std::sqrt(D2) : 1.0f;
  auto inside = [&](float R) {
    int32_t c = 0;
    for (float v : d) c += 2.0f * v / R <= 1.7f ? 1 : 0;
    return c;
  };
  // The factor runs from 0.4 to 1.2 in steps of 0.1. A sample is inside when its distance is at
  // most 0.85 R, so at step 8 the limit is 1.02 D and all samples are in. Reaching the stop below
  // therefore means that there are fewer than m samples.
  int32_t step = 0;
  float R = 0.4f * D;
  int32_t c = inside(R);
  while (c < m) {
    if (step >= 8) {
      (void)rt::write_list(P, "ERROR: Error detected in 'lsq_interpolate'");
      (void)rt::write_list(P, "More unknowns than equations....");
      (void)rt::write_list(P, "Number of unknowns:  ", m);
      (void)rt::write_list(P, "Number of equations: ", c);
      support::error_stop();
    }
    ++step;
    R = (0.4f + 0.1f * static_cast<float>(step)) * D;
    c = inside(R);
  }
  std::vector<float> A(static_cast<size_t>(c) * m), B(static_cast<size_t>(c) * nfun);
  int32_t j = 0;
  for (int32_t p = 1; p <= npnt; ++p) {
    const float q = 2.0f * d[static_cast<size_t>(p - 1)] / R;
    // This must be the same test as in inside: A and B have exactly c rows, and j would run past
    // them if more samples passed.
    if (!(q <= 1.7f)) continue;
    const float w = spline_kernel(q);
    for (int32_t k = 1; k <= npar; ++k)
      A[static_cast<size_t>(j + c * (k - 1))] =
          (X(p, k) - x0[static_cast<size_t>(k - 1)]) * w * s[static_cast<size_t>(k - 1)];
    A[static_cast<size_t>(j + c * (m - 1))] = w;
    for (int32_t l = 1; l <= nfun; ++l) B[static_cast<size_t>(j + c * (l - 1))] = F(p, l) * w;
    ++j;
  }
  const int32_t info = weighted_solve(c, m, nfun, A, B);
  if (info != 0) {
    (void)rt::write_list(P, "ERROR: Error detected in 'lsq_interpolate'");
    (void)rt::write_list(P, "Bad output from Lapack routine 'sgels'");
    (void)rt::write_list(P, "info = ", info);
    support::error_stop();
  }
  for (int32_t l = 1; l <= nfun; ++l)
    result[static_cast<size_t>(l - 1)] = B[static_cast<size_t>(m - 1 + c * (l - 1))];
}

// The cost splits into four parts, each depending on a single acceleration, so their coefficients
// are worked out once and each candidate costs only four evaluations.
float select_rudder_candidate(float h, float xT, float psiT, float L, float E, float x0, float u0,
                              float psi0, float r0, const std::vector<float>& ax,
                              const std::vector<float>& ay, const std::vector<float>& c, float T) {
  // The horizon Tc is T, but at least two fit intervals: h = 5 and T = 15 give Tw = 10 and Tc =
  // 20, while T = 50 gives Tc = 50.
  const float Tw = 2 * h, Tc = T > 2 * Tw ? T : 2 * Tw, w = 6.2831855f / T;
  const float S1 = Tc * (Tc + Tw) + Tw * Tw;
  const float S2 = 3 * (Tc + Tw) * (Tc * Tc + Tw * Tw);
  const float S3 = Tc * (Tc * Tc * Tc * Tc + Tc * Tc * Tc * Tw + Tc * Tc * Tw * Tw +
                         Tc * Tw * Tw * Tw + Tw * Tw * Tw * Tw);
  // Distances still to go to the targets. Dividing by the accepted drift L or heading error E
  // makes the parts dimensionless, so they can be added; the rate parts use those limits times the
  // angular frequency w of period T.
  const float Dx = xT - x0, Dp = psiT - psi0;
  // Each part a quadratic c0 + c1 a + c2 a^2 in one acceleration.
  struct Quad {
    float c0, c1, c2;
    float at(float a) const { return c0 + c1 * a + c2 * a * a; }
  };
  auto position = [&](float D, float v, float S) {
    return Quad{Tc * (6 * D * D - 4 * (Tc + Tw) * D * v + S1 * v * v) / (12 * S * S),
                Tc * (S2 * v - 5 * S1 * D) / (30 * S * S), S3 / (30 * S * S)};
  };
  auto rate = [&](float v, float S) {
    const float V = S * w;
    return Quad{Tc * v * v / (2 * V * V), 2 * Tc * (Tc + Tw) * v / (3 * V * V),
                Tc * S1 / (3 * V * V)};
  };
  const Quad Jx = position(Dx, u0, L), Jp = position(Dp, r0, E), Jv = rate(u0, L), Jr = rate(r0, E);
  size_t best = 0;
  float least = std::numeric_limits<float>::infinity();
  for (size_t j = 0; j < c.size(); ++j) {
    const float J = Jx.at(ax[j]) + Jp.at(ay[j]) + Jv.at(ax[j]) + Jr.at(ay[j]);
    // The strict comparison keeps the earlier of equal costs, and a NaN cost cannot win.
    if (J < least) least = J, best = j;
  }
  return c.empty() ? 0.0f : c[best];
}

void check_rudder_adaption(int32_t P, const RudderAdaption& a, float TPILOT) {
  const std::pair<const char*, float> limits[] = {{"TPILOT", TPILOT},
                                                  {"DRIFT_ACCEPT", a.DRIFT_ACCEPT},
                                                  {"YAW_ACCEPT", a.YAW_ACCEPT},
                                                  {"TDRIFT", a.TDRIFT}};
  // These values end up as divisors or scales: TDRIFT gives the frequency, the accepted limits
  // divide the costs, and YAW_ACCEPT keeps the fit scales positive. The negated comparison rejects
  // NaN too.
  for (const auto& [name, v] : limits)
    if (!(v > 0.0f)) {
      (void)rt::write_list(P, "ERROR: Error detected in INIT_PILOT:");
      (void)rt::write_list(P, std::string("The adaptive rudder needs a positive ") + name +
                                  ", not " + rt::list_directed_value(v) + ".");
      support::error_stop();
    }
}

// The number of stored rows decides the method: none, a plain step, a fit of the rudder as a
// function of the motion, or a search with a fitted motion model. Whatever is proposed, delta
// moves by at most D.
void update_rudder(RudderUpdateFile& file, int32_t P, const MOTION_FIT_DATA& lmot, float& delta,
                   const RudderAdaption& a) {
  if (!file.open) {
    rt::OpenSpec spec;
    spec.file = "update_rudder.dat";
    // Replace discards a file left by an earlier run; the open flag then keeps later updates
    // appending to the same unit.
    spec.status = rt::FileStatus::Replace;
    if (!rt::open_unit(file.unit, spec).ok()) {
      (void)rt::write_list(P, "ERROR: Error detected in 'update_rudder':");
      (void)rt::write_list(P, "Not able to open output file 'update_rudder.dat'");
      support::error_stop();
    }
    file.open = true;
  }
  const float D = a.ANGLE_DELTA, L = a.DRIFT_ACCEPT, E = a.YAW_ACCEPT, T = a.TDRIFT;
  const FIT_ROW& cur = lmot.cur;
  const float h = (cur.t_end - cur.t_start) / 2, Tw = 2 * h, w = 6.2831855f / T;
  // The drift one fit interval ahead, with the latest second derivative held constant. From drift
  // 1 and slope 0.2 with no acceleration, an interval of 10 predicts 3; with L = 2 that is outside
  // the limit, so the target heading becomes -E / 2, turning back towards the line.
  const float x_pred = lmot.drift_end + Tw * (lmot.drift_end_vel + 0.5f * Tw * cur.drift_acc);
  const float psiT = x_pred > L ? -E / 2 : (x_pred < -L ? E / 2 : 0.0f);
  // A fit interval of no length (an early fit) wants no acceleration.
  const float a_req =
      h > 0.0f ? (35 * (psiT - lmot.yaw_end) - 90 * h * lmot.yaw_end_vel) / (124 * h * h) : 0.0f;
  // Each scale is half the size of the wanted value but has a floor based on E, so it stays
  // positive when that value is zero, as lsq_interpolate requires. The frequency w turns the
  // heading floor into one for the rate and, squared, one for the acceleration.
  const float s_psi = std::max(0.6f * E, 0.5f * std::fabs(lmot.yaw_end));
  const float s_r = std::max(0.6f * E * w, 0.5f * std::fabs(lmot.yaw_end_vel));
  const float s_a = std::max(0.6f * E * w * w, 0.5f * std::fabs(a_req));
  const int32_t n = lmot.nexp;
  auto row = [&](int32_t i) -> const FIT_ROW& { return lmot.exp[static_cast<size_t>(i - 1)]; };
  float proposal = 0;
  std::vector<float> result;
  if (n <= 0) {
    proposal = 0;
  } else if (n == 1) {
    // One row gives no slope to fit, so the command goes a full step in the direction of the
    // latest yaw acceleration, or stays when that is zero.
    proposal = cur.yaw_acc > 0 ? delta + D : (cur.yaw_acc < 0 ? delta - D : delta);
  } else if (n <= 5) {
    // Two rows allow one coordinate, three allow two, and four or five allow three, so the rows
    // are never fewer than the npar + 1 that a linear fit needs. The yaw acceleration is among the
    // coordinates in each case.
    const int32_t npar = n == 2 ? 1 : (n == 3 ? 2 : 3);
    std::vector<float> x(static_cast<size_t>(n * npar)), f(static_cast<size_t>(n)), x0, scale;
    for (int32_t i = 1; i <= n; ++i) {
      const FIT_ROW& r = row(i);
      std::vector<float> c;
      if (npar == 1)
        c = {r.yaw_acc};
      else if (npar == 2)
        c = {r.yaw_pos, r.yaw_acc};
      else
        c = {r.yaw_pos, r.yaw_vel, r.yaw_acc};
      for (int32_t k = 0; k < npar; ++k)
        x[static_cast<size_t>(i - 1 + n * k)] = c[static_cast<size_t>(k)];
      // The rudder is the fitted function here, so evaluating at the present heading state and the
      // required acceleration gives directly the rudder that should produce it.
      f[static_cast<size_t>(i - 1)] = r.rudder;
    }
    if (npar == 1)
      x0 = {a_req}, scale = {s_a};
    else if (npar == 2)
      x0 = {lmot.yaw_end, a_req}, scale = {s_psi, s_a};
    else
      x0 = {lmot.yaw_end, lmot.yaw_end_vel, a_req}, scale = {s_psi, s_r, s_a};
    lsq_interpolate(P, n, npar, 1, x, f, x0, scale, result);
    proposal = result[0];
  } else {
    // From six rows on the relation is turned round: drift and yaw accelerations are fitted as
    // functions of heading, yaw rate and rudder, then predicted for 200 trial rudders and compared
    // by cost.
    constexpr int32_t nc = 200;
    std::vector<float> x(static_cast<size_t>(n * 3)), f(static_cast<size_t>(n * 2)), c(nc), ax(nc),
        ay(nc);
    for (int32_t i = 1; i <= n; ++i) {
      const FIT_ROW& r = row(i);
      x[static_cast<size_t>(i - 1)] = r.yaw_pos, x[static_cast<size_t>(i - 1 + n)] = r.yaw_vel;
      x[static_cast<size_t>(i - 1 + 2 * n)] = r.rudder;
      f[static_cast<size_t>(i - 1)] = r.drift_acc, f[static_cast<size_t>(i - 1 + n)] = r.yaw_acc;
    }
    for (int32_t j = 0; j < nc; ++j) {
      // Evenly spaced from delta - D at j = 0 to delta + D at j = 199, so a command outside the
      // permitted step is not considered beyond rounding.
      c[static_cast<size_t>(j)] =
          (delta - D) + static_cast<float>(j) * 2 * D / static_cast<float>(nc - 1);
      const std::vector<float> x0{lmot.yaw_end, lmot.yaw_end_vel, c[static_cast<size_t>(j)]};
      const std::vector<float> scale{
          s_psi, s_r, std::max(0.6f * D, 0.5f * std::fabs(c[static_cast<size_t>(j)]))};
      // One solve per candidate, each leaving its two trace lines, hence 400 lines per update.
      lsq_interpolate(P, n, 3, 2, x, f, x0, scale, result);
      ax[static_cast<size_t>(j)] = result[0], ay[static_cast<size_t>(j)] = result[1];
    }
    // The targets are zero drift and zero heading error; the intermediate heading psiT affects
    // only the methods for fewer rows.
    proposal = select_rudder_candidate(h, 0.0f, 0.0f, L, E, lmot.drift_end, lmot.drift_end_vel,
                                       lmot.yaw_end, lmot.yaw_end_vel, ax, ay, c, T);
  }
  // The flag records whether the step limit acted: 10 at the upper end, 20 at the lower, 0 when
  // the proposal was taken as it is. The output line holds both the limited command and the
  // unlimited proposal.
  int32_t flag = 0;
  if (proposal > delta + D)
    delta = delta + D, flag = 10;
  else if (proposal < delta - D)
    delta = delta - D, flag = 20;
  else
    delta = proposal;
  const float to_deg = 57.295776f;
  const rt::IoStatus st =
      rt::write_fmt(file.unit, "(2I3,15F10.3)", 0, flag, lmot.drift_end, lmot.yaw_end * to_deg,
                    delta * to_deg, cur.yaw_acc * 562.0716f, proposal * to_deg);
  if (!st.ok())
    support::stop_result_failure(P, "ERROR: Not able to write into file.", "update_rudder",
                                 file.unit, st);
}

// Collects the stationary points from the derivative and compares them with the two ends. The
// degree is chosen by the highest coefficient that is not negligible, as each formula divides by
// it; for a straight line or a constant only the ends remain.
float quartic_minimum(float c0, float c1, float c2, float c3, float c4, float lo, float hi) {
  using C = std::complex<float>;
  constexpr float tiny = 1.1754944e-38f, huge = 3.4028235e38f;
  std::vector<C> roots;
  if (std::fabs(c4) > tiny) {
    const C D0(9 * c3 * c3 - 24 * c4 * c2),
        D1(54 * c3 * c3 * c3 - 216 * c4 * c3 * c2 + 432 * c4 * c4 * c1);
    // Cardano on p'(x) = a x^3 + b x^2 + c x + d, a = 4 c4, b = 3 c3, c = 2 c2,
    // d = c1: x = -(b + Q u + D0 / (Q u)) / (3 a), u a cube root of unity
    // (Q = 0 only with D0 = 0: a triple root at -b / (3 a)).
    const C s = std::sqrt(D1 * D1 - C(4) * D0 * D0 * D0);
    C Q = std::pow((D1 + s) / C(2), 1.0f / 3.0f);
    // D1 and s can cancel exactly, which would make Q zero although D0 is not; the other sign of
    // the root then gives a usable Q.
    if (std::abs(Q) == 0.0f) Q = std::pow((D1 - s) / C(2), 1.0f / 3.0f);
    const C u[3] = {C(1, 0), C(-0.5f, 0.8660254f), C(-0.5f, -0.8660254f)};
    for (const C& k : u) {
      const C Qk = Q * k;
      const C r = std::abs(Qk) > 0.0f ? (Qk + D0 / Qk) / C(12 * c4) : C(0);
      roots.push_back(-r - C(c3 / (4 * c4)));
    }
  } else if (std::fabs(c3) > tiny) {
    // The derivative is now 3 c3 x * x + 2 c2 x + c1. For x^3 - 3 x this gives s = 3 and the roots
    // -1 and 1. A negative radicand gives a complex pair, which is rejected below.
    const C s = std::sqrt(C(c2 * c2 - 3 * c3 * c1));
    roots.push_back((-c2 - s) / (3 * c3));
    roots.push_back((-c2 + s) / (3 * c3));
  } else if (std::fabs(c2) > tiny) {
    roots.push_back(C(-c1 / (2 * c2)));
  }
  auto p = [&](float x) { return (((c4 * x + c3) * x + c2) * x + c1) * x + c0; };
  float best_x = lo, best = huge;
  bool any = false;
  // The strict comparison makes ties go to the earlier candidate, so the order of the calls below
  // matters: roots first, then lo, then hi.
  auto consider = [&](float x, float v) {
    if (!any || v < best) best = v, best_x = x, any = true;
  };
  for (const C& r : roots) {
    // Rounding leaves small imaginary parts on real roots, so they are judged relative to the real
    // part. A rejected root enters with the largest float and loses to a finite value at an end.
    // For x^4 - 2 x^2 on [0, 2] the root near 1 wins with -1 against 0 and 8.
    const bool real =
        std::fabs(r.imag()) <= 1e-5f * std::fabs(r.real()) && r.real() >= lo && r.real() <= hi;
    consider(r.real(), real ? p(r.real()) : huge);
  }
  consider(lo, p(lo));
  consider(hi, p(hi));
  return best_x;
}

float interpolate_3d_irregular_data(int32_t P, const std::vector<float>& x,
                                    const std::vector<float>& y, const std::vector<float>& z,
                                    const std::vector<float>& f, float x0, float y0, float z0) {
  // The shortest of the four arrays sets the number of samples, so surplus entries in the others
  // are ignored.
  const size_t n = std::min({x.size(), y.size(), z.size(), f.size()});
  if (n == 0) {
    (void)rt::write_list(P, "ERROR: Error detected in 'interpolate_3d_irregular_data'");
    (void)rt::write_list(P, "No data points to interpolate from.");
    support::error_stop();
  }
  // The inverse of the largest distance from the point makes the three coordinates comparable; one
  // without spread keeps the factor 1.
  auto scale = [&](const std::vector<float>& v, float at) {
    float r = 0;
    for (size_t i = 0; i < n; ++i) r = std::max(r, std::fabs(at - v[i]));
    return r > 1.1754944e-37f ? 1.0f / r : 1.0f;
  };
  const float sx = scale(x, x0), sy = scale(y, y0), sz = scale(z, z0);
  std::vector<float> d(n);
  float D = 0;
  for (size_t i = 0; i < n; ++i) {
    const float a = sx * (x[i] - x0), b = sy * (y[i] - y0), c = sz * (z[i] - z0);
    d[i] = std::sqrt(a * a + b * b + c * c);
    D = std::max(D, d[i]);
  }
  if (D == 0.0f) {
    // Every sample at the point itself: their mean.
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += f[i];
    return static_cast<float>(sum / static_cast<double>(n));
  }
  // The factor grows until a sample lies inside; at 1 every sample does.
  float R = 0;
  size_t k = 0;
  for (int32_t step = 0; k == 0; ++step) {
    // The radius starts at 0.4 of the largest distance D and is capped at D itself, where the
    // farthest sample passes the test, so the loop ends. One sample is enough here, unlike in
    // lsq_interpolate_checked.
    R = std::min(0.4f + 0.1f * static_cast<float>(step), 1.0f) * D;
    k = 0;
    for (float v : d) k += v <= R ? 1 : 0;
  }
  // Fewer than four samples leave the system underdetermined, and SGELS then returns the solution
  // of least norm. It needs four places in B for the coefficients, even when there are fewer rows.
  const int32_t rows = static_cast<int32_t>(k), ldb = std::max(rows, 4);
  std::vector<float> A(static_cast<size_t>(rows) * 4), B(static_cast<size_t>(ldb), 0.0f);
  int32_t j = 0;
  for (size_t i = 0; i < n; ++i) {
    // The same limit as in the count above, so exactly rows samples are filled in.
    if (!(d[i] <= R)) continue;
    const float w = spline_kernel(2 * d[i] / R);
    A[static_cast<size_t>(j)] = sx * (x[i] - x0) * w;
    A[static_cast<size_t>(j + rows)] = sy * (y[i] - y0) * w;
    A[static_cast<size_t>(j + 2 * rows)] = sz * (z[i] - z0) * w;
    A[static_cast<size_t>(j + 3 * rows)] = w;
    B[static_cast<size_t>(j)] = f[i] * w;
    ++j;
  }
  lapack_int info = 0;
  {
    const platform::BlasThreads scope(1);
    std::vector<float> work(static_cast<size_t>(2 * rows + 8) * 4 + 64);
    info = LAPACKE_sgels_work(LAPACK_COL_MAJOR, 'N', rows, 4, 1, A.data(), rows, B.data(), ldb,
                              work.data(), static_cast<lapack_int>(work.size()));
  }
  if (info != 0) {
    (void)rt::write_list(P, "ERROR: Error detected in 'interpolate_3d_irregular_data'");
    (void)rt::write_list(P, "Bad output from Lapack routine 'sgels'");
    (void)rt::write_list(P, "info = ", static_cast<int32_t>(info));
    support::error_stop();
  }
  // The fourth column holds the constant term, which is the value at the point because the
  // coordinates are measured from it.
  return B[3];
}

}  // namespace tavik::solve
