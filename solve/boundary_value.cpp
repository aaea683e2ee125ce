#include "solve/boundary_value.hpp"

#include <cblas.h>
#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "geometry/debug_log.hpp"
#include "geometry/sheet_filters.hpp"
#include "platform/threads.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "solve/bvp_arrays.hpp"
#include "solve/free_surface_operators.hpp"
#include "solve/influence_solve.hpp"
#include "solve/mode_shapes.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

namespace {

constexpr int32_t listing_unit = 6;

const input::SolverInputScalars& scalars() { return input::solver_input_scalars; }

// Wave-model kinematics at the panels (every wave kind but calm water) come
// with the wave models; this build's kinds stop where the wave is read.
void need_calm_water(const RunState& run, const char* step) {
  if (!waves::iwave_calm(run.iwave_rec))
    support::stop_not_provided(listing_unit, std::string("The wave-model kinematics of ") + step);
}

// Earth-fixed position of panel i (mirror = its image in y = 0) at level L:
// the body-fixed collocation point carried by the travelling frame.
void earth_position(const RunState& run, int64_t i, bool mirror, int32_t L, float p[3]) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  p[0] = pa.xct(1, i) + run.x0ssg[static_cast<size_t>(L)];
  p[1] = (mirror ? -pa.xct(2, i) : pa.xct(2, i)) + run.y0ssg[static_cast<size_t>(L)];
  p[2] = pa.xct(3, i);
}

// Horizontal gradient of the spline held by coefficients c (level index l of
// a history) at panel i.
void spline_gradient(const RunState& run, const FA<float, 2>& c, int64_t l, int64_t i, float& gx, float& gy) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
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
void for_modes_of_part(int32_t part, F&& fn) {
  const SOLVER_DIMS& d = solver_dims;
  const SolverPanelArrays& s = solver_panel_arrays;
  if (d.isym != 1) {
    for (int32_t j = 1; j <= d.nmot; ++j) fn(j);
  } else if (part == 0) {
    for (int32_t k = 1; k <= d.nmot_sym; ++k) fn(s.mode_list_sym(k));
  } else {
    for (int32_t k = 1; k <= d.nmot_asym; ++k) fn(s.mode_list_asym(k));
  }
}

// The motion sum of a free-surface entry: the local-flow vertical velocity of
// the modes of a part for the current velocities and displacements.
float motion_coupling(int32_t part, int64_t i) {
  float B = 0;
  for_modes_of_part(part, [&](int32_t j) {
    B += bvp::potnm1()(j, i) * bvp::VEL_HIST()(4, j) + bvp::potnm2()(j, i) * bvp::motion_disp_fs()(4, j);
  });
  return B;
}

// Sum over the modes of a part of displacement times the vertical mode shape
// at the point (x, y, z).
float body_heave_at(int32_t part, float x, float y, float z) {
  float B = 0;
  for_modes_of_part(part, [&](int32_t j) {
    const float disp = bvp::DISP_HIST()(4, j);
    if (disp == 0.0f) return;
    float sh[3] = {0, 0, 0};
    SHAPE_AT_POINT(sh, j, x, y, z);
    B += disp * sh[2];
  });
  return B;
}

// Elevation of the component set at (x, y) and t, full or split into the
// parts of a half body. Stand-in until the wave kernels provide it.
void component_elevation(const WaveComponents& w, float x, float y, float t, float& full, float& sym, float& asym) {
  full = sym = asym = 0;
  for (int32_t c = 0; c < w.count; ++c) {
    const size_t k = static_cast<size_t>(c);
    const float a = w.k[k] * x * std::cos(w.beta[k]) - w.omega[k] * t + w.phase[k];
    const float b = w.k[k] * y * std::sin(w.beta[k]);
    full += w.amplitude[k] * std::cos(a + b);
    sym += w.amplitude[k] * std::cos(a) * std::cos(b);
    asym -= w.amplitude[k] * std::sin(a) * std::sin(b);
  }
}

bool ring_panel(const geometry::PANEL_ARRAYS& pa, int32_t s, int32_t r, int32_t c) {
  return c == 1 || c == pa.NP1(s) || r == 1 || r == pa.NP2(s);
}

// The free-surface coefficients of a pass from the solution (rows 1..nfstot)
// into BVP_SOL, smoothed in a filter step, evaluated into BVP_KNOWN.
void spline_fit(const input::TavikInp& inp, RunState& run, int32_t part, std::span<const float> sol) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  FA<float, 1>& x = bvp::bvp_sol(part);
  int64_t o = 0;
  int64_t k = 0;
  for (int32_t s = 1; s <= run.nsheet; ++s) {
    const int64_t n = pa.NP(s);
    if (pa.KP(s) == 1 || pa.KP(s) == 2) {
      for (int64_t i = o + 1; i <= o + n; ++i) x(i) = 0.0f;
    } else if (pa.KP(s) == 3) {
      for (int64_t i = 1; i <= n; ++i) x(o + i) = sol[static_cast<size_t>(k + i - 1)];
      k += n;
      if (run.filter_step_flag == 1) {
        if (inp.B_FILTER)
          support::stop_not_provided(listing_unit, "The B-spline filter of the free surface (B_FILTER)");
        std::span<float> c(x.data(), static_cast<size_t>(x.extent(1)));
        if (inp.FILTER_3P)
          geometry::sheet_spline_coefficients_filtered(o, pa.NP1(s), pa.NP2(s), c, inp.DAMP_FILTER);
        else
          geometry::sheet_spline_coefficients(o, pa.NP1(s), pa.NP2(s), c);
      }
    }
    o += n;
  }
  FA<float, 1>& v = bvp::bvp_known(part);
  geometry::spline_panel_values(run.nsheet, pa.NP1, pa.NP2, pa.neighbour_stencil, pa.indom,
                                std::span<const float>(x.data(), static_cast<size_t>(x.extent(1))),
                                std::span<float>(v.data(), static_cast<size_t>(v.extent(1))));
}

