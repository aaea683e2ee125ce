// The Wigley hull (L 100 m, B 10 m, T 6.25 m, parabolic sections and
// waterlines) at Fn 0.2, 0.3 and 0.4 in calm water on the fine free-surface
// grid: the wave resistance of the restrained hull against Michell's
// thin-ship integral; the sinkage and trim of the hull free in heave and
// pitch against the restrained hull's steady force and moment over the
// waterplane's restoring; the double-body part of the steady heave force
// against the thin double body's, and its pitch moment against the
// fore-and-aft symmetry of the hull. Heave, pitch and moments at the centre
// of gravity (midships, 3 m below the waterline); heave positive up, pitch
// positive bow down, so a sinking hull has a negative heave and a hull
// trimmed by the stern a negative pitch.

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>

#include "solve/tests/michell.hpp"
#include "solve/tests/series_fit.hpp"
#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

using testing::last_line;
using testing::run;
using testing::TempWorkdir;

constexpr double g = 9.80665, rho = 1025.0, L = 100.0, B = 10.0, T = 6.25, pi = std::numbers::pi;
const WigleyHull wigley{L, B, T};

// The wetted surface of the Wigley at rest, 1487 m^2 (the quadrature of
// michell_test.cpp).
constexpr double wetted_surface = 1487.0;

// The waterplane's restoring of the Wigley in closed form: the waterplane
// (2/3) L B and its moment of inertia about midships B L^3 / 30; the centre
// of buoyancy 3 T / 8 below the waterline (the centroid of the parabolic
// section), the centre of gravity 3 m below it, so the pitch restoring adds
// rho g V BG with V = (4/9) L B T and BG = 3 - 3 T / 8. The hull is fore-and-aft
// symmetric about the centre of gravity: no heave-pitch coupling.
constexpr double C33 = rho * g * 2.0 / 3.0 * L * B;  // [N/m]
constexpr double C55 =
    rho * g * (B * L * L * L / 30 + 4.0 / 9.0 * L * B * T * (3.0 - 3 * T / 8));  // [N m/rad]

// The mean of a series column over [t0, t1).
double series_mean(const std::string& file, size_t col, double t0, double t1) {
  return window_mean(series_rows(file), col, t0 - 1e-3, t1 - 1e-3);
}

// The first value of a series column (the state at rest, before the step);
// NaN for a missing or empty series.
double series_first(const std::string& file, size_t col) {
  const auto rows = series_rows(file);
  return rows.empty() || rows.front().size() <= col ? std::nan("") : rows.front()[col];
}

// The vertical force of the thin double body (the hull and its mirror image
// in the calm waterline, in a uniform stream U) per rho U^2 [m^2], to second
// order in the beam: a sheet of sources m = -2 U f_x on the centre plane,
// zeta from -T to T (the half-breadth f even in zeta), carries the stream
// past the hull; the linear pressure rho U u, u the sheet's x-velocity on the
// plane (its principal value), pushes on both sides with the vertical normal
// f_zeta, F_z = 2 int int p f_zeta dx dzeta over the real hull, zeta < 0 (the
// quadratic pressure and the shift of the point from the plane to the hull
// are third order). The x-integral of the sheet is closed-form (f_x is linear
// in x); the zeta-integral, log-singular at the point's own height, by
// Gauss-Legendre panels graded towards it as zeta' = zeta + span q^3. Fore
// and aft symmetric, it carries no pitch moment about midships.
double thin_double_body_heave() {
  const double a = 0.5 * L;
  // int xi (x - xi) / ((x - xi)^2 + h^2)^(3/2) dxi over |xi| <= L/2
  auto along = [a](double x, double h) {
    auto F = [&](double s) {
      const double r = std::sqrt(s * s + h * h);
      return x / r - (std::asinh(s / std::fabs(h)) - s / r);
    };
    return F(a - x) - F(-a - x);
  };
  // u / U at (x, zeta) on the centre plane; m = -2 U f_x = 8 U B xi / L^2 (1 - zeta'^2 / T^2)
  auto u = [&](double x, double zeta) {
    double sum = 0;
    for (double end : {-T, T}) {
      const double span = end - zeta;
      sum += michell_gauss(
          [&](double q) {
            const double zp = zeta + span * q * q * q;
            return 3 * std::fabs(span) * q * q * (1 - zp * zp / (T * T)) * along(x, zeta - zp);
          },
          0.0, 1.0, 4);
    }
    return 8 * B / (L * L) * sum / (4 * pi);
  };
  // p / (rho U^2) = u / U: the stream runs towards -x past the hull.
  return 2 * michell_gauss(
                 [&](double x) {
                   return michell_gauss(
                       [&](double zeta) {
                         return u(x, zeta) * 0.5 * B * (1 - 4 * x * x / (L * L)) *
                                (-2 * zeta / (T * T));
                       },
                       -T, 0.0, 4);
                 },
                 -a, a, 8);
}

