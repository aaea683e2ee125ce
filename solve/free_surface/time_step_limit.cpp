#include "solve/free_surface/time_step_limit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/free_surface/free_surface_smoothing.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

namespace {

constexpr double pi = std::numbers::pi;

// A step grows a wave when its largest eigenvalue exceeds 1 by more than
// this: the neutral waves of the scheme sit at 1 to rounding, and a growth
// below it would take 1e5 steps to multiply a wave by e.
constexpr double growth_tolerance = 1e-5;

// The plane waves of the patch the search looks at: phase changes pi i / n
// a panel along u (from a wave of 2 n panels to one of two) and along v
// (both signs: the flow may cross the grid).
constexpr int waves = 48;

double largest_growth(const FreeSurfaceCell& c, int32_t ISCHEME, double dt) {
  PatchStep p;
  p.h = c.hu, p.hv = c.hv, p.U = c.Uu, p.V = c.Uv, p.dt = dt, p.ISCHEME = ISCHEME,
  p.filtered = true;
  double g = 0;
  for (int iu = 0; iu <= waves; ++iu)
    for (int iv = -waves; iv <= waves; ++iv)
      if (iu > 0 || iv > 0) g = std::max(g, patch_step_growth(p, pi * iu / waves, pi * iv / waves));
  return g;
}

// The small-convection form of the limit, 2 h^(3/2) / (U^2 S^2) with S^2
// about 2 and the convection of both directions, by which the panels are
// ranked.
double ranking_estimate(const FreeSurfaceCell& c) {
  const double h = std::min(c.hu, c.hv), rate = std::fabs(c.Uu) / c.hu + std::fabs(c.Uv) / c.hv;
  if (rate <= 0) return 1e30;
  return 1 / (std::sqrt(h) * rate * rate);
}

// The interior panels of every free-surface sheet with their lengths and
// the relative flow (the frame's velocity less the base flow) along the
// sheet's grid lines.
std::vector<FreeSurfaceCell> free_surface_cells(const input::TavikInp& inp, const RunState& run,
                                                const geometry::PANEL_ARRAYS& pa,
                                                const FreeSurfaceState& bvp_state) {
  const auto at = [](const FA<float, 1>& a, int64_t i) {
    return a.allocated() && i >= 1 && static_cast<size_t>(i) <= a.size() ? static_cast<double>(a(i))
                                                                         : 0.0;
  };
  std::vector<FreeSurfaceCell> cells;
  walk_free_surface(pa, run.nsheet, [&](int32_t s, int32_t r, int32_t c, int64_t i, int32_t) {
    const int32_t n1 = pa.NP1(s), n2 = pa.NP2(s);
    if (c == 1 || c == n1 || r == 1 || r == n2) return;
    // The grid's tangents dX/du and dX/dv at the panel: central differences,
    // one-sided beside the ghost ring (whose positions are not the grid's).
    const auto tangent = [&](int64_t step, bool low_ring, bool high_ring, double t[2]) {
      const int64_t a = high_ring ? i : i + step, b = low_ring ? i : i - step;
      const double w = low_ring || high_ring ? 1.0 : 0.5;
      t[0] = w * (pa.xct(1, a) - pa.xct(1, b)), t[1] = w * (pa.xct(2, a) - pa.xct(2, b));
    };
    double tu[2], tv[2];
    tangent(1, c == 2, c == n1 - 1, tu);
    tangent(n1, r == 2, r == n2 - 1, tv);
    FreeSurfaceCell cell;
    cell.entry = i;
    cell.hu = std::hypot(tu[0], tu[1]);
    cell.hv = std::hypot(tv[0], tv[1]);
    const double det = tu[0] * tv[1] - tu[1] * tv[0];
    if (!(cell.hu > 0) || !(cell.hv > 0) || !(std::fabs(det) > 0)) return;
    const bool frame =
        bvp_state.fs_term_1.allocated() && static_cast<size_t>(i) <= bvp_state.fs_term_1.size();
    const double vx =
        (frame ? at(bvp_state.fs_term_1, i) : inp.SPEEDX) - at(bvp_state.baseflow_vel1, i);
    const double vy = (frame ? at(bvp_state.fs_term_2, i) : 0.0) - at(bvp_state.baseflow_vel2, i);
    // The flow in grid lines per unit time, (a, b) of V = a dX/du + b dX/dv:
    // on a skewed grid round the ends of the hull the flow's projections on
    // the two lines would count it twice.
    const double a = (vx * tv[1] - vy * tv[0]) / det, b = (tu[0] * vy - tu[1] * vx) / det;
    cell.Uu = a * cell.hu;
    cell.Uv = b * cell.hv;
    cells.push_back(cell);
  });
  return cells;
}

std::string fixed4(double v) {
  return std::string(rt::trim(rt::format("(F12.4)", static_cast<float>(v))));
}

}  // namespace

