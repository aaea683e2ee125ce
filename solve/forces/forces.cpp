#include "solve/forces/forces.hpp"

#include <cmath>
#include <vector>

#include "geometry/debug_log.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/body/index_sets.hpp"
#include "solve/body/mass_modes.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/forces/force_library.hpp"
#include "solve/forces/forces_state.hpp"
#include "solve/morison/morison_model.hpp"
#include "solve/motions/auxiliary_forces.hpp"
#include "solve/motions/faux_interpolation.hpp"
#include "solve/motions/motions.hpp"
#include "solve/state/interpreted_input.hpp"
#include "solve/steering/steering.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {
namespace {

// The body's structural damping and stiffness come as their source gave
// them: dimensional, but with the solver's lengths in the rotations (and
// the flexible amplitudes, lengths like heave). Damping is force per velocity (one time unit
// sqrt(L/g) fewer), stiffness force per displacement (two).
void scale_body_matrices(const input::TavikInp& inp, int32_t ndof, const BodyMatrices& b,
                         ForceState& fs) {
  const float L = inp.ALENGTH;
  const float mass = inp.DENSITY * L * L * L, T = std::sqrt(L / inp.GRAV);
  fs.body_damping.allocate(ndof, ndof);
  fs.body_stiffness.allocate(ndof, ndof);
  const auto copy = [&](const rt::FArray<float, 2>& src, rt::FArray<float, 2>& dst, float scale) {
    for (int32_t j = 1; j <= ndof && j <= src.extent(2); ++j)
      for (int32_t i = 1; i <= ndof && i <= src.extent(1); ++i) dst(i, j) = src(i, j) * scale;
  };
  if (b.body_damping.size() > 0) copy(b.body_damping, fs.body_damping, T / mass);
  if (b.body_stiffness.size() > 0) copy(b.body_stiffness, fs.body_stiffness, T * T / mass);
}

void start_run(const input::TavikInp& inp, int32_t ndof, const BodyMatrices& b, ForceState& fs) {
  fs = ForceState{};
  fs.started = true;
  for (int32_t i = 1; i <= 100 && i <= inp.T_NATURAL.extent(1); ++i)
    fs.T_NATURAL[static_cast<size_t>(i - 1)] = inp.T_NATURAL(i);
  scale_body_matrices(inp, ndof, b, fs);
}

ForceMatrices force_matrices(const input::TavikInp& inp, const MORISON_DATA& morison,
                             const BodyState& body, const MotionsState& motions) {
  ForceMatrices m;
  m.M = &body.mass_matrix;
  m.A = &motions.mode_force_a;
  m.C_hs = &body.restoring_matrix;
  m.RLB = &motions.mode_force_c;
  m.RLC = &motions.mode_force_d;
  m.ADD_REST = &inp.ADD_REST;
  if (inp.MOR_TOPSEL >= 1) m.Cm = &morison.mor_stiffness;
  return m;
}

struct DebugLines {
  bool on = false;  // a debug step
  float time = 0, scale = 1;
  void vec(const char* label, const FA1& v, int32_t n, bool packed = false) const {
    if (on) force_debug_line(label, time, scale, v.data(), n, packed);
  }
  void column(const char* label, const rt::FArray<float, 2>& a, int32_t j, int32_t n) const {
    if (on) force_debug_line(label, time, scale, &a(1, j), n);
  }
};

// Generalised force of a point force (and moment) F at x: the work of F on
// every mode's displacement at the point, the moment on the rotations.
void project_point_force(const ModeShapes& shapes, int32_t ndof, const float F[6], float x, float y,
                         float z, bool moments, float* out) {
  for (int32_t k = 1; k <= ndof; ++k) {
    float phi[3];
    SHAPE_AT_POINT(shapes, phi, k, x, y, z);
    out[k - 1] += F[0] * phi[0] + F[1] * phi[1] + F[2] * phi[2];
    if (moments && k >= 4 && k <= 6) out[k - 1] += F[k - 1];
  }
}

}  // namespace

