/*
 * Passes the pressure step's calls on to overloads of the same name, which take a short call
 * record or sizes in place of the scattered run state. Private helpers build these records from
 * the input, the run and the call kind IT, so the choice of time, step and stage is made in one
 * place per kind of record. The fused forms collect the body kinematics as pieces and hand them to
 * the pressure routine instead of calling WVPR first. Nothing is kept here between calls; results
 * go into the state objects the caller passes in.
 */
#include "solve/pressures/pressures_forces.hpp"

#include "geometry/panel_arrays.hpp"
#include "solve/body/panel_motion.hpp"
#include "solve/pressures/body_kinematics.hpp"
#include "solve/pressures/output_point_pressures.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/interpreted_input.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

void CALC_DXCT_VEL_DVEL(const input::TavikInp& inp, const RunState& run, BodyState& body) {
  const PanelMotionSizes sizes{run.dims.nmot,   run.dims.npan, run.nsheet,
                               run.dims.nnodes, inp.ILIN,      run.units.listing};
  CALC_DXCT_VEL_DVEL(sizes, body.mode_shapes, body.panels, body.panel_motion);
}

namespace {
// The last entry halves nbody because the body list holds the real points first and their mirror
// images after them: nbody = 6 gives 3, with the images at 4 to 6.
KinematicsCall kinematics_call(const input::TavikInp& inp, const RunState& run, int32_t IT) {
  return {IT, run.interpreted.wave_profile_order, inp.TSTEP, run.panel_counts.nbody / 2};
}
}  // namespace

void WVPR(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
          bvp::BvpState& bvp_state, PressuresState& pressures, int32_t IT) {
  WVPR(inp, run, pa, bvp_state, pressures, kinematics_call(inp, run, IT));
}
void WVPR_DENSE(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                bvp::BvpState& bvp_state, PressuresState& pressures, int32_t IT) {
  WVPR_DENSE(inp, run, pa, bvp_state, pressures, kinematics_call(inp, run, IT));
}
void DEFORM_PANEL_GEOMETRY(const input::TavikInp&, const RunState& run,
                           const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                           bvp::BvpState& bvp_state, int32_t IT) {
  DEFORM_PANEL_GEOMETRY(run, pa, motions, bvp_state, IT);
}
namespace {
// Picks the time by the same rule as pressure_call, so the output points and the body pressures of
// one stage are taken at the same time.
OutputPointCall output_point_call(const input::TavikInp& inp, const RunState& run, int32_t IT) {
  return {IT, run.interpreted.wave_profile_order, inp.TSTEP, IT == 1 ? run.time : run.pass_time};
}
}  // namespace

void WVPROFF(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
             bvp::OffbodyState& offbody, int32_t IT) {
  WVPROFF(inp, run, bvp_state, offbody, output_point_call(inp, run, IT));
}

namespace {
// The initial state is step 0, stage 1 of 1, whatever mstep, ipass and npass hold. With IT = 2,
// mstep = 7, ipass = 2 and npass = 4, the record reads step 7, stage 2 of 4, at pass_time.
PressureCall pressure_call(const RunState& run, int32_t IT) {
  PressureCall call;
  call.IT = IT;
  call.step = IT == 1 ? 0 : run.mstep;
  call.stage = IT == 1 ? 1 : run.ipass;
  call.nstages = IT == 1 ? 1 : run.npass;
  call.time = IT == 1 ? run.time : run.pass_time;
  call.M = run.panel_counts.nbody / 2;
  return call;
}
}  // namespace

void PRESSURES(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
               PressureModels models, int32_t IT) {
  PRESSURES(inp, run, bvp_state, models, pressure_call(run, IT));
}

void body_kinematics_and_pressures(const input::TavikInp& inp, const RunState& run,
                                   bvp::BvpState& bvp_state, PressureModels models, int32_t IT) {
  // models.panels is dereferenced here, so the caller must have set it.
  const KinematicsPieces kinematics = body_kinematics_pieces(
      inp, run, *models.panels, bvp_state, models.pressures, kinematics_call(inp, run, IT));
  PRESSURES(inp, run, bvp_state, models, pressure_call(run, IT), kinematics);
}

bool kinematics_and_pressures_fit(const input::TavikInp& inp, const SOLVER_DIMS& dims) {
  return inp.SPLINES && LinearPressureStage::fits(inp, dims);
}

bool prepare_kinematics_and_pressures(const input::TavikInp& inp, const RunState& run,
                                      bvp::BvpState& bvp_state, PressureModels models, int32_t IT,
                                      LinearPressureStage& stage, StoredSolution stored) {
  // Tested before the pieces are formed, so that a stage that does not fit leaves the state
  // untouched and can still go through body_kinematics_and_pressures.
  if (!kinematics_and_pressures_fit(inp, run.dims)) return false;
  const KinematicsPieces kinematics = body_kinematics_pieces(
      inp, run, *models.panels, bvp_state, models.pressures, kinematics_call(inp, run, IT));
  return stage.prepare(inp, run, bvp_state, models, pressure_call(run, IT), kinematics, stored);
}

void OUTPOINT_INCIDENT(const input::TavikInp& inp, const RunState& run, bvp::OffbodyState& offbody,
                       int32_t IT, const MotionsState& motions) {
  // The incident wave needs only the body's pose, while the pressures below take the whole
  // motions.
  OUTPOINT_INCIDENT(inp, run, offbody, output_point_call(inp, run, IT), motions.pose());
}
void OUTPOINT_PRESSURE(const input::TavikInp& inp, const RunState& run, bvp::OffbodyState& offbody,
                       int32_t IT, const MotionsState& motions) {
  OUTPOINT_PRESSURE(inp, run, offbody, output_point_call(inp, run, IT), motions);
}

}  // namespace tavik::solve
