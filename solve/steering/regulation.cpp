#include "solve/steering/regulation.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <span>

#include "geometry/debug_log.hpp"
#include "input/input_files.hpp"
#include "input/journal_files.hpp"
#include "input/run_files.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/state/run_waves.hpp"
#include "solve/steering/fins.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::solve {

namespace {

constexpr float pi = 3.1415927f;
constexpr float to_rad = pi / 180.0f;

[[noreturn]] void stop_lines(int32_t listing, std::initializer_list<std::string> lines) {
  for (const std::string& l : lines) (void)rt::write_list(listing, l);
  support::error_stop();
}

// A line of a result file of the regulation systems; a failed write stops.
void checked(int32_t listing, const rt::IoStatus& st) {
  if (st.ok()) return;
  support::stop_result_failure(listing, "ERROR: Not able to write into file.", "regulation",
                               std::string_view(), st);
}

// A line on debug.log.
void logged(const rt::IoStatus& st) {
  if (!st.ok()) geometry::debug_log_write_failed();
}

bool fin_model(int32_t m) {
  return m >= 451 && m <= 453;
}
bool roll_fin_model(int32_t m) {
  return m >= 441 && m <= 443;
}

// ---- REGSIN ------------------------------------------------------------------

struct Reader {
  const RegulationInput& in;
  [[noreturn]] void fail(const std::string& what, const rt::IoStatus& st) const {
    stop_lines(in.listing,
               {"ERROR: Error detected in REGSIN:",
                "Not able to read " + what + " from the regulation file " + in.file_name + ": " +
                    (st.end_of_file() ? std::string("the file ends early") : st.message)});
  }
  std::string line(const std::string& what, size_t length) const {
    std::string record;
    const rt::IoStatus st = rt::read_text_record(in.unit, record);
    if (!st.ok()) fail(what, st);
    return rt::fixed(record, length);
  }
  template <class... A>
  void values(const std::string& what, A&&... items) const {
    const rt::IoStatus st = rt::read_list(in.unit, std::forward<A>(items)...);
    if (!st.ok()) fail(what, st);
  }
  void finite(const std::string& what, std::span<const float> v) const {
    if (!std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); }))
      stop_lines(in.listing, {"ERROR: Error detected in REGSIN:",
                              "A value of " + what + " is not a finite number."});
  }
};

void capacity_stop(int32_t listing, const std::string& name, int32_t value,
                   const std::string& limit, int32_t cap) {
  stop_lines(listing, {"ERROR: Error detected in REGSIN:", name + std::to_string(value),
                       limit + std::to_string(cap)});
}

void read_systems(const Reader& r, REGULATION_SYSTEMS& rs) {
  const int32_t P = r.in.listing;
  for (int32_t i = 1; i <= rs.NRS; ++i) {
    const std::string sys = "system " + std::to_string(i);
    r.values("MODEL, MEMBER and NRP of " + sys, rs.MODEL(i), rs.MEMBER(i), rs.NRP(i));
    if (rs.MEMBER(i) > MAXREG[1])
      capacity_stop(P, "MEMBER(MM) = ", rs.MEMBER(i), "MAXREG(2)  = ", MAXREG[1]);
    if (rs.NRP(i) > MAXREG[2])
      capacity_stop(P, "NRP(MM)   = ", rs.NRP(i), "MAXREG(3) = ", MAXREG[2]);
    if (rs.MEMBER(i) < 0 || rs.NRP(i) < 0)
      stop_lines(P, {"ERROR: Error detected in REGSIN:",
                     "MEMBER and NRP of " + sys + " must not be negative."});
    for (int32_t j = 1; j <= rs.MEMBER(i); ++j) {
      const std::string who = "member " + std::to_string(j) + " of " + sys;
      std::vector<float> par(static_cast<size_t>(rs.NRP(i)), 0.0f);
      int32_t nv = 0;
      r.values("the parameters of " + who, std::span<float>(par), nv);
      r.finite("the parameters of " + who, par);
      for (int32_t k = 1; k <= rs.NRP(i); ++k) rs.PAR(i, j, k) = par[static_cast<size_t>(k - 1)];
      if (nv <= 0) continue;
      std::vector<int32_t> numbers(static_cast<size_t>(nv), 0);
      r.values("the intermediate variables of " + who, std::span<int32_t>(numbers));
      for (int32_t v : numbers) {
        ++rs.NIVS;
        if (rs.NIVS > MAXREG[0])
          capacity_stop(P, "NIVS      = ", rs.NIVS, "MAXREG(1) = ", MAXREG[0]);
        if (v < 1 || v > 96)
          stop_lines(P, {"ERROR: Error detected in REGSIN:", "Intermediate variable " +
                                                                 std::to_string(v) + " of " + who +
                                                                 " is not one of 1 to 96."});
        rs.IVLIST(1, rs.NIVS) = rs.MODEL(i), rs.IVLIST(2, rs.NIVS) = j, rs.IVLIST(3, rs.NIVS) = v;
        rs.IVLIST(4, rs.NIVS) = i;
      }
    }
    // A foil given without its last parameters takes their defaults.
    if (rs.MODEL(i) == 711 && (rs.NRP(i) == 40 || rs.NRP(i) == 41)) {
      for (int32_t j = 1; j <= rs.MEMBER(i); ++j) {
        if (rs.NRP(i) == 40) rs.PAR(i, j, 41) = 0.0f;
        rs.PAR(i, j, 42) = 1.0f;
      }
      rs.NRP(i) = 42;
    }
  }
}

