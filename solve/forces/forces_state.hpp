#pragma once
// What the force library keeps through a run: the force assembly's own
// memory and its force components of the latest evaluation, the manoeuvring
// derivatives and station sections of the start-up, the coupling to the
// user force library, the sectional loads' saved frame and the loads of the
// load-cut groups. The solver's main routine owns one; tests and benchmarks
// build their own.
//
// Forces are non-dimensional (per rho g ALENGTH^3, moments per rho g
// ALENGTH^4), one entry per mode: forces along the body axes, moments about
// the body origin, then the flexible modes.

#include <array>
#include <cstdint>

#include "input/tavik_inp.hpp"
#include "solve/forces/force_library.hpp"
#include "solve/forces/forces.hpp"
#include "solve/forces/manoeuvre.hpp"
#include "solve/forces/sectional_loads.hpp"
#include "solve/state/array_sizing.hpp"

namespace tavik::solve {

// One load-cut group (k = 1, 2, 3, when NLOADk > 0): the loads of its cuts
// and the zero cut matrices LOADS takes when the run gives the group none.
struct LoadCutArrays {
  FA<float, 2> cut_loads;        // 6 x NLOADk
  FA<float, 3> cut_loads_parts;  // 6 x NLOADk x 40 components
  FA<float, 3> cut_modes_a, cut_modes_b,
      cut_modes_c;  // 6 x nmot x NLOADk: mass, damping, stiffness
};

// The four mooring or towing lines of the run, line first (4 x 3 each): set
// up by the first force evaluation and carried over a restart.
struct MooringLineData {
  int32_t count = 0;                           // 4, or 0 without lines
  std::array<float, 12> K{}, B{}, position{};  // spring, damping constants; solver-frame points
};

struct ForcesState {
  ForceState force;
  ManoeuvreDerivatives manoeuvre;
  FORCE_DLL_STATE dll;
  SectionalLoadState sectional_loads;
  // The components of the latest FORCE evaluation (nmot each): the total
  // handed to the equations of motion, gravity, viscous damping, the
  // nonlinear inertia term, the body's structural damping and restoring,
  // the user library's total, the prescribed auxiliary forces, the
  // manoeuvring force and the viscous damping coefficients.
  FA<float, 1> FTOT, FG, FV, FINERT, FHULLB, FHULLC, FDLLTOT, FAUXTOT, manoeuvre_force,
      viscous_damping;
  FA<float, 2> FMOORING;  // nmot x 4: one column per mooring line
  FA<float, 2> Frud;      // 100 x nmot: rudder (and jet) r in row r, written by PILOT
  FA<float, 2> FPROP;     // nmot x 6: one column per propeller
  FA<float, 2> FDLL;      // nmot x NPOSDLL: one column per user-library point (USE_DLL)
  LoadCutArrays load_cuts[3];
  MooringLineData mooring_lines;
};

// Sizes the force components, the load-cut groups and the user library's
// force sets for the run (dims.nmot modes; NLOAD1 to NLOAD3, USE_DLL and
// NPOSDLL of inp),
// zero filled; a failed allocation is SET_ARRAYDIM's error on the listing
// unit.
void size_forces_state(ForcesState& state, int32_t listing, const input::TavikInp& inp,
                       const SOLVER_DIMS& dims, const SizingLimits& limits = {});

}  // namespace tavik::solve
