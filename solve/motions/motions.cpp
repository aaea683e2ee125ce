/*
 * Advances the motion of the body by one stage. MOTION gathers the run's data into a system, a set
 * of histories and a clock, and motion_stage then chooses between prescribed records, a forced
 * harmonic and the integrated equations of motion. Integration uses Runge-Kutta through step 4 and
 * an Adams-Bashforth/Adams-Moulton pair afterwards; both obtain accelerations from
 * solve_accelerations, where CONSTR and CONSTR_RHS append equations for the fixed modes. Between
 * calls, MotionState keeps the stage number, the stage slopes and the last inverted matrix. The
 * rotation matrices are used as they stand in its Euler state, so that state must match the
 * attitude being solved.
 */
#include "solve/motions/motions.hpp"

#include <cblas.h>

#include <cmath>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/debug_log.hpp"
#include "geometry/gauss_jordan.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "solve/body/body_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/motions/prescribed_motion.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/output_units.hpp"
#include "solve/state/run_waves.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {
namespace {

// Row j, counted from 1. For the body-to-earth rotation this is earth axis j written in body
// components, which is how the constraints use it.
std::array<float, 3> row_of(const Mat3& m, int j) {
  return {at(m, j, 1), at(m, j, 2), at(m, j, 3)};
}

std::array<float, 3> cross(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const std::array<float, 3>& a, const std::array<float, 3>& b) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// More constraint equations than the system holds: the line goes to debug.log
// when the run keeps one, and to the listing; then the run stops.
[[noreturn]] void constraint_overflow(std::string_view line, bool debuglog) {
  // A failed write to debug.log is reported separately, and the listing still gets its line
  // afterwards if that report returns.
  if (debuglog && !rt::write_list(geometry::debug_log_unit, line).ok())
    geometry::debug_log_write_failed();
  (void)rt::write_list(6, line);
  support::error_stop();
}

// A mode is fixed only by an explicit 0. The extent is tested first, so a mode past the end of
// MFFB counts as free and is not read out of range.
bool fixed(const rt::FArray<int32_t, 1>& MFFB, int32_t j) {
  return j <= MFFB.extent(1) && MFFB(j) == 0;
}

// Assembles (M + A) with its constraints and the right-hand side, solves, and
// stores the accelerations at level L of body_acc and motion_acc.
void solve_accelerations(const MotionSystem& sys, MotionHistories& h, MotionState& st,
                         const float* forces, const float* morison, int32_t L) {
  const KinematicMatrices& km = st.euler.m;
  const int32_t ndof = sys.ndof, nsys = sys.nsys;
  const size_t n2 = static_cast<size_t>(nsys) * static_cast<size_t>(nsys);
  std::vector<float> A(n2, 0.0f), b(static_cast<size_t>(nsys), 0.0f),
      x(static_cast<size_t>(nsys), 0.0f);
  // One-based, column-major access with nsys as the stride, even when fewer equations are in use:
  // with nsys = 8, a(2, 3) is A[17]. The elimination and the product below must be given the same
  // stride.
  auto a = [&](int i, int j) -> float& { return A[static_cast<size_t>((i - 1) + nsys * (j - 1))]; };
  for (int32_t j = 1; j <= ndof; ++j)
    for (int32_t i = 1; i <= ndof; ++i) a(i, j) = (*sys.body_mass)(i, j) + (*sys.added_mass)(i, j);
  // The Morison part covers just the rigid-body 6 x 6 block, so nsys must be at least 6 when it is
  // present.
  if (morison != nullptr)
    for (int j = 1; j <= 6; ++j)
      for (int i = 1; i <= 6; ++i) a(i, j) += morison[(i - 1) + 6 * (j - 1)];
  for (int32_t i = 1; i <= ndof; ++i) b[static_cast<size_t>(i - 1)] = forces[i - 1];
  int32_t neq = ndof;
  // Raises neq from ndof to ndof plus the number of fixed modes. The rows it does not write rely
  // on A having started at zero.
  CONSTR(ndof, nsys, neq, A.data(), *sys.MFFB, sys.r, km, sys.debuglog);
  // In a linear run the constraint entries of b stay zero, so the constrained acceleration itself
  // is zero; the velocity products enter only when ILIN is not 0.
  if (sys.ILIN != 0) CONSTR_RHS(ndof, nsys, sys.r, h, *sys.MFFB, b.data(), km, sys.debuglog);
  // The inverse alone is needed: no right-hand-side columns ride along in
  // the elimination (they would be zeros), and x = A^-1 b follows. A linear
  // run, or a body whose added mass and attitude did not change, meets the
  // same system stage after stage: its inverse is taken again.
  const bool same = neq == st.inverted_equations && A.size() == st.inverted_system.size() &&
                    std::memcmp(A.data(), st.inverted_system.data(), A.size() * sizeof(float)) == 0;
  // The comparison is bitwise over the whole nsys x nsys array, so any changed bit leads to a new
  // inversion. The number of equations must match too.
  if (same) {
    A = st.system_inverse;
  } else {
    // The elimination overwrites A with its inverse, so the matrix has to be copied first to serve
    // as the key for the next stage.
    std::vector<float> system = A;
    geometry::gauss_jordan_solve(A.data(), neq, nsys, nullptr, 0);
    st.inverted_system = std::move(system);
    st.inverted_equations = neq;
    st.system_inverse = A;
  }
  // Entries of x beyond ndof are the constraint reactions. They are needed to solve the system,
  // but are not stored.
  matrix_vector_product(A.data(), nsys, neq, b.data(), x.data());
  for (int32_t i = 1; i <= ndof; ++i) h.body_acc(L, i) = x[static_cast<size_t>(i - 1)];
  // Must follow the loop above, because it reads body_acc at level L to form motion_acc at the
  // same level.
  accel_to_earth(ndof, h, km, L);
}

// Copies one level of the Morison history into a column-major 6 x 6 block. The result points into
// buf, so buf must outlive its use; null means that there is no Morison contribution.
const float* morison_level(const MotionSystem& sys, int32_t level, std::vector<float>& buf) {
  if (sys.morison_added_mass_history == nullptr) return nullptr;
  buf.assign(36, 0.0f);
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i)
      buf[static_cast<size_t>((i - 1) + 6 * (j - 1))] =
          (*sys.morison_added_mass_history)(level, i, j);
  return buf.data();
}

