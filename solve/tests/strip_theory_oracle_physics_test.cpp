// The restrained Wigley hull (L 100 m, B 10 m, T 6.25 m) in regular head
// seas of 1 m under way against the strip-theory oracle of
// solve/tests/strip_theory.hpp: Frank's close-fit sections and the speed
// terms of Salvesen, Tuck & Faltinsen (1970), a truth that shares nothing
// with the time-domain solution. Compared are the heave exciting force per
// C33 A and the pitch moment about the centre of gravity per C33 A L,
// amplitude and phase against the wave crest amidships, at lambda/L 1.0 and
// 1.25 where strip theory is sound (TSTEP 0.1 s, the example's grid).
//
// Measured (run | strip theory; amplitude, phase in degrees):
//   lambda/L  Fn   heave force                pitch moment
//   1.0       0    0.1895 33   | 0.2010 23    0.0875 -74 | 0.1016 -77
//   1.0       0.2  0.1995 35   | 0.1912 20    0.0953 -75 | 0.1030 -81
//   1.0       0.3  0.2050 35   | 0.1793 17    0.0969 -76 | 0.1019 -83
//   1.25      0.2  0.3397 24   | 0.3520 15    0.1104 -81 | 0.1199 -83
//   1.25      0.3  0.3481 24   | 0.3452 14    0.1123 -81 | 0.1205 -85
// (not run here: at lambda/L 1.25 and Fn 0 the run gives 0.3254 at 22
// against 0.3537 at 17, pitch 0.1021 at -81 against 0.1162 at -79; at 1.5
// and Fn 0.3 0.4585 at 19 against 0.4675 at 13, pitch 0.1151 at -84
// against 0.1235 at -86). The oracle is converged: 12, 24 and 48 segments a
// half section give 0.1789, 0.1793, 0.1796 at Fn 0.3, lambda/L 1.0, and 80
// strips in place of 40 the same to 1e-4.
//
// The tolerances. At rest the difference is strip theory's own three-
// dimensional error for this hull at lambda/L 1.0 and 1.25: 6 to 8 % in
// heave with 5 to 10 degrees, 12 to 14 % in pitch, which the ends carry
// (the panel method's pitch moment is the smaller): 10 % and 15 degrees,
// 20 % and 10 degrees there. Under way strip theory takes each section at
// the encounter frequency in a uniform stream, without the steady flow
// round the hull; the run's own measurement of the steady-flow terms
// (solve/tests/exciting_force_speed_physics_test.cpp) puts the curvature
// term of the incident wave alone at 12 % of the heave force at Fn 0.3 and
// lambda/L 1.0 (0.1795 without it, 0.2050 with it), less in longer waves.
// So: 20 % and 25 degrees at lambda/L 1.0, 12 % and 15 degrees at 1.25 for
// the heave force; 20 % and 12 degrees for the pitch moment, as at rest.
// Where the run and the oracle part is the trend with speed at lambda/L
// 1.0: the run rises 8 % from Fn 0 to 0.3, strip theory falls 11 % (its
// added-mass term -w w_e a grows with w_e); the model tests of this family
// rise.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <future>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/restrained_wigley.hpp"
#include "solve/tests/solve_examples.hpp"
#include "solve/tests/strip_theory.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

using testing::last_line;
using testing::read_all;
using testing::run;
using testing::TempWorkdir;
using testing::write_file;
using namespace wigley_hull;
constexpr double rho = 1025.0;

double phase_degrees(std::complex<double> a, std::complex<double> b) {
  return std::arg(a / b) * 180 / pi;
}

struct Tolerance {
  double fn, lambda_over_L;
  double heave, heave_phase, pitch, pitch_phase;  // relative amplitude; degrees
};

TEST(StripTheoryOracle, RestrainedHullHeaveForceAndPitchMomentUnderWay) {
  TempWorkdir wd("strip_theory_oracle_restrained");
  mesh_example("wigley");
  const StripHull hull = wigley_strip_hull(rho, g);
  const std::vector<Tolerance> cases = {{0.0, 1.0, 0.10, 15, 0.20, 10},
                                        {0.2, 1.0, 0.20, 25, 0.20, 12},
                                        {0.3, 1.0, 0.20, 25, 0.20, 12},
                                        {0.2, 1.25, 0.12, 15, 0.20, 12},
                                        {0.3, 1.25, 0.12, 15, 0.20, 12}};
  for (const Tolerance& c : cases) {
    SCOPED_TRACE(::testing::Message() << "Fn " << c.fn << ", lambda/L " << c.lambda_over_L);
    const double k = 2 * pi / (c.lambda_over_L * L);
    const HeaveForce run = restrained_in_head_seas({c.fn, c.lambda_over_L, ""}, 0.1);
    const StripResponse strip = strip_head_seas(hull, rho, g, k, c.fn * std::sqrt(g * L));
    const std::complex<double> heave = strip.F3 / C33, pitch = strip.F5 / (C33 * L);
    std::cout << "  strip theory: heave force " << std::abs(heave) << " at "
              << std::arg(heave) * 180 / pi << " deg, pitch moment " << std::abs(pitch) << " at "
              << std::arg(pitch) * 180 / pi << " deg; the run at " << std::arg(run.total) * 180 / pi
              << " and " << std::arg(run.pitch) * 180 / pi << " deg\n";
    EXPECT_NEAR(std::abs(run.total) / std::abs(heave), 1.0, c.heave);
    EXPECT_LT(std::fabs(phase_degrees(run.total, heave)), c.heave_phase);
    EXPECT_NEAR(std::abs(run.pitch) / std::abs(pitch), 1.0, c.pitch);
    EXPECT_LT(std::fabs(phase_degrees(run.pitch, pitch)), c.pitch_phase);
  }
}

