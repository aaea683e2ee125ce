#include "solve/pressures/pressures.hpp"

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/debug_log.hpp"
#include "geometry/panel_arrays.hpp"
#include "geometry/panel_mode_sums.hpp"
#include "input/input_checks.hpp"
#include "platform/threads.hpp"
#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/body/panel_motion.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/pressures/body_kinematics.hpp"
#include "solve/pressures/geometry_pressures.hpp"
#include "solve/pressures/pressure_scratch.hpp"
#include "solve/pressures/slamming_call.hpp"
#include "solve/state/interpreted_input.hpp"
#include "solve/state/output_units.hpp"
#include "solve/state/travelling_frame.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {
namespace {
struct PointTerm;
}  // namespace

struct PressureStepBuffers::Kept {
  std::vector<float> motion;
  std::vector<PointTerm> terms;
  std::vector<float> partial;
};

namespace {

namespace pc = geometry::pressure_component;
using input::solver_input_scalars;

bool debug_step(int32_t step) {
  const int32_t n = solver_input_scalars.NSTEP_OUTPUT;
  return n > 0 && step % n == 0;
}
bool debug_lines(int32_t step) {
  return solver_input_scalars.DEBUGLOG && debug_step(step);
}

void trace(int32_t step, const char* text) {
  if (debug_lines(step)) geometry::write_debug_log(text);
}

// Column c of the call's motion: level `level` of history h.
std::span<const float> history_level(PressureVectors& pv, const FA<float, 2>& h, int32_t level,
                                     int32_t ndof, int32_t c) {
  FA<float, 2>& m = pv.motion_now;
  for (int32_t k = 1; k <= ndof; ++k) m(k, c) = h(level, k);
  return {&m(1, c), static_cast<size_t>(ndof)};
}

void zero(FA<float, 1>& v) {
  v.fill(0.0f);
}

template <class T>
std::span<T> all(FA<T, 1>& a) {
  return {a.data(), a.size()};
}

// The slamming switch: FILE_SLAM "0" keeps the slamming arrays at zero;
// anything else needs a nonlinear run (ILIN = 3), writes the dump for a
// "Dump..." name and runs the slamming model unless it is "DumpNoCalc".
void slamming_switch(const input::TavikInp& inp, const RunState& run, PressureModels models,
                     const EulerState& euler, const PressureCall& call) {
  PressureVectors& pv = models.pressures.vectors;
  const std::string_view slam = rt::trim_right(inp.FILE_SLAM);
  if (slam == "0") {
    trace(call.step, "Set slamming pressures to zero...");
    pv.panel_slam_pressure.fill(0.0f);
    pv.panel_slam_modal.fill(0.0f);
    return;
  }
  if (inp.ILIN != 3) {
    if (!rt::write_list(geometry::debug_log_unit, "ERROR: Error detected in PRESSURES.",
                        "ilin should be 3 if you want slamming. ", "ilin = ", inp.ILIN)
             .ok())
      geometry::debug_log_write_failed();
    (void)rt::write_list(run.units.listing,
                         "ERROR: Error detected in PRESSURES: ilin should be 3 if you want "
                         "slamming. ilin = ",
                         inp.ILIN);
    support::error_stop();
  }
  if (slam.substr(0, 4) == "Dump")
    write_slamming_dump(inp, run, *models.panels, models.motions, call,
                        run.interpreted.slam_dump_unit);
  if (slam == "DumpNoCalc") {
    pv.panel_slam_pressure.fill(0.0f);
    pv.panel_slam_modal.fill(0.0f);
    return;
  }
  call_get_slamming(inp, run, *models.panels, models.body.mode_shapes, models.slamming, pv, euler,
                    models.motions, call);
}

// Height of every body point in earth axes and the earth-fixed point where
// the incident wave is evaluated: the point moved by the modes of the
// current level (linear transfer of the panel motion) and carried along the
// travelling frame's track, or, on the body-exact run (body_exact), the
// point where move_panel_points put it with the full rotation. With
// moving_points, also the velocity of every point from the body-axis mode
// velocities through the transfer.
// The serial work of a point and mode [ns], as measured on the Wigley step.
constexpr double point_position_ns = 3.0;

// What point_positions reads and writes, as plain arrays.
struct PointPositions {
  const float* dis;  // the modes' displacements of the level
  const float* vel;  // and velocities (zero without moving points)
  size_t nd;
  const float* D0;  // the transfer of position g, mode k at D0[dmode (k - 1) + dpos (g - 1)]
  int64_t P, dpos, dmode;
  const int32_t* slot;
  const float* xct;
  const float* pos;  // the placed points of a body-exact run, else null
  float* wp;
  float* up;
  bool moving_points;
  TravellingFrame frame;  // the track of the level

