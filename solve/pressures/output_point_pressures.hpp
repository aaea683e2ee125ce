#pragma once
// Kinematics and pressures at the output points, the points where the run
// reports fluid velocity and pressure. WVPROFF carries the memory flow of the
// step from the body panels and the off-body points to them (potential,
// velocity, potential rate and the linearised memory-flow pressure term, for
// the symmetric and, in mirrored runs, the antisymmetric problem);
// OUTPOINT_INCIDENT evaluates the incident wave there and records the
// hydrostatic term; OUTPOINT_PRESSURE forms each point's total pressure (and
// its mirror image's) in the form IBERNOULLI selects, completing the total
// velocity and the potential-rate sums.
//
// Arrays (bvp::OffbodyState's, solve/bvp/offbody_state.hpp), under the names of the
// output-point step:
//   outpt_potential, outpt_velocity   outpt_scalar5_hist, outpt_vector_hist (and _asym)
//   offbody_potential                 offbody_scalar5_hist (and _asym)
//   outpt_pressure_term               outpt_scalar3_hist (and _asym)
//   outpt_total_velocity, rate_sum    outpt_velocity, outpt_value_all (cleared each stage)
//   outpt_kind_velocity, kind_rate    outpt_bf_velocity, outpt_bf_bernoulli_hist: kind k at
//                                     lbound + k - 1 (1 incident wave, 2 memory flow,
//                                     3 local flow, 4 steady base flow, 5 constant memory flow)
//   outpt_baseflow_velocity           outpt_bf_u, outpt_bf_v, outpt_bf_w
//   outpt_baseflow_bernoulli d        -outpt_bf_bernoulli
//   outpt_constant_flow_velocity      cmf_outpt_vector
//   outpt_incident_pressure (_anti)   outpt_incident1 (outpt_incident1_asym)
//   outpt_hydrostatic_pressure        outpt_incident2
//   outpt_local_flow                  outpt_local: psi, grad psi, chi, grad chi, C1, C2, C3
// Everything non-dimensional; pressures per unit density (g = 1), so the
// hydrostatic pressure at height z is -z.

#include <cstdint>

#include "input/tavik_inp.hpp"
#include "solve/body/euler_angles.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The output points' call: call kind IT (current level IT + 2 of the five-
// level and IT of the three-level histories), backward-difference order and
// time step, the time of the stage.
struct OutputPointCall {
  int32_t IT = 2;
  int32_t order = 3;
  float dt = 0.0f;
  float time = 0.0f;
};

// offbody: the off-body and output points' tables and histories (read and
// written).
void WVPROFF(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
             bvp::OffbodyState& offbody, const OutputPointCall& call);
// pose: the travelling frame's track that places the points in the earth plane.
void OUTPOINT_INCIDENT(const input::TavikInp& inp, const RunState& run, bvp::OffbodyState& offbody,
                       const OutputPointCall& call, const BodyPose& pose);
// motions: the body-axes acceleration and the integrator's Euler matrices
// and frame of the stage.
void OUTPOINT_PRESSURE(const input::TavikInp& inp, const RunState& run, bvp::OffbodyState& offbody,
                       const OutputPointCall& call, const MotionsState& motions);

}  // namespace tavik::solve
