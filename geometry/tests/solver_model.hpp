#pragma once
// Test fixture of the solver's panel model: sheets given as surfaces are
// written to a sheet file, read by the sheet reader into a roomy panel model
// and, on request, turned into the solver's model by SSG2GEO.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "geometry/sheet_file.hpp"
#include "geometry/solver_panel_model.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::geometry::test {

using Surface = std::function<void(double s, double t, double& x, double& y, double& z)>;

struct Sheet {
  int n1, n2;  // panels along the first and second direction
  int KP, MP;  // sheet kind and flag as written in the file
  Surface at;  // the surface over (s, t) in [0, 1]^2, first direction s
};

inline double lin(double a, double b, double s) {
  return a + (b - a) * s;
}

// A sheet file in the current layout.
inline void write_sheet_file(const std::filesystem::path& file, int isym,
                             const std::vector<Sheet>& sheets) {
  std::ostringstream o;
  o << "Version 2.0\ngenerated hull\n  " << isym << "   'o'\n  " << sheets.size()
    << "\n  0. 0. 0. 0. 0. 0.\n F\n";
  char line[80];
  for (const Sheet& sh : sheets) {
    o << "  " << sh.n1 << "  " << sh.n2 << "   " << sh.KP << "   " << sh.MP << "\n";
    for (int j = 0; j <= sh.n2; ++j)
      for (int i = 0; i <= sh.n1; ++i) {
        double x, y, z;
        sh.at(double(i) / sh.n1, double(j) / sh.n2, x, y, z);
        std::snprintf(line, sizeof line, " %16.9E %16.9E %16.9E", x, y, z);
        o << line << "\n";
      }
  }
  o << "   0\n";
  testing::write_file(file, o.str());
}

// The sheets mirrored in y = 0, first direction reversed so that every panel
// keeps the sense of its normal relative to the body.
inline std::vector<Sheet> mirrored(const std::vector<Sheet>& sheets) {
  std::vector<Sheet> out;
  for (const Sheet& sh : sheets)
    out.push_back({sh.n1, sh.n2, sh.KP, sh.MP,
                   [f = sh.at](double s, double t, double& x, double& y, double& z) {
                     f(1 - s, t, x, y, z);
                     y = -y;
                   }});
  return out;
}

struct SolverModel {
  SheetFileModel file;
  PANEL_ARRAYS pa;
  SolverPanelCounts counts;
  WaterlineNodes waterline;
  int32_t ndof = 6;
};

// Room for every array of the solver's model, the half body's mirror and
// `extra` dry panels and nodes included; mode_sym as the sizing sets it.
inline void size_solver_model(PANEL_ARRAYS& pa, int32_t ndof, int64_t positions, int64_t nodes,
                              int32_t max_sheets, int64_t body_entries) {
  PanelModelSizes s;
  s.max_sheets = max_sheets;
  s.nodes = nodes;
  s.positions = positions;
  s.modes = ndof;
  size_panel_arrays(pa, s);
  pa.pan_nodes.allocate(4 * positions);
  pa.body_flag.allocate(positions);
  pa.mode_sym.allocate(ndof);
  for (int32_t k = 1; k <= ndof; ++k) pa.mode_sym(k) = k <= 6 ? k % 2 == 1 : true;
  pa.body_pan.allocate(body_entries);
  pa.body_slot.allocate(body_entries);
  pa.body_area.allocate(body_entries);
  pa.body_xct.allocate(3, body_entries);
  pa.body_nvec.allocate(ndof, body_entries);
  pa.dry_sheet_range.allocate(2 * max_sheets);
}

// Reads the file into a roomy model; with run_ssg2geo also builds the
// solver's model (debug.log must then be open on unit 123).
inline void read_solver_model(const std::filesystem::path& file, SolverModel& m,
                              bool run_ssg2geo = true, int64_t room = 20000, float ALENGTH = 1.0f) {
  size_solver_model(m.pa, m.ndof, room, room, 40, room);
  rt::OpenSpec open_spec;
  open_spec.file = file.string();
  open_spec.status = rt::FileStatus::Old;
  EXPECT_TRUE(rt::open_unit(20, open_spec).ok());
  read_sheet_file({ALENGTH, false}, 20, m.file, m.pa);
  EXPECT_EQ(m.file.status, 0);
  if (run_ssg2geo) SSG2GEO(m.ndof, m.file.symmetry, m.file.nsheet, m.pa, m.counts, m.waterline);
}

// Half box x in [-2, 2], y in [0, 1], z in [-1, 0]: bottom, side and bow
// face (the bow face meets the centre plane in the waterline), and a
// free-surface sheet beside it.
inline std::vector<Sheet> half_box_sheets() {
  return {
      {5, 5, 2, 1,
       [](double s, double t, double& x, double& y, double& z) {
         x = lin(-2, 2, s), y = lin(0, 1, t), z = -1;
       }},
      {5, 5, 2, 1,
       [](double s, double t, double& x, double& y, double& z) {
         x = lin(-2, 2, s), y = 1, z = lin(-1, 0, t);
       }},
      {5, 5, 2, 1,
       [](double s, double t, double& x, double& y, double& z) {
         x = 2, y = lin(1, 0, s), z = lin(-1, 0, t);
       }},
      {5, 5, 3, 0,
       [](double s, double t, double& x, double& y, double& z) {
         x = lin(-2, 2, s), y = lin(1.2, 2, t), z = 0;
       }},
  };
}

// The wetted half of a box L x B x T (x in [-L/2, L/2], y in [0, B/2], z in
// [-T, 0]): bottom, side, bow and stern, n panels each way, normals into the
// body (along d/ds x d/dt, the sheet reader's sense).
inline std::vector<Sheet> half_box_hull(double L, double B, double T, int n) {
  return {
      {n, n, 2, 1,
       [=](double s, double t, double& x, double& y, double& z) {
         x = lin(-L / 2, L / 2, s), y = lin(0, B / 2, t), z = -T;
       }},
      {n, n, 2, 1,
       [=](double s, double t, double& x, double& y, double& z) {
         x = lin(-L / 2, L / 2, s), y = B / 2, z = lin(-T, 0, t);
       }},
      {n, n, 2, 1,
       [=](double s, double t, double& x, double& y, double& z) {
         x = L / 2, y = lin(B / 2, 0, s), z = lin(-T, 0, t);
       }},
      {n, n, 2, 1,
       [=](double s, double t, double& x, double& y, double& z) {
         x = -L / 2, y = lin(0, B / 2, s), z = lin(-T, 0, t);
       }},
  };
}

}  // namespace tavik::geometry::test