// Banded solve with the factors of a band matrix; a non-zero status stops.
void band_solve(FA<float, 2>& ab, int32_t kl, FA<int32_t, 1>& ipiv, std::vector<float>& rhs, const char* name) {
  const lapack_int n = static_cast<lapack_int>(rhs.size());
  const lapack_int info = LAPACKE_sgbtrs(LAPACK_COL_MAJOR, 'N', n, kl, kl, 1, ab.data(),
                                         static_cast<lapack_int>(ab.extent(1)), ipiv.data(), rhs.data(), n);
  if (info != 0) {
    (void)rt::write_list(listing_unit, std::string("ERROR: Error in the banded solve with ") + name + ": info = ",
                         static_cast<int32_t>(info));
    support::error_stop();
  }
  for (float& v : rhs) v += 0.0f;
}

// Adding +0 turns a negative zero of the solve into +0, so a field at rest
// is stored as plain zeros.
void sparse_solve(FscHandle h, std::vector<float>& rhs) {
  static thread_local std::vector<double> b, work;
  b.assign(rhs.begin(), rhs.end());
  fsc_solve(h, b, work, listing_unit);
  for (size_t i = 0; i < rhs.size(); ++i) rhs[i] = static_cast<float>(b[i]) + 0.0f;
}

// ---- kinematic condition ---------------------------------------------------

float kinematic_transom(const input::TavikInp& inp, const RunState& run, int32_t part, int64_t i) {
  const TransomData& td = transom_data;
  const float x = td.transom_x(i), y = td.transom_y(i), z = td.transom_z(i);
  const float B = body_heave_at(part, x, y, z);
  float eta = 0;
  if (run.free_motion_flag == 1 || inp.MODE < 0) {
    need_calm_water(run, "the transom condition");
    const WaveComponents w = run_components(inp, run);
    float full, sym, asym;
    component_elevation(w, run.x0ssg[4] + x, run.y0ssg[4] + y, run.time, full, sym, asym);
    eta = solver_dims.isym == 1 ? (part == 0 ? sym : asym) : full;
  }
  return part == 0 ? B - eta + z : B - eta;
}

}  // namespace

WaveComponents run_components(const input::TavikInp& inp, const RunState& run) {
  WaveComponents w;
  w.count = inp.NOMEGA;
  const size_t n = static_cast<size_t>(std::max(inp.NOMEGA, 0));
  w.omega = std::span<const float>(run.wave_omega.data(), n);
  w.k = std::span<const float>(run.wave_k.data(), n);
  w.amplitude = std::span<const float>(inp.AMPLTD.data(), n);
  w.phase = std::span<const float>(inp.PHASE.data(), n);
  w.beta = std::span<const float>(inp.BETA.data(), n);
  return w;
}

void apply_sheet_filter(int32_t listing, const geometry::bspline_filter_2d& fmat, int64_t offset, int32_t ncoll,
                        std::span<float> coef) {
  geometry::apply_bspline_filter_2D(listing, fmat, ncoll, coef.subspan(static_cast<size_t>(offset),
                                                                        static_cast<size_t>(ncoll)));
}

