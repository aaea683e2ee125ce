// The local flow under way (the hull problem with phi = 0 on the free
// surface) against the flow-reversal relation and two closed forms, whole
// runs set-up -> solve: the damping matrix RLB that the ship-parameter file
// prints (four digits) is the local flow's force per unit velocity, the one
// the pressure step integrates at every step.
//
// Why the local flow must obey the reversal. With the unit-velocity and
// unit-displacement potentials psi1_j, psi2_j (d psi1_j/dn = n_j, d psi2_j/dn
// = m_j on the hull, both 0 on z = 0), the local flow's force on mode k per
// unit velocity of mode j is
//   B_kj = -rho int n_k W.grad psi1_j dS + rho int n_k psi2_j dS,
// W the relative steady flow. Green's theorem (both potentials vanish on the
// free surface) turns int n_k psi2_j into int m_j psi1_k, and Tuck's
// relation (psi1_k vanishes on the waterline, W is tangent to the hull) into
// int n_j W.grad psi1_k: so B_kj = -B_jk, and for a hull symmetric fore and
// aft B35 + B53 = 0 at every speed. On the grid the panel method keeps
// Green's theorem to its discretisation, and Tuck's relation holds as far as
// the m-terms' flux through each panel, its loop integral of dl x W, and the
// pressure's gradient of psi1 agree. The m-terms' loops run round the panels
// themselves (the knife-edge stem and stern and the V keel of the Wigley
// included), so both residues fall with the grid, on hulls with edges as on
// smooth ones. Before, the loops round cells between the collocation
// points' midpoints stopped half a panel short of those edges, their means
// were spread over whole panels, and the Wigley's residue grew with the grid
// (3.4 %, 4.5 %, 4.9 % of B35 on 40 x 10, 60 x 15, 80 x 20 panels).
//
// The uniform stream does not carry the reversal into the hull's forces (it
// is not tangent to the hull; Tuck's relation leaves its n1 terms), and the
// half-immersed sphere pitched about its centre shows both base flows in
// closed form: with the uniform stream the pitch m-term is U n3 (the pitch
// displacement turns the hull's normal into the stream), so psi2_5 = U
// psi1_3 and B35 = U A33 = U pi rho R^3 / 3 (the local flow's A33 that of
// infinite frequency, rho pi R^3 / 3), B53 = 0 (n5 = 0 on a sphere about its
// centre); with the double-body flow the sphere pitched about its centre
// leaves the flow round it as it is: n5 = 0 and m5 = 0, no force of any
// kind from the speed terms.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <future>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "setup/tests/sheet_meshes.hpp"
#include "solve/tests/ship_parameter_file.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

namespace fs = std::filesystem;
using testing::last_line;
using testing::read_all;
using testing::run;
using testing::TempWorkdir;
using testing::write_file;

constexpr double pi = std::numbers::pi, g = 9.80665, rho = 1025.0;

using Matrix = std::vector<std::vector<double>>;

// The starboard half of the ellipsoid x^2/a^2 + y^2/b^2 + z^2/c^2 = 1 below
// the waterline, meshed like a hull: the first direction along x from stern
// to bow (the ends are the grid's poles), the second from the keel up.
setup::test::Sheet half_ellipsoid(double a, double b, double c, int nx, int ng) {
  setup::test::Sheet s;
  s.I = nx, s.J = ng;
  s.point = [=](int p, int q, double x[3]) {
    const double th = pi * p / nx, ps = 0.5 * pi * q / ng;
    const double r = (p == 0 || p == nx) ? 0.0 : std::sin(th);
    x[0] = -a * std::cos(th), x[1] = b * r * std::sin(ps), x[2] = -c * r * std::cos(ps);
  };
  return s;
}

// The free surface round it: rings out from the waterline (the hull's
// waterline nodes, bow first so that the sheet's normal points up), the k-th
// ring d_k = first (q^k - 1) / (q - 1) off it, out to `outer`.
setup::test::Sheet sea_rings(double a, double b, int nx, int nr, double first, double outer) {
  double lo = 1.0001, hi = 3.0, q = 1;
  for (int i = 0; i < 200; ++i) {
    q = 0.5 * (lo + hi);
    (first * (std::pow(q, nr) - 1) / (q - 1) > outer ? hi : lo) = q;
  }
  setup::test::Sheet s;
  s.I = nr, s.J = nx, s.KP = 3, s.MP = 0;
  s.point = [=](int p, int k, double x[3]) {
    const double d = first * (std::pow(q, p) - 1) / (q - 1), th = pi * (1.0 - double(k) / nx);
    x[0] = -(a + d) * std::cos(th), x[1] = (b + d) * std::sin(th), x[2] = 0;
  };
  return s;
}

