// The Morison model in a panel run: two vertical cylinders and a pressure
// area beside the box barge, held fixed in a regular deep-water Airy wave.
// Per step the element sums of "<FILEPR>Morison" follow Morison's equation
// integrated in closed form up to the incident-wave surface (Morison et al.
// 1950: u = A w e^{kz} cos psi, du/dt = A w^2 e^{kz} sin psi, eta = A cos psi,
// psi = k x - w t), and the total surge force of "_Morison.frc" is their sum.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "solve/morison/tests/morison_cards.hpp"
#include "solve/output/tests/vtf_file_walk.hpp"
#include "solve/tests/morison_closed_form.hpp"
#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

using morison_cards::FeBeam;
using morison_cards::FeNode;
using testing::read_all;
using testing::read_lines;
using testing::run;
using testing::TempWorkdir;

constexpr double rho = 1025.0, g = 9.80665, T = 8.0, A = 1.0, CD = 1.0, CA = 1.0;
const double w = 2 * M_PI / T, k = w * w / g;
struct Cylinder {
  double x, y, D;
  int nsub;
};
// Keulegan-Carpenter numbers 2 pi A / D of 5 and 30; both from 30 m deep
// through the surface to 5 m above it.
const Cylinder cylinders[] = {{0.0, 40.0, 2 * M_PI* A / 5, 28},
                              {-30.0, -40.0, 2 * M_PI* A / 30, 35}};
constexpr double z_bottom = -30.0, z_top = 5.0;
// The model is given in the hull's input axes, whose origin lies at (-50, 0,
// -10) m of the body axes (the sheet file's loading condition).
constexpr double dx_in = 50.0, dz_in = 10.0;

const morison_closed_form::AiryWave sea{rho, g, T, A};
morison_closed_form::VerticalCylinder member(const Cylinder& c) {
  return {c.x, c.D, z_bottom, z_top, CD, CA};
}
double closed_form_fx(const Cylinder& c, double t) {
  return morison_closed_form::inline_force(sea, member(c), t);
}

std::string morison_input() {
  std::ostringstream s;
  s << "  MOR_TOPSEL = 1\n  MOR_PATH = 'mor'\n  M2D_NSECT = 2\n";
  for (int i = 1; i <= 2; ++i) {
    const Cylinder& c = cylinders[i - 1];
    s << "  M2D_SREF(" << i << ") = " << i << "\n  M2D_NSUB(" << i << ") = " << c.nsub
      << "\n  M2D_DIAM(" << i << ") = " << c.D << "\n  M2D_CD_KSI(" << i << ") = 1.0\n  M2D_CD_ETA("
      << i << ") = 1.0\n  M2D_CA_KSI(" << i << ") = 1.0\n  M2D_CA_ETA(" << i << ") = 1.0\n";
  }
  s << "  PAE_NELEM = 1\n  PAE_NODE_NO(1) = 5\n  PAE_X(1) = " << cylinders[0].x + dx_in
    << "\n  PAE_Y(1) = " << cylinders[0].y << "\n  PAE_Z(1) = " << -7.0 + dz_in
    << "\n  PAE_DIAM(1) = 2.0\n";
  s << "  IWAVE_MODEL = 3\n  SEA_DEPTH = -1.0\n  NOMEGA = 1\n  PERIOD = 8.0\n  BETA = 0.0\n  "
       "AMPLTD = 1.0\n"
       "  PHASE = 0.0\n  FILEPR = 'bb'\n  DETFRC = 'bb'\n  IFOUT(33) = 1\n  TSTEP = 0.2\n  TMAX = "
       "8.0\n";
  // The surface crossing is found within MORISONABSTOL ALENGTH: 1 mm here
  // (the default, 0.1 m at ALENGTH = 100 m, moves the drag-dominated
  // cylinder's force by about 1 %).
  s << "  MORISONABSTOL = 1.0E-5\n";
  // One load cut around the first cylinder alone (hull input axes; no mass
  // file, whose group would give its own boxes), its Morison component in a
  // compact load file.
  s << "  LOUTGLO = F\n  FILE_MASS = '0'\n  NLOAD1 = 1\n  XLOAD1 = 50.0, 40.0, 10.0\n  BOXLOAD1 = "
       "-1.0E4, 1.0E4, 30.0, 50.0, -1.0E4, 1.0E4\n"
       "  FILLD = 'bb'\n  IFORM = 1\n  ILOUT(33) = 1\n";
  return s.str();
}