void KINFSC(const input::TavikInp& inp, RunState& run) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  const SOLVER_DIMS& d = solver_dims;
  const int32_t nfstot = d.nfstot;
  if (inp.ILIN_SURF == 6)
    support::stop_not_provided(listing_unit, "The incident-velocity form of the free-surface conditions (ILIN_SURF = 6)");
  for (int32_t j = 1; j <= d.nmot; ++j)
    bvp::motion_disp_fs()(4, j) = inp.ILIN > 0 && j == 6 ? 0.0f : bvp::DISP_HIST()(4, j);
  const bool gradient = inp.IFSCOND == 1 || inp.ILIN_SURF > 1;
  const WaveComponents w = run_components(inp, run);
  if (gradient && (w.count > 0 || !waves::iwave_calm(run.iwave_rec)))
    support::stop_not_provided(listing_unit, "The incident elevation gradient at the free surface (IFSCOND = 1 or ILIN_SURF > 1)");
  const float dt = inp.TSTEP;
  const float step = inp.ISCHEME == 1 ? dt : 2 * dt;
  const float u = bvp::VEL_HIST()(4, 1), v = bvp::VEL_HIST()(4, 2), r_yaw = d.nmot >= 6 ? bvp::VEL_HIST()(4, 6) : 0.0f;
  std::vector<float> rhs(static_cast<size_t>(nfstot));
  const int32_t parts = d.isym != 0 && run.ntot_asym == run.ntot ? 2 : 1;
  for (int32_t part = 0; part < parts; ++part) {
    const FA<float, 2>& zc = bvp::ZETA_COEF(part);
    const FA<float, 2>& zc_other = bvp::ZETA_COEF(1 - part < parts ? 1 - part : part);
    const FA<float, 2>& zh = bvp::ZETA_HIST(part);
    walk_free_surface(pa, run.nsheet, [&](int32_t s, int32_t r, int32_t c, int64_t i, int32_t k) {
      float& out = rhs[static_cast<size_t>(k - 1)];
      if (is_transom_panel(pa, i, inp.SPEEDX, inp.ITRANSOM)) {
        out = kinematic_transom(inp, run, part, i);
        return;
      }
      if (ring_panel(pa, s, r, c)) {
        out = 0.0f;
        return;
      }
      float zx, zy;
      spline_gradient(run, zc, bvp::lev3(3), i, zx, zy);
      float E = 0;
      float ox = 0, oy = 0;  // the gradient of the other part of a half body
      if (d.isym == 1) spline_gradient(run, zc_other, bvp::lev3(3), i, ox, oy);
      if (inp.ILIN >= 1 && inp.CONVECT_SSG == 1) {
        // Convected elevation: the body's horizontal motion carries the grid.
        const float x = pa.xct(1, i), y = pa.xct(2, i);
        E += d.isym == 1 ? zx * (u - y * r_yaw) + oy * (v + x * r_yaw) : (u - y * r_yaw) * zx + (v + x * r_yaw) * zy;
      }
      if (inp.ILIN_SURF == 2 || inp.ILIN_SURF == 3) {
        // Quadratic slope term with the disturbance velocity of the newest
        // level (calm water: no incident velocity or slope).
        const auto& g = bvp::GRAD15(part);
        if (d.isym != 1) {
          E += -(zx * g(4, 1, i) + zy * g(4, 2, i));
        } else {
          const auto& go = bvp::GRAD15(1 - part);
          // The entry (+y) and its mirror (-y) from the symmetric (s) and
          // antisymmetric (a) parts; this pass's own part is (zx, zy).
          const float zsx = part == 0 ? zx : ox, zsy = part == 0 ? zy : oy;
          const float zax = part == 0 ? ox : zx, zay = part == 0 ? oy : zy;
          const float usx = part == 0 ? g(4, 1, i) : go(4, 1, i), usy = part == 0 ? g(4, 2, i) : go(4, 2, i);
          const float uax = part == 0 ? go(4, 1, i) : g(4, 1, i), uay = part == 0 ? go(4, 2, i) : g(4, 2, i);
          const float fp = -((zsx + zax) * (usx + uax) + (zsy + zay) * (usy + uay));
          const float fm = -((zsx - zax) * (usx - uax) + (zay - zsy) * (uay - usy));
          E += part == 0 ? (fp + fm) / 2 : (fp - fm) / 2;
        }
      }
      const float nu = solver_matrices.fs_patch(i);
      const float F = (bvp::steady_vel_x()(i) - bvp::base_vel_x()(i)) * zx +
                      (bvp::steady_vel_y()(i) - bvp::base_vel_y()(i)) * zy + bvp::PHIN_HIST(part)(bvp::lev3(3), i) -
                      nu * (zh(bvp::lev3(3), i) - nu * bvp::PHI_HIST(part)(3, i) / 4) + E;
      float zeta = inp.ISCHEME == 1 ? zh(bvp::lev3(3), i) + dt * F : zh(bvp::lev3(2), i) + 2 * dt * F;
      zeta += step * motion_coupling(part, i);
      out = zeta;
    });
    if (inp.SPLINES) {
      sparse_solve(FscHandle::kin, rhs);
    } else {
      platform::BlasThreads threads(run.blas_threads);
      band_solve(solver_matrices.CMAT, d.nbandc, solver_matrices.ipiv_cmat, rhs, "CMAT");
    }
    spline_fit(inp, run, part, rhs);
    FA<float, 2>& zc4 = bvp::ZETA_COEF(part);
    FA<float, 2>& zh4 = bvp::ZETA_HIST(part);
    for (int64_t i = 1; i <= run.ntot; ++i) {
      zh4(bvp::lev3(4), i) = bvp::bvp_known(part)(i);
      zc4(bvp::lev3(4), i) = bvp::bvp_sol(part)(i);
    }
  }
}

// ---- dynamic condition -----------------------------------------------------

namespace {

// The transom value of the dynamic condition: with an incident wave the hull
// potential at the transom point, continued by its last change; without, the
// steady transom height.
float dynamic_transom(const input::TavikInp& inp, const RunState& run, int32_t part, int64_t i, int32_t n1) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  if (run_has_incident_wave(run.iwave_rec, inp.NOMEGA)) {
    const TransomPairing tp = transom_pairing(pa, i);
    const float f = transom_data.transom_t(i);
    const FA<float, 2>& pc = bvp::PHI_COEF(part);
    float h = 0, hp = 0;
    for (int m = 1; m <= 9; ++m) {
      const float w1 = (1 - f) * edge_value_weights[tp.edge1 - 1][m - 1];
      const float w2 = f * edge_value_weights[tp.edge2 - 1][m - 1];
      const int64_t q1 = pa.neighbour_stencil(m, tp.hull1), q2 = pa.neighbour_stencil(m, tp.hull2);
      h += w1 * pc(bvp::lev3(3), q1) + w2 * pc(bvp::lev3(3), q2);
      hp += w1 * pc(bvp::lev3(2), q1) + w2 * pc(bvp::lev3(2), q2);
    }
    return h + (h - hp) * inp.TSTEP;
  }
  if (part == 1) return 0.0f;
  return transom_data.transom_z(i) + bvp::steady_dyn()(transom_neighbour(pa, i, n1));
}

