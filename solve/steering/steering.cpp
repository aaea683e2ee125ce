/*
 * Turns the ship's motions into rudder and water-jet forces, together with the autopilot that
 * steers them. The set-up linearises the rudders into damping, restoring and integral matrices,
 * estimates the sway-yaw stability of the closed loop, and sizes the motion histories. At each
 * force evaluation the first stage of a step derives new commands from the averaged histories,
 * while later stages add a history entry; then every angle moves towards its command and the
 * forces follow. Commands, angles, rates and histories live on between calls, so the set-up must
 * run first and the stages must come in order. The functions at the end gather settings and
 * pointers from the run's data for the calculations above them, and feed the adaptive rudder of
 * mode 3.
 */
#include "solve/steering/steering.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "geometry/debug_log.hpp"
#include "input/input_files.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/body/body_state.hpp"
#include "solve/body/mass_modes.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/run_waves.hpp"
#include "solve/steering/autopilot.hpp"
#include "solve/steering/navigation_diary.hpp"
#include "solve/steering/steering_state.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

constexpr float pi = 3.1415927f;
constexpr float deg = 57.295776f;  // degrees per radian
// Speeds, rate limits and deflection limits up to this size count as zero, which guards the
// divisions by speed below.
constexpr float tiny = 1e-8f;

// A failed write is ignored on purpose, since the program stops on the next statement anyway.
[[noreturn]] void stop_lines(int32_t listing, std::initializer_list<std::string> lines) {
  for (const std::string& l : lines) (void)rt::write_list(listing, l);
  support::error_stop();
}

// The switch suppresses only the writing: arguments are still evaluated at the call, so costly
// labels need their own test of DEBUGLOG.
template <class... A>
void trace(const PilotSettings& s, const A&... items) {
  if (s.DEBUGLOG) geometry::write_debug_log(items...);
}

// Element (i, j) of an ndof x ndof matrix by columns.
struct Square {
  // A null pointer reads as a zero matrix, so an absent body matrix drops out of the stability
  // sums. Indices start at 1: with n = 6, element (2, 6) is m[1 + 6 * 5] = m[31].
  const float* m;
  int32_t n;
  float operator()(int i, int j) const { return m ? m[(i - 1) + n * (j - 1)] : 0.0f; }
};

// The linearised matrices of one entry (rows 2, 4, 6; columns 2, 4, 6).
struct EntryMatrices {
  // Seven by seven, so that the degrees of freedom 1 to 6 index directly; row and column 0 stay
  // unused.
  float b[7][7] = {}, c[7][7] = {}, e[7][7] = {};
};

// Linearises the side force Q * (command + inflow angle) about straight motion at speed U. The
// entries are minus its derivatives, as they stand on the left-hand side of the equations of
// motion: a sway velocity v gives the inflow angle -v / U and the force -Q * v / U, hence b(2,2) =
// +Q / U. U must not be zero.
EntryMatrices linearise(const PilotSettings& s, const RudderTable& r, int32_t k, float U) {
  EntryMatrices m;
  const float Q = 0.5f * (*r.CL)(k) * (*r.AR)(k)*U * U;
  const float XR = (*r.XR)(k), ZR = (*r.ZR)(k);
  const float K1 = (*r.K[0])(k), K2 = (*r.K[1])(k), K3 = (*r.K[2])(k), K4 = (*r.K[3])(k),
              K5 = (*r.K[4])(k);
  m.b[2][2] = Q / U, m.b[2][4] = -Q * ZR / U, m.b[2][6] = -Q * (K2 - XR / U);
  m.c[2][2] = -Q * K3, m.c[2][4] = -Q * K5, m.c[2][6] = -Q * (K1 + 1);
  m.e[2][6] = -Q * K4;
  // The roll and yaw rows are the moments of the side force about the reference point, with the
  // same lever arms, -ZR and XR, as the forces in PILOT.
  for (auto* a : {&m.b, &m.c, &m.e})
    for (int j : {2, 4, 6}) {
      (*a)[4][j] = -ZR * (*a)[2][j];
      (*a)[6][j] = XR * (*a)[2][j];
    }
  if (s.DEBUGLOG) {
    const int rc[9][2] = {{2, 2}, {6, 2}, {2, 6}, {6, 6}, {4, 2}, {4, 6}, {2, 4}, {4, 4}, {6, 4}};
    for (const char* name : {"brud", "crud"})
      for (const auto& p : rc) {
        const float v = name[0] == 'b' ? m.b[p[0]][p[1]] : m.c[p[0]][p[1]];
        trace(s,
              "autopilot " + std::string(name) + "(k," + std::to_string(p[0]) + "," +
                  std::to_string(p[1]) + "):",
              v);
      }
    trace(s, "autopilot erud(k,2,6):", m.e[2][6]);
    trace(s, "autopilot erud(k,6,6):", m.e[6][6]);
    trace(s, "autopilot erud(k,4,6):", m.e[4][6]);
  }
  return m;
}

// Goes to the debug log whatever DEBUGLOG says; the run continues, and the caller sees the verdict
// only as stable staying false.
void unstable_warning() {
  geometry::write_debug_log("WARNING: ");
  geometry::write_debug_log("Auto-pilot coefficients will give unstable results!");
}

// The limit must not be negative, because std::clamp is undefined when its lower bound exceeds the
// upper one.
float clamp_abs(float v, float limit) {
  return std::clamp(v, -limit, limit);
}

}  // namespace

