#pragma once
// The physical bounds of a step's state. A sound run keeps its hull, its
// forces and its free surface within them; a state beyond them is a run
// that diverges (most often a time step too long for the free-surface and
// motion integration), and the run stops at that step with an ERROR.
//
// Everything here is non-dimensional, as the solver holds it: lengths per
// the reference length ALENGTH, times per sqrt(ALENGTH/g), speeds per
// sqrt(g ALENGTH), forces per rho g ALENGTH^3 and moments per rho g
// ALENGTH^4. The bounds scale with the ship length L, which is ALENGTH in
// most runs but not in a run of a flexible body (ALENGTH = 1 m).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The state of one step that the bounds test.
struct BoundedState {
  float L = 1;      // ship length in solver lengths (1 when ALENGTH is the ship length)
  float time = 0;   // simulated time
  float V = 0;      // displaced volume of the hull
  float speed = 0;  // speed of the moving reference frame (forward speed, drift, reference speed)
  float turn_rate = 0;  // prescribed rate of turn of the reference frame
  // Rigid-body displacement from the moving reference: surge, sway and heave
  // of the centre of gravity, then the Euler angles roll, pitch, yaw [rad].
  std::array<float, 6> displacement{};
  std::array<float, 6> force{};  // per-mode force totals: three forces, three moments
  float elevation = 0;           // largest free-surface disturbance elevation (NaN when one is)
  int32_t elevation_entry = 0;   // its spline coefficient, 0 without a free surface
  std::array<float, 2> elevation_at{};  // its collocation point (x, y) in the body frame
};

// The first quantity beyond its bound.
struct BoundExcess {
  enum class Kind { length, angle, force, moment };
  std::string quantity;  // "the heave displacement", ... (lengths in it per ship length)
  Kind kind = Kind::length;
  float value = 0;     // non-dimensional, as held
  float bound = 0;     // non-dimensional
  std::string reason;  // what the bound is, in words
  std::optional<std::array<float, 2>>
      at;  // where it is, (x, y) in the body frame, when it has a place
};

// The bounds, in this order (the first excess is reported):
// - the free-surface disturbance elevation: one ship length;
// - the heave: one ship length;
// - surge and sway from the moving reference: one ship length, plus the way
//   that a hull drifting off its course at its own speed plus sqrt(g L)
//   (the speed of a wave 2 pi L long) covers in the time run so far;
// - roll and pitch: pi/2 (the hull on its side or on end);
// - yaw: pi/2, plus the angle that the turn of the reference and the same
//   drift speed at the ends of the hull (L/2 off its middle) sweep in the time;
// - the forces: a thousand times the weight of the displaced water, rho g V;
//   the moments: a thousand times rho g V L.
// A NaN or infinite value is beyond every bound.
std::optional<BoundExcess> first_bound_excess(const BoundedState& s);

// The closing ERROR lines of a diverging run: the advice that fits what the
// start-up knows of the step. A growth of the free surface at a step within
// the free surface's stability limit found at start (free_surface_step_limit
// above 0 and TSTEP at most 0.8 of it, or 0: nothing limits the step) is not
// cured by a shorter step: the lines say so and point at the free-surface
// sheet. Otherwise (another quantity, a step near the limit, a limit not
// assessed) a too long step is the likely cause. TSTEP and the limit are
// non-dimensional, T the time scale sqrt(L / g) [s].
std::vector<std::string> divergence_advice(bool free_surface, double TSTEP,
                                           double free_surface_step_limit, double T);

// The state of the step just ended, from the solver's histories (level 4
// of the motions and of force_hist, the motions' force history, 0:4 x nmot)
// and the free-surface disturbance elevations
// the boundary-value problem holds (level 2 of elevation, 0:2 x ntot, and of
// elevation_asym, the antisymmetric part of a half body); the translations
// are carried from the body origin to the centre of gravity with the
// rotations taken small, as the motion series carry them; pa (the body's
// panel model) places the largest elevation at its collocation point.
BoundedState bounded_state(const input::TavikInp& inp, const RunState& run,
                           const geometry::PANEL_ARRAYS& pa, const rt::FArray<float, 2>& SDIS,
                           const rt::FArray<float, 2>& force_hist,
                           const rt::FArray<float, 2>& elevation,
                           const rt::FArray<float, 2>& elevation_asym);

// The ship length of the bounds in solver lengths: the wetted hull's, or 1
// (ALENGTH) for a model without one.
float bounded_ship_length(const RunState& run);

// Stops the run with an ERROR naming the time and the value (status 2) when
// the incident-wave elevation eta [m] that a series carries ("wav") at time
// t [s] is not a number or beyond one ship length L [m], the bound of every
// free-surface elevation of the run: no sea a ship meets holds such a wave,
// so its input (an amplitude, a wave file's record) is at fault.
void check_incident_elevation(int32_t listing_unit, float t, float eta, float L);

// Stops the run with its ERROR lines (the quantity, its value and bound,
// the time and the likely cause), status 2, when the step's state (that of
// bounded_state) leaves its bounds.
void check_physical_bounds(const input::TavikInp& inp, const RunState& run,
                           const geometry::PANEL_ARRAYS& pa, const rt::FArray<float, 2>& SDIS,
                           const rt::FArray<float, 2>& force_hist,
                           const rt::FArray<float, 2>& elevation,
                           const rt::FArray<float, 2>& elevation_asym);

}  // namespace tavik::solve