// The four stage calls of a step share these slopes, so they are allocated only when the mode
// count differs. The count must therefore not change within a step.
void ensure_stage_arrays(MotionState& st, int32_t ndof) {
  for (FA2* s : {&st.rk_stage_acc, &st.rk_stage_vel, &st.rk_stage_disp})
    if (s->extent(2) != ndof) s->allocate(rt::Bounds{0, 3}, ndof);
}

// One classical Runge-Kutta stage (weights 1/6, 2/6, 2/6, 1/6). Stage s
// solves the accelerations a_s at the state the previous stage left; the
// slopes KD(s-1), KV(s-1) of the displacement integral and of the
// displacement are the displacement and the velocity of that state, so that
// the stage states are y_n, y_n + h k1, y_n + h k2 and y_n + dt k3.
void motion_rk4(const MotionSystem& sys, MotionHistories& h, MotionState& st, float dt) {
  const int32_t ndof = sys.ndof, s = st.rk_stage;
  ensure_stage_arrays(st, ndof);
  // Stage 1 renews the accelerations of step n at level 3; the later stages
  // build level 4, so that level 3 keeps them for the Adams-Bashforth
  // history of the steps that follow.
  const int32_t L = s == 1 ? 3 : 4;
  // Runge-Kutta takes the force just evaluated, whereas motion_abm4 takes it from force_history.
  std::vector<float> f(static_cast<size_t>(ndof));
  for (int32_t i = 1; i <= ndof; ++i) f[static_cast<size_t>(i - 1)] = (*sys.FTOT)(i);
  // The Morison added mass of the latest evaluation is level 4 of its history.
  std::vector<float> buf;
  solve_accelerations(sys, h, st, f.data(), morison_level(sys, 4, buf), L);
  auto &D = h.sdis, &V = h.motion_vel, &I = h.motion_disp_integral;
  auto &KA = st.rk_stage_acc, &KV = st.rk_stage_vel, &KD = st.rk_stage_disp;
  const float hh = dt / 2.0f;
  for (int32_t i = 1; i <= ndof; ++i) {
    const float acc = h.motion_acc(L, i);
    switch (s) {
      case 1:
        // The slopes of stage 1 are the level 3 values themselves. With dt = 0.2, D = 1, V = 2 and
        // acc = 3, level 4 becomes D = 1.2 and V = 2.3, the state at which the next forces are
        // evaluated.
        KA(0, i) = acc, KD(0, i) = D(3, i), KV(0, i) = V(3, i);
        I(4, i) = I(3, i) + hh * D(3, i);
        D(4, i) = D(3, i) + hh * V(3, i);
        V(4, i) = V(3, i) + hh * acc;
        break;
      case 2:
        // The slopes are rebuilt from level 3 and the previous stage's slopes, and must be set
        // before the updates below use them. Continuing the example of stage 1, KV(1) = 2 + 0.1 *
        // 3 = 2.3, so D(4) becomes 1.23.
        KA(1, i) = acc, KD(1, i) = D(3, i) + hh * KV(0, i), KV(1, i) = V(3, i) + hh * KA(0, i);
        V(4, i) = V(3, i) + hh * acc;
        I(4, i) = I(3, i) + hh * KD(1, i);
        D(4, i) = D(3, i) + hh * KV(1, i);
        break;
      case 3:
        KA(2, i) = acc, KD(2, i) = D(3, i) + hh * KV(1, i), KV(2, i) = V(3, i) + hh * KA(1, i);
        // Stage 3 advances a full dt from level 3, because stage 4 is evaluated at the end of the
        // step.
        V(4, i) = V(3, i) + dt * acc;
        I(4, i) = I(3, i) + dt * KD(2, i);
        D(4, i) = D(3, i) + dt * KV(2, i);
        break;
      default:
        KA(3, i) = acc, KD(3, i) = D(3, i) + dt * KV(2, i), KV(3, i) = V(3, i) + dt * KA(2, i);
        // The weights 1, 2, 2, 1 add up to 6, so a constant acceleration changes the velocity by
        // exactly dt times its value, apart from rounding.
        V(4, i) = V(3, i) + dt / 6.0f * (KA(0, i) + 2.0f * KA(1, i) + 2.0f * KA(2, i) + KA(3, i));
        I(4, i) = I(3, i) + dt / 6.0f * (KD(0, i) + 2.0f * KD(1, i) + 2.0f * KD(2, i) + KD(3, i));
        D(4, i) = D(3, i) + dt / 6.0f * (KV(0, i) + 2.0f * KV(1, i) + 2.0f * KV(2, i) + KV(3, i));
        break;
    }
  }
  // The track and the surge distance at the same stages.
  const float U = sys.SPEEDX, psi_n = D(3, 6);
  const int32_t k = std::min(s, 4) - 1;
  // The loop above has already moved D(4, 6) on to the next state, so the heading of the present
  // stage is rebuilt from the stored yaw slopes: half a step for stages 2 and 3, a full step for
  // stage 4.
  const float psi = k == 0 ? psi_n : k == 3 ? psi_n + dt * KV(2, 6) : psi_n + hh * KV(k - 1, 6);
  st.track_vel_x[k] = U * std::cos(psi);
  st.track_vel_y[k] = U * std::sin(psi);
  // This routine does not write body_vel, so from stage 2 on its level 4 must already hold the
  // velocity of the state being evaluated.
  st.surge_vel_stage[k] = h.body_vel(k == 0 ? 3 : 4, 1);
  // Follows the same pattern as the modes: half a step after stages 1 and 2, a full step after
  // stage 3, then the weighted sum. Each move starts at level 3, so the intermediate positions do
  // not accumulate.
  auto advance = [&](std::array<float, 5>& X, const std::array<float, 4>& TX) {
    if (k < 3)
      X[4] = X[3] + (k < 2 ? hh : dt) * TX[k];
    else
      X[4] = X[3] + dt / 6.0f * (TX[0] + 2.0f * TX[1] + 2.0f * TX[2] + TX[3]);
  };
  advance(h.track_x, st.track_vel_x);
  advance(h.track_y, st.track_vel_y);
  advance(h.surge_distance, st.surge_vel_stage);
  // From here on the number names the next stage; motion_stage relies on that when it sets the
  // clock.
  ++st.rk_stage;
}