// Also resets what PILOT carries from step to step: the histories, the averaged yaw and sway, the
// yaw integral and the angles. Without rudders it returns early with zero matrices, leaving the
// histories and angles untouched.
PilotStability INIT_PILOT(const PilotSettings& s, const RudderTable& r,
                          const PilotBodyMatrices& body, PILOT_ARRAYS& pa, RudderState& st,
                          rt::FArray<float, 1>& angle) {
  const int32_t n = s.ndof;
  pa.bpilot.allocate(n, n);
  pa.cpilot.allocate(n, n);
  pa.bpilot.fill(0.0f);
  pa.cpilot.fill(0.0f);
  PilotStability out;
  if (s.IRUD <= 0) return out;
  if (s.IRUD > max_rudder_entries)
    stop_lines(s.listing,
               {"ERROR: Error detected in INIT_PILOT",
                "IRUD = " + std::to_string(s.IRUD) + " is more than the 100 rudder entries"});
  if (s.IJET > s.IRUD)
    stop_lines(s.listing, {"ERROR: Error detected in INIT_PILOT",
                           "IJET = " + std::to_string(s.IJET) +
                               " is more than IRUD = " + std::to_string(s.IRUD)});
  // The integral matrix lives only for the stability check.
  std::vector<float> epilot(static_cast<size_t>(n) * n, 0.0f);
  for (int32_t k = 1; k <= s.IRUD; ++k) {
    float U = (*r.U)(k);
    // An inflow speed left at zero becomes 1.2 times the ship's speed, so SPEEDX = 0.5 gives U =
    // 0.6. It is written back into the table, because PILOT later computes the forces with the
    // same entry.
    if (std::abs(U) < tiny) {
      U = 1.2f * s.SPEEDX;
      (*r.U)(k) = U;
    }
    trace(s, "rudder velocity:", U);
    // With no positive inflow the entry adds nothing to the matrices; this also keeps the
    // divisions by U in linearise away from zero.
    if (U <= 0.0f) continue;
    const EntryMatrices m = linearise(s, r, k, U);
    for (int i : {2, 4, 6})
      for (int j : {2, 4, 6}) {
        if (i > n || j > n) continue;
        pa.bpilot(i, j) += m.b[i][j];
        pa.cpilot(i, j) += m.c[i][j];
        epilot[static_cast<size_t>((i - 1) + n * (j - 1))] += m.e[i][j];
      }
  }
  // Sway-yaw stability of the closed loop: a l^2 + b l + c = 0.
  const Square M{body.mass, n}, A{body.added_mass, n}, RB{body.RLB, n}, RC{body.RLC, n};
  const Square E{epilot.data(), n};
  // Body and rudder contributions are added here, so the quadratic describes the ship with its
  // autopilot; the rudders add no mass.
  auto Mp = [&](int i, int j) { return M(i, j) + A(i, j); };
  auto Bp = [&](int i, int j) { return pa.bpilot(i, j) + RB(i, j); };
  auto Cp = [&](int i, int j) { return pa.cpilot(i, j) + RC(i, j); };
  // The unknown l is the square of the circular frequency: a is the determinant of the mass matrix
  // and c starts from that of the restoring matrix. The products of damping and integral gain join
  // c because the factor i * omega of the one cancels the 1 / (i * omega) of the other.
  out.a = Mp(2, 2) * Mp(6, 6) - Mp(6, 2) * Mp(2, 6);
  out.b = -Mp(6, 6) * Cp(2, 2) - Mp(2, 2) * Cp(6, 6) + Mp(2, 6) * Cp(6, 2) + Mp(6, 2) * Cp(2, 6);
  out.c = Cp(6, 6) * Cp(2, 2) - Cp(2, 6) * Cp(6, 2) + Bp(2, 2) * E(6, 6) - Bp(6, 2) * E(2, 6);
  out.disc = out.b * out.b - 4 * out.a * out.c;
  trace(s, "atmp:", out.a);
  trace(s, "btmp:", out.b);
  trace(s, "ctmp:", out.c);
  trace(s, "bpilot(2,2):", pa.bpilot(2, 2));
  trace(s, "rlb(2,2):", RB(2, 2));
  trace(s, "epilot(6,6):", E(6, 6));
  trace(s, "bpilot(6,2):", pa.bpilot(6, 2));
  trace(s, "rlb(6,2):", RB(6, 2));
  trace(s, "epilot(2,6):", E(2, 6));
  trace(s, "cpilot(2,2):", pa.cpilot(2, 2));
  trace(s, "rlc(2,2):", RC(2, 2));
  trace(s, "cpilot(6,6):", pa.cpilot(6, 6));
  trace(s, "rlc(6,6):", RC(6, 6));
  trace(s, "cpilot(2,6):", pa.cpilot(2, 6));
  trace(s, "rlc(2,6):", RC(2, 6));
  trace(s, "cpilot(6,2):", pa.cpilot(6, 2));
  trace(s, "rlc(6,2):", RC(6, 2));
  trace(s, "ctmp:", out.c);
  trace(s, "tmp:", out.disc);
  // A singular sway-yaw mass leaves the roots undefined: reported as unstable.
  if (out.a == 0.0f || out.disc < 0.0f) {
    unstable_warning();
  } else {
    // Both roots must be positive to give real frequencies. For a = 1, b = -5, c = 4 the
    // discriminant is 9, the roots are 4 and 1, and the periods 2 pi / sqrt(l) are about 3.14 and
    // 6.28.
    const float root = std::sqrt(out.disc);
    const float l1 = (root - out.b) / (2 * out.a), l2 = -(out.b + root) / (2 * out.a);
    trace(s, "period 1: ", l1);
    trace(s, "period 2: ", l2);
    if (l1 <= 0.0f || l2 <= 0.0f) {
      unstable_warning();
    } else {
      out.stable = true;
      out.period_1 = 6.2831855f / std::sqrt(l1);
      out.period_2 = 6.2831855f / std::sqrt(l2);
      trace(s, "natural periods autopilot: ");
      trace(s, "period 1: ", out.period_1, out.period_1 / std::sqrt(s.GRAV));
      trace(s, "period 2: ", out.period_2, out.period_2 / std::sqrt(s.GRAV));
    }
  }
  // The averaging window in time steps: TPILOT = 1 with TSTEP = 0.25 gives 4. Anything that rounds
  // below 2, zero included, becomes 1, so the histories hold at least one entry and
  // update_commands uses the stored velocities instead of differences.
  pa.istep_pilot = static_cast<int32_t>(std::lround(s.TPILOT / s.TSTEP));
  if (pa.istep_pilot < 2) pa.istep_pilot = 1;
  trace(s, "istep_pilot", pa.istep_pilot);
  for (auto* h : {&pa.yaw_history, &pa.sway_history, &pa.sway_vel_history, &pa.yaw_rate_history})
    h->allocate(pa.istep_pilot);
  pa.history_count = 0;
  st.dyaw0 = st.dyaw = s.SDIS0[5];
  // Sway transferred from the motion reference point to the rudder reference point with the
  // initial roll and yaw, by the same formula that add_history_entry uses, so the starting value
  // and the later averages refer to one point.
  st.dsway = s.SDIS0[1] - (s.ZMTN_RUD - s.ZMTN) * s.SDIS0[3] + (s.XMTN_RUD - s.XMTN) * s.SDIS0[5];
  st.yaw_integral = 0;
  // A rudder starts at its given angle, and stays there unless a rate limit lets PILOT move it or
  // mode 4 overwrites it.
  for (int32_t k = 1; k <= s.IRUD; ++k) angle(k) = st.angle_old(k) = (*r.ANGLE0)(k);
  return out;
}