void write_model() {
  std::vector<FeNode> nodes;
  for (const Cylinder& c : cylinders)
    for (double z : {z_bottom, z_top})
      nodes.push_back({int(nodes.size()) + 1, c.x + dx_in, c.y, z + dz_in});
  nodes.push_back({5, cylinders[0].x + dx_in, cylinders[0].y, -8.0 + dz_in});
  testing::write_file("morT1.FEM", morison_cards::beam_model(nodes, {{1, 2, 1, 1}, {3, 4, 2, 1}}));
}

std::vector<std::vector<double>> numbers(const std::string& file) {
  std::vector<std::vector<double>> rows;
  for (const std::string& line : read_lines(file)) {
    std::istringstream in(line);
    std::vector<double> v;
    double x = 0;
    while (in >> x) v.push_back(x);
    if (in.fail() && !in.eof()) continue;  // a heading
    if (!v.empty()) rows.push_back(v);
  }
  return rows;
}

TEST(MorisonRuns, CylindersBesideTheFixedBargeFollowTheClosedFormInBothFiles) {
  TempWorkdir wd("solve_morison");
  mesh_example("box_barge");
  write_model();
  write_input("box_barge", "mor", morison_input());
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=mor"}), 0) << testing::last_line("mor.LIS");
  const std::string listing = read_all("mor.LIS");
  EXPECT_NE(listing.find("The initial displacement from Morison model is"), std::string::npos);
  // The geometry file: element lengths in metres.
  const auto geo = numbers("bb_geoMorison");
  const int ne = cylinders[0].nsub + cylinders[1].nsub;
  ASSERT_EQ(geo.size(), size_t(1 + ne + 1));
  EXPECT_EQ(geo[0][0], ne);
  EXPECT_NEAR(geo[1][3], (z_top - z_bottom) / cylinders[0].nsub,
              1e-4);  // the file's digits of the element length
  // After the heading, the result blocks: time, ne element records, one
  // pressure-area record.
  EXPECT_EQ(read_lines("bbMorison")[0].substr(0, 54),
            "2D Morison Elements, Pressure Area Elements and steps:");
  const auto rows = numbers("bbMorison");
  const size_t block = size_t(1 + ne + 1);
  ASSERT_GE(rows.size(), 10 * block);
  ASSERT_EQ(rows.size() % block, 0u);
  int steps = 0;
  std::vector<std::pair<double, double>> total;  // time, sum of the closed forms
  std::vector<double> cut_fx;                    // minus the first cylinder's element sum
  for (size_t b = 0; b + block <= rows.size(); b += block) {
    const double t = rows[b][0];
    SCOPED_TRACE(::testing::Message() << "t = " << t << " s");
    size_t r = b + 1;
    double sum = 0;
    double first_fx = 0;
    for (const Cylinder& c : cylinders) {
      double fx = 0;
      for (int e = 0; e < c.nsub; ++e, ++r) fx += rows[r][0];
      if (&c == &cylinders[0]) first_fx = fx;
      const double exact = closed_form_fx(c, t);
      const double scale = morison_closed_form::force_scale(sea, member(c));
      EXPECT_NEAR(fx, exact, 0.005 * scale) << "cylinder D = " << c.D;
      sum += exact;
    }
    // The pressure area 8 m deep, pointing up: rho g (d + A e^{kz} cos psi) pi D^2 / 4.
    const double p =
        rho * g * (8.0 + A * std::exp(-8.0 * k) * std::cos(k * cylinders[0].x - w * t));
    EXPECT_NEAR(rows[r][2], p * M_PI,
                2e-3 * rho * g * 8.0 * M_PI);  // float terms of the ~2.5e5 N hydrostatic part
    total.push_back({t, sum});
    cut_fx.push_back(-first_fx);
    ++steps;
  }
  EXPECT_GE(steps, 10);
  // "_Morison.frc": time, Fx, ... at the same output times.
  const auto frc = numbers("bb_Morison.frc");
  int matched = 0;
  for (const auto& [t, sum] : total)
    for (const auto& row : frc)
      if (row.size() >= 4 && std::abs(row[0] - t) < 1e-4) {
        // The total of the elements' closed forms: the midpoint rule's 0.5% of each and 1% of
        // the quarter-period scale for the elements cut by the surface; the cut-line file to its
        // printed digits (1e-4).
        EXPECT_NEAR(row[1], sum,
                    0.01 * std::abs(closed_form_fx(cylinders[0], T / 4)) + 0.005 * std::abs(sum))
            << "t = " << t;
        ++matched;
        break;
      }
  EXPECT_GE(matched, steps - 1);
  // The cut around the first cylinder carries minus its load (the first of
  // its six values after the time), step by step.
  const auto lines = read_lines("bb_x_Morison.ld");
  ASSERT_EQ(lines.size(), cut_fx.size() + 1);
  for (size_t n = 0; n < cut_fx.size(); ++n) {
    std::istringstream in(lines[n + 1]);
    double t = 0, fx = 0;
    in >> t >> fx;
    EXPECT_NEAR(fx, cut_fx[n],
                1e-4 * std::abs(closed_form_fx(cylinders[0], T / 4)) + 1e-4 * std::abs(fx))
        << "t = " << t;
  }
}