// Adams-Bashforth (55, -59, 37, -9) and Adams-Moulton (9, 19, -5, 1) sums.
float bashforth(float y3, float y2, float y1, float y0) {
  // The coefficients add up to 24, which the callers divide out with dt / 24: four equal values y
  // give an increment of dt * y.
  return 55.0f * y3 - 59.0f * y2 + 37.0f * y1 - 9.0f * y0;
}
// These also add up to 24, but the newest value belongs to level 4, so that level must have been
// predicted first.
float moulton(float y4, float y3, float y2, float y1) {
  return 9.0f * y4 + 19.0f * y3 - 5.0f * y2 + y1;
}

// The first pass of a step solves at level 3 and extrapolates to level 4; later passes solve at
// level 4 and correct it. Each correction starts again from level 3, so it can be repeated without
// adding the step twice. Levels 0 to 2 must hold the accelerations of the preceding steps.
void motion_abm4(const MotionSystem& sys, MotionHistories& h, MotionState& st,
                 int32_t stage_counter, float dt) {
  const int32_t ndof = sys.ndof;
  const bool predictor = stage_counter == 1;
  const int32_t L = predictor ? 3 : 4;
  std::vector<float> f(static_cast<size_t>(ndof)), buf;
  for (int32_t i = 1; i <= ndof; ++i) f[static_cast<size_t>(i - 1)] = h.force_history(L, i);
  solve_accelerations(sys, h, st, f.data(), morison_level(sys, L, buf), L);
  auto &D = h.sdis, &V = h.motion_vel, &I = h.motion_disp_integral, &a = h.motion_acc;
  const float c = dt / 24.0f, U = sys.SPEEDX;
  // These read the histories when called, so the track sums in the corrector see the yaw corrected
  // just before them.
  auto cpsi = [&](int l) { return std::cos(D(l, 6)); };
  auto spsi = [&](int l) { return std::sin(D(l, 6)); };
  auto u = [&](int l) { return h.body_vel(l, 1); };
  if (predictor) {
    for (int32_t i = 1; i <= ndof; ++i) {
      V(4, i) = V(3, i) + c * bashforth(a(3, i), a(2, i), a(1, i), a(0, i));
      D(4, i) = D(3, i) + c * bashforth(V(3, i), V(2, i), V(1, i), V(0, i));
      I(4, i) = I(3, i) + c * bashforth(D(3, i), D(2, i), D(1, i), D(0, i));
    }
    h.track_x[4] = h.track_x[3] + U * c * bashforth(cpsi(3), cpsi(2), cpsi(1), cpsi(0));
    h.track_y[4] = h.track_y[3] + U * c * bashforth(spsi(3), spsi(2), spsi(1), spsi(0));
    h.surge_distance[4] = h.surge_distance[3] + c * bashforth(u(3), u(2), u(1), u(0));
  } else {
    for (int32_t i = 1; i <= ndof; ++i) {
      // The order matters: the displacement is corrected with the level 4 velocity of the previous
      // pass, before the next line replaces it, while the integral below takes the displacement
      // just corrected.
      D(4, i) = D(3, i) + c * moulton(V(4, i), V(3, i), V(2, i), V(1, i));
      V(4, i) = V(3, i) + c * moulton(a(4, i), a(3, i), a(2, i), a(1, i));
      I(4, i) = I(3, i) + c * moulton(D(4, i), D(3, i), D(2, i), D(1, i));
    }
    h.track_x[4] = h.track_x[3] + U * c * moulton(cpsi(4), cpsi(3), cpsi(2), cpsi(1));
    h.track_y[4] = h.track_y[3] + U * c * moulton(spsi(4), spsi(3), spsi(2), spsi(1));
    h.surge_distance[4] = h.surge_distance[3] + c * moulton(u(4), u(3), u(2), u(1));
  }
}