struct LocalFlow {
  Matrix A, B;  // RLA [kg, kg m, kg m^2], RLB [kg/s, kg m/s, kg m^2/s]
};

// The set-up and one step of the hull held at speed U with the base flow of
// IFSBC in folder dir (holding hull.ssg), ALENGTH L.
std::future<LocalFlow> local_flow(const fs::path& dir, double L, double U, int IFSBC) {
  return std::async(std::launch::async, [=] {
    std::ostringstream s;
    s.precision(8);
    s << "&TAVIK_INP\n  ALENGTH = " << L << "\n  FILE_SSG = 'hull.ssg'\n  FILEJOU = 'hull'\n/\n";
    write_file(dir / "setup.inp", s.str());
    EXPECT_EQ(run({"/usr/bin/env", "-C", dir.string(), TAVIK_SETUP_EXE, "/INPUT=setup"}), 0);
    const std::string name = "local" + std::to_string(IFSBC);
    s.str("");
    // The step is the free surface's limit at this speed for the finest
    // rings; one is enough, the local flow is solved before it.
    s << "&TAVIK_INP\n  ALENGTH = " << L << "\n  GRAV = " << g << "\n  DENSITY = " << rho
      << "\n  FILE_SSG = 'hull.ssg'\n  FILEJOU = 'hull'\n  SHIPPAR = '" << name
      << ".par'\n  FILEMOT = '0'\n  MODE = -1\n  ILIN = 0\n  LOUTGLO = F\n  MASS = 1.0E6\n"
      << "  RGYR_X = 1.0\n  RGYR_Y = 1.0\n  RGYR_Z = 1.0\n  SPEEDX = " << U
      << "\n  IFSBC = " << IFSBC << "\n  NTHRDS = 1\n  TSTEP = 0.005\n  TMAX = 0.005\n/\n";
    write_file(dir / (name + ".inp"), s.str());
    EXPECT_EQ(run({"/usr/bin/env", "-C", dir.string(), TAVIK_SOLVE_EXE, "/INPUT=" + name}), 0)
        << last_line(dir / (name + ".LIS"));
    const std::string par = (dir / (name + ".par")).string();
    return LocalFlow{matrix_block(par, "RLA:"), matrix_block(par, "RLB:")};
  });
}

// The half-immersed ellipsoid's folder: nx x ng hull panels, the free surface
// out to `outer` with its first ring a hull panel's length at midships off.
fs::path ellipsoid_folder(const std::string& name, double a, double b, double c, int nx, int ng,
                          double outer) {
  const fs::path dir = fs::current_path() / name;
  fs::create_directories(dir);
  setup::test::write_ssg(
      (dir / "hull.ssg").string(), 1,
      {half_ellipsoid(a, b, c, nx, ng), sea_rings(a, b, nx, 3 * nx / 4, pi * a / nx, outer)},
      "half ellipsoid");
  return dir;
}

