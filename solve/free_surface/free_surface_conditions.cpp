#include "solve/free_surface/free_surface_conditions.hpp"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "geometry/sheet_filters.hpp"
#include "input/solver_input.hpp"
#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/free_surface/base_flow_curvature.hpp"
#include "solve/free_surface/condition_common.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/free_surface/free_surface_scratch.hpp"
#include "solve/free_surface/free_surface_smoothing.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/free_surface/free_surface_steps.hpp"
#include "solve/free_surface/free_surface_terms.hpp"
#include "solve/motions/motions.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/run_waves.hpp"
#include "solve/state/travelling_frame.hpp"
#include "solve/steering/propellers.hpp"
#include "solve/waves/fields/swd_wave.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/mirror_parts.hpp"
#include "solve/waves/stream/stream_wave.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

using namespace fsc;

namespace {
using namespace bvp_common;
}  // namespace

namespace {

// Horizontal gradient of the spline held by coefficients c (level index l of
// a history) at panel i.
void spline_gradient(const RunState& run, const geometry::PANEL_ARRAYS& pa, const FA<float, 2>& c,
                     int64_t l, int64_t i, float& gx, float& gy) {
  float du = 0, dv = 0;
  for (int m = 1; m <= 9; ++m) {
    const int64_t q = pa.neighbour_stencil(m, i);
    du += run.spline_weights_di[static_cast<size_t>(m - 1)] * c(l, q);
    dv += run.spline_weights_dj[static_cast<size_t>(m - 1)] * c(l, q);
  }
  gx = pa.panel_jacobian_inv(1, 2, i) * dv + pa.panel_jacobian_inv(1, 1, i) * du;
  gy = pa.panel_jacobian_inv(2, 2, i) * dv + pa.panel_jacobian_inv(2, 1, i) * du;
}

// fn(j) for the modes of a part: every mode of a whole body, the symmetric
// or the antisymmetric list of a half body.
template <class F>
void for_modes_of_part(const RunState& run, int32_t part, F&& fn) {
  const SOLVER_DIMS& d = run.dims;
  const ModeLists& s = run.mode_lists;
  if (d.isym != 1) {
    for (int32_t j = 1; j <= d.nmot; ++j) fn(j);
  } else if (part == 0) {
    for (int32_t k = 1; k <= d.nmot_sym; ++k) fn(s.mode_list_sym(k));
  } else {
    for (int32_t k = 1; k <= d.nmot_asym; ++k) fn(s.mode_list_asym(k));
  }
}

// The motion sum of a free-surface entry: the local-flow vertical velocity of
// the modes of a part at the last completed step (level 3). The kinematic
// condition steps the elevation explicitly from that step's state, so the
// body's motion enters at the time of the disturbance potential's vertical
// velocity; the motion of the stage being computed would lead it by a whole
// time step and make the coupled motion first order in the time step.
float motion_coupling(const RunState& run, const MotionsState& motions,
                      const FreeSurfaceState& bvp_state, int32_t part, int64_t i) {
  float B = 0;
  for_modes_of_part(run, part, [&](int32_t j) {
    B += bvp_state.potnm1(j, i) * motions.body_vel_hist(3, j) +
         bvp_state.potnm2(j, i) * bvp_state.motion_hist_fs(3, j);
  });
  return B;
}

// Sum over the modes of a part of displacement times the vertical mode shape
// at the point (x, y, z).
float body_heave_at(const RunState& run, const MotionsState& motions,
                    const FreeSurfaceState& bvp_state, int32_t part, float x, float y, float z) {
  float B = 0;
  for_modes_of_part(run, part, [&](int32_t j) {
    const float disp = motions.SDIS(4, j);
    if (disp == 0.0f) return;
    float sh[3] = {0, 0, 0};
    SHAPE_AT_POINT(bvp_state.mode_shapes, sh, j, x, y, z);
    B += disp * sh[2];
  });
  return B;
}

// The incident-velocity form of the free-surface conditions takes the
// vertical derivative of the incident velocity from the wave model: the
// stream-function wave (kind 7) and the SWD field (kind 9) give it.
void need_velocity_derivative_kind(const RunState& run) {
  if (!run.iwave_rec.model->gives_velocity_dz())
    support::stop_not_provided(
        listing_unit,
        "The incident-velocity form of the free-surface conditions (ILIN_SURF = 6) of wave kind " +
            std::to_string(run.iwave_rec.kind));
}

}  // namespace

// The current yaw angle of the body [rad].
float current_yaw(const MotionsState& motions, int32_t nmot) {
  return nmot >= 6 ? motions.SDIS(4, 6) : 0.0f;
}

// The incident velocity of the wave models evaluated off the still-water
// level (kinds 6 to 9) at free-surface entry i (mirror: its image), in
// earth axes, at the entry's incident elevation or, on_surface, at that
// elevation plus the entry's elevation of the new level.
std::array<float, 3> displaced_velocity(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                                        const MotionsState& motions,
                                        const FreeSurfaceState& bvp_state, int64_t i, bool mirror,
                                        bool on_surface) {
  const IWAVE_REC& rec = run.iwave_rec;
  float p[3];
  earth_position(run, pa, motions, i, mirror, 4, p);
  const int32_t r = static_cast<int32_t>(mirror ? i + rec.ncoll_half : i);
  p[2] = rec.pan_eta(r);
  if (on_surface) {
    const float zs = bvp_state.hist_of(0).fs_wave(lev3(4), i),
                za = run.dims.isym == 1 ? bvp_state.hist_of(1).fs_wave(lev3(4), i) : 0.0f;
    p[2] += mirror ? zs - za : zs + za;
  }
  std::array<float, 3> q{0, 0, 0};
  waves::iwave_velocity(q.data(), p, run.time, rec);
  return q;
}

// Whether the wave kind's velocity is evaluated off the still-water level by
// its model (the extreme wave, the stream-function wave, the HOSM and SWD
// fields).
bool model_velocity_off_level(const IWAVE_REC& rec) {
  return rec.model->velocity_off_level();
}