namespace {

// Mode 4: the actual angles from the rudder-angle file, read from its start.
void read_rudder_angles(const PilotSettings& s, RudderState& st, rt::FArray<float, 1>& angle) {
  // The unit number is kept in the state and reused, since the file is opened, read and closed
  // again on every call.
  if (st.pilot_file_unit == 0) st.pilot_file_unit = input::get_free_unit();
  const int32_t u = st.pilot_file_unit;
  const std::string name(rt::trim_right(s.FILE_PILOT));
  rt::OpenSpec open_spec;
  open_spec.file = name;
  open_spec.status = rt::FileStatus::Old;
  open_spec.action = rt::Action::Read;
  const rt::IoStatus opened = rt::open_unit(u, open_spec);
  if (!opened.ok())
    stop_lines(s.listing,
               {"ERROR: Error detected in PILOT", "Unable to open file: " + name, opened.message});
  std::vector<float> angles(static_cast<size_t>(s.IRUD), 0.0f);
  bool read = false;
  // Up to 101 tries. A failed read may already have moved the file position, so each retry rewinds
  // first; success needs a value for each of the IRUD rudders in one read.
  for (int attempt = 0; attempt < 101 && !read; ++attempt) {
    if (attempt > 0) (void)rt::rewind_unit(u);
    read = rt::read_list(u, std::span<float>(angles)).ok();
  }
  (void)rt::close_unit(u);
  if (!read)
    stop_lines(s.listing, {"ERROR: Error detected in PILOT", "Not able to read rudder angles!"});
  // The file gives degrees; angles are held in radians.
  for (int32_t k = 1; k <= s.IRUD; ++k) angle(k) = angles[static_cast<size_t>(k - 1)] * pi / 180.0f;
}

// Needs n of at least 1, which the caller checks.
float mean(const rt::FArray<float, 1>& h, int32_t n) {
  float sum = 0;
  for (int32_t i = 1; i <= n; ++i) sum += h(i);
  return sum / static_cast<float>(n);
}

// The law update of the first stage of a step.
void update_commands(const PilotSettings& s, const RudderTable& r, const PilotMotion& m,
                     PILOT_ARRAYS& pa, RudderState& st, rt::FArray<float, 1>& angle) {
  const int32_t L = m.level;
  const rt::FArray<float, 2>& sdis = *m.sdis;
  const int32_t n = pa.history_count;
  float vsway = 0;
  // Before the first history entry, yaw and sway keep their values from the set-up or the last
  // update, and the sway velocity counts as zero.
  if (n >= 1) {
    st.dyaw = mean(pa.yaw_history, n);
    st.dsway = mean(pa.sway_history, n);
    if (pa.istep_pilot < 2) {
      st.vyaw = pa.yaw_rate_history(1);
      vsway = pa.sway_vel_history(1);
    } else {
      // The rates come from the difference between the newest and oldest entries. With a single
      // entry in a longer window that difference, and so the rate, is zero.
      const float scale = static_cast<float>(pa.istep_pilot) / (static_cast<float>(n) * s.TPILOT);
      st.vyaw = (pa.yaw_history(n) - pa.yaw_history(1)) * scale;
      vsway = (pa.sway_history(n) - pa.sway_history(1)) * scale;
    }
  }
  // In this mode the integral is the lateral track offset over the speed. With SPEEDX = 0.5 and
  // track_y = 2 it is 4, and the law's term K3 * SPEEDX * 4 gives back K3 * 2, feedback on the
  // offset itself. At negligible speed the previous value is kept.
  if (s.ILIN == 3) {
    if (s.SPEEDX > tiny) st.yaw_integral = m.track_y / s.SPEEDX;
  } else if (m.motion_disp_integral) {
    st.yaw_integral = (*m.motion_disp_integral)(L, 6);
  }
  if (s.DEBUGLOG) {
    const rt::FArray<float, 2>& bv = *m.body_vel;
    trace(s, "vyaw,vsway", deg * st.vyaw, deg * bv(L, 6), vsway, bv(L, 2));
    trace(s, "dyaw,dyaw0", deg * st.dyaw, deg * st.dyaw0, deg * sdis(L, 6));
    trace(s, "dsway,dsway0", st.dsway, 0.0f, sdis(L, 2) + m.track_y);
    if (s.SPEEDX > tiny && m.motion_disp_integral)
      trace(s, "ssum(6),y0ssg/U", (*m.motion_disp_integral)(L, 6), m.track_y / s.SPEEDX);
  }
  for (int32_t k = 1; k <= s.IRUD; ++k) {
    // Saved before PILOT moves the angle, so during the later stages it still holds the angle at
    // the start of the step.
    st.angle_old(k) = angle(k);
    float& R = st.command(k);
    const float DRMAX = (*r.DRMAX)(k);
    switch (s.MODE_PILOT) {
      case 0: {
        float z = (*r.K[0])(k)*st.dyaw + (*r.K[1])(k)*st.vyaw + (*r.K[2])(k)*st.dsway +
                  ((*r.K[2])(k)*s.SPEEDX + (*r.K[3])(k)) * st.yaw_integral +
                  (*r.K[4])(k)*sdis(L, 4);
        // The sway velocity over the speed is a drift angle, so it shares the yaw gain; without
        // forward speed it is left out.
        if (s.SPEEDX > tiny) z += (*r.K[0])(k)*vsway / s.SPEEDX;
        // The limit applies before the dead band, and not at all when ILIN is 0.
        if (std::abs(z) > DRMAX && s.ILIN > 0) z = std::copysign(std::abs(DRMAX), z);
        // Inside the band the command is zero; outside it passes in full, without subtracting the
        // band. With a band of 0.02, 0.019 gives 0 and 0.021 stays 0.021.
        R = std::abs(z) < (*r.DEADBAND)(k) ? 0.0f : z;
        break;
      }
      // Zigzag: DRMAX is both the rudder angle and the heading at which it reverses. With 0.35 the
      // command is -0.35 until the yaw reaches 0.35, then +0.35 until it falls to -0.35, and so
      // on. The leg flag is shared by the rudders: when one flips it, the next rudder with the
      // same limit arrives at the same command through the other branch.
      case 1: {
        const float a = DRMAX, psi = sdis(L, 6);
        if (a <= tiny) {
          R = -a;
        } else if (st.zigzag_first_leg) {
          if (a > psi) {
            R = -a;
          } else {
            R = a;
            st.zigzag_first_leg = false;
          }
        } else if (psi > -a) {
          R = a;
        } else {
          R = -a;
          st.zigzag_first_leg = true;
        }
        break;
      }
      case 2:
        R = DRMAX;
        break;
      // Mode 3 also lands here: its command was already set by the adaptive rudder before PILOT
      // ran and must not be overwritten.
      default:
        break;  // mode 4 and others: the command stays
    }
    float rate = 0;
    if ((*r.RATEMAX)(k) > tiny) {
      // The rate that would reach the command in exactly one step, cut to the allowed rate. It is
      // fixed for the whole step, as later stages do not come through here.
      rate = (R - angle(k)) / s.TSTEP;
      st.rate(k) = clamp_abs(rate, (*r.RATEMAX)(k));
    } else {
      st.rate(k) = 0;
    }
    trace(s, "rudder", k, deg * angle(k), deg * R, deg * st.rate(k), deg * rate);
  }
}

// A history entry of a stage that is not the first.
void add_history_entry(const PilotSettings& s, const PilotMotion& m, PILOT_ARRAYS& pa) {
  const int32_t L = m.level;
  const rt::FArray<float, 2>& sdis = *m.sdis;
  const rt::FArray<float, 2>& vel = *m.motion_vel;
  int32_t at = 0;
  // When the window is full the oldest entry drops out and the rest move down one place, which
  // keeps entry 1 the oldest and the last entry the newest, as the differences in update_commands
  // require. With a window of 1 the single entry is simply overwritten.
  if (pa.history_count + 1 > pa.istep_pilot) {
    for (auto* h : {&pa.yaw_history, &pa.sway_history, &pa.sway_vel_history, &pa.yaw_rate_history})
      for (int32_t i = 1; i < pa.istep_pilot; ++i) (*h)(i) = (*h)(i + 1);
    pa.history_count = pa.istep_pilot;
    at = pa.istep_pilot;
  } else {
    at = ++pa.history_count;
  }
  pa.yaw_history(at) = sdis(L, 6);
  pa.sway_history(at) =
      sdis(L, 2) + (s.XMTN_RUD - s.XMTN) * sdis(L, 6) - (s.ZMTN_RUD - s.ZMTN) * sdis(L, 4);
  pa.sway_vel_history(at) = vel(L, 2);
  pa.yaw_rate_history(at) = vel(L, 6);
}

}  // namespace

