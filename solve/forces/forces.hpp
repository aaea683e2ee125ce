#pragma once
// The force assembly: at every force evaluation FORCE gathers every force
// term on the body besides the panel-pressure integrals (gravity, start-up
// damping, viscous damping, inertia, mooring, the user force library,
// propulsion, the body's structural damping and restoring, prescribed
// auxiliary forces, manoeuvring, regulation systems and rudders), adds them
// to the pressure force fpress and hands the total FTOT to the equations of
// motion through level L of the force history.
//
// The component vectors are ForcesState's (forces_state.hpp), which the
// sectional loads and the result output read.

#include <array>
#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/body/body_state.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/forces/force_models.hpp"
#include "solve/morison/morison_data.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/pressures/pressures_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/run_state.hpp"
#include "solve/steering/steering_state.hpp"

namespace tavik::solve {

// The linear manoeuvring derivatives (non-dimensional), left by the
// manoeuvring quantities of the start-up.
struct ManoeuvreDerivatives {
  float yuv = 0, yur = 0, nuv = 0, nur = 0;
};

// What FORCE keeps from one evaluation to the next within a run.
struct ForceState {
  bool started = false;                // the first evaluation of the run has been made
  std::array<float, 100> T_NATURAL{};  // periods; roll and pitch rewritten by FVISCOUS
  PropulsionCoefficients propulsion;   // formed at the first evaluation of the run
  int32_t faux_hint = 2;               // search start into the auxiliary-force times
  // The body's structural damping and stiffness in solver units.
  rt::FArray<float, 2> body_damping, body_stiffness;
  std::array<float, 12> mooring_input_positions{};  // line positions in the hull input frame
};

struct ForcesState;

// One force evaluation: IT = 1 the initial state (level 3), 2 inside the
// time loop (level 4).
// Reads the pressure step's force fpress and the manoeuvring derivatives
// of forces, writes its force components, its force and user library
// states (the mooring lines' constants and points at the first evaluation), the Morison model's
// loads of the evaluation and the steering's state (the regulation forces and the rudders' among
// them); reads the body's matrices, modes and point nodes; the motions give the Euler matrices, the
// local-flow mode matrices, the prescribed auxiliary forces and the motion histories, and get the
// force (and the Morison added mass) of the level; the panel sums run over the body's panel model.
void FORCE(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
           const PressuresState& pressures, const BodyState& body, ForcesState& forces,
           MORISON_DATA& morison, SteeringState& steering, MotionsState& motions, int32_t IT);

// The debug line of a force vector on debug.log: the label in 8 characters,
// the time over sqrt(GRAV) and the components times DENSITY * GRAV, one
// blank before each number unless packed.
void force_debug_line(const char* label, float time, float scale, const float* v, int32_t n,
                      bool packed = false);

}  // namespace tavik::solve
