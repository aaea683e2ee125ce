#pragma once
// The pressure step of a stage: the wet test of the body points, the
// slamming switch and dump, the incident-wave kinematics at the points, the
// pressure components of the step and their integrals over the wetted body
// into generalised force vectors (ndof each: forces along the body axes,
// moments about the body origin, then the flexible modes), and the labelled
// force lines of debug.log.
//
// Everything is non-dimensional: lengths over ALENGTH, g = 1, time over
// sqrt(L/g), pressures and forces per unit of density times gravity (forces
// per rho g L^3). Only the debug lines are scaled (time / sqrt(g), vectors
// times rho g).
//
// The force vectors (their kind is the force file's name), members of
// PressuresState::vectors (pressures_state.hpp):
//   fpress   total pressure force, with frla
//   hstat    FHS, hydrostatic pressure
//   froudek  FK, incident-wave pressure
//   local_flow_added_mass, _damping, _stiffness  flocal_1, flocal_2, flocal_3
//   memory_flow  FM, symmetric + antisymmetric part
//   geoprs   fgeo;  greenwater  fgrw
//   FM_OSC   oscillation force (MODE > 0)

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/body/body_state.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/greenwater/greenwater_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/pressures/pressures_state.hpp"
#include "solve/slamming/slamming_step.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/run_state.hpp"
#include "solve/waves/incident_kinematics.hpp"

namespace tavik::solve {

// What the pressure step advances: its own state, the deck water and the
// slamming sections, and the body's state it reads (the wetted-geometry
// tables take each dry panel's vectors in when they are not all in memory).
struct PressureModels {
  PressuresState& pressures;
  GreenwaterState& greenwater;
  slamming::SlammingState& slamming;
  BodyState& body;
  // The body's panel model: its body list (points, normals, areas), sheets
  // and nodes.
  const geometry::PANEL_ARRAYS* panels;
  // The Euler matrices of the stage are read; the local-flow added mass
  // (mode_force_a) becomes that of the wetted points on a nonlinear run.
  MotionsState& motions;
  // The off-body and output points (the boundary-value problem's); the dry
  // marks, the dry points' mode terms and the nearest free-surface panels
  // are read, the output points' pressures written.
  bvp::OffbodyState& offbody;
};

// One pressure call: the call kind IT (1 initial state, 2 time loop; the
// current history level is IT + 2), the step, the stage and the stages of
// the step, the time of the stage and the mirror offset M of the body points.
struct PressureCall {
  int32_t IT = 2;
  int32_t step = 0;
  int32_t stage = 1, nstages = 1;
  float time = 0.0f;
  int32_t M = 0;
};

// Sizes the step's vectors for ndof modes and npan points (no-op when sized).
void size_pressure_vectors(PressureVectors& vectors, int32_t ndof, int32_t npan);

// The pass's accumulators of the pressure step (the points' pressure
// components, the panels' totals and fluid velocities) set to zero before
// its stage; nothing else in the pass reads them before the pressure step.
// In a parallel region each thread clears its own share (no barrier at the
// end); outside one, the calling thread all of them.
void clear_pass_accumulators(PressuresState& pressures);
// Piece `share` of `shares` of those accumulators (any thread may clear any
// piece: zeros are zeros).
void clear_pass_accumulators(PressuresState& pressures, int32_t share, int32_t shares);

// The pressure step. An error stops the run (status 2).
void PRESSURES(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
               PressureModels models, const PressureCall& call);
// The pressure step after the body kinematics of its stage (the pieces of
// WVPR or WVPR_DENSE, not yet run): a linear run takes both in one parallel
// region, another the kinematics first. The same results as the kinematics
// and then the pressure step.
struct KinematicsPieces;
void PRESSURES(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
               PressureModels models, const PressureCall& call, const KinematicsPieces& kinematics);

// A thread's buffers of the pressure step, kept from call to call: the
// modes' motion of a level, the point terms and the block sums of the force
// vectors (the terms and sums of a step this thread prepared, which a
// region's threads fill).
class PressureStepBuffers {
 public:
  PressureStepBuffers();
  ~PressureStepBuffers();
  PressureStepBuffers(const PressureStepBuffers&) = delete;
  PressureStepBuffers& operator=(const PressureStepBuffers&) = delete;
  struct Kept;
  Kept& kept() { return *kept_; }