void dynamic_condition(const input::TavikInp& inp, RunState& run, bool banded) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  const SOLVER_DIMS& d = solver_dims;
  if (inp.ILIN_SURF == 6)
    support::stop_not_provided(listing_unit, "The incident-velocity form of the free-surface conditions (ILIN_SURF = 6)");
  const WaveComponents w = run_components(inp, run);
  const bool incident_conv = inp.MODE <= 0 && (inp.IFSCOND == 1 || inp.ILIN_SURF == 1 || inp.ILIN_SURF == 3 ||
                                               inp.ILIN_SURF == 5);
  const bool quad = inp.ILIN_SURF == 1 || inp.ILIN_SURF == 3 || inp.ILIN_SURF == 5;
  if ((incident_conv || quad) && (w.count > 0 || !waves::iwave_calm(run.iwave_rec)))
    support::stop_not_provided(listing_unit, "The incident-wave terms of the dynamic condition (IFSCOND = 1 or ILIN_SURF > 0)");
  const float dt = inp.TSTEP;
  const float u1 = bvp::VEL_HIST()(4, 1), u2 = bvp::VEL_HIST()(4, 2), om = d.nmot >= 6 ? bvp::VEL_HIST()(4, 6) : 0.0f;
  std::vector<float> rhs(static_cast<size_t>(d.nfstot));
  const int32_t parts = d.isym != 0 && run.ntot_asym == run.ntot ? 2 : 1;
  const bvp::MotionIntegratorFlags& mi = bvp::motion_integrator_flags;
  const bool second = mi.MOTION_FIRST == 0 && (mi.MOTION_STAGE == 2 || mi.MOTION_STAGE == 3);
  for (int32_t part = 0; part < parts; ++part) {
    const FA<float, 2>& pc = bvp::PHI_COEF(part);
    const FA<float, 2>& ph = bvp::PHI_HIST(part);
    const FA<float, 2>& zh = bvp::ZETA_HIST(part);
    FA<float, 2>& ic = bvp::INC_CONV(part);
    walk_free_surface(pa, run.nsheet, [&](int32_t s, int32_t r, int32_t c, int64_t i, int32_t k) {
      float& out = rhs[static_cast<size_t>(k - 1)];
      if (is_transom_panel(pa, i, inp.SPEEDX, inp.ITRANSOM)) {
        out = dynamic_transom(inp, run, part, i, pa.NP1(s));
        return;
      }
      if (ring_panel(pa, s, r, c)) {
        out = 0.0f;
        return;
      }
      const float a2 = 0.0f;  // incident convective term: no incident wave reaches here
      ic(bvp::levc(4), i) = a2;
      float L = 0;
      if (inp.ILIN > 0 && inp.CONVECT_SSG == 1) {
        const float x = pa.xct(1, i), y = pa.xct(2, i);
        const auto& GS = bvp::GRAD15(0);
        const auto& GA = bvp::GRAD15(d.isym == 1 ? 1 : 0);
        if (d.isym != 1) L = (u1 - om * y) * GS(3, 1, i) + (u2 + om * x) * GS(3, 2, i);
        else if (part == 0) L = u1 * GS(3, 1, i) - om * y * GA(3, 1, i) + (u2 + om * x) * GA(3, 2, i);
        else L = u1 * GA(3, 1, i) - om * y * GS(3, 1, i) + (u2 + om * x) * GS(3, 2, i);
      }
      float Q = 0;
      if (quad) {
        // -1/2 |V_I + (0, 0, s)|^2 with the local-flow vertical velocity s of
        // the body motion (no incident velocity in calm water).
        float ss = 0, sa = 0;
        for (int32_t j = 1; j <= d.nmot; ++j) {
          const float sj = bvp::v1loc()(3, j, i) * bvp::VEL_HIST()(4, j) + bvp::v2loc()(3, j, i) * bvp::DISP_HIST()(4, j);
          if (d.isym == 1 && !pa.mode_sym(j)) sa += sj;
          else ss += sj;
        }
        const float qp = -0.5f * (ss + sa) * (ss + sa), qm = -0.5f * (ss - sa) * (ss - sa);
        Q = d.isym != 1 ? qp : part == 0 ? (qp + qm) / 2 : (qp - qm) / 2;
      }
      const float sterm = part == 0 && inp.MSTEADY != 0 ? bvp::steady_dyn()(i) : 0.0f;
      const float phi3 = ph(3, i), z3 = zh(bvp::lev3(3), i), z4 = zh(bvp::lev3(4), i);
      const float a1 = ic(bvp::levc(3), i);
      if (inp.ISCHEME == 1) {
        out = phi3 + dt * (a2 - z4 - sterm + (part == 1 ? L : 0.0f) + Q);
      } else {
        float px, py;
        spline_gradient(run, pc, bvp::lev3(3), i, px, py);
        const float cx = bvp::steady_vel_x()(i) - bvp::base_vel_x()(i);
        const float cy = bvp::steady_vel_y()(i) - bvp::base_vel_y()(i);
        out = phi3 + dt * ((cx * px + cy * py - z3 - z4 + a1 + a2) / 2 + L - sterm + Q);
      }
    });
    if (!banded) {
      sparse_solve(second ? FscHandle::half : FscHandle::full, rhs);
    } else {
      platform::BlasThreads threads(run.blas_threads);
      SOLVER_MATRICES& m = solver_matrices;
      if (std::fabs(inp.SPEEDX) > 0.01f) {
        if (second) band_solve(m.BMAT2, d.nband, m.ipiv_bmat2, rhs, "BMAT2");
        else band_solve(m.BMAT, d.nband, m.ipiv_bmat, rhs, "BMAT");
      }
      band_solve(m.CMAT, d.nbandc, m.ipiv_cmat, rhs, "CMAT");
    }
    spline_fit(inp, run, part, rhs);
    FA<float, 2>& pc4 = bvp::PHI_COEF(part);
    FA<float, 2>& ph4 = bvp::PHI_HIST(part);
    int64_t o = 0;
    for (int32_t s = 1; s <= run.nsheet; ++s) {
      if (pa.KP(s) == 1 || pa.KP(s) == 3)
        for (int64_t i = o + 1; i <= o + pa.NP(s); ++i) {
          pc4(bvp::lev3(4), i) = bvp::bvp_sol(part)(i);
          ph4(4, i) = bvp::bvp_known(part)(i);
        }
      o += pa.NP(s);
    }
  }
}

}  // namespace

