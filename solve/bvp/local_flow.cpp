#include "solve/bvp/local_flow.hpp"

#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/debug_log.hpp"
#include "geometry/panel_arrays.hpp"
#include "geometry/sheet_filters.hpp"
#include "input/input_files.hpp"
#include "input/motion_modes.hpp"
#include "input/solver_input.hpp"
#include "platform/column_products.hpp"
#include "platform/threads.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/bvp/bvp_scratch.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/fd_weights_by_neighbour.hpp"
#include "solve/bvp/influence_solve.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

void fd_panel_derivatives(std::span<const float> f, int64_t o, int32_t n1, int32_t n2, int32_t q,
                          int32_t r, float& dxi, float& deta) {
  auto F = [&](int32_t a, int32_t b) {
    return f[static_cast<size_t>(o + static_cast<int64_t>(b - 1) * n1 + a - 1)];
  };
  if (q == 2)
    dxi = (-3 * F(2, r) + 4 * F(3, r) - F(4, r)) / 2;
  else if (q == n1 - 1)
    dxi = (F(q - 2, r) - 4 * F(q - 1, r) + 3 * F(q, r)) / 2;
  else
    dxi = (F(q + 1, r) - F(q - 1, r)) / 2;
  if (r == 2)
    deta = (-3 * F(q, 2) + 4 * F(q, 3) - F(q, 4)) / 2;
  else if (r == n2 - 1)
    deta = (F(q, r - 2) - 4 * F(q, r - 1) + 3 * F(q, r)) / 2;
  else
    deta = (F(q, r + 1) - F(q, r - 1)) / 2;
}

void surface_gradient_fd(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                         const rt::FArray<int32_t, 1>& NP2, const rt::FArray<float, 3>& G,
                         std::span<const float> f, rt::FArray<float, 3>& v, int32_t j,
                         const rt::FArray<float, 2>& dn) {
  int64_t o = 0;
  for (int32_t s = 1; s <= nsheet; ++s) {
    const int32_t n1 = NP1(s), n2 = NP2(s);
    for (int32_t r = 2; r <= n2 - 1; ++r)
      for (int32_t q = 2; q <= n1 - 1; ++q) {
        const int64_t p = o + static_cast<int64_t>(r - 1) * n1 + q;
        float dxi = 0, deta = 0;
        fd_panel_derivatives(f, o, n1, n2, q, r, dxi, deta);
        for (int i = 1; i <= 3; ++i)
          v(i, j, p) = G(i, 1, p) * dxi + G(i, 2, p) * deta + G(i, 3, p) * dn(j, p);
      }
    o += static_cast<int64_t>(n1) * n2;
  }
}

void dimensional_local_flow(int32_t ndof, float DENSITY, float GRAV, float ALENGTH,
                            const rt::FArray<float, 2>& RLA, const rt::FArray<float, 2>& RLB,
                            const rt::FArray<float, 2>& RLC, rt::FArray<float, 2>& RLAd,
                            rt::FArray<float, 2>& RLBd, rt::FArray<float, 2>& RLCd) {
  const float sg = std::sqrt(GRAV);
#pragma omp parallel for schedule(static)
  for (int32_t j = 1; j <= ndof; ++j)
    for (int32_t i = 1; i <= ndof; ++i) {
      RLAd(i, j) = DENSITY * RLA(i, j);
      RLBd(i, j) = DENSITY * sg * RLB(i, j);
      RLCd(i, j) = DENSITY * GRAV * RLC(i, j);
    }
  // One length more per rotation index; a flexible amplitude is a length.
  for (int32_t j = 1; j <= ndof; ++j)
    for (int32_t i = 1; i <= ndof; ++i) {
      const float r = static_cast<float>(input::rotation_lengths(i) + input::rotation_lengths(j));
      RLAd(i, j) *= std::pow(ALENGTH, 3.0f + r);
      RLBd(i, j) *= std::pow(ALENGTH, 2.5f + r);
      RLCd(i, j) *= std::pow(ALENGTH, 2.0f + r);
    }
}