  // The points first..last, each by itself.
  void points(int32_t first, int32_t last) const {
    for (int32_t i = first; i <= last; ++i) {
      const size_t e = 3 * static_cast<size_t>(i - 1);
      const int32_t g = slot[i - 1];
      // The three coordinates side by side, each summed over the modes in turn.
      float x[3] = {xct[e], xct[e + 1], xct[e + 2]}, v[3] = {0, 0, 0};
      if (g >= 1 && g <= P) {
        const float* const Dg = D0 + (g - 1) * dpos;
        for (size_t k = 0; k < nd; ++k) {
          const float* const t = Dg + static_cast<int64_t>(k) * dmode;
          x[0] += t[0] * dis[k], x[1] += t[1] * dis[k], x[2] += t[2] * dis[k];
          if (moving_points) v[0] += t[0] * vel[k], v[1] += t[1] * vel[k], v[2] += t[2] * vel[k];
        }
      }
      frame.to_earth(x);
      for (int d = 0; d < 3; ++d) {
        wp[e + d] = pos != nullptr ? pos[e + d] : x[d];
        up[e + d] = v[d];
      }
    }
  }
};

PointPositions point_position_arrays(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                                     PressuresState& ps, const BodyState& body,
                                     const MotionsState& motions, int32_t ndof, int32_t level,
                                     bool moving_points, bool body_exact) {
  PressureVectors& pv = ps.vectors;
  const FA<float, 3>& D = body.panel_motion.DXCT;
  const int64_t P = D.allocated() ? D.extent(3) : 0;
  // The modes' displacements and velocities of the level.
  std::vector<float>& motion = pressure_thread_scratch(ps, run).step.kept().motion;
  const size_t nd = static_cast<size_t>(std::max(ndof, 0));
  motion.resize(2 * nd);
  for (size_t k = 0; k < nd; ++k)
    motion[k] = motions.SDIS(level, static_cast<int32_t>(k + 1)),
    motion[nd + k] =
        moving_points ? motions.body_vel_hist(level, static_cast<int32_t>(k + 1)) : 0.0f;
  PointPositions r;
  r.dis = motion.data(), r.vel = motion.data() + nd, r.nd = nd;
  r.D0 = P > 0 ? D.data() : nullptr;
  r.P = P, r.dpos = P > 0 ? D.extent(1) * D.extent(2) : 0, r.dmode = P > 0 ? D.extent(1) : 0;
  r.slot = pa.body_slot.data();
  r.xct = pa.body_xct.data();
  r.pos = body_exact ? body.panel_positions.panel_pos.data() : nullptr;
  r.wp = pv.point_wave_coords.data();
  r.up = pv.point_velocity.data();
  r.moving_points = moving_points;
  r.frame = travelling_frame(motions.pose(), level);
  return r;
}

void point_positions(const RunState& run, const geometry::PANEL_ARRAYS& pa, PressuresState& ps,
                     const BodyState& body, const MotionsState& motions, int32_t ndof, int32_t npan,
                     int32_t level, bool moving_points, bool body_exact, int32_t threads) {
  const PointPositions r =
      point_position_arrays(run, pa, ps, body, motions, ndof, level, moving_points, body_exact);
  // Each point by itself: the points share the threads, where the work
  // pays for waking them.
  const int32_t team =
      threads > 1 && platform::loop_team(npan, point_position_ns * std::max(ndof, 1)) > 1 ? threads
                                                                                          : 1;
  constexpr int32_t chunk = 64;
  const int32_t chunks = (npan + chunk - 1) / chunk;
#pragma omp parallel for num_threads(team) schedule(static)
  for (int32_t c = 0; c < chunks; ++c) r.points(1 + c * chunk, std::min(npan, (c + 1) * chunk));
}

// The inputs and outputs of the points' pressures of a call.
struct PointPressureCall {
  geometry::PanelPressureInputs in;
  geometry::PanelPressureOutputs out;
  geometry::PressureDetail detail;
};

// The points' pressures of the call; point_height is left to the caller.
void point_pressure_call(const input::TavikInp& inp, const RunState& run,
                         const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                         PressuresState& ps, const MotionsState& motions,
                         const OFFBODY_ARRAYS& offbody, const PressureCall& call, int32_t ndof,
                         int32_t npan, int32_t nwet, int32_t level, PointPressureCall& pp) {
  PressureVectors& pv = ps.vectors;
  geometry::PanelPressureInputs& in = pp.in;
  in.ndof = ndof;
  in.npan = npan;
  in.nwet = nwet;
  in.isym = run.dims.isym;
  in.IBERNOULLI = inp.IBERNOULLI;
  in.threads = run.omp_threads;
  in.pa = &pa;
  in.PLA = &bvp_state.PLA, in.PLB = &bvp_state.PLB, in.PLC = &bvp_state.PLC;
  in.potloc1 = &bvp_state.potloc1, in.potloc2 = &bvp_state.potloc2;
  in.v1loc = &bvp_state.local_flow_vel, in.v2loc = &bvp_state.local_flow_disp;
  in.steady_vel_x = &bvp_state.fs_term_1, in.steady_vel_y = &bvp_state.fs_term_2;
  in.base_vel_x = &bvp_state.baseflow_vel1, in.base_vel_y = &bvp_state.baseflow_vel2,
  in.base_vel_z = &bvp_state.baseflow_vel3;
  in.acc = history_level(pv, motions.body_acc_hist, level, ndof, 1);
  in.vel = history_level(pv, motions.SVEL, level, ndof, 2);
  in.disp = history_level(pv, motions.SDIS, level, ndof, 3);
  in.point_z = all(pv.point_height);
  // The points move with the body in a run on the displaced body; the
  // quadratic pressure then takes their own velocity out of the flow's.
  if (inp.ILIN != 0 && inp.IBERNOULLI == 1) {
    const FA<float, 2>& u = pv.point_velocity;
    in.point_velocity = {u.data(), 3 * static_cast<size_t>(npan)};
  }
  // The dry points that the wetted-geometry tables wetted carry their
  // wetted part's flow in component 8.
  if (inp.ILIN != 0 && inp.GEOPRESS)
    in.dry_point_marks = {offbody.dry_vec_a.data(), offbody.dry_vec_a.size()};
  in.slamming = geometry::slamming_computed(inp.FILE_SLAM);
  in.slam_pressure = all(pv.panel_slam_pressure);
  in.slam_modal = &pv.panel_slam_modal;
  in.wet_dry_rules = inp.ILIN != 0;
  in.DRY_PRESS = inp.DRY_PRESS;
  in.wet_marker = all(pv.panel_wet_flag);
  if (inp.ILIN == 3 && inp.INCLUDE_GREENWATER) in.greenwater = all(ps.point_greenwater_pressure);
  geometry::PanelPressureOutputs& out = pp.out;
  out.components = &ps.pressure_components;
  out.panel_total_pressure = all(ps.panel_total_pressure);
  out.panel_fluid_velocity = &ps.panel_fluid_velocity;
  out.hydrostatic = all(ps.point_hydrostatic_pressure);
  out.froude_krylov = all(ps.point_froude_krylov_pressure);
  // The detail lines of the selected points: once a step (its last stage),
  // at the output steps inside the window TDPRS1 <= t < TDPRS2.
  geometry::PressureDetail& detail = pp.detail;
  const PressurePointDetail& points = ps.points;
  const int32_t unit = run.output_units.pressure_detail;
  if (unit != 0 && !points.panel.empty() && inp.TDPRS1 <= call.time && call.time < inp.TDPRS2 &&
      debug_step(call.step) && call.stage == call.nstages) {
    detail.unit = unit, detail.time = call.time, detail.GRAV = inp.GRAV;
    detail.scale = inp.DENSITY * inp.ALENGTH;  // pressures in Pa
    detail.panel = points.panel, detail.x = points.x, detail.y = points.y, detail.z = points.z;
    in.detail = &detail;
  }
}

void stop_on_failed_detail(const RunState& run, const rt::IoStatus& written) {
  if (!written.ok())
    support::stop_write_failure(run.units.listing, "PRESSURES", run.output_units.pressure_detail,
                                written);
}

void pressure_components_of_step(const input::TavikInp& inp, const RunState& run,
                                 const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                                 PressuresState& ps, const MotionsState& motions,
                                 const OFFBODY_ARRAYS& offbody, const PressureCall& call,
                                 int32_t ndof, int32_t npan, int32_t nwet, int32_t level) {
  FA<float, 1>& z = ps.vectors.point_height;
  for (int32_t i = 1; i <= npan; ++i) z(i) = ps.vectors.point_wave_coords(3, i);
  PointPressureCall pp;
  point_pressure_call(inp, run, pa, bvp_state, ps, motions, offbody, call, ndof, npan, nwet, level,
                      pp);
  stop_on_failed_detail(run, geometry::panel_mode_sums_pressures(pp.in, pp.out));
}

// The added mass over the wetted points of the panel totals `pressure`
// (nonlinear runs).
void added_mass_of_wet_points(const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                              const OFFBODY_ARRAYS& offbody, const PressureVectors& pv,
                              const input::TavikInp& inp, int32_t ndof, int32_t nwet, int32_t npan,
                              int32_t isym, const float* pressure, FA<float, 2>& added_mass) {
  geometry::PanelModeSumInputs in;
  in.ndof = ndof;
  in.list_length = npan;
  in.nbody = nwet;
  in.npan_dry = npan - nwet;
  in.isym = isym;
  in.pa = &pa;
  in.hull_modes = &bvp_state.PLA;
  in.slam_modes = &pv.panel_slam_modal;
  in.dry_modes = &offbody.mode_panel_matrix;
  in.pressure = pressure;
  in.GEOPRESS = inp.GEOPRESS;
  in.FILE_SLAM = inp.FILE_SLAM;
  in.DRY_PRESS = inp.DRY_PRESS;
  geometry::PanelModeSums out;
  for (auto* m : {&out.C, &out.B, &out.G, &out.M}) m->allocate(ndof, ndof);
  geometry::panel_mode_sums(in, out);
  added_mass = out.M;
}

// A body point's share of the pressure vectors: its pressure in each vector
// times its area, and its generalised normal.
struct PointTerm {
  float p_area[12];
  const float* n;
  bool hull;  // a hull point adds to all twelve vectors, a dry one to the first six
};

}  // namespace

