// The steady waves of the fixed Wigley hull (L 100 m, B 10 m, T 6.25 m) in
// calm water: at Fn 0.3 on converging free-surface grids the transverse
// Kelvin wave behind the hull against Kelvin's length, the thin-ship wave
// pattern of the same hull and the free-surface scheme's own numerical
// dispersion, and the divergent waves against Kelvin's dispersion; from
// Fn 0.2 to 0.4 the wave resistance against Michell's.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/michell.hpp"
#include "solve/tests/series_fit.hpp"
#include "solve/tests/solve_examples.hpp"
#include "solve/tests/steady_wave_field.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve::test {
namespace {

namespace fs = std::filesystem;
using testing::last_line;
using testing::read_all;
using testing::run;
using testing::TempWorkdir;
using testing::write_file;

constexpr double g = 9.80665, L = 100.0, pi = std::numbers::pi;
const double U = 0.3 * std::sqrt(g * L);
const WigleyHull wigley{L, 10.0, 6.25};

// The free waves of Michell's thin ship behind the hull, in the frame of the
// hull (Havelock's form of the far field): with lambda = sec(theta) and
// k = k0 lambda^2, k0 = g / U^2,
//   zeta(p, y) ~ int lambda^3 J(lambda) sin(k (p L cos(theta) + y sin(theta))) dtheta,
// p L the distance behind midships, J Michell's kernel of the Wigley hull
// (its I vanishes). The amplitude's scale and sign do not matter to a wave
// length; the short divergent waves beyond lambda = 4 (shorter than 0.035 L,
// below any grid's resolution) are left out: the fitted lengths change by
// less than 0.1 % from lambda = 3 to 6. Midpoint rule over theta, fine enough
// for the phase's 700 radians per radian at lambda 4 and 1.8 L.
void write_thin_ship_profile(const std::string& file, double y, double p0, double p1) {
  const double k0 = g / (U * U), theta_max = std::acos(0.25);
  constexpr int n = 8000;
  std::vector<double> lam(n), weight(n), ct(n), st(n);
  for (int i = 0; i < n; ++i) {
    const double t = -theta_max + 2 * theta_max * (i + 0.5) / n;
    ct[i] = std::cos(t), st[i] = std::sin(t), lam[i] = 1 / ct[i];
    weight[i] = std::pow(lam[i], 3) * wigley_michell_kernels(wigley, k0, lam[i]).second;
  }
  std::ofstream out(file);
  for (double p = p0; p <= p1 + 1e-9; p += 0.01) {
    double zeta = 0;
    for (int i = 0; i < n; ++i)
      zeta += weight[i] * std::sin(k0 * lam[i] * lam[i] * (p * L * ct[i] + y * st[i]));
    out << p << " " << zeta << "\n";
  }
}

// The same free waves on a Cartesian window (x [m] along the hull, the bow
// at 100 m, midships at 50 m): wave numbers up to lambda^2 = 9 (9 k0), beyond
// which no grid here resolves them. Each term is one of Kelvin's free waves,
// so the sum keeps Kelvin's dispersion exactly however coarse the quadrature.
void thin_ship_field(CartesianField& f) {
  const double k0 = g / (U * U), theta_max = std::acos(1.0 / 3.0);
  constexpr int n = 6000;
  std::vector<double> cx(f.nx), sx(f.nx), cy(f.ny), sy(f.ny);
  std::fill(f.known.begin(), f.known.end(), 1);
  for (int m = 0; m < n; ++m) {
    const double t = -theta_max + 2 * theta_max * (m + 0.5) / n;
    const double lam = 1 / std::cos(t), k = k0 * lam * lam;
    const double w = std::pow(lam, 3) * wigley_michell_kernels(wigley, k0, lam).second;
    for (int i = 0; i < f.nx; ++i) {
      const double a = k * (0.5 * L - f.x(i)) * std::cos(t);
      cx[i] = std::cos(a), sx[i] = std::sin(a);
    }
    for (int j = 0; j < f.ny; ++j) {
      const double b = k * f.y(j) * std::sin(t);
      cy[j] = std::cos(b), sy[j] = std::sin(b);
    }
    for (int j = 0; j < f.ny; ++j)
      for (int i = 0; i < f.nx; ++i) f.value[f.at(i, j)] += w * (sx[i] * cy[j] + cx[i] * sy[j]);
  }
}

// The scheme's steady wave length over Kelvin's on panels of 1 / N0 of
// Kelvin's wave length: the root of k = U^2 k_d^2 with the spline derivative's
// k_d h = 4 sin(kh) / (3 + cos kh), that is (k_d / k)^2 at the root.
double discrete_steady_ratio(double N0) {
  const double theta0 = 2 * pi / N0;
  const auto q = [](double t) {
    const double r = 4 * std::sin(t) / ((3 + std::cos(t)) * t);
    return r * r;
  };
  double a = theta0, b = 1.9;  // theta q(theta) rises from 0 through theta0
  for (int it = 0; it < 60; ++it) {
    const double m = 0.5 * (a + b);
    (m * q(m) < theta0 ? a : b) = m;
  }
  return q(0.5 * (a + b));
}

// The Wigley example meshed with its radial free-surface lines evenly
// divided into jm1 steps out to 1.5 L (C_DIST) before they grow, set up,
// and run fixed at Fn 0.3 from rest for 60 s (5.6 ship lengths).
void run_on_radial_steps(int jm1) {
  for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
    fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
  std::string defaults = read_all("defaults.inp");
  defaults.insert(defaults.rfind('/'), "  C_DIST = 1.5\n  JM1 = " + std::to_string(jm1) + "\n");
  write_file("defaults.inp", defaults);
  ASSERT_EQ(run({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  ASSERT_EQ(run({TAVIK_SETUP_EXE, "/INPUT=setup"}), 0) << last_line("setup.LIS");
  write_example("wigley", "calm_fn03", "run", "  TMAX = 60.0");
  ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=run"}), 0) << last_line("run.LIS");
  ASSERT_EQ(last_line("run.LIS"), " FINISHED: SUCCESS");
}

// The mean surge force of the total pressure over t0 <= t <= t1 [N]
// (negative: the hull runs towards +x and the drag acts aft).
double mean_surge(const std::string& file, double t0, double t1) {
  const auto rows = series_rows(file);
  return window_mean(rows, 1, t0 - 1e-3, t1 + 1e-3);
}

// The transverse waves behind the hull are steady in its frame: a wave of
// phase speed U, 2 pi U^2 / g = 0.565 L long (Kelvin). Read on the side
// profiles 0.02 L and 0.04 L off the centre line from 0.2 L to 1.3 L behind
// the stern (about two wave lengths, inside the steady pattern: by 60 s the
// transverse train reaches U t / 2 = 2.8 L behind midships), by the wave
// length whose harmonic explains most of the profile. That fit is not
// Kelvin's length exactly: the divergent waves and the slow decay of the
// pattern move it, and the thin-ship pattern of the same hull, fitted the
// same way, puts it 1.9 % and 2.0 % above Kelvin's on these profiles. On the
// grids' even radial steps of 0.0566 L, 0.0377 L and 0.0283 L (10, 15 and 20
// panels a transverse wave length) the scheme shortens a steady wave by its
// dispersion to 0.964, 0.984 and 0.9915 of its length (the spline
// derivative's (k_d / k)^2, checked on the operators by the free-surface
// dispersion tests). So each grid's fitted length over Kelvin's lies between
// that factor less 1 % and that factor times the thin-ship fit's excess
// (plus the fit's 0.001 L step); measured 0.978, 1.001 and 1.004 on the
// first profile, 0.971, 0.989 and 0.997 on the second. It grows as the grid
// refines and on the finest is Kelvin's within 2 %. (The bundled example's
// grid, whose radial steps grow from 0.03 L to 0.1 L 1 L behind the stern,
// gives 0.86 to 0.88 of Kelvin's; at 80 s on 0.0283 L steps out to 2.6 L the
// window 0.2 L to 2 L behind the stern gives 1.015 and 1.012, the thin-ship
// pattern 1.009 and 1.008.)
TEST(KelvinWaves, TransverseWaveOfTheWigleyAtFroudeNumberPointThreeConvergesToKelvinsLength) {
  const double kelvin = 2 * pi * U * U / g / L;
  const double p0 = 0.7, p1 = 1.8;
  const char* profiles[2] = {"side_wave_profile1", "side_wave_profile2"};
  double thin[2];
  {
    TempWorkdir wd("kelvin_thin_ship");
    for (int k = 0; k < 2; ++k) {
      write_thin_ship_profile(profiles[k], 0.02 * (k + 1) * L, p0 - 0.05, p1 + 0.05);
      thin[k] = fitted_wave_length(profiles[k], p0, p1) / kelvin;
      std::cout << "thin-ship pattern " << 0.02 * (k + 1) << " L off the centre line: " << thin[k]
                << " of Kelvin's wave length\n";
      EXPECT_NEAR(thin[k], 1.0, 0.03);  // Kelvin's, but for the fit's mixing of the waves
    }
  }
  const int steps[3] = {27, 40, 53};
  double previous[2] = {0, 0};
  for (int jm1 : steps) {
    const double h = 1.5 / jm1, N0 = kelvin / h;
    SCOPED_TRACE(::testing::Message() << "radial steps of " << h << " L");
    TempWorkdir wd("kelvin_jm1_" + std::to_string(jm1));
    run_on_radial_steps(jm1);
    if (::testing::Test::HasFatalFailure()) return;
    const double shortening = discrete_steady_ratio(N0);
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(profiles[k]);
      const double ratio = fitted_wave_length(profiles[k], p0, p1) / kelvin;
      std::cout << N0 << " panels a Kelvin wave length, " << profiles[k] << ": " << ratio
                << " of Kelvin's wave length (the scheme's shortening " << shortening << ")\n";
      EXPECT_GT(ratio, shortening - 0.01);
      EXPECT_LT(ratio, shortening * thin[k] + 0.005);
      EXPECT_GT(ratio, previous[k]);
      previous[k] = ratio;
      if (jm1 == steps[2]) {
        EXPECT_NEAR(ratio, 1.0, 0.02);
      }
    }
  }
}

// The measure on fields of known dispersion: plane waves k = r k0 sec^2(theta)
// over theta from -60 to 60 degrees with scattered amplitudes and phases and
// their own origins (as bow and stern systems), so that k_x^2 = r k0 |k|
// exactly: it reads r, within the taper's second-order bias (0.5 %), for a
// field of Kelvin's dispersion (r = 1) as for one 5 % off either way.
TEST(KelvinWaves, DispersionMeasureReadsTheDispersionOfPlaneWaveFields) {
  const double k0 = g / (U * U);
  for (const double r : {1.0, 0.95, 1.05}) {
    SCOPED_TRACE(::testing::Message() << "r " << r);
    CartesianField f(-230.0, -150.0, 1.0, 200, 300);
    std::fill(f.known.begin(), f.known.end(), 1);
    for (int m = 0; m < 400; ++m) {
      const double t = (-60.0 + 120.0 * (m + 0.5) / 400) * pi / 180,
                   k = r * k0 / (std::cos(t) * std::cos(t));
      const double a = 1 + 0.5 * std::sin(7.3 * m), phase = 2.1 * m * m,
                   x0 = m % 2 == 0 ? 100.0 : 0.0;
      for (int j = 0; j < f.ny; ++j)
        for (int i = 0; i < f.nx; ++i)
          f.value[f.at(i, j)] +=
              a * std::sin(k * ((x0 - f.x(i)) * std::cos(t) + f.y(j) * std::sin(t)) + phase);
    }
    const double divergent = band_dispersion(f, k0, 0.7, 2.0, 0.5, 3.0).ratio;
    const double transverse = band_dispersion(f, k0, -0.5, 0.5, 0.5, 3.0).ratio;
    std::cout << "plane waves of r = " << r << ": divergent band " << divergent << ", transverse "
              << transverse << "\n";
    EXPECT_NEAR(divergent / r, 1.0, 0.005);
    EXPECT_NEAR(transverse / r, 1.0, 0.005);
  }
}

// The Wigley example meshed with its free-surface waterline extended 1 L
// ahead of the bow and behind the stern (EXTEND), so that the window's part
// 0.3 L to 1 L behind the stern lies beside the extended waterline, at its
// spacing along x, and the rest in the fan of lines about its aft end; the
// radial lines evenly divided in jm1 steps out to 1.5 L (C_DIST), then
// growing to an outer edge about 4 L from midships (RAD 0.3). The grid's
// radial forcing (A, C) draws the rings of the smoothed grid in towards the
// hull, so that the window, 1.5 L to either side, gets fine cells across the
// flow while the rings beyond it stay coarse. Set up, and run fixed at Fn 0.3
// from rest for 60 s with the last step's free-surface elevation as the last
// frame of the "byu" animation.
struct DivergentGrid {
  int nbx, jm1;  // panels along the hull's waterline and even radial steps
  double a, c;   // radial forcing -a exp(-c (j - 1)) of the grid smoother
  double tstep;  // time step [s]
};
// The grid's runs in the folder dir: mesh, set-up and solver in turn; true
// when the solver finished.
bool run_with_extended_waterline(const DivergentGrid& grid, const fs::path& dir) {
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
    fs::copy_file(e.path(), dir / e.path().filename(), fs::copy_options::overwrite_existing);
  std::string defaults = read_all(dir / "defaults.inp");
  defaults.replace(defaults.find("NBX = 40"), 8, "NBX = " + std::to_string(grid.nbx));
  defaults.replace(defaults.find("RAD = 3.0"), 9, "RAD = 0.3");
  std::ostringstream extra;
  extra << "  EXTEND = 1.0\n  C_DIST = 1.5\n  JM1 = " << grid.jm1 << "\n  A = " << grid.a
        << "\n  C = " << grid.c << "\n";
  defaults.insert(defaults.rfind('/'), extra.str());
  write_file(dir / "defaults.inp", defaults);
  std::string solve = read_all(dir / "calm_fn03.inp");
  std::ostringstream run_extra;
  run_extra << "  TSTEP = " << grid.tstep
            << "\n  TMAX = 60.0\n  TIMWP1 = 60.0\n  FILEWP = 'anim'\n  ANIMTYPE = 'byu'\n";
  solve.insert(solve.rfind('/'), run_extra.str());
  write_file(dir / "run.inp", solve);
  const auto in_dir = [&](std::initializer_list<std::string> argv) {
    std::vector<std::string> a = {"/usr/bin/env", "-C", dir.string()};
    a.insert(a.end(), argv);
    return run(a);
  };
  EXPECT_EQ(in_dir({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
  EXPECT_EQ(in_dir({TAVIK_SETUP_EXE, "/INPUT=setup"}), 0) << last_line(dir / "setup.LIS");
  EXPECT_EQ(in_dir({TAVIK_SOLVE_EXE, "/INPUT=run"}), 0) << last_line(dir / "run.LIS");
  return last_line(dir / "run.LIS") == " FINISHED: SUCCESS";
}

// The divergent waves by Kelvin's dispersion: every steady free wave behind
// the hull has k_x^2 = k0 |k| (k0 = g / U^2), so the wave vector of the
// waves of wave number k makes the angle theta = arccos sqrt(k0 / k) with
// the track (35.26 degrees, tan 0.7071, at the cusp's 1.5 k0). The measure
// (band_dispersion) is the ratio sum k_x^2 |F|^2 / sum k0 |k| |F|^2 over
// the spectrum F of the surface on the window 0.3 L to 2.3 L behind the
// stern, 1.5 L to either side (Hann-tapered, the half model mirrored),
// weighted to the divergent waves' lateral wave numbers 0.7 k0 to 2 k0
// (crest normals from 31 to 51 degrees, the waves 0.42 L to 0.22 L long): 1
// for Kelvin's waves, and a divergent wave whose ratio is r makes
// tan theta = sqrt(1.5 / r - 1) at the cusp's wave number. Its bias is of the
// second order in the taper's spectral width once that spread is taken off
// (the taper's first-order error cancels whatever the amplitudes and the
// interference of the bow and the stern waves): the thin-ship pattern of the
// hull, whose every wave keeps Kelvin's dispersion, reads 0.9985 (0.9965 to
// 0.9975 on windows moved by 0.3 L or shortened to 1.5 L, 0.991 to 0.996
// on windows 1 L to either side); 0.5 % allows it.
//
// The scheme shortens the steady waves by its dispersion on the cells where
// they are read, across the flow most (the waves' lateral wave number on the
// steps across them). The smoothed grid does not keep the radial lines' even
// steps inside the sheet: under the preset forcing (A 100, C 0.5, which acts
// on the first few rings only) its rings spread evenly out to the outer edge,
// and on NBX 53, JM1 70, RAD 1 the window's cells were 2.5 m to 4.5 m across
// and read r = 1.023 (tan theta 3.5 % low) on 15 600 free-surface panels.
// Here the forcing draws the rings in, scaled with the grid (a in proportion
// to NBX, c inversely, so that the three grids are alike: the cells scale
// with 1 / NBX within 10 %). On NBX 44, 55, 70 the cells beside the centre
// line 0.3 L to 1.3 L behind the stern are 3.1 m, 2.7 m, 2.3 m across and
// 2.5 m, 2.0 m, 1.6 m along the flow; in the fan 1.8 L to 2.3 L behind, 4.7 m,
// 3.7 m, 2.8 m across and 3.4 m, 2.8 m, 2.2 m along (8 000, 12 000 and 19 100
// free-surface panels of the half model; TSTEP 0.125 s, 0.1 s, 0.08 s, below
// the start-up's step limits, the finest's 0.084 s, set by the drawn-in cells
// beside the bow extension). They read r = 1.0358, 1.0211 and 1.0124 (tan theta
// at the cusp's wave number 0.670, 0.685 and 0.694 against Kelvin's 0.7071:
// 5.3 %, 3.1 % and 1.85 % low), the excess falling with the observed orders
// 2.4 and 2.2; extrapolated from the two finer grids with the scheme's order
// 2 they tend to 0.998, the thin ship's 0.9985. The finest grid's crests at
// the cusp are Kelvin's within 2 % in tan theta (r within 1.3 %); the
// measure's own bias, the thin ship's 0.15 %, is an eighth of that. The
// transverse band (|ky| < 0.5 k0) of the same grids reads 1.006, 1.003 and
// 1.000 (the thin ship 1.005). Cost: 23 processor minutes, most of it the
// finest grid (750 steps); the three grids run side by side, so the check
// lasts about as long as the finest grid's runs and holds the journals of
// all three at once (6.8 GB, 2.9 GB and 1.4 GB).
TEST(KelvinWaves, DivergentWavesOfTheWigleyAtFroudeNumberPointThreeConvergeToKelvinsDispersion) {
  const double k0 = g / (U * U);
  const auto window = [] { return CartesianField(-230.0, -150.0, 1.0, 200, 300); };
  const auto divergent = [&](const CartesianField& f) {
    return band_dispersion(f, k0, 0.7, 2.0, 0.5, 3.0);
  };
  const auto tan_theta = [](double r) { return std::sqrt(1.5 / r - 1); };
  const double kelvin_tan = std::sqrt(0.5);
  {
    CartesianField f = window();
    thin_ship_field(f);
    const double r = divergent(f).ratio;
    std::cout << "thin-ship pattern: divergent waves' k_x^2 / (k0 |k|) " << r
              << ", tan theta at 1.5 k0 " << tan_theta(r) << "\n";
    EXPECT_NEAR(r, 1.0, 0.005);
  }
  const DivergentGrid grids[3] = {
      {44, 47, 200.0, 0.03, 0.125}, {55, 58, 250.0, 0.024, 0.1}, {70, 74, 318.0, 0.0189, 0.08}};
  // The three grids run side by side, each in its own folder.
  TempWorkdir wd("kelvin_divergent");
  const auto folder = [&](int n) {
    return fs::current_path() / ("nbx_" + std::to_string(grids[n].nbx));
  };
  std::future<bool> finished[3];
  for (int n = 0; n < 3; ++n)
    finished[n] = std::async(std::launch::async,
                             [&, n] { return run_with_extended_waterline(grids[n], folder(n)); });
  bool all_finished = true;
  for (auto& f : finished) all_finished = f.get() && all_finished;
  ASSERT_TRUE(all_finished);
  double excess[3] = {0, 0, 0}, finest_tan = 0;
  for (int n = 0; n < 3; ++n) {
    const DivergentGrid& c = grids[n];
    SCOPED_TRACE(::testing::Message() << "NBX " << c.nbx << ", JM1 " << c.jm1 << ", A " << c.a
                                      << ", C " << c.c << ", TSTEP " << c.tstep);
    const fs::path dir = folder(n);
    CartesianField f = window();
    resample_half_model(read_free_surface_nodes((dir / "wigley.ssg").string()),
                        last_frame_elevations((dir / "anim.vtf_totwave.vec").string(), L), f);
    // The window lies inside the free-surface mesh but for the centre line's
    // folds behind the stern (a few points within 0.1 L of the window's fore edge).
    const size_t gaps = f.missing();
    EXPECT_LT(gaps, 200u);
    EXPECT_EQ(close_centre_line_gaps(f, 10), 0u) << gaps << " points outside the mesh";
    const double r = divergent(f).ratio, rt = band_dispersion(f, k0, -0.5, 0.5, 0.5, 3.0).ratio;
    std::cout << "NBX " << c.nbx << ", JM1 " << c.jm1 << ": divergent waves' k_x^2 / (k0 |k|) " << r
              << ", tan theta at 1.5 k0 " << tan_theta(r) << "; transverse " << rt << "\n";
    excess[n] = r - 1;
    EXPECT_GT(excess[n], 0.0);  // the scheme shortens the steady waves along x
    if (n > 0) {
      EXPECT_LT(excess[n], excess[n - 1]);
    }
    finest_tan = tan_theta(r);
  }
  // The observed orders of the excess between the grids (spacings as 1 / NBX)
  // and the limit of the two finer grids extrapolated with the scheme's order 2.
  const double s1 = double(grids[1].nbx) / grids[0].nbx, s2 = double(grids[2].nbx) / grids[1].nbx;
  const double order_coarse = std::log(excess[0] / excess[1]) / std::log(s1);
  const double order_fine = std::log(excess[1] / excess[2]) / std::log(s2);
  const double limit = 1 + excess[2] - (excess[1] - excess[2]) / (s2 * s2 - 1);
  std::cout << "observed orders " << order_coarse << ", " << order_fine << "; extrapolated "
            << limit << "\n";
  EXPECT_GT(order_coarse, 1.5);
  EXPECT_GT(order_fine, 1.5);
  EXPECT_NEAR(limit, 1.0, 0.01);
  EXPECT_NEAR(finest_tan / kelvin_tan, 1.0, 0.02);  // the crests' angle at the cusp within 2 %
}

// The wave resistance of the fixed hull at Fn 0.2, 0.3 and 0.4 against
// Michell's thin-ship integral of the same hull (26.5 kN, 144.1 kN and
// 327.1 kN). No published measurement was at hand to cite, so Michell's is
// the truth, and it is an approximation: it takes the hull as thin (B/L 0.1)
// and its flow as a uniform stream past a sheet of sources. The runs start
// from rest and leave an oscillation of the drag with the period 8 pi U / g
// (16 s, 24 s, 32 s); the mean over its last whole periods cancels it. Each
// grid has 14 panels or more a transverse wave length 2 pi Fn^2 L (steady
// waves within 2 % of their length): radial steps of 0.018 L at Fn 0.2, the
// fine example's 0.0283 L at 0.3 and 0.4, TSTEP 0.1 s at Fn 0.4 (U dt / h =
// 0.44; 0.2 s diverges there). Measured 0.69, 0.91 and 0.95 of Michell's; on
// the 0.0377 L steps Fn 0.3 gives 0.90 (1.8 % less). Within 15 % at Fn 0.3 and
// 0.4, where the drag is that of the bow and stern waves; within 35 % at
// Fn 0.2, where it is the small remainder of their interference, the more
// sensitive to the hull's finite beam that the thin ship leaves out.
TEST(KelvinWaves, WaveResistanceOfTheWigleyFromFroudeNumberPointTwoToPointFourAgainstMichells) {
  struct Case {
    double Fn, tstep, t0, t1, tolerance;
    int jm1;  // 0: the fine example's grid
  };
  for (const Case c : {Case{0.2, 0.2, 48.0, 80.0, 0.35, 83}, Case{0.3, 0.2, 36.0, 60.0, 0.15, 0},
                       Case{0.4, 0.1, 32.0, 64.0, 0.15, 0}}) {
    SCOPED_TRACE(::testing::Message() << "Fn " << c.Fn);
    TempWorkdir wd("wave_resistance_fn" + std::to_string(static_cast<int>(c.Fn * 10)));
    const double speed = c.Fn * std::sqrt(g * L);
    std::ostringstream extra;
    extra.precision(8);
    extra << "  SPEEDX = " << speed << "\n  TSTEP = " << c.tstep << "\n  TMAX = " << c.t1;
    if (c.jm1 > 0) {
      for (const auto& e : fs::directory_iterator(fs::path(TAVIK_EXAMPLES) / "wigley"))
        fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
      std::string defaults = read_all("defaults.inp");
      defaults.insert(defaults.rfind('/'),
                      "  C_DIST = 1.5\n  JM1 = " + std::to_string(c.jm1) + "\n");
      write_file("defaults.inp", defaults);
      ASSERT_EQ(run({TAVIK_MESH_EXE, "/MODE=BATCH", "/INPUT=defaults.inp"}), 0);
      ASSERT_EQ(run({TAVIK_SETUP_EXE, "/INPUT=setup"}), 0) << last_line("setup.LIS");
      write_example("wigley", "calm_fn03", "run", extra.str());
    } else {
      mesh_example("wigley_fine");
      write_example("wigley_fine", "calm_fn03", "run", extra.str());
    }
    ASSERT_EQ(run({TAVIK_SOLVE_EXE, "/INPUT=run"}), 0) << last_line("run.LIS");
    ASSERT_EQ(last_line("run.LIS"), " FINISHED: SUCCESS");
    const double k0 = g / (speed * speed);
    const double michell = michell_resistance(
        [&](double lambda) { return wigley_michell_kernels(wigley, k0, lambda); }, L, speed, 1025.0,
        g);
    const double ratio = -mean_surge("calm_fn03_fpress.frc", c.t0, c.t1) / michell;
    std::cout << "Fn " << c.Fn << ": wave resistance over Michell's " << michell << " N: " << ratio
              << "\n";
    EXPECT_NEAR(ratio, 1.0, c.tolerance);
  }
}

}  // namespace
}  // namespace tavik::solve::test
