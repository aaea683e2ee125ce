// Whole runs of tavik_solve with load cuts: the box barge held fixed in calm
// water, read back from the group-1 sectional-load files alone (compact
// layout, a record a step from step 1), and in a head sea the waterline
// share of its loads against the step's waterline record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace fs = std::filesystem;
using ::tavik::testing::last_line;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

// The steps of a compact load file: the time and six loads per cut.
std::vector<std::vector<double>> steps(const std::string& file) {
  const auto lines = read_lines(file);
  std::vector<std::vector<double>> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::istringstream s(lines[i]);
    std::vector<double> v;
    double x;
    while (s >> x) v.push_back(x);
    out.push_back(v);
  }
  return out;
}

// Box barge L = 100 m, B = 20 m, T = 10 m at rest in calm water. Cut 1 holds
// the whole hull, cut 2 the part forward of midship, both taken at the
// midship point on the waterline (input coordinates (50, 0, 10)). The
// boxes are the run input's: a mass file's group would give its own boxes
// (or the default ones) in their place.
TEST(SectionalLoadsRun, BoxBargeInCalmWaterCarriesItsHydrostaticLoads) {
  TempWorkdir wd("solve_loads");
  mesh_example("box_barge");
  write_input("box_barge", "loads",
              "  NLOAD1 = 2\n"
              "  XLOAD1 = 50.0, 0.0, 10.0, 50.0, 0.0, 10.0\n"
              "  BOXLOAD1 = -1.0E4, 1.0E4, -1.0E4, 1.0E4, -1.0E4, 1.0E4,\n"
              "             50.0, 1.0E4, -1.0E4, 1.0E4, -1.0E4, 1.0E4\n"
              "  FILLD = 'bb'\n"
              "  IFORM = 1\n"
              "  ILOUT(17) = 1\n"
              "  LOUTGLO = F\n"
              "  FILE_MASS = '0'");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=loads"}), 0) << last_line("loads.LIS");
  EXPECT_EQ(last_line("loads.LIS"), " FINISHED: SUCCESS");
  const double rho = 1025, g = 9.80665, L = 100, B = 20, T = 10, V = L * B * T;
  const double F = rho * g * V;
  const auto hstat = steps("bb_x_hstat.ld"), fpress = steps("bb_x_fpress.ld");
  ASSERT_EQ(hstat.size(), 10u);  // TMAX / TSTEP steps, each one record
  ASSERT_EQ(fpress.size(), 10u);
  for (size_t k = 0; k < hstat.size(); ++k) {
    SCOPED_TRACE(k + 1);
    ASSERT_EQ(hstat[k].size(), 13u);
    EXPECT_NEAR(hstat[k][0], 0.1 * (k + 1), 1e-6);  // F14.6
    // The meshed panels (single-precision corners, collocation at the
    // corner mean) hold the box's volume to 2e-4; the pressure sums over
    // ~900 points add a few float epsilons.
    EXPECT_NEAR(std::abs(hstat[k][3]), F, 5e-4 * F);
    EXPECT_NEAR(std::abs(hstat[k][9]), F / 2, 5e-4 * F / 2);
    EXPECT_NEAR(std::abs(hstat[k][7]), rho * g * B * T * T / 2, 5e-4 * F);
    // The bow face's z^2 moment under the midpoint rule errs by at most
    // rho g B T h^2/12 (h <= 2 m, five panels over the draft): 3e-4 of M2.
    const double M2 = rho * g * B * T * (L * L / 8 - T * T / 3);
    EXPECT_NEAR(std::abs(hstat[k][11]), M2, 5e-4 * M2);
    // At rest in calm water the panels' total pressure is the hydrostatic one.
    for (size_t v = 1; v < 13; ++v)
      EXPECT_NEAR(fpress[k][v], hstat[k][v], 1e-6 * F * ((v - 1) % 6 >= 3 ? L : 1)) << v;
  }
  // No dynamic load on a fixed hull in calm water.
  for (const char* file :
       {"bb_x_local_flow_added_mass.ld", "bb_x_local_flow_damping.ld",
        "bb_x_local_flow_stiffness.ld", "bb_x_memory_flow.ld", "bb_x_froudek.ld"}) {
    for (const auto& s : steps(file))
      for (size_t v = 1; v < s.size(); ++v) EXPECT_EQ(s[v], 0.0) << file;
  }
}