void PILOT(const PilotSettings& s, const RudderTable& r, const PilotMotion& m, float time,
           int32_t first_stage, PILOT_ARRAYS& pa, RudderState& st, rt::FArray<float, 1>& angle,
           rt::FArray<float, 2>& Frud, const PilotWaveVelocity& wave, const PilotModeShape& shape) {
  const int32_t L = m.level;
  const rt::FArray<float, 2>& sdis = *m.sdis;
  const rt::FArray<float, 2>& bv = *m.body_vel;
  // Restarts the zigzag on its first leg at the beginning of a run.
  if (time <= s.TSTEP) st.zigzag_first_leg = true;
  if (s.MODE_PILOT == 4) read_rudder_angles(s, st, angle);
  // The commands use only the entries added by earlier stages. A caller that always passed 1 would
  // never fill the histories, and the feedback would stay at its starting yaw and sway.
  if (first_stage == 1)
    update_commands(s, r, m, pa, st, angle);
  else
    add_history_entry(s, m, pa);
  for (int32_t k = 1; k <= s.IRUD; ++k) {
    float& d = angle(k);
    const float RATEMAX = (*r.RATEMAX)(k), DRMAX = (*r.DRMAX)(k);
    // Without a rate limit the command does not move the rudder at all; its angle stays as the
    // set-up or the angle file left it.
    if (RATEMAX > tiny) {
      // Each call moves the angle by half a step, and the command stops it from overshooting. From
      // 0.08 towards 0.10 with TSTEP = 0.1 the rate is 0.2, so one call gives 0.09 and the next
      // 0.10.
      const float t = d + 0.5f * s.TSTEP * st.rate(k);
      const float rate = st.rate(k);
      d = rate > 0 ? std::min(st.command(k), t) : (rate < 0 ? std::max(st.command(k), t) : t);
      if (s.ILIN == 3) d = clamp_abs(d, DRMAX);
    }
    const float XR = (*r.XR)(k), YR = (*r.YR)(k), ZR = (*r.ZR)(k);
    float F[3] = {0, 0, 0};
    // The last IJET entries are water jets: with IRUD = 3 and IJET = 1, entry 3 is one. For a jet
    // the CL column holds the jet velocity and AR the nozzle area, so these columns mean something
    // else than for a rudder.
    if (k > s.IRUD - s.IJET) {
      // A water jet: the thrust of the nozzle's momentum flux against the body's speed.
      const float Vj = (*r.CL)(k), A = (*r.AR)(k);
      const float X = (Vj * std::cos(d) - s.SPEEDX) * A * Vj / s.GRAV;
      const float W = A * Vj * (Vj * std::sin(d) - s.SPEEDY) / s.GRAV;
      F[0] = X * std::cos(d) - W * std::sin(d);
      F[1] = W * std::cos(d) + X * std::sin(d);
    } else {
      const float U = (*r.U)(k);
      std::array<float, 3> w{0, 0, 0};
      const float psi = sdis(L, 6);
      if (wave && U > 0.0f && s.IRUD_WAVE > 0) {
        std::array<float, 3> p{XR, YR, ZR};
        // The wave model is asked at the rudder's position in the earth frame: turned by the yaw
        // angle, then shifted by the motions and the track. The height is capped at zero, so a
        // rudder lifted out of the water takes the velocity at the still-water level.
        if (s.ILIN == 3) {
          const float th = sdis(L, 5), ph = sdis(L, 4);
          p[0] = XR * std::cos(psi) - YR * std::sin(psi) + sdis(L, 1) + m.track_x;
          p[1] = XR * std::sin(psi) + YR * std::cos(psi) + sdis(L, 2) + m.track_y;
          p[2] = std::min(0.0f, ZR * std::cos(th) * std::cos(ph) - XR * std::sin(th) +
                                    YR * std::sin(ph) + sdis(L, 3));
        }
        w = wave(p, time);
        // The velocity comes back in earth axes, so the opposite yaw rotation brings it into the
        // body axes in which u and v are formed.
        if (s.ILIN == 3) {
          const float x = w[0], y = w[1];
          w[0] = x * std::cos(psi) + y * std::sin(psi);
          w[1] = y * std::cos(psi) - x * std::sin(psi);
        }
      }
      // Inflow past the rudder: its speed less the wave's, with the sway at the rudder including
      // the yaw rate times XR and the roll rate times -ZR.
      const float u = U - w[0] + bv(L, 1);
      const float v = bv(L, 2) - w[1] + XR * bv(L, 6) - ZR * bv(L, 4);
      const float V2 = s.ILIN != 0 ? u * u + v * v : U * U;
      const float along = s.ILIN != 0 ? u : U;
      // The inflow angle adds to the rudder angle. At u = 1 and v = 0.1 it is about -0.0997, so a
      // rudder at 0.1 produces almost no lift. When both components are negligible the angle is
      // set to zero, as atan2 of rounding noise could point anywhere.
      const float alpha =
          std::abs(v) <= tiny && std::abs(along) <= tiny ? 0.0f : std::atan2(-v, along);
      trace(s, "k,u", u, v, V2, std::span<const float>(w));
      trace(s, "k,delta,deltar,alpha,yaw", k, d * 180.0f / pi, (d + alpha) * 180.0f / pi,
            alpha * 180.0f / pi, psi * 180.0f / pi, bv(L, 6));
      const float P = (*r.CL)(k)*0.5f * (*r.AR)(k)*V2 * (d + alpha);
      // The lift acts at right angles to the inflow, so with a nonzero ILIN it also has a
      // lengthwise part; the linear case keeps the side force alone.
      if (s.ILIN != 0)
        F[0] = P * std::sin(alpha), F[1] = P * std::cos(alpha);
      else
        F[1] = P;
    }
    // The row is cleared first, so modes beyond 6 stay zero when no shape function is given.
    for (int32_t j = 1; j <= s.ndof; ++j) Frud(k, j) = 0;
    Frud(k, 1) = F[0], Frud(k, 2) = F[1], Frud(k, 3) = F[2];
    if (s.ndof >= 6) {
      // The moment of the force about the origin of XR, YR and ZR. Terms with the vertical force
      // are missing because F[2] is zero for rudders and jets alike.
      Frud(k, 4) = -ZR * F[1];
      Frud(k, 5) = ZR * F[0];
      Frud(k, 6) = XR * F[1] - YR * F[0];
    }
    // The generalised force of a flexible mode is the force times the mode's displacement at the
    // rudder's own point.
    for (int32_t j = 7; j <= s.ndof && shape; ++j) {
      const std::array<float, 3> sh = shape(j, {XR, YR, ZR});
      Frud(k, j) = F[0] * sh[0] + F[1] * sh[1] + F[2] * sh[2];
    }
  }
}