PressureStepBuffers::PressureStepBuffers() : kept_(std::make_unique<Kept>()) {}
PressureStepBuffers::~PressureStepBuffers() = default;

namespace {

// The serial work of a point term and mode [ns], as measured on the Wigley step.
constexpr double pressure_term_ns = 5.0;

// sums(k, v) = the sum over the terms, in their order, of p_area[v] n[k]
// (vector v at v * nd), a vector's sums held in registers over the terms.
void sum_point_terms(const PointTerm* terms, int32_t count, size_t nd, float* __restrict sums) {
  constexpr size_t most = 64;
  for (int v = 0; v < 12; ++v) {
    float* const out = sums + static_cast<size_t>(v) * nd;
    for (size_t k0 = 0; k0 < nd; k0 += most) {
      const size_t kn = std::min(most, nd - k0);
      float acc[most];
      for (size_t k = 0; k < kn; ++k) acc[k] = 0.0f;
      for (int32_t t = 0; t < count; ++t) {
        const PointTerm& term = terms[t];
        if (v >= 6 && !term.hull) continue;
        const float pa = term.p_area[v];
        const float* const n = term.n + k0;
        for (size_t k = 0; k < kn; ++k) acc[k] += pa * n[k];
      }
      for (size_t k = 0; k < kn; ++k) out[k0 + k] = acc[k];
    }
  }
}

typedef float lanes __attribute__((vector_size(16)));

// sum_point_terms for six modes: four vectors side by side in the lanes, a
// mode in each of six accumulators (each element still takes the terms in
// their order). The hull terms come first; the dry ones add to vectors 0 to
// 5 only.
void sum_point_terms_6(const PointTerm* terms, int32_t count, float* __restrict sums) {
  int32_t hull = 0;
  while (hull < count && terms[hull].hull) ++hull;
  for (int32_t t = hull; t < count; ++t)
    if (terms[t].hull) return sum_point_terms(terms, count, 6, sums);
  const auto load = [](const float* p) {
    lanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
  };
  // Vectors 0 to 7 over the hull terms (the dry terms' vectors 4 and 5 after
  // them, apart), then 8 to 11.
  lanes a[6], b[6];
  for (int k = 0; k < 6; ++k) a[k] = b[k] = lanes{0, 0, 0, 0};
  for (int32_t t = 0; t < hull; ++t) {
    const lanes pa = load(terms[t].p_area), pb = load(terms[t].p_area + 4);
    const float* const n = terms[t].n;
    for (int k = 0; k < 6; ++k) a[k] += pa * n[k], b[k] += pb * n[k];
  }
  float v45[6][2];
  for (int k = 0; k < 6; ++k) v45[k][0] = b[k][0], v45[k][1] = b[k][1];
  for (int32_t t = hull; t < count; ++t) {
    const lanes pa = load(terms[t].p_area);
    const float* const n = terms[t].n;
    for (int k = 0; k < 6; ++k) {
      a[k] += pa * n[k];
      v45[k][0] += terms[t].p_area[4] * n[k];
      v45[k][1] += terms[t].p_area[5] * n[k];
    }
  }
  for (int k = 0; k < 6; ++k) {
    for (int v = 0; v < 4; ++v) sums[v * 6 + k] = a[k][v];
    sums[4 * 6 + k] = v45[k][0], sums[5 * 6 + k] = v45[k][1];
    sums[6 * 6 + k] = b[k][2], sums[7 * 6 + k] = b[k][3];
  }
  for (int k = 0; k < 6; ++k) a[k] = lanes{0, 0, 0, 0};
  for (int32_t t = 0; t < hull; ++t) {
    const lanes pc8 = load(terms[t].p_area + 8);
    const float* const n = terms[t].n;
    for (int k = 0; k < 6; ++k) a[k] += pc8 * n[k];
  }
  for (int k = 0; k < 6; ++k)
    for (int v = 0; v < 4; ++v) sums[(8 + v) * 6 + k] = a[k][v];
}

// v += p * n(:, i) * area for the first ndof modes.
void add_point(FA<float, 1>& v, float p, const geometry::PANEL_ARRAYS& pa, int32_t i, float area,
               int32_t ndof) {
  const float pa_ = p * area;
  for (int32_t k = 1; k <= ndof; ++k) v(k) += pa_ * pa.body_nvec(k, i);
}

constexpr int hull_vectors = 12;

// The points in the order of their sums: the hull (a mirrored run takes
// each point of the half and its image in turn), then, in a nonlinear run,
// the dry points (which carry the first six vectors only). Blocks of
// `block` terms in that order are summed apart, a block by one thread, and
// the blocks' sums are added in block order: the vectors do not depend on
// the number of threads.
struct PointTerms {
  static constexpr int32_t block = 64;
  const geometry::PANEL_ARRAYS& pa;
  const PressuresState& ps;
  PointTerm* all;
  int32_t count, blocks, hull_count;
  int32_t nwet, M;
  bool mirrored, cross, asym_memory;
  const float* c5[9];  // the components' pressures of point 1 (point i at (i - 1) cp further)
  int64_t cp;

  // kept: the terms' storage, kept from call to call.
  PointTerms(const input::TavikInp& inp, const geometry::PANEL_ARRAYS& pa, const PressuresState& ps,
             const PressureCall& call, int32_t nwet_, int32_t npan, int32_t isym,
             std::vector<PointTerm>& terms_kept)
      : pa(pa),
        ps(ps),
        nwet(nwet_),
        M(call.M),
        mirrored(isym == 1),
        cross(inp.IBERNOULLI == 1),
        asym_memory(isym == 1) {
    hull_count = mirrored ? 2 * (nwet / 2) : nwet;
    count = hull_count + (inp.ILIN == 3 ? std::max(npan - nwet, 0) : 0);
    blocks = (count + block - 1) / block;
    terms_kept.resize(static_cast<size_t>(count));
    all = terms_kept.data();
    const FA<float, 3>& C = ps.pressure_components;
    const int32_t c[9] = {pc::rate_sum,   pc::velocity_sum, pc::cross_term,
                          pc::local_acc,  pc::local_vel,    pc::local_disp,
                          pc::memory_sym, pc::base_flow,    pc::memory_asym};
    for (int k = 0; k < 9; ++k) c5[k] = &C(5, 1, c[k]);
    cp = C.extent(1);
  }