// The records of a compact load file: the time, then six loads per cut
// (twelve values a line, a continuation line starting with 14 blanks).
std::vector<std::vector<double>> records(const std::string& file) {
  const auto lines = read_lines(file);
  std::vector<std::vector<double>> out;
  for (size_t i = 1; i < lines.size(); ++i) {
    const bool continued = lines[i].find_first_not_of(' ') >= 14;
    if (!continued || out.empty()) out.emplace_back();
    std::istringstream s(lines[i]);
    double x;
    while (s >> x) out.back().push_back(x);
  }
  return out;
}

// The box barge at rest in calm water (L = 100 m, B = 20 m, T = 10 m; input
// axes from the aft end, the centre plane and the keel, z up), whose
// hydrostatic cut loads have closed forms. With p = rho g (T - z) on the
// wetted hull, each load component is minus the load the water applies to
// the part inside the cut's box, its moments taken about the cut point:
// - x-cut at (xc, 0, T), part x > xc of length l = L - xc: the bottom carries
//   rho g T B l upwards, the bow face rho g B T^2/2 aft, so F1 = rho g B T^2/2
//   and F3 = -rho g B T l; the bottom's lift at the lever x - xc and the bow
//   face's push at the lever z - T give M2 = rho g B T (l^2/2 - T^2/3), that
//   is rho g B T (L^2/8 - T^2/3) at midship.
// - x-cut aft of the stern, at xc = -1 m: the whole hull, F1 = 0 (the end
//   faces cancel), F3 = -rho g V, M2 = rho g B T L (L/2 - xc) (the end faces'
//   moments cancel).
// - y-cut at (L/2, 0, 0), part y > 0: the side wall carries rho g L T^2/2
//   outwards, so F2 = rho g L T^2/2 and F3 = -rho g V/2; the bottom's lift
//   at the lever y and the side's push at the lever z give
//   M1 = -rho g L T (B^2/8 + T^2/6).
// - z-cut at (L/2, 0, 6 m), part z > 6 m: walls only, whose pressures cancel
//   in every component.
// The boxes are the defaults (the part beyond the cut along the group's
// axis) or the same boxes given by the user with open sides of 1e30 m; with
// LOUTGLO = T the mass file carries them. Every case gives the same loads.
TEST(SectionalLoadsRun, BoxBargeHydrostaticCutLoadsMatchClosedForms) {
  const double rho = 1025, g = 9.80665, L = 100, B = 20, T = 10, V = L * B * T;
  const double F = rho * g * V;
  // The meshed panels hold the box's volume to 2e-4: vertical forces to
  // 5e-4 of rho g V, moments to 5e-4 of their largest term. A wall's force
  // comes from a linear pressure, which the midpoint rule integrates
  // exactly: horizontal forces to 5e-4 of rho g B T^2. A wall's z^2 moment
  // under the midpoint rule errs by rho g (width) T h^2/12 (h = 2 m, five
  // panels over the draft). Each tolerance is below 1 % of its load.
  const double h = 2, end_face = rho * g * B * T * h * h / 12, side = rho * g * L * T * h * h / 12;
  const double dH = 5e-4 * rho * g * B * T * T;
  struct Cut {
    const char* file;
    int cut;  // 1-based, within its group
    double F1, F2, F3, M1, M2;
    double dM;  // tolerance of the moments
  };
  auto xcut = [&](int cut, double xc) {
    const double l = L - xc, M2 = rho * g * B * T * (l * l / 2 - T * T / 3);
    return Cut{"bb_x_hstat.ld",
               cut,
               rho * g * B * T * T / 2,
               0,
               -rho * g * B * T * l,
               0,
               M2,
               end_face + 5e-4 * rho * g * B * T * l * l / 2};
  };
  const double M2_hull = rho * g * B * T * L * (L / 2 + 1),
               M1_side = rho * g * L * T * (B * B / 8 + T * T / 6);
  const std::vector<Cut> truth = {xcut(1, 50.0), xcut(2, 75.0),
                                  Cut{"bb_x_hstat.ld", 3, 0, 0, -F, 0, M2_hull, 5e-4 * M2_hull},
                                  Cut{"bb_y_hstat.ld", 1, 0, rho * g * L * T * T / 2, -F / 2,
                                      -M1_side, 0, side + 5e-4 * rho * g * L * T * B * B / 8},
                                  Cut{"bb_z_hstat.ld", 1, 0, 0, 0, 0, 0, 5e-4 * F * 1.0}};
  const std::string cuts =
      "  NLOAD1 = 3\n"
      "  XLOAD1 = 50.0, 0.0, 10.0, 75.0, 0.0, 10.0, -1.0, 0.0, 10.0\n"
      "  NLOAD2 = 1\n"
      "  XLOAD2 = 50.0, 0.0, 0.0\n"
      "  NLOAD3 = 1\n"
      "  XLOAD3 = 50.0, 0.0, 6.0\n";
  const std::string user_boxes =
      "  BOXLOAD1 = 50.0, 1.0E30, -1.0E30, 1.0E30, -1.0E30, 1.0E30,\n"
      "             75.0, 1.0E30, -1.0E30, 1.0E30, -1.0E30, 1.0E30,\n"
      "             -1.0, 1.0E30, -1.0E30, 1.0E30, -1.0E30, 1.0E30\n"
      "  BOXLOAD2 = -1.0E30, 1.0E30, 0.0, 1.0E30, -1.0E30, 1.0E30\n"
      "  BOXLOAD3 = -1.0E30, 1.0E30, -1.0E30, 1.0E30, 6.0, 1.0E30\n";
  for (const bool loutglo : {false, true})
    for (const bool user : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << "LOUTGLO = " << loutglo << (user ? ", user boxes" : ", default boxes"));
      TempWorkdir wd("solve_loads_closed_forms");
      mesh_example("box_barge");
      std::string members = cuts + "  FILLD = 'bb'\n  IFORM = 1\n  ILOUT(17) = 1\n  TMAX = 0.3\n";
      if (loutglo) {
        // The example's mass file, with the boxes in its group.
        std::string mass = read_all(fs::path(TAVIK_EXAMPLES) / "box_barge" / "box_barge.mass");
        if (user) mass.insert(mass.rfind('/'), user_boxes);
        write_file("box_barge.mass", mass);
      } else {
        members += "  LOUTGLO = F\n  FILE_MASS = '0'\n" + (user ? user_boxes : std::string());
      }
      write_input("box_barge", "loads", members);
      ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=loads"}), 0) << last_line("loads.LIS");
      for (const Cut& c : truth) {
        SCOPED_TRACE(::testing::Message() << c.file << " cut " << c.cut);
        const auto steps = records(c.file);
        ASSERT_EQ(steps.size(), 3u);
        for (const auto& s : steps) {
          ASSERT_EQ(s.size(), 1 + 6 * (c.file[3] == 'x' ? 3u : 1u));
          const double* v = s.data() + 1 + 6 * (c.cut - 1);
          EXPECT_NEAR(v[0], c.F1, dH);
          EXPECT_NEAR(v[1], c.F2, dH);
          EXPECT_NEAR(v[2], c.F3, 5e-4 * F);
          EXPECT_NEAR(v[3], c.M1, c.dM);
          EXPECT_NEAR(v[4], c.M2, c.dM);
          EXPECT_NEAR(v[5], 0.0, c.dM);
        }
      }
    }
}