void WRITE_RUDDER_OUTPUT(int32_t unit, int32_t listing, float time,
                         const rt::FArray<float, 2>& sdis, int32_t IRUD, float DENSITY, float GRAV,
                         float L, const rt::FArray<float, 1>& angle,
                         const rt::FArray<float, 2>& Frud) {
  if (IRUD <= 0) return;
  // Solver time, lengths and forces back to seconds, metres and newtons.
  const float T = std::sqrt(L / GRAV), force = DENSITY * GRAV * L * L * L;
  // Time, then angle, sway, yaw and side force with rudder 1; each further rudder appends its
  // angle and side force. Sway and yaw are read from history level 4.
  std::vector<float> v{time * T, 180.0f * angle(1) / pi, sdis(4, 2) * L, 180.0f * sdis(4, 6) / pi,
                       Frud(1, 2) * force};
  for (int32_t k = 2; k <= IRUD; ++k) {
    v.push_back(180.0f * angle(k) / pi);
    v.push_back(Frud(k, 2) * force);
  }
  // Records of at most 16 values: with IRUD = 7 there are 17, so the side force of rudder 7 stands
  // alone on a second line. The first value of every line is in F format, and the 1P comes after
  // it, because a scale factor would multiply an F value by ten.
  for (size_t at = 0; at < v.size(); at += 16) {
    const size_t n = std::min<size_t>(16, v.size() - at);
    const rt::IoStatus st = rt::write_fmt(unit, "(F11.3,1P,15E11.3)", v[at],
                                          std::span<const float>(v.data() + at + 1, n - 1));
    if (!st.ok()) {
      support::stop_result_failure(listing, "ERROR: Not able to write into file.",
                                   "WRITE_RUDDER_OUTPUT", unit, st);
    }
  }
}