void DYNFSC(const input::TavikInp& inp, RunState& run) { dynamic_condition(inp, run, false); }
void DYNFSC_BAND(const input::TavikInp& inp, RunState& run) { dynamic_condition(inp, run, true); }

// ---- body condition --------------------------------------------------------

namespace {

// Depth functions of one component at height z (after the WAVE_Z clip):
// deep water exp(kz) for both; finite depth h the exponential forms of
// cosh k(z+h)/sinh kh (horizontal) and sinh k(z+h)/sinh kh (vertical).
void depth_functions(float k, float z, float depth, float& Fh, float& Fv) {
  if (depth < 0) {
    Fh = Fv = std::exp(k * z);
    return;
  }
  const float e1 = std::exp(k * z), e2 = std::exp(-k * z - 2 * depth * k), e3 = std::exp(-2 * depth * k);
  Fh = (e1 + e2) / (1 - e3);
  Fv = (e1 - e2) / (1 - e3);
}

// Sum over the components of the velocity parts dotted with the normal;
// part(Fh, Fv, cos beta, sin beta, a, b, omega A) gives one component's term,
// a = k x cos beta - omega t + phase and b = k y sin beta.
template <class Part>
float normal_velocity_sum(float x, float y, float z, float t, const WaveComponents& w, float depth, bool wave_z,
                          Part&& part) {
  if (w.count <= 0) return 0.0f;
  if (wave_z) z = std::min(z, 0.0f);
  float r = 0;
  for (int32_t c = 0; c < w.count; ++c) {
    const size_t k = static_cast<size_t>(c);
    float Fh, Fv;
    depth_functions(w.k[k], z, depth, Fh, Fv);
    const float cb = std::cos(w.beta[k]), sb = std::sin(w.beta[k]);
    const float a = w.k[k] * x * cb - w.omega[k] * t + w.phase[k];
    const float b = w.k[k] * y * sb;
    r += part(Fh, Fv, cb, sb, a, b, w.omega[k] * w.amplitude[k]);
  }
  return r;
}

}  // namespace

float INCVNS(int32_t isym, float x, float y, float z, float t, const WaveComponents& w, float nx, float ny, float nz,
             float depth, bool wave_z) {
  return normal_velocity_sum(x, y, z, t, w, depth, wave_z,
                             [&](float Fh, float Fv, float cb, float sb, float a, float b, float oa) {
                               if (isym == 0)
                                 return oa * (Fh * (nx * cb + ny * sb) * std::cos(a + b) + Fv * nz * std::sin(a + b));
                               return oa * (Fh * nx * cb * std::cos(a) * std::cos(b) -
                                            Fh * ny * sb * std::sin(a) * std::sin(b) +
                                            Fv * nz * std::sin(a) * std::cos(b));
                             });
}

float INCVNA(float x, float y, float z, float t, const WaveComponents& w, float nx, float ny, float nz, float depth,
             bool wave_z) {
  return normal_velocity_sum(x, y, z, t, w, depth, wave_z,
                             [&](float Fh, float Fv, float cb, float sb, float a, float b, float oa) {
                               return oa * (-Fh * nx * cb * std::sin(a) * std::sin(b) +
                                            Fh * ny * sb * std::cos(a) * std::cos(b) +
                                            Fv * nz * std::cos(a) * std::sin(b));
                             });
}

namespace {

bool incident_on(const input::TavikInp& inp, const RunState& run) { return run.free_motion_flag == 1 || inp.MODE < 0; }

// The body condition of this build: the incident wave of the run's own
// components (or calm water), not the body-nonlinear form.
void check_body_condition(const input::TavikInp& inp, const RunState& run) {
  if (!incident_on(inp, run)) return;
  need_calm_water(run, "the body condition");
  if (inp.ILIN == 3 && inp.NOMEGA > 0)
    support::stop_not_provided(listing_unit, "The body-nonlinear incident velocity at the hull (ILIN = 3)");
}

}  // namespace

float BODYBC_SYM(const input::TavikInp& inp, const RunState& run, int64_t i, int32_t sheet_mp, int32_t L) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  const float nx = pa.mode_normal(1, i), ny = pa.mode_normal(2, i), nz = pa.mode_normal(3, i);
  const float U = bvp::steady_vel_x()(i);
  float b = 0;
  if (inp.MSTEADY == 1 && inp.IFSBC == 1) b = (1 - bvp::base_factor()(i)) * U * nx;
  else if (inp.IFSBC == -1) b = U * nx;
  if (sheet_mp == 0) return b;
  if (incident_on(inp, run)) {
    float p[3];
    earth_position(run, i, false, L, p);
    b -= INCVNS(solver_dims.isym, p[0], p[1], p[2], run.time, run_components(inp, run), nx, ny, nz,
                scalars().SEA_DEPTH, scalars().WAVE_Z);
  }
  return b;
}

