#pragma once
// Selective low-pass filter of the free surface.
//
// The convective derivative U d/dx of the free-surface conditions, taken by
// the bi-quadratic splines, has the symbol i sin(theta) / (3/4 + cos(theta)/4)
// per panel (theta the phase change from panel to panel): it peaks at
// cos(theta) = -1/3, a wave 3.3 panels long, and falls for shorter waves, so
// that waves shorter than that are convected the wrong way, against the flow,
// and a wave of about three panels is not carried away at all. The step is
// neutral for them on a uniform grid; on the grid round the bow, where the
// panels are smallest and the flow turns, they gather and grow. At zero
// speed a mode of the grid scale across the rows of panels along the
// waterline grows as well and takes the hull's motion with it in short
// waves. After each free-surface solve the elevation and potential
// coefficients of every free-surface sheet are therefore filtered along the
// grid lines with the symbol 1 - s sin^(2p)(theta/2) per direction (p = 6),
// the strength s proportional to the time step: per unit of time
// sqrt(L/g) a wave of three panels loses about half of its amplitude, one
// of ten panels less than a part in 1e5, so that the steady Kelvin waves and
// the radiated and diffracted waves, resolved by more panels, keep theirs.

#include <cstdint>
#include <span>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// Half the order of the filter: the symbol is 1 - sin^(2 p)(theta / 2).
inline constexpr int selective_filter_half_order = 6;

// Time over which the filter takes out a wave of two panels, in units of
// sqrt(hull length / g): each step filters with the strength TSTEP over it
// (at most 1), so that the damping per unit time, and with it the solution,
// depends neither on the time step nor on the reference length the run is
// solved in. Stronger (0.1) changes the heave of the Wigley at Fn 0.3 in
// head seas by 2 % and makes it depend on the step; weaker (1.0) lets the
// growth at the bow back after 70 encounter periods.
inline constexpr double selective_filter_time = 0.3;
// TSTEP and hull_length in solver units (over sqrt(ALENGTH/g), ALENGTH).
double selective_filter_strength(double TSTEP, double hull_length = 1.0);

// Gain of the filter per grid direction for a phase change theta [rad]
// from one panel to the next: 1 - strength sin^(2 p)(theta / 2).
double selective_filter_gain(double theta, double strength = 1.0);

// The work of the selective filter's grid lines, one per thread that
// filters, kept from call to call.
struct FilterLineWork {
  std::vector<double> w, t;
  void size(size_t n) {
    if (w.size() < n) w.resize(n), t.resize(n);
  }
};

// A free-surface sheet of the filter: its positions before it and its size.
struct FilterSheet {
  int64_t o;
  int32_t n1, n2;
};

// Filters the NP1 x NP2 coefficients of one sheet (columns fastest, from
// offset e of c) along its rows and then its columns. The ends of each grid
// line are reflecting (the value beyond the end repeats the end value), so
// a level surface stays level and no grid line gains energy. Inside a
// parallel region every thread calls it, each with its own lw, and the
// lines are shared.
void selective_sheet_filter(FilterLineWork& lw, int64_t e, int32_t NP1, int32_t NP2,
                            std::span<float> c, double strength);

// Whether the filter runs in AVX2 (true where the processor has it) or in
// SSE2; both give the same bits. A test may set it.
bool& selective_filter_wide_lanes();

// The filter step of the time loop, after the kinematic condition on the new
// elevation and after the dynamic condition on the new potential: level 4 of
// the coefficients of every free-surface sheet, each symmetry part, filtered
// with the strength of the run's TSTEP, and the entry values formed again
// from them. Body sheets are not touched.
enum class FreeSurfaceField { elevation, potential };
void filter_free_surface(const input::TavikInp& inp, const RunState& run,
                         const geometry::PANEL_ARRAYS& pa, FreeSurfaceState& bvp_state,
                         FreeSurfaceField field);
// The filter step of one symmetry part on the calling thread alone (no work
// shared, also inside a parallel region while other threads work on the
// other part): the same values as filter_free_surface gives that part.
void filter_free_surface_part(const input::TavikInp& inp, const RunState& run,
                              const geometry::PANEL_ARRAYS& pa, FreeSurfaceState& bvp_state,
                              FreeSurfaceField field, int32_t part);
// That filter step by grid lines, for threads that share its lines: rows
// [first, last) of a sheet read from level 4 of the coefficients into the
// work coefficients c; columns [first, last) of c filtered and stored back to
// level 4; row b (0-based) of entry values formed from c into the work values
// v and stored to level 4 of the values. Every row of a sheet is read before
// any of its columns is filtered, and every column of every sheet before any
// values are formed (a value reads its neighbours' coefficients). c and v
// hold a value at every position (run.ntot), the caller's; each thread passes
// its own lw. The lines give the same values whichever thread takes them and
// however they are grouped.
class PartFilterLines {
 public:
  PartFilterLines(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                  FreeSurfaceState& bvp_state, FreeSurfaceField field, int32_t part, float* c,
                  float* v);
  void rows(FilterLineWork& lw, const FilterSheet& sh, int32_t first, int32_t last) const;
  void columns(FilterLineWork& lw, const FilterSheet& sh, int32_t first, int32_t last) const;
  void values(const FilterSheet& sh, int32_t b) const;

 private:
  const geometry::PANEL_ARRAYS* pa_;
  FreeSurfaceState* state_;
  bool elevation_;
  int32_t part_;
  float* c_;
  float* v_;
  int64_t ntot_;
  double strength_;
};

// One step of the linearised free-surface conditions on a uniform patch of
// panels h long along u and hv along v (non-dimensional, g = 1, deep water)
// for the plane wave exp(i (theta_u u + theta_v v)) on the bi-quadratic
// splines, the surface convected at U along u and V along v (the frame of a
// ship moving at U along u: V = 0): the kinematic condition explicit in
// the convection and the vertical velocity |k| phi (ISCHEME 1: forward Euler;
// otherwise leapfrog), the dynamic condition implicit in the convection
// (ISCHEME 1: backward; otherwise the trapezoidal rule). Returns the largest
// modulus of the eigenvalues of the step's map, with or without the filter.
// The vertical velocity per unit potential of the wave (rate) is that of the
// continuum, |k|, or the one the grid's own mixed problem gives it; a
// damping zone's coefficient nu takes nu (zeta - nu phi / 4) off the
// elevation's rate.
struct PatchStep {
  double h = 0.025, dt = 0.03, U = 0.3;
  int32_t ISCHEME = 1;
  bool filtered = false;   // with the filter of the strength for dt
  double hv = 0, V = 0;    // panel length and convection along v (hv 0: square panels)
  double nu = 0;           // damping coefficient of the panel's damping zone (0 outside)
  double hull_length = 1;  // the filter's hull length (solver units)
};
double patch_step_growth(const PatchStep& p, double theta_u, double theta_v);
double patch_step_growth(const PatchStep& p, double theta_u, double theta_v, double rate);

}  // namespace tavik::solve