// The box barge at rest with its mass spread evenly along its length, as
// its buoyancy is (mass rho V, the forward half of the mass at x = 75 m): at
// the midship cut (50, 0, T) the gravity component is the forward half's
// weight, F3 = rho g V/2, with M2 = -(rho g V/2) (L/4) about the cut point,
// so the total holds no shear force (F3 = 0) and the pressure's bending
// moment loses all but the bow face's push, M2 = -rho g B T^3/3, beside the
// axial F1 = rho g B T^2/2. With LOUTGLO = F the mass comes from 40 point
// masses along the centre plane (the cut's mass sums over the points in its
// box); with LOUTGLO = T from the mass file's section matrix of the cut,
// the forward half's about the origin of the input axes.
TEST(SectionalLoadsRun, UniformBargeAtRestCarriesNoShearAtMidship) {
  const double rho = 1025, g = 9.80665, L = 100, B = 20, T = 10, V = L * B * T;
  const double F = rho * g * V, m = rho * V;
  // Rows of the rigid mass matrix about the origin of a mass m at (x, 0, z)
  // with radii of gyration (7, L/sqrt(12) of its length, the same) m.
  auto mass_rows = [](double m, double x, double z, double length) {
    const double r2 = length * length / 12;
    const double M[6][6] = {{m, 0, 0, 0, m * z, 0},
                            {0, m, 0, -m * z, 0, m * x},
                            {0, 0, m, 0, -m * x, 0},
                            {0, -m * z, 0, m * (49 + z * z), 0, -m * x * z},
                            {m * z, 0, -m * x, 0, m * (r2 + x * x + z * z), 0},
                            {0, m * x, 0, -m * x * z, 0, m * (r2 + x * x)}};
    std::ostringstream o;
    o.precision(9);
    for (const auto& row : M)
      for (double v : row) o << v << ", ";
    return o.str();
  };
  for (const bool loutglo : {false, true}) {
    SCOPED_TRACE(::testing::Message() << "LOUTGLO = " << loutglo);
    TempWorkdir wd("solve_loads_uniform");
    mesh_example("box_barge");
    std::string members =
        "  NLOAD1 = 1\n  XLOAD1 = 50.0, 0.0, 10.0\n  FILLD = 'bb'\n  IFORM = 1\n  ILOUT(2) = 1\n  "
        "TMAX = 0.3\n";
    if (loutglo) {
      std::string mass = read_all(fs::path(TAVIK_EXAMPLES) / "box_barge" / "box_barge.mass");
      mass.insert(mass.rfind('/'), "  SECMAT = " + mass_rows(m / 2, 75, 5, L / 2) + "\n");
      write_file("box_barge.mass", mass);
    } else {
      std::ostringstream points;
      points << "barge\n40\n1 1 1 1\n";
      for (int k = 0; k < 40; ++k) points << m / 40 << " " << 1.25 + 2.5 * k << " 0 5\n";
      write_file("barge.pts", points.str());
      members += "  LOUTGLO = F\n  FILE_MASS = 'barge.pts'\n";
    }
    write_input("box_barge", "loads", members);
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=loads"}), 0) << last_line("loads.LIS");
    const auto gravity = records("bb_x_gravity.ld"), total = records("bb_x_total.ld");
    ASSERT_EQ(gravity.size(), 3u);
    ASSERT_EQ(total.size(), 3u);
    // The weight sums 40 masses (or one matrix) in single precision: 1e-6.
    // The pressure's share as in the closed-form test: 5e-4 of rho g V for
    // F3, of rho g B T^2 for F1; the moment's pressure part errs by the bow
    // face's midpoint rule rho g B T h^2/12 (h = 2 m) and 5e-4 of the
    // bottom's rho g B T (L/2)^2/2: 3 % of the residual moment, 0.08 % of
    // the pressure's.
    const double dM = rho * g * B * T * 4 / 12 + 5e-4 * rho * g * B * T * L * L / 8;
    for (size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE(k + 1);
      ASSERT_EQ(gravity[k].size(), 7u);
      EXPECT_NEAR(gravity[k][3], F / 2, 1e-6 * F);               // 1PE14.6 of float sums
      EXPECT_NEAR(gravity[k][5], -F / 2 * L / 4, 1e-6 * F * L);  // 1PE14.6 of float sums
      for (int l : {1, 2, 4, 6})
        EXPECT_NEAR(gravity[k][static_cast<size_t>(l)], 0.0, 1e-6 * F * L)
            << l;  // 1PE14.6 of float sums
      EXPECT_NEAR(total[k][1], rho * g * B * T * T / 2,
                  5e-4 * rho * g * B * T * T);  // the panels' fit of the section, as above
      EXPECT_NEAR(total[k][3], 0.0, 5e-4 * F);
      EXPECT_NEAR(total[k][5], -rho * g * B * T * T * T / 3, dM);
    }
  }
}