float BODYBC_ASYM(const input::TavikInp& inp, const RunState& run, int64_t i, int32_t sheet_mp, int32_t L) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  if (sheet_mp == 0) return 0.0f;
  float v = 0;
  if (incident_on(inp, run)) {
    float p[3];
    earth_position(run, i, false, L, p);
    v -= INCVNA(p[0], p[1], p[2], run.time, run_components(inp, run), pa.mode_normal(1, i), pa.mode_normal(2, i),
                pa.mode_normal(3, i), scalars().SEA_DEPTH, scalars().WAVE_Z);
  }
  return v;
}

namespace {

void body_condition(const input::TavikInp& inp, RunState& run, int32_t L) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  const SOLVER_DIMS& d = solver_dims;
  const bool asym = d.isym != 0 && run.ntot_asym == run.ntot;
  check_body_condition(inp, run);
  // Every entry is independent: the entries of a sheet are shared over the
  // threads (a thread per 64 entries at least), identical to a serial run.
  const int32_t threads = platform::loop_threads();
  for (int32_t part = 0; part < (asym ? 2 : 1); ++part) {
    const int32_t skip = part == 0 ? -1 : 1;
    int64_t o = 0;
    for (int32_t s = 1; s <= run.nsheet; ++s) {
      const int64_t first = o + 1, last = o + pa.NP(s);
      const int32_t nt = static_cast<int32_t>(std::clamp<int64_t>(pa.NP(s) / 64, 1, threads));
      if (pa.KP(s) == 2)
#pragma omp parallel for schedule(static) num_threads(nt)
        for (int64_t i = first; i <= last; ++i) {
          float v = 0;
          if (pa.indom(i) != 0 && run.part_selector != skip)
            v = part == 0 ? BODYBC_SYM(inp, run, i, pa.MP(s), L) : BODYBC_ASYM(inp, run, i, pa.MP(s), L);
          v += 0.0f;  // a zero normal velocity is stored as +0 whatever the normal's sign
          bvp::PHIN_HIST(part)(bvp::lev3(L), i) = v;
          bvp::bvp_known(part)(i) = v;
          if (L == 4) bvp::PHIN_COEF(part)(bvp::lev3(L), i) = bvp::bvp_sol(part)(i);
        }
      o += pa.NP(s);
    }
  }
}

}  // namespace

void BODYBC(const input::TavikInp& inp, RunState& run) { body_condition(inp, run, 4); }

// ---- mixed problem ---------------------------------------------------------

void MIXBVP(const input::TavikInp& inp, RunState& run, int32_t part, int32_t L) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  FA<float, 1>& b = bvp::bvp_known(part);
  FA<float, 1>& x = bvp::bvp_sol(part);
  int64_t panels = 0;
  for (int32_t s = 1; s <= run.nsheet; ++s) panels += pa.NP(s);
  if (panels == 0) return;
  const size_t n = static_cast<size_t>(panels);
  static thread_local std::vector<float> work;
  work.resize(n);
  {
    platform::BlasThreads threads(run.blas_threads);
    solve_influence(part, inp.INFINVS, std::span<const float>(b.data(), n), std::span<float>(x.data(), n), work,
                    "mixbvp", listing_unit);
  }
  geometry::spline_panel_values(run.nsheet, pa.NP1, pa.NP2, pa.neighbour_stencil, pa.indom,
                                std::span<const float>(x.data(), n), std::span<float>(b.data(), n));
  int64_t o = 0;
  for (int32_t s = 1; s <= run.nsheet; ++s) {
    const int32_t kp = pa.KP(s);
    for (int64_t i = o + 1; i <= o + pa.NP(s); ++i) {
      if (kp == 2) {
        bvp::PHI_COEF(part)(bvp::lev3(L), i) = x(i);
        bvp::PHI_HIST(part)(L, i) = b(i);
      } else if (kp == 1 || kp == 3) {
        bvp::PHIN_COEF(part)(bvp::lev3(L), i) = x(i);
        bvp::PHIN_HIST(part)(bvp::lev3(L), i) = b(i);
      }
    }
    o += pa.NP(s);
  }
}

namespace {

// (1/4 pi) (MX u1 + MK u2) at the off-body points: u1 the solution
// coefficients (hull potential, free-surface normal velocity), u2 the known
// values (hull normal velocity, free-surface potential); kind-1 sheets give 0.
// unknown(i, kp) and known(i, kp) read entry i of a sheet of kind kp.
template <class Unknown, class Known>
void offbody_products(const RunState& run, const FA<float, 2>& MX, const FA<float, 2>& MK, Unknown&& unknown,
                      Known&& known, std::span<float> result) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  const int32_t noff = offbody_dims.noff;
  const size_t n = static_cast<size_t>(run.ntot);
  std::vector<float> u1(n, 0.0f), u2(n, 0.0f), w(static_cast<size_t>(noff));
  int64_t o = 0;
  for (int32_t s = 1; s <= run.nsheet; ++s) {
    const int32_t kp = pa.KP(s);
    if (kp == 2 || kp == 3)
      for (int64_t i = o + 1; i <= o + pa.NP(s); ++i) {
        u1[static_cast<size_t>(i - 1)] = unknown(i, kp);
        u2[static_cast<size_t>(i - 1)] = known(i, kp);
      }
    o += pa.NP(s);
  }
  const float alpha = 0.07957747f;  // 1 / (4 pi)
  platform::BlasThreads threads(run.blas_threads);
  cblas_sgemv(CblasColMajor, CblasNoTrans, noff, run.ntot, alpha, MX.data(), noff, u1.data(), 1, 0.0f, result.data(),
              1);
  cblas_sgemv(CblasColMajor, CblasNoTrans, noff, run.ntot, alpha, MK.data(), noff, u2.data(), 1, 0.0f, w.data(), 1);
  for (int32_t j = 0; j < noff; ++j) result[static_cast<size_t>(j)] += w[static_cast<size_t>(j)];
}

}  // namespace