void force_debug_line(const char* label, float time, float scale, const float* v, int32_t n,
                      bool packed) {
  std::vector<float> values(static_cast<size_t>(n) + 1);
  values[0] = time;
  for (int32_t i = 0; i < n; ++i) values[static_cast<size_t>(i) + 1] = v[i] * scale;
  const char* fmt = packed ? "(A8,100E14.7)" : "(A8,100(1X,E14.7))";
  if (!rt::write_fmt(geometry::debug_log_unit, fmt, label, std::span<const float>(values)).ok()) {
    (void)rt::write_list(6, "ERROR: Not able to write into debug.log.");
    support::error_stop();
  }
}

namespace {

// The boundary-value problem's flow fields that the fins of the regulation
// systems read.
FinBvpFlow fin_bvp_flow(const bvp::BvpState& bvp_state) {
  FinBvpFlow f;
  f.bx = &bvp_state.baseflow_vel1, f.by = &bvp_state.baseflow_vel2, f.bz = &bvp_state.baseflow_vel3;
  f.sa = &bvp_state.fs_term_1, f.sb = &bvp_state.fs_term_2;
  f.local_vel = &bvp_state.local_flow_vel, f.local_disp = &bvp_state.local_flow_disp;
  f.memory_s = &bvp_state.hist[0].flow_vector, f.memory_a = &bvp_state.hist[1].flow_vector;
  return f;
}

}  // namespace