// The radiation impedances Z_jk = -w_e^2 A_jk + i w_e B_jk + C_jk (the
// hull's own inertia left out) of the hull in forced heave (0.2 m) and pitch (1 degree) about the
// centre of gravity at the encounter frequency w_e, calm water, speed U: the total pressure force's
// harmonic per unit motion, -F_j / eta_k, over the last 8 of 20 periods after a ramp of 10 s. The
// two runs go side by side, each in a folder of its own. Returned as A_jk = (C_jk - Re Z_jk)/w_e^2
// and B_jk = Im Z_jk / w_e with the hull's restoring C33 = rho g Awp and C55 of the oracle's hull
// (the run's hydrostatic parts of these agree within 0.1 %), in the oracle's order A33 B33 A35 B35
// A53 B53 A55 B55.
// The coefficients of each force component of `components` (the DETFRC
// kinds: "fpress" the total pressure, "memory_flow" its memory flow), the
// runs at step dt with `threads` threads each, their folders' names begun
// with prefix (runs of other speeds beside them).
std::vector<std::array<double, 8>> forced_radiation_components(
    double U, double we, const StripHull& hull, const std::string& extra,
    const std::vector<std::string>& components, double dt = 0.1, int threads = 2,
    const std::string& prefix = "") {
  namespace fs = std::filesystem;
  std::vector<fs::path> meshed;
  for (const auto& e : fs::directory_iterator(".")) meshed.push_back(e.path().filename());
  const double Te = 2 * pi / we;
  const std::array<int, 2> modes = {3, 5};
  std::array<std::future<int>, 2> status;
  for (size_t m = 0; m < 2; ++m) {
    const std::string name = prefix + "forced" + std::to_string(modes[m]);
    fs::create_directory(name);
    for (const fs::path& f : meshed)
      if (fs::is_regular_file(f))
        fs::copy_file(f, fs::path(name) / f, fs::copy_options::overwrite_existing);
    std::ostringstream x;
    x.precision(8);
    x << "  MODE = " << modes[m] << "\n  FILEMOT = '" << name << ".mot'\n  FILEFRC = '" << name
      << ".frc'\n  DETFRC = '" << name
      << "'\n  IFOUT(3) = 1\n  IFOUT(9) = 1\n  IFOUT(15) = 1\n  SPEEDX = " << U
      << "\n  IWAVE_MODEL = 3\n  SEA_DEPTH = -1.0\n  NOMEGA = 1\n  PERIOD(1) = " << Te
      << "\n  AMPLTD(1) = " << (modes[m] == 3 ? 0.2 : 1.0)
      << "\n  BETA(1) = 180.0\n  PHASE(1) = 0.0\n  ISMOOTH = 1\n  RAMP_LENGTH = 10.0\n"
      << extra << "  XMTN = 50.0\n  YMTN = 0.0\n  ZMTN = 3.25\n  NTHRDS = " << threads
      << "\n  TSTEP = " << dt << "\n  TMAX = " << 10 + 20 * Te << "\n";
    std::string text = read_all(fs::path(TAVIK_EXAMPLES) / "wigley" / "solve.inp");
    text.insert(text.rfind('/'), x.str());
    write_file(fs::path(name) / (name + ".inp"), text);
    status[m] = std::async(std::launch::async, [name] {
      return run({"/usr/bin/env", "-C", name, TAVIK_SOLVE_EXE, "/INPUT=" + name});
    });
  }
  std::vector<std::array<std::complex<double>, 4>> Z(components.size());  // Z33, Z53, Z35, Z55
  for (size_t m = 0; m < 2; ++m) {
    const std::string name = prefix + "forced" + std::to_string(modes[m]);
    EXPECT_EQ(status[m].get(), 0) << last_line(fs::path(name) / (name + ".LIS"));
    const auto mot = testing::read_lines(fs::path(name) / (name + ".mot"));
    const double t0 = 10 + 12 * Te;
    // The series' rotations are in degrees.
    const std::complex<double> eta =
        harmonic_of(mot, static_cast<size_t>(modes[m]), we, t0) * (modes[m] == 5 ? pi / 180 : 1.0);
    for (size_t c = 0; c < components.size(); ++c) {
      const auto frc = testing::read_lines(fs::path(name) / (name + "_" + components[c] + ".frc"));
      Z[c][2 * m] = -harmonic_of(frc, 3, we, t0) / eta;
      Z[c][2 * m + 1] = -harmonic_of(frc, 5, we, t0) / eta;
    }
  }
  // The restoring terms belong to the total pressure only.
  const double C33 = 1025.0 * g * (2.0 / 3.0) * L * B, w2 = we * we;
  std::vector<std::array<double, 8>> q;
  for (size_t c = 0; c < components.size(); ++c) {
    const bool total = components[c] == "fpress";
    const auto& z = Z[c];
    q.push_back({((total ? C33 : 0.0) - z[0].real()) / w2, z[0].imag() / we, -z[2].real() / w2,
                 z[2].imag() / we, -z[1].real() / w2, z[1].imag() / we,
                 ((total ? hull.pitch_restoring : 0.0) - z[3].real()) / w2, z[3].imag() / we});
  }
  return q;
}

// The total pressure's coefficients; with `local`, the local flow's part of
// them (the hull problem with phi = 0 on the free surface) in the same order,
// the sum of its three force components (extra must ask for them: IFOUT(13),
// IFOUT(18) and IFOUT(19)).
std::array<double, 8> forced_radiation(double U, double we, const StripHull& hull,
                                       const std::string& extra = "",
                                       std::array<double, 8>* local = nullptr) {
  if (local == nullptr) return forced_radiation_components(U, we, hull, extra, {"fpress"})[0];
  const auto q = forced_radiation_components(
      U, we, hull, extra,
      {"fpress", "local_flow_added_mass", "local_flow_damping", "local_flow_stiffness"});
  for (size_t i = 0; i < 8; ++i) (*local)[i] = q[1][i] + q[2][i] + q[3][i];
  return q[0];
}

void print_coefficients(const char* what, const std::array<double, 8>& q) {
  std::cout << what << ": A33 " << q[0] << ", B33 " << q[1] << ", A35 " << q[2] << ", B35 " << q[3]
            << ", A53 " << q[4] << ", B53 " << q[5] << ", A55 " << q[6] << ", B55 " << q[7] << "\n";
}