// The blocks of a waterline stream (FILE_WLDAT), dimensional: per segment
// its point, length and normal from the header, and per step the time and
// the six elevations of each segment (the fifth the relative elevation).
struct WaterlineStream {
  struct Segment {
    float mid[3], length, normal[3];
  };
  std::vector<Segment> segments;
  std::vector<std::vector<float>> steps;  // time, then 6 values per segment
};

WaterlineStream waterline_stream(const std::string& file) {
  const std::string b = read_all(file);
  size_t at = 0;
  auto next = [&](auto& v) {
    EXPECT_LE(at + 4, b.size()) << file;
    if (at + 4 <= b.size()) std::memcpy(&v, b.data() + at, 4);
    at += 4;
  };
  WaterlineStream w;
  float pi = 0;
  int32_t one = 0, ilin = 0, nseg = 0;
  next(pi), next(one), next(ilin), next(nseg);
  w.segments.resize(static_cast<size_t>(std::max(nseg, 0)));
  for (auto& s : w.segments) {
    for (float& x : s.mid) next(x);
    next(s.length);
    for (float& x : s.normal) next(x);
  }
  while (at < b.size()) {
    std::vector<float> step(1 + 6 * w.segments.size());
    for (float& x : step) next(x);
    w.steps.push_back(step);
  }
  return w;
}