namespace {

// Whether the free surface is convected by the differences of the banded
// operators (SPLINES false at forward speed) rather than by the splines. The
// elevation of the kinematic step and the potential of the dynamic step then
// take one derivative along the relative flow: the explicit convection of
// the elevation is then balanced by the implicit one of the potential, and a
// plane wave keeps its amplitude; with the splines' derivative on one side
// and the differences' on the other every short wave grows each step.
bool banded_convection(const input::TavikInp& inp) {
  return !inp.SPLINES && std::fabs(inp.SPEEDX) > 0.01f;
}

bool ring_panel(const geometry::PANEL_ARRAYS& pa, int32_t s, int32_t r, int32_t c) {
  return c == 1 || c == pa.NP1(s) || r == 1 || r == pa.NP2(s);
}

// fn(sheet, row, column, entry, row of the free-surface system) for the
// free-surface entries of a phase.
template <class F>
void for_free_surface_entries(const input::TavikInp& inp, const geometry::PANEL_ARRAYS& pa,
                              int32_t nsheet, F&& fn, EntryPhase phase = EntryPhase::all,
                              EquationRange range = {}) {
  // Transom entries exist only for a transom stern at speed.
  const bool transoms = inp.SPEEDX > 0.1f && inp.ITRANSOM == 1;
  if ((phase == EntryPhase::all || phase == EntryPhase::transoms) && transoms)
    walk_free_surface(pa, nsheet, [&](int32_t s, int32_t r, int32_t c, int64_t i, int32_t k) {
      if (is_transom_panel(pa, i, inp.SPEEDX, inp.ITRANSOM)) fn(s, r, c, i, k);
    });
  const auto interior = [&](int32_t s, int32_t r, int32_t c, int64_t i, int32_t k) {
    if (!transoms || !is_transom_panel(pa, i, inp.SPEEDX, inp.ITRANSOM)) fn(s, r, c, i, k);
  };
  if (phase == EntryPhase::all)
    walk_free_surface_parallel(pa, nsheet, interior);
  else if (phase == EntryPhase::interior)
    walk_free_surface_team(pa, nsheet, interior);
  else if (phase == EntryPhase::interior_range)
    walk_free_surface_range(pa, nsheet, range.first, range.last, interior);
}

// The B-spline filter of the f-th free-surface sheet on that sheet's own
// coefficients (the ncoll after offset): the filter kept in memory, or read
// from its file and released again.
void filter_sheet(const FreeSurfaceState& bvp_state, const input::TavikInp& inp, int32_t f,
                  int64_t offset, int32_t ncoll, std::span<float> coef) {
  auto& kept = bvp_state.bspline_filters;
  const bool listed = inp.MEM_FILTER
                          ? static_cast<size_t>(f) <= kept.size()
                          : static_cast<size_t>(f) <= bvp_state.filter_sheet_flag.size() &&
                                bvp_state.filter_sheet_flag(f) != 0;
  if (!listed) {
    (void)rt::write_list(listing_unit, "ERROR: Error detected in the free-surface filter:");
    (void)rt::write_list(listing_unit,
                         "The set-up's filter list has no B-spline filter for free-surface sheet " +
                             std::to_string(f) + ".");
    support::error_stop();
  }
  if (inp.MEM_FILTER) {
    apply_sheet_filter(listing_unit, kept[static_cast<size_t>(f - 1)], offset, ncoll, coef);
    return;
  }
  geometry::bspline_filter_2d fmat;
  geometry::read_bspline_filter_2D(listing_unit, bvp_state.filter_sheet_flag(f),
                                   bvp_state.filter_sheet_file(f), fmat);
  apply_sheet_filter(listing_unit, fmat, offset, ncoll, coef);
  geometry::destroy_bspline_filter_2D(listing_unit, fmat);
}

}  // namespace
namespace fsc {

// The free-surface coefficients of a pass from the solution (rows 1..nfstot)
// into BVP_SOL, smoothed in a filter step.
void spline_fit_coefficients(const input::TavikInp& inp, const RunState& run,
                             const geometry::PANEL_ARRAYS& pa, FreeSurfaceState& bvp_state,
                             int32_t part, std::span<const float> sol) {
  FA<float, 1>& x = bvp_state.bvp_sol[part];
  int64_t o = 0;
  int64_t k = 0;
  int32_t fs_sheet = 0;  // free-surface sheets so far: the number of a sheet's filter
  for (int32_t s = 1; s <= run.nsheet; ++s) {
    const int64_t n = pa.NP(s);
    if (pa.KP(s) == 1 || pa.KP(s) == 2) {
      for (int64_t i = o + 1; i <= o + n; ++i) x(i) = 0.0f;
    } else if (pa.KP(s) == 3) {
      for (int64_t i = 1; i <= n; ++i) x(o + i) = sol[static_cast<size_t>(k + i - 1)];
      k += n;
      ++fs_sheet;
      if (run.filter_step_flag == 1) {
        std::span<float> c(x.data(), static_cast<size_t>(x.extent(1)));
        if (inp.B_FILTER)
          filter_sheet(bvp_state, inp, fs_sheet, o, static_cast<int32_t>(n), c);
        else if (inp.FILTER_3P)
          geometry::sheet_spline_coefficients_filtered(o, pa.NP1(s), pa.NP2(s), c, inp.DAMP_FILTER);
        else
          geometry::sheet_spline_coefficients(o, pa.NP1(s), pa.NP2(s), c);
      }
    }
    o += n;
  }
}
}  // namespace fsc
namespace {

// The entry values of a part's coefficients BVP_SOL into BVP_KNOWN, shared
// over the threads of the enclosing parallel region (team), or by the
// calling thread alone.
void spline_fit_values(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                       FreeSurfaceState& bvp_state, int32_t part, bool team) {
  const FA<float, 1>& x = bvp_state.bvp_sol[part];
  FA<float, 1>& v = bvp_state.bvp_known[part];
  const std::span<const float> c(x.data(), static_cast<size_t>(x.extent(1)));
  const std::span<float> values(v.data(), static_cast<size_t>(v.extent(1)));
  if (team)
    geometry::spline_panel_values_team(run.nsheet, pa.NP1, pa.NP2, pa.neighbour_stencil, pa.indom,
                                       c, values);
  else
    geometry::spline_panel_values_one_thread(run.nsheet, pa.NP1, pa.NP2, pa.neighbour_stencil,
                                             pa.indom, c, values);
}

// fn(i) for i = first..last: shared over the threads of the enclosing
// parallel region without a barrier at the end (team), or by the calling
// thread alone.
template <class F>
void for_entries(bool team, int64_t first, int64_t last, F&& fn) {
  if (team) {
#pragma omp for schedule(static) nowait
    for (int64_t i = first; i <= last; ++i) fn(i);
  } else {
    for (int64_t i = first; i <= last; ++i) fn(i);
  }
}

// Banded solve with the factors of a band matrix; a non-zero status stops.
void band_solve(FA<float, 2>& ab, int32_t kl, FA<int32_t, 1>& ipiv, std::span<float> rhs,
                const char* name) {
  const lapack_int n = static_cast<lapack_int>(rhs.size());
  // No NaN scan of the factors at every solve (LAPACKE's checking form).
  const lapack_int info =
      LAPACKE_sgbtrs_work(LAPACK_COL_MAJOR, 'N', n, kl, kl, 1, ab.data(),
                          static_cast<lapack_int>(ab.extent(1)), ipiv.data(), rhs.data(), n);
  if (info != 0) {
    (void)rt::write_list(listing_unit,
                         std::string("ERROR: Error in the banded solve with ") + name + ": info = ",
                         static_cast<int32_t>(info));
    support::error_stop();
  }
  for (float& v : rhs) v += 0.0f;
}

// The sparse solve of a part in place; a failed solve stops the run.
void sparse_solve(SparseHandles& sh, FscHandle h, int32_t part, std::span<float> rhs) {
  const int status = fsc_solve_status(sh, h, rhs, part == 1);
  if (status != 0) fsc_solve_stop(listing_unit, status);
}

// Progress of the parts' right-hand sides and solves in one region, shared
// by its threads.
struct PartsProgress {
  std::atomic<int32_t> next_chunk[2] = {0, 0};  // chunks of each part's equations handed out
  std::atomic<int32_t> done[2] = {0, 0};        // equations of each part computed
  std::atomic<int32_t> next_part{0};            // parts handed out to be solved
  SolveProgress solve[2];  // each part's solve, joined by the threads left idle
};

// Inside a parallel region of which every thread calls it: the right-hand
// side of each part, rhs_of(part, range) over chunks of its n equations that
// the threads take as they come, then each part's sparse solve, and
// after(part), on the first thread free once its right-hand side is
// complete. No barrier: the solves need not wait for the last thread of the
// team to wake, and a thread that comes late finds the work done.
template <class RhsOf, class After>
void rhs_then_solve_parts_team(SparseHandles& sh, FscHandle h, int32_t parts, int32_t n,
                               PartsProgress& progress, const std::span<float> (&rhs)[2],
                               int (&status)[2], RhsOf&& rhs_of, After&& after) {
  constexpr int32_t chunk = condition_chunk;
  for (int32_t part = 0; part < parts; ++part)
    for (int32_t c;
         (c = progress.next_chunk[part].fetch_add(1, std::memory_order_relaxed)) * chunk < n;) {
      const EquationRange range{c * chunk, std::min(n, (c + 1) * chunk)};
      rhs_of(part, range);
      progress.done[part].fetch_add(range.last - range.first, std::memory_order_release);
      platform::notify_waiters();
    }
  int32_t part = 0;
  for (; (part = progress.next_part.fetch_add(1, std::memory_order_relaxed)) < parts;) {
    // The chunks still being computed are short.
    platform::wait_until([&] { return progress.done[part].load(std::memory_order_acquire) >= n; });
    status[part] = fsc_solve_join(sh, h, rhs[part], part == 1, progress.solve[part], true);
    if (status[part] == 0) after(part);
  }
  // Every part is being solved: the threads left join the solves in flight,
  // by turns the one part first or the other.
  for (int32_t i = 0; i < parts; ++i) {
    const int32_t p = (part + i) % parts;
    (void)fsc_solve_join(sh, h, rhs[p], p == 1, progress.solve[p], false);
  }
}

}  // namespace
namespace fsc {

// After the region: a failed solve stops the run, the symmetric part's first.
void stop_on_failed_solve(int32_t parts, const int (&status)[2]) {
  for (int32_t part = 0; part < parts; ++part)
    if (status[part] != 0) fsc_solve_stop(listing_unit, status[part]);
}
}  // namespace fsc
namespace {

// The banded collocation solve of one pass: the antisymmetric part of a
// half body has its own matrix.
void collocation_band_solve(FreeSurfaceState& bvp_state, int32_t nbandc, int32_t part,
                            std::span<float> rhs) {
  FreeSurfaceState& m = bvp_state;
  if (part == 1 && m.CMAT_A.size() > 0)
    band_solve(m.CMAT_A, nbandc, m.ipiv_cmat_a, rhs, "CMAT");
  else
    band_solve(m.CMAT, nbandc, m.ipiv_cmat, rhs, "CMAT");
}

// ---- kinematic condition ---------------------------------------------------

// The right-hand side of a transom entry of the kinematic condition: the
// body's vertical motion at the transom point less the incident elevation
// there, plus the transom height in the symmetric pass.
float kinematic_transom(const input::TavikInp& inp, const RunState& run,
                        const MotionsState& motions, const FreeSurfaceState& bvp_state,
                        int32_t part, int64_t i) {
  const TransomData& td = bvp_state.transom;
  const float x = td.transom_x(i), y = td.transom_y(i), z = td.transom_z(i);
  const float B = body_heave_at(run, motions, bvp_state, part, x, y, z);
  float eta = 0;
  if (incident_on(inp, run)) {
    // The transom point's earth-fixed horizontal position.
    const BodyPose pose = motions.pose();
    float X = pose.x0ssg[4] + x, Y = pose.y0ssg[4] + y;
    if (inp.ILIN != 0) {
      const auto R = [&](int r, int c) {
        return pose.EUL[static_cast<size_t>((r - 1) + 3 * (c - 1))];
      };
      X = pose.x0ssg[4] + R(1, 1) * x + R(1, 2) * y + motions.SDIS(4, 1);
      Y = pose.y0ssg[4] + R(2, 1) * x + R(2, 2) * y + motions.SDIS(4, 2);
    }
    const bool half = run.dims.isym == 1;
    if (waves::iwave_calm(run.iwave_rec)) {
      const WaveComponents w = run_components(inp, run);
      if (part == 0)
        INCETAS(half ? 1 : 0, X, Y, run.time, w, eta);
      else
        INCETAA(X, Y, run.time, w, eta);
    } else {
      const float p[3] = {X, Y, 0}, pm[3] = {X, -Y, 0};
      const float e = waves::iwave_elevation(p, run.time, run.iwave_rec);
      if (!half)
        eta = e;
      else {
        const float em = waves::iwave_elevation(pm, run.time, run.iwave_rec);
        eta = part == 0 ? (e + em) / 2 : (e - em) / 2;
      }
    }
  }
  return part == 0 ? B - eta + z : B - eta;
}

}  // namespace