void echo_input(const REGULATION_SYSTEMS& rs, int32_t listing) {
  const int32_t u = rs.dump_unit;
  auto text = [&](const std::string& s) { checked(listing, rt::write_text_record(u, s)); };
  auto value = [&](const std::string& s, int32_t v, const char* fmt) {
    checked(listing, rt::write_fmt(u, fmt, s, v));
  };
  text("");
  text(" Waking up in Subroutine REGSIN.");
  text("");
  text("     Regulation Systems Input Data:");
  text("");
  text(" " + rs.title);
  value(" Number of Systems                    ", rs.NRS, "(A,I5)");
  text(" File-name for Intermediate Variables:   " + rs.variable_file.substr(0, 20));
  for (int32_t i = 1; i <= rs.NRS; ++i) {
    text("");
    value(" Regulation system number:       ", i, "(A,I7)");
    value("   System model number:          ", rs.MODEL(i), "(A,I7)");
    value("   Multiplicity:                 ", rs.MEMBER(i), "(A,I7)");
    value("   Number of parameters:         ", rs.NRP(i), "(A,I7)");
    for (int32_t j = 1; j <= rs.MEMBER(i); ++j) {
      value("     Parameters for Member number: ", j, "(A,I7)");
      std::vector<float> par;
      for (int32_t k = 1; k <= rs.NRP(i); ++k) par.push_back(rs.PAR(i, j, k));
      checked(listing, rt::write_list(u, std::span<const float>(par)));
    }
  }
  if (rs.NIVS > 0) {
    text("");
    checked(listing,
            rt::write_fmt(u, "(I5,A)", rs.NIVS, " intermediate variables will be listed:"));
    checked(listing, rt::write_list(u, "      Model:   Member:  Variable:"));
    for (int32_t n = 1; n <= rs.NIVS; ++n)
      checked(listing,
              rt::write_fmt(u, "(3I10)", rs.IVLIST(1, n), rs.IVLIST(2, n), rs.IVLIST(3, n)));
  }
  text(" Exit from Subroutine REGSIN.");
}

// A point of the foil model given by its x and z: over L and into the panel
// model's frame (y = 0).
void foil_point(REGULATION_SYSTEMS& rs, int32_t i, int32_t j, int32_t kx, int32_t kz, float L,
                const LoadingFrame& f) {
  float x = rs.PAR(i, j, kx) / L, y = 0.0f, z = rs.PAR(i, j, kz) / L;
  support::to_local_coords(x, y, z, f.dx, f.dy, f.dz, f.heel, f.trim, f.rotz, f.rotate_first);
  rs.PAR(i, j, kx) = x, rs.PAR(i, j, kz) = z;
}