// The sphere of radius R = 10 m pitched about its centre at U = 4.2 m/s
// (U / sqrt(g R) = 0.42), on 40 x 10 and 60 x 15 hull panels, the free
// surface out to 3 R. Measured (U A33 = 4.51e6 kg; B35, B53 and B55 / R in
// kg m/s):
//   panels   base flow       A33 / (rho pi R^3/3)  B35       B53       B55 / R
//   40 x 10  uniform stream  1.0006               4.512e6   -1.66e4   6.0e-3
//            double body                          3.85e4    -2.49e4   3.3e-4
//   60 x 15  uniform stream  1.0015               4.517e6   -7.41e3   -4.6e-3
//            double body                          1.71e4    -1.11e4   1.2e-4
// What is left is the flat panels' own pitch normal: n5 = z n1 - x n3 at the
// panel's centre does not vanish on a panel inscribed in the sphere (1.5e-3
// at most on 40 x 10), and B53 and the double body's B35 with it; they fall
// at second order. (With the rotations' n x W taken at the collocation point
// in place of the panel's loop about it, the double body's B35 was 5.39e4
// and 2.41e4, twice as large.) The check, as the closed forms ask: B35 of
// the uniform stream within 1 % of U pi rho R^3 / 3 (the panels' A33 within
// 0.15 %), and every other entry of the pitch row and column within 1 % of
// U A33, with the finer grid's double-body residue below the coarser's.
TEST(LocalFlowReversal, SpherePitchedAboutItsCentreUnderWay) {
  TempWorkdir wd("local_flow_sphere");
  const double R = 10.0, U = 4.2, UA33 = U * pi * rho * R * R * R / 3;
  const int sizes[2] = {40, 60};
  std::vector<std::future<LocalFlow>> runs;
  for (const int n : sizes) {
    for (const int ifsbc : {0, 1}) {
      const fs::path dir = ellipsoid_folder(
          "sphere" + std::to_string(n) + "_" + std::to_string(ifsbc), R, R, R, n, n / 4, 3 * R);
      runs.push_back(local_flow(dir, 2 * R, U, ifsbc));
    }
  }
  double residue[2] = {0, 0};
  for (size_t i = 0; i < runs.size(); ++i) {
    const LocalFlow f = runs[i].get();
    ASSERT_EQ(f.B.size(), 6u);
    const int n = sizes[i / 2], ifsbc = int(i % 2);
    const double B35 = f.B[2][4], B53 = f.B[4][2], B55 = f.B[4][4] / R;
    SCOPED_TRACE(::testing::Message() << n << " x " << n / 4 << " panels, IFSBC " << ifsbc);
    std::cout << n << " x " << n / 4 << " panels, IFSBC " << ifsbc << ": A33 / (rho pi R^3 / 3) "
              << f.A[2][2] / (pi * rho * R * R * R / 3) << ", B35 " << B35 << ", B53 " << B53
              << ", B55 / R " << B55 << " (U A33 " << UA33 << ")\n";
    if (ifsbc == 0)
      EXPECT_NEAR(B35 / UA33, 1.0, 0.01);
    else
      EXPECT_LT(std::fabs(B35), 0.01 * UA33);
    EXPECT_LT(std::fabs(B53), 0.01 * UA33);
    EXPECT_LT(std::fabs(B55), 0.01 * UA33);
    if (ifsbc == 1) residue[i / 2] = std::max(std::fabs(B35), std::fabs(B53));
  }
  EXPECT_LT(residue[1], residue[0]);
}

// The reversal's residue B35 + B53 of the local flow relative to B35 at
// Fn 0.3, the base flow the double body's.
double reversal_residue(const LocalFlow& f) {
  EXPECT_EQ(f.B.size(), 6u);
  if (f.B.size() != 6) return 1.0;
  return (f.B[2][4] + f.B[4][2]) / f.B[2][4];
}

// A smooth hull: the half-immersed ellipsoid of the Wigley's main
// dimensions (semi-axes 50 m, 5 m, 6.25 m), at Fn 0.3 on L = 100 m, the free
// surface out to 3 L. Measured (B35, B53 in kg m/s; the residue B35 + B53 of
// B35):
//   panels   B35       B53        residue
//   40 x 10  2.331e7   -2.315e7   0.69 %
//   60 x 15  2.326e7   -2.320e7   0.26 %
// second order (2.4 for a panel ratio of 1.5, within the file's four digits,
// +-0.04 % of B35 on the residue). On a free surface whose first ring lies
// 1.2 m off the waterline in place of a panel's length the residues are
// 0.34 % and 0.13 %, and the m-terms as means over cells between the
// collocation points gave -0.52 % and -0.26 % there: on a smooth hull both
// forms converge. The check: within 1 % on both grids, the finer below half
// the coarser's.
TEST(LocalFlowReversal, SmoothHullObeysTheReversal) {
  TempWorkdir wd("local_flow_ellipsoid");
  const double L = 100.0, U = 0.3 * std::sqrt(g * L);
  const int sizes[2] = {40, 60};
  std::vector<std::future<LocalFlow>> runs;
  for (const int n : sizes)
    runs.push_back(local_flow(
        ellipsoid_folder("ellipsoid" + std::to_string(n), 50.0, 5.0, 6.25, n, n / 4, 3 * L), L, U,
        1));
  double residue[2];
  for (size_t i = 0; i < 2; ++i) {
    const LocalFlow f = runs[i].get();
    residue[i] = reversal_residue(f);
    std::cout << "Ellipsoid, " << sizes[i] << " x " << sizes[i] / 4 << " panels: B35 " << f.B[2][4]
              << ", B53 " << f.B[4][2] << ", residue " << residue[i] << "\n";
    EXPECT_LT(std::fabs(residue[i]), 0.01) << sizes[i] << " panels";
  }
  EXPECT_LT(std::fabs(residue[1]), 0.5 * std::fabs(residue[0]));
}

