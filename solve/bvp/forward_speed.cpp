/*
 * Turns a steady forward motion into per-panel data for the body boundary condition, all of it
 * kept in BvpState. SPEED has to run before BFSPEED, because the uniform-stream and base-flow
 * branches read the velocities it stores in fs_term_1 and fs_term_2. BFSPEED then picks one branch
 * by IFSBC. The base-flow branch first builds n x W from the scaled flow and then lets kappa_terms
 * add curvature parts on top, while the remaining branch reads mode vectors from a journal unit
 * and leaves the m-terms alone.
 */
#include "solve/bvp/forward_speed.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "geometry/debug_log.hpp"
#include "geometry/sheet_mterms.hpp"
#include "input/journal_records.hpp"
#include "runtime/list_directed.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

void SPEED(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state, float SPEEDX, float SPEEDY,
           float SPEEDR, int32_t ntot) {
  for (int32_t i = 1; i <= ntot; ++i) {
    // With SPEEDX = 1, SPEEDY = 0 and SPEEDR = 0.1, a panel at x = 3, y = 2 gets Ux = 1 - 0.2 =
    // 0.8 and Uy = 0.3.
    bvp_state.fs_term_1(i) = SPEEDX - SPEEDR * pa.xct(2, i);
    bvp_state.fs_term_2(i) = SPEEDY + SPEEDR * pa.xct(1, i);
  }
}

void uniform_stream_mterms(int32_t nmot, const float n[3], float Ux, float Uy,
                           const rt::FArray<float, 3>* mode_dnormal, int32_t panel, float* m) {
  // m receives nmot consecutive values, and the first six are written whatever nmot is, so nmot
  // must be at least 6.
  m[0] = m[1] = m[2] = 0.0f;
  // These three are n x (Ux, Uy, 0). For n = (0, 0, 1) and a stream (2, 0) they come to (0, 2, 0).
  m[3] = -n[2] * Uy;
  m[4] = n[2] * Ux;
  m[5] = n[0] * Uy - n[1] * Ux;
  // mode_dnormal is dereferenced only from mode 7 on, so it may stay null when nmot is 6.
  for (int32_t j = 7; j <= nmot; ++j)
    m[j - 1] = (*mode_dnormal)(1, j, panel) * Ux + (*mode_dnormal)(2, j, panel) * Uy;
}