void apply_sheet_filter(int32_t listing, const geometry::bspline_filter_2d& fmat, int64_t offset,
                        int32_t ncoll, std::span<float> coef) {
  geometry::apply_bspline_filter_2D(
      listing, fmat, ncoll, coef.subspan(static_cast<size_t>(offset), static_cast<size_t>(ncoll)));
}

namespace {

// The incident elevation gradient at the free-surface entries 1..n
// (IncidentGradient): the component set's gradient by GRADETA, or the wave
// model's gradient of the step from the record.
// Fills g (its vectors, and the entries' positions in points, keep their
// storage from call to call).
void incident_gradient(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const MotionsState& motions, int32_t n,
                       IncidentGradient& g, std::vector<float>& points) {
  const bool half = run.dims.isym == 1;
  for (std::vector<float>* v : {&g.sx, &g.sy, &g.ax, &g.ay})
    v->assign(static_cast<size_t>(n), 0.0f);
  if (waves::iwave_calm(run.iwave_rec)) {
    points.resize(3 * static_cast<size_t>(n));
    for (int64_t i = 1; i <= n; ++i)
      earth_position(run, pa, motions, i, false, 4, &points[3 * static_cast<size_t>(i - 1)]);
    GRADETA(run.dims.isym, n, points, run.time, run_components(inp, run), g.sx, g.sy, g.ax, g.ay);
    if (inp.ILIN == 3) {
      const float psi = current_yaw(motions, run.dims.nmot);
      for (size_t i = 0; i < g.sx.size(); ++i) {
        turn(g.sx[i], g.sy[i], psi);
        turn(g.ax[i], g.ay[i], psi);
      }
    }
    return;
  }
  const IWAVE_REC& rec = run.iwave_rec;
  int64_t o = 0;
  for (int32_t s = 1; s <= run.nsheet; ++s) {
    if (pa.KP(s) == 3)
      for (int64_t i = o + 1; i <= o + pa.NP(s); ++i) {
        const size_t k = static_cast<size_t>(i - 1);
        const int32_t r = static_cast<int32_t>(i);
        if (half) {
          const waves::Vec2 vs = waves::SYM_VEC2(r, rec), va = waves::ANTI_VEC2(r, rec);
          g.sx[k] = vs[0], g.sy[k] = vs[1], g.ax[k] = va[0], g.ay[k] = va[1];
        } else {
          g.sx[k] = rec.pan_grad(1, r), g.sy[k] = rec.pan_grad(2, r);
        }
      }
    o += pa.NP(s);
  }
}

// The incident wave's horizontal velocity and elevation gradient at a
// free-surface entry (+y) and at its mirror image (-y), each at its own
// position, in body axes.
struct SurfaceIncident {
  float u = 0, v = 0, gx = 0, gy = 0;      // at the entry
  float um = 0, vm = 0, gxm = 0, gym = 0;  // at the mirror image
};

SurfaceIncident surface_incident(const input::TavikInp& inp, const RunState& run,
                                 const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                                 const IncidentGradient& g, int64_t i) {
  SurfaceIncident d;
  if (!incident_on(inp, run)) return d;
  const size_t k = static_cast<size_t>(i - 1);
  const bool half = run.dims.isym == 1;
  if (waves::iwave_calm(run.iwave_rec)) {
    const WaveComponents w = run_components(inp, run);
    const float psi = current_yaw(motions, run.dims.nmot);
    float p[3], wz;
    earth_position(run, pa, motions, i, false, 4, p);
    INCVELS(0, p[0], p[1], p[2], run.time, w, d.u, d.v, wz);
    turn(d.u, d.v, psi);
    d.gx = g.sx[k] + g.ax[k], d.gy = g.sy[k] + g.ay[k];
    if (half) {
      earth_position(run, pa, motions, i, true, 4, p);
      INCVELS(0, p[0], p[1], p[2], run.time, w, d.um, d.vm, wz);
      turn(d.um, d.vm, psi);
      d.gxm = g.sx[k] - g.ax[k], d.gym = g.ay[k] - g.sy[k];
    }
    return d;
  }
  const IWAVE_REC& rec = run.iwave_rec;
  const int32_t r = static_cast<int32_t>(i);
  d.u = rec.row_vel(1, r), d.v = rec.row_vel(2, r), d.gx = rec.pan_grad(1, r),
  d.gy = rec.pan_grad(2, r);
  if (half) {
    const int32_t m = r + rec.ncoll_half;
    d.um = rec.row_vel(1, m), d.vm = rec.row_vel(2, m), d.gxm = rec.pan_grad(1, m),
    d.gym = rec.pan_grad(2, m);
  }
  return d;
}

// The vertical derivative of the incident velocity at free-surface entry i
// (mirror: its image) at its still-water position, from the wave models that
// give it (the stream-function wave, kind 7; the SWD field, kind 9), its
// horizontal part in body axes in the body-nonlinear modes; zero while the
// incident wave is off.
struct VelocityDz {
  float x = 0, y = 0, z = 0;
};

VelocityDz incident_velocity_dz(const input::TavikInp& inp, const RunState& run,
                                const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                                int64_t i, bool mirror) {
  VelocityDz a;
  if (!incident_on(inp, run)) return a;
  float p[3], r[3] = {0, 0, 0};
  earth_position(run, pa, motions, i, mirror, 4, p);
  if (!run.iwave_rec.model->gives_velocity_dz()) return a;
  waves::iwave_velocity_dz(r, p, run.time, run.iwave_rec);
  if (inp.ILIN > 0) turn(r[0], r[1], current_yaw(motions, run.dims.nmot));
  a.x = r[0], a.y = r[1], a.z = r[2];
  return a;
}

// The vertical incident acceleration at free-surface entry i (mirror: its
// image) at its still-water position, from the models of kinds 7 and 9.
float incident_vertical_acceleration(const input::TavikInp& inp, const RunState& run,
                                     const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                                     int64_t i, bool mirror) {
  if (!incident_on(inp, run)) return 0.0f;
  float p[3], acc[3] = {0, 0, 0};
  earth_position(run, pa, motions, i, mirror, 4, p);
  if (run.iwave_rec.model->gives_velocity_dz())
    waves::iwave_acceleration(acc, p, run.time, run.iwave_rec);
  return acc[2];
}

// The incident-velocity form of the kinematic condition at interior entry i
// of a pass (ILIN_SURF = 6): the disturbance elevation convected by the
// frame, the base flow and the incident wave, and stretched by the incident
// velocity's vertical change along the incident slope. z holds the parts of
// the last step's elevation at the entry and of its gradient: the entry
// takes their sum, a half body's mirror image their difference (its y slope
// by the mirror rule).
struct ElevationParts {
  float s = 0, a = 0, sx = 0, sy = 0, ax = 0, ay = 0;  // symmetric, antisymmetric
};

float incident_velocity_form(const input::TavikInp& inp, const RunState& run,
                             const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                             const FreeSurfaceState& bvp_state, int32_t part, int64_t i,
                             const ElevationParts& z, const SurfaceIncident& w) {
  const float fx = bvp_state.fs_term_1(i), fy = bvp_state.fs_term_2(i);
  const float bx = bvp_state.baseflow_vel1(i), by = bvp_state.baseflow_vel2(i);
  const auto term = [&](bool mirror, float zt, float ztx, float zty, float uI, float vI, float gx,
                        float gy, float bfy) {
    const VelocityDz a = incident_velocity_dz(inp, run, pa, motions, i, mirror);
    return zt * (a.z - (gx * a.x + gy * a.y)) + ztx * (fx - uI - bx) + zty * (fy - vI - bfy);
  };
  const float tp = term(false, z.s + z.a, z.sx + z.ax, z.sy + z.ay, w.u, w.v, w.gx, w.gy, by);
  if (run.dims.isym != 1) return tp;
  const float tm = term(true, z.s - z.a, z.sx - z.ax, z.ay - z.sy, w.um, w.vm, w.gxm, w.gym, -by);
  return mirror_part(run.dims.isym, part, tp, tm);
}

// This pass's part of the incident elevation at free-surface entry i.
float incident_elevation_part(const input::TavikInp& inp, const RunState& run,
                              const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                              int32_t part, int64_t i) {
  const bool half = run.dims.isym == 1;
  if (waves::iwave_calm(run.iwave_rec)) {
    const WaveComponents w = run_components(inp, run);
    float p[3], eta = 0;
    earth_position(run, pa, motions, i, false, 4, p);
    if (part == 0)
      INCETAS(half ? 1 : 0, p[0], p[1], run.time, w, eta);
    else
      INCETAA(p[0], p[1], run.time, w, eta);
    return eta;
  }
  const IWAVE_REC& rec = run.iwave_rec;
  const int32_t r = static_cast<int32_t>(i);
  const float e = rec.pan_eta(r);
  if (!half) return e;
  const float em = rec.pan_eta(r + rec.ncoll_half);
  return part == 0 ? (e + em) / 2 : (e - em) / 2;
}

}  // namespace
namespace fsc {

// The right-hand side of the kinematic condition of one pass, rows
// 1..nfstot, with the incident elevation gradient GI of the step.
void kinematic_rhs(const input::TavikInp& inp, const RunState& run,
                   const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                   const FreeSurfaceState& bvp_state, int32_t part, const IncidentGradient& GI,
                   std::span<float> rhs, EntryPhase phase, EquationRange range) {
  const SOLVER_DIMS& d = run.dims;
  const bool incident_term = incident_on(inp, run) && inp.IFSCOND == 1;
  const bool quad = inp.ILIN_SURF == 2 || inp.ILIN_SURF == 3,
             inc = inp.ILIN_SURF == 4 || inp.ILIN_SURF == 5;
  // The incident-velocity form replaces the convective terms and E.
  const bool velocity_form = inp.ILIN_SURF == 6;
  const float dt = inp.TSTEP;
  const float step = inp.ISCHEME == 1 ? dt : 2 * dt;
  const float u = motions.body_vel_hist(4, 1), v = motions.body_vel_hist(4, 2),
              r_yaw = d.nmot >= 6 ? motions.body_vel_hist(4, 6) : 0.0f;
  const int32_t parts = d.isym != 0 && run.ntot_asym == run.ntot ? 2 : 1;
  const FA<float, 2>& zc = bvp_state.hist_of(part).fs_wave_coef;
  const FA<float, 2>& zc_other = bvp_state.hist_of(1 - part < parts ? 1 - part : part).fs_wave_coef;
  const FA<float, 2>& zh = bvp_state.hist_of(part).fs_wave;
  const FA<float, 2>& zh_other = bvp_state.hist_of(1 - part < parts ? 1 - part : part).fs_wave;
  const bool fd_convection = banded_convection(inp);
  const bool curvature_term = !velocity_form && input::linearised_about_base_flow(inp);
  const auto entry = [&](int32_t s, int32_t r, int32_t c, int64_t i, int32_t k) {
    float& out = rhs[static_cast<size_t>(k - 1)];
    if (is_transom_panel(pa, i, inp.SPEEDX, inp.ITRANSOM)) {
      out = kinematic_transom(inp, run, motions, bvp_state, part, i);
      return;
    }
    if (ring_panel(pa, s, r, c)) {
      out = 0.0f;
      return;
    }
    float zx, zy;
    float ox = 0, oy = 0;  // the gradient of the other part of a half body
    if (fd_convection) {
      fd_horizontal_gradient(bvp_state, zh, lev3(3), i, k, zx, zy);
      if (d.isym == 1) fd_horizontal_gradient(bvp_state, zh_other, lev3(3), i, k, ox, oy);
    } else {
      spline_gradient(run, pa, zc, lev3(3), i, zx, zy);
      if (d.isym == 1) spline_gradient(run, pa, zc_other, lev3(3), i, ox, oy);
    }
    float E = 0;
    // The symmetric (s) and antisymmetric (a) parts of the elevation
    // gradient; this pass's own part is (zx, zy).
    const float zsx = part == 0 ? zx : ox, zsy = part == 0 ? zy : oy;
    const float zax = part == 0 ? ox : zx, zay = part == 0 ? oy : zy;
    if (!velocity_form && inp.ILIN >= 1 && inp.CONVECT_SSG == 1) {
      // Convected elevation: the body's horizontal motion carries the grid.
      // In a pass of a half body the yaw term -y r zeta_x, odd in y times
      // the x slope, takes the other part's slope, as v zeta_y does.
      const float x = pa.xct(1, i), y = pa.xct(2, i);
      E += d.isym == 1 ? u * zx - y * r_yaw * ox + (v + x * r_yaw) * oy
                       : (u - y * r_yaw) * zx + (v + x * r_yaw) * zy;
    }
    if (quad || inc) {
      const SurfaceIncident w = surface_incident(inp, run, pa, motions, GI, i);
      if (quad) {
        // Quadratic velocity-slope term: the total slope times the total
        // horizontal velocity (incident plus disturbance, newest level).
        const auto& gs = bvp_state.hist_of(0).flow_vector;
        const auto& ga = bvp_state.hist_of(d.isym == 1 ? 1 : 0).flow_vector;
        const float usx = gs(4, 1, i), usy = gs(4, 2, i);
        const float uax = d.isym == 1 ? ga(4, 1, i) : 0.0f, uay = d.isym == 1 ? ga(4, 2, i) : 0.0f;
        const float sax = d.isym == 1 ? zax : 0.0f, say = d.isym == 1 ? zay : 0.0f;
        const float fp =
            -((zsx + sax + w.gx) * (w.u + usx + uax) + (zsy + say + w.gy) * (w.v + usy + uay));
        const float fm =
            -((zsx - sax + w.gxm) * (w.um + usx - uax) + (say - zsy + w.gym) * (w.vm + uay - usy));
        E += mirror_part(run.dims.isym, part, fp, fm);
      } else if (model_velocity_off_level(run.iwave_rec) && incident_on(inp, run)) {
        // The model's velocity on the displaced free surface less that at
        // the incident surface, along the incident slope.
        const auto term = [&](bool mirror, float gx, float gy) {
          std::array<float, 3> q1 = displaced_velocity(run, pa, motions, bvp_state, i, mirror,
                                                       false),
                               q2 =
                                   displaced_velocity(run, pa, motions, bvp_state, i, mirror, true);
          if (inp.ILIN > 0) {
            turn(q1[0], q1[1], current_yaw(motions, run.dims.nmot));
            turn(q2[0], q2[1], current_yaw(motions, run.dims.nmot));
          }
          return (q2[2] - (q2[0] * gx + q2[1] * gy)) - (q1[2] - (q1[0] * gx + q1[1] * gy));
        };
        const float fp = term(false, w.gx, w.gy);
        E += mirror_part(run.dims.isym, part, fp, d.isym == 1 ? term(true, w.gxm, w.gym) : fp);
      } else {
        // Incident-wave surface correction of the linear kinds.
        E += mirror_part(run.dims.isym, part, -(w.u * w.gx + w.v * w.gy),
                         -(w.um * w.gxm + w.vm * w.gym));
      }
    }
    float I = 0;
    if (incident_term) {
      const size_t e = static_cast<size_t>(i - 1);
      I = part == 0
              ? -(GI.sx[e] * bvp_state.baseflow_vel1(i) + GI.sy[e] * bvp_state.baseflow_vel2(i))
              : -(GI.ax[e] * bvp_state.baseflow_vel1(i) + GI.ay[e] * bvp_state.baseflow_vel2(i));
    }
    float convection;
    if (velocity_form) {
      const bool half = d.isym == 1;
      const float z3 = zh(lev3(3), i), o3 = half ? zh_other(lev3(3), i) : 0.0f;
      const ElevationParts z{part == 0 ? z3 : o3, part == 0 ? o3 : z3, zsx, zsy,
                             half ? zax : 0.0f,   half ? zay : 0.0f};
      convection = incident_velocity_form(inp, run, pa, motions, bvp_state, part, i, z,
                                          surface_incident(inp, run, pa, motions, GI, i));
    } else {
      convection = (bvp_state.fs_term_1(i) - bvp_state.baseflow_vel1(i)) * zx +
                   (bvp_state.fs_term_2(i) - bvp_state.baseflow_vel2(i)) * zy;
    }
    // The propellers' pulsating sources lift the surface with their vertical velocity.
    if (bvp_state.propellers && prop_count(*bvp_state.propellers) > 0) {
      const PROPELLER_DATA& props = *bvp_state.propellers;
      const Vec3f P{pa.xct(1, i), pa.xct(2, i), pa.xct(3, i)};
      E += part == 0 ? prop_fs_term(props, P, run.time) : prop_fs_term_b(props, P, run.time);
    }
    if (curvature_term) {
      // The steady flow's vertical stretching lifts the surface it carries:
      // zeta d2(Phi)/dz2 of the disturbance and, with the incident wave in
      // the conditions, of the incident elevation.
      E += base_flow_curvature(pa, bvp_state.baseflow_vel1, bvp_state.baseflow_vel2, s, r, c, i) *
           (zh(lev3(3), i) +
            (incident_term ? incident_elevation_part(inp, run, pa, motions, part, i) : 0.0f));
    }
    const float nu = bvp_state.fs_patch(i);
    const float F = convection + bvp_state.hist_of(part).normal_velocity(lev3(3), i) -
                    nu * (zh(lev3(3), i) - nu * bvp_state.hist_of(part).potential(3, i) / 4) + I +
                    E;
    float zeta = inp.ISCHEME == 1 ? zh(lev3(3), i) + dt * F : zh(lev3(2), i) + 2 * dt * F;
    zeta += step * motion_coupling(run, motions, bvp_state, part, i);
    out = zeta;
  };
  for_free_surface_entries(inp, pa, run.nsheet, entry, phase, range);
}

// Whether the kinematic right-hand side of the antisymmetric part reads the
// new elevation of the symmetric part: the wave models' velocity on the
// displaced free surface takes both parts' new elevation.
bool kinematic_parts_coupled(const input::TavikInp& inp, const RunState& run) {
  return (inp.ILIN_SURF == 4 || inp.ILIN_SURF == 5) && model_velocity_off_level(run.iwave_rec) &&
         incident_on(inp, run);
}

// Right-hand-side buffers of the free-surface conditions, one per part (0,
// 1), kept from step to step; 2 and 3 those of the dynamic condition where
// it is formed while the kinematic one is still being solved.
std::span<float> condition_rhs(FreeSurfaceState& bvp_state, const RunState& run, int32_t part,
                               int32_t n) {
  std::vector<float>& v =
      free_surface_scratch(bvp_state, run).condition_rhs[static_cast<size_t>(part)];
  v.resize(static_cast<size_t>(n));
  return v;
}
}  // namespace fsc
namespace {

bool reads_incident_gradient(const input::TavikInp& inp) {
  return inp.IFSCOND == 1 || inp.ILIN_SURF > 1;
}

}  // namespace
namespace fsc {

// The incident elevation gradient of the step when a term reads it, else
// empty; this thread's, kept from call to call.
const IncidentGradient& step_incident_gradient(const input::TavikInp& inp, const RunState& run,
                                               const geometry::PANEL_ARRAYS& pa,
                                               const MotionsState& motions,
                                               FreeSurfaceState& bvp_state) {
  static const IncidentGradient none;
  if (!reads_incident_gradient(inp)) return none;
  FreeSurfaceThreadScratch& scratch = free_surface_thread_scratch(bvp_state, run);
  incident_gradient(inp, run, pa, motions, run.ntot, scratch.incident_gradient,
                    scratch.incident_points);
  return scratch.incident_gradient;
}

// The symmetry parts of the conditions: two for a half body, else one.
int32_t condition_parts(const RunState& run) {
  return run.dims.isym != 0 && run.ntot_asym == run.ntot ? 2 : 1;
}

// Before the kinematic condition: the wave kind's check of the
// incident-velocity form, and the body displacement the free surface sees.
void kinematic_prelude(const input::TavikInp& inp, const RunState& run, const MotionsState& motions,
                       FreeSurfaceState& bvp_state) {
  const SOLVER_DIMS& d = run.dims;
  if (inp.ILIN_SURF == 6) need_velocity_derivative_kind(run);
  for (int32_t j = 1; j <= d.nmot; ++j)
    for (int32_t L : {3, 4})
      bvp_state.motion_hist_fs(L, j) = inp.ILIN > 0 && j == 6 ? 0.0f : motions.SDIS(L, j);
}

LevelHistories level_histories(FreeSurfaceState& bvp_state, FreeSurfaceField field, int32_t part) {
  const bool elevation = field == FreeSurfaceField::elevation;
  return {elevation ? bvp_state.hist_of(part).fs_wave_coef : bvp_state.hist_of(part).potential_coef,
          elevation ? bvp_state.hist_of(part).fs_wave : bvp_state.hist_of(part).potential,
          elevation ? lev3(4) : 4, bvp_state.bvp_known[part], bvp_state.bvp_sol[part]};
}

// Whether a sheet's entries keep potential histories: the body's and the
// free surface's.
bool potential_sheet(int32_t KP) {
  return KP == 1 || KP == 3;
}

// The entry values of a part's new elevation and its level-4 histories, on
// the threads of the enclosing region (team) or the calling thread alone.
void store_elevation(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                     FreeSurfaceState& bvp_state, int32_t part, bool team) {
  spline_fit_values(run, pa, bvp_state, part, team);
  const LevelHistories h = level_histories(bvp_state, FreeSurfaceField::elevation, part);
  for_entries(team, 1, run.ntot, [&](int64_t i) { h.store(i); });
}
}  // namespace fsc

