#include "solve/slamming/slamming_step.hpp"

#include <cmath>
#include <string>

#include "geometry/debug_log.hpp"
#include "input/input_files.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "solve/body/index_sets.hpp"
#include "solve/slamming/body_state.hpp"
#include "solve/slamming/panel_pressures.hpp"
#include "solve/slamming/pressure_pulse.hpp"
#include "solve/slamming/section_outputs.hpp"
#include "solve/slamming/slam_animation.hpp"
#include "solve/slamming/slam_messages.hpp"
#include "solve/slamming/slam_tables.hpp"
#include "solve/slamming/snapshot_average.hpp"
#include "solve/slamming/time_derivatives.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve::slamming {

void panels_cs_psi(double h, bem2d_snapshot& snap, slam_panel_set& pan) {
  const double ze = snap_zlow(snap);
  snap.contour.rebuild(snap.y, snap.z);
  for (slam_panel& p : pan.panel) {
    const Vec3& c = p.centre;
    PointPair r;
    if (c[2] < ze + h)
      r = SNAPSHOT_AT_PANEL(c[0], c[1], c[2], 0.0, p.zmin, p.zmax, p.dyz2max, snap, true);
    p.cs = r.a;
    p.psi = r.b;
  }
}

void panels_pulse(double h, bem2d_snapshot& snap, slam_panel_set& pan) {
  const double ze = snap_zlow(snap);
  snap.contour.rebuild(snap.y, snap.z);
  for (slam_panel& p : pan.panel) {
    const Vec3& c = p.centre;
    PointPair r;
    if (c[2] < ze + h) r = SNAPSHOT_PULS_AT_POINT(c[0], c[1], c[2], 0.0, p.dyz2max, snap, true);
    p.puls1 = r.a;
    p.puls2 = r.b;
  }
}

std::vector<double> section_histories(const SLAMMING_DATA& d) {
  if (d.nslamsec < 0) return d.restored_histories;
  std::vector<double> h{d.t_last, d.t_last2};
  for (const slam_section& s : d.slamsec)
    h.insert(h.end(), {s.h_last, s.depth_last, s.elev_hist[0], s.elev_hist[1], s.level_hist[0],
                       s.level_hist[1]});
  return h;
}

bool set_section_histories(SLAMMING_DATA& d, const std::vector<double>& h) {
  if (d.nslamsec < 0 || h.size() != 2 + 6 * static_cast<size_t>(d.nslamsec)) return false;
  d.t_last = h[0], d.t_last2 = h[1];
  const double* v = h.data() + 2;
  for (slam_section& s : d.slamsec) {
    s.h_last = v[0], s.depth_last = v[1], s.elev_hist = {v[2], v[3]}, s.level_hist = {v[4], v[5]};
    v += 6;
  }
  return true;
}

namespace {

void set_up(const SlamStepOptions& opt, const SlamStepMotion& m, const geometry::PANEL_ARRAYS& pa,
            const HullPanels& hull, bool input_waves, SlammingState& state) {
  SLAMMING_DATA& d = state.data;
  SlammingStepState& st = state.step;
  if (input_waves)
    st.slam_wave = COPY_IWAVES(opt.msg_unit, m.NOMEGA, m.we, m.omega, m.beta, m.amp, m.phase,
                               m.wavenum, opt.MODE);
  PREP_2DBEM_DATA(opt.ndof, opt.msg_unit, opt.FILE_SLAM, opt.FILE_SSG, opt.FILE_DRYGEO, hull,
                  opt.SLAMPULS, d);
  if (!d.restored_histories.empty()) {
    if (!set_section_histories(d, d.restored_histories)) {
      (void)rt::write_list(opt.msg_unit, "ERROR: Error detected in GET_SLAMMING");
      (void)rt::write_list(opt.msg_unit,
                           "The restart file holds the histories of another number of slamming "
                           "sections than FILE_SLAM gives: the restarted run cannot continue "
                           "the run that wrote it. Start the run afresh (ISTART = 0).");
      support::error_stop();
    }
    d.restored_histories.clear();
  }
  const auto n = static_cast<size_t>(d.nslamsec);
  std::vector<float> xs(n), ys(n), zs(n);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 c = table_box_centre(d.slamsec[i].tab);
    xs[i] = static_cast<float>(c[0]);
    ys[i] = static_cast<float>(c[1]);
    zs[i] = static_cast<float>(c[2]);
  }
  d.sec_level_index.assign(n, 0);
  INDXSLAMBOX(pa, d.nslamsec, xs.data(), ys.data(), zs.data(), d.sec_level_index.data(),
              opt.nsheet);
  st.vtf_unit = input::get_free_unit();
  st.vtf_scratch_unit = input::get_free_unit();
  VTF_SLAM_INIT(opt.msg_unit, st.vtf_unit, st.vtf_scratch_unit, "slamming.vtf", hull, opt.t,
                opt.GRAV, d);
  st.vtf_open = true;
  st.section_units = SectionOutputUnits{};
  SLAMRES2FILE_HEADING(opt.msg_unit);
}

