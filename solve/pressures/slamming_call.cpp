/*
 * Gathers what the slamming model needs for one evaluation and runs it. The options come from the
 * input and the call record, the motion from the histories, pose and rotation, and the hull from a
 * panel list built anew on each call. Much of this is passed as pointers to locals or to the
 * caller's objects, so the locals must live until GET_SLAMMING returns. The results land in the
 * step's slam pressure and modal arrays.
 */
#include "solve/pressures/slamming_call.hpp"

#include <algorithm>

#include "geometry/debug_log.hpp"
#include "input/solver_input.hpp"
#include "runtime/text.hpp"
#include "solve/motions/motions.hpp"
#include "solve/slamming/slamming_step.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/interpreted_input.hpp"
#include "solve/state/run_waves.hpp"

namespace tavik::solve {

namespace {

// The body-panel list as the slamming sections select from it: its corner
// nodes by columns of four.
struct SlamHullList {
  rt::FArray<int32_t, 1> node_index, point_index;
  rt::FArray<int32_t, 2> corners;
  slamming::HullPanels view;
};

void hull_panels(const geometry::PANEL_ARRAYS& pa, int32_t npan, SlamHullList& h) {
  h.node_index.allocate(npan);
  h.point_index.allocate(npan);
  const int32_t nquad = static_cast<int32_t>(pa.pan_nodes.size() / 4);
  // Keeps at least one column, so the array exists even when pan_nodes holds no full group of
  // four.
  h.corners.allocate(4, std::max(nquad, 1));
  // pan_nodes is a flat list with four nodes per panel: corner 3 of panel 2 is entry 4 * 1 + 3 =
  // 7.
  for (int32_t p = 1; p <= nquad; ++p)
    for (int32_t c = 1; c <= 4; ++c) h.corners(c, p) = pa.pan_nodes(4 * (p - 1) + c);
  for (int32_t i = 1; i <= npan; ++i) {
    h.node_index(i) = pa.body_pan(i);
    h.point_index(i) = i;
  }
  // The view stores addresses in pa and in h itself, so h must not be copied or moved once filled,
  // and both must outlive the view.
  slamming::HullPanels& v = h.view;
  v.points = &pa.body_xct;
  v.gen_normals = &pa.body_nvec;
  v.panel_values = &pa.body_area;
  v.node_xyz = &pa.sheet_nodes;
  v.node_list_index = &h.node_index;
  v.point_list_index = &h.point_index;
  v.corner_nodes = &h.corners;
  v.nlist = npan;
}

}  // namespace

void call_get_slamming(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const ModeShapes& shapes,
                       slamming::SlammingState& slamming, PressureVectors& pv,
                       const EulerState& euler, const MotionsState& motions,
                       const PressureCall& call) {
  const int32_t ndof = run.dims.nmot;
  // The list covers the dry points as well as the nbody wetted-model points, so body_pan must hold
  // at least this many entries.
  const int32_t npan = run.panel_counts.nbody + run.dims.npan_dry;
  const auto& sc = input::solver_input_scalars;
  // The test for a positive NSTEP_OUTPUT comes before the remainder, which would otherwise divide
  // by zero. With NSTEP_OUTPUT = 10, steps 0, 10 and 20 are traced.
  const bool trace = sc.DEBUGLOG && sc.NSTEP_OUTPUT > 0 && call.step % sc.NSTEP_OUTPUT == 0;
  if (trace) geometry::write_debug_log("Enter GET_SLAMMING...");
  slamming::SlamStepOptions o;
  o.ndof = ndof;
  o.msg_unit = run.units.listing;
  // The history level of the call: 3 for the initial state (IT = 1), 4 in the time loop (IT = 2).
  o.L = call.IT + 2;
  o.t = call.time;
  o.TSTEP = inp.TSTEP;
  o.stage = call.stage;
  o.nstage = call.nstages;
  o.step = call.step;
  o.nstep = run.nstep;
  o.GRAV = inp.GRAV;
  o.DENSITY = inp.DENSITY;
  o.SPEEDX = inp.SPEEDX;
  o.UVRSLAM = inp.UVRSLAM;
  o.PRS_SLAM_MAX = inp.PRS_SLAM_MAX;
  o.TSLAMVIEW1 = inp.TSLAMVIEW1;
  o.TSLAMVIEW2 = inp.TSLAMVIEW2;
  o.SLAMPULS = inp.SLAMPULS;
  o.MODE = inp.MODE;
  o.REL_V_MODEL = inp.REL_V_MODEL;
  o.DEBUGLOG = sc.DEBUGLOG;
  o.position_log_unit = run.interpreted.slam_pos_unit;
  o.nsheet = run.nsheet;
  o.REFSPEEDX = inp.REFSPEEDX;
  o.REFSPEEDY = inp.REFSPEEDY;
  o.FILE_SLAM = std::string(rt::trim_right(inp.FILE_SLAM));
  o.FILE_SSG = std::string(rt::trim_right(inp.FILE_SSG));
  o.FILE_DRYGEO = std::string(rt::trim_right(inp.FILE_DRYGEO));

  rt::FArray<float, 1> x0(rt::Bounds{0, 4}), y0(rt::Bounds{0, 4});
  const BodyPose pose = motions.pose();
  for (int32_t l = 0; l <= 4; ++l) {
    x0(l) = pose.x0ssg[size_t(l)];
    y0(l) = pose.y0ssg[size_t(l)];
  }
  slamming::SlamStepMotion m;
  m.disp = &motions.SDIS;
  m.vel = &motions.SVEL;  // as the pressure step takes them
  m.acc = &motions.body_acc_hist;
  m.shapes = &shapes;
  m.x0 = &x0;
  m.y0 = &y0;
  m.rot = euler.m.rot_body_to_earth;
  m.rot_rate = euler.m.euler_rate_matrix;
  m.wave = &run.iwave_rec;
  // Kept in a named local because m takes raw pointers through it, which are read during the call
  // below.
  const WaveComponents w = run_components(inp, run);
  m.NOMEGA = w.count;
  m.we = w.omega.data();
  m.omega = w.omega.data();
  m.beta = w.beta.data();
  m.amp = w.amplitude.data();
  m.phase = w.phase.data();
  m.wavenum = w.k.data();
  m.perturbation = slamming.step.level_field;
  SlamHullList hull;
  hull_panels(pa, npan, hull);
  slamming::GET_SLAMMING(o, m, pa, hull.view, pv.panel_slam_pressure, pv.panel_slam_modal,
                         slamming);
  if (trace) geometry::write_debug_log("Exit GET_SLAMMING...");
}

}  // namespace tavik::solve