void KINFSC_RHS(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                const MotionsState& motions, FreeSurfaceState& bvp_state, int32_t part,
                std::span<float> rhs) {
  kinematic_rhs(inp, run, pa, motions, bvp_state, part,
                step_incident_gradient(inp, run, pa, motions, bvp_state), rhs);
}

void KINFSC(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
            const MotionsState& motions, FreeSurfaceState& bvp_state) {
  const SOLVER_DIMS& d = run.dims;
  kinematic_prelude(inp, run, motions, bvp_state);
  // The incident elevation gradient, when a term of the step reads it.
  const IncidentGradient& GI = step_incident_gradient(inp, run, pa, motions, bvp_state);
  const int32_t parts = condition_parts(run);
  const std::span<float> rhs[2] = {condition_rhs(bvp_state, run, 0, d.nfstot),
                                   condition_rhs(bvp_state, run, 1, d.nfstot)};
  const auto solve = [&](int32_t part) {
    if (inp.SPLINES) {
      sparse_solve(bvp_state.sparse_handles, FscHandle::kin, part, rhs[part]);
    } else {
      platform::BlasThreads threads(run.blas_threads);
      collocation_band_solve(bvp_state, run.dims.nbandc, part, rhs[part]);
    }
  };
  // A half body's parts are stepped together unless the antisymmetric
  // part's right-hand side reads the symmetric part's new elevation.
  const bool together = parts == 1 || !kinematic_parts_coupled(inp, run);
  const auto store = [&](int32_t part, bool team) {
    store_elevation(run, pa, bvp_state, part, team);
  };
  // Outside the filter steps a part's coefficients and entry values need
  // nothing but its own solution: the thread that solved it stores them.
  const bool stored_with_solves = together && inp.SPLINES && run.filter_step_flag != 1;
  if (together) {
    // The transom entries on this thread (their set-up checked as they are met).
    for (int32_t part = 0; part < parts; ++part)
      kinematic_rhs(inp, run, pa, motions, bvp_state, part, GI, rhs[part], EntryPhase::transoms);
    // Both parts' right-hand sides, then their sparse solves side by side,
    // in one parallel region (the sparse solves as soon as their part's
    // right-hand side is complete).
    int status[2] = {0, 0};
    PartsProgress progress;
#pragma omp parallel num_threads(platform::loop_team(free_surface_positions(pa, run.nsheet)))
    {
      if (inp.SPLINES) {
        rhs_then_solve_parts_team(
            bvp_state.sparse_handles, FscHandle::kin, parts, d.nfstot, progress, rhs, status,
            [&](int32_t part, EquationRange range) {
              kinematic_rhs(inp, run, pa, motions, bvp_state, part, GI, rhs[part],
                            EntryPhase::interior_range, range);
            },
            [&](int32_t part) {
              if (!stored_with_solves) return;
              spline_fit_coefficients(inp, run, pa, bvp_state, part, rhs[part]);
              store(part, false);
            });
      } else {
        for (int32_t part = 0; part < parts; ++part)
          kinematic_rhs(inp, run, pa, motions, bvp_state, part, GI, rhs[part],
                        EntryPhase::interior);
      }
    }
    if (inp.SPLINES)
      stop_on_failed_solve(parts, status);
    else
      for (int32_t part = 0; part < parts; ++part) solve(part);
    if (stored_with_solves) return;
    for (int32_t part = 0; part < parts; ++part)
      spline_fit_coefficients(inp, run, pa, bvp_state, part, rhs[part]);
  }
  for (int32_t part = 0; part < parts; ++part) {
    if (!together) {
      kinematic_rhs(inp, run, pa, motions, bvp_state, part, GI, rhs[part]);
      solve(part);
      spline_fit_coefficients(inp, run, pa, bvp_state, part, rhs[part]);
#pragma omp parallel num_threads(platform::loop_team(run.ntot, entry_store_ns, 2))
      store(part, true);
    } else if (part == 0) {
#pragma omp parallel num_threads(platform::loop_team(parts* run.ntot, entry_store_ns, 2 * parts))
      for (int32_t p = 0; p < parts; ++p) store(p, true);
    }
  }
}