void OFFBVP(const input::TavikInp&, RunState& run, int32_t part, int32_t L) {
  OFFBODY_ARRAYS& oa = offbody_arrays;
  const int32_t noff = offbody_dims.noff;
  std::vector<float> w(static_cast<size_t>(noff));
  offbody_products(
      run, part == 0 ? oa.offbody_infl1 : oa.offbody_infl1_asym, part == 0 ? oa.offbody_infl2 : oa.offbody_infl2_asym,
      [&](int64_t i, int32_t kp) {
        return kp == 2 ? bvp::PHI_COEF(part)(bvp::lev3(L), i) : bvp::PHIN_COEF(part)(bvp::lev3(L), i);
      },
      [&](int64_t i, int32_t kp) {
        return kp == 2 ? bvp::PHIN_HIST(part)(bvp::lev3(L), i) : bvp::PHI_HIST(part)(L, i);
      },
      w);
  FA<float, 2>& hist = part == 0 ? oa.offbody_scalar5_hist : oa.offbody_scalar5_hist_asym;
  for (int32_t j = 1; j <= noff; ++j) hist(L, j) = w[static_cast<size_t>(j - 1)];
}

void OFFBVP_CMF(RunState& run, std::span<float> result) {
  OFFBODY_ARRAYS& oa = offbody_arrays;
  offbody_products(
      run, oa.offbody_infl1, oa.offbody_infl2,
      [&](int64_t i, int32_t kp) { return kp == 2 ? oa.cmf_potential_coef(i) : oa.cmf_normal_velocity_coef(i); },
      [&](int64_t i, int32_t kp) { return kp == 2 ? oa.cmf_normal_velocity(i) : oa.cmf_potential(i); }, result);
}

// ---- initial conditions ----------------------------------------------------

void prescribed_start_units(int32_t ndof, float ALENGTH, float GRAV, std::span<float> dm, std::span<float> vm) {
  const float deg = 0.7853982f / 45.0f;
  const float vel = std::sqrt(GRAV * ALENGTH), time = std::sqrt(ALENGTH / GRAV);
  for (int32_t k = 0; k < std::min(ndof, 6); ++k) {
    const size_t i = static_cast<size_t>(k);
    if (k < 3) {
      dm[i] /= ALENGTH;
      vm[i] /= vel;
    } else {
      dm[i] *= deg;
      vm[i] *= deg * time;
    }
  }
}

