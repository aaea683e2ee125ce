// Whole runs mesh -> set-up -> solve of the bundled hulls with the free
// surface stepped: the calm water of a fixed hull stays exactly at rest with
// either operator set, the local-flow matrices of the ship-parameter file
// meet the physics of the box barge, and the wave of a hull at forward speed
// stays bounded.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

namespace fs = std::filesystem;
using ::tavik::testing::any_line_has;
using ::tavik::testing::last_line;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

// Meshes and sets up the hull in the working folder, with setup.inp members
// added; writes solve.inp with members added.
void prepare(const std::string& hull, const std::string& setup_extra, const std::string& solve_extra) {
  for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / hull))
    fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
  auto add = [](const std::string& name, const std::string& extra) {
    std::string text = read_all(name);
    text.insert(text.rfind('/'), extra + "\n");
    write_file(name, text);
  };
  add("setup.inp", setup_extra);
  add("solve.inp", solve_extra);
  ASSERT_EQ(run({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  ASSERT_EQ(run({TAVIK_SETUP_EXE, "/INPUT=setup"}), 0);
}

// The reals of the unformatted record r (1-based) of a file.
std::vector<float> record_values(const std::string& file, size_t r) {
  std::ifstream in(file, std::ios::binary);
  int32_t n = 0;
  for (size_t k = 1; in.read(reinterpret_cast<char*>(&n), 4); ++k) {
    std::vector<float> v(static_cast<size_t>(n) / 4);
    in.read(reinterpret_cast<char*>(v.data()), n);
    in.read(reinterpret_cast<char*>(&n), 4);
    if (k == r) return v;
  }
  return {};
}

// The block after "label" in the ship-parameter file: ndof rows of ndof.
std::vector<std::vector<double>> matrix_block(const std::string& file, const std::string& label, int ndof) {
  const auto lines = read_lines(file);
  std::vector<std::vector<double>> m;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(label) == std::string::npos) continue;
    for (int r = 1; r <= ndof && i + static_cast<size_t>(r) < lines.size(); ++r) {
      std::istringstream in(lines[i + static_cast<size_t>(r)]);
      std::vector<double> row(static_cast<size_t>(ndof));
      for (double& x : row) in >> x;
      m.push_back(row);
    }
    break;
  }
  return m;
}

// Calm water and a fixed hull: every potential, normal velocity and
// elevation of the restart file stays exactly zero after the steps, with the
// sparse (SPLINES true) and the banded (SPLINES false) operators.
TEST(FreeSurfaceRuns, CalmWaterFixedHullStaysExactlyAtRestWithEitherOperatorSet) {
  for (const char* hull : {"box_barge", "wigley"})
    for (const char* splines : {"T", "F"}) {
      SCOPED_TRACE(::testing::Message() << hull << " SPLINES = " << splines);
      TempWorkdir wd(std::string("fs_calm_") + hull);
      prepare(hull, "", std::string("  SPLINES = ") + splines);
      ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
      EXPECT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
      const std::string restart = std::string(hull) + ".par.restar";
      for (size_t r = 2; r <= 5; ++r) {
        const std::vector<float> v = record_values(restart, r);
        ASSERT_FALSE(v.empty()) << "record " << r;
        for (float x : v) ASSERT_EQ(std::memcmp(&x, "\0\0\0\0", 4), 0) << "record " << r;
      }
    }
}

