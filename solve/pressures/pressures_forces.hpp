#pragma once
// The pressure step's routines as a stage calls them with the run state:
// each takes from the run what its routine of the pressure library reads
// and hands it on. The panels' motion transfer (CALC_DXCT_VEL_DVEL), the
// body kinematics (WVPR, WVPR_DENSE) and those of the off-body points
// (WVPROFF), the base flow on the displaced body (DEFORM_PANEL_GEOMETRY),
// the pressures (PRESSURES) and their forms fused with the kinematics, and
// the incident wave and pressures at the output points.

#include "solve/pressures/pressures.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// Panel displacement, velocity and acceleration transfer arrays of the
// body's panel model.
void CALC_DXCT_VEL_DVEL(const input::TavikInp& inp, const RunState& run, BodyState& body);
// The kinematics and pressures of a stage, with the call kind IT (1 for the
// initial state, 2 in the time loop).
void WVPR(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
          bvp::BvpState& bvp_state, PressuresState& pressures, int32_t IT);
void WVPR_DENSE(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                bvp::BvpState& bvp_state, PressuresState& pressures, int32_t IT);
void WVPROFF(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
             bvp::OffbodyState& offbody, int32_t IT);
// The base flow on the displaced body at the initial state (IFSBC = 3).
void DEFORM_PANEL_GEOMETRY(const input::TavikInp& inp, const RunState& run,
                           const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                           bvp::BvpState& bvp_state, int32_t IT);
void PRESSURES(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
               PressureModels models, int32_t IT);
// WVPR (WVPR_DENSE without SPLINES) and PRESSURES of a stage with nothing
// between them (no output points): a linear run takes both in one parallel
// region.
void body_kinematics_and_pressures(const input::TavikInp& inp, const RunState& run,
                                   bvp::BvpState& bvp_state, PressureModels models, int32_t IT);
// body_kinematics_and_pressures as the piece of a caller's parallel region
// (LinearPressureStage) where the stage fits: a linear run with splines (the
// kinematics read no solution before their pieces run). The prepare reads
// no solution and writes nothing the stage's solves read; false, with
// nothing done, where the stage does not fit.
bool kinematics_and_pressures_fit(const input::TavikInp& inp, const SOLVER_DIMS& dims);
bool prepare_kinematics_and_pressures(const input::TavikInp& inp, const RunState& run,
                                      bvp::BvpState& bvp_state, PressureModels models, int32_t IT,
                                      LinearPressureStage& stage, StoredSolution stored);
void OUTPOINT_INCIDENT(const input::TavikInp& inp, const RunState& run, bvp::OffbodyState& offbody,
                       int32_t IT, const MotionsState& motions);
void OUTPOINT_PRESSURE(const input::TavikInp& inp, const RunState& run, bvp::OffbodyState& offbody,
                       int32_t IT, const MotionsState& motions);

}  // namespace tavik::solve