  // Terms first..last - 1 (from 0).
  void fill(int32_t first, int32_t last) const {
    const geometry::PANEL_ARRAYS& pa = this->pa;
    const FA<float, 1>& Q = ps.panel_total_pressure;
    const FA<float, 1>& hs = ps.point_hydrostatic_pressure;
    const FA<float, 1>& fk = ps.point_froude_krylov_pressure;
    // The call's constants as locals: the stores to the terms may not make
    // the loop read them again.
    const float* c5_[9];
    for (int k = 0; k < 9; ++k) c5_[k] = c5[k];
    const float* const* const c5 = c5_;
    const int64_t cp = this->cp;
    const int32_t hull_count = this->hull_count, nwet = this->nwet, M = this->M;
    const bool mirrored = this->mirrored, cross = this->cross, asym_memory = this->asym_memory;
    PointTerm* const all = this->all;
    for (int32_t t = first; t < last; ++t) {
      int32_t i;
      float area;
      const bool hull = t < hull_count;
      if (!hull) {
        i = nwet + 1 + (t - hull_count), area = pa.body_area(i);
      } else if (mirrored) {
        const int32_t h = t / 2 + 1;
        i = t % 2 == 0 ? h : h + M, area = pa.body_area(h);
      } else {
        i = t + 1, area = pa.body_area(i);
      }
      PointTerm& term = all[t];
      const int64_t e = (i - 1) * cp;
      const float p[hull_vectors] = {
          Q(pa.body_pan(i)), hs(i),    fk(i),    c5[0][e], c5[1][e], cross ? c5[2][e] : 0.0f,
          c5[3][e],          c5[4][e], c5[5][e], c5[6][e], c5[7][e], asym_memory ? c5[8][e] : 0.0f};
      for (int v = 0; v < hull_vectors; ++v) term.p_area[v] = p[v] * area;
      term.n = &pa.body_nvec(1, i);
      term.hull = hull;
    }
  }
};

// The stages of a linear run's pressure pass in one region of which every
// thread calls run(): the pieces of the stage's body kinematics, then the
// points in chunks, each chunk clearing its share of the panel stores, its
// points' pressures once every piece of the kinematics is done; once every
// chunk is done, the points' totals to their panels in shares of the panels
// (the threads free take them; the blocks wait for all); then the blocks of
// terms. The threads
// take the pieces, chunks and blocks as they come (a thread that wakes late
// finds them done). No barrier: complete() tells when every block is done.
struct PointStages {
  static constexpr int32_t chunk = 64;
  int32_t pieces = 0, points = 0, blocks = 0;
  std::atomic<int32_t> next_piece{0}, pieces_done{0}, next_chunk{0}, chunks_done{0}, next_block{0};
  std::atomic<int32_t> blocks_done{0}, next_store{0}, stores_done{0};
  // Shares of the panels' stores: each looks at every point (about 1 ns a
  // point), a share stores a quarter of the panels.
  static constexpr int32_t store_shares = 4;

  // Before the region of a call.
  void reset(int32_t pieces_, int32_t points_, int32_t blocks_) {
    pieces = pieces_, points = points_, blocks = blocks_;
    for (auto* c : {&next_piece, &pieces_done, &next_chunk, &chunks_done, &next_block, &blocks_done,
                    &next_store, &stores_done})
      c->store(0, std::memory_order_relaxed);
  }

  template <class Piece, class Inputs, class Pressures, class Clear, class Store, class Block>
  void run(Piece&& piece, Inputs&& inputs, Pressures&& pressures, Clear&& clear, Store&& store,
           Block&& block) {
    for (int32_t k; (k = next_piece.fetch_add(1, std::memory_order_relaxed)) < pieces;) {
      piece(k);
      pieces_done.fetch_add(1, std::memory_order_release);
      platform::notify_waiters();
    }
    const int32_t chunks = (points + chunk - 1) / chunk;
    for (int32_t c; (c = next_chunk.fetch_add(1, std::memory_order_relaxed)) < chunks;) {
      const int32_t first = 1 + c * chunk, last = std::min(points, (c + 1) * chunk);
      clear(c, chunks);
      inputs(first, last);
      // The pieces still being computed are short.
      platform::wait_until([&] { return pieces_done.load(std::memory_order_acquire) >= pieces; });
      pressures(first, last);
      chunks_done.fetch_add(1, std::memory_order_release);
      platform::notify_waiters();
    }
    // The chunks still being computed are short.
    platform::wait_until([&] { return chunks_done.load(std::memory_order_acquire) >= chunks; });
    for (int32_t s; (s = next_store.fetch_add(1, std::memory_order_relaxed)) < store_shares;) {
      store(s, store_shares);
      if (stores_done.fetch_add(1, std::memory_order_acq_rel) + 1 == store_shares)
        platform::notify_waiters();
    }
    platform::wait_until(
        [&] { return stores_done.load(std::memory_order_acquire) >= store_shares; });
    for (int32_t b; (b = next_block.fetch_add(1, std::memory_order_relaxed)) < blocks;) {
      block(b);
      if (blocks_done.fetch_add(1, std::memory_order_acq_rel) + 1 == blocks)
        platform::notify_waiters();
    }
  }
  // Every piece, chunk and block is done and its writes visible to the
  // caller.
  bool complete() const {
    return stores_done.load(std::memory_order_acquire) >= store_shares &&
           blocks_done.load(std::memory_order_acquire) >= blocks;
  }
};

}  // namespace

void wetted_added_mass(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                       const OFFBODY_ARRAYS& offbody, PressuresState& pressures,
                       FA<float, 2>& added_mass) {
  const int32_t ndof = run.dims.nmot, npan = run.dims.npan;
  if (npan < 1) return;
  size_pressure_vectors(pressures.vectors, ndof, npan);
  added_mass_of_wet_points(pa, bvp_state, offbody, pressures.vectors, inp, ndof,
                           run.panel_counts.nbody, npan, run.dims.isym,
                           pressures.pressure_state.data(), added_mass);
}

void size_pressure_vectors(PressureVectors& p, int32_t ndof, int32_t npan) {
  if (p.frla.size() == static_cast<size_t>(ndof) &&
      p.panel_wet_flag.size() == static_cast<size_t>(npan))
    return;
  for (auto* v :
       {&p.memory_flow_sym, &p.memory_flow_asym, &p.bsflow, &p.fcpltm, &p.phit, &p.pvel, &p.slam,
        &p.pla_slam, &p.totslam, &p.totgeoprs, &p.geoadms, &p.frla, &p.rate_force, &p.mterm_rate})
    v->allocate(ndof);
  p.panel_wet_flag.allocate(npan);
  p.panel_wet_depth.allocate(npan);
  p.panel_slam_pressure.allocate(npan);
  p.panel_slam_modal.allocate(ndof, npan);
  p.point_wave_coords.allocate(3, npan);
  p.point_height.allocate(npan);
  p.point_velocity.allocate(3, npan);
  p.motion_now.allocate(ndof, 3);
}

void debug_force_line(std::string_view label, float time_over_sqrt_g, std::span<const float> vector,
                      float rho_g) {
  std::vector<float> values;
  values.reserve(vector.size() + 1);
  values.push_back(time_over_sqrt_g);
  for (float v : vector) values.push_back(v * rho_g);
  if (!rt::write_fmt(geometry::debug_log_unit, "(A8,100E14.7:/(100E14.7))", rt::fixed(label, 8),
                     std::span<const float>(values))
           .ok())
    geometry::debug_log_write_failed();
}

void WETTED_PANELS(const input::TavikInp& inp, const RunState& run,
                   const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                   const OFFBODY_ARRAYS& offbody, PressureVectors& pv, int32_t IT, float time) {
  const int32_t npan = run.dims.npan;
  const bool calm = waves::iwave_calm(run.iwave_rec);
  // A forced oscillation (MODE > 0) runs in calm water: its components are
  // the motion's law, not a wave.
  const bool forced = inp.MODE > 0;
  const WaveComponents w = run_components(inp, run);
  const FA<int32_t, 1>& fs_index = offbody.panel_int_a;
  for (int32_t i = 1; i <= npan; ++i) {
    const float x = pv.point_wave_coords(1, i), y = pv.point_wave_coords(2, i),
                z = pv.point_wave_coords(3, i);
    float eta = 0.0f;
    const int32_t row = pa.body_slot(i);
    if (forced)
      eta = 0.0f;
    else if (calm)
      INCETAS(0, x, y, time, w, eta);
    else if (row >= 1 && static_cast<size_t>(row) <= run.iwave_rec.pan_eta.size())
      eta = run.iwave_rec.pan_eta(row);
    if (inp.WET_PAN == 1 && static_cast<size_t>(i) <= fs_index.size()) {
      const int32_t f = fs_index(i);
      const int64_t L = IT;  // three-level history index of the step
      if (f >= 1 && f <= bvp_state.hist_of(0).fs_wave.extent(2)) {
        const float sym =
            bvp_state.hist_of(0).fs_wave(bvp_state.hist_of(0).fs_wave.lbound(1) + L, f);
        float anti = 0.0f;
        if (run.dims.isym == 1 && f <= bvp_state.hist_of(1).fs_wave.extent(2))
          anti = bvp_state.hist_of(1).fs_wave(bvp_state.hist_of(1).fs_wave.lbound(1) + L, f);
        eta += run.dims.isym != 1 ? sym : (pa.body_xct(2, i) > 0.0f ? sym + anti : sym - anti);
      }
    }
    if (eta > z)
      pv.panel_wet_flag(i) = 0, pv.panel_wet_depth(i) = eta - z;
    else
      pv.panel_wet_flag(i) = 1, pv.panel_wet_depth(i) = eta;
  }
}