// The box barge (L 100 m, B 20 m, T 10 m) at rest, journals of the half
// model. Its heave added mass lies between 0.55 rho V (end effects of a
// short box) and the two-dimensional value of its section (strip theory, no
// end losses): the double body is a square of side 2a, a = B/2 = T, whose
// added mass in unbounded fluid is 4.754 rho a^2 (Sedov; C_A = 1.51 on
// rho pi a^2), half of it 2.377 rho a^2 = 1.19 rho B T per metre. Green's reciprocity makes RLA
// symmetric to the discretisation error; at zero speed without base flow the
// damping and restoring parts vanish; no symmetric mode couples with an
// antisymmetric one; the inverse and the LU factors of the journals give one
// answer.
TEST(FreeSurfaceRuns, LocalFlowOfTheBoxBargeMeetsItsPhysics) {
  std::vector<std::vector<double>> rla[2];
  const char* forms[2] = {"  INFINVS = 1", "  INFINVS = 0"};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(forms[k]);
    TempWorkdir wd(std::string("fs_local_") + std::to_string(k));
    prepare("box_barge", forms[k], forms[k]);
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
    rla[k] = matrix_block("box_barge.par", "RLA:", 6);
    ASSERT_EQ(rla[k].size(), 6u);
    const auto rlb = matrix_block("box_barge.par", "RLB:", 6), rlc = matrix_block("box_barge.par", "RLC:", 6);
    const double rho = 1025, L = 100, B = 20, T = 10, V = L * B * T;
    const double a33 = rla[k][2][2];
    EXPECT_GT(a33, 0.55 * rho * V);
    EXPECT_LT(a33, 1.19 * rho * B * T * L);
    // Symmetric to 5 % of the larger of the pair (panel discretisation), or
    // to 1e-5 of the pair's diagonal scale for a coupling the box does not
    // have (roll-yaw, heave-pitch: discretisation noise around zero).
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < i; ++j) {
        const double scale = std::max(std::fabs(rla[k][i][j]), std::fabs(rla[k][j][i]));
        const double diagonal = std::sqrt(std::fabs(rla[k][i][i] * rla[k][j][j]));
        EXPECT_NEAR(rla[k][i][j], rla[k][j][i], 0.05 * scale + 1e-5 * diagonal) << i + 1 << "," << j + 1;
        const bool sym_i = i % 2 == 0, sym_j = j % 2 == 0;  // modes 1, 3, 5 symmetric
        if (sym_i != sym_j) {
          EXPECT_EQ(rla[k][i][j], 0.0) << i + 1 << "," << j + 1;
        }
      }
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(rlb[static_cast<size_t>(i)][static_cast<size_t>(j)], 0.0);
        EXPECT_EQ(rlc[static_cast<size_t>(i)][static_cast<size_t>(j)], 0.0);
      }
  }
  // The two stored forms: within the three printed digits.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j)
      EXPECT_NEAR(rla[0][i][j], rla[1][i][j], 2e-3 * std::fabs(rla[0][2][2])) << i + 1 << "," << j + 1;
}

// The fixed Wigley hull (L 100 m, B 10 m) at Fn 0.3 in calm water, 300
// steps of 0.1 s (the hull runs 2.8 lengths): with the sparse spline
// operators the wave it makes stays finite and bounded. Thin-ship theory
// gives a disturbance potential of the order of U B (sources of strength
// U dS/dx along the hull), 0.03 in the solver's units (U = 0.3, B = 0.1); an
// unstable free surface passes it long before the last step. The banded
// operators refuse forward speed.
TEST(FreeSurfaceRuns, WigleyAtForwardSpeedStaysBounded) {
  const double U = 0.3 * std::sqrt(9.80665 * 100.0);
  const std::string speed = "\n  SPEEDX = " + std::to_string(U) + "\n  TMAX = 30.0";
  {
    TempWorkdir wd("fs_speed");
    prepare("wigley", "", "  SPLINES = T" + speed);
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 0);
    ASSERT_EQ(last_line("solve.LIS"), " FINISHED: SUCCESS");
    const std::vector<float> phi = record_values("wigley.par.restar", 2);
    ASSERT_FALSE(phi.empty());
    float largest = 0;
    for (float x : phi) {
      ASSERT_TRUE(std::isfinite(x));
      largest = std::max(largest, std::fabs(x));
    }
    EXPECT_LT(largest, 0.03f);
    EXPECT_GT(largest, 0.0f);  // the hull does make a wave
  }
  {
    TempWorkdir wd("fs_speed_band");
    prepare("wigley", "", "  SPLINES = F" + speed);
    EXPECT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=solve"}), 2);
    EXPECT_TRUE(any_line_has(
        read_lines("solve.LIS"),
        "the banded free-surface operators (SPLINES = F) at forward speed is not provided"));
  }
}

}  // namespace
}  // namespace tavik::solve