// ---- the program's calls -------------------------------------------------------

RudderTable rudder_table(input::TavikInp& inp) {
  // The table holds pointers into inp, not copies, so inp must outlive it, and the inflow speeds
  // that INIT_PILOT fills in land in the input data.
  return RudderTable{
      &inp.RUD_CL,       &inp.RUD_AR,
      &inp.RUD_XR,       &inp.RUD_YR,
      &inp.RUD_ZR,       {&inp.RUD_K1, &inp.RUD_K2, &inp.RUD_K3, &inp.RUD_K4, &inp.RUD_K5},
      &inp.RUD_DRMAX,    &inp.RUD_RATEMAX,
      &inp.RUD_DEADBAND, &inp.RUD_U,
      &inp.RUD_ANGLE0};
}

PilotSettings pilot_settings(const input::TavikInp& inp, const RunState& run) {
  const input::SolverInputScalars& sc = input::solver_input_scalars;
  PilotSettings s;
  s.ndof = run.dims.nmot;
  s.IRUD = inp.IRUD, s.IJET = inp.IJET, s.MODE_PILOT = inp.MODE_PILOT, s.ILIN = inp.ILIN;
  s.IRUD_WAVE = inp.IRUD_WAVE;
  s.SPEEDX = inp.SPEEDX, s.SPEEDY = inp.SPEEDY;
  s.TPILOT = inp.TPILOT, s.TSTEP = inp.TSTEP, s.GRAV = inp.GRAV;
  s.XMTN = sc.XMTN, s.ZMTN = sc.ZMTN, s.XMTN_RUD = inp.XMTN_RUD, s.ZMTN_RUD = inp.ZMTN_RUD;
  for (int k = 1; k <= 6; ++k) s.SDIS0[static_cast<size_t>(k - 1)] = inp.SDIS0(k);
  s.FILE_PILOT = inp.FILE_PILOT;
  s.DEBUGLOG = sc.DEBUGLOG;
  s.listing = run.units.listing;
  return s;
}

namespace {

std::vector<float> square_matrix(const rt::FArray<float, 2>& a, int32_t n) {
  std::vector<float> v;
  // An array not yet filled, or smaller than n by n, gives an empty vector instead of a partial
  // matrix.
  if (a.size() == 0 || a.extent(1) < n || a.extent(2) < n) return v;
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= n; ++i) v.push_back(a(i, j));
  return v;
}