namespace {

// The incident-wave kinematics of INCIDENT_AT_POINTS at the points of a
// range, each point by itself.
struct IncidentAtPoints {
  const input::TavikInp& inp;
  const RunState& run;
  const geometry::PANEL_ARRAYS& pa;
  PressuresState& ps;
  const FA<float, 1>& dry_marks;  // 1 = a dry point the wetted-geometry tables did not wet
  float time;
  int32_t nwet, last;  // the points taken: 1..last
  bool calm;
  WaveComponents w;
  float psi;  // heading of the level

  IncidentAtPoints(const input::TavikInp& inp_, const RunState& run_,
                   const geometry::PANEL_ARRAYS& pa_, PressuresState& ps_,
                   const MotionsState& motions, const FA<float, 1>& dry_marks_, int32_t IT,
                   float time_)
      : inp(inp_),
        run(run_),
        pa(pa_),
        ps(ps_),
        dry_marks(dry_marks_),
        time(time_),
        nwet(run_.panel_counts.nbody),
        last(inp_.ILIN == 0 ? nwet : run.dims.npan),
        calm(waves::iwave_calm(run_.iwave_rec)),
        w(run_components(inp_, run_)),
        psi(motions.SDIS(IT + 2, 6)) {}

  void points(int32_t first, int32_t to) const {
    const geometry::PANEL_ARRAYS& pa = this->pa;
    const PressureVectors& pv = ps.vectors;
    FA<float, 3>& C = ps.pressure_components;
    const IWAVE_REC& rec = run.iwave_rec;
    // The call's constants as locals: the stores to the components may not
    // make the loop read them again.
    const bool nonlinear = inp.ILIN != 0, from_components = calm;
    // The quadratic pressure of a nonlinear wave takes the wave's Bernoulli
    // constant into its potential rate, so that it vanishes on the wave's
    // surface.
    const float bernoulli =
        inp.IBERNOULLI == 1 && !calm ? waves::iwave_bernoulli_constant(rec) : 0.0f;
    const int32_t wet = nwet;
    const float t = time, heading = psi;
    const WaveComponents waves = w;
    for (int32_t i = first, end = std::min(to, last); i <= end; ++i) {
      if (nonlinear && i > wet) {
        if (inp.GEOPRESS && static_cast<size_t>(i - nwet) <= dry_marks.size() &&
            dry_marks(i - nwet) != 0.0f)
          continue;
        if (inp.INCLUDE_GREENWATER && pa.body_nvec(3, i) < -0.9f) continue;
      }
      float phi_t = 0.0f, q[3] = {0, 0, 0};
      if (from_components) {
        const float p[3] = {pv.point_wave_coords(1, i), pv.point_wave_coords(2, i),
                            pv.point_wave_coords(3, i)};
        INCKINPT(p, t, phi_t, q, waves);
        if (nonlinear) ROTXY(q, heading);
      } else {
        const int32_t row = pa.body_slot(i);
        if (row >= 1 && static_cast<size_t>(row) <= rec.row_dphidt.size()) {
          phi_t = rec.row_dphidt(row) - bernoulli;
          for (int d = 1; d <= 3; ++d) q[d - 1] = rec.row_vel(d, row);
        }
      }
      for (int d = 1; d <= 3; ++d) C(d, i, pc::incident) = q[d - 1];
      C(4, i, pc::incident) = phi_t;
    }
  }
};

}  // namespace

void INCIDENT_AT_POINTS(const input::TavikInp& inp, const RunState& run,
                        const geometry::PANEL_ARRAYS& pa, PressuresState& pressures,
                        const MotionsState& motions, const OFFBODY_ARRAYS& offbody, int32_t IT,
                        float time) {
  if (inp.MODE >= 1) return;
  const IncidentAtPoints incident(inp, run, pa, pressures, motions, offbody.dry_vec_a, IT, time);
  incident.points(1, incident.last);
}

void OSCILLATION_FORCE(const input::TavikInp& inp, const SOLVER_DIMS& dims,
                       const geometry::PANEL_ARRAYS& pa, PressuresState& pressures, int32_t M) {
  const FA<float, 3>& C = pressures.pressure_components;
  FA<float, 1>& F = pressures.vectors.FM_OSC;
  F.fill(0.0f);
  const int32_t ndof = dims.nmot, nwet = dims.npan - dims.npan_dry;
  const FA<float, 1>& Q = pressures.panel_total_pressure;
  auto term = [&](int32_t i) {
    float t = 0.0f, v[3] = {0, 0, 0}, sq = 0.0f;
    for (int32_t c = 1; c <= 5; ++c) {
      t += C(4, i, c);
      for (int d = 0; d < 3; ++d) v[d] += C(d + 1, i, c);
      sq += C(1, i, c) * C(1, i, c) + C(2, i, c) * C(2, i, c) + C(3, i, c) * C(3, i, c);
    }
    switch (inp.IBERNOULLI) {
      case 0:
        return t + v[0] * C(1, i, pc::base_flow) + v[1] * C(2, i, pc::base_flow) +
               v[2] * C(3, i, pc::base_flow);
      case 1:
        return t + 0.5f * sq;
      case 2:
        return t;
      default:
        return 0.0f;
    }
  };
  auto add = [&](int32_t i, float area) {
    if (inp.ILIN == 3 && Q(pa.body_pan(i)) < 1e-7f) return;
    const float f = term(i), x = pa.body_xct(1, i);
    for (int32_t k = 1; k <= ndof; ++k) {
      float n = pa.body_nvec(k, i);
      if (k == 5) n = -pa.body_nvec(3, i) * x;
      if (k == 6) n = pa.body_nvec(2, i) * x;
      F(k) -= area * f * n;
    }
  };
  if (dims.isym != 1) {
    for (int32_t i = 1; i <= nwet; ++i) add(i, pa.body_area(i));
  } else {
    for (int32_t i = 1; i <= nwet / 2; ++i) {
      add(i, pa.body_area(i));
      add(i + M, pa.body_area(i));
    }
  }
}