// The radiation of the hull at rest at w = 1.174 rad/s (the encounter
// frequency of Fn 0.3 in waves of 1.25 L) against the oracle's sections.
// Measured (run | strip theory): A33 1.076e6 | 1.082e6 kg, B33 1.633e6 |
// 1.611e6 kg/s, A55 3.93e8 | 3.57e8 kg m^2, B55 6.54e8 | 6.10e8 kg m^2/s;
// the couplings vanish on the hull symmetric fore and aft (below 1e3). At
// this frequency (K L = 14) the sections' flow is nearly two-dimensional:
// heave within 5 %, the pitch terms, which the hull's ends carry, within
// 15 %.
TEST(StripTheoryOracle, RadiationAtRestFollowsTheSections) {
  TempWorkdir wd("strip_theory_oracle_radiation");
  mesh_example("wigley");
  const StripHull hull = wigley_strip_hull(rho, g);
  const double we =
      2 * pi / std::sqrt(2 * pi * 1.25 * L / g) + 2 * pi / (1.25 * L) * 0.3 * std::sqrt(g * L);
  const std::array<double, 8> q = forced_radiation(0.0, we, hull);
  const StripResponse strip = strip_head_seas(hull, rho, g, we * we / g, 0.0);
  print_coefficients("Run at rest", q);
  print_coefficients("Strip theory", strip.coefficients);
  const auto& s = strip.coefficients;
  EXPECT_NEAR(q[0] / s[0], 1.0, 0.05);
  EXPECT_NEAR(q[1] / s[1], 1.0, 0.05);
  EXPECT_NEAR(q[6] / s[6], 1.0, 0.15);
  EXPECT_NEAR(q[7] / s[7], 1.0, 0.15);
  for (const int c : {2, 4}) EXPECT_LT(std::fabs(q[c]), 1e-3 * s[0] * L);
  for (const int c : {3, 5}) EXPECT_LT(std::fabs(q[c]), 1e-3 * s[1] * L);
}

// The hull is symmetric fore and aft, so the hull running astern at Fn 0.3
// (SPEEDX = -U) is the hull running ahead seen in the mirror x -> -x: Z33
// and Z55 stay, Z35 and Z53 change sign (n5 does under the mirror). A speed
// term that keeps its sense when the flow turns (a difference taken to one
// side whatever the flow, a stream or m-term not reversed with SPEEDX)
// breaks this by the size of the speed terms themselves: B55 moves 2.4e8
// from rest to Fn 0.3, and the couplings are speed terms throughout.
// Measured: A33 and B33 within 2e-5 of their values, A55 and B55 within 0.3 %, the
// couplings within 4e4 (0.4 % of strip theory's coupling U B33/w_e^2 =
// 1.1e7), the grid's own asymmetry. The check: 1 % on the diagonal terms,
// 1 % of strip theory's coupling on the couplings.
TEST(StripTheoryOracle, RadiationUnderWayMirrorsAstern) {
  const StripHull hull = wigley_strip_hull(rho, g);
  const double U = 0.3 * std::sqrt(g * L), k = 2 * pi / (1.25 * L), we = std::sqrt(g * k) + k * U;
  const double coupling = std::fabs(strip_head_seas(hull, rho, g, k, U).coefficients[2]);
  std::array<double, 8> q[2];
  for (int sense = 0; sense < 2; ++sense) {
    TempWorkdir wd(sense == 0 ? "strip_theory_oracle_ahead" : "strip_theory_oracle_astern");
    mesh_example("wigley");
    q[sense] = forced_radiation(sense == 0 ? U : -U, we, hull);
  }
  print_coefficients("Run at Fn 0.3 ahead", q[0]);
  print_coefficients("Run at Fn 0.3 astern", q[1]);
  for (const int c : {0, 1, 6, 7}) EXPECT_NEAR(q[1][c] / q[0][c], 1.0, 0.01) << "term " << c;
  for (const int c : {2, 3, 4, 5})
    EXPECT_LT(std::fabs(q[1][c] + q[0][c]), 0.01 * coupling) << "term " << c;
}