// The Wigley (L 100 m, B 10 m, T 6.25 m) meshed by the mesh program with
// nbx x nbz hull panels (the free surface follows), in folder dir.
void mesh_wigley(const fs::path& dir, int nbx, int nbz) {
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
    fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
  std::string d = read_all(dir / "defaults.inp");
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"NBX = 40", "NBX = " + std::to_string(nbx)},
        {"NBZ = 10", "NBZ = " + std::to_string(nbz)}}) {
    const size_t at = d.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    d.replace(at, from.size(), to);
  }
  write_file(dir / "defaults.inp", d);
  ASSERT_EQ(run({"/usr/bin/env", "-C", dir.string(), TAVIK_MESH_EXE, "/MODE=BATCH",
                 "/INPUT=defaults.inp"}),
            0);
  fs::copy_file(dir / "wigley.ssg", dir / "hull.ssg", fs::copy_options::overwrite_existing);
}

// The Wigley, whose knife-edge stem and stern and V keel carry the double
// body's singular m-terms (the flow goes into stagnation at the stem within
// a fraction of a panel), at Fn 0.3, pitch about midships on the waterline.
// Measured (B35, B53 in kg m/s; residue B35 + B53 of B35):
//   panels   B35       B53        residue   | cells between the collocation
//   40 x 10  1.698e7   -1.688e7   0.59 %    | points: 3.35 %
//   60 x 15  1.699e7   -1.693e7   0.35 %    | 4.54 %
//   80 x 20  1.700e7   -1.696e7   0.24 %    | 4.91 %
// falling at first to second order (the file's four digits make +-0.04 %),
// of it Green's theorem's share on the grid about -0.4 % and Tuck's relation's
// +1.0 %, +0.7 %, +0.5 % (split from the panels' values): the pressure's
// spline gradient and the panels' side differences agree to first order
// beside the knife edges. B35 itself is converged to 0.1 % (the cells' B35
// moved 1.2 % over the same grids). Not run here: the Wigley's sections on an
// elliptic waterline (the V keel kept, no knife-edge stem; its own free
// surface of rings) gives 1.4 %, 0.66 %, 0.33 % on the same grids, the cells
// -2.4 %, -2.2 %, -1.9 %. The check: within 1 % on every grid and
// 0.5 % on the finest, 80 x 20, which is the grid to take for the local
// flow's couplings to better than 1 % (the example's 40 x 10 is within it).
TEST(LocalFlowReversal, WigleyObeysTheReversalConvergingWithTheHullGrid) {
  TempWorkdir wd("local_flow_wigley");
  const double L = 100.0, U = 0.3 * std::sqrt(g * L);
  const std::array<std::array<int, 2>, 3> grids = {{{40, 10}, {60, 15}, {80, 20}}};
  std::vector<std::future<LocalFlow>> runs;
  for (const auto& [nbx, nbz] : grids) {
    const fs::path dir = fs::current_path() / ("wigley" + std::to_string(nbx));
    mesh_wigley(dir, nbx, nbz);
    runs.push_back(local_flow(dir, L, U, 1));
  }
  double residue[3];
  for (size_t i = 0; i < 3; ++i) {
    const LocalFlow f = runs[i].get();
    residue[i] = reversal_residue(f);
    std::cout << "Wigley, " << grids[i][0] << " x " << grids[i][1] << " panels: B35 " << f.B[2][4]
              << ", B53 " << f.B[4][2] << ", residue " << residue[i] << "\n";
    EXPECT_LT(std::fabs(residue[i]), 0.01) << grids[i][0] << " panels";
  }
  EXPECT_LT(std::fabs(residue[2]), 0.005);
  EXPECT_LT(std::fabs(residue[2]), std::fabs(residue[0]));
}

}  // namespace
}  // namespace tavik::solve::test