void FORCE(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
           const PressuresState& pressures, const BodyState& body, ForcesState& forces,
           MORISON_DATA& morison, SteeringState& steering, MotionsState& motions, int32_t IT) {
  const geometry::PANEL_ARRAYS& pa = body.panels;
  ForceState& fs = forces.force;
  const auto& sc = input::solver_input_scalars;
  const int32_t ndof = run.dims.nmot, L = IT + 2, P = run.units.listing;
  const float TIME = run.time;
  // Everything formed once per run is formed at its first evaluation, the
  // first of a restarted run included.
  if (!fs.started) start_run(inp, ndof, body.body_matrices, fs);
  const ForceMatrices mats = force_matrices(inp, morison, body, motions);
  const KinematicMatrices& km = motions.integrator.euler.m;
  const BodyPose pose = motions.pose();
  const rt::FArray<float, 2>& M = body.mass_matrix;
  DebugLines dbg;
  dbg.on = sc.DEBUGLOG && sc.NSTEP_OUTPUT > 0 && run.mstep % sc.NSTEP_OUTPUT == 0;
  dbg.time = TIME / std::sqrt(inp.GRAV);
  dbg.scale = inp.DENSITY * inp.GRAV;

  // 1
  std::vector<float> ramp(static_cast<size_t>(ndof), 0.0f);
  for (int32_t i = 1; i <= ndof; ++i) {
    forces.FHULLB(i) = forces.FHULLC(i) = forces.FAUXTOT(i) = forces.FDLLTOT(i) = 0.0f;
    forces.FG(i) = forces.FV(i) = forces.FINERT(i) = steering.Fregs(i) = 0.0f;
    for (int j = 1; j <= 4; ++j) forces.FMOORING(i, j) = 0.0f;
    for (int r = 1; r <= 100; ++r) forces.Frud(r, i) = 0.0f;
  }
  if (inp.USE_DLL) forces.FDLL.fill(0.0f);
  // 2
  GRAVITY_FORCE(ndof, L, run.interpreted.body_mass, km.rot_body_to_earth, inp.XCG, inp.YCG, inp.ZCG,
                forces.FG, motions.SDIS, inp.ILIN, M);
  dbg.vec("FG      ", forces.FG, ndof);
  // 3
  if (inp.ISMOOTH == 1 && run.ramp_time > TIME)
    RAMP_DAMPING(ramp.data(), TIME, run.ramp_time, inp.DAMPRAMP, motions.body_vel_hist, ndof, L,
                 fs.T_NATURAL.data(), mats);
  // 4: the regulation systems; their line is written on every output step.
  if (run.NRS >= 1) {
    REGS(inp, run, pa, IT, fin_bvp_flow(bvp_state), body.mode_shapes, motions,
         steering.regulation_systems, steering.Fregs);
    if (sc.NSTEP_OUTPUT > 0 && run.mstep % sc.NSTEP_OUTPUT == 0)
      force_debug_line("Fregs   ", dbg.time, dbg.scale, steering.Fregs.data(), ndof);
  }
  // 5: rudders and jets, rows 1 .. IRUD of Frud; the first stage of a step
  // updates the steering law, the others add to its averaging window.
  if (inp.IRUD != 0) {
    PILOT(inp, run, body.mode_shapes, motions, L, IT == 1 ? 0 : run.new_step_flag, steering,
          forces.Frud);
    std::vector<float> row(static_cast<size_t>(ndof));
    for (int32_t r = 1; r <= inp.IRUD && dbg.on; ++r) {
      for (int32_t j = 1; j <= ndof; ++j) row[static_cast<size_t>(j - 1)] = forces.Frud(r, j);
      force_debug_line(r <= inp.IRUD - inp.IJET ? "Frud    " : "Fjet    ", dbg.time, dbg.scale,
                       row.data(), ndof);
    }
  }
  // 6
  if (run.free_motion_flag == 1) {
    ViscousDampingInput v;
    v.listing = P, v.ndof = ndof;
    v.VDAMP = inp.VDAMP, v.VDAMP_NL = inp.VDAMP_NL, v.VDAMPP = inp.VDAMPP,
    v.VDAMPP_NL = inp.VDAMPP_NL;
    v.DAMPCOF = &inp.DAMPCOF, v.MFFB = &inp.MFFB, v.ZCG = inp.ZCG, v.V = run.particulars.V;
    FA1 damping(ndof);
    FVISCOUS(v, mats, motions.body_vel_hist, fs.T_NATURAL.data(), damping, forces.FV);
    for (int32_t i = 1; i <= ndof; ++i) forces.viscous_damping(i) = damping(i);
  }
  dbg.vec("FV      ", forces.FV, ndof);
  // 7
  INERTIA_FORCE(ndof, L, inp.ILIN, M, motions.body_vel_hist, inp.XCG, inp.YCG, inp.ZCG,
                forces.FINERT);
  dbg.vec("FINERT  ", forces.FINERT, ndof);
  // 8, 9
  MooringLineData& ml = forces.mooring_lines;
  MooringLines lines{&ml.count, &ml.K, &ml.B, &ml.position};
  if (run.mstep <= 0) {
    MooringSetupInput m;
    m.ndof = ndof, m.T_NATURAL = fs.T_NATURAL.data();
    m.CDAMP1 = inp.CDAMP1, m.CDAMP2 = inp.CDAMP2, m.CDAMP6 = inp.CDAMP6;
    m.cpilot = &steering.pilot_arrays.cpilot, m.bpilot = &steering.pilot_arrays.bpilot;
    m.x_max = run.sheet_model.xwl_max, m.x_min = run.sheet_model.xwl_min;
    m.frame = loading_frame(run);
    m.MOOR_STERN = inp.MOOR_STERN, m.RLC_INCLUDED = sc.RLC_INCLUDED, m.ILIN = inp.ILIN;
    m.debuglog = sc.DEBUGLOG;
    MOORING_SETUP(m, mats, lines);
    fs.mooring_input_positions = lines.pos_input;
  }
  if (ml.count >= 1) {
    MooringState m;
    m.ndof = ndof, m.ILIN = inp.ILIN, m.L = L;
    m.sdis = &motions.SDIS, m.body_vel = &motions.body_vel_hist,
    m.body_acc = &motions.body_acc_hist;
    m.motion_disp_integral = &motions.sdis_integral_hist;
    m.R = &km.rot_body_to_earth, m.R_earth_to_body = &km.rot_earth_to_body;
    m.track_x = pose.x0ssg[static_cast<size_t>(L)], m.track_y = pose.y0ssg[static_cast<size_t>(L)];
    m.SPEEDX = inp.SPEEDX, m.TIME = TIME, m.MOOR_STERN = inp.MOOR_STERN;
    MOORING_FORCES(m, lines, forces.FMOORING);
  }
  // 10
  if (inp.USE_DLL) {
    load_force_dll(forces.dll, P, inp.NPOSDLL, inp.FILEDLL);
    if (inp.NPOSDLL < 0) {
      if (run.mstep == 1) {
        (void)rt::write_list(
            P,
            "Execute Test DLL functions at the first time step. Then program will be terminated "
            "afterwards.");
        test_force_dll(forces.dll, inp.SPEEDX, TIME, P, inp.ILIN, ndof);
        support::exit_program(0);
      }
    } else {
      std::vector<int32_t> index(static_cast<size_t>(inp.NPOSDLL), 0);
      for (int32_t j = 1; j <= inp.NPOSDLL; ++j) {
        if (inp.DLL_OPTION == 1) index[static_cast<size_t>(j - 1)] = body.point_nodes.wel_node(j);
        if (inp.DLL_OPTION == 2) index[static_cast<size_t>(j - 1)] = body.point_nodes.rel_node(j);
      }
      CellElevationInput cells;
      const bool free_surface =
          inp.DLL_OPTION > 0 && library_free_surface(forces.dll, inp.ILIN, inp.REFSPEEDY,
                                                     inp.SPEEDX, run, pa, bvp_state, cells);
      DllCall c;
      c.listing = P, c.mstep = run.mstep, c.start_step = run.first_step;
      c.ILIN = inp.ILIN, c.NPOSDLL = inp.NPOSDLL, c.MODE = inp.MODE, c.DLL_OPTION = inp.DLL_OPTION;
      c.state.L = L, c.state.sdis = &motions.SDIS, c.state.body_vel = &motions.body_vel_hist,
      c.state.body_acc = &motions.body_acc_hist;
      c.state.motion_disp_integral = &motions.sdis_integral_hist, c.state.track_x = &pose.x0ssg,
      c.state.track_y = &pose.y0ssg;
      c.state.SPEEDX = inp.SPEEDX, c.state.TIME = TIME;
      c.state.ALENGTH = inp.ALENGTH, c.state.GRAV = inp.GRAV, c.state.DENSITY = inp.DENSITY;
      c.R = &km.rot_body_to_earth;
      c.points = &run.interpreted.dll_points;
      c.index = index.data();
      c.iwave = &run.iwave_rec;
      c.cells = free_surface ? &cells : nullptr;
      c.debuglog = sc.DEBUGLOG;
      call_force_dll(forces.dll, c, forces.FDLL);
    }
  }
  // 11
  if (dbg.on) {
    if (inp.USE_DLL) {
      for (int32_t j = 1; j <= inp.NPOSDLL; ++j) dbg.column("FDLL", forces.FDLL, j, ndof);
    } else {
      for (int j = 1; j <= 4; ++j) dbg.column("FMOORING", forces.FMOORING, j, ndof);
    }
  }
  // 12
  if (inp.USE_DLL) {
    if (sc.DEBUGLOG) geometry::write_debug_log("FDLLTOT CALCULATING ");
    std::vector<float> total(static_cast<size_t>(ndof), 0.0f);
    const auto& X = run.interpreted.dll_points;
    for (int32_t j = 1; j <= inp.NPOSDLL; ++j) {
      float F[6];
      for (int c = 1; c <= 6; ++c) F[c - 1] = forces.FDLL(c, j);
      project_point_force(body.mode_shapes, ndof, F, X(1, j), X(2, j), X(3, j), true, total.data());
    }
    for (int32_t k = 1; k <= ndof; ++k) forces.FDLLTOT(k) = total[static_cast<size_t>(k - 1)];
    if (dbg.on) force_debug_line("FDLLTOT ", dbg.time, dbg.scale, &forces.FDLLTOT(1), ndof);
  }
  // 13
  if (inp.NPROP >= 1) {
    PropulsionInput p;
    p.ndof = ndof, p.NPROP = inp.NPROP;
    p.XPROP = &inp.XPROP, p.YPROP = &inp.YPROP, p.ZPROP = &inp.ZPROP;
    p.TPROP = inp.TPROP, p.CPROP = inp.CPROP;
    p.surge_distance = pose.origin_aux[4], p.u = motions.body_vel_hist(4, 1);
    PROPULSION_FORCE(p, body.mode_shapes, mats, fs.propulsion, forces.FPROP);
    for (int32_t j = 1; j <= inp.NPROP; ++j) dbg.column("FPROP   ", forces.FPROP, j, ndof);
  }
  // 14
  {
    std::vector<float> v(static_cast<size_t>(ndof));
    for (int32_t k = 1; k <= ndof; ++k) v[static_cast<size_t>(k - 1)] = motions.body_vel_hist(L, k);
    for (int32_t i = 1; i <= ndof; ++i) {
      float f = 0.0f;
      for (int32_t j = 1; j <= ndof; ++j)
        f -= fs.body_damping(i, j) * v[static_cast<size_t>(j - 1)];
      if (i <= 6)
        for (int32_t j = 1; j <= 6; ++j) f -= inp.ADD_DAMP(i, j) * v[static_cast<size_t>(j - 1)];
      const auto& Q = body.add_damp2_modes;
      if (Q.size() > 0)
        for (int32_t k = 1; k <= ndof; ++k) {
          if (v[static_cast<size_t>(k - 1)] == 0.0f) continue;
          float q = 0.0f;
          for (int32_t j = 1; j <= ndof; ++j) q += Q(i, k, j) * v[static_cast<size_t>(j - 1)];
          f -= std::fabs(v[static_cast<size_t>(k - 1)]) * q;
        }
      forces.FHULLB(i) = f;
    }
    if (dbg.on) force_debug_line("FHULLB    ", dbg.time, dbg.scale, &forces.FHULLB(1), ndof, true);
  }
  // 15
  for (int32_t i = 1; i <= ndof; ++i) {
    float f = 0.0f;
    for (int32_t j = 1; j <= ndof; ++j) f -= fs.body_stiffness(i, j) * motions.SDIS(L, j);
    if (i <= 6)
      for (int32_t j = 1; j <= 6; ++j) f -= inp.ADD_REST(i, j) * motions.SDIS(L, j);
    forces.FHULLC(i) = f;
  }
  if (dbg.on) force_debug_line("FHULLC    ", dbg.time, dbg.scale, &forces.FHULLC(1), ndof, true);
  // 16
  const AUXILIARY_FORCES& aux = motions.auxiliary_forces;
  if (aux.nfaux >= 1) {
    const FauxWeights w = faux_weights(aux.faux_time, aux.nfaux_steps, TIME, fs.faux_hint);
    std::vector<float> total(static_cast<size_t>(ndof), 0.0f);
    for (int32_t p = 1; p <= aux.nfaux; ++p) {
      float F[6];
      faux_record(aux.faux, p, w, F);
      project_point_force(body.mode_shapes, ndof, F, aux.faux_positions(1, p),
                          aux.faux_positions(2, p), aux.faux_positions(3, p), aux.faux_moments > 0,
                          total.data());
    }
    for (int32_t k = 1; k <= ndof; ++k) forces.FAUXTOT(k) = total[static_cast<size_t>(k - 1)];
    if (dbg.on) force_debug_line("FAUXTOT ", dbg.time, dbg.scale, &forces.FAUXTOT(1), ndof);
  }
  // 17
  if (inp.MANOEUVRE) {
    const ManoeuvreDerivatives& d = forces.manoeuvre;
    for (int32_t i = 1; i <= ndof; ++i) forces.manoeuvre_force(i) = 0.0f;
    const float u = motions.body_vel_hist(L, 1), v = motions.body_vel_hist(L, 2),
                r = motions.body_vel_hist(L, 6);
    const float U = inp.SPEEDX + u;
    forces.manoeuvre_force(2) = (d.yuv * v + d.yur * r) * U;
    forces.manoeuvre_force(6) = (d.nuv * v + d.nur * r) * U;
  }
  // 18
  MORISON_DATA& mor = morison;
  if (inp.MOR_TOPSEL > 0 && mor.mor_transfer_only == 0) {
    MorisonMotion mo;
    mo.time = TIME;
    mo.SPEEDX = inp.SPEEDX, mo.SPEEDY = inp.SPEEDY;
    for (int32_t j = 1; j <= 6; ++j) {
      const size_t k = static_cast<size_t>(j - 1);
      mo.x[k] = motions.SDIS(L, j), mo.v[k] = motions.body_vel_hist(L, j),
      mo.a[k] = motions.body_acc_hist(L, j);
    }
    mo.xoff = pose.x0ssg[static_cast<size_t>(L)], mo.yoff = pose.y0ssg[static_cast<size_t>(L)];
    mo.R = km.rot_body_to_earth, mo.RT = km.rot_earth_to_body, mo.Q = km.tilt_matrix_t;
    if (sc.ILIN_MOR == 3)
      MORISONFORCES(inp, mo, run.iwave_rec, inp.ILIN, mor);
    else
      morison_forces_serial(inp, mo, run.iwave_rec, mor);
  }
  // 19, 20
  for (int32_t i = 1; i <= ndof; ++i) {
    float f = pressures.vectors.fpress(i) + forces.FG(i) + forces.FV(i) + forces.FINERT(i) +
              forces.FHULLB(i) + forces.FHULLC(i) + ramp[static_cast<size_t>(i - 1)];
    if (aux.nfaux >= 1 && aux.faux_no_motion == 0) f += forces.FAUXTOT(i);
    if (inp.USE_DLL) f += forces.FDLLTOT(i);
    for (int j = 1; j <= 4; ++j) f += forces.FMOORING(i, j);
    for (int32_t r = 1; r <= inp.IRUD && r <= 100; ++r) f += forces.Frud(r, i);
    for (int32_t p = 1; p <= inp.NPROP; ++p) f += forces.FPROP(i, p);
    if (run.NRS >= 1) f += steering.Fregs(i);
    forces.FTOT(i) = f;
    motions.force_hist(L, i) = f;
  }
  // 21: the Morison loads but their added-mass reaction, which the
  // equations of motion take through the added mass.
  if (inp.MOR_TOPSEL != 0) {
    for (int32_t i = 1; i <= 6 && i <= ndof; ++i) {
      forces.FTOT(i) += mor.mor_load_rhs[static_cast<size_t>(i - 1)];
      motions.force_hist(L, i) = forces.FTOT(i);
    }
    for (int32_t j = 1; j <= 6; ++j)
      for (int32_t i = 1; i <= 6; ++i)
        motions.morison_added_mass_hist(L, i, j) = mor.mor_addmass_total(i, j);
  }
  // 22
  if (inp.MANOEUVRE) {
    for (int32_t i : {2, 6}) {
      forces.FTOT(i) += forces.manoeuvre_force(i);
      motions.force_hist(L, i) += forces.manoeuvre_force(i);
    }
  }
  // 23
  dbg.vec("FTOT    ", forces.FTOT, ndof);
}

}  // namespace tavik::solve
