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
#include "solve/state/physical_bounds.hpp"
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

double largest_growth(const FreeSurfaceCell& c, int32_t ISCHEME, double dt, double hull_length) {
  PatchStep p;
  p.h = c.hu, p.hv = c.hv, p.U = c.Uu, p.V = c.Uv, p.dt = dt, p.ISCHEME = ISCHEME,
  p.filtered = true, p.nu = c.nu, p.hull_length = hull_length;
  // Without flow the growth does not depend on the waves' signs.
  const int first_v = c.Uu == 0 && c.Uv == 0 ? 0 : -waves;
  double g = 0;
  for (int iu = 0; iu <= waves; ++iu)
    for (int iv = first_v; iv <= waves; ++iv)
      if (iu > 0 || iv > 0) {
        const double tu = pi * iu / waves, tv = pi * iv / waves;
        g = std::max(g, patch_step_growth(p, tu, tv, cell_wave_rate(c, tu, tv)));
      }
  return g;
}

// The bound of the gravity waves at rest without filter, dt^2 lambda <= 4,
// at the shortest wave measured.
double gravity_estimate(const FreeSurfaceCell& c) {
  const double rate = std::max(cell_wave_rate(c, pi, 0), cell_wave_rate(c, 0, pi));
  return rate > 0 ? 2 / std::sqrt(rate) : 1e30;
}

// The small-convection form of the limit, 2 h^(3/2) / (U^2 S^2) with S^2
// about 2 and the convection of both directions, by which the panels are
// ranked.
double ranking_estimate(const FreeSurfaceCell& c) {
  const double h = std::min(c.hu, c.hv), rate = std::fabs(c.Uu) / c.hu + std::fabs(c.Uv) / c.hv;
  if (rate <= 0) return 1e30;
  return 1 / (std::sqrt(h) * rate * rate);
}

// A length, speed or time as the listing gives it.
std::string fixed4(double v) {
  return std::string(rt::trim(rt::format("(F12.4)", static_cast<float>(v))));
}

}  // namespace

double cell_wave_rate(const FreeSurfaceCell& cell, double theta_u, double theta_v) {
  if (!cell.measured) return std::hypot(theta_u / cell.hu, theta_v / cell.hv);
  const auto along = [](const std::array<double, wave_rate_phases>& rate, double theta) {
    if (theta <= wave_rate_phase(0)) return rate[0] * theta / wave_rate_phase(0);
    for (int j = 1; j < wave_rate_phases; ++j)
      if (theta <= wave_rate_phase(j)) {
        const double w =
            (theta - wave_rate_phase(j - 1)) / (wave_rate_phase(j) - wave_rate_phase(j - 1));
        return (1 - w) * rate[static_cast<size_t>(j - 1)] + w * rate[static_cast<size_t>(j)];
      }
    return rate[wave_rate_phases - 1];
  };
  const double au = std::fabs(theta_u), av = std::fabs(theta_v), m = std::max(au, av);
  if (m <= 0) return 0;
  const double r = std::min(au, av) / m;
  const bool u_major = au >= av;
  const double axis = along(u_major ? cell.rate_u : cell.rate_v, m);
  const double other = along(u_major ? cell.rate_v : cell.rate_u, m);
  const double other_r = along(u_major ? cell.rate_v : cell.rate_u, r * m);
  const double diagonal = along(theta_u * theta_v >= 0 ? cell.rate_p : cell.rate_m, m);
  // On a skewed grid |k|^2 holds the cross term 2 B theta_u theta_v, linear in
  // r: the diagonal less both axes at m gives it.
  return std::sqrt(std::max(0.0, axis * axis + other_r * other_r +
                                     (diagonal * diagonal - axis * axis - other * other) * r));
}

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
    cell.nu = at(bvp_state.fs_patch, i);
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

double cell_step_limit(const FreeSurfaceCell& cell, int32_t ISCHEME, double hull_length) {
  const auto grows = [&](double dt) {
    return largest_growth(cell, ISCHEME, dt, hull_length) > 1 + growth_tolerance;
  };
  // From a step inside both the convection's and the gravity waves' limits
  // (the filter lifts the limit above the unfiltered gravity bound, the
  // convection's estimate is of its order) upward to the first growth,
  // then bisected to 0.1 %.
  double stable = 0.5 * std::min(ranking_estimate(cell), gravity_estimate(cell));
  for (int k = 0; k < 20 && grows(stable); ++k) stable /= 2;
  if (grows(stable)) return 0;
  double unstable = stable;
  do {
    stable = unstable;
    unstable *= 1.15;
    if (unstable > 1e3) return 0;  // nothing limits the step
  } while (!grows(unstable));
  for (int k = 0; k < 8; ++k) {
    const double mid = (stable + unstable) / 2;
    (grows(mid) ? unstable : stable) = mid;
  }
  return stable;
}