// Under way the reversal of the flow (Timman & Newman 1962) gives, for a hull
// symmetric fore and aft, Z35(U) = -Z53(U): A35 = -A53 and B35 = -B53, strip
// theory's A35 = -A53 = -U/we^2 B33 and B35 = -B53 = U A33 among them. The
// double-body flow obeys it for its local flow (the hull problem with phi = 0
// on the free surface) and for its memory flow each apart; the uniform
// stream cannot obey it on this hull (below; the half-immersed sphere's
// closed forms in solve/tests/local_flow_reversal_physics_test.cpp). The
// check asks it of the double-body flow's local flow, split from the run's
// force components: B35 + B53 within 1 % of its B35 (the local flow's own
// check on three hull grids gives 0.59 %, 0.35 %, 0.24 % about midships on
// the waterline; here about the centre of gravity, 3 m lower, which adds the
// heave-surge couplings' residue times 3 m). The whole radiation's residue,
// printed, is the memory flow's: it falls as the free surface is divided
// more finely across the waterline
// (RadiationUnderWayObeysFlowReversalAsTheWaterlineIsDivided). The
// measurements along the waterline (NWL) below were made while the ghost
// ring's empty points entered the curvature's fit next to the waterline;
// without them the residue does not move with NWL. Measured with the
// m-terms as loops round the panels (the table below was measured with the
// earlier means over cells between the collocation points): A35 -1.20e6, B35
// 7.50e6, A53 2.86e5, B53 -6.06e6, the sums -9.1e5 and 1.45e6 (were -8.9e5 and
// 1.90e6), B55 4.01e8; the local flow's B35 1.729e7 and B53 -1.719e7, its
// residue 0.57 % (was 1.753e7 and -1.697e7, 3.2 %).
//
// The linearisation, in the hull's frame (x forward, speed U), about the
// steady flow grad Phi (the double-body flow, or 0 for the uniform stream),
// the convecting velocity c = U e_x - grad Phi, its curvature
// kappa = Phi_zz = -(u_x + v_y) on z = 0 (= div c), time derivatives at
// points fixed to the hull:
//   kinematic  zeta_t = c.grad zeta + phi_z + kappa zeta
//   dynamic    phi_t  = c.grad phi - g zeta - (-U Phi_x + |grad Phi|^2 / 2)
//   pressure   p = -rho (phi_t - c.grad phi)  (3-D c on the hull)
//   hull       phi_n = xi_dot.n + xi.m, m the m-terms of the flow -c past the hull.
// The code carries each with these signs and factors: the free-surface
// conditions' convection (frame velocity less base flow), their curvature
// term, the dynamic matrices' convection, and the hull's phi_t - U phi_x plus
// grad Phi.grad phi. Eliminating zeta at w_e, for the flow phi at U and psi
// at -U (c and kappa change sign), with D = c.grad and div c = kappa,
//   phi psi_z - psi phi_z = -(1/g) div[2 i w_e c phi psi + c (phi D psi - psi D phi)]:
// a divergence only because kappa = div c (without the curvature term a
// residue (kappa/g)(2 i w_e phi psi + phi D psi - psi D phi) is left). By
// Green's theorem the reversal then reduces to the waterline integral of
// c.nu phi psi (nu normal to the waterline in the plane) and to Tuck's
// relation on the hull, int n_k c.grad phi dS = int m_k phi dS + oint
// phi n_k (c x dl). Both vanish for the double-body flow, which is tangent to
// the hull and to its waterline. Neither does for the uniform stream: c.n =
// U n1, and c.nu != 0 on the waterline. By Stokes's theorem (phi at the
// waterline not 0) int n5 phi_x = int n3 phi + int n1 (z phi_x - x phi_z)
// - oint x phi dy: the uniform stream's convective pitch moment loses the
// waterline integral and gains the n1 term (measured on the memory flow of
// the forced heave: oint x phi dy (2.74, -0.22)e-6 against int n3 phi
// (2.24, -1.27)e-6, lengths in L, the identity within 5 %).
//
// Measured (forced heave 0.2 m and pitch 1 degree about the centre of
// gravity, w_e 1.174 rad/s, TSTEP 0.1 s unless given, the last 8 of 20
// periods; A in kg, kg m, kg m^2; B per second; "sum" is A35 + A53 and
// B35 + B53, the reversal's residue):
//   case                         A35      B35      A53      B53     A sum    B sum    B55
//   strip theory, Fn 0.3      -1.10e7  1.02e7   1.10e7  -1.02e7     0        0      7.13e8
//   IFSBC 1, Fn 0.3            -1.19e6  7.75e6   2.99e5  -5.84e6  -8.9e5   1.90e6   4.01e8
//     TSTEP 0.05               -1.22e6  7.75e6   2.74e5  -5.90e6  -9.5e5   1.85e6   3.99e8
//     fine free surface        -1.24e6  8.25e6   6.10e5  -6.30e6  -6.3e5   1.95e6   4.11e8
//     hull 60 x 15             -1.05e6  7.62e6   3.48e5  -6.01e6  -7.0e5   1.61e6   3.98e8
//     hull 80 x 20, 0.05 s     -1.00e6  7.53e6   3.50e5  -6.16e6  -6.5e5   1.37e6   3.95e8
//     NWL 80, 0.05 s           -9.62e5  7.45e6   4.33e5  -6.23e6  -5.3e5   1.21e6   3.97e8
//     NWL 160, 0.025 s         -7.68e5  7.25e6   4.85e5  -6.33e6  -2.8e5   9.2e5    3.93e8
//   IFSBC 1, Fn 0.2            -3.42e5  4.60e6  -1.29e5  -3.01e6  -4.7e5   1.60e6   5.10e8
//   IFSBC 1, Fn 0.1             1.37e5  2.38e6  -4.12e5  -1.47e6  -2.8e5   9.1e5    6.16e8
//     hull 60 x 15              1.82e5  2.30e6  -3.93e5  -1.57e6  -2.1e5   7.4e5    6.15e8
//     hull 80 x 20              2.06e5  2.26e6  -3.80e5  -1.62e6  -1.7e5   6.4e5    6.15e8
//     NWL 80                    2.00e5  2.23e6  -3.64e5  -1.62e6  -1.6e5   6.0e5    6.15e8
//     NWL 160                   2.43e5  2.14e6  -3.35e5  -1.66e6  -9.2e4   4.8e5    6.15e8
//   IFSBC 1, Fn 0.05            1.13e4  1.22e6  -1.49e5  -7.33e5  -1.4e5   4.9e5    6.45e8
//   IFSBC 0, Fn 0.3            -9.19e6  1.12e7  -4.92e6   5.00e5  -1.41e7  1.17e7   3.64e8
//     fine free surface        -8.87e6  1.19e7  -4.51e6   3.64e5  -1.34e7  1.23e7   3.74e8
//     hull 60 x 15             -9.18e6  1.13e7  -4.96e6   4.74e5  -1.41e7  1.17e7   3.63e8
//     NWL 80, 0.05 s           -9.20e6  1.13e7  -4.92e6   4.73e5  -1.41e7  1.17e7   3.62e8
//   IFSBC 0, Fn 0.2            -5.16e6  7.10e6  -4.46e6   1.17e6  -9.6e6   8.3e6    5.00e8
//   IFSBC 0, Fn 0.3, draft T/2 -1.69e7  1.39e7  -2.05e6   2.85e6  -1.89e7  1.68e7   6.21e8
//     draft T/4                -2.14e7  1.81e7  -2.90e4   2.94e6  -2.14e7  2.11e7   7.94e8
// The uniform stream's residue is converged in the free-surface grid, the
// hull grid and the step and grows as U (Fn 0.2 to 0.3: 0.68 and 0.71 for a
// speed ratio of 0.67), as the n1 and waterline terms do. On the shallower
// hulls (the same waterline, the draft and the centre of gravity scaled,
// n1 / n3 falling as T / L) the heave force of the pitch takes strip
// theory's values (draft T/4: A35 -2.14e7 against -U B33/w_e^2 = -1.69e7,
// B35 1.81e7 against U A33 = 1.76e7) while the pitch moment of the heave,
// which carries the waterline integral, goes to nothing (A53 -2.9e4, B53
// 2.9e6). With the double-body flow the residue is converged in the step and
// in the radial free-surface grid, and falls as the free surface is divided
// more finely along the waterline (NWL; the example has 42 divisions, the
// finer hull grids 62 and 82, the hull's own panels matter little: 80 x 20
// with 82 divisions 1.37e6 against 40 x 10 with 82 1.21e6). On 42, 82 and 162
// divisions the B sum is 1.85, 1.21, 0.92e6 at Fn 0.3 and 9.1, 6.0, 4.8e5 at
// Fn 0.1, the A sum -0.95, -0.53, -0.28e6 and -2.8, -1.6, -0.9e5: about first
// order, and the memory flow's share of the B sum at Fn 0.3 goes from 1.34e6
// to 0.36e6 (extrapolated 0.1e6), leaving the local flow's 0.56e6 (its
// m-terms, 3 %). So the double-body flow obeys the reversal in the limit; on
// the example's grid the residue is a quarter of the coupling (at low speed 40
// per cent: Fn 0.05, B35 1.22e6, B53 -0.73e6; strip theory U A33 = 1.69e6).
// The curvature term has the sign the reversal asks: a measuring build that
// scaled it by 1, 0 and -1 gave A sums -0.89e6, -2.89e6, -4.91e6 and B sums
// 1.90e6, 3.46e6, 5.05e6 at Fn 0.3 (B55 4.01, 4.02, 4.02e8), linear in the
// scale; no single factor on it closes both sums (1.45 would close A's, 2.2
// B's).
//
// Term by term (the force series of the two forced runs, Fn 0.3; the local
// flow is phi = 0 on the free surface, the memory flow the rest; B55 has no
// local-flow part, the hull being symmetric fore and aft):
//   term                          A35      B35      A53      B53   |  B55
//   IFSBC 1  local flow             0     1.753e7    0    -1.697e7 |   0
//            memory flow        -1.19e6  -9.78e6   2.99e5  1.112e7 | 4.007e8
//              rate -rho phi_t    3.74e6  -8.31e6  -2.45e6  9.55e6 | 3.983e8
//              convective         -4.94e6 -1.48e6   2.75e6  1.57e6 | 0.024e8
//            of the total, -rho grad Phi.grad phi
//                               -6.26e5   1.41e6  -6.36e5   1.20e6 | 0.05e8
//   IFSBC 0  local flow             0     2.285e7    0    -1.146e7 |   0
//            memory flow        -9.19e6  -1.162e7 -4.92e6  1.196e7 | 3.643e8
//              rate -rho phi_t   -4.09e6  -1.071e7 -7.57e6 1.247e7 | 3.915e8
//              convective         -5.10e6 -0.91e6   2.65e6 -0.51e6 | -0.272e8
// (The memory flow's rate part is measured by a build that left the convection
// out of the hull's potential rate; the convective part +rho c.grad phi is the
// difference.) The local flow obeys the reversal within 3 % with the
// double-body flow (its m-terms' discretisation) and breaks it two to one with
// the uniform stream, which goes through the hull: phi = 0 on the free surface
// and the waterline leaves no free-surface or waterline term, so the whole
// breach is the n1 term of Stokes's theorem. So the hull's pressure terms and
// m-terms keep the reversal. The double-body memory flow keeps a residue of
// 1.3e6 in B (1.34e6 on the example, 1.36e6 on the fine free surface, 0.83e6
// on the 60 x 15 hull, 0.36e6 on 162 waterline divisions) that the finer
// waterline takes down, most of it in the rate
// part (B sum 1.25e6, A sum 1.29e6); the convective part keeps it in B
// (0.09e6) and not in A (-2.18e6). Against strip theory the double-body
// added-mass couplings are a tenth or less (A35 -1.19e6, A53 2.99e5 against
// -1.10e7, 1.10e7): the pitch moment of the heave, which strip theory takes
// from the convective part, is 2.75e6 there.
//
// The pitch damping falls with speed (6.54e8 at rest, 6.16, 5.10, 4.01e8 at Fn
// 0.1, 0.2, 0.3; without the m-terms 6.27, 5.20, 3.96e8), where strip theory
// raises it by U^2/w_e^2 B33 (1.03e8 at Fn 0.3). The fall is the pitch
// velocity's own radiation, the rate part of the memory flow: the m-terms add
// 0.05e8 at Fn 0.3, the convective part about 0.03e8. It is converged (hull 60
// x 15 3.98e8, 80 x 20 3.95e8, the fine free surface 4.11e8, TSTEP 0.05
// 3.99e8), does not depend on the edge of the free surface or its beach
// (RadiationUnderWayIgnoresTheFreeSurfaceEdge), and the run astern mirrors the
// run ahead (RadiationUnderWayMirrorsAstern). Strip theory's B55 in the run's
// impedances brings the free pitch at Fn 0.3, lambda/L 1.25 from 2.72 to about
// 1.6 k A (the oracle 1.69), so this B55 carries the free pitch's excess. At
// tau = U w_e/g = 1.13 > 1/4 the hull radiates into the two wave systems
// behind it, where each strip of strip theory radiates its own 0.45 L wave at
// w_e; no independent truth of the three-dimensional pitch damping under way
// is at hand. The energy it radiates is checked instead
// (solve/tests/energy_balance_physics_test.cpp): the flux through boxes round
// the hull, with the waterline's and the m-term's shares, accounts for the
// fall, so it is what this linearisation radiates.
TEST(StripTheoryOracle, RadiationUnderWayObeysFlowReversal) {
  TempWorkdir wd("strip_theory_oracle_radiation_speed");
  mesh_example("wigley");
  const StripHull hull = wigley_strip_hull(rho, g);
  const double U = 0.3 * std::sqrt(g * L), k = 2 * pi / (1.25 * L), we = std::sqrt(g * k) + k * U;
  print_coefficients("Strip theory", strip_head_seas(hull, rho, g, k, U).coefficients);
  std::array<double, 8> local{};
  const std::array<double, 8> q =
      forced_radiation(U, we, hull, "  IFOUT(13) = 1\n  IFOUT(18) = 1\n  IFOUT(19) = 1\n", &local);
  print_coefficients("Run at Fn 0.3", q);
  print_coefficients("Its local flow", local);
  std::cout << "Reversal residues at Fn 0.3: local flow B35 + B53 = " << local[3] + local[5] << " ("
            << (local[3] + local[5]) / local[3]
            << " of its B35), A35 + A53 = " << local[2] + local[4]
            << "; whole radiation B35 + B53 = " << q[3] + q[5] << ", A35 + A53 = " << q[2] + q[4]
            << "\n";
  EXPECT_LT(std::fabs(local[3] + local[5]), 0.01 * std::fabs(local[3]));
  EXPECT_GT(local[3], 0.0);
}