// Writes level 4 directly from the amplitudes, without solving for accelerations. MODE below 1
// holds the body at its level 3 displacement; otherwise only that mode oscillates, apart from the
// translations its rotation induces at the origin.
void forced_harmonic(const MotionSystem& sys, const ForcedMotion& fm, const MotionClock& clock,
                     MotionHistories& h, MotionState& st) {
  // Leaves the integrator at its first stage, so that no half-finished Runge-Kutta step is carried
  // over.
  st.rk_stage = 1;
  st.scheme_flag = 1;
  const int32_t ndof = sys.ndof, m = fm.MODE;
  const float t = clock.time;
  auto &D = h.sdis, &V = h.motion_vel, &A = h.body_acc, &I = h.motion_disp_integral;
  if (m < 1) {
    for (int32_t i = 1; i <= ndof; ++i) {
      D(4, i) = D(3, i), V(4, i) = 0.0f, A(4, i) = 0.0f;
      // The time integral of a displacement that has been constant since time zero.
      I(4, i) = D(3, i) * t;
    }
  } else {
    for (int32_t i = 1; i <= ndof; ++i) D(4, i) = V(4, i) = A(4, i) = 0.0f;
    for (int32_t c = 0; c < fm.NOMEGA; ++c) {
      // Time enters with a minus sign, which gives the velocity its positive sine. One component
      // with a = 2, w = 3 and a zero argument gives D = 2, V = 0 and A = -18.
      const float a = fm.amplitudes[c], w = fm.frequencies[c], arg = fm.phases[c] - w * t;
      D(4, m) += a * std::cos(arg);
      V(4, m) += a * w * std::sin(arg);
      A(4, m) -= a * w * w * std::cos(arg);
    }
    // The harmonic motion is that of the reference point: the origin's
    // translations follow from the rotations of the same array.
    const auto [X, Y, Z] = sys.r;
    // Displacement, velocity and acceleration get the same linear transfer. For a pitch of 0.1 and
    // r = (5, 0, 2), surge changes by -0.2 and heave by 0.5. The rotations are only read, so the
    // order of the three lines is free.
    for (FA2* q : {&D, &V, &A}) {
      const float phi = (*q)(4, 4), th = (*q)(4, 5), ps = (*q)(4, 6);
      (*q)(4, 1) += ps * Y - th * Z;
      (*q)(4, 2) += -ps * X + phi * Z;
      (*q)(4, 3) += th * X - phi * Y;
    }
  }
  const float U = sys.SPEEDX;
  if (sys.ILIN == 0) {
    h.track_x[4] = U * t, h.track_y[4] = 0.0f;
  } else if (clock.step < 5) {
    // Before step 5 the position is taken straight from the elapsed time and the level 3 heading,
    // as the four-level sum below needs a filled yaw history.
    h.track_x[4] = U * t * std::cos(D(3, 6)), h.track_y[4] = U * t * std::sin(D(3, 6));
  } else {
    const float c = clock.step_length / 24.0f;
    h.track_x[4] = h.track_x[3] + U * c *
                                      bashforth(std::cos(D(3, 6)), std::cos(D(2, 6)),
                                                std::cos(D(1, 6)), std::cos(D(0, 6)));
    h.track_y[4] = h.track_y[3] + U * c *
                                      bashforth(std::sin(D(3, 6)), std::sin(D(2, 6)),
                                                std::sin(D(1, 6)), std::sin(D(0, 6)));
  }
}

}  // namespace