void write_slamming_dump(const input::TavikInp& inp, const RunState& run,
                         const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                         const PressureCall& call, int32_t unit) {
  const int32_t nwet = run.panel_counts.nbody, ndry = run.dims.npan_dry;
  const int32_t ndof = run.dims.nmot;
  const int32_t nnodes = static_cast<int32_t>(pa.sheet_nodes.size() / 3);
  const int32_t ngeo = static_cast<int32_t>(pa.xct.size() / 3);
  const int32_t nquad = static_cast<int32_t>(pa.pan_nodes.size() / 4);
  std::vector<std::byte> r;
  r.reserve(4096);
  auto put = [&](const void* p, size_t n) {
    const size_t at = r.size();
    r.resize(at + n);
    std::memcpy(r.data() + at, p, n);
  };
  auto put_i = [&](int32_t v) { put(&v, 4); };
  auto put_f = [&](float v) { put(&v, 4); };
  auto emit = [&] {
    if (!rt::write_binary_record(unit, r).ok()) {
      (void)rt::write_list(run.units.listing,
                           "ERROR: Error detected in PRESSURES: the slamming dump cannot be "
                           "written, unit ",
                           unit);
      support::error_stop();
    }
    r.clear();
  };
  const int32_t npts = nwet + ndry;
  if (call.IT == 1) {
    for (int32_t v : {nwet, ndry, ngeo, nnodes, nquad}) put_i(v);
    emit();
  }
  put_i(call.IT + 2);
  put(pa.sheet_nodes.data(), 4 * static_cast<size_t>(3) * static_cast<size_t>(nnodes));
  emit();
  for (int32_t i = 1; i <= npts; ++i) put_i(pa.body_pan(i));
  emit();
  for (int32_t i = 1; i <= npts; ++i) put_i(pa.body_slot(i));
  emit();
  put(pa.pan_nodes.data(), 4 * static_cast<size_t>(4) * static_cast<size_t>(nquad));
  emit();
  put(pa.xct.data(), 4 * static_cast<size_t>(3) * static_cast<size_t>(ngeo));
  emit();
  for (int32_t g = 1; g <= ngeo; ++g) put_f(pa.panel_moments(1, g));
  emit();
  // The generalised normals as one contiguous (ndof, ngeo) block.
  for (int32_t g = 1; g <= ngeo; ++g)
    for (int32_t k = 1; k <= ndof; ++k) put_f(pa.mode_normal(k, g));
  emit();
  put_f(call.time);
  put_i(inp.NOMEGA);
  put_i(call.step);
  const WaveComponents w = run_components(inp, run);
  for (std::span<const float> a : {w.omega, w.k, w.amplitude, w.phase, w.beta})
    for (int32_t i = 0; i < inp.NOMEGA; ++i)
      put_f(static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)] : 0.0f);
  for (const FA<float, 2>* h : {&motions.SDIS, &motions.SVEL, &motions.SACC})
    for (int32_t k = 1; k <= ndof; ++k)
      for (int32_t L = 0; L <= 4; ++L) put_f((*h)(L, k));
  const std::string blank = rt::fixed("0", 200);
  for (const std::string* t : {&inp.FILE_SLAM, &blank, &blank}) put(rt::fixed(*t, 200).data(), 200);
  put_f(inp.TSTEP);
  put_i(call.stage);
  put_i(call.nstages);
  put(motions.pose().EUL.data(), 36);
  put_f(inp.GRAV);
  put_f(inp.DENSITY);
  emit();
}

void greenwater_substeps(float TSTEP, const DeckFlowSteps& flow, int32_t listing) {
  float dt = TSTEP;
  int32_t n = 1;
  const float smallest = TSTEP * smallest_greenwater_substep;
  for (;;) {
    flow.restart();
    int32_t k = 1;
    float dtmax = flow.advance(dt);
    while (dt <= dtmax) {
      flow.accept(dt);
      if (++k > n) return;
      dtmax = flow.advance(dt);
    }
    dt *= 0.5f;
    n = 2 * (n - k + 1);
    if (dt < smallest) {
      (void)rt::write_list(
          listing,
          "ERROR: Error detected in PRESSURES: the green-water flow on deck needs a "
          "sub-step below TSTEP * 2**-20; dt = ",
          dt);
      support::error_stop();
    }
  }
}

// One call of the pressure step in its three parts: the set-up (every check
// that can stop the run included), the parallel work (a linear run's one
// region, or a nonlinear run's block sums), and the sums, records and debug
// lines after it.
// The hull's pressure of the potential's rate alone, the rate at points
// fixed to the hull (the hull flows' rate terms with the convection by the
// frame's steady velocity added back), integrated over the generalised
// normals (rate) and over the m-terms (mrate) of the wetted hull. Under way
// the power of the oscillating hull's rate pressure and the stream's work
// through the m-terms are what the energy radiated from the hull is made of;
// neither is a part of the force vectors, whose rate term is taken in the
// earth frame. A linear run's hull points only.
void hull_rate_integrals(const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                         const FA<float, 3>& C, int32_t ndof, int32_t nwet, int32_t isym,
                         FA<float, 1>& rate, FA<float, 1>& mrate) {
  rate.fill(0.0f);
  mrate.fill(0.0f);
  const int32_t half = nwet / 2;
  const int32_t flows[5] = {pc::local_acc, pc::local_vel, pc::local_disp, pc::memory_sym,
                            pc::memory_asym};
  for (int32_t i = 1; i <= nwet; ++i) {
    const bool mirror = isym == 1 && i > half;
    const int32_t h = mirror ? i - half : i, g = pa.body_slot(h);
    const float ys = mirror ? -1.0f : 1.0f;
    const float fx = bvp_state.fs_term_1(g), fy = ys * bvp_state.fs_term_2(g);
    float phi_t = 0.0f;
    for (int32_t c : flows) phi_t += C(4, i, c) + fx * C(1, i, c) + fy * C(2, i, c);
    const float a = pa.body_area(h);
    for (int32_t k = 1; k <= ndof; ++k) {
      const float turn = mirror && !pa.mode_sym(k) ? -1.0f : 1.0f;
      rate(k) -= phi_t * a * pa.body_nvec(k, i);
      mrate(k) -= phi_t * a * turn * bvp_state.mterm(k, g);
    }
  }
}

struct PressureStepParts {
  const input::TavikInp* inp = nullptr;
  const RunState* run = nullptr;
  const geometry::PANEL_ARRAYS* pa = nullptr;
  const bvp::BvpState* bvp = nullptr;
  PressuresState* ps = nullptr;
  PressureCall call;
  int32_t ndof = 0, npan = 0, nwet = 0, isym = 0, level = 0;
  float rho_g = 0.0f, t_scale = 0.0f;
  bool linear = false;
  // The kinematics of a linear stage, run in its region (count 0: none),
  // and when a part's solution, which they read, is complete.
  KinematicsPieces kinematics;
  StoredSolution stored;
  float* vectors[hull_vectors] = {};
  size_t nd = 0, width = 0;
  std::optional<PointTerms> terms;
  float* block_sums = nullptr;
  // The linear region's inputs and stages.
  PointPressureCall pp;
  std::optional<geometry::PanelPressureSteps> steps;
  PointPositions positions{};
  std::optional<IncidentAtPoints> incident;
  int32_t team = 1;
  PointStages stages;

  // False when no pressure acts (no body points): the call is done.
  bool set_up(const input::TavikInp& inp_, const RunState& run_, const bvp::BvpState& bvp_state_,
              PressureModels models, const PressureCall& call_, const KinematicsPieces* kinematics_,
              StoredSolution stored_);
  // Block b's terms, summed apart by one thread.
  void sum_block(int32_t b) const {
    const int32_t first = b * PointTerms::block,
                  last = std::min(terms->count, (b + 1) * PointTerms::block);
    terms->fill(first, last);
    float* const sums = block_sums + static_cast<size_t>(b) * width;
    if (nd == 6)
      sum_point_terms_6(terms->all + first, last - first, sums);
    else
      sum_point_terms(terms->all + first, last - first, nd, sums);
  }
  // Every thread of the linear region.
  void linear_piece();
  // The block sums of a nonlinear run, in a region of their own.
  void nonlinear_sums();
  void finish();
};