// The example's hull with its free surface's radial spacing scaled by SCRAD
// (1: the example's own), meshed and set up into the working folder.
void mesh_divided_across_the_waterline(double SCRAD) {
  namespace fs = std::filesystem;
  if (SCRAD == 1.0) return mesh_example("wigley");
  const std::string name = "wigley_scrad" + std::to_string(static_cast<int>(100 * SCRAD));
  const fs::path examples = fs::current_path() / "examples";
  fs::create_directories(examples / name);
  for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
    fs::copy_file(e.path(), examples / name / e.path().filename());
  const fs::path defaults = examples / name / "defaults.inp";
  std::string text = read_all(defaults);
  std::ostringstream members;
  members << "  NWL = 42\n  SCRAD = " << SCRAD << "\n";
  text.insert(text.rfind('/'), members.str());
  write_file(defaults, text);
  const fs::path dir =
      testing::meshed_hull(name, "", examples, TAVIK_TEST_CACHE, TAVIK_MESH_EXE, TAVIK_SETUP_EXE);
  fs::remove_all(examples);
  ASSERT_FALSE(dir.empty()) << "meshing " << name << " failed";
  testing::copy_meshed_hull(dir);
}

// The reversal with the double-body flow as the free surface is divided more
// finely across the waterline, Fn 0.3, forced heave and pitch as above: the
// example's free surface (radial steps of about 3.5 m next to the hull, 42
// divisions along the waterline) at TSTEP 0.1 s, then its radial steps
// halved near the hull (SCRAD 0.5) at 0.05 s (the Courant number across the
// waterline kept). Measured (A in kg m, B in kg m/s; "memory" the memory
// flow's share, the DETFRC "_memory_flow" series, "rest" the local flow's
// and the waterline's):
//   radial step   A sum     B sum     memory B sum   rest of B
//   SCRAD 1      -5.35e5    9.26e5    8.28e5         9.8e4
//   SCRAD 0.5    -3.94e5    3.72e5    2.52e5         1.20e5
//   SCRAD 0.25   -3.33e5    1.07e5   -2.6e4          1.33e5   (0.025 s; not run here)
// The residues fall at first order in the radial step (observed order 1.05
// in the memory flow's and the whole B sum, 1.2 in the A sum over the
// three), so the limit is f(0.5) + (f(0.5) - f(1)): A sum -2.53e5, B sum
// -1.82e5, memory flow's B sum -3.24e5 (with the two finer grids -2.72e5,
// -1.58e5, -3.04e5), against U A33 = 1.14e7 and the coupling's scale
// U B33 / w_e^2 = 1.02e7: 2.5 %, 1.6 % and 2.8 %. The division along the
// waterline does not move them: the memory flow's B sum is 8.28e5, 7.92e5
// and 8.19e5 with NWL 42, 80 and 160 at the example's radial step (TSTEP
// 0.1, 0.05, 0.025 s). The first free-surface column's base-flow
// curvature, the kinematic condition's term zeta d2(Phi)/dz2 there, comes
// from a quadratic fit through the nearest real panels, second order
// pointwise (solve/free_surface/tests/base_flow_curvature_test.cpp). (Before, the
// ghost ring's empty points and zero flow entered that column's plane fit:
// the memory flow's B sum was 1.35e6, 0.65e6, 0.36e6 with NWL 42, 80, 160,
// a fall that came from the fit's error, not from the grid converging, and
// 1.35e6, 1.17e6, 1.17e6 with SCRAD 1, 0.5, 0.25: no convergence across the
// waterline.) Where the first order sits, by measuring builds (B and A
// sums at SCRAD 1 and 0.5): the row next to the waterline carries a share
// of the couplings that does not shrink with its width (zero curvature on
// the entries next to the ring: B sum 3.36e6 and 3.06e6, A sum -2.09e6 and
// -1.42e6), so the curvature's error there enters the couplings at its own
// order. Differences along the entry's grid lines in place of the quadratic
// surfaces (three points centred, four one-sided across the ring, third
// order across the waterline) gave 6.20e5, 0.80e5 and -0.53e5 in B at
// SCRAD 1, 0.5, 0.25 (order 2.0; memory flow 5.21e5, -0.40e5, -1.86e5,
// order 1.9) and -3.62e5, -2.90e5, -3.20e5 in A (not monotone), limits
// -0.97e5 (0.9 %), -2.35e5 (2.0 %) and about -3.2e5 (3 %): the same limits
// within the extrapolation's reach, but the steered box barge's free
// surface under way then grows until the run stops (the restart checks'
// runs at 4 m/s), so the quadratic surfaces stay. The
// radial slope of the elevation in that row's convection, taken one-sided
// from the entries' values in place of the spline tied to the ring, moves
// the B sum by 1.42e6 and 0.59e6 (first order) and does not close it.
// The local flow's B residue (0.9 % of U A33, its m-terms
// beside the knife stem, stern and keel) is the hull grid's, not the free
// surface's, and falls with the hull's panels
// (solve/tests/local_flow_reversal_physics_test.cpp). The check: the whole
// B sum's limit within 2 % of U A33 (measured 1.6 %), the A sum's within 3
// % of the coupling's scale and the memory flow's B sum's within 3.5 % of
// U A33 (measured 2.5 % and 2.8 %, what the first-order term across the
// waterline leaves of them); a free-surface scheme that breaks the reversal at first order in
// the speed leaves a quarter and more (without the curvature term the
// memory flow's B sum is 26 % of U A33), the ghost-ring fit 10 %.
TEST(StripTheoryOracle, RadiationUnderWayObeysFlowReversalAsTheWaterlineIsDivided) {
  namespace fs = std::filesystem;
  const StripHull hull = wigley_strip_hull(rho, g);
  const double U = 0.3 * std::sqrt(g * L), k = 2 * pi / (1.25 * L), we = std::sqrt(g * k) + k * U;
  struct Grid {
    double SCRAD;  // the radial step's scale
    double dt;     // [s]
  };
  const Grid grids[2] = {{1.0, 0.1}, {0.5, 0.05}};
  std::vector<std::array<double, 8>> q[2];
  for (size_t n = 0; n < 2; ++n) {
    TempWorkdir wd("strip_theory_oracle_waterline_" + std::to_string(n));
    mesh_divided_across_the_waterline(grids[n].SCRAD);
    ASSERT_FALSE(HasFatalFailure());
    q[n] = forced_radiation_components(U, we, hull, "", {"fpress", "memory_flow"}, grids[n].dt);
    ASSERT_EQ(q[n].size(), 2u);
  }
  const double UA33 = U * q[1][0][0], coupling = U * q[1][0][1] / (we * we);
  // The first-order limit of a sum of terms a and b of component c, the
  // radial step halved.
  const double r = 1.0;
  auto limit = [&](size_t c, size_t a, size_t b) {
    const double coarse = q[0][c][a] + q[0][c][b], fine = q[1][c][a] + q[1][c][b];
    return fine + (fine - coarse) * r;
  };
  for (size_t n = 0; n < 2; ++n) {
    std::cout << "SCRAD " << grids[n].SCRAD << ": A sum " << q[n][0][2] + q[n][0][4] << ", B sum "
              << q[n][0][3] + q[n][0][5] << ", memory flow's B sum " << q[n][1][3] + q[n][1][5]
              << "\n";
    print_coefficients("  total", q[n][0]);
  }
  std::cout << "limits: A sum " << limit(0, 2, 4) << ", B sum " << limit(0, 3, 5)
            << ", memory flow's B sum " << limit(1, 3, 5) << "; U A33 " << UA33
            << ", U B33 / w_e^2 " << coupling << "\n";
  EXPECT_LT(std::fabs(limit(0, 2, 4)), 0.03 * coupling);
  EXPECT_LT(std::fabs(limit(1, 3, 5)), 0.035 * UA33);
  EXPECT_LT(std::fabs(limit(0, 3, 5)), 0.02 * UA33);
}

