/*
 * Builds the state at time zero that the time stepping starts from. Start displacements and
 * velocities give the body's rotation and the place of its origin; these move the panel points,
 * where the incident wave and then the hull's normal velocity are evaluated, and the mixed problem
 * is solved with those data last. Each stage reads what the one before it left in the shared
 * motion, body and boundary-value states, so the order is fixed.
 */
#include "solve/bvp/initial_state.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "geometry/debug_log.hpp"
#include "geometry/panel_arrays.hpp"
#include "solve/body/panel_motion.hpp"
#include "solve/bvp/body_condition.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/mixed_solves.hpp"
#include "solve/free_surface/condition_common.hpp"
#include "solve/motions/initial_motion_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/waves/airy/fft_waves_at_panels.hpp"
#include "solve/waves/incident_wave.hpp"

namespace tavik::solve {

namespace {
using namespace bvp_common;
}  // namespace

namespace {

// The pressure output's initial positions of the body-list points: the
// points where the run starts from.
void keep_initial_pressure_positions(const FA<float, 2>& from, FA<float, 2>& P, int32_t npan) {
  // An unallocated array counts as zero points, so nothing is copied then. Otherwise the shortest
  // extent rules: npan 500 with room for 300 points in P copies 300.
  const int64_t n = std::min({static_cast<int64_t>(npan), P.allocated() ? P.extent(2) : 0,
                              from.allocated() ? from.extent(2) : 0});
  for (int64_t i = 1; i <= n; ++i)
    for (int32_t c = 1; c <= 3; ++c) P(c, i) = from(c, i);
}

}  // namespace

// Level 3 of the motion histories is the start level: it is filled here, and the pose, the panel
// points and the body condition are all taken from it.
void INIT(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
          bvp::BvpState& state, BodyState& body, MotionsState& motions,
          bvp::OffbodyState& offbody) {
  const SOLVER_DIMS& d = run.dims;
  const int32_t ndof = d.nmot;
  run.mstep = 0;
  run.time = 0.0f;
  // The branches below set just some modes and levels; the rest rely on this zero, such as the
  // velocities when MODE is negative.
  for (auto* h : {&motions.SDIS, &motions.SVEL, &motions.body_vel_hist, &motions.sdis_integral_hist,
                  &motions.force_hist, &motions.SACC, &motions.body_acc_hist})
    h->fill(0.0f);
  // References into the histories: start velocities go to body_vel_hist in body axes, and SVEL
  // receives their transformed values further down.
  auto& DISP = motions.SDIS;
  auto& VEL = motions.body_vel_hist;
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
      // The derivative -a w sin(w t - e) at t = 0 is +a w sin(e), hence the plus sign: a = 2, w =
      // 0.5, e = pi/2 gives x0 = 0 and v0 = 1.
      v0 += run.wave_ampltd0(c) * run.wave_omega(c) * std::sin(inp.PHASE(c));
    }
    DISP(3, inp.MODE) = x0;
    VEL(3, inp.MODE) = v0;
  }
  // Runs before the start angles are read, so that angles it writes enter R and T.
  if (inp.TPRESCRIBE > 0)
    prescribed_start(inp, ndof, motions.rotavo, motions.prescribed.files, run.output_units,
                     motions.SDIS, motions.body_vel_hist);

  // Body rotation from the start angles and the origin moved by the rotation
  // about the motion reference point.
  const float phi = ndof >= 4 ? DISP(3, 4) : 0.0f, th = ndof >= 5 ? DISP(3, 5) : 0.0f,
              ps = ndof >= 6 ? DISP(3, 6) : 0.0f;
  // R turns body axes into fixed ones (roll, then pitch, then yaw); T turns body angular
  // velocities into rates of the three angles.
  float R[3][3], T[3][3];
  if (inp.ILIN >= 1) {
    const float sf = std::sin(phi), cf = std::cos(phi), st = std::sin(th), ct = std::cos(th),
                sp = std::sin(ps), cp = std::cos(ps), tt = std::tan(th);
    const float Rv[3][3] = {{ct * cp, sf * st * cp - cf * sp, cf * st * cp + sf * sp},
                            {ct * sp, sf * st * sp + cf * cp, cf * st * sp - sf * cp},
                            {-st, sf * ct, cf * ct}};
    // T divides by cos(th), so the start pitch must stay away from a quarter turn.
    const float Tv[3][3] = {{1, sf * tt, cf * tt}, {0, cf, -sf}, {0, sf / ct, cf / ct}};
    std::copy(&Rv[0][0], &Rv[0][0] + 9, &R[0][0]);
    std::copy(&Tv[0][0], &Tv[0][0] + 9, &T[0][0]);
  } else {
    // First-order terms of the full matrices, for small angles: sines become the angles, cosines
    // 1, and products of angles drop out.
    const float Rv[3][3] = {{1, -ps, th}, {ps, 1, -phi}, {-th, phi, 1}};
    const float Tv[3][3] = {{1, 0, th}, {0, 1, -phi}, {0, phi, 1}};
    std::copy(&Rv[0][0], &Rv[0][0] + 9, &R[0][0]);
    std::copy(&Tv[0][0], &Tv[0][0] + 9, &T[0][0]);
  }
  const float r[3] = {scalars().XMTN, scalars().YMTN, scalars().ZMTN};
  for (int i = 0; i < 3; ++i) {
    // The shift r - R r keeps the reference point in place under the rotation. With r = (0, 0,
    // 10), th = 0.1 and the linear R, R r = (1, 0, 10) and the shift is (-1, 0, 0).
    float shift = r[i];
    for (int k = 0; k < 3; ++k) shift -= R[i][k] * r[k];
    // A forced translation starts from its law; the others from SDIS0.
    const float start = inp.MODE == i + 1 ? DISP(3, i + 1) : inp.SDIS0(i + 1);
    DISP(3, i + 1) = start + shift;
    // Level 4 was set before the shift, so it is renewed to stay equal to level 3.
    if (inp.MODE < 0) DISP(4, i + 1) = DISP(3, i + 1);
  }
  // The motions take the start rotation (by columns) and the surge distance.
  std::array<float, 9> EUL;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EUL[static_cast<size_t>(i + 3 * k)] = R[i][k];
  start_body_pose(motions, EUL, DISP(3, 1));
  auto& EVEL = motions.SVEL;
  for (int i = 0; i < 3; ++i) {
    float a = 0, b = 0;
    for (int k = 0; k < 3; ++k) {
      a += R[i][k] * VEL(3, k + 1);
      // The angle rates mix all three rotations, so they are formed only when all six modes exist.
      if (ndof >= 6) b += T[i][k] * VEL(3, k + 4);
    }
    EVEL(3, i + 1) = a;
    if (ndof >= 6) EVEL(3, i + 4) = b;
  }
  for (int32_t k = 7; k <= ndof; ++k) EVEL(3, k) = VEL(3, k);
  initial_grid_frame(inp, ndof, motions);
  PanelPositions& at = body.panel_positions;
  move_panel_points(inp, run, pa, motions.SDIS, motions.pose(), body.panel_motion, 3, at);
  if (inp.GEOPRESS)
    keep_initial_pressure_positions(at.panel_pos, offbody.arrays.panel_pos_prev, run.dims.npan);

  // The first incident wave is evaluated where the first body condition is:
  // at the start position of level 3.
  if (run.iwave_rec.model->synthesised_sea()) {
    waves::PanelWaveInputs at_start =
        panel_wave_inputs(inp, run, pa, motions.SDIS, motions.pose(), 3, at);
    at_start.position = &at.coll_xyz;
    waves::fft_wave_at_start(at_start, run.iwave_rec);
  } else if (!waves::iwave_calm(run.iwave_rec)) {
    geometry::write_debug_log("Enter IWAVE_AT_PANS...");
    waves::iwave_ramp(inp.ISMOOTH, run.time, run.ramp_time, run.iwave_rec);
    waves::PanelWaveInputs at_start =
        panel_wave_inputs(inp, run, pa, motions.SDIS, motions.pose(), 3, at);
    if (inp.ILIN == 0) at_start.position = &at.coll_xyz;
    waves::IWAVE_AT_PANS(at_start, run.iwave_rec);
  }

  // Panel state of both parts.
  const bool asym = d.isym != 0 && run.ntot_asym == run.ntot;
  for (int32_t part = 0; part < (asym ? 2 : 1); ++part) {
    // The part_selector value that leaves this part out: -1 drops the symmetric part, 1 the
    // antisymmetric one. A dropped part's hull data stay zero.
    const int32_t skip = part == 0 ? -1 : 1;
    int64_t o = 0;
    for (int32_t sh = 1; sh <= run.nsheet; ++sh) {
      const int32_t kp = pa.KP(sh);
      for (int64_t i = o + 1; i <= o + pa.NP(sh); ++i) {
        if (kp == 1 || kp == 3) {
          state.bvp_known[part](i) = 0.0f;
          state.hist_of(part).fsc_contrib(1, i) = 0.0f;
          for (int32_t l = 2; l <= 3; ++l) {
            state.hist_of(part).potential(l, i) = 0.0f;
            state.hist_of(part).potential_coef(bvp::lev3(l), i) = 0.0f;
            state.hist_of(part).fs_wave_coef(bvp::lev3(l), i) = 0.0f;
            state.hist_of(part).fs_wave(bvp::lev3(l), i) = 0.0f;
          }
        } else if (kp == 2) {
          state.hist_of(part).normal_velocity_coef(bvp::lev3(2), i) =
              state.hist_of(part).normal_velocity_coef(bvp::lev3(3), i) = 0.0f;
          state.hist_of(part).normal_velocity(bvp::lev3(2), i) = 0.0f;
          float v = 0;
          if (pa.indom(i) != 0 && state.part_selector != skip)
            v = part == 0 ? BODYBC_SYM(inp, run, pa, motions, state, i, pa.MP(sh), 3)
                          : BODYBC_ASYM(inp, run, pa, motions, state, i, pa.MP(sh), 3);
          // Turns a -0 into a plain +0 and changes no other value.
          v += 0.0f;
          state.hist_of(part).normal_velocity(bvp::lev3(3), i) = v;
          state.bvp_known[part](i) = v;
          for (int32_t l = 2; l <= 3; ++l) {
            state.hist_of(part).fs_wave_coef(bvp::lev3(l), i) = 0.0f;
            state.hist_of(part).fs_wave(bvp::lev3(l), i) = 0.0f;
          }
          state.hist_of(part).fsc_contrib(1, i) = 0.0f;
          for (int32_t l = 0; l <= 4; ++l) state.hist_of(part).potential(l, i) = 0.0f;
        }
      }
      // Panels are numbered through all sheets, so o advances for every kind of sheet: after
      // sheets of 100 and 40 panels the third starts at 141.
      o += pa.NP(sh);
    }
  }
  // The solves wait until every sheet's known values are set. Selector 1 returns after the
  // symmetric solve, -1 goes straight to the antisymmetric one, and other values run both when
  // isym is 1.
  if (state.part_selector != -1) MIXBVP(inp, run, pa, state, 0, 4);
  if (state.part_selector == 1) return;
  if (d.isym == 1) MIXBVP(inp, run, pa, state, 1, 4);
}

}  // namespace tavik::solve