double cell_step_limit(const FreeSurfaceCell& cell, int32_t ISCHEME) {
  const double h = std::min(cell.hu, cell.hv);
  // Far inside both the convection's and the gravity waves' limits.
  double stable = 0.1 * std::min(ranking_estimate(cell), 2 * std::sqrt(h / pi));
  const auto grows = [&](double dt) {
    return largest_growth(cell, ISCHEME, dt) > 1 + growth_tolerance;
  };
  if (grows(stable)) return 0;
  double unstable = stable;
  do {
    stable = unstable;
    unstable *= 1.15;
    if (unstable > 1e3) return 0;  // nothing limits the step
  } while (!grows(unstable));
  for (int k = 0; k < 12; ++k) {
    const double mid = (stable + unstable) / 2;
    (grows(mid) ? unstable : stable) = mid;
  }
  return stable;
}

FreeSurfaceStepLimit free_surface_step_limit(const input::TavikInp& inp, const RunState& run,
                                             const geometry::PANEL_ARRAYS& pa,
                                             const FreeSurfaceState& bvp_state) {
  FreeSurfaceStepLimit limit;
  if (!run.has_free_surface || !inp.SPLINES || inp.ISCHEME != 1 || std::fabs(inp.SPEEDX) <= 0.0f)
    return limit;
  std::vector<FreeSurfaceCell> cells = free_surface_cells(inp, run, pa, bvp_state);
  if (cells.empty()) return limit;
  limit.assessed = true;
  // The panels most likely to set the limit: the smallest estimates of the
  // convection's limit and the smallest panel (the gravity waves' limit).
  constexpr size_t candidates = 12;
  const auto by_estimate = [](const FreeSurfaceCell& a, const FreeSurfaceCell& b) {
    return ranking_estimate(a) < ranking_estimate(b);
  };
  const size_t n = std::min(candidates, cells.size());
  std::partial_sort(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(n), cells.end(),
                    by_estimate);
  std::vector<FreeSurfaceCell> look(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(n));
  look.push_back(*std::min_element(cells.begin(), cells.end(),
                                   [](const FreeSurfaceCell& a, const FreeSurfaceCell& b) {
                                     return std::min(a.hu, a.hv) < std::min(b.hu, b.hv);
                                   }));
  for (const FreeSurfaceCell& c : look) {
    const double dt = cell_step_limit(c, inp.ISCHEME);
    if (dt > 0 && (limit.TSTEP == 0 || dt < limit.TSTEP)) limit.TSTEP = dt, limit.cell = c;
  }
  return limit;
}

void check_time_step_limit(const input::TavikInp& inp, RunState& run,
                           const geometry::PANEL_ARRAYS& pa, const FreeSurfaceState& bvp_state) {
  const FreeSurfaceStepLimit limit = free_surface_step_limit(inp, run, pa, bvp_state);
  run.free_surface_step_limit = limit.assessed ? limit.TSTEP : -1.0;
  if (limit.TSTEP <= 0 || inp.TSTEP <= 0.8 * limit.TSTEP) return;
  const double T = std::sqrt(inp.ALENGTH / inp.GRAV), L = inp.ALENGTH, V = L / T;
  const FreeSurfaceCell& c = limit.cell;
  const std::string where = "the free-surface panel at x = " + fixed4(pa.xct(1, c.entry) * L) +
                            " m, y = " + fixed4(pa.xct(2, c.entry) * L) + " m (" +
                            fixed4(c.hu * L) + " m by " + fixed4(c.hv * L) + " m, relative flow " +
                            fixed4(std::hypot(c.Uu, c.Uv) * V) + " m/s)";
  const int32_t u = run.units.listing;
  if (inp.TSTEP > limit.TSTEP) {
    (void)rt::write_list(u, "ERROR: The time step TSTEP = " + fixed4(inp.TSTEP * T) +
                                " s is beyond the stability limit " + fixed4(limit.TSTEP * T) +
                                " s of the free surface at forward speed, set by " + where + ".");
    (void)rt::write_list(
        u, "ERROR: A wave of a few panels would grow at every step: shorten TSTEP to at most " +
               fixed4(limit.TSTEP * T) + " s. Execution stopped.");
    support::error_stop();
  }
  (void)rt::write_list(u, "WARNING: The time step TSTEP = " + fixed4(inp.TSTEP * T) +
                              " s is within 20 % of the " + "stability limit " +
                              fixed4(limit.TSTEP * T) +
                              " s of the free surface at forward speed, set by " + where + ".");
}

}  // namespace tavik::solve