// The same model in the run's VTF animation: one "Morison" block after the
// hull's blocks with the model's five nodes where the cards put them (body
// axes, metres) and a line per cylinder; every frame carries finite
// displacements of those nodes, which stay at rest with the fixed hull.
TEST(MorisonRuns, VtfAnimationShowsTheCylinders) {
  TempWorkdir wd("solve_morison_vtf");
  mesh_example("box_barge");
  write_model();
  std::string input = morison_input();
  const size_t tmax = input.find("TMAX = 8.0");
  ASSERT_NE(tmax, std::string::npos);
  input.replace(tmax, 10, "TMAX = 1.0");
  write_input("box_barge", "mor", input + "  FILEWP = 'anim'\n  ANIMTYPE = 'vtf'\n");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=mor"}), 0) << testing::last_line("mor.LIS");
  const auto blocks = vtf_walk::walk(vtf_walk::file_bytes("anim.vtf"));
  int32_t element_blocks = 0, morison = 0, frames = 0;
  for (const auto& b : blocks) {
    element_blocks += b.type == 1007;
    frames += b.type == 1026;
    if (b.type == 1007 && vtf_walk::text(b.header, 4) == "Morison") morison = b.id;
  }
  ASSERT_GT(morison, 1);
  EXPECT_EQ(morison, element_blocks);  // deep water: the last block
  EXPECT_GE(frames, 5);
  int vectors = 0;
  for (const auto& b : blocks) {
    if (b.type == 1001 && b.id == morison) {
      ASSERT_EQ(vtf_walk::word(b.header, 4), 5);
      std::vector<std::array<double, 3>> expected;
      for (const Cylinder& c : cylinders)
        for (double z : {z_bottom, z_top}) expected.push_back({c.x, c.y, z});
      expected.push_back({cylinders[0].x, cylinders[0].y, -8.0});
      for (size_t i = 0; i < expected.size(); ++i)
        for (size_t d = 0; d < 3; ++d)
          EXPECT_NEAR(vtf_walk::real(b.data, 4 * (3 * i + d)), expected[i][d],
                      1e-4)  // float node coordinates of order 10 m
              << "node " << i + 1 << " axis " << d;
    }
    if (b.type == 1007 && b.id == morison) {
      const std::vector<int32_t> lines{1, 2, 1, 2, 3, 4};
      ASSERT_EQ(b.data.size(), 4 * lines.size());
      for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(vtf_walk::word(b.data, 4 * i), lines[i]);
    }
    if (b.type == 1009 && vtf_walk::word(b.header, 4) == morison) {
      ++vectors;
      EXPECT_EQ(vtf_walk::word(b.header, 0), 3);
      ASSERT_EQ(b.data.size(), 60u);
      for (size_t at = 0; at < b.data.size(); at += 4) {
        const float d = vtf_walk::real(b.data, at);
        ASSERT_TRUE(std::isfinite(d));
        EXPECT_NEAR(d, 0.0f, 1e-3f);
      }
    }
  }
  EXPECT_EQ(vectors, 3 * frames);  // incoming, radiated and total per frame
}