bool PressureStepParts::set_up(const input::TavikInp& inp_, const RunState& run_,
                               const bvp::BvpState& bvp_state_, PressureModels models,
                               const PressureCall& call_, const KinematicsPieces* kinematics_,
                               StoredSolution stored_) {
  inp = &inp_, run = &run_, pa = models.panels, ps = &models.pressures, call = call_;
  bvp = &bvp_state_;
  const geometry::PANEL_ARRAYS& pa = *models.panels;
  const input::TavikInp& inp = inp_;
  const RunState& run = run_;
  const bvp::BvpState& bvp_state = bvp_state_;
  PressuresState& ps = models.pressures;
  PressureVectors& pv = ps.vectors;
  ndof = run.dims.nmot, npan = run.dims.npan;
  nwet = run.panel_counts.nbody, isym = run.dims.isym;
  level = call.IT + 2;
  kinematics = {};
  stored = stored_;
  // A nonlinear run (or one without body points) takes the stage's body
  // kinematics first.
  if (kinematics_ != nullptr && (inp.ILIN != 0 || npan < 1)) {
    const int32_t team = platform::loop_team(
        kinematics_->count, kinematics_->work_ns / std::max(kinematics_->count, 1));
#pragma omp parallel for schedule(static) num_threads(team)
    for (int32_t k = 0; k < kinematics_->count; ++k) kinematics_->piece(k);
    kinematics_ = nullptr;
  }
  if (npan < 1) return false;  // no body points: no pressure acts
  if (kinematics_ != nullptr) kinematics = *kinematics_;
  size_pressure_vectors(pv, ndof, npan);
  rho_g = inp.DENSITY * inp.GRAV, t_scale = 1.0f / std::sqrt(inp.GRAV);

  // A linear run takes its points' positions, incident kinematics and
  // pressures and the force vectors' block sums in one region.
  if (inp.ILIN == 0) slamming_switch(inp, run, models, models.motions.integrator.euler, call);
  linear = inp.ILIN == 0;
  if (!linear) {
    point_positions(run, pa, ps, models.body, models.motions, ndof, npan, level,
                    inp.IBERNOULLI == 1, inp.ILIN == 3, run.omp_threads);
    WETTED_PANELS(inp, run, pa, bvp_state, models.offbody.arrays, pv, call.IT, call.time);
    slamming_switch(inp, run, models, models.motions.integrator.euler, call);
    // Geometry pressures of the dry panels (geometry_pressures.cpp).
    if (inp.GEOPRESS)
      dry_panel_geometry_pressures(inp, run, pa, ps, models.body, models.motions,
                                   models.offbody.arrays, call, models.motions.integrator.euler.m);
    if (inp.MODE < 1)
      INCIDENT_AT_POINTS(inp, run, pa, ps, models.motions, models.offbody.arrays, call.IT,
                         call.time);
    if (inp.INCLUDE_GREENWATER)
      greenwater_step(inp, run, bvp_state, models.body.mode_shapes, models.motions,
                      models.greenwater, ps, call, debug_lines(call.step));
    pressure_components_of_step(inp, run, pa, bvp_state, ps, models.motions, models.offbody.arrays,
                                call, ndof, npan, nwet, level);
    added_mass_of_wet_points(pa, bvp_state, models.offbody.arrays, pv, inp, ndof, nwet, npan, isym,
                             ps.panel_total_pressure.data(), models.motions.mode_force_a);
    // The panel totals stay from step to step (and in the restart file):
    // they tell which points the added mass of the motion is taken over.
    const FA<float, 1>& Q = ps.panel_total_pressure;
    FA<float, 1>& kept = ps.pressure_state;
    std::copy(Q.data(), Q.data() + std::min(Q.size(), kept.size()), kept.data());
  }

  // Added-mass reaction and the integrals over the wetted body.
  const FA<float, 2>& A = models.motions.mode_force_a;
  for (int32_t j = 1; j <= ndof; ++j) {
    float f = 0.0f;
    for (int32_t k = 1; k <= ndof; ++k) f += A(j, k) * models.motions.body_acc_hist(level, k);
    pv.frla(j) = f;
  }
  pv.fpress = pv.frla;
  for (auto* v : {&pv.FHS, &pv.FK, &pv.flocal_1, &pv.flocal_2, &pv.flocal_3, &pv.memory_flow_sym,
                  &pv.memory_flow_asym, &pv.bsflow, &pv.fcpltm, &pv.totgeoprs, &pv.fgeo, &pv.fgrw,
                  &pv.pla_slam, &pv.slam, &pv.phit, &pv.pvel})
    zero(*v);
  // The vectors: the points' pressures times their generalised normal and
  // area, summed over the points.
  float* const v[] = {pv.fpress.data(),   pv.FHS.data(),
                      pv.FK.data(),       pv.phit.data(),
                      pv.pvel.data(),     pv.fcpltm.data(),
                      pv.flocal_1.data(), pv.flocal_2.data(),
                      pv.flocal_3.data(), pv.memory_flow_sym.data(),
                      pv.bsflow.data(),   pv.memory_flow_asym.data()};
  std::copy(std::begin(v), std::end(v), vectors);
  nd = static_cast<size_t>(ndof);
  PressureStepBuffers::Kept& kept = pressure_thread_scratch(ps, run).step.kept();
  terms.emplace(inp, pa, ps, call, nwet, npan, isym, kept.terms);
  width = hull_vectors * nd;
  std::vector<float>& partial = kept.partial;
  partial.resize(static_cast<size_t>(terms->blocks) * width);
  block_sums = partial.data();
  if (!linear) return true;
  pp = PointPressureCall{};
  point_pressure_call(inp, run, pa, bvp_state, ps, models.motions, models.offbody.arrays, call,
                      ndof, npan, nwet, level, pp);
  steps.emplace(pp.in, pp.out);
  positions =
      point_position_arrays(run, pa, ps, models.body, models.motions, ndof, level, false, false);
  incident.emplace(inp, run, pa, ps, models.motions, models.offbody.arrays.dry_vec_a, call.IT,
                   call.time);
  const double work =
      npan * (point_position_ns * std::max(ndof, 1) + geometry::PanelPressureSteps::point_ns) +
      terms->count * pressure_term_ns * static_cast<double>(nd) + kinematics.work_ns;
  team = run.omp_threads > 1 && platform::loop_team(npan, work / npan) > 1 ? run.omp_threads : 1;
  stages.reset(kinematics.count, npan, terms->blocks);
  return true;
}

void PressureStepParts::linear_piece() {
  PressureVectors& pv = ps->vectors;
  const bool waves = inp->MODE < 1;
  float* const z = pv.point_height.data();
  const float* const coords = pv.point_wave_coords.data();
  // A point's positions and incident kinematics by itself, then its
  // pressures (which read the body kinematics of the stage).
  const auto point_inputs = [&](int32_t first, int32_t last) {
    positions.points(first, last);
    if (waves) incident->points(first, last);
    for (int32_t i = first; i <= last; ++i) z[i - 1] = coords[3 * static_cast<size_t>(i - 1) + 2];
  };
  const auto point_pressures = [&](int32_t first, int32_t last) { steps->points(first, last); };
  // A piece of the kinematics reads its part's solution of the stage.
  const auto piece = [&](int32_t k) {
    if (stored.ready != nullptr) {
      const int32_t part = kinematics.part(k);
      platform::wait_until([&] { return stored.ready(stored.context, part); });
    }
    kinematics.piece(k);
  };
  stages.run(
      piece, point_inputs, point_pressures,
      [&](int32_t share, int32_t shares) { steps->clear_panels(share, shares); },
      [&](int32_t share, int32_t shares) { steps->store_panels(share, shares); },
      [&](int32_t b) { sum_block(b); });
}

