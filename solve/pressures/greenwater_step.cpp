// The green-water part of the pressure step: the inflow over the deck edge,
// the deck flow over the solver step in sub-steps, the step mean of the cell
// pressures and the deck panels' pressures.
//
// The deck water advances once per time step: every stage of a step starts
// from the deck state that the last step accepted, and only the last
// stage's result is kept (the initial evaluation keeps nothing).

#include <algorithm>
#include <span>

#include "geometry/debug_log.hpp"
#include "geometry/panel_arrays.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/greenwater/deck_flow.hpp"
#include "solve/greenwater/deck_inflow.hpp"
#include "solve/greenwater/greenwater_state.hpp"
#include "solve/pressures/pressures.hpp"
#include "solve/state/run_waves.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/incident_wave.hpp"

namespace tavik::solve {
namespace {

// Takes the snapshot that every stage of the next step starts from. grn_press_old belongs to it
// because the first sub-step averages over it, and gw.random because a repeated stage must go on
// from the same random state as the first.
void save_step_start(GREENWATER_DATA& gw) {
  DeckStepStart& s = gw.step_start;
  s.depth = gw.grn_depth, s.u = gw.grn_u, s.v = gw.grn_v, s.press_old = gw.grn_press_old;
  s.grn_sweep_sign = gw.grn_sweep_sign, s.grn_max_depth = gw.grn_max_depth, s.random = gw.random;
  s.saved = true;
}

// Leaves the saved flag set, so one snapshot serves any number of stages. A field added to the
// snapshot has to be added both here and in save_step_start, or it would drift from stage to
// stage.
void restore_step_start(GREENWATER_DATA& gw) {
  const DeckStepStart& s = gw.step_start;
  gw.grn_depth = s.depth, gw.grn_u = s.u, gw.grn_v = s.v, gw.grn_press_old = s.press_old;
  gw.grn_sweep_sign = s.grn_sweep_sign, gw.grn_max_depth = s.grn_max_depth, gw.random = s.random;
}

// The first three arrays are the source and the last three the target. The sub-steps use it both
// ways, to load the working state and to accept it.
void copy_state(const FA<float, 2>& d, const FA<float, 2>& u, const FA<float, 2>& v,
                FA<float, 2>& d2, FA<float, 2>& u2, FA<float, 2>& v2) {
  d2 = d, u2 = u, v2 = v;
}

// The result holds pointers into motions, run and bvp_state, and its callbacks keep references to
// run and shapes, so it must not outlive them. Pose and wave components are copied into the
// incident callback.
DeckInflowInputs inflow_inputs(const input::TavikInp& inp, const RunState& run,
                               const bvp::BvpState& bvp_state, const ModeShapes& shapes,
                               const MotionsState& motions, const PressureCall& call) {
  DeckInflowInputs in;
  in.L = call.IT + 2;
  in.time = call.time;
  in.ndof = run.dims.nmot;
  in.isym = run.dims.isym;
  in.disp = &motions.SDIS, in.vel = &motions.body_vel_hist;
  const BodyPose pose = motions.pose();
  in.frame_x0 = pose.x0ssg, in.frame_y0 = pose.y0ssg;
  in.M = pose.EUL;
  in.BULWARK = inp.BULWARK;
  in.WET_PAN = inp.WET_PAN;
  const int32_t L = in.L;
  const bool forced = inp.MODE > 0;  // a forced oscillation runs in calm water
  const bool calm = waves::iwave_calm(run.iwave_rec);
  const WaveComponents w = run_components(inp, run);
  in.incident = [&run, pose, w, forced, calm, L](float x, float y, float t, float& eta,
                                                 float vel[3]) {
    // Cleared first, so that a forced oscillation returns with zero elevation and velocity.
    eta = 0.0f, vel[0] = vel[1] = vel[2] = 0.0f;
    if (forced) return;
    if (calm) {
      INCVELPT(x, y, 0.0f, t, w, eta, vel[0], vel[1], vel[2]);
      return;
    }
    // Moves the point from the body's travelling frame to the wave's frame at level L, on the
    // plane z = 0: x = 10 with a frame position of 250 gives 260.
    const float p[3] = {x + pose.x0ssg[static_cast<size_t>(L)],
                        y + pose.y0ssg[static_cast<size_t>(L)], 0.0f};
    eta = waves::iwave_elevation(p, t, run.iwave_rec);
    waves::iwave_velocity(vel, p, t, run.iwave_rec);
  };
  const int64_t ntot = run.ntot;
  // Gives a null pointer for an array with fewer than ntot values, so a field that does not cover
  // all panels is not handed on.
  auto sized1 = [ntot](const FA<float, 1>& a) { return a.extent(1) >= ntot ? &a : nullptr; };
  in.frame_vel_x = sized1(bvp_state.fs_term_1), in.frame_vel_y = sized1(bvp_state.fs_term_2);
  in.base_vel_x = sized1(bvp_state.baseflow_vel1), in.base_vel_y = sized1(bvp_state.baseflow_vel2);
  if (inp.WET_PAN != 0) {
    const bool half = run.dims.isym == 1;
    if (bvp_state.hist_of(0).fs_wave.extent(2) >= ntot) in.zeta_sym = &bvp_state.hist_of(0).fs_wave;
    if (half && bvp_state.hist_of(1).fs_wave.extent(2) >= ntot)
      in.zeta_anti = &bvp_state.hist_of(1).fs_wave;
    // Row of the current level counted from the table's own lower bound: in the time loop L = 4,
    // so it is the lower bound plus 2.
    in.zeta_row = bvp_state.hist_of(0).fs_wave.lbound(1) + (L - 2);
    if (bvp_state.hist_of(0).flow_vector.extent(3) >= ntot)
      in.grad_sym = &bvp_state.hist_of(0).flow_vector;
    if (half && bvp_state.hist_of(1).flow_vector.extent(3) >= ntot)
      in.grad_anti = &bvp_state.hist_of(1).flow_vector;
    if (bvp_state.local_flow_vel.extent(3) >= ntot) in.v1loc = &bvp_state.local_flow_vel;
    if (bvp_state.local_flow_disp.extent(3) >= ntot) in.v2loc = &bvp_state.local_flow_disp;
    const ModeLists& modes = run.mode_lists;
    in.modes_sym = {modes.mode_list_sym.data(), modes.mode_list_sym.size()};
    in.modes_asym = {modes.mode_list_asym.data(), modes.mode_list_asym.size()};
  }
  in.shape = [&shapes](float out[3], int32_t j, float x, float y, float z) {
    SHAPE_AT_POINT(shapes, out, j, x, y, z);
  };
  return in;
}

}  // namespace

void greenwater_step(const input::TavikInp& inp, const RunState& run,
                     const bvp::BvpState& bvp_state, const ModeShapes& shapes,
                     const MotionsState& motions, GreenwaterState& greenwater,
                     PressuresState& pressures, const PressureCall& call, bool trace_lines) {
  GREENWATER_DATA& gw = greenwater.greenwater_data;
  if (!gw.grn_depth.allocated()) return;
  // The first call has nothing to go back to and records its state instead. Every later call
  // rewinds first, which undoes what an earlier stage of the same step did to the deck.
  if (gw.step_start.saved)
    restore_step_start(gw);
  else
    save_step_start(gw);
  auto trace = [&](const char* text) {
    if (trace_lines) geometry::write_debug_log(text);
  };
  FA<float, 1>& panel = pressures.point_greenwater_pressure;
  const std::span<float> panel_pressure(
      panel.data(), std::min<size_t>(panel.size(), static_cast<size_t>(run.dims.npan)));

  trace("Enter greenwater boundary condition...");
  GREENWATER_BC(inflow_inputs(inp, run, bvp_state, shapes, motions, call), greenwater);
  // A depth equal to the limit counts as empty. The old pressure is cleared with the water, so the
  // next time average does not start from a stale value.
  if (gw.grn_max_depth <= inp.DEPTH_GRN) {
    // The deck is empty: no water, no pressure.
    for (auto* a : {&gw.grn_depth, &gw.grn_u, &gw.grn_v, &gw.grn_depth_new, &gw.grn_u_new,
                    &gw.grn_v_new, &gw.grn_press_old, &gw.grn_press_mean})
      a->fill(0.0f);
    std::fill(panel_pressure.begin(), panel_pressure.end(), 0.0f);
  } else {
    const DeckMotion motion{call.IT + 2, &motions.body_vel_hist, &motions.body_acc_hist,
                            motions.pose().EUL};
    const DeckFlowOptions options{inp.NTYPE_GRN, inp.BULWARK, run.omp_threads};
    // The accepted sub-steps add into this array, so it has to start at zero.
    gw.grn_press_mean.fill(0.0f);
    trace("Enter greenwater flow simulation...");
    bool first_batch = true;
    DeckFlowSteps flow;
    flow.restart = [&] {
      // A rejected sub-step turns the sweep sign once more.
      if (!first_batch) gw.grn_sweep_sign = -gw.grn_sweep_sign;
      first_batch = false;
      // The _new arrays are the working state and the plain ones the last accepted state. Copying
      // back here discards whatever a rejected sub-step left in the working arrays.
      copy_state(gw.grn_depth, gw.grn_u, gw.grn_v, gw.grn_depth_new, gw.grn_u_new, gw.grn_v_new);
    };
    flow.advance = [&](float dt) { return GREENWATER_FLOW(motion, options, dt, gw); };
    flow.accept = [&](float dt) {
      copy_state(gw.grn_depth_new, gw.grn_u_new, gw.grn_v_new, gw.grn_depth, gw.grn_u, gw.grn_v);
      // Comes after the copy, so that it sees the state at the end of the sub-step, and before the
      // loop below reads grn_press_new.
      GREENWATER_LOCAL_GRAVITY(motion, gw);
      for (const auto& [i, j] : gw.inside_cells) {
        if (i > gw.nx_grn || j > gw.ny_grn) continue;
        // Trapezoidal rule in time: old pressure 2, new pressure 4 and dt = 0.1 add 0.3.
        gw.grn_press_mean(i, j) += dt / 2.0f * (gw.grn_press_old(i, j) + gw.grn_press_new(i, j));
        gw.grn_press_old(i, j) = gw.grn_press_new(i, j);
      }
    };
    greenwater_substeps(inp.TSTEP, flow, run.units.listing);
    // Turns the time integral into the step mean, which holds as long as the accepted sub-steps
    // add up to TSTEP. The 0.3 above over a TSTEP of 0.1 gives 3.
    for (float& p : std::span<float>(gw.grn_press_mean.data(), gw.grn_press_mean.size()))
      p /= inp.TSTEP;
    trace("Enter greenwater pressure calculation...");
    GREENWATER_PRESSURE(panel_pressure, greenwater);
  }
  // With four stages, calls 1 to 3 save nothing and are rewound by the next call; call 4 becomes
  // the start of the next step. This stands outside the branch above, so an emptied deck is
  // recorded too.
  if (call.IT == 2 && call.stage == call.nstages) save_step_start(gw);
}

}  // namespace tavik::solve