namespace {

constexpr int32_t listing_unit = 6;

void check_write(const rt::IoStatus& st) {
  if (!st.ok())
    support::stop_result_failure(listing_unit, "ERROR: Not able to write into file.", "local_flow",
                                 std::string_view(), st);
}

void write_matrix_block(int32_t unit, const char* label, int32_t ndof,
                        const rt::FArray<float, 2>& M) {
  check_write(rt::write_list(unit, label));
  std::vector<float> row(static_cast<size_t>(ndof));
  for (int32_t i = 1; i <= ndof; ++i) {
    for (int32_t j = 1; j <= ndof; ++j) row[static_cast<size_t>(j - 1)] = M(i, j);
    check_write(rt::write_fmt(unit, "(1P,100E12.3)", std::span<const float>(row)));
  }
}

void write_pressure_file(const input::TavikInp& inp, const geometry::PANEL_ARRAYS& pa, int32_t ndof,
                         int32_t isym, int32_t nsheet, const bvp::BvpState& state) {
  const std::string name(rt::trim_right(inp.FILE_APRS));
  const int32_t aprs_unit = input::get_free_unit();
  if (!support::open_output(aprs_unit, name).ok()) {
    (void)rt::write_list(listing_unit, "ERROR: Error detected in LOCAL:");
    (void)rt::write_list(listing_unit, "Not able to open: " + name);
    support::error_stop();
  }
  check_write(rt::write_list(aprs_unit, isym, ndof));
  std::vector<float> rec(static_cast<size_t>(7 + ndof));
  int64_t o = 0;
  for (int32_t s = 1; s <= nsheet; ++s) {
    if (pa.KP(s) == 2)
      for (int64_t p = o + 1; p <= o + pa.NP(s); ++p) {
        if (pa.indom(p) != 1) continue;
        for (int i = 1; i <= 3; ++i) rec[static_cast<size_t>(i - 1)] = pa.xct(i, p);
        rec[3] = pa.panel_moments(1, p);
        for (int i = 1; i <= 3; ++i) rec[static_cast<size_t>(3 + i)] = pa.mode_normal(i, p);
        for (int32_t k = 1; k <= ndof; ++k)
          rec[static_cast<size_t>(6 + k)] = inp.DENSITY * state.PLA(k, p);
        check_write(rt::write_fmt(aprs_unit, "(100F13.6)", std::span<const float>(rec)));
      }
    o += pa.NP(s);
  }
  support::close_output(aprs_unit, listing_unit, "LOCAL");
}

void write_detail(int32_t unit, int32_t j, const float d1[3], const float v1[3], const float d2[3],
                  const float v2[3]) {
  check_write(rt::write_list(unit, ""));
  check_write(rt::write_list(unit, "Local flow mode: ", j));
  check_write(rt::write_list(unit, ""));
  check_write(rt::write_list(unit, "Unit velocity..."));
  check_write(rt::write_list(unit, "potxi1 = ", d1[0]));
  check_write(rt::write_list(unit, "potht1 = ", d1[1]));
  check_write(rt::write_list(unit, "potnm1 = ", d1[2]));
  check_write(rt::write_list(unit, "v1loc  = ", v1[0], v1[1], v1[2]));
  check_write(rt::write_list(unit, ""));
  check_write(rt::write_list(unit, "Unit displacement..."));
  check_write(rt::write_list(unit, "potxi2 = ", d2[0]));
  check_write(rt::write_list(unit, "potht2 = ", d2[1]));
  check_write(rt::write_list(unit, "potnm2 = ", d2[2]));
  check_write(rt::write_list(unit, "v2loc  = ", v2[0], v2[1], v2[2]));
}

// Sheet offset, column and row of panel p (for the detail trace of the
// finite-difference variant).
void panel_place(const geometry::PANEL_ARRAYS& pa, int32_t nsheet, int64_t p, int64_t& o,
                 int32_t& s, int32_t& q, int32_t& r) {
  o = 0;
  for (s = 1; s <= nsheet; ++s) {
    if (p <= o + pa.NP(s)) break;
    o += pa.NP(s);
  }
  q = static_cast<int32_t>((p - o - 1) % pa.NP1(s) + 1);
  r = static_cast<int32_t>((p - o - 1) / pa.NP1(s) + 1);
}

}  // namespace