// The box barge held fixed in a head sea (8 s, 1 m amplitude), with one cut
// whose box holds the whole hull and the calm-water waterline file given,
// so that its loads take the waterline share of the linear run (the
// waterline stream keeps the segments). The share of a step is minus the
// waterline force of that step's segments, -sum rho g eta^2 l n / (2
// sqrt(1 - nz^2)) with eta the relative elevation the stream records for
// the step. Written every step and every fifth step, the loads take the
// elevations of the step they are written for: the share matches the
// step's own stream record, and the loads of the common steps are the
// same. (Taken before the step's waterline update, the share of step n
// would be that of the previous output step, 1 and 5 steps old: the
// head sea moves it by some 6 % a step.)
TEST(SectionalLoadsRun, WaterlineShareIsThatOfTheStepWhateverTheOutputInterval) {
  TempWorkdir wd("solve_loads_waterline");
  mesh_example("box_barge");
  write_file("calm.wl", "1\n50.0 0.0 0.0 0.0 0.0\n");
  const double rho = 1025, g = 9.80665;
  std::vector<std::vector<double>> wline[2], total[2];
  for (const int every : {1, 5}) {
    SCOPED_TRACE(every);
    const std::string n = "every" + std::to_string(every);
    write_input("box_barge", n,
                "  IWAVE_MODEL = 3\n  NOMEGA = 1\n  PERIOD = 8.0\n  BETA = 180.0\n"
                "  AMPLTD = 1.0\n  PHASE = 0.0\n  LOUTGLO = F\n  FILE_MASS = '0'\n"
                "  NLOAD1 = 1\n  XLOAD1 = 50.0, 0.0, 10.0\n"
                "  BOXLOAD1 = -1.0E4, 1.0E4, -1.0E4, 1.0E4, -1.0E4, 1.0E4\n"
                "  IFORM = 1\n  ILOUT(39) = 1\n  FILE_WLDAT0 = 'calm.wl'\n"
                "  FILLD = '" +
                    n + "'\n  FILE_WLDAT = '" + n + ".wl'\n  SHIPPAR = '" + n +
                    ".par'\n  NSTEP_OUTPUT = " + std::to_string(every));
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + n}), 0) << last_line(n + ".LIS");
    const size_t k = every == 1 ? 0 : 1;
    wline[k] = records(n + "_x_wline.ld");
    total[k] = records(n + "_x_total.ld");
    const WaterlineStream w = waterline_stream(n + ".wl");
    ASSERT_EQ(wline[k].size(), 10u / every);
    // The stream has the record of the start state besides the steps'.
    ASSERT_EQ(w.steps.size(), wline[k].size() + 1);
    for (size_t i = 0; i < wline[k].size(); ++i) {
      SCOPED_TRACE(wline[k][i][0]);
      const std::vector<float>& e = w.steps[i + 1];
      EXPECT_FLOAT_EQ(e[0], static_cast<float>(wline[k][i][0]));
      double F[3] = {0, 0, 0}, size = 0;
      for (size_t s = 0; s < w.segments.size(); ++s) {
        const auto& seg = w.segments[s];
        const double eta = e[1 + 6 * s + 4];
        const double f = 0.5 * rho * g * eta * eta * seg.length /
                         std::sqrt(1.0 - double{seg.normal[2]} * seg.normal[2]);
        for (int c = 0; c < 3; ++c) F[c] -= f * seg.normal[c];
        size += f;
      }
      ASSERT_GT(size, 1e4);  // N: the share is no rounding residue
      // Float sums of the segments' terms, against the recorded elevations
      // (7 significant digits): 1e-5 of the sum of the terms' sizes.
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(wline[k][i][1 + c], F[c], 1e-5 * size) << "force component " << c + 1;
    }
  }
  // Steps 5 and 10 of the two runs, record by record.
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(wline[1][i], wline[0][5 * i + 4]);
    EXPECT_EQ(total[1][i], total[0][5 * i + 4]);
  }
}

}  // namespace
}  // namespace tavik::solve