FreeSurfaceStepLimit free_surface_step_limit(const input::TavikInp& inp, const RunState& run,
                                             const std::vector<FreeSurfaceCell>& all) {
  FreeSurfaceStepLimit limit;
  if (!run.has_free_surface || !inp.SPLINES || inp.ISCHEME != 1 || all.empty()) return limit;
  limit.assessed = true;
  // The panels most likely to set the limit: the smallest estimates of the
  // convection's and of the gravity waves' limits, and the smallest panel by
  // area (where a run beyond the limit grows first).
  constexpr size_t candidates = 8;
  std::vector<FreeSurfaceCell> cells = all;
  const auto estimate = [](const FreeSurfaceCell& c) {
    return std::min(ranking_estimate(c), gravity_estimate(c));
  };
  const size_t n = std::min(candidates, cells.size());
  std::partial_sort(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(n), cells.end(),
                    [&](const FreeSurfaceCell& a, const FreeSurfaceCell& b) {
                      return estimate(a) < estimate(b);
                    });
  std::vector<FreeSurfaceCell> look(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(n));
  look.push_back(*std::min_element(
      cells.begin(), cells.end(),
      [](const FreeSurfaceCell& a, const FreeSurfaceCell& b) { return a.area() < b.area(); }));
  const double hull_length = bounded_ship_length(run);
  for (const FreeSurfaceCell& c : look) {
    const double dt = cell_step_limit(c, inp.ISCHEME, hull_length);
    if (dt > 0 && (limit.TSTEP == 0 || dt < limit.TSTEP)) limit.TSTEP = dt, limit.cell = c;
  }
  return limit;
}

void check_time_step_limit(const input::TavikInp& inp, RunState& run,
                           const geometry::PANEL_ARRAYS& pa,
                           const std::vector<FreeSurfaceCell>& cells) {
  const FreeSurfaceStepLimit limit = free_surface_step_limit(inp, run, cells);
  run.free_surface_step_limit = limit.assessed ? limit.TSTEP : -1.0;
  if (limit.TSTEP <= 0) return;
  const double T = std::sqrt(inp.ALENGTH / inp.GRAV), L = inp.ALENGTH, V = L / T;
  const FreeSurfaceCell& c = limit.cell;
  const std::string flow = std::hypot(c.Uu, c.Uv) > 0
                               ? ", relative flow " + fixed4(std::hypot(c.Uu, c.Uv) * V) + " m/s"
                               : "";
  const std::string where = "the free-surface panel at x = " + fixed4(pa.xct(1, c.entry) * L) +
                            " m, y = " + fixed4(pa.xct(2, c.entry) * L) + " m (" +
                            fixed4(c.hu * L) + " m by " + fixed4(c.hv * L) + " m" + flow + ")";
  const int32_t u = run.units.listing;
  (void)rt::write_list(u, "Stability limit of the time step: " + fixed4(limit.TSTEP * T) +
                              " s (TSTEP = " + fixed4(inp.TSTEP * T) + " s), set by " + where +
                              ".");
  if (inp.TSTEP <= 0.8 * limit.TSTEP) return;
  if (inp.TSTEP > limit.TSTEP) {
    (void)rt::write_list(u, "ERROR: The time step TSTEP = " + fixed4(inp.TSTEP * T) +
                                " s is beyond the stability limit " + fixed4(limit.TSTEP * T) +
                                " s of the free surface, set by " + where + ".");
    (void)rt::write_list(
        u, "ERROR: A wave of a few panels would grow at every step: shorten TSTEP to at most " +
               fixed4(limit.TSTEP * T) + " s. Execution stopped.");
    support::error_stop();
  }
  (void)rt::write_list(u, "WARNING: The time step TSTEP = " + fixed4(inp.TSTEP * T) +
                              " s is within 20 % of the " + "stability limit " +
                              fixed4(limit.TSTEP * T) + " s of the free surface, set by " + where +
                              ".");
}

}  // namespace tavik::solve