namespace {

// The incident-wave residual d(phi)/dt + eta of the dynamic condition at
// free-surface entry i (0 for the linear wave kinds): on the still-water
// level, or on the displaced free surface (elevation parts zs and za of the
// new level added to the incident elevation).
float incident_dynfs_residual(const input::TavikInp& inp, const RunState& run,
                              const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                              const FreeSurfaceState& bvp_state, int32_t part, int64_t i,
                              bool on_surface) {
  const IWAVE_REC& rec = run.iwave_rec;
  if (!incident_on(inp, run) || waves::iwave_calm(rec)) return 0.0f;
  if (on_surface && !rec.model->surface_residual()) return 0.0f;
  const bool half = run.dims.isym == 1;
  const float zs = bvp_state.hist_of(0).fs_wave(lev3(4), i),
              za = half ? bvp_state.hist_of(1).fs_wave(lev3(4), i) : 0.0f;
  const auto at = [&](bool mirror) {
    float p[3];
    earth_position(run, pa, motions, i, mirror, 4, p);
    if (on_surface) {
      const int32_t r = static_cast<int32_t>(mirror ? i + rec.ncoll_half : i);
      p[2] = (mirror ? zs - za : zs + za) + rec.pan_eta(r);
    }
    return waves::iwave_dynfs_term(p, run.time, rec);
  };
  const float Dp = at(false);
  if (!half) return part == 0 ? Dp : 0.0f;
  return mirror_part(run.dims.isym, part, Dp, at(true));
}

// The surface-expansion term of the incident-velocity form of the dynamic
// condition (ILIN_SURF = 6) at entry i for the pass of a part: the incident
// wave's d(phi)/dt + |v|^2/2 continued from the still-water level to the
// disturbance elevation z by its vertical derivative K = v.dv/dz + a_z,
// -K z dt per unit of z; z is the elevation of the new level (one-step
// scheme) or the mean of the last and new levels over the double step.
float surface_expansion(const input::TavikInp& inp, const RunState& run,
                        const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                        const FreeSurfaceState& bvp_state, int32_t part, int64_t i) {
  const bool half = run.dims.isym == 1;
  const auto total = [&](int32_t level, bool mirror) {
    const float zs = bvp_state.hist_of(0).fs_wave(lev3(level), i),
                za = half ? bvp_state.hist_of(1).fs_wave(lev3(level), i) : 0.0f;
    return mirror ? zs - za : zs + za;
  };
  const auto term = [&](bool mirror) {
    const std::array<float, 3> v = incident_velocity_at(inp, run, pa, motions, i, mirror);
    const VelocityDz dv = incident_velocity_dz(inp, run, pa, motions, i, mirror);
    const float K = v[0] * dv.x + v[1] * dv.y + v[2] * dv.z +
                    incident_vertical_acceleration(inp, run, pa, motions, i, mirror);
    const float z = inp.ISCHEME == 1 ? total(4, mirror) : (total(3, mirror) + total(4, mirror)) / 2;
    return -z * K * inp.TSTEP;
  };
  const float tp = term(false);
  if (!half) return part == 0 ? tp : 0.0f;
  return mirror_part(run.dims.isym, part, tp, term(true));
}

}  // namespace
namespace fsc {

// The entry values of a part's new potential and its level-4 histories, on
// the threads of the enclosing region (team) or the calling thread alone.
void store_potential(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                     FreeSurfaceState& bvp_state, int32_t part, bool team) {
  spline_fit_values(run, pa, bvp_state, part, team);
  const LevelHistories h = level_histories(bvp_state, FreeSurfaceField::potential, part);
  int64_t o = 0;
  for (int32_t s = 1; s <= run.nsheet; ++s) {
    if (potential_sheet(pa.KP(s)))
      for_entries(team, o + 1, o + pa.NP(s), [&](int64_t i) { h.store(i); });
    o += pa.NP(s);
  }
}

// Whether the dynamic condition solves with its second factors
// (FscHandle::half): the motion integrator's second and third stages when
// the motion does not come first.
bool second_dynamic_stage(const FreeSurfaceState& bvp_state) {
  const MotionIntegratorFlags& mi = bvp_state.motion_integrator;
  return mi.MOTION_FIRST == 0 && (mi.MOTION_STAGE == 2 || mi.MOTION_STAGE == 3);
}

// The right-hand side of the dynamic condition of one pass, rows
// 1..nfstot; the incident convective term of the entries goes to level 4 of
// the pass's INC_CONV.
void dynamic_rhs(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                 const MotionsState& motions, FreeSurfaceState& bvp_state, int32_t part,
                 bool banded, std::span<float> rhs, EntryPhase phase, EquationRange range) {
  const SOLVER_DIMS& d = run.dims;
  // The incident convective term with the steady base flow.
  const bool incident_conv = incident_on(inp, run) && inp.IFSCOND == 1;
  // The quadratic term: on the still-water level (ILIN_SURF 1, 3, and 5 with
  // the banded operators), or with the incident velocity on the displaced
  // free surface (ILIN_SURF 5 with the sparse ones).
  const bool quad = inp.ILIN_SURF == 1 || inp.ILIN_SURF == 3 || (banded && inp.ILIN_SURF == 5);
  const bool quad_surf = !banded && inp.ILIN_SURF == 5;
  // The incident-velocity form (not in the banded variant).
  const bool expansion = !banded && inp.ILIN_SURF == 6;
  const float dt = inp.TSTEP;
  const float u1 = motions.body_vel_hist(4, 1), u2 = motions.body_vel_hist(4, 2),
              om = d.nmot >= 6 ? motions.body_vel_hist(4, 6) : 0.0f;
  const FA<float, 2>& pc = bvp_state.hist_of(part).potential_coef;
  const FA<float, 2>& ph = bvp_state.hist_of(part).potential;
  const FA<float, 2>& zh = bvp_state.hist_of(part).fs_wave;
  FA<float, 2>& ic = bvp_state.hist_of(part).fsc_contrib;
  const auto entry = [&](int32_t s, int32_t r, int32_t c, int64_t i, int32_t k) {
    float& out = rhs[static_cast<size_t>(k - 1)];
    if (is_transom_panel(pa, i, inp.SPEEDX, inp.ITRANSOM)) {
      out = dynamic_transom(inp, run, pa, motions, bvp_state, part, i, pa.NP1(s));
      return;
    }
    if (ring_panel(pa, s, r, c)) {
      out = 0.0f;
      return;
    }
    float a2 = 0.0f;
    if (incident_conv) {
      float uI, vI;
      incident_horizontal_velocity(inp, run, pa, motions, part, i, uI, vI);
      a2 = -(uI * bvp_state.baseflow_vel1(i) + vI * bvp_state.baseflow_vel2(i));
    }
    ic(levc(4), i) = a2;
    float L = 0;
    if (inp.ILIN > 0 && inp.CONVECT_SSG == 1) {
      const float x = pa.xct(1, i), y = pa.xct(2, i);
      const auto& GS = bvp_state.hist_of(0).flow_vector;
      const auto& GA = bvp_state.hist_of(d.isym == 1 ? 1 : 0).flow_vector;
      if (d.isym != 1)
        L = (u1 - om * y) * GS(3, 1, i) + (u2 + om * x) * GS(3, 2, i);
      else if (part == 0)
        L = u1 * GS(3, 1, i) - om * y * GA(3, 1, i) + (u2 + om * x) * GA(3, 2, i);
      else
        L = u1 * GA(3, 1, i) - om * y * GS(3, 1, i) + (u2 + om * x) * GS(3, 2, i);
    }
    float Q = 0, D = 0;
    if (quad) {
      Q = DYNFSC_QUAD(inp, run, pa, motions, bvp_state, part, i);
      D = incident_dynfs_residual(inp, run, pa, motions, bvp_state, part, i, false);
    } else if (quad_surf) {
      Q = DYNFSC_QUAD_SURF(inp, run, pa, motions, bvp_state, part, i);
      D = incident_dynfs_residual(inp, run, pa, motions, bvp_state, part, i, true);
    }
    const float sterm = part == 0 && inp.MSTEADY != 0 ? bvp_state.steady_dyn(i) : 0.0f;
    const float phi3 = ph(3, i), z3 = zh(lev3(3), i), z4 = zh(lev3(4), i);
    const float a1 = ic(levc(3), i);
    const float T = expansion ? surface_expansion(inp, run, pa, motions, bvp_state, part, i) : 0.0f;
    const float cx = bvp_state.fs_term_1(i) - bvp_state.baseflow_vel1(i);
    const float cy = bvp_state.fs_term_2(i) - bvp_state.baseflow_vel2(i);
    // The propellers' pulsating sources as the moving surface point sees them.
    if (bvp_state.propellers && prop_count(*bvp_state.propellers) > 0) {
      const PROPELLER_DATA& props = *bvp_state.propellers;
      const Vec3f P{pa.xct(1, i), pa.xct(2, i), pa.xct(3, i)}, V{cx, cy, 0.0f};
      D += part == 0 ? prop_fs_potential(props, P, run.time, V)
                     : prop_fs_potential_b(props, P, run.time, V);
    }
    if (inp.ISCHEME == 1) {
      out = phi3 + T + dt * (a2 - z4 - sterm + (part == 1 ? L : 0.0f) + Q - D);
    } else {
      float px, py;
      if (banded && banded_convection(inp))
        fd_horizontal_gradient(bvp_state, ph, 3, i, k, px, py);
      else
        spline_gradient(run, pa, pc, lev3(3), i, px, py);
      out = phi3 + T + dt * ((cx * px + cy * py - z3 - z4 + a1 + a2) / 2 + L - sterm + Q - D);
    }
  };
  for_free_surface_entries(inp, pa, run.nsheet, entry, phase, range);
}
}  // namespace fsc
namespace {

void dynamic_condition(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const MotionsState& motions,
                       FreeSurfaceState& bvp_state, bool banded) {
  const SOLVER_DIMS& d = run.dims;
  if (!banded && inp.ILIN_SURF == 6) need_velocity_derivative_kind(run);
  const int32_t parts = condition_parts(run);
  const bool second = second_dynamic_stage(bvp_state);
  const std::span<float> rhs[2] = {condition_rhs(bvp_state, run, 0, d.nfstot),
                                   condition_rhs(bvp_state, run, 1, d.nfstot)};
  // The parts are independent: both right-hand sides, then their sparse
  // solves side by side, in one parallel region.
  for (int32_t part = 0; part < parts; ++part)
    dynamic_rhs(inp, run, pa, motions, bvp_state, part, banded, rhs[part], EntryPhase::transoms);
  const auto store = [&](int32_t part, bool team) {
    store_potential(run, pa, bvp_state, part, team);
  };
  // Outside the filter steps a part's coefficients and entry values need
  // nothing but its own solution: the thread that solved it stores them.
  const bool stored_with_solves = !banded && run.filter_step_flag != 1;
  int status[2] = {0, 0};
  PartsProgress progress;
#pragma omp parallel num_threads(platform::loop_team(free_surface_positions(pa, run.nsheet)))
  {
    if (!banded) {
      rhs_then_solve_parts_team(
          bvp_state.sparse_handles, second ? FscHandle::half : FscHandle::full, parts, d.nfstot,
          progress, rhs, status,
          [&](int32_t part, EquationRange range) {
            dynamic_rhs(inp, run, pa, motions, bvp_state, part, banded, rhs[part],
                        EntryPhase::interior_range, range);
          },
          [&](int32_t part) {
            if (!stored_with_solves) return;
            spline_fit_coefficients(inp, run, pa, bvp_state, part, rhs[part]);
            store(part, false);
          });
    } else {
      for (int32_t part = 0; part < parts; ++part)
        dynamic_rhs(inp, run, pa, motions, bvp_state, part, banded, rhs[part],
                    EntryPhase::interior);
    }
  }
  if (!banded) stop_on_failed_solve(parts, status);
  if (stored_with_solves) return;
  for (int32_t part = 0; part < parts; ++part) {
    if (banded) {
      platform::BlasThreads threads(run.blas_threads);
      FreeSurfaceState& m = bvp_state;
      if (std::fabs(inp.SPEEDX) > 0.01f) {
        if (second)
          band_solve(m.BMAT2, d.nband, m.ipiv_bmat2, rhs[part], "BMAT2");
        else
          band_solve(m.BMAT, d.nband, m.ipiv_bmat, rhs[part], "BMAT");
      }
      collocation_band_solve(bvp_state, run.dims.nbandc, part, rhs[part]);
    }
    spline_fit_coefficients(inp, run, pa, bvp_state, part, rhs[part]);
  }
#pragma omp parallel num_threads(platform::loop_team(parts* run.ntot, entry_store_ns, parts))
  for (int32_t part = 0; part < parts; ++part) store(part, true);
}

}  // namespace

void DYNFSC_RHS(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                const MotionsState& motions, FreeSurfaceState& bvp_state, int32_t part, bool banded,
                std::span<float> rhs) {
  dynamic_rhs(inp, run, pa, motions, bvp_state, part, banded, rhs);
}

void DYNFSC(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
            const MotionsState& motions, FreeSurfaceState& bvp_state) {
  dynamic_condition(inp, run, pa, motions, bvp_state, false);
}
void DYNFSC_BAND(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                 const MotionsState& motions, FreeSurfaceState& bvp_state) {
  dynamic_condition(inp, run, pa, motions, bvp_state, true);
}

// ---- the free-surface conditions of a stage --------------------------------

}  // namespace tavik::solve