void LOCAL(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
           bvp::BvpState& state, MotionsState& motions, const OutputFileUnits& units,
           bvp::OffbodyState& offbody_state) {
  const SOLVER_DIMS& d = run.dims;
  const int32_t ndof = d.nmot, ntot = run.ntot, isym = d.isym, nsheet = run.nsheet;
  const int32_t n_hull = d.nbodpan;

  for (auto* a :
       {&state.potloc1, &state.potloc2, &state.potnm1, &state.potnm2, &state.PLA, &state.PLB,
        &state.PLC, &motions.mode_force_a, &motions.mode_force_c, &motions.mode_force_d})
    a->fill(0.0f);
  const size_t n = static_cast<size_t>(ntot);
  std::vector<float> b1(n), b2(n), x1(n), x2(n), pv1(n), pv2(n), cH1(n), cH2(n), work(n);
  // The solutions of the rigid-body modes, for the flow at the off-body points.
  const bool offbody = offbody_state.dims.noff >= 1;
  rt::FArray<float, 2> x_vel(6, offbody ? ntot : 0), x_disp(6, offbody ? ntot : 0);
  auto& gen_normal = pa.mode_normal;
  platform::BlasThreads threads(run.blas_threads);
  for (int32_t j = 1; j <= ndof; ++j) {
    std::fill(cH1.begin(), cH1.end(), 0.0f);
    std::fill(cH2.begin(), cH2.end(), 0.0f);
    std::fill(b1.begin(), b1.end(), 0.0f);
    std::fill(b2.begin(), b2.end(), 0.0f);
    int64_t o = 0;
    for (int32_t s = 1; s <= nsheet; ++s) {
      if (pa.KP(s) == 2)
        for (int64_t p = o + 1; p <= o + pa.NP(s); ++p) {
          const bool body = pa.MP(s) == 1;
          b1[static_cast<size_t>(p - 1)] = body ? gen_normal(j, p) : 0.0f;
          b2[static_cast<size_t>(p - 1)] = body ? state.mterm(j, p) : 0.0f;
          state.potnm1(j, p) = b1[static_cast<size_t>(p - 1)];
          state.potnm2(j, p) = b2[static_cast<size_t>(p - 1)];
        }
      o += pa.NP(s);
    }
    const int32_t part = isym == 0 || pa.mode_sym(j) ? 0 : 1;
    if (part == 0 && inp.INFINVS >= 0 && input::solver_input_scalars.DEBUGLOG)
      geometry::write_debug_log("Write VM:");
    LuWork& lu = bvp_thread_scratch(state, run).lu;
    solve_influence(state, part, inp.INFINVS, b1, x1, work, lu, "LOCAL", listing_unit);
    solve_influence(state, part, inp.INFINVS, b2, x2, work, lu, "LOCAL", listing_unit);
    if (offbody && j <= 6)
      for (int32_t i = 1; i <= ntot; ++i) {
        x_vel(j, i) = x1[static_cast<size_t>(i - 1)];
        x_disp(j, i) = x2[static_cast<size_t>(i - 1)];
      }
    geometry::spline_panel_values(nsheet, pa.NP1, pa.NP2, pa.neighbour_stencil, pa.indom, x1, pv1);
    geometry::spline_panel_values(nsheet, pa.NP1, pa.NP2, pa.neighbour_stencil, pa.indom, x2, pv2);
    o = 0;
    for (int32_t s = 1; s <= nsheet; ++s) {
      for (int64_t p = o + 1; p <= o + pa.NP(s); ++p) {
        const size_t i = static_cast<size_t>(p - 1);
        if (pa.KP(s) == 2) {
          state.potloc1(j, p) = pv1[i];
          state.potloc2(j, p) = pv2[i];
          cH1[i] = x1[i];
          cH2[i] = x2[i];
        } else {
          state.potnm1(j, p) = pv1[i];
          state.potnm2(j, p) = pv2[i];
        }
      }
      o += pa.NP(s);
    }
    if (!inp.SPLINES) {
      surface_gradient_fd(nsheet, pa.NP1, pa.NP2, pa.centroid_jacobian_inv, pv1,
                          state.local_flow_vel, j, state.potnm1);
      surface_gradient_fd(nsheet, pa.NP1, pa.NP2, pa.centroid_jacobian_inv, pv2,
                          state.local_flow_disp, j, state.potnm2);
    }
    const float f = isym == 1 ? 2.0f : 1.0f;
    for (int32_t h = 1; h <= n_hull; ++h) {
      const int64_t p = pa.body_panel_list(h);
      float d1[3] = {0, 0, state.potnm1(j, p)}, d2[3] = {0, 0, state.potnm2(j, p)};
      if (inp.SPLINES) {
        for (int m = 1; m <= 9; ++m) {
          const size_t q = static_cast<size_t>(pa.neighbour_stencil(m, p) - 1);
          d1[0] += run.spline_weights_di[static_cast<size_t>(m - 1)] * cH1[q];
          d1[1] += run.spline_weights_dj[static_cast<size_t>(m - 1)] * cH1[q];
          d2[0] += run.spline_weights_di[static_cast<size_t>(m - 1)] * cH2[q];
          d2[1] += run.spline_weights_dj[static_cast<size_t>(m - 1)] * cH2[q];
        }
        for (int i = 1; i <= 3; ++i) {
          state.local_flow_vel(i, j, p) = pa.panel_jacobian_inv(i, 1, p) * d1[0] +
                                          pa.panel_jacobian_inv(i, 2, p) * d1[1] +
                                          pa.panel_jacobian_inv(i, 3, p) * d1[2];
          state.local_flow_disp(i, j, p) = pa.panel_jacobian_inv(i, 1, p) * d2[0] +
                                           pa.panel_jacobian_inv(i, 2, p) * d2[1] +
                                           pa.panel_jacobian_inv(i, 3, p) * d2[2];
        }
      }
      const float vel1[3] = {state.local_flow_vel(1, j, p), state.local_flow_vel(2, j, p),
                             state.local_flow_vel(3, j, p)};
      const float vel2[3] = {state.local_flow_disp(1, j, p), state.local_flow_disp(2, j, p),
                             state.local_flow_disp(3, j, p)};
      const float W[3] = {state.fs_term_1(p) - state.baseflow_vel1(p),
                          state.fs_term_2(p) - state.baseflow_vel2(p), -state.baseflow_vel3(p)};
      state.PLA(j, p) = -state.potloc1(j, p);
      state.PLB(j, p) = W[0] * vel1[0] + W[1] * vel1[1] + W[2] * vel1[2] - state.potloc2(j, p);
      if (inp.IFPLD != 0) {
        state.PLC(j, p) = W[0] * vel2[0] + W[1] * vel2[1] + W[2] * vel2[2];
      } else {
        state.PLC(j, p) = 0.0f;
        for (int i = 1; i <= 3; ++i) state.local_flow_disp(i, j, p) = 0.0f;
        state.potloc2(j, p) = 0.0f;
        state.potnm2(j, p) = 0.0f;
      }
      const float a = pa.panel_moments(1, p);
      for (int32_t k = 1; k <= ndof; ++k) {
        const float g = f * a * gen_normal(k, p);
        motions.mode_force_a(k, j) -= state.PLA(j, p) * g;
        motions.mode_force_c(k, j) -= state.PLB(j, p) * g;
        motions.mode_force_d(k, j) -= state.PLC(j, p) * g;
      }
      if (p == units.detail_panel && units.detail_unit != 0) {
        if (!inp.SPLINES) {
          // The finite-difference variant shows its own grid derivatives.
          int64_t off = 0;
          int32_t s = 0, q = 0, r = 0;
          panel_place(pa, nsheet, p, off, s, q, r);
          fd_panel_derivatives(pv1, off, pa.NP1(s), pa.NP2(s), q, r, d1[0], d1[1]);
          fd_panel_derivatives(pv2, off, pa.NP1(s), pa.NP2(s), q, r, d2[0], d2[1]);
        }
        const float v2[3] = {state.local_flow_disp(1, j, p), state.local_flow_disp(2, j, p),
                             state.local_flow_disp(3, j, p)};
        write_detail(units.detail_unit, j, d1, vel1, d2, v2);
      }
    }
    // Free-surface velocities: the normal derivative is the vertical velocity.
    o = 0;
    for (int32_t s = 1; s <= nsheet; ++s) {
      if (pa.KP(s) == 3)
        for (int64_t p = o + 1; p <= o + pa.NP(s); ++p) {
          if (pa.indom(p) < 1) continue;
          for (int32_t k = 1; k <= ndof; ++k) {
            state.local_flow_vel(1, k, p) = state.local_flow_vel(2, k, p) = 0.0f;
            state.local_flow_disp(1, k, p) = state.local_flow_disp(2, k, p) = 0.0f;
            state.local_flow_vel(3, k, p) = state.potnm1(k, p);
            state.local_flow_disp(3, k, p) = state.potnm2(k, p);
          }
        }
      o += pa.NP(s);
    }
  }
  if (isym == 1)
    for (int32_t i = 1; i <= ndof; ++i)
      for (int32_t jj = 1; jj <= ndof; ++jj)
        if (pa.mode_sym(i) != pa.mode_sym(jj))
          motions.mode_force_a(i, jj) = motions.mode_force_c(i, jj) = motions.mode_force_d(i, jj) =
              0.0f;

  if (offbody) {
    geometry::write_debug_log("Enter LOCALOFF...");
    LOCALOFF(inp, run, pa, x_vel, x_disp, state, offbody_state);
  }

  rt::FArray<float, 2> RLAd(ndof, ndof), RLBd(ndof, ndof), RLCd(ndof, ndof);
  dimensional_local_flow(ndof, inp.DENSITY, inp.GRAV, inp.ALENGTH, motions.mode_force_a,
                         motions.mode_force_c, motions.mode_force_d, RLAd, RLBd, RLCd);
  const int32_t u = run.units.ship_particulars;
  write_matrix_block(u, "RLA:", ndof, RLAd);
  write_matrix_block(u, "RLB:", ndof, RLBd);
  write_matrix_block(u, "RLC:", ndof, RLCd);
  const std::string_view aprs = rt::trim_right(inp.FILE_APRS);
  if (!aprs.empty() && aprs != "0") write_pressure_file(inp, pa, ndof, isym, nsheet, state);
}