// Appends one equation for each fixed mode, translations first and then rotations, and returns the
// total count in row. A row states the constraint on the accelerations; the matching column
// carries its unknown reaction with a minus sign, as it stands on the left-hand side.
void CONSTR(int32_t ndof, int32_t nsys, int32_t& row, float* A, const rt::FArray<int32_t, 1>& MFFB,
            const std::array<float, 3>& r, const KinematicMatrices& km, bool debuglog) {
  auto a = [&](int i, int j) -> float& { return A[static_cast<size_t>((i - 1) + nsys * (j - 1))]; };
  const Mat3& R = km.rot_body_to_earth;
  // The count restarts here, so the value passed in is ignored.
  row = ndof;
  for (int j = 1; j <= 3; ++j) {
    if (!fixed(MFFB, j)) continue;
    // Tested before anything is written, so an overflowing row never reaches A: with ndof = 6 and
    // nsys = 7, a second fixed mode stops the run.
    if (++row > nsys) constraint_overflow("ERROR: Error detected in CONSTR: im > ndim ", debuglog);
    // The acceleration of point r along earth axis j contains rho . (wdot x r) = wdot . (r x rho),
    // hence this cross product. Without rotation, r = (2, 0, 0) and j = 3 give m = (0, -2, 0):
    // heave acceleration minus twice the pitch acceleration.
    const auto rho = row_of(R, j), m = cross(r, rho);
    for (int l = 0; l < 3; ++l) {
      a(row, 1 + l) = rho[static_cast<size_t>(l)], a(row, 4 + l) = m[static_cast<size_t>(l)];
      // A reaction along rho acting at r has the moment r x rho, so the same two vectors return in
      // the column.
      a(1 + l, row) = -rho[static_cast<size_t>(l)], a(4 + l, row) = -m[static_cast<size_t>(l)];
    }
  }
  for (int k = 1; k <= 3; ++k) {
    if (!fixed(MFFB, 3 + k)) continue;
    if (++row > nsys) constraint_overflow("ERROR: Error detected in CONSTR: im > ndim ", debuglog);
    // The row restrains an Euler angle's acceleration, while the column applies the reaction
    // moment about earth axis k; the two vectors generally differ once the body is rotated.
    const auto e = row_of(km.euler_rate_inverse, k), rho = row_of(R, k);
    for (int l = 0; l < 3; ++l)
      a(row, 4 + l) = e[static_cast<size_t>(l)], a(4 + l, row) = -rho[static_cast<size_t>(l)];
  }
}

