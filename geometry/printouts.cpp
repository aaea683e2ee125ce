#include "geometry/printouts.hpp"

#include <cmath>
#include <vector>

#include "input/motion_modes.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::geometry {
namespace {

constexpr int32_t print_unit = 6;
constexpr const char* dashes = "9X,58('-')";

[[noreturn]] void write_failed() {
  support::stop_write_failure(print_unit);
}

void check(const rt::IoStatus& st) {
  if (!st.ok()) write_failed();
}

// One formatted statement whose format is assembled piece by piece, with
// real values as its items.
class Statement {
 public:
  Statement& text(const std::string& piece) {
    if (!fmt_.empty()) fmt_ += ',';
    fmt_ += piece;
    return *this;
  }
  // A labelled value line: 18X, 'label', <edit>[, 'suffix'], /
  Statement& line(const std::string& label, const std::string& edit, float value,
                  const std::string& suffix = "") {
    text("18X,'" + label + "'," + edit + (suffix.empty() ? "" : ",'" + suffix + "'") + ",/");
    values_.push_back(value);
    return *this;
  }
  Statement& value(const std::string& edit, float v) {
    text(edit);
    values_.push_back(v);
    return *this;
  }
  void write(int32_t unit) const {
    std::vector<rt::OutItem> items;
    items.reserve(values_.size());
    for (const float& v : values_) items.push_back(rt::make_out_item(v));
    check(rt::write_formatted(unit, "(" + fmt_ + ")", items));
  }

 private:
  std::string fmt_;
  std::vector<float> values_;
};

struct Point {
  float x, y, z;
};

// The point moved into the global system with the loading condition's
// angles and the given origin.
Point to_global(Point p, float ox, float oy, float oz, const LoadingCondition& lc) {
  support::to_global_coords(p.x, p.y, p.z, ox, oy, oz, lc.HEEL, lc.TRIM, lc.ROTZ, lc.ROTATE_FIRST);
  return p;
}

float ipow(float x, int k) {
  float r = 1.0f;
  for (int i = 0; i < k; ++i) r *= x;
  return r;
}

// n rows of the matrix in (1P,100E12.3) after a list-directed heading.
template <class Entry>
void write_matrix(int32_t unit, const char* heading, int32_t n, Entry entry) {
  check(rt::write_list(unit, heading));
  std::vector<float> row(static_cast<size_t>(n));
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) row[j - 1] = entry(i, j);
    check(rt::write_fmt(unit, "(1P,100E12.3)", row));
  }
  check(rt::write_list(unit, "  "));
}

}  // namespace

void print_grid_info(int32_t unit, const std::string& name, int32_t nsheet,
                     const rt::FArray<int32_t, 1>& NP1, const rt::FArray<int32_t, 1>& NP2,
                     const rt::FArray<int32_t, 1>& NP, const rt::FArray<int32_t, 1>& KP,
                     const rt::FArray<int32_t, 1>& MP) {
  check(rt::write_fmt(unit,
                      "(9X,58('-'),/,30X,'GRID INFORMATION',/,20X,'Name    :    ',A30,/,"
                      "9X,58('-'),/,16X,'Sheet#    NP1     NP2       NP      KP      MP')",
                      name));
  for (int32_t k = 1; k <= nsheet; ++k)
    check(rt::write_fmt(unit, "(17X,I4,4X,I4,4X,I4,4X,I5,4X,I4,4X,I4)", k, NP1(k), NP2(k), NP(k),
                        KP(k), MP(k)));
  check(rt::write_fmt(unit, "(9X,58('-'),/)"));
}

void print_principal_particulars(int32_t unit, PrincipalParticulars& p, LoadingCondition& lc,
                                 float L) {
  p.overall_length *= L;
  p.waterline_length *= L;
  p.draft *= L;
  p.beam *= L;
  p.LCB *= L;
  p.TCB *= L;
  p.VCB *= L;
  lc.DX *= L;
  lc.DZ *= L;
  p.volume *= L * L * L;
  p.wetted_area *= L * L;
  if (std::fabs(p.waterline_length) > 1e15f) p.waterline_length = 0.0f;

  const Point cb{p.LCB, p.TCB, p.VCB};
  const Point from_origin = to_global(cb, lc.DX, lc.DY * L, lc.DZ, lc);
  const Point from_keel = to_global(cb, lc.DX, lc.DY * L, p.draft, lc);

  const std::string E = "E12.3E2";
  Statement s;
  s.text(dashes).text("/,28X,'PRINCIPAL PARTICULARS',/").text(dashes).text("/");
  s.line("Overall Length        (L)  :", "1P" + E, p.overall_length)
      .line("Waterline Length      (L)  :", "1P" + E, p.waterline_length)
      .line("Waterline Beam        (L)  :", E, p.beam)
      .line("Maximum Draft         (L)  :", E, p.draft)
      .line("Displacement        (L^3)  :", E, p.volume)
      .line("Wetted Surface Area (L^2)  :", E, p.wetted_area)
      .line("LCB (from origin)     (L)  :", E, from_origin.x)
      .line("TCB (from origin)     (L)  :", E, p.TCB)
      .line("VCB (from origin)     (L)  :", E, from_origin.z)
      .line("VCB (from keel)       (L)  :", E, from_keel.z);
  s.text(dashes).text("/,/");
  s.write(unit);
  check(rt::write_list(unit));
}