// At low speed the couplings grow in proportion to the speed, and their
// slope obeys the reversal: d(B35 + B53)/dU = 0 and d(A35 + A53)/dU = 0.
// Forced as above (w_e = 1.174 rad/s at both speeds, TSTEP 0.1 s: U dt / h
// at most 0.2 across the waterline with the radial steps halved) at Fn
// 0.05 and 0.1, each sum carried to the limit of the division across the
// waterline as in the check above. Measured (A in kg m, B in kg m/s;
// slopes per m/s between U = 1.57 and 3.13 m/s):
//   Fn    radial step  A sum    B sum    memory B sum  rest of B
//   0.05  SCRAD 1     -6.91e4   2.82e5   2.65e5        1.6e4
//   0.05  SCRAD 0.5   -2.87e4   1.75e5   1.55e5        2.0e4
//   0.1   SCRAD 1     -1.46e5   5.14e5   4.81e5        3.3e4
//   0.1   SCRAD 0.5   -6.53e4   3.06e5   2.67e5        4.0e4
//   slope of the limits: A sum 2.1e3 (0.18 % of B33 / w_e^2 = 1.18e6),
//   memory B sum 4.6e3 (0.42 % of A33 = 1.10e6), whole B sum 1.96e4 (1.8 %,
//   the local flow's m-terms about 1.1e4 of it, the hull grid's residue of
//   the check above). Before the curvature's fit next to the waterline
//   left the ghost ring out, the same check on NWL 42 and 82 gave 0.02 %,
//   2.5 % and 3.4 %.
// On the example's grid alone the B sum is a quarter of B35 at Fn 0.05:
// the low-speed slope is where a reversal broken at first order in the
// speed shows most. The check: the A sum's, the memory flow's B sum's and
// the whole B sum's slopes within 5 % of B33 / w_e^2 and A33 (strip
// theory's slopes of the couplings).
TEST(StripTheoryOracle, RadiationAtLowSpeedObeysFlowReversalInItsSlope) {
  const StripHull hull = wigley_strip_hull(rho, g);
  const double k = 2 * pi / (1.25 * L), we = std::sqrt(g * k) + k * 0.3 * std::sqrt(g * L);
  const double fn[2] = {0.05, 0.1};
  const double SCRAD[2] = {1.0, 0.5};
  std::vector<std::array<double, 8>> q[2][2];  // grid, speed
  for (size_t n = 0; n < 2; ++n) {
    TempWorkdir wd("strip_theory_oracle_low_speed_" + std::to_string(n));
    mesh_divided_across_the_waterline(SCRAD[n]);
    ASSERT_FALSE(HasFatalFailure());
    std::future<std::vector<std::array<double, 8>>> runs[2];
    for (size_t v = 0; v < 2; ++v) {
      const double U = fn[v] * std::sqrt(g * L);
      runs[v] = std::async(std::launch::async, [&hull, U, we, v] {
        return forced_radiation_components(U, we, hull, "", {"fpress", "memory_flow"}, 0.1, 1,
                                           "speed" + std::to_string(v) + "_");
      });
    }
    for (size_t v = 0; v < 2; ++v) {
      q[n][v] = runs[v].get();
      ASSERT_EQ(q[n][v].size(), 2u);
    }
  }
  // The slope of the first-order limit of the sum of terms a and b of
  // component c, the radial step halved.
  const double r = 1.0;
  auto slope = [&](size_t c, size_t a, size_t b) {
    double lim[2];
    for (size_t v = 0; v < 2; ++v) {
      const double coarse = q[0][v][c][a] + q[0][v][c][b], fine = q[1][v][c][a] + q[1][v][c][b];
      lim[v] = fine + (fine - coarse) * r;
    }
    return (lim[1] - lim[0]) / ((fn[1] - fn[0]) * std::sqrt(g * L));
  };
  for (size_t n = 0; n < 2; ++n)
    for (size_t v = 0; v < 2; ++v)
      std::cout << "Fn " << fn[v] << ", SCRAD " << SCRAD[n] << ": A sum "
                << q[n][v][0][2] + q[n][v][0][4] << ", B sum " << q[n][v][0][3] + q[n][v][0][5]
                << ", memory flow's B sum " << q[n][v][1][3] + q[n][v][1][5] << ", B35 "
                << q[n][v][0][3] << "\n";
  const double A33 = q[1][0][0][0], coupling = q[1][0][0][1] / (we * we);
  std::cout << "slopes: A sum " << slope(0, 2, 4) << ", B sum " << slope(0, 3, 5)
            << ", memory flow's B sum " << slope(1, 3, 5) << "; A33 " << A33 << ", B33 / w_e^2 "
            << coupling << "\n";
  EXPECT_LT(std::fabs(slope(0, 2, 4)), 0.05 * coupling);
  EXPECT_LT(std::fabs(slope(1, 3, 5)), 0.05 * A33);
  EXPECT_LT(std::fabs(slope(0, 3, 5)), 0.05 * A33);
}

