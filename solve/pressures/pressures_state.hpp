#pragma once
// What the pressure step keeps: the body points' pressure components of the
// pass, the panels' totals and fluid velocities, the points' hydrostatic,
// incident-wave and green-water pressures, the step's own force vectors and
// per-point arrays, the geometry pressures of the dry points and the
// selected pressure points, and the step's per-thread work (made by
// pressure_scratch, solve/pressures/pressure_scratch.hpp). The solver's main
// routine owns one (a member of SolverState); tests and benches build their
// own.
//
// Everything is non-dimensional: lengths over ALENGTH, g = 1, pressures per
// rho g ALENGTH, forces per rho g ALENGTH^3.

#include <cstdint>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/thread_scratch.hpp"

namespace tavik::solve {

struct PressureScratch;

// The step's own vectors and per-point arrays, sized at its first call
// (ndof entries per vector, npan per point), and the force vectors that the
// force assembly and the result output read, sized with the state.
struct PressureVectors {
  // The generalised forces of the pressure integrals over the wetted body
  // (nmot each, sized by size_pressures_state): the total pressure force
  // with the added-mass reaction frla, its hydrostatic and incident-wave
  // (Froude-Krylov) parts, the local-flow added-mass, damping and stiffness
  // terms, the memory flow (symmetric + antisymmetric part), the dry
  // points' geometry pressures, the deck water and the force of the forced
  // oscillation (MODE > 0).
  FA<float, 1> fpress, FHS, FK, flocal_1, flocal_2, flocal_3, FM, fgeo, fgrw, FM_OSC;
  FA<float, 1> memory_flow_sym, memory_flow_asym, bsflow, fcpltm, phit, pvel;
  FA<float, 1> slam, pla_slam, totslam, totgeoprs, geoadms;
  FA<float, 1> frla;  // added-mass reaction: the added mass times the accelerations
  // A forced oscillation's hull terms of the radiated energy (formed when
  // its files are written): the generalised forces of the rate pressure
  // -phi_t alone (phi_t at points fixed to the hull, no convection), and
  // the integrals of -phi_t times each mode's m-terms over the wetted hull.
  FA<float, 1> rate_force, mterm_rate;
  FA<int32_t, 1> panel_wet_flag;  // 0 wet, 1 dry
  FA<float, 1> panel_wet_depth;   // elevation - height when wet, the elevation when dry
  FA<float, 1> panel_slam_pressure;
  FA<float, 2> panel_slam_modal;   // (ndof, npan) per unit mode acceleration
  FA<float, 2> point_wave_coords;  // (3, npan) where the incident wave is evaluated
  FA<float, 1> point_height;       // (npan) z of point_wave_coords
  FA<float, 2> point_velocity;  // (3, npan) body-axis velocity of each point from the body motion
  FA<float, 2> motion_now;      // (ndof, 3) accelerations, velocities, displacements of the call
};

// The two pressures of every dry point, by its place among the dry points;
// zero at a point that is not wetted in the step (geometry_pressures.hpp).
struct GeometryPressures {
  FA<float, 1> g1;  // (npan_dry) total geometry pressure, non-dimensional
  FA<float, 1> g2;  // (npan_dry) geometry pressure without the added-mass part
  // (5, npan_dry) the level-table values of each dry panel's wetted part
  // (GEOPRESS), from the tables of FILE_GEOPRESS.
  FA<float, 2> dry_panel_pressure;
};

// The selected pressure points (NPRESS) matched to the body panels at
// start-up: the panel number of each, its body-list position (for taking
// the hydrostatic part out when HS_INCLUDED is off) and the placed
// coordinates (non-dimensional). Read by the detail lines of the pressure
// step and by the point-pressure series; empty: no pressure points.
struct PressurePointDetail {
  std::vector<int32_t> panel;
  std::vector<int32_t> entry;
  std::vector<float> x, y, z;
};

struct PressuresState {
  // The pass's accumulators, cleared before the pressure step of every
  // stage: per body point and pressure component (geometry::pressure_component)
  // the velocity x, y, z, the potential rate and the pressure; the total
  // pressure and the fluid velocity by panel number.
  FA<float, 3> pressure_components;   // (5, npan, 15)
  FA<float, 1> panel_total_pressure;  // (nunk) by panel number
  FA<float, 2> panel_fluid_velocity;  // (3, nunk) by panel number
  // (nunk) the panel totals of the last pressure step, kept from step to
  // step and in the restart file: the points they wet carry the added mass.
  FA<float, 1> pressure_state;
  // The points' hydrostatic, incident-wave (Froude-Krylov) and green-water
  // pressures of the step.
  FA<float, 1> point_hydrostatic_pressure;    // (npan)
  FA<float, 1> point_froude_krylov_pressure;  // (npan)
  FA<float, 1> point_greenwater_pressure;     // (npan)
  PressureVectors vectors;
  GeometryPressures geometry;
  PressurePointDetail points;
  // The body kinematics' and the pressure step's per-thread work
  // (pressure_scratch).
  OwnedScratch<PressureScratch> scratch{nullptr, nullptr};
};

// Sizes the pass's accumulators, the kept panel totals, the points'
// pressures, the force vectors and, with GEOPRESS, the dry panels'
// level-table values for the run's panel model (dims: npan body points, nunk
// panel numbers, nmot modes, npan_dry dry panels), zero filled; a failed
// allocation is SET_ARRAYDIM's error on the listing unit.
void size_pressures_state(PressuresState& state, int32_t listing, const input::TavikInp& inp,
                          const SOLVER_DIMS& dims, const SizingLimits& limits = {});

}  // namespace tavik::solve