// Returns fewer than n values when the array is shorter, and none for n of zero or less.
std::vector<float> first(const rt::FArray<float, 1>& a, int32_t n) {
  std::vector<float> v;
  for (int32_t k = 1; k <= n && k <= a.extent(1); ++k) v.push_back(a(k));
  return v;
}

PoslogState poslog_state(const input::TavikInp& inp, const MotionsState& motions, int32_t level) {
  const input::SolverInputScalars& sc = input::solver_input_scalars;
  PoslogState s;
  s.ILIN = inp.ILIN;
  s.surge_free = inp.MFFB(1) != 0, s.sway_free = inp.MFFB(2) != 0;
  for (int32_t k = 1; k <= 6; ++k) {
    // Motions and yaw integral fall back to zero while their histories are not yet allocated.
    s.d[static_cast<size_t>(k - 1)] = motions.SDIS.size() ? motions.SDIS(level, k) : 0.0f;
    s.d0[static_cast<size_t>(k - 1)] = inp.SDIS0(k);
  }
  const BodyPose pose = motions.pose();
  s.R = pose.EUL;
  s.x0 = pose.x0ssg[static_cast<size_t>(level)], s.y0 = pose.y0ssg[static_cast<size_t>(level)];
  s.yaw_integral = motions.sdis_integral_hist.size() ? motions.sdis_integral_hist(level, 6) : 0.0f;
  s.SPEEDX = inp.SPEEDX;
  s.ref = {inp.XMTN_RUD, inp.YMTN_RUD, inp.ZMTN_RUD};
  s.motion = {sc.XMTN, sc.YMTN, sc.ZMTN};
  return s;
}

// The set-up of the adaptive rudder: limits, log, files, the first entry.
void init_poslog(const input::TavikInp& inp, const RunState& run, const BodyState& body,
                 const MotionsState& motions, AdaptiveRudderState& a) {
  const int32_t P = run.units.listing, n = run.dims.nmot;
  // Starts from a fresh state, so no fit, unit number or held command from an earlier set-up
  // carries over.
  a = AdaptiveRudderState{};
  a.limits = {inp.ANGLE_DELTA, inp.DRIFT_ACCEPT, inp.YAW_ACCEPT, inp.TDRIFT};
  check_rudder_adaption(P, a.limits, inp.TPILOT);
  // The log must be sized before the checks and the diary below, which take it as input.
  size_poslog(P, inp.COURSE, inp.TPILOT, inp.TPOSLOG, inp.TSTEP, inp.TMAX, a.log, a.lmot);
  // The factor from solver time to seconds, for the checks on the sampling times.
  const float seconds = std::sqrt(inp.ALENGTH / inp.GRAV);
  check_fit_samples(P, a.log, inp.TPILOT * seconds, inp.TPOSLOG * seconds, inp.TSTEP * seconds);
  // A file name of "0" switches the file off; its unit then stays unset and the later write is
  // skipped.
  if (rt::trim_right(inp.FILE_DRIFT) != "0")
    a.drift_unit = open_drift_log(P, inp.FILE_DRIFT, inp.ISTART == 1);
  if (rt::trim_right(inp.FILE_NAV) != "0") {
    ConditionInputs c;
    c.ndof = n;
    c.mass = square_matrix(body.mass_matrix, n),
    c.restoring = square_matrix(body.restoring_matrix, n);
    c.SPEEDX = inp.SPEEDX, c.NOMEGA = inp.NOMEGA;
    c.PERIOD = first(inp.PERIOD, inp.NOMEGA), c.BETA = first(inp.BETA, inp.NOMEGA);
    c.AMPLTD = first(inp.AMPLTD, inp.NOMEGA), c.PHASE = first(inp.PHASE, inp.NOMEGA);
    c.XMTN_RUD = inp.XMTN_RUD, c.YMTN_RUD = inp.YMTN_RUD, c.ZMTN_RUD = inp.ZMTN_RUD;
    c.IRUD = inp.IRUD;
    c.RUD_CL = first(inp.RUD_CL, inp.IRUD), c.RUD_AR = first(inp.RUD_AR, inp.IRUD);
    c.RUD_XR = first(inp.RUD_XR, inp.IRUD), c.RUD_YR = first(inp.RUD_YR, inp.IRUD);
    c.RUD_ZR = first(inp.RUD_ZR, inp.IRUD);
    c.TPILOT = inp.TPILOT, c.CDAMP1 = inp.CDAMP1, c.CDAMP2 = inp.CDAMP2, c.CDAMP6 = inp.CDAMP6,
    c.VDAMP = inp.VDAMP;
    c.MODE_PILOT = inp.MODE_PILOT, c.IWAVE_MODEL = inp.IWAVE_MODEL;
    c.IWAVE_FILE = inp.IWAVE_FILE;
    a.diary_unit = open_navigation_diary(P, inp.FILE_NAV, c, inp.GRAV, inp.TMAX, inp.TSTEP, a.log,
                                         a.lmot, inp.ISTART == 1);
  }
  poslog_first_entry(a.log, poslog_state(inp, motions, 3), run.time);
  // One slot per rudder, sized here because the first stage of every step writes into it by index.
  a.held.assign(static_cast<size_t>(std::max(inp.IRUD, 0)), 0.0f);
}