// The example's run with its series named after the run.
void solve(const std::string& name, const std::string& members) {
  write_example("wigley_fine", "calm_fn03", name,
                members + "\n  FILEMOT = '" + name + ".mot'\n  FILEFRC = '" + name +
                    ".frc'\n  DETFRC = '" + name + "'");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=" + name}), 0) << last_line(name + ".LIS");
  ASSERT_EQ(last_line(name + ".LIS"), " FINISHED: SUCCESS");
}

// Each run starts from rest and leaves an oscillation of the steady forces
// and of the free hull's heave and pitch with the period 8 pi U / g (16 s,
// 24 s, 32 s), slowly decaying; the means are taken over the last whole
// period, ending at `periods` periods: 5 at Fn 0.2, where the drag is small
// and its start-up swing relatively large (C_w 0.597e-3 at 3 periods,
// 0.555e-3 at 4, 0.551e-3 at 5), 3 at Fn 0.3 and 2 at Fn 0.4 (from there to
// the fifth period C_w, sinkage and trim change by less than 1 %, but the
// trim at Fn 0.3 by 2 %). TSTEP 0.1 s at Fn 0.4, below the free surface's
// stability limit there (0.124 s).
//
// Wave resistance, C_w = R / (0.5 rho U^2 S). Michell's integral takes the
// hull as thin (B/L 0.1) in a uniform stream; it exaggerates the humps and
// hollows of a hull's resistance curve (the thin ship's bow and stern waves
// interfere too strongly), the most at low speed, where the drag is the
// small remainder of that interference and most sensitive to the finite
// beam, the base flow and the grid.
// The fine grid has 8.9, 20 and 35 panels a transverse wave length at
// Fn 0.2, 0.3 and 0.4 (its steady waves 5 %, 1 % and 0.3 % short). Measured
// (last window; the 0.25 and 0.35 rows at 5 periods, not run here):
//
//   Fn                     0.2     0.25    0.3     0.35    0.4
//   C_w x 10^3             0.551   1.332   1.989   1.770   2.619
//   Michell's C_w x 10^3   0.888   1.065   2.143   1.249   2.736
//   ratio                  0.62    1.25    0.928   1.42    0.957
//
// hence within 15 % of Michell's at Fn 0.3 and 0.4, its humps, and between
// 0.5 and 1 of it at Fn 0.2 (on the 0.018 L steps of the Kelvin-wave check:
// 0.69). Michell's curve swings deeper than the panel hull's between them:
// in its hollows (Fn 0.25, 0.35) the thin ship's bow and stern waves cancel
// more fully than those of the hull of finite beam, whose stern wave is the
// weaker.
//
// Grid and time step at Fn 0.3, means over 96 s to 120 s (the bundled
// example's outer free-surface grid grows from 0.03 L to 0.1 L steps; the
// fine example's 0.0283 L steps run out to 1.5 L, the finer 0.0211 L; the
// 60 x 15 hull grid in place of 40 x 10 on the fine free surface; 0.2 s is
// the finer grid's stability limit, 0.12 s the finer hull's):
//
//   grid, TSTEP                  C_w x 10^3   sigma [m]   tau [deg]
//   bundled, 0.2 s               1.933        -0.2198     -0.0583
//   fine, 0.2 s                  1.984        -0.2173     -0.0617
//   fine, 0.1 s                  1.980        -0.2173     -0.0614
//   finer (JM1 71), 0.15 s       1.903        -0.2175     -0.0594
//   fine, hull 60 x 15, 0.1 s    1.814        -0.2180     -0.0535
//
// The time step moves nothing; the free-surface grid moves C_w by 4 % and
// the trim by 5 % without a trend, the sinkage by 1 %; the finer hull grid
// lowers C_w by 9 % (to 0.85 of Michell's) and the trim by 13 %, the sinkage
// by 0.3 % (its static settling, 0.011 m in place of 0.017 m, taken off). The
// hull grid is the larger error of the wave resistance and the trim; the
// 40 x 10 grid of the examples is what this check holds.
//
// Sinkage sigma and trim tau of the free hull. The thin hull's steady
// vertical force and pitch moment at speed are second order in the beam and
// come from the same pressures as the drag; the restrained hull's mean force
// (pressure plus weight) over C33 and its moment over C55 give the sinkage
// and trim at which the hydrostatics alone would balance them. The free hull
// moves away from the undisturbed position, and the steady flow about the
// sunk and trimmed hull adds a stiffness of its own, rho U^2 times a shape
// integral (the sunk hull's suction grows; the pitched hull meets the stream
// at an angle, whose moment, of Munk's kind, turns it further): so the free
// hull sinks and trims more than that estimate, by a stiffness deficit
// K = C (1 - estimate / free) that grows as U^2. The panel hull displaces
// 0.4 % less than the closed form (its hydrostatic force at rest 2.7806e7 N
// against the weight 2.7920e7 N): the free hull settles 0.017 m deeper at
// rest, which both sides shed by taking the heave from the state at rest.
// Measured (5 periods; the hull m-terms as cell means, the former rule of
// central differences with copied edge rows in brackets; the 0.25 and 0.35
// rows, not run here, with the former rule):
//
//   Fn                           0.2            0.25     0.3            0.35     0.4
//   sinkage sigma [m]            -0.0822 (-0.083) -0.138 -0.215 (-0.217) -0.317  -0.481 (-0.492)
//   2 sigma / (Fn^2 L)           -0.041 (-0.041) -0.044  -0.048 (-0.048) -0.052  -0.060 (-0.062)
//   free / restrained over C33    1.029 (1.03)    1.05    1.064 (1.08)    1.11    1.114 (1.14)
//   K33 / U^2 [kg/m^2]            4.83e3 (5.5e3)  5.4e3   4.59e3 (5.4e3)  5.5e3   4.39e3 (5.3e3)
//   trim tau [deg]               -0.0024 (-0.0025) -0.0053 -0.0616 (-0.062) -0.084 -0.686 (-0.71)
//   2 tau / Fn^2 [rad]           -0.0021 (-0.0021) -0.0030 -0.024 (-0.024)  -0.024 -0.150 (-0.155)
//   free / restrained over C55    1.14 (1.15)     1.20    1.21 (1.22)     1.39    1.46 (1.51)
//   K55 / U^2 [kg]                1.07e7 (1.1e7)  9.0e6   6.5e6 (6.9e6)   7.8e6   6.8e6 (7.3e6)
//
// K33 at Fn 0.2 is the small remainder 1 - estimate / free = 0.028 of C33,
// so it magnifies the means' scatter 35 times: over the windows ending at
// 3 to 7 periods it reads 4.77e3, 4.66e3, 4.83e3, 4.88e3, 4.86e3 (within
// 2.5 % of their mean). It falls by a tenth from Fn 0.2 to 0.4 with the
// cell-mean m-terms. The thin double body sunk by sigma (its immersed part
// mirrored in the calm waterline) gains suction at 1.94e3 kg/m^2 times U^2,
// a part of K33 that grows as U^2; the waves' share of the steady heave
// force grows from a tenth at Fn 0.2 to a third at 0.4 (below), and a
// stiffness made up as the force is need not scale as U^2 closer than that
// difference, 0.22.
//
// The double-body part of the restrained hull's heave force (the base
// flow's pressure, `bsflow`) is rho U^2 times -12.17 m^2 at every speed, 0.89
// of the thin double body's -13.71 m^2 (second order in the beam, whose next
// order, B/L = 0.1 and B/T = 1.6 here, is of that size): within 15 %; its
// pitch moment vanishes (the double-body flow of a fore-and-aft symmetric
// hull is fore-and-aft symmetric). The waves add the rest of the heave force
// (10 % at Fn 0.2, 22 % at 0.3, 32 % at 0.4) and all of the pitch moment.
// Checked besides: the sinkage downward and 1 to 1.2 times the restrained
// estimate, with K33 / U^2 the same at Fn 0.3 and 0.4 within 10 % and at
// Fn 0.2 and 0.4 within 20 % (the waves' share of the force changes by 0.22
// between them, by 0.10 between Fn 0.3 and 0.4); the
// trim 1 to 1.7 times its estimate, with K55 / U^2 the same at Fn 0.3 and
// 0.4 within 25 % (at Fn 0.2 the trim is too small for its deficit to be
// read); 2 sigma / (Fn^2 L) nearly constant at low speed (within 20 % from
// Fn 0.2 to 0.3; the thin double body over C33 gives -0.041); the trim,
// which comes from the waves alone, small at Fn 0.2 (under a tenth of Fn
// 0.4's, in 2 tau / Fn^2) and by the stern at Fn 0.4, where the transverse
// wave of length 2 pi Fn^2 L = L puts a trough at the stern.
// No table of measured sinkage and trim of this hull was at hand to cite.
//
TEST(CalmWaterResistance, WigleyWaveResistanceSinkageAndTrimFromFroudeNumberPointTwoToPointFour) {
  struct Case {
    double Fn, tstep, periods;
    double cw_low, cw_high;  // the band of C_w over Michell's
  };
  const double double_body = thin_double_body_heave();
  EXPECT_NEAR(double_body, -13.709,
              0.001);  // converged: doubling every panel count moves it by 1e-5
  mesh_example("wigley_fine");
  double trim_coefficient[3], sinkage_coefficient[3], heave_deficit[3], pitch_deficit[3];
  int n = 0;
  for (const Case c : {Case{0.2, 0.2, 5, 0.5, 1.0}, Case{0.3, 0.2, 3, 0.85, 1.15},
                       Case{0.4, 0.1, 2, 0.85, 1.15}}) {
    SCOPED_TRACE(::testing::Message() << "Fn " << c.Fn);
    const double U = c.Fn * std::sqrt(g * L), period = 8 * pi * U / g;
    const double t1 = c.periods * period, t0 = t1 - period;
    std::ostringstream members;
    members.precision(8);
    members << "  SPEEDX = " << U << "\n  TSTEP = " << c.tstep << "\n  TMAX = " << t1
            << "\n  NTHRDS = 4";
    solve("held", members.str());
    solve("free", members.str() + "\n  MODE = 0\n  MFFB = 0, 0, 1, 0, 1, 0");
    if (::testing::Test::HasFatalFailure()) return;

    const double k0 = g / (U * U);
    const double michell = michell_resistance(
        [&](double lambda) { return wigley_michell_kernels(wigley, k0, lambda); }, L, U, rho, g);
    const double R = -series_mean("held_fpress.frc", 1, t0, t1);
    const double cw = R / (0.5 * rho * U * U * wetted_surface);
    const double cw_michell = michell / (0.5 * rho * U * U * wetted_surface);

    // The restrained hull's heave force (pressure and weight) and pitch moment.
    const double weight = series_first("held_gravity.frc", 3);
    const double at_rest = (series_first("held_hstat.frc", 3) + weight) / C33;
    const double heave_force = series_mean("held_fpress.frc", 3, t0, t1) + weight;
    const double pitch_moment = series_mean("held_fpress.frc", 5, t0, t1);
    const double sinkage_estimate = heave_force / C33 - at_rest;
    const double trim_estimate = pitch_moment / C55;

    // The double-body part of the steady force, the base flow's pressure.
    const double base_flow_heave = series_mean("held_bsflow.frc", 3, t0, t1);
    const double base_flow_pitch = series_mean("held_bsflow.frc", 5, t0, t1);

    const double sinkage = series_mean("free.mot", 3, t0, t1) - at_rest;
    const double trim = series_mean("free.mot", 5, t0, t1) * pi / 180;
    sinkage_coefficient[n] = 2 * sinkage / (c.Fn * c.Fn * L);
    trim_coefficient[n] = 2 * trim / (c.Fn * c.Fn);
    std::cout << "Fn " << c.Fn << ": C_w " << cw << " (Michell's " << cw_michell << ", ratio "
              << cw / cw_michell << "); sinkage " << sinkage << " m (restrained over C33 "
              << sinkage_estimate << "), 2 sigma / (Fn^2 L) " << sinkage_coefficient[n] << "; trim "
              << trim * 180 / pi << " deg (restrained over C55 " << trim_estimate * 180 / pi
              << "), 2 tau / Fn^2 " << trim_coefficient[n] << "; K33 / U^2 "
              << C33 * (1 - sinkage_estimate / sinkage) / (U * U) << " kg/m^2, K55 / U^2 "
              << C55 * (1 - trim_estimate / trim) / (U * U) << " kg\n";

    std::cout << "  double-body heave force over rho U^2 " << base_flow_heave / (rho * U * U)
              << " m^2 (thin double body " << double_body << ")\n";
    EXPECT_NEAR(base_flow_heave / (rho * U * U) / double_body, 1.0, 0.15);
    EXPECT_LT(std::fabs(base_flow_pitch), 1e-4 * std::fabs(base_flow_heave) * L);
    EXPECT_GT(cw / cw_michell, c.cw_low);
    EXPECT_LT(cw / cw_michell, c.cw_high);
    EXPECT_LT(sinkage, 0.0);  // the hull sinks
    EXPECT_GT(sinkage / sinkage_estimate, 1.0);
    EXPECT_LT(sinkage / sinkage_estimate, 1.2);
    if (c.Fn > 0.25) {  // at Fn 0.2 the trim is a few thousandths of a degree
      EXPECT_GT(trim / trim_estimate, 1.0);
      EXPECT_LT(trim / trim_estimate, 1.7);
    }
    heave_deficit[n] = C33 * (1 - sinkage_estimate / sinkage) / (U * U);
    pitch_deficit[n] = C55 * (1 - trim_estimate / trim) / (U * U);
    ++n;
  }
  // The steady flow's own stiffness grows as U^2.
  EXPECT_NEAR(heave_deficit[0] / heave_deficit[2], 1.0, 0.2);
  EXPECT_NEAR(heave_deficit[1] / heave_deficit[2], 1.0, 0.1);
  EXPECT_NEAR(pitch_deficit[1] / pitch_deficit[2], 1.0, 0.25);
  // The double-body suction: sinkage with U^2 at low speed.
  EXPECT_NEAR(sinkage_coefficient[0] / sinkage_coefficient[1], 1.0, 0.2);
  // No trim from the symmetric double-body flow; by the stern at Fn 0.4.
  EXPECT_LT(trim_coefficient[2], 0.0);
  EXPECT_LT(std::fabs(trim_coefficient[0]), 0.1 * std::fabs(trim_coefficient[2]));
}

}  // namespace
}  // namespace tavik::solve::test