void LOCALOFF(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
              const rt::FArray<float, 2>& x_vel, const rt::FArray<float, 2>& x_disp,
              const bvp::BvpState& state, bvp::OffbodyState& offbody) {
  OFFBODY_ARRAYS& oa = offbody.arrays;
  const int32_t noff = offbody.dims.noff, nout = offbody.dims.nout, n = run.ntot,
                isym = run.dims.isym;
  const size_t N = static_cast<size_t>(n), M = static_cast<size_t>(noff),
               P = static_cast<size_t>(nout);
  std::vector<float> g1(N), g2(N), g3(N), g4(N), psi(M), chi(M), prod(M);
  std::vector<float> q(N);
  rt::FArray<float, 2> G(3, n);
  std::vector<float> out[8];
  for (auto& v : out) v.resize(P);
  const float alpha = 0.07957747f;  // 1 / (4 pi)
  platform::BlasThreads threads(run.blas_threads);
  for (int32_t J = 1; J <= 6; ++J) {
    // Hull sheets: solution and known normal velocity (the generalised normal,
    // the m-term) where the problems prescribed it, on the body; free-surface
    // sheets: solution, known potential zero.
    std::fill(g1.begin(), g1.end(), 0.0f), std::fill(g2.begin(), g2.end(), 0.0f);
    std::fill(g3.begin(), g3.end(), 0.0f), std::fill(g4.begin(), g4.end(), 0.0f);
    int64_t o = 0;
    for (int32_t s = 1; s <= run.nsheet; ++s) {
      const int32_t kp = pa.KP(s);
      if (kp == 2 || kp == 3)
        for (int64_t i = o + 1; i <= o + pa.NP(s); ++i) {
          const size_t k = static_cast<size_t>(i - 1);
          g1[k] = x_vel(J, i), g3[k] = x_disp(J, i);
          if (kp == 2 && pa.MP(s) == 1) g2[k] = pa.mode_normal(J, i), g4[k] = state.mterm(J, i);
        }
      o += pa.NP(s);
    }
    const bool anti = isym != 0 && J % 2 == 0;
    const FA<float, 2>& MX = anti ? oa.offbody_infl1_asym : oa.offbody_infl1;
    const FA<float, 2>& MK = anti ? oa.offbody_infl2_asym : oa.offbody_infl2;
    std::fill(psi.begin(), psi.end(), 0.0f), std::fill(chi.begin(), chi.end(), 0.0f);
    // The antisymmetric rows exist only for a half body with off-body rows
    // of its own; without them the mode has no off-body flow.
    // Each point's row is a column of MX and MK (ntot x noff).
    if (MX.extent(1) == n && MX.extent(2) == noff && MK.extent(1) == n && MK.extent(2) == noff) {
      const auto add_product = [&](const FA<float, 2>& A, const std::vector<float>& v,
                                   std::vector<float>& r) {
        platform::column_products(n, noff, alpha, A.data(), n, v.data(), prod.data(),
                                  threads.count());
        for (size_t k = 0; k < M; ++k) r[k] += prod[k];
      };
      add_product(MX, g1, psi), add_product(MX, g3, chi), add_product(MK, g2, psi),
          add_product(MK, g4, chi);
    }
    const int32_t parity = J % 2 == 0 ? 1 : 0;
    const FA<float, 2>* phi[2] = {&state.potloc1, &state.potloc2};
    const FA<float, 3>* vel[2] = {&state.local_flow_vel, &state.local_flow_disp};
    const std::vector<float>* off[2] = {&psi, &chi};
    for (int m = 0; m < 2; ++m) {
      for (int32_t i = 1; i <= n; ++i) {
        q[static_cast<size_t>(i - 1)] = (*phi[m])(J, i);
        for (int d = 1; d <= 3; ++d) G(d, i) = (*vel[m])(d, J, i);
      }
      for (int k = 0; k < 4; ++k) std::fill(out[4 * m + k].begin(), out[4 * m + k].end(), 0.0f);
      fd_weights_by_neighbour(oa, *off[m], noff, out[4 * m], out[4 * m + 1], out[4 * m + 2],
                              out[4 * m + 3], nout, q, G, n, isym, parity);
    }
    for (int32_t p = 1; p <= nout; ++p) {
      const size_t k = static_cast<size_t>(p - 1);
      for (int a = 0; a < 8; ++a) oa.outpt_local[a](J, p) = out[a][k];
      const float W[3] = {inp.SPEEDX - oa.outpt_bf_u(p), inp.SPEEDY - oa.outpt_bf_v(p),
                          -oa.outpt_bf_w(p)};
      oa.outpt_local[8](J, p) = -out[0][k];
      oa.outpt_local[9](J, p) = W[0] * out[1][k] + W[1] * out[2][k] + W[2] * out[3][k] - out[4][k];
      oa.outpt_local[10](J, p) = W[0] * out[5][k] + W[1] * out[6][k] + W[2] * out[7][k];
    }
  }
}

}  // namespace tavik::solve
