#pragma once
// Hand-made inputs of tavik_stru: boxes of panels in a results interface
// file "<prefix>G1.QIF" (one wave, the panels in the body's axes) and boxes
// of four-node shells in a structural model "T<n>.FEM" (model axes), each
// shell loaded on its side -1, whose corners in stored order turn their
// normal out of the box.

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "testing/test_support.hpp"

namespace tavik::stru::cases {

using V = std::array<double, 3>;

struct Quad {
  std::array<V, 4> c;  // corners; (c2 - c1) x (c3 - c2) points out of the box
  V centre() const {
    V m{0, 0, 0};
    for (const V& p : c)
      for (size_t i = 0; i < 3; ++i) m[i] += 0.25 * p[i];
    return m;
  }
  V normal() const {
    const V a{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
    const V b{c[2][0] - c[1][0], c[2][1] - c[1][1], c[2][2] - c[1][2]};
    V n{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double l = std::hypot(n[0], n[1], n[2]);
    for (double& x : n) x /= l;
    return n;
  }
  double area() const {
    const V a{c[1][0] - c[0][0], c[1][1] - c[0][1], c[1][2] - c[0][2]};
    const V b{c[3][0] - c[0][0], c[3][1] - c[0][1], c[3][2] - c[0][2]};
    return std::hypot(a[0], a[1], a[2]) * std::hypot(b[0], b[1], b[2]);
  }
};

// The rectangle O + [0, nu du] U + [0, nv dv] W cut into nu x nv quads.
inline void face(std::vector<Quad>& out, V O, V U, V W, double lu, double lw, double du,
                 double dw) {
  const int nu = static_cast<int>(std::lround(lu / du)),
            nw = static_cast<int>(std::lround(lw / dw));
  auto at = [&](double a, double b) {
    return V{O[0] + a * U[0] + b * W[0], O[1] + a * U[1] + b * W[1], O[2] + a * U[2] + b * W[2]};
  };
  for (int j = 0; j < nw; ++j)
    for (int i = 0; i < nu; ++i)
      out.push_back({{at(i * du, j * dw), at((i + 1) * du, j * dw), at((i + 1) * du, (j + 1) * dw),
                      at(i * du, (j + 1) * dw)}});
}

// The surface of the box [x0, x1] x [y0, y1] x [z0, z1] without its top,
// cut into cells of h horizontally and v vertically; without_side_y0
// leaves the face y = y0 open (a half model's centre plane).
inline std::vector<Quad> box(double x0, double x1, double y0, double y1, double z0, double z1,
                             double h, double v, bool without_side_y0 = false) {
  std::vector<Quad> q;
  const double lx = x1 - x0, ly = y1 - y0, lz = z1 - z0;
  face(q, {x0, y0, z0}, {0, 1, 0}, {1, 0, 0}, ly, lx, h, h);  // bottom, out -z
  face(q, {x0, y1, z0}, {0, 0, 1}, {1, 0, 0}, lz, lx, v, h);  // y1, out +y
  if (!without_side_y0) face(q, {x0, y0, z0}, {1, 0, 0}, {0, 0, 1}, lx, lz, h, v);  // y0, out -y
  face(q, {x1, y0, z0}, {0, 1, 0}, {0, 0, 1}, ly, lz, h, v);                        // x1, out +x
  face(q, {x0, y0, z0}, {0, 0, 1}, {0, 1, 0}, lz, ly, v, h);                        // x0, out -x
  return q;
}

// A card: the name in 8 columns, the values in 1PE16.8, four a line.
inline std::string card(const std::string& name, const std::vector<double>& values) {
  std::string out;
  for (size_t i = 0; i < values.size(); i += 4) {
    std::string line = i == 0 ? name : "";
    line.resize(8, ' ');
    for (size_t k = i; k < i + 4 && k < values.size(); ++k)
      line += rt::format("(1PE16.8)", static_cast<float>(values[k]));
    out += line + "\n";
  }
  return out;
}

// The body's placement: model = B body + o.
struct Body {
  std::array<V, 3> B{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};  // B[i][j], row i
  V o{0, 0, 0};
  V to_model(const V& p) const {
    V r{};
    for (size_t i = 0; i < 3; ++i) r[i] = B[i][0] * p[0] + B[i][1] * p[1] + B[i][2] * p[2] + o[i];
    return r;
  }
  // Rotation by a degrees about y, then the shift o.
  static Body trimmed(double a, V o) {
    const double c = std::cos(a * M_PI / 180), s = std::sin(a * M_PI / 180);
    Body b;
    b.B = {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    b.o = o;
    return b;
  }
};

struct ResultsFile {
  Body body;
  std::vector<Quad> panels;  // body axes
  int images = 1;            // pressure values per panel: 1 or 2
  int bad_panel = 0;         // a W1PANPRE card naming this panel number, when not 0
  bool with_static = false;  // a second wave of frequency 0 (a static entry)
  double speed = 0;          // forward speed [m/s]
};

// "<prefix>G1.QIF": 1 m deep-water head sea (pi) of omega 0.5 rad/s.
inline void write_results(const std::string& prefix, const ResultsFile& f) {
  std::string t = card("IDENT", {1, 1, 0, 0});
  t += card("WGLOBDEF", {4, 9.80665, 1025, 0});
  t += f.speed != 0 ? card("WBODCON", {7, 1, 1, 1, 1, 0, f.speed})
                    : card("WBODCON", {7, 1, 1, 1, 1, 0});
  std::vector<double> body = {32, 1, 6};
  body.resize(16, 0.0);
  for (size_t j = 0; j < 3; ++j) {
    for (size_t i = 0; i < 3; ++i) body.push_back(f.body.B[i][j]);
    body.push_back(0);
  }
  for (size_t i = 0; i < 3; ++i) body.push_back(f.body.o[i]);
  body.push_back(1);
  t += card("WBODY", body);
  t += card("WDRESREF", {10, 1, 1, 2, 1, 1, M_PI, 2, 1, 0.5});
  if (f.with_static) t += card("WDRESREF", {10, 2, 1, 2, 1, 1, M_PI, 2, 2, 0.0});
  const size_t n = f.panels.size();
  for (size_t p = 0; p < n; ++p) {
    const Quad& q = f.panels[p];
    const V c = q.centre(), nn = q.normal();
    std::vector<double> v = {25,   1,    double(p + 1), 1,     q.area(), double(p + 1), 1,
                             c[0], c[1], c[2],          nn[0], nn[1],    nn[2]};
    for (size_t i = 0; i < 3; ++i)
      for (size_t k = 0; k < 4; ++k) v.push_back(q.c[k][i]);
    t += card("W1PANEL", v);
  }
  t += card("W1MOTION", {16, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
  const size_t npp = n * static_cast<size_t>(f.images);
  for (size_t p = 1; p <= npp; ++p) {
    const double panel = f.bad_panel != 0 && p == npp ? f.bad_panel : double(p);
    t += card("W1PANPRE", {10, double(p), 1, 1, 1, 1, 1000.0 + p, 0, panel, 1});
  }
  if (f.with_static) {
    t += card("W1MOTION", {16, 2, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    for (size_t p = 1; p <= npp; ++p)
      t += card("W1PANPRE", {10, double(npp + p), 2, 1, 1, 1, 500.0, 0, double(p), 1});
  }
  t += card("IEND", {4, 2, 0, 0});
  tavik::testing::write_file(prefix + "G1.QIF", t);
}

// "T<n>.FEM": the shells (model axes), element numbers from 1.
inline void write_model(int n, const std::vector<Quad>& shells) {
  std::string t = card("IDENT", {1, double(n), 0, 0});
  int node = 0;
  for (const Quad& q : shells)
    for (const V& p : q.c) {
      ++node;
      t += card("GNODE", {double(node), double(node), 6, 123456});
      t += card("GCOORD", {double(node), p[0], p[1], p[2]});
    }
  for (size_t e = 1; e <= shells.size(); ++e) {
    const double b = 4.0 * double(e - 1);
    t += card("GELMNT1", {double(e), double(e), 24, 0, b + 1, b + 2, b + 3, b + 4});
    t += card("BEUSLO", {1, 3, 0, 0, double(e), 1, 0, 1, -1, 0, 0, 0});
    t += card("GELREF1", {double(e), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  }
  t += card("IEND", {0, 0, 0, 0});
  tavik::testing::write_file("T" + std::to_string(n) + ".FEM", t);
}

// "T<top>.FEM": superelement type `type` placed as it stands and mirrored
// about y = 0; `hierarchy` replaces the HIERARCH cards of the top (index 1)
// and its two occurrences (indices 2 and 3) when given.
inline void write_placed_twice(int top, int type,
                               const std::vector<std::vector<double>>& hierarchy = {}) {
  std::string t = card("IDENT", {2, double(top), 0, 0});
  t += card("HSUPSTAT", {9, double(top), 12, 0, 5, 0, 0, 0, -1, 0, 0, 0});
  t += card("HSUPSTAT", {9, double(type), 1, 6, 1, 2, 0, 1, -1, 0, 0, 0});
  for (const auto& [tr, d] : {std::pair{2.0, 1.0}, std::pair{3.0, -1.0}})
    t += card("HSUPTRAN", {18, tr, 1, 0, 0, 0, 0, d, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0});
  const std::vector<std::vector<double>> cards =
      hierarchy.empty()
          ? std::vector<std::vector<double>>{{10, 1, double(top), 1, 2, 0, 0, 2, 2, 3},
                                             {8, 2, double(type), 1, 1, 2, 1, 0},
                                             {8, 3, double(type), 2, 1, 3, 1, 0}}
          : hierarchy;
  for (const std::vector<double>& h : cards) t += card("HIERARCH", h);
  t += card("IEND", {0, 0, 0, 0});
  tavik::testing::write_file("T" + std::to_string(top) + ".FEM", t);
}

// A solver run's files in the solver's layouts, named after stem: the
// panel geometry "<stem>.pr_geo" (mesh axes), the pressure series
// "<stem>.pr", the motion series "<stem>.mot" with "_vel" and "_acc" (three
// head lines, then time, six values, the wave), the sheet-file header
// "<stem>.ssg" (the mesh shifted by dz) and the ship parameters "<stem>.par"
// (one sheet: length on line 13, beam on line 15, columns 47-58).
struct SolverRun {
  std::vector<Quad> panels;
  double dt = 0.25, last = 2.0;  // records from 0 to last [s]
  double motion_dt = 0.0;        // motion records' spacing, when not dt [s]
  double dz = 0.0;               // [m]
  double length = 6.0, beam = 6.0;
  int header_panels = -1;  // the pressure header's panel count, when not the panels'
  // Pressure of panel p (1-based) at time t, and the motion, velocity or
  // acceleration (kind 0, 1, 2) of the reference point (angles in degrees).
  std::function<double(int, double)> pressure = [](int p, double t) { return 1000.0 + p + t; };
  std::function<std::array<double, 6>(int, double)> motion = [](int, double) {
    return std::array<double, 6>{};
  };
};

inline void write_solver_run(const std::string& stem, const SolverRun& r) {
  using tavik::testing::write_file;
  const int n = static_cast<int>(r.panels.size());
  std::string geo = " " + std::to_string(n) + "\n";
  for (const Quad& q : r.panels) {
    for (const V& c : q.c) geo += rt::format("(3F14.6)", c[0], c[1], c[2]) + "\n";
    const V c = q.centre(), nn = q.normal();
    geo += rt::format("(3F14.6)", c[0], c[1], c[2]) + "\n";
    geo += rt::format("(3F14.6)", nn[0], nn[1], nn[2]) + "\n";
    geo += rt::format("(F14.6)", q.area()) + "\n";
  }
  write_file(stem + ".pr_geo", geo);
  const int steps = static_cast<int>(std::lround(r.last / r.dt)) + 1;
  std::string pr = "Panels and steps:" +
                   rt::format("(I6,I7)", r.header_panels >= 0 ? r.header_panels : n, steps) + "\n";
  for (int k = 0; k < steps; ++k) {
    const double t = k * r.dt;
    pr += rt::format("(F14.6)", t);
    for (int p = 1; p <= n; ++p) pr += rt::format("(1PE14.6)", r.pressure(p, t));
    pr += "\n";
  }
  write_file(stem + ".pr", pr);
  const double mdt = r.motion_dt > 0 ? r.motion_dt : r.dt;
  const int msteps = static_cast<int>(std::lround(r.last / mdt)) + 1;
  const char* suffix[] = {"", "_vel", "_acc"};
  for (int kind = 0; kind < 3; ++kind) {
    std::string m = "title = \"motions\"\nvariables = t x y z roll pitch yaw wav\nzone\n";
    for (int k = 0; k < msteps; ++k) {
      const double t = k * mdt;
      const std::array<double, 6> v = r.motion(kind, t);
      m += rt::format("(F14.6)", t);
      for (double x : v) m += rt::format("(1PE14.6)", x);
      m += rt::format("(1PE14.6)", 0.0) + "\n";
    }
    write_file(stem + ".mot" + suffix[kind], m);
  }
  write_file(stem + ".ssg",
             "Version 2.0\nbox\n 0 N\n 1\n 0.0 0.0 " + std::to_string(r.dz) + " 0.0 0.0 0.0\n F\n");
  std::string par;
  for (int l = 1; l <= 36; ++l) {
    std::string text = "line " + std::to_string(l);
    text.resize(46, ' ');
    if (l == 13) text += rt::format("(F12.4)", r.length);
    if (l == 15) text += rt::format("(F12.4)", r.beam);
    par += text + "\n";
  }
  write_file(stem + ".par", par);
}

// The solver input "<name>" of such a run, with further members.
inline void write_direct_solver_input(const std::string& name, const std::string& stem,
                                      const std::string& members = "") {
  tavik::testing::write_file(name,
                             "box\n&TAVIK_INP\n ALENGTH = 6.0, GRAV = 9.80665, DENSITY = 1025.0\n"
                             " ILIN = 0, MODE = 0, TSTEP = 0.1, TMAX = 10.0, IRESTYP = 4\n"
                             " FILEPR = '" +
                                 stem + ".pr', FILEMOT = '" + stem + ".mot', FILE_SSG = '" + stem +
                                 ".ssg', SHIPPAR = '" + stem + ".par'\n" + members + "\n/\n");
}

// A shell of a structural model: its corners, the load case of its BEUSLO
// card (load type 3) and the side loaded (-1 the side its corner-order
// normal points to, +1 the other).
struct Shell {
  Quad q;
  int load_case = 1;
  int side = -1;
};

// "T<n>.FEM" of the shells (model axes), element numbers from 1.
inline void write_shells(int n, const std::vector<Shell>& shells) {
  std::string t = card("IDENT", {1, double(n), 0, 0});
  int node = 0;
  for (const Shell& s : shells)
    for (const V& p : s.q.c) {
      ++node;
      t += card("GNODE", {double(node), double(node), 6, 123456});
      t += card("GCOORD", {double(node), p[0], p[1], p[2]});
    }
  for (size_t e = 1; e <= shells.size(); ++e) {
    const double b = 4.0 * double(e - 1);
    const Shell& s = shells[e - 1];
    t += card("GELMNT1", {double(e), double(e), 24, 0, b + 1, b + 2, b + 3, b + 4});
    t +=
        card("BEUSLO", {double(s.load_case), 3, 0, 0, double(e), 1, 0, 1, double(s.side), 0, 0, 0});
    t += card("GELREF1", {double(e), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  }
  t += card("IEND", {0, 0, 0, 0});
  tavik::testing::write_file("T" + std::to_string(n) + ".FEM", t);
}

// The cards of a formatted card-image file: name and values (continuation
// lines appended), the text lines of DATE and TEXT cards skipped.
using Cards = std::vector<std::pair<std::string, std::vector<double>>>;
inline Cards cards_of(const std::string& file) {
  Cards cards;
  size_t skip = 0;
  for (const std::string& l : tavik::testing::read_lines(file)) {
    if (skip > 0) {
      --skip;
      continue;
    }
    std::string name = l.substr(0, std::min<size_t>(8, l.size()));
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.empty()) cards.push_back({name, {}});
    if (cards.empty()) continue;
    for (size_t at = 8; at + 16 <= l.size(); at += 16)
      cards.back().second.push_back(std::stod(l.substr(at, 16)));
    auto& c = cards.back();
    if (!name.empty() && (c.first == "DATE" || c.first == "TEXT") && c.second.size() >= 3)
      skip = static_cast<size_t>(c.second[2]);
  }
  return cards;
}

// The run data.
inline void write_run_data(const std::string& members) {
  tavik::testing::write_file("stru.inp", "&STRU_PARAMETERS\n" + members + "\n/\n");
}

#ifdef TAVIK_STRU_EXE
// One run of tavik_stru in the working folder: its exit status.
inline int run_stru() {
  return tavik::testing::run({TAVIK_STRU_EXE});
}
#endif

// A card of a load file: its name and values.
using Card = std::pair<std::string, std::vector<double>>;

// The cards of a formatted load file (the DATE card's text lines left out).
inline std::vector<Card> formatted_cards(const std::string& file) {
  std::vector<Card> out;
  size_t text_lines = 0;
  for (const std::string& l : tavik::testing::read_lines(file)) {
    if (text_lines > 0) {
      --text_lines;
      continue;
    }
    const std::string head = l.substr(0, 8);
    if (head != std::string(8, ' ')) out.push_back({std::string(rt::trim_right(head)), {}});
    for (size_t at = 8; at + 16 <= l.size(); at += 16)
      out.back().second.push_back(std::stod(l.substr(at, 16)));
    if (out.back().first == "DATE" && out.back().second.size() == 4)
      text_lines = static_cast<size_t>(out.back().second[2]);
  }
  return out;
}

// The listing of the last run, one text (for a failure's message).
inline std::string listing_text() {
  std::string s;
  for (const std::string& l : tavik::testing::read_lines("stru.LIS")) s += l + "\n";
  return s;
}

}  // namespace tavik::stru::cases