// A free barge (surge only) on one horizontal anchor spring of the Morison
// model: pretension T0 along x at the body origin, stiffness KH. In calm
// water nothing else acts in surge, so the barge oscillates about the static
// offset T0 / KH with the period 2 pi sqrt((M + A11) / KH): at least that of
// the dry mass, at most that of 1.3 M (the surge added mass of a blunt box
// at this frequency is a fraction of its mass).
TEST(MorisonRuns, AnchorSpringHoldsTheFreeBargeAboutItsStaticOffset) {
  TempWorkdir wd("solve_morison_anchor");
  mesh_example("box_barge");
  const double M = 1.9475e7, KH = M * std::pow(2 * M_PI / 10.0, 2), T0 = 0.1 * KH;
  // The anchor node at the body origin (input (50, 0, 10) m), a second node
  // 50 m ahead for the line, and a dry beam without section.
  testing::write_file(
      "ancT1.FEM",
      morison_cards::beam_model({{1, 50, 0, 10}, {2, 100, 0, 10}, {3, 0, 0, 20}, {4, 10, 0, 20}},
                                {{3, 4, 9, 1}}));
  std::ostringstream in;
  in << "  MOR_TOPSEL = 1\n  MOR_PATH = 'anc'\n  ANC_NELEM = 1\n  ANC_FNOD(1) = 1\n  ANC_WNOD(1) = "
        "2\n"
     << "  ANC_IN(1) = 0.0\n  ANC_X(1) = 0.0\n  ANC_PRETEN(1) = " << T0 << "\n  ANC_KH(1) = " << KH
     << "\n  ANC_KV(1) = 0.0\n  MFFB = 1, 0, 0, 0, 0, 0\n  FILEMOT = 'anc.mot'\n  TMAX = 31.0\n";
  write_example("box_barge", "heave_decay", "anc", in.str());
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=anc"}), 0) << testing::last_line("anc.LIS");
  const auto lines = read_lines("anc.mot");
  std::vector<double> t, x;
  for (size_t k = 3; k < lines.size(); ++k) {
    std::istringstream row(lines[k]);
    double a = 0, b = 0;
    if (row >> a >> b) t.push_back(a), x.push_back(b);
  }
  ASSERT_GT(t.size(), 100u);
  const double xs = T0 / KH;
  // Upward crossings of the static offset give the period; the mean over the
  // whole periods between them the offset (the swing decays slowly by
  // radiation, which the mean over whole periods does not feel to first order).
  std::vector<double> up;
  std::vector<size_t> at;
  for (size_t k = 1; k < x.size(); ++k)
    if (x[k - 1] < xs && x[k] >= xs)
      up.push_back(t[k - 1] + (xs - x[k - 1]) / (x[k] - x[k - 1]) * (t[k] - t[k - 1])),
          at.push_back(k);
  ASSERT_GE(up.size(), 3u);
  const double period = (up.back() - up.front()) / double(up.size() - 1);
  double area = 0;
  for (size_t k = at.front(); k < at.back(); ++k)
    area += 0.5 * (x[k] + x[k + 1]) * (t[k + 1] - t[k]);
  const double mean = area / (t[at.back()] - t[at.front()]);
  const double hi = *std::max_element(x.begin(), x.end());
  ::testing::Test::RecordProperty("surge_mean_m", std::to_string(mean));
  ::testing::Test::RecordProperty("surge_period_s", std::to_string(period));
  SCOPED_TRACE(::testing::Message() << "mean surge " << mean << " m, period " << period << " s");
  EXPECT_NEAR(mean, xs, 0.03 * xs);  // the slow radiation decay of the swing over whole periods
  EXPECT_GT(hi, 1.5 * xs);           // it swings about the offset, from rest at 0
  EXPECT_GE(period, 10.0 * 0.99);
  EXPECT_LE(period, 10.0 * std::sqrt(1.3));
}

}  // namespace
}  // namespace tavik::solve::test