 private:
  std::unique_ptr<Kept> kept_;
};

// The stage's solution as the caller's region completes it:
// ready(context, part) holds once the entry values and histories of
// symmetry part `part` (0 or 1) are stored.
struct StoredSolution {
  bool (*ready)(const void* context, int32_t part) = nullptr;
  const void* context = nullptr;
};

// The pressure step of a linear stage after its body kinematics as the piece
// of a parallel region that the caller runs, so that the region can begin
// with work that forms the stage's solution: prepare outside the region,
// run on every thread of it (a team of any size), finish after it. The
// pieces of the kinematics of a part wait until its solution is stored; the
// rest of the step reads no solution. The same results as PRESSURES with the
// kinematics pieces.
struct PressureStepParts;
class LinearPressureStage {
 public:
  LinearPressureStage();
  ~LinearPressureStage();
  LinearPressureStage(const LinearPressureStage&) = delete;
  LinearPressureStage& operator=(const LinearPressureStage&) = delete;
  // True where a stage takes this form: a linear run with body points and
  // no slamming (whose switch may stop the run).
  static bool fits(const input::TavikInp& inp, const SOLVER_DIMS& dims);
  // Outside the region: the step's set-up for the kinematics pieces
  // (prepared, not run); false, with nothing done, where the stage does not
  // fit.
  bool prepare(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
               PressureModels models, const PressureCall& call, const KinematicsPieces& kinematics,
               StoredSolution stored);
  void run();
  // True once every piece of the step in the region is done (what it read
  // of the stage's solution and histories then read, its sums written): a
  // thread may go on to work that overwrites those without waiting for the
  // other threads to leave run().
  bool complete() const;
  // After the region: the sums, records and debug lines of the step (a
  // failed write of the detail lines stops the run).
  void finish();

 private:
  std::unique_ptr<PressureStepParts> parts_;
};

// The added mass over the body points wet at the last pressure step, whose
// panel totals pressure_state keeps (panel_mode_sums of a nonlinear run),
// into added_mass (ndof x ndof): the restarted run's motion starts from it.
void wetted_added_mass(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                       const OFFBODY_ARRAYS& offbody, PressuresState& pressures,
                       FA<float, 2>& added_mass);

// Wet test of every body point: 0 (wet, depth = elevation - height) when
// the incident elevation, with WET_PAN = 1 plus the computed relative
// elevation at the point's free-surface index, is above the point's height;
// else 1 (dry, depth = the elevation).
void WETTED_PANELS(const input::TavikInp& inp, const RunState& run,
                   const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                   const OFFBODY_ARRAYS& offbody, PressureVectors& vectors, int32_t IT, float time);

// Velocity and potential rate of the incident wave at the body points
// (component 6 of the pressure components).
// offbody: the dry marks of the wetted-geometry tables (GEOPRESS).
void INCIDENT_AT_POINTS(const input::TavikInp& inp, const RunState& run,
                        const geometry::PANEL_ARRAYS& pa, PressuresState& pressures,
                        const MotionsState& motions, const OFFBODY_ARRAYS& offbody, int32_t IT,
                        float time);

// The force of the forced oscillation (MODE > 0) from the rate and velocity
// terms of components 1 to 5: FM_OSC.
void OSCILLATION_FORCE(const input::TavikInp& inp, const SOLVER_DIMS& dims,
                       const geometry::PANEL_ARRAYS& pa, PressuresState& pressures, int32_t M);

// A labelled force line on debug.log: the label in 8 characters, the time
// over sqrt(g) and the vector times rho g, 14-character exponential fields
// with 7 decimals, at most 100 numbers to a record.
void debug_force_line(std::string_view label, float time_over_sqrt_g, std::span<const float> vector,
                      float rho_g);

// The records of the slamming dump for one call (header at call kind 1).
void write_slamming_dump(const input::TavikInp& inp, const RunState& run,
                         const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                         const PressureCall& call, int32_t unit);

// The deck flow over one time step in sub-steps (green water on deck):
// advance(dt) advances the working copy of the deck state and returns the
// largest stable sub-step; accept(dt) keeps the working copy and adds the
// sub-step's result to the step average; restart() starts a pass from the
// last accepted state. A rejected sub-step halves the sub-step (and doubles
// the count still to go). A sub-step that would fall below TSTEP * 2^-20
// stops the run with an ERROR line on the listing unit (status 2).
struct DeckFlowSteps {
  std::function<float(float dt)> advance;
  std::function<void(float dt)> accept;
  std::function<void()> restart;
};
void greenwater_substeps(float TSTEP, const DeckFlowSteps& flow, int32_t listing);
inline constexpr float smallest_greenwater_substep = 1.0f / 1048576.0f;  // times TSTEP

// Green water on deck at one call of the pressure step (greenwater_step.cpp):
// the deck-edge inflow, the deck flow over TSTEP and the deck panels'
// pressures in pressures.point_greenwater_pressure; trace_lines writes the traces to
// debug.log. The deck water advances once per time step (its last stage).
void greenwater_step(const input::TavikInp& inp, const RunState& run,
                     const bvp::BvpState& bvp_state, const ModeShapes& shapes,
                     const MotionsState& motions, GreenwaterState& greenwater,
                     PressuresState& pressures, const PressureCall& call, bool trace_lines);

}  // namespace tavik::solve