// One force evaluation of the adaptive rudder: the log, and at a fit
// instant the fit and the new commands. Every stage of a step updates from
// the command held at the step's first stage, so that a fit instant moves a
// command by at most ANGLE_DELTA whatever the integrator's stages.
void adaptive_rudder_step(const input::TavikInp& inp, const RunState& run,
                          const MotionsState& motions, int32_t level, AdaptiveRudderState& a,
                          RudderState& rudder_state, const rt::FArray<float, 1>& rudder_angle) {
  // Pass counters below 1 count as a single stage, so the tests for the first and last stage still
  // hold.
  const int32_t P = run.units.listing, step = run.mstep, stage = std::max(run.ipass, 1),
                nstage = std::max(run.npass, 1);
  if (stage == 1)
    for (int32_t k = 1; k <= inp.IRUD; ++k)
      a.held[static_cast<size_t>(k - 1)] = rudder_state.command(k);
  if (poslog_due(step, a.log))
    poslog_update(a.log, poslog_state(inp, motions, level), run.time, stage);
  // Between fits the function ends here and the commands stay as they are.
  if (!poslog_fit_due(step, run.first_step, a.log)) return;
  poslog_fit(P, a.log, a.lmot, rudder_angle(1), stage, nstage, a.diary_unit, inp.GRAV);
  for (int32_t k = 1; k <= inp.IRUD; ++k) {
    // A rudder with no deflection range is not adapted and keeps its command.
    if (inp.RUD_DRMAX(k) < 1e-8f) continue;
    float command = a.held[static_cast<size_t>(k - 1)];
    if (a.update.unit == 0) a.update.unit = input::get_free_unit();
    update_rudder(a.update, P, a.lmot, command, a.limits);
    rudder_state.command(k) = command;
  }
  // Only the last stage writes, so a step with several stages leaves one entry in the drift file.
  if (stage == nstage && a.drift_unit != 0) poslog_write(P, a.drift_unit, a.log, a.lmot, inp.GRAV);
}

}  // namespace

void INIT_PILOT(const input::TavikInp&, RunState& run, const BodyState& bs, SteeringState& ss,
                const MotionsState& motions) {
  // Taken from the run instead of the const argument, because the set-up writes inflow speeds back
  // into the input.
  input::TavikInp& inp = *run.inp;
  const int32_t n = run.dims.nmot;
  // The matrix is read with a column length of n, so an array with another first extent would be
  // misread; it is passed as null, which counts as zero.
  auto square = [n](const rt::FArray<float, 2>& a) {
    return static_cast<int64_t>(a.size()) >= static_cast<int64_t>(n) * n && a.extent(1) == n
               ? a.data()
               : nullptr;
  };
  const PilotBodyMatrices body{square(bs.body_matrices.body_mass), square(motions.mode_force_a),
                               square(motions.mode_force_c), square(motions.mode_force_d)};
  INIT_PILOT(pilot_settings(inp, run), rudder_table(inp), body, ss.pilot_arrays, ss.rudder_state,
             ss.rudder_angle);
  if (inp.IRUD > 0 && inp.MODE_PILOT == 3) init_poslog(inp, run, bs, motions, ss.adaptive_rudder);
}

void PILOT(const input::TavikInp& inp, const RunState& run, const ModeShapes& shapes,
           const MotionsState& motions, int32_t level, int32_t first_stage, SteeringState& ss,
           rt::FArray<float, 2>& Frud) {
  const PilotMotion m{&motions.SDIS,
                      &motions.SVEL,
                      &motions.body_vel_hist,
                      &motions.sdis_integral_hist,
                      motions.pose().x0ssg[static_cast<size_t>(level)],
                      motions.pose().y0ssg[static_cast<size_t>(level)],
                      level};
  const PilotModeShape shape = [&shapes](int32_t j, const std::array<float, 3>& p) {
    std::array<float, 3> s{};
    SHAPE_AT_POINT(shapes, s.data(), j, p[0], p[1], p[2]);
    return s;
  };
  // The incident-wave velocity at a rudder: the wave model's, or the run's
  // own components when it has none.
  PilotWaveVelocity wave;
  if (waves::iwave_present(run.iwave_rec))
    wave = [&inp, &run](const std::array<float, 3>& p, float t) {
      std::array<float, 3> w{};
      if (waves::iwave_calm(run.iwave_rec))
        INCVELS(0, p[0], p[1], p[2], t, run_components(inp, run), w[0], w[1], w[2]);
      else
        waves::iwave_velocity(w.data(), p.data(), t, run.iwave_rec);
      return w;
    };
  // Must come before PILOT, whose first stage derives the turning rates from the commands set
  // here.
  if (inp.MODE_PILOT == 3 && inp.IRUD > 0)
    adaptive_rudder_step(inp, run, motions, level, ss.adaptive_rudder, ss.rudder_state,
                         ss.rudder_angle);
  PILOT(pilot_settings(inp, run), rudder_table(*run.inp), m, run.time, first_stage, ss.pilot_arrays,
        ss.rudder_state, ss.rudder_angle, Frud, wave, shape);
}

void WRITE_RUDDER_OUTPUT(const input::TavikInp& inp, const RunState& run,
                         const MotionsState& motions, const SteeringState& ss,
                         const rt::FArray<float, 2>& Frud) {
  // Without a force array there are no rudder results to write.
  if (Frud.size() == 0) return;
  const float L = inp.ALENGTH;
  WRITE_RUDDER_OUTPUT(run.output_units.rudder, run.units.listing, run.time, motions.SDIS, inp.IRUD,
                      inp.DENSITY, inp.GRAV, L, ss.rudder_angle, Frud);
}

}  // namespace tavik::solve
