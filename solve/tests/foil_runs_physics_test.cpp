// The controlled foil (model 711) on the fixed Wigley hull at Fn 0.2 in calm
// water, linear run: its lift against the closed forms of a static foil and
// of its second-order controller.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using testing::last_line;
using testing::read_lines;
using testing::run;
using testing::TempWorkdir;
using testing::write_file;

std::vector<double> numbers(const std::string& line) {
  std::istringstream s(line);
  std::vector<double> v;
  for (double x; s >> x;) v.push_back(x);
  return v;
}

// A foil of CL 3 per rad and 4 m^2 at x = 30 m, z = -3 m, lift
// up, offset 5 deg, acting on the roll held at 3 deg through a controller
// b3 d'' + b2 d' + b1 d = -K roll with b1 = 1, b2 = 0.7 s, b3 = 1 s^2
// (wn 1 rad/s, zeta 0.35), K = 1, and a static actuator.
//  - F3 starts at 1/2 rho CL A U^2 alpha0 (within 0.5 %: the printed
//    digits), the pitch moment is -(x_f - XMTN) F3 (1 %);
//  - F3 settles within 1 % at 1/2 rho CL A U^2 (alpha0 - K roll / b1);
//  - the overshoot of the step lies between the closed form's
//    exp(-zeta pi / sqrt(1 - zeta^2)) = 0.31 and that of zeta lowered by
//    wn dt / 2 (the explicit update) with margin: 0.30 to 0.47;
//  - the damped period 2 pi / (wn sqrt(1 - zeta^2)) = 6.71 s within 6 %.
// The same foil in the same metres, set up and run at ALENGTH 100 m and 1 m:
// the same closed forms hold in both.
class FoilRunsPhysics : public ::testing::TestWithParam<double> {};

TEST_P(FoilRunsPhysics, ControlledFoilOnTheFixedWigleyHull) {
  TempWorkdir wd("solve_foil");
  const double ALENGTH = GetParam();
  const std::string length =
      ALENGTH == 100.0 ? "" : "  ALENGTH = " + std::to_string(ALENGTH) + "\n";
  mesh_example("wigley", length);
  const double rho = 1025.0, g = 9.80665, L = 100.0, U = 0.2 * std::sqrt(g * L);
  const double CL = 3.0, A = 4.0, xf = 30.0, XMTN = 50.0, a0 = 5.0 * std::numbers::pi / 180;
  const double roll = 3.0 * std::numbers::pi / 180, zeta = 0.35, wn = 1.0;
  write_file("foil.reg",
             "controlled foil\n1 0\nfoil.iv\n711 1 42\n"
             "3.0 4.0 30.0 0.0 -3.0 0 0 1 3 0 0 0 1 0 0 1 0.7 1.0 1.0 1 0 0 "
             "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 5.0 1 0\n");
  write_input("wigley", "foil",
              length + "  SPEEDX = " + std::to_string(U) +
                  "\n  FILE_REG = 'foil.reg'\n  TMAX = 40.0\n  SDIS0(4) = 3.0\n  XMTN = 50.0\n"
                  "  DETFRC = 'foil'\n  IFOUT(7) = 1\n");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=foil"}), 0) << last_line("foil.LIS");
  const auto lines = read_lines("foil_regsys.frc");
  std::vector<std::vector<double>> r;
  for (size_t k = 3; k < lines.size(); ++k) r.push_back(numbers(lines[k]));
  ASSERT_GT(r.size(), 300u);
  const double q = 0.5 * rho * CL * A * U * U;
  EXPECT_NEAR(r[0][3], q * a0, 5e-3 * q * a0);
  EXPECT_NEAR(r[0][5], -(xf - XMTN) * r[0][3], 1e-2 * std::fabs(r[0][5]));
  const double settled = q * (a0 - roll), step = settled - q * a0;
  EXPECT_NEAR(r.back()[3], settled, 1e-2 * settled);
  double extreme = settled;
  for (const auto& v : r) extreme = std::min(extreme, v[3]);
  const double overshoot = (extreme - settled) / step;
  EXPECT_GE(overshoot, 0.30);
  EXPECT_LE(overshoot, 0.47);
  std::vector<double> down;
  for (size_t n = 1; n < r.size() && down.size() < 2; ++n)
    if (r[n - 1][3] > settled && r[n][3] <= settled)
      down.push_back(r[n - 1][0] +
                     (r[n][0] - r[n - 1][0]) * (r[n - 1][3] - settled) / (r[n - 1][3] - r[n][3]));
  ASSERT_EQ(down.size(), 2u);
  const double Td = 2 * std::numbers::pi / (wn * std::sqrt(1 - zeta * zeta));
  EXPECT_NEAR(down[1] - down[0], Td, 0.06 * Td);
}

INSTANTIATE_TEST_SUITE_P(ReferenceLengths, FoilRunsPhysics, ::testing::Values(100.0, 1.0));

}  // namespace
}  // namespace tavik::solve