void print_mass_data(int32_t unit, int32_t IPRECISION, MassDataReport& d) {
  const LoadingCondition& lc = d.lc;
  const float L = d.L;
  const int32_t n = d.n;
  const rt::FArray<float, 2>& H = *d.H;
  const rt::FArray<float, 2>& AR = *d.ADD_REST;
  const rt::FArray<float, 2>& MR = *d.morison;

  float S_tot = std::max(d.xwl_max - d.xwl_min, d.xdry_max - d.xdry_min);
  if (std::fabs(S_tot) < 1e-6f) S_tot = d.overall_length;
  d.V = std::max(d.V, 1e-20f);

  const Point cb = to_global({d.LCB, d.TCB, d.VCB}, lc.DX, lc.DY, lc.DZ, lc);
  const Point cb_keel = to_global({d.LCB, d.TCB, d.VCB}, lc.DX, lc.DY, d.draft, lc);
  const Point cg = to_global({d.xg, d.yg, d.zg}, lc.DX, lc.DY, lc.DZ, lc);
  const Point cg_keel = to_global({d.xg, d.yg, d.zg}, lc.DX, lc.DY, d.draft, lc);
  const float awp = H(3, 3);
  const float lcf = std::fabs(H(3, 3)) > 1e-20f ? -H(3, 5) / H(3, 3) : 0.0f;
  const Point cf = to_global({lcf, 0.0f, 0.0f}, lc.DX, lc.DY, d.draft, lc);
  const float gm_roll = (H(4, 4) + AR(4, 4) + MR(4, 4)) / d.V - d.zg;
  const float gm_pitch = (H(5, 5) + AR(5, 5) + MR(5, 5)) / d.V - d.zg;

  const std::string E = IPRECISION == 0 ? "E12.3E2" : "E12.5E2";
  Statement h;
  h.text(dashes).text("/,22X,'PRINCIPAL HYDROSTATIC PARTICULARS',/");
  h.text("12X,'density (M/L^3)= '").value(E, d.rho).text("'  gravity (M/T^2)= '").value(E, d.g);
  h.text("/").text(dashes).text("/");
  h.line("Total Length          (L)  :", "1P" + E, S_tot * L)
      .line("Waterline Length      (L)  :", "1P" + E, (d.xwl_max - d.xwl_min) * L)
      .line("Maximum Beam (WL)     (L)  :", E, d.beam * L)
      .line("Maximum Draft         (L)  :", E, d.draft * L)
      .line("Displacement        (L^3)  :", E, (d.V + d.Vm) * L * L * L)
      .line("Wetted Surface Area (L^2)  :", E, d.S * L * L)
      .line("LCB (from origin)     (L)  :", E, cb.x * L)
      .line("TCB (from origin)     (L)  :", E, d.TCB * L)
      .line("VCB (from origin)     (L)  :", E, cb.z * L)
      .line("VCB (from keel)       (L)  :", E, cb_keel.z * L)
      .line("Waterplane Area     (L^2)  :", E, awp * L * L)
      .line("LCF (from origin)     (L)  :", E, cf.x * L);
  h.text(dashes).text("/");
  h.line("Metacentric height    (L)  :", E, gm_roll * L, " (roll) ")
      .line("                      (L)  :", E, gm_pitch * L, " (pitch)");
  h.write(unit);

  Statement m;
  m.line("Mass                  (M)  :", "1P" + E, d.rho * d.mass * L * L * L)
      .line("Mass/density        (L^3)  :", E, d.mass * L * L * L)
      .line("LCG (from origin)     (L)  :", E, cg.x * L)
      .line("TCG (from origin)     (L)  :", E, d.yg * L)
      .line("VCG (from origin)     (L)  :", E, cg.z * L)
      .line("VCG (from keel)       (L)  :", E, cg_keel.z * L)
      .line("Radii of Gyration     (L)  :", E, d.radii[0] * L, " (roll)")
      .line("   (about CG)         (L)  :", E, d.radii[1] * L, " (pitch)")
      .line("                      (L)  :", E, d.radii[2] * L, " (yaw)");
  m.text(dashes).text("/,/");
  m.write(unit);

  check(rt::write_list(unit));
  check(rt::write_fmt(unit, "(18X,'Number of motion modes     :',I4)", n));
  check(rt::write_list(unit));

  // One length more per rotation index (roll, pitch, yaw); a flexible
  // mode's amplitude is a length, like heave.
  auto power = [](int32_t i, int32_t j, int base) {
    return base + input::rotation_lengths(i) + input::rotation_lengths(j);
  };
  const rt::FArray<float, 2>& M = *d.mass_matrix;
  write_matrix(unit, "###########  Mass matrix ##############", n,
               [&](int32_t i, int32_t j) { return d.rho * M(i, j) * ipow(L, power(i, j, 3)); });
  const rt::FArray<float, 2>& A = *d.A;
  write_matrix(unit, "#########  Restoring matrix ###########", n, [&](int32_t i, int32_t j) {
    if (i > 6 || j > 6) return 0.0f;
    return d.rho * d.g * (A(i, j) + H(i, j) + AR(i, j) + MR(i, j)) * ipow(L, power(i, j, 2));
  });
}

void print_mass_data(int32_t unit, MassDataReport& d) {
  print_mass_data(unit, input::solver_input_scalars.IPRECISION, d);
}

}  // namespace tavik::geometry