// Fills the right-hand sides of the rows that CONSTR appended. Both must visit the fixed modes in
// the same order: with ndof = 6 and modes 2 and 5 fixed, entries 7 and 8 belong to sway and pitch.
void CONSTR_RHS(int32_t ndof, int32_t nsys, const std::array<float, 3>& r, const MotionHistories& h,
                const rt::FArray<int32_t, 1>& MFFB, float* b, const KinematicMatrices& km,
                bool debuglog) {
  const Mat3& R = km.rot_body_to_earth;
  const std::array<float, 3> w{h.body_vel(4, 4), h.body_vel(4, 5), h.body_vel(4, 6)};
  const std::array<float, 3> ub{h.body_vel(4, 1), h.body_vel(4, 2), h.body_vel(4, 3)};
  const auto wr = cross(w, r);
  // The acceleration of point r that remains when the body-axis accelerations are zero: w x (u + w
  // x r). Its component along the fixed axis is moved to the right-hand side, hence the minus sign
  // below.
  const auto wvp = cross(w, {ub[0] + wr[0], ub[1] + wr[1], ub[2] + wr[2]});
  int32_t q = ndof;
  for (int j = 1; j <= 3; ++j) {
    if (!fixed(MFFB, j)) continue;
    if (++q > nsys) constraint_overflow("ERROR: detected in CONSTR_RHS: im > ndof ", debuglog);
    b[q - 1] = -dot(row_of(R, j), wvp);
  }
  const float phi = h.sdis(4, 4), th = h.sdis(4, 5);
  const float dphi = h.motion_vel(4, 4), dth = h.motion_vel(4, 5), dpsi = h.motion_vel(4, 6);
  const float cf = std::cos(phi), sf = std::sin(phi), ct = std::cos(th), st = std::sin(th);
  // The body rates are E times the Euler angle rates; this is the time derivative of E times those
  // rates. A fixed angle has zero second derivative, so the inverse of E applied to the angular
  // acceleration must equal the inverse applied to this vector.
  const std::array<float, 3> edot_eta{-ct * dth * dpsi,
                                      -sf * dphi * dth + (cf * ct * dphi - sf * st * dth) * dpsi,
                                      -cf * dphi * dth - (sf * ct * dphi + cf * st * dth) * dpsi};
  for (int k = 1; k <= 3; ++k) {
    if (!fixed(MFFB, 3 + k)) continue;
    if (++q > nsys) constraint_overflow("ERROR: detected in CONSTR_RHS: im > ndof ", debuglog);
    b[q - 1] = dot(row_of(km.euler_rate_inverse, k), edot_eta);
  }
}

// Converts the accelerations of level L, using the Euler angle rates of that level. For the
// rotations, the part due to the changing rate matrix is subtracted before the inverse is applied;
// without it, steady rates at a changing attitude would give a wrong angle acceleration.
void accel_to_earth(int32_t ndof, MotionHistories& h, const KinematicMatrices& km, int32_t L) {
  float rel[3];
  for (int l = 1; l <= 3; ++l) {
    float e = 0.0f;
    for (int m = 1; m <= 3; ++m) e += at(km.euler_rate_matrix_dot, l, m) * h.motion_vel(L, 3 + m);
    rel[l - 1] = h.body_acc(L, 3 + l) - e;
  }
  for (int i = 1; i <= 3; ++i) {
    float t = 0.0f, w = 0.0f;
    for (int l = 1; l <= 3; ++l) {
      t += at(km.rot_body_to_earth, i, l) * h.body_acc(L, l);
      w += at(km.euler_rate_inverse, i, l) * rel[l - 1];
    }
    h.motion_acc(L, i) = t;
    h.motion_acc(L, 3 + i) = w;
  }
  // Flexible mode amplitudes have no axes to turn, so they are the same in both descriptions.
  for (int32_t j = 7; j <= ndof; ++j) h.motion_acc(L, j) = h.body_acc(L, j);
}