namespace {

void zero_base_flow(bvp::BvpState& bvp_state, int32_t i) {
  bvp_state.baseflow_1(i) = bvp_state.baseflow_vel1(i) = bvp_state.baseflow_vel2(i) =
      bvp_state.baseflow_vel3(i) = 0.0f;
  bvp_state.baseflow_5(i) = bvp_state.baseflow_6(i) = 0.0f;
}

void zero_mterms(bvp::BvpState& bvp_state, const BfspeedOptions& o, int32_t i) {
  for (int32_t j = 1; j <= o.nmot; ++j)
    bvp_state.mterm(j, i) = bvp_state.mterm_modes_2(j, i) = 0.0f;
  bvp_state.steady_dyn(i) = 0.0f;
}

void uniform_stream(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state,
                    const BfspeedOptions& o) {
  for (int32_t i = 1; i <= o.ntot; ++i) {
    zero_base_flow(bvp_state, i);
    zero_mterms(bvp_state, o, i);
    // The zeroing comes before this test, so a panel with indom 0 ends with zeros and not with
    // values of an earlier call.
    if (pa.indom(i) == 0) continue;
    const float n[3] = {pa.mode_normal(1, i), pa.mode_normal(2, i), pa.mode_normal(3, i)};
    uniform_stream_mterms(o.nmot, n, bvp_state.fs_term_1(i), bvp_state.fs_term_2(i), o.mode_dnormal,
                          i, &bvp_state.mterm(1, i));
    for (int32_t j = 1; j <= o.nmot; ++j) bvp_state.mterm_modes_2(j, i) = bvp_state.mterm(j, i);
  }
}

// The curvature ("kappa") terms added to the base-flow m-terms, then the
// fall-back to the uniform stream where a ratio exceeds FMTERMS.
void kappa_terms(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state,
                 const BfspeedOptions& o) {
  // The extent is kept at 1 or more even when ntot is 0.
  rt::FArray<float, 2> mkappa(3, std::max(o.ntot, 1)), own_rotation(3, std::max(o.ntot, 1));
  geometry::write_debug_log("Enter MJTERM_KAPPA:");
  geometry::MtermInputs in;
  in.nsheet = o.nsheet;
  in.KP = &pa.KP, in.NP1 = &pa.NP1, in.NP2 = &pa.NP2, in.xct = &pa.xct;
  in.corners = pa.panel_corners.data();
  // These are the velocities of the run, already multiplied by the speed, so base_flow must have
  // finished its loop over all panels first.
  in.u = &bvp_state.baseflow_vel1, in.v = &bvp_state.baseflow_vel2, in.w = &bvp_state.baseflow_vel3;
  in.Ux = &bvp_state.fs_term_1, in.Uy = &bvp_state.fs_term_2;
  in.isym = o.isym;
  geometry::MJTERM_KAPPA(o.listing, mkappa, in, &own_rotation);
  const bool curvature = o.IKAPPA[0] != 0 || o.IKAPPA[1] != 0 || o.IKAPPA[2] != 0;
  // Switched-off components are cleared before any use, so they also drop out of the moment terms
  // and the flexible modes below.
  for (int32_t i = 1; i <= o.ntot; ++i)
    for (int32_t k = 1; k <= 3; ++k)
      if (o.IKAPPA[k - 1] == 0) mkappa(k, i) = 0.0f;
  for (int32_t i = 1; i <= o.ntot; ++i) {
    if (pa.indom(i) == 0) continue;
    const float m1 = mkappa(1, i), m2 = mkappa(2, i), m3 = mkappa(3, i);
    const float x = pa.xct(1, i), y = pa.xct(2, i), z = pa.xct(3, i);
    // Modes 1 to 3 are plainly assigned because base_flow left them at 0; from mode 4 on the
    // curvature part is added to the n x W already there.
    bvp_state.mterm(1, i) = m1;
    bvp_state.mterm(2, i) = m2;
    bvp_state.mterm(3, i) = m3;
    // On the hull sheets the rotations' n x W takes its panel's loop about the
    // collocation point (0 elsewhere), so that it and r x m are one loop
    // integral; the curvature terms switched off, n x W alone.
    if (curvature)
      for (int32_t k = 1; k <= 3; ++k) bvp_state.mterm(3 + k, i) += own_rotation(k, i);
    // The moment part r x m, taken about the origin. With r = (2, 0, 0) and m = (0, 0, 3), mode 5
    // changes by 0 - 2 * 3 = -6.
    bvp_state.mterm(4, i) += y * m3 - z * m2;
    bvp_state.mterm(5, i) += z * m1 - x * m3;
    bvp_state.mterm(6, i) += x * m2 - y * m1;
    // A flexible mode gets the dot product of its displacement at the panel with m, the
    // counterpart of r x m for a rotation.
    for (int32_t j = 7; j <= o.nmot; ++j)
      bvp_state.mterm(j, i) += (*o.mode_disp)(1, j, i) * m1 + (*o.mode_disp)(2, j, i) * m2 +
                               (*o.mode_disp)(3, j, i) * m3;
  }
  if (o.FMTERMS < 1.0f) return;
  for (int32_t i = 1; i <= o.ntot; ++i) {
    if (pa.indom(i) == 0) continue;
    const float Ux = bvp_state.fs_term_1(i), Uy = bvp_state.fs_term_2(i);
    const float n[3] = {pa.mode_normal(1, i), pa.mode_normal(2, i), pa.mode_normal(3, i)};
    // a and b are the uniform-stream values of modes 5 and 6, the yardstick for the computed ones.
    const float a = Ux * n[2], b = n[0] * Uy - n[1] * Ux;
    // IEEE quotients: x/0 is infinite and exceeds the limit, 0/0 does not.
    const float r5 = std::fabs(bvp_state.mterm(5, i) / a),
                r6 = std::fabs(bvp_state.mterm(6, i) / b);
    // One ratio over the limit replaces every mode of the panel, modes 1 to 3 becoming 0. With
    // FMTERMS = 5, a = 0.2 and a mode 5 value of 1.2, r5 is about 6 and the panel falls back.
    if (r5 > o.FMTERMS || r6 > o.FMTERMS)
      uniform_stream_mterms(o.nmot, n, Ux, Uy, o.mode_dnormal, i, &bvp_state.mterm(1, i));
  }
}

void base_flow(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state, OFFBODY_ARRAYS& cmf,
               const BfspeedOptions& o) {
  const float U = o.SPEEDX;
  for (int32_t i = 1; i <= o.ntot; ++i) {
    if (pa.indom(i) == 0) {
      zero_base_flow(bvp_state, i);
      zero_mterms(bvp_state, o, i);
      continue;
    }
    // The scaling is done in place, so the arrays must hold values per unit speed on entry; a
    // second call on the same values would apply U twice.
    bvp_state.baseflow_1(i) *= U;
    bvp_state.baseflow_vel1(i) *= U;
    bvp_state.baseflow_vel2(i) *= U;
    bvp_state.baseflow_vel3(i) *= U;
    bvp_state.baseflow_5(i) *= U;
    bvp_state.baseflow_6(i) *= U;
    // Added after the scaling, so the memory flow is not multiplied by U.
    if (o.IFSBC == 4) {
      bvp_state.baseflow_1(i) += cmf.cmf_potential(i);
      bvp_state.baseflow_vel1(i) += cmf.cmf_flow_vector(1, i);
      bvp_state.baseflow_vel2(i) += cmf.cmf_flow_vector(2, i);
      bvp_state.baseflow_vel3(i) += cmf.cmf_flow_vector(3, i);
    }
    const float Ux = bvp_state.fs_term_1(i), Uy = bvp_state.fs_term_2(i);
    const float u = bvp_state.baseflow_vel1(i), v = bvp_state.baseflow_vel2(i),
                w = bvp_state.baseflow_vel3(i);
    // W is the stream minus the base velocity; the stream has no vertical part, hence -w alone.
    const float W[3] = {Ux - u, Uy - v, -w};
    const float nx = pa.mode_normal(1, i), ny = pa.mode_normal(2, i), nz = pa.mode_normal(3, i);
    bvp_state.mterm(1, i) = bvp_state.mterm(2, i) = bvp_state.mterm(3, i) = 0.0f;
    bvp_state.mterm(4, i) = ny * W[2] - nz * W[1];
    bvp_state.mterm(5, i) = nz * W[0] - nx * W[2];
    bvp_state.mterm(6, i) = nx * W[1] - ny * W[0];
    for (int32_t j = 7; j <= o.nmot; ++j)
      bvp_state.mterm(j, i) = (*o.mode_dnormal)(1, j, i) * W[0] +
                              (*o.mode_dnormal)(2, j, i) * W[1] + (*o.mode_dnormal)(3, j, i) * W[2];
    for (int32_t j = 1; j <= o.nmot; ++j) bvp_state.mterm_modes_2(j, i) = 0.0f;
    // Equal to (|W|^2 - Ux^2 - Uy^2) / 2. With Ux = 1, u = 0.1 and the rest 0 it gives -0.1 +
    // 0.005 = -0.095.
    bvp_state.steady_dyn(i) = -Ux * u - Uy * v + (u * u + v * v + w * w) / 2.0f;
    if (o.IFSBC == 4) {
      cmf.cmf_potential(i) = 0.0f;
      for (int k = 1; k <= 3; ++k) cmf.cmf_flow_vector(k, i) = 0.0f;
    }
  }
  kappa_terms(pa, bvp_state, o);
}

// IFSBC 3 and above 4: the velocity-coefficient vectors of every mode but
// surge, sway and yaw, and the scaled base velocity.
void velocity_coefficients(bvp::BvpState& bvp_state, const BfspeedOptions& o) {
  const size_t n3 = 3 * static_cast<size_t>(std::max(o.ntot, 0));
  for (int32_t j = 1; j <= o.nmot; ++j) {
    // No record is read for a skipped mode, so with nmot = 6 the unit supplies three records, for
    // modes 3, 4 and 5 in that order.
    if (j == 1 || j == 2 || j == 6) continue;
    const rt::IoStatus st = input::read_influence_row(
        o.jou4_unit, std::span<float>(&bvp_state.ifsbc3_modes(1, 1, j), n3));
    if (!st.ok()) {
      (void)rt::write_list(o.listing, "ERROR: Error detected in BFSPEED");
      (void)rt::write_list(
          o.listing, "Journal file " + o.jou4_name + ", record of mode " + std::to_string(j) +
                         ": " +
                         (st.end_of_file() ? std::string("the file ends early") : st.message));
      support::error_stop();
    }
  }
  const float U = o.SPEEDX;
  // Unlike the base-flow branch, this loop scales every panel without testing indom.
  for (int32_t i = 1; i <= o.ntot; ++i) {
    bvp_state.baseflow_vel1(i) *= U;
    bvp_state.baseflow_vel2(i) *= U;
    bvp_state.baseflow_vel3(i) *= U;
    bvp_state.ifsbc3_vec3(1, i) = bvp_state.baseflow_vel1(i);
    bvp_state.ifsbc3_vec3(2, i) = bvp_state.baseflow_vel2(i);
    bvp_state.ifsbc3_vec3(3, i) = bvp_state.baseflow_vel3(i);
    if (o.isym == 1) {
      bvp_state.kappa_vec_1(i) = bvp_state.baseflow_vel1(i);
      bvp_state.kappa_vec_2(i) = bvp_state.baseflow_vel2(i);
      bvp_state.kappa_vec_3(i) = bvp_state.baseflow_vel3(i);
    }
  }
}

}  // namespace

void BFSPEED(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state, OFFBODY_ARRAYS& cmf,
             const BfspeedOptions& o) {
  if (o.IFSBC <= 0)
    uniform_stream(pa, bvp_state, o);
  else if (o.IFSBC == 1 || o.IFSBC == 2 || o.IFSBC == 4)
    base_flow(pa, bvp_state, cmf, o);
  else
    velocity_coefficients(bvp_state, o);
}

}  // namespace tavik::solve