void PressureStepParts::nonlinear_sums() {
  // The whole team (one team size keeps the runtime's workers) where the
  // terms pay for waking it, serial for a single block.
  const bool worth =
      terms->blocks > 1 &&
      platform::loop_team(terms->count, pressure_term_ns * static_cast<double>(nd)) > 1;
  const int32_t team = worth ? std::max(run->omp_threads, 1) : 1;
#pragma omp parallel for num_threads(team) schedule(static)
  for (int32_t b = 0; b < terms->blocks; ++b) sum_block(b);
}

void PressureStepParts::finish() {
  const input::TavikInp& inp = *this->inp;
  const RunState& run = *this->run;
  const geometry::PANEL_ARRAYS& pa = *this->pa;
  PressureVectors& pv = ps->vectors;
  if (linear) stop_on_failed_detail(run, steps->finish());
  // The blocks' sums added in block order: the vectors do not depend on the
  // number of threads.
  for (int32_t b = 0; b < terms->blocks; ++b)
    for (int v = 0; v < hull_vectors; ++v) {
      const float* sums = block_sums + static_cast<size_t>(b) * width + static_cast<size_t>(v) * nd;
      for (size_t k = 0; k < nd; ++k) vectors[v][k] += sums[k];
    }
  const FA<float, 3>& C = ps->pressure_components;
  if (inp.ILIN == 3 && inp.INCLUDE_GREENWATER)
    for (int32_t i = nwet + 1; i <= npan; ++i)
      add_point(pv.fgrw, ps->point_greenwater_pressure(i), pa, i, pa.body_area(i), ndof);
  // Geometry pressures of the dry points (geometry_pressures.cpp).
  if (inp.ILIN == 3 && inp.GEOPRESS)
    integrate_geometry_pressures(pa, ps->geometry, ndof, nwet, npan, pv.fgeo, pv.totgeoprs);
  for (int32_t k = 1; k <= ndof; ++k) pv.FM(k) = pv.memory_flow_sym(k) + pv.memory_flow_asym(k);
  if (inp.GEOPRESS)
    for (int32_t k = 1; k <= ndof; ++k) pv.geoadms(k) = pv.fgeo(k) - pv.totgeoprs(k);
  const float t = call.time * t_scale;
  if (inp.MODE > 0) {
    OSCILLATION_FORCE(inp, run.dims, pa, *ps, call.M);
    if (debug_step(call.step)) debug_force_line("FM_OSC", t, all(pv.FM_OSC), rho_g);
  }
  if (inp.ILIN == 0 && inp.MODE > 0 && input::given(inp.DETFRC))
    hull_rate_integrals(pa, *bvp, C, ndof, nwet, isym, pv.rate_force, pv.mterm_rate);
  if (geometry::slamming_computed(inp.FILE_SLAM)) {
    for (int32_t i = 1; i <= npan; ++i) {
      add_point(pv.slam, C(5, i, pc::slamming), pa, i, pa.body_area(i), ndof);
      add_point(pv.pla_slam, -C(4, i, pc::slamming), pa, i, pa.body_area(i), ndof);
    }
    for (int32_t k = 1; k <= ndof; ++k) pv.totslam(k) = pv.slam(k) - pv.pla_slam(k);
  } else {
    pv.panel_slam_pressure.fill(0.0f);
    pv.panel_slam_modal.fill(0.0f);
  }
  if (debug_lines(call.step)) {
    std::vector<float> local(static_cast<size_t>(ndof)), net(static_cast<size_t>(ndof));
    for (int32_t k = 1; k <= ndof; ++k) {
      local[static_cast<size_t>(k - 1)] = pv.flocal_1(k) + pv.flocal_2(k) + pv.flocal_3(k);
      net[static_cast<size_t>(k - 1)] = pv.fpress(k) - pv.frla(k);
    }
    debug_force_line("FM", t, all(pv.FM), rho_g);
    debug_force_line("FK", t, all(pv.FK), rho_g);
    debug_force_line("FHS", t, all(pv.FHS), rho_g);
    debug_force_line("Flocal", t, local, rho_g);
    debug_force_line("frla", t, all(pv.frla), rho_g);
    debug_force_line("fpres-a", t, net, rho_g);
    debug_force_line("fpress", t, all(pv.fpress), rho_g);
    if (inp.GEOPRESS) debug_force_line("fgeo", t, all(pv.fgeo), rho_g);
    if (inp.INCLUDE_GREENWATER) debug_force_line("fgrw", t, all(pv.fgrw), rho_g);
  }
}

namespace {

void pressure_step(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
                   PressureModels models, const PressureCall& call,
                   const KinematicsPieces* kinematics) {
  PressureStepParts parts;
  if (!parts.set_up(inp, run, bvp_state, models, call, kinematics, {})) return;
  if (parts.linear) {
#pragma omp parallel num_threads(parts.team)
    parts.linear_piece();
  } else {
    parts.nonlinear_sums();
  }
  parts.finish();
}

}  // namespace

LinearPressureStage::LinearPressureStage() : parts_(std::make_unique<PressureStepParts>()) {}
LinearPressureStage::~LinearPressureStage() = default;

bool LinearPressureStage::fits(const input::TavikInp& inp, const SOLVER_DIMS& dims) {
  return inp.ILIN == 0 && dims.npan >= 1 && rt::trim_right(inp.FILE_SLAM) == "0";
}

bool LinearPressureStage::prepare(const input::TavikInp& inp, const RunState& run,
                                  const bvp::BvpState& bvp_state, PressureModels models,
                                  const PressureCall& call, const KinematicsPieces& kinematics,
                                  StoredSolution stored) {
  return fits(inp, run.dims) &&
         parts_->set_up(inp, run, bvp_state, models, call, &kinematics, stored);
}

void LinearPressureStage::run() {
  parts_->linear_piece();
}

bool LinearPressureStage::complete() const {
  return parts_->stages.complete();
}

void LinearPressureStage::finish() {
  parts_->finish();
}

void clear_pass_accumulators(PressuresState& pressures) {
  clear_pass_accumulators(pressures, omp_get_thread_num(), omp_get_num_threads());
}

void clear_pass_accumulators(PressuresState& pressures, int32_t share, int32_t shares) {
  const size_t t = static_cast<size_t>(share), team = static_cast<size_t>(std::max(shares, 1));
  const auto clear_share = [&](auto& a) {
    const size_t n = a.size();
    std::fill(a.data() + n * t / team, a.data() + n * (t + 1) / team, 0.0f);
  };
  clear_share(pressures.panel_fluid_velocity);
  clear_share(pressures.panel_total_pressure);
  clear_share(pressures.pressure_components);
}

void PRESSURES(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
               PressureModels models, const PressureCall& call) {
  pressure_step(inp, run, bvp_state, models, call, nullptr);
}

void PRESSURES(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
               PressureModels models, const PressureCall& call,
               const KinematicsPieces& kinematics) {
  pressure_step(inp, run, bvp_state, models, call, &kinematics);
}

}  // namespace tavik::solve