// Every dimensional parameter to solver units: lengths over L, areas over
// L^2, times (periods, gains on a rate) times sqrt(g/L), gains on an
// acceleration times g/L, angles to radians.
void convert_parameters(const RegulationInput& in, REGULATION_SYSTEMS& rs) {
  const int32_t P = in.listing;
  const float L = in.ALENGTH, t = std::sqrt(in.GRAV / L), t2 = in.GRAV / L;
  for (int32_t i = 1; i <= rs.NRS; ++i) {
    const int32_t model = rs.MODEL(i);
    for (int32_t j = 1; j <= rs.MEMBER(i); ++j) {
      auto p = [&](int32_t k) -> float& { return rs.PAR(i, j, k); };
      // A fin of negative area would turn every lift it gives.
      const int32_t area = roll_fin_model(model) ? 2 : fin_model(model) ? 8 : 0;
      if (area != 0 && !(p(area) >= 0.0f))
        stop_lines(P, {"ERROR: Error detected in REGSIN:",
                       "The fin area (parameter " + std::to_string(area) + ") of system " +
                           std::to_string(i) + ", member " + std::to_string(j) + " is negative."});
      if (roll_fin_model(model)) {
        p(2) /= L * L;  // fin area
        p(3) /= L;      // roll lever arm
        p(5) *= to_rad, p(6) *= to_rad, p(8) *= to_rad;
        if (model != 443 && p(7) == 0.0f)
          stop_lines(P, {"ERROR: Error detected in REGSIN:",
                         "The period of the fin angle (parameter 7) of system " +
                             std::to_string(i) + " is 0."});
        p(7) *= t;
      } else if (fin_model(model)) {
        p(8) /= L * L;  // fin area; the axis points are moved by LOCATE_FIN7
        p(10) *= to_rad, p(11) *= to_rad, p(13) *= to_rad;
        p(12) *= t;
      } else if (model == 711) {
        if (MAXREG[2] < 41)
          stop_lines(P, {"ERROR: Error detected in REGSIN", "maxreg(3) < 41",
                         "maxreg(3) = " + std::to_string(MAXREG[2])});
        // Lengths over L: the foil's point and the response point (both
        // transverse positions too); the lift factors' area over L^2.
        foil_point(rs, i, j, 3, 5, L, in.frame);
        foil_point(rs, i, j, 10, 12, L, in.frame);
        p(4) /= L, p(11) /= L;
        p(2) /= L * L;
        const float n = std::sqrt(p(6) * p(6) + p(7) * p(7) + p(8) * p(8));
        if (n == 0.0f)
          stop_lines(P, {"ERROR: Error detected in REGSIN:",
                         "The direction (parameters 6 to 8) of system " + std::to_string(i) +
                             " is zero."});
        p(6) /= n, p(7) /= n, p(8) /= n;
        p(9) = std::trunc(p(9));
        p(14) *= t, p(17) *= t;
        p(15) *= t2, p(18) *= t2;
        const int32_t IETA = static_cast<int32_t>(p(9));
        if (IETA < 1 || IETA > 4)
          stop_lines(P, {"ERROR: Error detected in fins711calc: IETA = " + std::to_string(IETA)});
        p(21) *= t, p(25) *= t, p(29) *= t;
        p(22) *= t2;
        // A vertical motion measured in units of L: its gains per metre
        // become gains per L.
        if (IETA == 1) p(20) *= L, p(21) *= L, p(22) *= L;
        for (int32_t k : {24, 26, 28}) p(k) = 0.0f;
        for (int32_t k = 30; k <= 40; ++k) p(k) = 0.0f;
        p(41) *= to_rad;
      } else {
        stop_lines(P, {"ERROR: Error in REGSIN:", "member(mm) = " + std::to_string(rs.MEMBER(i)),
                       "model(mm) = " + std::to_string(model) +
                           " is not a regulation model (441 to 443, 451 to "
                           "453, 711)"});
      }
    }
  }
}

}  // namespace

void REGSIN(const RegulationInput& in, REGULATION_SYSTEMS& rs) {
  const Reader r{in};
  const int32_t P = in.listing;
  rs.title = r.line("the title", 80);
  r.values("NRS and the print level", rs.NRS, rs.print_level);
  if (rs.print_level > 0) {
    // Locked before it is opened, so that a second run on the same dump
    // stops before it touches the first one's.
    support::lock_output_stem(P, support::output_stem(in.REGOUT));
    rs.dump_unit = input::get_free_unit();
    int32_t fresh = 0;
    input::INITFIL(P, rs.dump_unit, in.REGOUT, 0, 1, 0, fresh, in.FILESTATUS);
  }
  if (rs.NRS > MAXREG[1]) capacity_stop(P, "NRS       = ", rs.NRS, "MAXREG(2) = ", MAXREG[1]);
  if (rs.NRS < 0)
    stop_lines(P, {"ERROR: Error detected in REGSIN:", "NRS       = " + std::to_string(rs.NRS)});
  rs.variable_file = r.line("the name of the intermediate-variable file", 200);
  rs.NIVS = 0;
  read_systems(r, rs);
  if (rs.print_level >= 1) echo_input(rs, P);
  convert_parameters(in, rs);
  rs.listed_values.assign(static_cast<size_t>(rs.NIVS), 0.0f);
  rs.listed_labels.assign(static_cast<size_t>(rs.NIVS), std::string());
}