void INIT(const input::TavikInp& inp, RunState& run) {
  const geometry::PANEL_ARRAYS& pa = panel_arrays;
  const SOLVER_DIMS& d = solver_dims;
  SolverPanelArrays& s = solver_panel_arrays;
  const int32_t ndof = d.nmot;
  run.mstep = 0;
  run.time = 0.0f;
  for (auto* h : {&s.SDIS, &s.SVEL, &s.body_vel_hist, &s.sdis_integral_hist, &s.force_hist, &s.SACC, &s.body_acc_hist})
    h->fill(0.0f);
  run.x0ssg.fill(0.0f);
  run.y0ssg.fill(0.0f);
  auto& DISP = bvp::DISP_HIST();
  auto& VEL = bvp::VEL_HIST();
  if (inp.MODE == 0) {
    for (int32_t k = 1; k <= ndof; ++k) {
      DISP(3, k) = inp.SDIS0(k);
      VEL(3, k) = inp.SVEL0(k);
    }
  } else if (inp.MODE < 0) {
    for (int32_t k = 1; k <= ndof; ++k) DISP(3, k) = DISP(4, k) = inp.SDIS0(k);
  } else if (inp.MODE <= ndof) {
    // The forced-motion law x(t) = sum a cos(w t - e) at t = 0.
    float x0 = 0, v0 = 0;
    for (int32_t c = 1; c <= inp.NOMEGA; ++c) {
      x0 += run.wave_ampltd0(c) * std::cos(inp.PHASE(c));
      v0 += run.wave_ampltd0(c) * run.wave_omega(c) * std::sin(inp.PHASE(c));
    }
    DISP(3, inp.MODE) = x0;
    VEL(3, inp.MODE) = v0;
  }
  const bool prescribed = inp.TPRESCRIBE > 0 && (!rt::equal_padded(inp.FILEPMOT, "0") ||
                                                 !rt::equal_padded(inp.FILEPMOT_VREM, "0") ||
                                                 !rt::equal_padded(inp.FILEPMOT_ROTAVO, "0"));
  if (prescribed) support::stop_not_provided(listing_unit, "The prescribed-motion start (TPRESCRIBE > 0)");

  // Body rotation from the start angles and the origin moved by the rotation
  // about the motion reference point.
  const float phi = ndof >= 4 ? DISP(3, 4) : 0.0f, th = ndof >= 5 ? DISP(3, 5) : 0.0f,
              ps = ndof >= 6 ? DISP(3, 6) : 0.0f;
  float R[3][3], T[3][3];
  if (inp.ILIN >= 1) {
    const float sf = std::sin(phi), cf = std::cos(phi), st = std::sin(th), ct = std::cos(th), sp = std::sin(ps),
                cp = std::cos(ps), tt = std::tan(th);
    const float Rv[3][3] = {{ct * cp, sf * st * cp - cf * sp, cf * st * cp + sf * sp},
                            {ct * sp, sf * st * sp + cf * cp, cf * st * sp - sf * cp},
                            {-st, sf * ct, cf * ct}};
    const float Tv[3][3] = {{1, sf * tt, cf * tt}, {0, cf, -sf}, {0, sf / ct, cf / ct}};
    std::copy(&Rv[0][0], &Rv[0][0] + 9, &R[0][0]);
    std::copy(&Tv[0][0], &Tv[0][0] + 9, &T[0][0]);
  } else {
    const float Rv[3][3] = {{1, -ps, th}, {ps, 1, -phi}, {-th, phi, 1}};
    const float Tv[3][3] = {{1, 0, th}, {0, 1, -phi}, {0, phi, 1}};
    std::copy(&Rv[0][0], &Rv[0][0] + 9, &R[0][0]);
    std::copy(&Tv[0][0], &Tv[0][0] + 9, &T[0][0]);
  }
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) run.EUL[static_cast<size_t>(i + 3 * k)] = R[i][k];
  const float r[3] = {scalars().XMTN, scalars().YMTN, scalars().ZMTN};
  for (int i = 0; i < 3; ++i) {
    float shift = r[i];
    for (int k = 0; k < 3; ++k) shift -= R[i][k] * r[k];
    // A forced translation starts from its law; the others from SDIS0.
    const float start = inp.MODE == i + 1 ? DISP(3, i + 1) : inp.SDIS0(i + 1);
    DISP(3, i + 1) = start + shift;
    if (inp.MODE < 0) DISP(4, i + 1) = DISP(3, i + 1);
  }
  run.origin_aux[3] = run.origin_aux[4] = DISP(3, 1);
  auto& EVEL = bvp::EVEL_HIST();
  for (int i = 0; i < 3; ++i) {
    float a = 0, b = 0;
    for (int k = 0; k < 3; ++k) {
      a += R[i][k] * VEL(3, k + 1);
      if (ndof >= 6) b += T[i][k] * VEL(3, k + 4);
    }
    EVEL(3, i + 1) = a;
    if (ndof >= 6) EVEL(3, i + 4) = b;
  }
  for (int32_t k = 7; k <= ndof; ++k) EVEL(3, k) = VEL(3, k);

  // The first incident wave is evaluated where the first body condition is:
  // at the start position of level 3.
  if (!waves::iwave_calm(run.iwave_rec)) {
    geometry::write_debug_log("Enter IWAVE_AT_PANS...");
    need_calm_water(run, "the initial state");
  }

  // Panel state of both parts.
  check_body_condition(inp, run);
  const bool asym = d.isym != 0 && run.ntot_asym == run.ntot;
  for (int32_t part = 0; part < (asym ? 2 : 1); ++part) {
    const int32_t skip = part == 0 ? -1 : 1;
    int64_t o = 0;
    for (int32_t sh = 1; sh <= run.nsheet; ++sh) {
      const int32_t kp = pa.KP(sh);
      for (int64_t i = o + 1; i <= o + pa.NP(sh); ++i) {
        if (kp == 1 || kp == 3) {
          bvp::bvp_known(part)(i) = 0.0f;
          bvp::INC_CONV(part)(1, i) = 0.0f;
          for (int32_t l = 2; l <= 3; ++l) {
            bvp::PHI_HIST(part)(l, i) = 0.0f;
            bvp::PHI_COEF(part)(bvp::lev3(l), i) = 0.0f;
            bvp::ZETA_COEF(part)(bvp::lev3(l), i) = 0.0f;
            bvp::ZETA_HIST(part)(bvp::lev3(l), i) = 0.0f;
          }
        } else if (kp == 2) {
          bvp::PHIN_COEF(part)(bvp::lev3(2), i) = bvp::PHIN_COEF(part)(bvp::lev3(3), i) = 0.0f;
          bvp::PHIN_HIST(part)(bvp::lev3(2), i) = 0.0f;
          float v = 0;
          if (pa.indom(i) != 0 && run.part_selector != skip)
            v = part == 0 ? BODYBC_SYM(inp, run, i, pa.MP(sh), 3) : BODYBC_ASYM(inp, run, i, pa.MP(sh), 3);
          v += 0.0f;
          bvp::PHIN_HIST(part)(bvp::lev3(3), i) = v;
          bvp::bvp_known(part)(i) = v;
          for (int32_t l = 2; l <= 3; ++l) {
            bvp::ZETA_COEF(part)(bvp::lev3(l), i) = 0.0f;
            bvp::ZETA_HIST(part)(bvp::lev3(l), i) = 0.0f;
          }
          bvp::INC_CONV(part)(1, i) = 0.0f;
          for (int32_t l = 0; l <= 4; ++l) bvp::PHI_HIST(part)(l, i) = 0.0f;
        }
      }
      o += pa.NP(sh);
    }
  }
  if (run.part_selector != -1) MIXBVP(inp, run, 0, 4);
  if (run.part_selector == 1) return;
  if (d.isym == 1) MIXBVP(inp, run, 1, 4);
}

}  // namespace tavik::solve