[[noreturn]] void beyond_table(int32_t msg_unit, int32_t isec, double hmax, double h) {
  (void)rt::write_list(msg_unit, "ERROR: Error detected in GET_SLAMMING");
  (void)rt::write_list(msg_unit, "Slamming section ", isec);
  (void)rt::write_list(msg_unit, "h_max = ", hmax);
  (void)rt::write_list(msg_unit, "h     = ", h);
  for (const char* line :
       {"You should include extra points above", "your (y,z) curve if you need calculations for",
        "h > h_max. This will probably give a more", "realistic pressure distribution in space and",
        "time."})
    (void)rt::write_list(msg_unit, line);
  support::error_stop();
}

}  // namespace

void GET_SLAMMING(const SlamStepOptions& opt, const SlamStepMotion& m,
                  const geometry::PANEL_ARRAYS& pa, const HullPanels& hull,
                  rt::FArray<float, 1>& p_slam, rt::FArray<float, 2>& p_slam_mode,
                  SlammingState& state) {
  SLAMMING_DATA& d = state.data;
  SlammingStepState& st = state.step;
  p_slam.fill(0.0f);
  p_slam_mode.fill(0.0f);
  const Vec3 aw{0, 0, 0};
  const bool input_waves = waves::iwave_calm(*m.wave);
  d.slam_motion = MAKE_BODY_STATE(opt.ndof, opt.L, *m.x0, *m.y0, *m.disp, *m.vel, *m.acc, m.rot,
                                  opt.SPEEDX, m.rot_rate, opt.UVRSLAM, m.shapes);
  const slam_body_state& body = d.slam_motion;
  if (d.nslamsec == -1) set_up(opt, m, pa, hull, input_waves, state);
  st.vtf_last_step =
      std::min(static_cast<int32_t>((opt.TSLAMVIEW2 + 0.1f * opt.TSTEP) / opt.TSTEP), opt.nstep);
  const bool last_stage = opt.stage == opt.nstage;
  for (int32_t isec = 1; isec <= d.nslamsec; ++isec) {
    slam_section& s = d.slamsec[size_t(isec - 1)];
    const Vec3 C = table_box_centre(s.tab);
    const Vec3 Ce = BODY_POINT_POSITION(body, C);
    double zeta0;
    if (input_waves) {
      zeta0 = SLAM_WAVE_ELEVATION(Ce, opt.t, st.slam_wave);
    } else {
      const float P[3] = {static_cast<float>(Ce[0]), static_cast<float>(Ce[1]),
                          static_cast<float>(Ce[2])};
      zeta0 = waves::iwave_elevation(P, static_cast<float>(opt.t), *m.wave);
    }
    if (isec == 1) {
      const rt::IoStatus st =
          rt::write_fmt(opt.position_log_unit, "(5F12.4)", static_cast<float>(opt.t) / 3.132092f,
                        Ce[0], Ce[1], Ce[2], zeta0);
      if (!st.ok())
        support::stop_write_failure(opt.msg_unit, "GET_SLAMMING", opt.position_log_unit, st);
    }
    double zeta = zeta0;
    // A section without a nearest panel (index 0) takes no correction.
    const int32_t k = d.sec_level_index[size_t(isec - 1)];
    if (opt.REL_V_MODEL == 1 && opt.step > 1 && k >= 1 && m.perturbation != nullptr &&
        k <= m.perturbation->extent(2))
      zeta = zeta0 + (*m.perturbation)(3, k);
    const Immersion im = SECTION_IMMERSION(s.h_last, s.depth_last, s.tab, zeta, body);
    const double h = im.h;
    const double dzeta =
        first_time_derivative(zeta, s.level_hist[0], s.level_hist[1], opt.t, d.t_last, d.t_last2);
    Vec3 Vr = BODY_POINT_VELOCITY(body, C);
    Vr[2] -= dzeta;
    const double d2zeta0 =
        second_time_derivative(zeta0, s.elev_hist[0], s.elev_hist[1], opt.t, d.t_last, d.t_last2);
    Vec3 acc = BODY_POINT_ACCELERATION(body, C);
    acc[2] -= d2zeta0;
    const Vec3 acclin = BODY_POINT_ACCEL_LINEAR(body, C);
    const Vec3 accrest{acc[0] - acclin[0], acc[1] - acclin[1], acc[2] - acclin[2]};
    if (h > table_hmax(s.tab)) beyond_table(opt.msg_unit, isec, table_hmax(s.tab), h);
    s.wet = h > 0;
    if (h > 0) {
      if (rt::is_open(geometry::debug_log_unit))
        geometry::write_debug_log("Time/slamsec/depth = ", opt.t / std::sqrt(double(opt.GRAV)),
                                  isec, h);
      ALLOCATE_SNAPSHOT(h, im.depth, opt.SLAMPULS, s.tab, s.snap);
      if (opt.SLAMPULS) {
        const double a1 = acclin[2] + accrest[2];
        double a2;
        if (std::abs(acclin[2]) > 0.1)
          a2 = 1.1 * acclin[2] + accrest[2];
        else
          a2 = acclin[2] >= 0 ? accrest[2] + 0.2 : accrest[2] - 0.2;
        const InflowLaw f1 = find_vi_cof(opt.msg_unit, s, Vr[2], a1, h, opt.t, opt.TSTEP);
        const InflowLaw f2 = find_vi_cof(opt.msg_unit, s, Vr[2], a2, h, opt.t, opt.TSTEP);
        PRS_PULS(h, f1.h1, f2.h1, a1, a2, f1.vi_cof, f2.vi_cof, opt.TSTEP, s, s.snap, opt.DEBUGLOG);
        panels_pulse(h, s.snap, s.pan);
        PANEL_PULS_FORCES(s.pan, m.shapes, p_slam, p_slam_mode);
      } else {
        panels_cs_psi(h, s.snap, s.pan);
        Vec3 V = Vr;
        PANEL_SLAM_PRESSURES(s.pan, m.shapes, accrest, acclin, V, p_slam, p_slam_mode,
                             opt.PRS_SLAM_MAX);
      }
    }
    if (last_stage) {
      SectionOutputInputs out;
      out.isec = isec;
      out.nslamsec = d.nslamsec;
      out.t = opt.t;
      out.L = opt.L;
      out.stage = opt.stage;
      out.GRAV = opt.GRAV;
      out.DENSITY = opt.DENSITY;
      out.ndof = opt.ndof;
      out.h = h;
      out.zeta0 = zeta0;
      out.Vr = Vr;
      out.aw = aw;
      out.motion = &body;
      out.p_slam = &p_slam;
      out.p_slam_mode = &p_slam_mode;
      out.acc_hist = m.acc;
      print_slam_section(opt.msg_unit, out, s);
      write_slampos(opt.msg_unit, out, s, st.section_units);
      write_h_vr_2d(opt.msg_unit, out, s, st.section_units);
      write_h_vr_3d(opt.msg_unit, out, s, st.section_units);
      s.h_last = h;
      s.depth_last = im.depth;
      s.elev_hist = {zeta0, s.elev_hist[0]};
      s.level_hist = {zeta, s.level_hist[0]};
    }
  }
  if (last_stage) {
    d.t_last2 = d.t_last;
    d.t_last = opt.t;
    const bool in_window = opt.TSLAMVIEW1 <= opt.t && opt.t <= opt.TSLAMVIEW2;
    if (in_window && st.vtf_open)
      VTF_SLAM_UPDATE(opt.msg_unit, st.vtf_unit, st.vtf_scratch_unit, opt.t, opt.GRAV, hull.nlist,
                      *m.acc, opt.L, opt.ndof, m.rot, *m.disp, *m.x0, *m.y0, opt.REFSPEEDX,
                      opt.REFSPEEDY, d, st.vtf_counters);
    // The closing step; one that falls just past the window's end closes the
    // file at the first step after it.
    if (st.vtf_open && opt.step >= st.vtf_last_step &&
        (opt.step == st.vtf_last_step || !in_window)) {
      VTF_SLAM_CLOSE(opt.msg_unit, st.vtf_unit, st.vtf_scratch_unit);
      st.vtf_open = false;
    }
  }
}

}  // namespace tavik::solve::slamming