// Multiplies the leading n x n part of a column-major array whose columns lie lda apart. The
// result is cleared before x is read, so y and x must not overlap.
void matrix_vector_product(const float* A, int32_t lda, int32_t n, const float* x, float* y) {
  if (n > 200) {
    cblas_sgemv(CblasColMajor, CblasNoTrans, n, n, 1.0f, A, lda, x, 1, 0.0f, y, 1);
    return;
  }
  for (int32_t i = 0; i < n; ++i) y[i] = 0.0f;
  // Goes column by column, so that the inner loop runs through adjacent memory.
  for (int32_t j = 0; j < n; ++j) {
    const float xj = x[j];
    const float* col = A + static_cast<size_t>(j) * static_cast<size_t>(lda);
    for (int32_t i = 0; i < n; ++i) y[i] += col[i] * xj;
  }
}

// Moves the histories on by one stage and, during Runge-Kutta, sets the clock to the time of the
// next force evaluation. The prescribed window takes precedence over the forced motion, and that
// over integration.
void motion_stage(const MotionSystem& sys, const ForcedMotion& forced,
                  const PrescribedWindow& window, int32_t free_motion, MotionClock& clock,
                  MotionHistories& h, MotionState& st, const PrescribedReader& reader) {
  const float t = clock.time;
  // 1. The prescribed window; steps 1 to 5 are never prescribed.
  if (t >= window.TPRESCRIBE_START &&
      (t <= window.TPRESCRIBE || std::fabs(t - window.TPRESCRIBE) <= 1e-5f) && clock.step > 5) {
    // The record is read once per step, on the first pass, so repeated passes do not consume
    // further records. A window without a source leaves the histories as they are.
    if (clock.stage_counter == 1 && window.source_given && reader) reader(clock, h);
    return;
  }
  if (free_motion == 0) {
    forced_harmonic(sys, forced, clock, h, st);
    return;
  }
  // The Adams formulas need four past levels, which the first four steps supply by Runge-Kutta.
  if (clock.step <= 4) {
    st.scheme_flag = 0;
    motion_rk4(sys, h, st, clock.step_length);
    // Forces of stages 2 and 3 at the middle of the step, of stage 4 and the
    // final state at its end.
    if (st.rk_stage == 2 || st.rk_stage == 3) {
      // The stage number has already been advanced, so 2 and 3 mean that stages 1 and 2 have just
      // finished. For a step of 0.2 ending at 1.0, the next forces are evaluated at 0.9; after
      // stages 3 and 4 the time is 1.0.
      clock.TSTEP = clock.step_length / 2.0f;
      clock.time = clock.step_time - clock.step_length / 2.0f;
    } else {
      clock.TSTEP = clock.step_length;
      clock.time = clock.step_time;
    }
  } else {
    st.scheme_flag = 1;
    motion_abm4(sys, h, st, clock.stage_counter, clock.step_length);
  }
  // Replaces the integrated track with the straight line of a linear run. It has to come after the
  // clock update, since it uses the new time.
  if (sys.ILIN == 0) h.track_x[4] = sys.SPEEDX * clock.time, h.track_y[4] = 0.0f;
}

namespace {

// An empty name or a "0", with trailing blanks ignored, means that no file is named.
bool given(const std::string& name) {
  const std::string_view v = rt::trim_right(name);
  return !v.empty() && v != "0";
}

EulerInputs euler_inputs(const input::TavikInp& inp, int32_t nmot, int32_t ilin) {
  return EulerInputs{nmot, ilin, inp.SPEEDX, inp.IYAW_SSG};
}

}  // namespace