// ---- LOCATE_FIN7 -----------------------------------------------------------------

namespace {

using Vec = std::array<float, 3>;

Vec cross(const Vec& a, const Vec& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
float norm(const Vec& a) {
  return std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
}

struct FinLog {
  int32_t unit = 0, listing = 6;
  void text(const std::string& s) const {
    if (unit) checked(listing, rt::write_text_record(unit, s));
  }
  void vec(const std::string& label, const Vec& v) const {
    if (unit) checked(listing, rt::write_fmt(unit, "(A,3F15.6)", label, v[0], v[1], v[2]));
  }
  void count(const std::string& label, int32_t n) const {
    if (unit) checked(listing, rt::write_fmt(unit, "(A,I10)", label, n));
  }
};

[[noreturn]] void fin_stop(int32_t listing, int32_t i, int32_t j, const std::string& why) {
  stop_lines(listing, {"ERROR: Error detected in LOCATE_FIN7:",
                       "Fin member " + std::to_string(j) + " of regulation system " +
                           std::to_string(i) + ": " + why});
}

}  // namespace

void LOCATE_FIN7(REGULATION_SYSTEMS& rs, const FinPanelGrid& g, const LoadingFrame& f, float L,
                 int32_t listing) {
  const FinLog log{rs.print_level >= 1 ? rs.dump_unit : 0, listing};
  log.text(" Enter Subroutine LOCATE_FIN");
  for (int32_t i = 1; i <= rs.NRS; ++i) {
    if (!fin_model(rs.MODEL(i))) continue;
    for (int32_t j = 1; j <= rs.MEMBER(i); ++j) {
      log.text(" Enter Subroutine Haifin.");
      Vec p1{}, p2{};
      for (int c = 0; c < 3; ++c) p1[c] = rs.PAR(i, j, 1 + c) / L, p2[c] = rs.PAR(i, j, 4 + c) / L;
      for (Vec* p : {&p1, &p2})
        support::to_local_coords((*p)[0], (*p)[1], (*p)[2], f.dx, f.dy, f.dz, f.heel, f.trim,
                                 f.rotz, f.rotate_first);
      Vec m{(p1[0] + p2[0]) / 2, (p1[1] + p2[1]) / 2, (p1[2] + p2[2]) / 2};
      const bool mirrored = m[1] < 0.0f && g.isym == 1;
      if (mirrored) m[1] = -m[1];
      Vec e{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
      const float length = norm(e);
      if (length == 0.0f) fin_stop(listing, i, j, "the two points of the fin axis coincide.");
      for (float& c : e) c /= length;
      log.vec(" First point:     ", p1);
      log.vec(" Second point:    ", p2);
      log.vec(" Middle point:    ", m);
      log.vec(" Unit vector:     ", e);
      // The nearest candidate panel of the body sheets; of two at the same
      // distance the first visited is kept.
      float best = 1e10f;
      int32_t J = 0, first = 1;
      for (int32_t s = 1; s <= g.nsheet; first += (*g.NP)(s), ++s) {
        log.count(" Sheet number, ISHEET:    ", s);
        log.count(" Sheet type, KP(ISHEET):  ", (*g.KP)(s));
        log.count(" No.of panels, NP(ISHEET):", (*g.NP)(s));
        if ((*g.KP)(s) != 2) {
          log.text("    Spline Sheet Bypassed.");
          continue;
        }
        log.text("    Search log: ");
        if (log.unit)
          checked(
              listing,
              rt::write_list(log.unit, "   Dist**2  J-panel      - X -      - Y -         - Z -"));
        for (int32_t l = first; l < first + (*g.NP)(s); ++l) {
          if ((*g.flag)(l) == 0) continue;
          const Vec c{(*g.xct)(1, l), (*g.xct)(2, l), (*g.xct)(3, l)};
          const float d = (m[0] - c[0]) * (m[0] - c[0]) + (m[1] - c[1]) * (m[1] - c[1]) +
                          (m[2] - c[2]) * (m[2] - c[2]);
          if (d >= best) continue;
          best = d, J = l;
          if (log.unit)
            checked(listing,
                    rt::write_fmt(log.unit, "(1PE12.4,0P,I6,3F13.6)", d, l, c[0], c[1], c[2]));
        }
      }
      log.text("    Last panel recommended. ");
      if (J == 0) fin_stop(listing, i, j, "no candidate hull panel lies on a body sheet.");
      const auto& T = *g.panel_axes;
      const Vec n = mirrored ? Vec{T(3, 1, J), -T(3, 2, J), T(3, 3, J)}
                             : Vec{-T(3, 1, J), -T(3, 2, J), -T(3, 3, J)};
      Vec a = cross(e, n);
      const float na = norm(a);
      // An axis within a few thousandths of a degree of the normal leaves the
      // fin's span direction undefined.
      if (na < 1e-5f)
        fin_stop(listing, i, j,
                 "the fin axis is normal to the hull at panel " + std::to_string(J) + ".");
      for (float& c : a) c /= na;
      Vec b = cross(n, a);
      const float nb = norm(b);
      for (float& c : b) c /= nb;
      rs.PAR(i, j, 19) = static_cast<float>(J);
      rs.PAR(i, j, 20) = mirrored ? 1.0f : 0.0f;
      for (int c = 0; c < 3; ++c) {
        rs.PAR(i, j, 21 + c) = b[c];
        rs.PAR(i, j, 24 + c) = n[c];
        rs.PAR(i, j, 27 + c) = a[c];
      }
      log.text("     Transformation matrix T(i,j):");
      for (int r = 0; r < 3; ++r)
        if (log.unit)
          checked(listing, rt::write_fmt(log.unit, "(5X,3F13.6)", rs.PAR(i, j, 21 + r),
                                         rs.PAR(i, j, 24 + r), rs.PAR(i, j, 27 + r)));
      log.text(" Exit from Subroutine Haifin.");
    }
    rs.NRP(i) = 29;
  }
  log.text(" Exit from Subroutine LOCATE_FIN");
}

// ---- REGS, REGS_UPDATE -----------------------------------------------------------

namespace {

constexpr float to_deg = 180.0f / 3.1415925f;

// Work values and labels of one member, 1-based.
struct Work {
  std::array<float, 97> W{};
  std::array<std::string, 97> label{};
};

// A roll-only fin: its angle by the law of the model, the lift of the flow
// at the fin and the roll moment of the lift.
float roll_fin_moment(const RegulationState& st, int32_t model, const float* p, Work& w) {
  const int32_t L = st.level;
  const float phi = (*st.sdis)(L, 4), phidot = (*st.body_vel)(L, 4);
  const float s = std::sin(6.283185f * st.time / p[7] + p[8]);
  float d = 0.0f;
  if (model == 441)
    d = p[5] + p[6] * s;
  else if (model == 442)
    d = s > 0.0f ? p[5] + p[6] : p[5] - p[6];
  else
    d = p[5] + p[6] * phi + p[7] * phidot;
  const float U = st.SPEEDX * p[4];
  const float lift = p[2] * 0.5f * p[1] * U * U * d;
  const float M = p[3] * lift;
  w.W[7] = phi * to_deg, w.W[8] = phidot * to_deg, w.W[59] = d * to_deg;
  w.W[17] = M, w.W[60] = lift;
  if (st.IT == 1) {
    w.label[7] = " Roll displacement, deg.";
    w.label[8] = " Roll velocity, deg/s.";
    w.label[17] = " Roll moment from global fin.";
    w.label[59] = " Active fin angle, deg.";
    w.label[60] = " Lift force on active fin. ";
  }
  return M;
}

// A fin on the hull: its parameters and check block on debug.log, its flow
// and lift, its force and point force.
void fin_member(const RegulationState& st, REGULATION_SYSTEMS& rs, int32_t i, int32_t j,
                int32_t model, Work& w, rt::FArray<float, 1>& Fregs) {
  const int32_t D = geometry::debug_log_unit;
  auto p = [&](int32_t k) { return rs.PAR(i, j, k); };
  if (st.IT == 1 && rs.print_level >= 1)
    logged(rt::write_fmt(D, "(A,I7)", "     Parameters for Member number: ", j));
  std::vector<float> par;
  for (int32_t k = 1; k <= rs.NRP(i); ++k) par.push_back(p(k));
  logged(rt::write_list(D, std::span<const float>(par)));
  const int32_t METCON = model - 450, J = static_cast<int32_t>(p(19)),
                Ibuddy = static_cast<int32_t>(p(20));
  const float CL = p(7), Area = p(8);
  const std::array<float, 4> BB{p(10), p(11), p(12), p(13)};
  std::array<float, 9> T{};
  for (int32_t k = 0; k < 9; ++k) T[static_cast<size_t>(k)] = p(21 + k);
  auto values = [&]() {
    logged(rt::write_fmt(D, "(A,F12.5)", " CL        ", CL));
    logged(rt::write_fmt(D, "(A,F12.5)", " Area      ", Area));
    for (int32_t k = 0; k < 4; ++k)
      logged(rt::write_fmt(D, "(A,F12.5)", " BB(" + std::to_string(k + 1) + ")     ",
                           BB[static_cast<size_t>(k)]));
  };
  logged(rt::write_list(D, " Test Print from Regs Model 453: "));
  logged(rt::write_fmt(D, "(A,I12)", " Metcon    ", METCON));
  logged(rt::write_fmt(D, "(A,I12)", " J         ", J));
  logged(rt::write_fmt(D, "(A,I12)", " Ibuddy    ", Ibuddy));
  values();
  logged(rt::write_list(D, " T-Fin(II,JJ)   II=1,3  JJ=1,3 "));
  for (int32_t r = 0; r < 3; ++r)
    logged(rt::write_list(D, T[static_cast<size_t>(r)], T[static_cast<size_t>(r + 3)],
                          T[static_cast<size_t>(r + 6)]));
  FinFlowContext c = st.fin;
  c.ndof = st.ndof, c.r = st.IT, c.listing = st.listing, c.time = st.time, c.sdis = st.sdis,
  c.vel = st.body_vel;
  std::vector<float> Ffin;
  (void)fins_flow(c, METCON, J, Ibuddy, CL, Area, BB, T, Ffin, w.W.data(), w.label.data());
  logged(rt::write_list(D, " Par. etter Fins: "));
  values();
  for (int32_t k = 1; k <= st.ndof; ++k) Fregs(k) += Ffin[static_cast<size_t>(k - 1)];
  if (c.xct && rs.foil_forces.count < rs.foil_forces.position.extent(2) &&
      rs.foil_forces.force.extent(1) >= st.ndof) {
    const int32_t n = ++rs.foil_forces.count;
    const float s = Ibuddy != 0 ? -1.0f : 1.0f;
    for (int32_t q = 1; q <= 3; ++q)
      rs.foil_forces.position(q, n) = (q == 2 ? s : 1.0f) * (*c.xct)(q, J);
    for (int32_t k = 1; k <= st.ndof; ++k)
      rs.foil_forces.force(k, n) = k <= 3 ? Ffin[static_cast<size_t>(k - 1)] : 0.0f;
  }
}

void system_lines(int32_t unit, const REGULATION_SYSTEMS& rs, int32_t i) {
  logged(rt::write_fmt(unit, "(A,I7)", " Regulation system number:       ", i));
  logged(rt::write_fmt(unit, "(A,I7)", "   System model number:          ", rs.MODEL(i)));
  logged(rt::write_fmt(unit, "(A,I7)", "   Multiplicity:                 ", rs.MEMBER(i)));
  logged(rt::write_fmt(unit, "(A,I7)", "   Number of parameters:         ", rs.NRP(i)));
}

void list_variables(const RegulationState& st, const REGULATION_SYSTEMS& rs) {
  const int32_t D = geometry::debug_log_unit, V = rs.variable_unit, P = st.listing;
  if (st.IT == 1) {
    for (int32_t u : {V, D}) {
      if (u == 0) continue;
      auto put = [&](const rt::IoStatus& s) { u == D ? logged(s) : checked(P, s); };
      put(rt::write_text_record(u, " Intermediate variables listed:"));
      put(rt::write_fmt(u, "(A,I3,A)", " First variable is Time. The other", rs.NIVS, " are:"));
      put(rt::write_text_record(u, " Model: Member: Var.no:   Variable:"));
      for (int32_t n = 1; n <= rs.NIVS; ++n)
        put(rt::write_fmt(
            u, "(3I7,2X,A)", rs.IVLIST(1, n), rs.IVLIST(2, n), rs.IVLIST(3, n),
            std::string(rt::trim_right(rs.listed_labels[static_cast<size_t>(n - 1)]))));
    }
  }
  if (V == 0) return;
  checked(P, rt::write_list(V, st.time, "  Time[\"nondim\"]"));
  for (int32_t n = 1; n <= rs.NIVS; ++n)
    checked(P, rt::write_fmt(
                   V, "(3I3,ES14.5,2X,A)", rs.IVLIST(1, n), rs.IVLIST(2, n), rs.IVLIST(3, n),
                   rs.listed_values[static_cast<size_t>(n - 1)],
                   std::string(rt::trim_right(rs.listed_labels[static_cast<size_t>(n - 1)]))));
}

}  // namespace

void REGS(const RegulationState& st, REGULATION_SYSTEMS& rs, rt::FArray<float, 1>& Fregs) {
  const int32_t D = geometry::debug_log_unit;
  for (int32_t k = 1; k <= st.ndof; ++k) Fregs(k) = 0.0f;
  rs.foil_forces.count = 0;
  if (st.IT == 1) {
    if (rs.print_level > 0) {
      logged(rt::write_text_record(D, ""));
      logged(rt::write_text_record(D, " Enters Subroutine REGS first time."));
      logged(rt::write_fmt(D, "(A,F10.3)", "    Time:                     ", st.time));
      logged(rt::write_fmt(D, "(A,I10)", "    IT is:                    ", st.IT));
      logged(rt::write_fmt(D, "(A,I10)", "    Number of Systems:        ", rs.NRS));
    }
    if (rs.NIVS > 0) rs.listed_labels.assign(static_cast<size_t>(rs.NIVS), std::string());
  }
  for (int32_t i = 1; i <= rs.NRS; ++i) {
    if (st.IT == 1 && rs.print_level >= 1) system_lines(D, rs, i);
    const int32_t model = rs.MODEL(i);
    if (!roll_fin_model(model) && !fin_model(model) && model != 711)
      support::stop_not_provided(st.listing, "REGS: the regulation model " + std::to_string(model));
    for (int32_t j = 1; j <= rs.MEMBER(i); ++j) {
      Work w;
      if (model == 711) {
        FoilContext c = st.foil;
        c.ndof = st.ndof, c.r = st.IT, c.level = st.level, c.listing = st.listing;
        c.SPEEDX = st.SPEEDX, c.time = st.time, c.sdis = st.sdis, c.vel = st.body_vel;
        std::vector<float> Ffin;
        fins711calc(c, rs.PAR, i, j, MAXREG[2], Ffin, w.W.data(), w.label.data());
        for (int32_t k = 1; k <= st.ndof; ++k) Fregs(k) += Ffin[static_cast<size_t>(k - 1)];
        // The foil's point force for the sectional loads.
        if (rs.foil_forces.count < rs.foil_forces.position.extent(2) &&
            rs.foil_forces.force.extent(1) >= st.ndof) {
          const int32_t n = ++rs.foil_forces.count;
          for (int32_t q = 1; q <= 3; ++q) rs.foil_forces.position(q, n) = rs.PAR(i, j, 2 + q);
          for (int32_t k = 1; k <= st.ndof; ++k)
            rs.foil_forces.force(k, n) = k <= 3 ? Ffin[static_cast<size_t>(k - 1)] : 0.0f;
        }
      } else if (fin_model(model)) {
        fin_member(st, rs, i, j, model, w, Fregs);
      } else {
        std::array<float, 9> p{};
        for (int32_t k = 1; k <= 8 && k <= rs.NRP(i); ++k)
          p[static_cast<size_t>(k)] = rs.PAR(i, j, k);
        Fregs(4) += roll_fin_moment(st, model, p.data(), w);
      }
      // The listed variables this member was given with take their places.
      for (int32_t n = 1; n <= rs.NIVS; ++n) {
        if (rs.IVLIST(4, n) != i || rs.IVLIST(2, n) != j) continue;
        const size_t at = static_cast<size_t>(n - 1), v = static_cast<size_t>(rs.IVLIST(3, n));
        rs.listed_values[at] = w.W[v];
        if (st.IT == 1) rs.listed_labels[at] = w.label[v];
      }
    }
  }
  if (rs.NIVS > 0) list_variables(st, rs);
  if (rs.print_level >= st.IT) logged(rt::write_text_record(D, " Exit from Subroutine REGS."));
}

void REGS_UPDATE(REGULATION_SYSTEMS& rs) {
  for (int32_t i = 1; i <= rs.NRS; ++i)
    if (rs.MODEL(i) == 711)
      for (int32_t j = 1; j <= rs.MEMBER(i); ++j) regs_shift_states(rs.PAR, i, j);
}

// ---- the program's calls ------------------------------------------------------

namespace {
float solver_length(const input::TavikInp& inp) {
  return inp.ALENGTH;
}
}  // namespace

void REGSIN(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
            REGULATION_SYSTEMS& rs) {
  const int32_t P = run.units.listing;
  RegulationInput in;
  in.listing = P;
  in.unit = run.regulation_unit;
  in.file_name = std::string(rt::trim_right(inp.FILE_REG));
  in.GRAV = inp.GRAV;
  in.ALENGTH = solver_length(inp);
  in.REGOUT = std::string(rt::trim_right(inp.REGOUT));
  in.FILESTATUS = std::string(rt::trim_right(inp.FILESTATUS));
  in.frame = loading_frame(run);
  rs = REGULATION_SYSTEMS{};
  // The outputs of the regulation systems, the dump and the file named on
  // the regulation file's third line, may not replace an input of the run.
  const std::vector<support::RunFile> inputs = input::run_input_files(inp);
  support::refuse_outputs_on_inputs(P, "REGSIN", inputs, {{"REGOUT", in.REGOUT}});
  REGSIN(in, rs);
  run.NRS = rs.NRS;
  support::refuse_outputs_on_inputs(
      P, "REGSIN", inputs, {{"FILE_REG (its intermediate-variable file)", rs.variable_file}});
  rs.foil_forces.force.allocate(run.dims.nmot, 25);
  if (rs.NIVS >= 1) {
    (void)rt::write_list(P, " Regulation Systems Output: " + rs.variable_file);
    support::lock_output_stem(P, support::output_stem(rs.variable_file));
    rs.variable_unit = input::get_free_unit();
    int32_t fresh = 0;
    // A restarted run continues the listing where the saved step left it.
    input::INITFIL(P, rs.variable_unit, rs.variable_file, inp.ISTART, 1, 1, fresh, "UNKNOWN");
    if (fresh == 1) checked(P, rt::write_text_record(rs.variable_unit, " " + rs.title));
  }
  bool fins = false;
  for (int32_t i = 1; i <= rs.NRS; ++i) fins = fins || fin_model(rs.MODEL(i));
  if (fins) {
    const FinPanelGrid grid{run.nsheet, &pa.KP,         &pa.NP,       &pa.indom,
                            &pa.xct,    &pa.panel_axes, run.dims.isym};
    LOCATE_FIN7(rs, grid, in.frame, in.ALENGTH, P);
  }
}

void REGS(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
          int32_t IT, const FinBvpFlow& flow, const ModeShapes& shapes, const MotionsState& motions,
          REGULATION_SYSTEMS& rs, rt::FArray<float, 1>& Fregs) {
  RegulationState st;
  st.ndof = run.dims.nmot;
  st.IT = IT;
  st.level = IT + 2;
  st.time = run.time;
  st.SPEEDX = inp.SPEEDX;
  st.sdis = &motions.SDIS;
  st.body_vel = &motions.body_vel_hist;
  st.listing = run.units.listing;
  FoilContext& f = st.foil;
  f.acc = &motions.body_acc_hist;
  f.shapes = &shapes;
  f.TSTEP = inp.TSTEP;
  f.ILIN = inp.ILIN;
  const BodyPose pose = motions.pose();
  f.x0 = pose.x0ssg[static_cast<size_t>(IT + 1)];
  f.y0 = pose.y0ssg[static_cast<size_t>(IT + 1)];
  f.R = f.C = f.D = pose.EUL;
  f.wave = &run.iwave_rec;
  f.components = run_components(inp, run);
  FinFlowContext& g = st.fin;
  g.isym = run.dims.isym;
  g.shapes = &shapes;
  g.SEA_DEPTH = input::solver_input_scalars.SEA_DEPTH;
  g.bx = flow.bx, g.by = flow.by, g.bz = flow.bz;
  g.sa = flow.sa, g.sb = flow.sb;
  g.xct = &pa.xct;
  g.local_vel = flow.local_vel, g.local_disp = flow.local_disp;
  g.memory_s = flow.memory_s;
  g.memory_a = run.dims.isym == 1 ? flow.memory_a : nullptr;
  // Surge, heave and pitch are symmetric about the centre plane, sway, roll
  // and yaw antisymmetric; the flexible modes are taken as symmetric.
  g.mode_symmetry.assign(static_cast<size_t>(std::max(st.ndof, 6)), 1);
  for (size_t k : {1u, 3u, 5u}) g.mode_symmetry[k] = 2;
  g.R = pose.EUL;
  g.wave = &run.iwave_rec;
  g.components = f.components;
  REGS(st, rs, Fregs);
}

void REGS_UPDATE(const input::TavikInp&, const RunState&, REGULATION_SYSTEMS& rs) {
  REGS_UPDATE(rs);
}

}  // namespace tavik::solve
