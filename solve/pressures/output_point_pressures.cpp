/*
 * Builds the velocity, potential rate and pressure at the output points from separate flow parts.
 * The memory flow and the incident wave are evaluated first and leave their shares in the off-body
 * arrays; the pressure routine then adds the base and local flow and combines them in the form
 * that IBERNOULLI selects, so it has to run last. With isym == 1, columns nout + 1 to 2 nout hold
 * the mirror points, which get the symmetric part plus the reflected antisymmetric part. Velocity
 * and rate sums are added to but not cleared here, so they must be reset before a new evaluation.
 */
#include "solve/pressures/output_point_pressures.hpp"

#include <array>
#include <span>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/bvp/fd_weights_by_neighbour.hpp"
#include "solve/motions/motions.hpp"
#include "solve/pressures/body_kinematics.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/mirror_parts.hpp"

namespace tavik::solve {
namespace {

using V3 = std::array<float, 3>;

// Kind k of the kind tables (1 incident wave ... 5 constant memory flow).
int64_t kind(const FA<float, 3>& V, int32_t k) {
  // Counts from the table's lower bound: with a lower bound of 0, kind 2 is row 1.
  return V.lbound(1) + k - 1;
}
int64_t kind(const FA<float, 2>& R, int32_t k) {
  return R.lbound(1) + k - 1;
}

void add_velocity(OFFBODY_ARRAYS& o, int32_t col, const V3& v) {
  FA<float, 2>& T = o.outpt_velocity;
  for (int d = 1; d <= 3; ++d) T(d, col) += v[static_cast<size_t>(d - 1)];
}
// Overwrites the kind's entry, so the symmetric pass that calls it also clears the previous step's
// value. The antisymmetric pass must come second and use add_kind_velocity.
void set_kind_velocity(OFFBODY_ARRAYS& o, int32_t k, int32_t col, const V3& v) {
  FA<float, 3>& V = o.outpt_bf_velocity;
  for (int d = 1; d <= 3; ++d) V(kind(V, k), d, col) = v[static_cast<size_t>(d - 1)];
}
void add_kind_velocity(OFFBODY_ARRAYS& o, int32_t k, int32_t col, const V3& v) {
  FA<float, 3>& V = o.outpt_bf_velocity;
  for (int d = 1; d <= 3; ++d) V(kind(V, k), d, col) += v[static_cast<size_t>(d - 1)];
}
// Reflection in y = 0 of the velocity of a symmetric potential: (1, 2, 3) becomes (1, -2, 3).
V3 mirrored(const V3& v) {
  return {v[0], -v[1], v[2]};
}
// For an antisymmetric potential the value itself changes sign across y = 0, so the x and z
// derivatives flip and the y derivative stays: (1, 2, 3) becomes (-1, 2, -3).
V3 anti_mirrored(const V3& v) {
  return {-v[0], v[1], -v[2]};
}

// Interpolation of one problem's potential and velocity to the output points
// at the current level.
void interpolate_memory_flow(const RunState& run, const bvp::BvpState& bvp_state,
                             bvp::OffbodyState& offbody, int32_t part, int32_t level) {
  OFFBODY_ARRAYS& o = offbody.arrays;
  const OFFBODY_DIMS& od = offbody.dims;
  const int32_t n = run.ntot;
  // The same steps serve both parts of the solution; only the tables differ, and part 1 must not
  // write into those of part 0.
  FA<float, 2>& off = part == 0 ? o.offbody_scalar5_hist : o.offbody_scalar5_hist_asym;
  FA<float, 2>& pot = part == 0 ? o.outpt_scalar5_hist : o.outpt_scalar5_hist_asym;
  FA<float, 3>& vel = part == 0 ? o.outpt_vector_hist : o.outpt_vector_hist_asym;
  std::vector<float> f(static_cast<size_t>(od.noff)), value(static_cast<size_t>(od.nout)),
      dx(value.size()), dy(value.size()), dz(value.size()), q(static_cast<size_t>(n));
  for (int32_t j = 1; j <= od.noff; ++j) f[static_cast<size_t>(j - 1)] = off(level, j);
  for (int32_t i = 1; i <= od.nout; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    // Starts from the values already in the tables rather than from zero, so whatever the
    // interpolation leaves untouched is written back unchanged.
    value[k] = pot(level, i), dx[k] = vel(level, 1, i), dy[k] = vel(level, 2, i),
    dz[k] = vel(level, 3, i);
  }
  // Gathers one level of the velocity history, whose first index is the level, into a plain 3 by n
  // array for the call.
  rt::FArray<float, 2> G(3, n);
  for (int32_t p = 1; p <= n; ++p) {
    q[static_cast<size_t>(p - 1)] = bvp_state.hist_of(part).potential(level, p);
    for (int d = 1; d <= 3; ++d) G(d, p) = bvp_state.hist_of(part).flow_vector(level, d, p);
  }
  fd_weights_by_neighbour(o, f, od.noff, value, dx, dy, dz, od.nout, q, G, n, run.dims.isym, part);
  for (int32_t i = 1; i <= od.nout; ++i) {
    const size_t k = static_cast<size_t>(i - 1);
    pot(level, i) = value[k], vel(level, 1, i) = dx[k], vel(level, 2, i) = dy[k],
               vel(level, 3, i) = dz[k];
  }
}

// Needs the current level interpolated beforehand, as it is the newest value in the difference. At
// order 3, levels 2 to 4 holding 0, 1, 2 with dt = 0.1 give (6 - 4 + 0) / 0.2 = 10.
float potential_rate(const FA<float, 2>& pot, int32_t i, const OutputPointCall& call) {
  float p[5];
  for (int L = 0; L <= 4; ++L) p[L] = pot(L, i);
  return backward_rate(p, call.order, call.IT, call.dt);
}

}  // namespace

// Handles the symmetric part first and the antisymmetric part second. The first pass sets the kind
// 2 entries and the second adds to them, so the passes cannot be swapped.
void WVPROFF(const input::TavikInp& inp, const RunState& run, const bvp::BvpState& bvp_state,
             bvp::OffbodyState& offbody, const OutputPointCall& call) {
  OFFBODY_ARRAYS& o = offbody.arrays;
  const OFFBODY_DIMS& od = offbody.dims;
  const int32_t nout = od.nout, nkin = od.NOFFUDF, isym = run.dims.isym;
  // Level 3 at the initial state and 4 in the time loop, which are the levels that backward_rate
  // takes as newest.
  const int32_t level = call.IT + 2;
  const int64_t l3 = o.outpt_scalar3_hist.lbound(1) + call.IT;
  const float U = inp.SPEEDX, W = inp.SPEEDY;
  const bool rate_sum = inp.IPRSTERM(3);
  FA<float, 2>& R = o.outpt_bf_bernoulli_hist;
  interpolate_memory_flow(run, bvp_state, offbody, 0, level);
  for (int32_t i = 1; i <= nout; ++i) {
    const V3 v{o.outpt_vector_hist(level, 1, i), o.outpt_vector_hist(level, 2, i),
               o.outpt_vector_hist(level, 3, i)};
    const V3 w{o.cmf_outpt_vector(1, i), o.cmf_outpt_vector(2, i), o.cmf_outpt_vector(3, i)};
    // The kind tables receive this reduced velocity, while outpt_velocity receives the full v.
    const V3 r{v[0] - w[0], v[1] - w[1], v[2] - w[2]};
    const int32_t m = i + nout;
    add_velocity(o, i, v);
    if (isym == 1) add_velocity(o, m, mirrored(v));
    if (inp.IBERNOULLI == 3) {
      set_kind_velocity(o, 2, i, r);
      if (isym == 1) set_kind_velocity(o, 2, m, mirrored(r));
    }
    const float phi_t = potential_rate(o.outpt_scalar5_hist, i, call);
    if (rate_sum) {
      // Rate in the frame moving with U and W: phi_t = 2, U = 5, v[0] = 0.1 and W = 0 give 1.5.
      o.outpt_value_all(i) += phi_t - U * v[0] - W * v[1];
      if (isym == 1) o.outpt_value_all(m) += phi_t - U * v[0] - W * v[1];
    }
    R(kind(R, 2), i) = phi_t - U * r[0] - W * r[1];
    if (isym == 1) R(kind(R, 2), m) = R(kind(R, 2), i);
    // The moving-frame speed less the base flow. Its product with the unsteady velocity joins the
    // convective term and the base-flow interaction in one.
    const V3 F{U - o.outpt_bf_u(i), W - o.outpt_bf_v(i), -o.outpt_bf_w(i)};
    // The first nkin points use the full velocity and carry the steady base-flow term; the others
    // use the reduced velocity and no steady term. For a first-group point, v = (0.1, 0, 0), U =
    // 5, base flow 1, steady term 0.05 and phi_t = 0.3 give 0.4 + 0.05 - 0.3 = 0.15.
    o.outpt_scalar3_hist(l3, i) =
        i <= nkin ? v[0] * F[0] + v[1] * F[1] + v[2] * F[2] + o.outpt_bf_bernoulli(i) - phi_t
                  : r[0] * (F[0] - w[0]) + r[1] * (F[1] - w[1]) + r[2] * (F[2] - w[2]) - phi_t;
  }
  // The second pass reads antisymmetric off-body values, so it runs only if that set covers the
  // same points as the symmetric one.
  if (isym != 1 || od.noff_anti != od.noff) return;
  interpolate_memory_flow(run, bvp_state, offbody, 1, level);
  for (int32_t i = 1; i <= nout; ++i) {
    const V3 v{o.outpt_vector_hist_asym(level, 1, i), o.outpt_vector_hist_asym(level, 2, i),
               o.outpt_vector_hist_asym(level, 3, i)};
    const int32_t m = i + nout;
    add_velocity(o, i, v);
    add_velocity(o, m, anti_mirrored(v));
    if (inp.IBERNOULLI == 3) {
      add_kind_velocity(o, 2, i, v);
      add_kind_velocity(o, 2, m, anti_mirrored(v));
    }
    const float phi_t = potential_rate(o.outpt_scalar5_hist_asym, i, call);
    const float s = phi_t - U * v[0] - W * v[1];
    // The antisymmetric share enters the mirror point with the opposite sign: a symmetric 1.0 and
    // a share of 0.2 give 1.2 at the point and 0.8 at its mirror.
    if (rate_sum) o.outpt_value_all(i) += s, o.outpt_value_all(m) -= s;
    R(kind(R, 2), i) += s;
    R(kind(R, 2), m) -= s;
    const V3 F{U - o.outpt_bf_u(i), W - o.outpt_bf_v(i), -o.outpt_bf_w(i)};
    // The steady term is left out because the symmetric pressure already carries it; both are
    // summed later.
    o.outpt_scalar3_hist_asym(l3, i) = v[0] * F[0] + v[1] * F[1] + v[2] * F[2] - phi_t;
  }
}

void OUTPOINT_INCIDENT(const input::TavikInp& inp, const RunState& run, bvp::OffbodyState& offbody,
                       const OutputPointCall& call, const BodyPose& pose) {
  OFFBODY_ARRAYS& o = offbody.arrays;
  const OFFBODY_DIMS& od = offbody.dims;
  const int32_t nout = od.nout, isym = run.dims.isym;
  // Cleared up front, since the returns and the branches below may leave these arrays unwritten.
  for (auto* a : {&o.outpt_incident1, &o.outpt_incident1_asym, &o.outpt_incident2}) a->fill(0.0f);
  const bool calm = waves::iwave_calm(run.iwave_rec);
  const WaveComponents w = run_components(inp, run);
  FA<float, 2>& R = o.outpt_bf_bernoulli_hist;
  // The current level of the track (the call kind counted from the
  // oldest kept step: two levels above it).
  const size_t k = static_cast<size_t>(call.IT + 2);
  // Without this the points get no wave contribution and only the hydrostatic term below is set.
  const bool acts = run.free_motion_flag == 1 || inp.MODE < 0 || inp.MODE == 7;
  const bool iprs4 = inp.IPRSTERM(4);
  // Linear pressure of the wave with its interaction with the steady flow: r = -0.5, u = (0.2, 0,
  // 0) and a steady x velocity of 1 give 0.5 - 0.2 = 0.3.
  auto pressure_of = [&](int32_t i, float r, const V3& u) {
    return -r - u[0] * (o.outpt_bf_u(i) + o.cmf_outpt_vector(1, i)) -
           u[1] * (o.outpt_bf_v(i) + o.cmf_outpt_vector(2, i)) -
           u[2] * (o.outpt_bf_w(i) + o.cmf_outpt_vector(3, i));
  };
  for (int32_t i = 1; i <= nout; ++i) {
    // The horizontal position follows the body's track, while z is kept as it is.
    const float x = o.outpt_coord(1, i) + pose.x0ssg[k], y = o.outpt_coord(2, i) + pose.y0ssg[k];
    const float z = o.outpt_coord(3, i);
    if (acts) {
      float p = 0.0f, r = 0.0f;
      V3 u{0, 0, 0};
      if (calm) {
        INCPL(isym, x, y, z, call.time, w, r, u[0], u[1], u[2]);
        p = -r;  // the legacy components' linear pressure
      } else {
        // These values are looked up by point index, so x, y and z play no part in this branch.
        // With isym == 1 only the symmetric share is taken, as the second loop adds the rest.
        r = isym == 1 ? waves::SYM_SCAL_OFF(i, run.iwave_rec)
                      : waves::SCAL_AT_OFF(i, run.iwave_rec);
        u = isym == 1 ? waves::SYM_VEC3_OFF(i, run.iwave_rec)
                      : waves::VEC3_AT_OFF(i, run.iwave_rec);
        p = pressure_of(i, r, u);
      }
      o.outpt_incident1(i) = p;
      // The wave pressure above is stored in any case; this switch governs only the rate and
      // velocity sums.
      if (iprs4) {
        const int32_t m = i + nout;
        o.outpt_value_all(i) += r;
        add_velocity(o, i, u);
        R(kind(R, 1), i) = r;
        if (inp.IBERNOULLI == 3) set_kind_velocity(o, 1, i, u);
        if (isym == 1) {
          o.outpt_value_all(m) += r;
          add_velocity(o, m, mirrored(u));
          R(kind(R, 1), m) = r;
          if (inp.IBERNOULLI == 3) set_kind_velocity(o, 1, m, mirrored(u));
        }
      }
    }
    // Hydrostatic part, set even when no wave acts: z = -3 gives 3.
    o.outpt_incident2(i) = -z;
  }
  if (isym != 1 || od.noff_anti != od.noff || !acts) return;
  for (int32_t i = 1; i <= nout; ++i) {
    const float x = o.outpt_coord(1, i) + pose.x0ssg[k], y = o.outpt_coord(2, i) + pose.y0ssg[k];
    const float z = o.outpt_coord(3, i);
    float r = 0.0f;
    V3 u{0, 0, 0};
    if (calm) {
      INCPLA(x, y, z, call.time, w, r, u[0], u[1], u[2]);
    } else {
      r = waves::ANTI_SCAL_OFF(i, run.iwave_rec);
      u = waves::ANTI_VEC3_OFF(i, run.iwave_rec);
    }
    o.outpt_incident1_asym(i) = pressure_of(i, r, u);
    if (!iprs4) continue;
    const int32_t m = i + nout;
    // Adds at the point and subtracts at the mirror, completing the symmetric values of the first
    // loop.
    o.outpt_value_all(i) += r, o.outpt_value_all(m) -= r;
    add_velocity(o, i, u);
    add_velocity(o, m, anti_mirrored(u));
    R(kind(R, 1), i) += r, R(kind(R, 1), m) -= r;
    if (inp.IBERNOULLI == 3) {
      add_kind_velocity(o, 1, i, u);
      add_kind_velocity(o, 1, m, anti_mirrored(u));
    }
  }
}

// IBERNOULLI 0 adds up the stored pressures of the flow parts, 1 uses the summed velocity and rate
// with the quadratic term, and 3 combines the kind tables. Other values give the hydrostatic term
// alone.
void OUTPOINT_PRESSURE(const input::TavikInp& inp, const RunState& run, bvp::OffbodyState& offbody,
                       const OutputPointCall& call, const MotionsState& motions) {
  const EulerState& e = motions.integrator.euler;
  (void)run;
  OFFBODY_ARRAYS& o = offbody.arrays;
  const OFFBODY_DIMS& od = offbody.dims;
  const int32_t nout = od.nout, nkin = od.NOFFUDF, isym = run.dims.isym;
  const int32_t L = call.IT + 2;
  const float U = inp.SPEEDX, W = inp.SPEEDY;
  FA<float, 2>& R = o.outpt_bf_bernoulli_hist;
  FA<float, 3>& KV = o.outpt_bf_velocity;
  FA<float, 2>& T = o.outpt_velocity;
  o.outpt_pressure.fill(0.0f);
  // The memory-flow pressure term of the call's own level (level 2 in the
  // time loop, level 1 at the initial state, where WVPROFF wrote it).
  const int64_t l2 = o.outpt_scalar3_hist.lbound(1) + call.IT;
  // An array with fewer than six entries counts as zero motion instead of being read past its end.
  auto frame = [&](const FA<float, 1>& a, int32_t mode) { return a.size() >= 6 ? a(mode) : 0.0f; };
  for (int32_t i = 1; i <= nout; ++i) {
    const int32_t m = i + nout;
    const bool mirror = isym == 1;
    // Only the first nkin points take the base flow into their velocity; its y component flips at
    // the mirror.
    if (inp.IPRSTERM(1) && i <= nkin) {
      add_velocity(o, i, {o.outpt_bf_u(i), o.outpt_bf_v(i), o.outpt_bf_w(i)});
      if (mirror) add_velocity(o, m, {o.outpt_bf_u(i), -o.outpt_bf_v(i), o.outpt_bf_w(i)});
    }
    if (inp.IBERNOULLI == 0) {
      const float ps = o.outpt_scalar3_hist(l2, i);
      const float pa = mirror ? o.outpt_scalar3_hist_asym(l2, i) : 0.0f;
      o.outpt_pressure(i) += ps + pa;
      if (mirror) o.outpt_pressure(m) += ps - pa;
      if (i > nkin) {
        const V3 w{o.cmf_outpt_vector(1, i), o.cmf_outpt_vector(2, i), o.cmf_outpt_vector(3, i)};
        // Takes the steady part back out of the velocity that WVPROFF added in full, for the
        // points beyond nkin.
        add_velocity(o, i, {-w[0], -w[1], -w[2]});
        if (mirror) add_velocity(o, m, {-w[0], w[1], -w[2]});
      }
      // Local-flow pressure of the rigid modes: symmetric (1, 3, 5) and
      // antisymmetric (2, 4, 6) sums.
      float P[2] = {0, 0};
      for (int32_t md = 1; md <= 6; ++md) {
        const float a = motions.body_acc_hist(L, md), v = frame(e.frame_velocity, md),
                    x = frame(e.frame_motion, md);
        // Index 0 collects modes 1, 3, 5 and index 1 modes 2, 4, 6, so the mirror point below
        // needs only a change of sign.
        P[(md - 1) % 2] += a * o.outpt_local[8](md, i) + v * o.outpt_local[9](md, i) +
                           x * o.outpt_local[10](md, i);
      }
      o.outpt_pressure(i) += P[0] + P[1];
      if (mirror) o.outpt_pressure(m) += P[0] - P[1];
    }
    if (inp.IPRSTERM(2)) {
      float Rp[2] = {0, 0};
      V3 Vp[2] = {V3{0, 0, 0}, V3{0, 0, 0}};
      for (int32_t md = 1; md <= 6; ++md) {
        const float a = motions.body_acc_hist(L, md), v = frame(e.frame_velocity, md),
                    x = frame(e.frame_motion, md);
        const int h = (md - 1) % 2;
        const float Ra = o.outpt_local[0](md, i), Rv = o.outpt_local[4](md, i);
        const V3 Vv{o.outpt_local[1](md, i), o.outpt_local[2](md, i), o.outpt_local[3](md, i)};
        const V3 Vx{o.outpt_local[5](md, i), o.outpt_local[6](md, i), o.outpt_local[7](md, i)};
        // Time derivative of the local potential less U and W times its velocity, grouped by
        // acceleration, velocity and displacement. With Ra = 0.5, a = 2, Rv = 2, v = 0.1, U = 5,
        // Vv[0] = 0.2 and W = x = 0 it is (2 - 1) * 0.1 + 1 = 1.1.
        Rp[h] += (Rv - U * Vv[0] - W * Vv[1]) * v + Ra * a - (U * Vx[0] + W * Vx[1]) * x;
        for (int d = 0; d < 3; ++d)
          Vp[h][static_cast<size_t>(d)] +=
              Vv[static_cast<size_t>(d)] * v + Vx[static_cast<size_t>(d)] * x;
      }
      const V3 Vi{Vp[0][0] + Vp[1][0], Vp[0][1] + Vp[1][1], Vp[0][2] + Vp[1][2]};
      o.outpt_value_all(i) += Rp[0] + Rp[1];
      add_velocity(o, i, Vi);
      R(kind(R, 3), i) = Rp[0] + Rp[1];
      if (inp.IBERNOULLI == 3) set_kind_velocity(o, 3, i, Vi);
      if (mirror) {
        // The reflected symmetric sum plus the antisymmetrically reflected one, written out by
        // component.
        const V3 Vm{Vp[0][0] - Vp[1][0], Vp[1][1] - Vp[0][1], Vp[0][2] - Vp[1][2]};
        o.outpt_value_all(m) += Rp[0] - Rp[1];
        add_velocity(o, m, Vm);
        R(kind(R, 3), m) = Rp[0] - Rp[1];
        if (inp.IBERNOULLI == 3) set_kind_velocity(o, 3, m, Vm);
      }
    }
    const float hs = o.outpt_incident2(i);
    if (inp.IBERNOULLI == 0) {
      const float pi = o.outpt_incident1(i), pa = mirror ? o.outpt_incident1_asym(i) : 0.0f;
      o.outpt_pressure(i) += pi + pa;
      if (mirror) o.outpt_pressure(m) += pi - pa;
      // Points beyond nkin get no hydrostatic term in this form.
      if (i <= nkin) {
        o.outpt_pressure(i) += hs;
        if (mirror) o.outpt_pressure(m) += hs;
      }
    } else if (inp.IBERNOULLI == 3) {
      for (int32_t col : {i, m}) {
        if (col == m && !mirror) break;
        float rate = 0.0f;
        V3 v{0, 0, 0}, steady{0, 0, 0};
        for (int32_t kd = 1; kd <= 3; ++kd) {
          // Kinds 1 to 3 are the unsteady parts, kinds 4 and 5 the steady ones, which enter the
          // pressure only through their product with the unsteady velocity.
          rate += R(kind(R, kd), col);
          for (int d = 1; d <= 3; ++d) v[static_cast<size_t>(d - 1)] += KV(kind(KV, kd), d, col);
        }
        for (int d = 1; d <= 3; ++d)
          steady[static_cast<size_t>(d - 1)] = KV(kind(KV, 4), d, col) + KV(kind(KV, 5), d, col);
        // Replaces the sums gathered so far with those of the kind tables, so nothing is counted
        // twice.
        o.outpt_value_all(col) = rate;
        for (int d = 1; d <= 3; ++d) T(d, col) = v[static_cast<size_t>(d - 1)];
        o.outpt_pressure(col) = -(rate + steady[0] * v[0] + steady[1] * v[1] + steady[2] * v[2]);
        // Tested on i and not on col, because a mirror column lies above nout and would fail the
        // test although its point belongs to the first group.
        if (i <= nkin) {
          // Kinds 4 and 5 are added with a plus sign, as pressures, unlike the rates of kinds 1 to
          // 3.
          o.outpt_pressure(col) += hs + R(kind(R, 4), col) + R(kind(R, 5), col);
          add_velocity(o, col, steady);
        }
      }
    } else {
      o.outpt_pressure(i) += hs;
      if (mirror) o.outpt_pressure(m) += hs;
    }
  }
  if (inp.IBERNOULLI != 1) return;
  for (int32_t i = 1; i <= nout; ++i)
    for (int32_t col : {i, i + nout}) {
      if (col > nout && isym != 1) break;
      // Uses the total velocity, so it must wait until every flow part has been added. At a
      // first-group point, velocity (2, 0, 0), rate 0.5 and hydrostatic term 3 give 3 - 2 - 0.5 =
      // 0.5.
      const float v2 = T(1, col) * T(1, col) + T(2, col) * T(2, col) + T(3, col) * T(3, col);
      o.outpt_pressure(col) -= (i <= nkin ? 0.5f * v2 : 0.0f) + o.outpt_value_all(col);
    }
}

}  // namespace tavik::solve