// The run state is read-only here, so the changed time and TSTEP reach the caller only through the
// returned clock.
MotionClock MOTION(const input::TavikInp& inp, const RunState& run, const BodyState& body,
                   MotionsState& motions, const rt::FArray<float, 1>& FTOT) {
  MotionState& st = motions.integrator;
  const auto& sc = input::solver_input_scalars;
  // The entries bind by position to the references of MotionHistories. Most share one type, so two
  // swapped histories would still compile.
  MotionHistories h{motions.SDIS,          motions.SVEL,          motions.SACC,
                    motions.body_vel_hist, motions.body_acc_hist, motions.sdis_integral_hist,
                    motions.force_hist,    motions.x0ssg,         motions.y0ssg,
                    motions.origin_aux};
  MotionSystem sys;
  // The names cross over here: the system's ndof is the number of motion modes (nmot), while its
  // nsys, the room including constraint rows, comes from dims.ndof.
  sys.ndof = run.dims.nmot;
  sys.nsys = run.dims.ndof;
  sys.ILIN = inp.ILIN;
  sys.SPEEDX = inp.SPEEDX;
  sys.r = {sc.XMTN, sc.YMTN, sc.ZMTN};
  sys.MFFB = &inp.MFFB;
  sys.body_mass = &body.mass_matrix;
  sys.added_mass = &motions.mode_force_a;
  sys.FTOT = &FTOT;
  sys.debuglog = sc.DEBUGLOG;
  if (inp.MOR_TOPSEL != 0) sys.morison_added_mass_history = &motions.morison_added_mass_hist;
  // The forced motion's components take the amplitudes of the pass's time.
  const ForcedMotion forced{inp.MODE, inp.NOMEGA, run_components(inp, run).amplitude.data(),
                            run.wave_omega.data(), inp.PHASE.data()};
  const PrescribedWindow window{
      inp.TPRESCRIBE_START, inp.TPRESCRIBE,
      given(inp.FILEPMOT) || given(inp.FILEPMOT_VREM) || given(inp.FILEPMOT_ROTAVO)};
  // The first pass begins a new step, so the Runge-Kutta stages start over.
  if (run.ipass == 1) st.rk_stage = 1;
  MotionClock clock{run.mstep, run.ipass, run.pass_dt, run.pass_time, run.time, inp.TSTEP};
  // The first prescribed source given: the general format, Vrem, Rotavo.
  const auto reader = [&](const MotionClock& c, MotionHistories& hh) {
    PrescribedContext ctx;
    ctx.ndof = sys.ndof, ctx.TSTEP = c.TSTEP, ctx.time = c.time, ctx.GRAV = inp.GRAV,
    ctx.ALENGTH = inp.ALENGTH;
    ctx.SPEEDX = inp.SPEEDX, ctx.REFSPEEDX = inp.REFSPEEDX, ctx.REFSPEEDY = inp.REFSPEEDY,
    ctx.r_m = sys.r;
    ctx.listing = run.units.listing;
    PrescribedMotions& pm = motions.prescribed;
    const OutputFileUnits& opened = run.output_units;
    // The start-up opened the files and left each at its first data line.
    if (pm.files.units[0] == 0) {
      // Done once, while the first unit is still 0; later calls keep using the units already
      // recorded.
      pm.files.units = opened.prescribed;
      const std::string base(rt::trim(given(inp.FILEPMOT) ? inp.FILEPMOT : inp.FILEPMOT_VREM));
      // A base name "move" gives "move", "move_vel" and "move_acc".
      pm.files.names = {base, base + "_vel", base + "_acc"};
    }
    if (given(inp.FILEPMOT)) {
      // The general format follows the run's ILIN, while the other two formats follow ITRANSFORM.
      ctx.nonlinear = inp.ILIN;
      prescribed_motion_general(ctx, pm.files, pm.general, hh);
    } else if (given(inp.FILEPMOT_VREM)) {
      ctx.nonlinear = inp.ITRANSFORM;
      prescribed_motion_vrem(ctx, pm.files, pm.vrem, hh);
    } else {
      ctx.nonlinear = inp.ITRANSFORM;
      prescribed_motion_rotavo(ctx, pm.files, motions.rotavo, pm.rotavo, hh);
    }
  };
  motion_stage(sys, forced, window, run.free_motion_flag, clock, h, st, reader);
  return clock;
}

// Updates the Euler state for one level with the run's own linearity flag, and hands over the
// body-axis velocity history as well.
void SETEUL(const input::TavikInp& inp, const RunState& run, MotionsState& motions, int32_t level) {
  set_euler_level(euler_inputs(inp, run.dims.nmot, inp.ILIN), level, motions.SDIS, motions.SVEL,
                  &motions.body_vel_hist, motions.integrator.euler);
}

// Differs from SETEUL in two ways: ITRANSFORM takes the place of ILIN, and no body-axis velocity
// history is passed.
void SETEUL2(const input::TavikInp& inp, const RunState& run, MotionsState& motions,
             int32_t level) {
  set_euler_level(euler_inputs(inp, run.dims.nmot, inp.ITRANSFORM), level, motions.SDIS,
                  motions.SVEL, nullptr, motions.integrator.euler);
}

}  // namespace tavik::solve