// The radiation under way does not reach back from the edge of the free
// surface. At Fn 0.3 and w_e = 1.174 rad/s (tau = U w_e / g = 1.13 > 1/4)
// every wave the forced hull makes at w_e carries its energy, relative to
// the hull, into a wedge behind it: along the track the two systems of
// (k U - w_e)^2 = g k, 0.20 L and 1.25 L long, fall back at 12.2 m/s and
// 2.4 m/s, and no system of this frequency runs forward. Whatever the edge
// or a reflecting beach sends back cannot reach the hull, so the
// coefficients under way must not depend on where the free surface ends or
// on its beach (at rest the same waves spread all round at g / (2 w) =
// 4.2 m/s and come back from an edge without a beach). Measured (TSTEP
// 0.1 s, last 8 of 20 periods; the edge in L from midships; A, B in kg,
// kg/s, kg m^2, kg m^2/s):
//                               edge  A33     B33     A55     B55     B35     B53
//   Fn 0.3  RAD 1.0, no beach   1.76  1.174e6 1.495e6 5.561e8 4.112e8 6.376e6 -7.647e6
//           RAD 1.0             1.76  1.175e6 1.497e6 5.570e8 4.112e8 6.383e6 -7.653e6
//           RAD 2.0             2.82  1.178e6 1.500e6 5.572e8 4.114e8 6.427e6 -7.681e6
//           RAD 3.0 (example)   3.96  1.179e6 1.501e6 5.572e8 4.113e8 6.438e6 -7.691e6
//           RAD 4.5             5.61  1.179e6 1.501e6 5.572e8 4.114e8 6.444e6 -7.684e6
//           RAD 6.0             6.71  1.179e6 1.501e6 5.572e8 4.114e8 6.441e6 -7.681e6
//   Fn 0    RAD 3.0 (example)   3.96  1.076e6 1.633e6 3.932e8 6.542e8
//           RAD 1.0             1.76  1.080e6 1.646e6 3.947e8 6.518e8
//           RAD 1.0, no beach   1.76  0.727e6 2.165e6 6.282e8 5.913e8
// On the example's grid BEACH_WIDTH 0, 0.25 and 0.75 in place of 0.5 give
// B55 4.114e8, 4.113e8, 4.114e8 and B33 1.502e6, 1.501e6, 1.500e6; 12 and
// 30 periods in place of 20 B55 4.106e8 and 4.122e8 (in the 30 periods'
// run 4.106e8, 4.113e8, 4.116e8 over periods 4-12, 8-16, 20-28: no slow
// growth). The free hull at Fn 0.3, lambda/L 1.25 (the free-motion check's
// run) pitches 2.6237, 2.6239, 2.6237, 2.6237 k A on the example's grid, at
// RAD 2.0, at RAD 6.0 and without a beach. So the domain and the beach are
// not what lowers the pitch damping under way, nor is the free surface's
// resolution near the hull (TSTEP 0.05 s: B55 4.094e8 on the example's
// grid, 4.070e8 with the waterline divided in 80 (NWL), 4.199e8 with the
// radial steps halved (SCRAD 0.5)). The check: the shortest
// domain without a beach against the example within 1 % on the diagonal
// terms and within 1 % of strip theory's coupling U B33 / w_e^2 = 1.1e7 on
// the couplings (measured 0.4 % and 0.6 %, the outer grid's own change);
// a wave come back from the edge moves them by 10 to 60 %, as at rest.
TEST(StripTheoryOracle, RadiationUnderWayIgnoresTheFreeSurfaceEdge) {
  namespace fs = std::filesystem;
  const StripHull hull = wigley_strip_hull(rho, g);
  const double U = 0.3 * std::sqrt(g * L), k = 2 * pi / (1.25 * L), we = std::sqrt(g * k) + k * U;
  const double coupling = std::fabs(strip_head_seas(hull, rho, g, k, U).coefficients[2]);
  std::array<double, 8> q[2];
  {
    TempWorkdir wd("strip_theory_oracle_example_edge");
    mesh_example("wigley");
    q[0] = forced_radiation(U, we, hull);
  }
  {
    // The example with its free surface ending 1.26 L behind the stern.
    TempWorkdir wd("strip_theory_oracle_short_edge");
    const fs::path examples = fs::current_path() / "examples";
    fs::create_directories(examples / "wigley_short_domain");
    for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
      fs::copy_file(e.path(), examples / "wigley_short_domain" / e.path().filename());
    const fs::path defaults = examples / "wigley_short_domain" / "defaults.inp";
    std::string text = read_all(defaults);
    text.insert(text.rfind('/'), "  RAD = 1.0\n");
    write_file(defaults, text);
    const fs::path dir = testing::meshed_hull("wigley_short_domain", "", examples, TAVIK_TEST_CACHE,
                                              TAVIK_MESH_EXE, TAVIK_SETUP_EXE);
    ASSERT_FALSE(dir.empty()) << "meshing the short domain failed";
    testing::copy_meshed_hull(dir);
    q[1] = forced_radiation(U, we, hull, "  BEACH_WIDTH = 0.0\n");
  }
  print_coefficients("Run at Fn 0.3, the example's free surface", q[0]);
  print_coefficients("Run at Fn 0.3, RAD 1.0 without a beach", q[1]);
  for (const int c : {0, 1, 6, 7}) EXPECT_NEAR(q[1][c] / q[0][c], 1.0, 0.01) << "term " << c;
  for (const int c : {2, 3, 4, 5})
    EXPECT_LT(std::fabs(q[1][c] - q[0][c]), 0.01 * coupling) << "term " << c;
}

}  // namespace
}  // namespace tavik::solve::test
