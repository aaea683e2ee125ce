#pragma once
// The longest time step the free-surface conditions bear.
//
// The kinematic condition steps the elevation explicitly (forward Euler in
// its convection and in the vertical velocity of the potential) and the
// dynamic condition then steps the potential implicitly in its convection
// with the new elevation; both are filtered after their solve. For a wave of
// the grid scale that makes one step the map
//   zeta' = F ((1 + a - dt nu) zeta + dt (lambda + nu^2 / 4) phi),
//   (1 - a) phi' = F (phi - dt zeta'),
// a the convection over the step, nu the damping zone's coefficient, F the
// filter's gain and lambda the vertical velocity per unit potential that the
// grid's mixed problem gives the wave. At rest and without filter the wave
// is neutral while dt^2 lambda <= 4; the filter lifts that bound for the
// shortest waves, which it takes out, so that the limit is set by waves of
// three to five panels across the finest panels, and the convection at
// forward speed lowers it. lambda is not the continuum's wave number: on
// the Rankine panels it is that of the panel and its neighbours (the
// panel's size, its aspect and the hull beside it), and the start-up takes
// it from the run's own solution operator (free_surface_wave_rates in the
// boundary-value library). A step beyond the limit lets such a wave grow
// slowly, by a part in a thousand a step near the limit, until the run
// leaves its physical bounds hundreds of periods later. The time filter of
// the histories acts only on the level the leapfrog reads.

#include <array>
#include <cstdint>
#include <numbers>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// Phase changes from one panel to the next, pi j / 8 for j = 2 .. 8, of the
// grid waves whose vertical velocity is measured along each grid direction
// and both diagonals (longer waves lie far inside the limit).
inline constexpr int wave_rate_phases = 7;
inline constexpr double wave_rate_phase(int j) {
  return std::numbers::pi * (j + 2) / 8;
}

// A free-surface panel as the step sees it: its lengths along the two grid
// directions and the relative flow along them (non-dimensional), its damping
// and, once measured, the vertical velocity per unit potential of grid
// waves along each direction.
struct FreeSurfaceCell {
  int64_t entry = 0;      // panel-model entry of the panel
  double hu = 0, hv = 0;  // panel lengths along the grid's rows and columns
  double Uu = 0, Uv = 0;  // relative flow along them
  double nu = 0;          // damping coefficient of the damping zone (0 outside)
  bool measured = false;  // the rates below hold the mixed problem's
  // lambda of the wave of phase change wave_rate_phase(j) a panel along u
  // (rate_u) or along v (rate_v), constant along the other direction, and of
  // the diagonal waves of that phase change along both, (theta, theta)
  // (rate_p) and (theta, -theta) (rate_m).
  std::array<double, wave_rate_phases> rate_u{}, rate_v{}, rate_p{}, rate_m{};
  double area() const { return hu * hv; }
};

struct FreeSurfaceStepLimit {
  double TSTEP = 0;       // the longest stable step, non-dimensional; 0 when nothing limits it
  FreeSurfaceCell cell;   // the panel that sets it
  bool assessed = false;  // the free surface's panels were searched
};

// The rate lambda of the wave (theta_u, theta_v) at the cell, from the
// measured rates (each interpolated linearly in the phase change, from 0 at
// theta 0): with m the larger and r m the smaller of |theta_u| and
// |theta_v|, the major axis a, the minor axis b and the diagonal d of the
// waves' signs, lambda^2 = a(m)^2 + b(r m)^2 + (d(m)^2 - a(m)^2 - b(m)^2) r,
// which is exact for the continuum's |k| on panels of any aspect and skew
// (the last term is the cross term of a grid whose lines are not at right
// angles); without measurement the continuum's own on a grid at right angles.
double cell_wave_rate(const FreeSurfaceCell& cell, double theta_u, double theta_v);

// The longest step at which the scheme (ISCHEME, with the filter of the
// step for a hull of hull_length) keeps every plane wave of the uniform
// patch of the cell from growing, searched upward from a step far inside
// the limit.
double cell_step_limit(const FreeSurfaceCell& cell, int32_t ISCHEME, double hull_length = 1.0);

// The interior panels of every free-surface sheet with their lengths, the
// relative flow (the frame's velocity less the base flow) along the sheet's
// grid lines and their damping; rates not yet measured.
std::vector<FreeSurfaceCell> free_surface_cells(const input::TavikInp& inp, const RunState& run,
                                                const geometry::PANEL_ARRAYS& pa,
                                                const FreeSurfaceState& bvp_state);

// The run's limit over the cells: the splines' scheme of ISCHEME 1 at rest
// and at forward speed; no limit (TSTEP 0) without a free surface, for the
// banded operators (SPLINES false) or for the leapfrog of ISCHEME 2, which
// this estimate does not cover.
FreeSurfaceStepLimit free_surface_step_limit(const input::TavikInp& inp, const RunState& run,
                                             const std::vector<FreeSurfaceCell>& cells);

// The start-up check of the run's TSTEP against that limit: a step beyond
// it stops the run with an ERROR naming both; a step above 0.8 of it gets a
// WARNING. The limit found is kept in the run state, so that a later
// divergence can tell a step too long from a growth the step does not set.
void check_time_step_limit(const input::TavikInp& inp, RunState& run,
                           const geometry::PANEL_ARRAYS& pa,
                           const std::vector<FreeSurfaceCell>& cells);

}  // namespace tavik::solve
