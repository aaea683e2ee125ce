// Numerical dispersion of the spline free-surface scheme (SPLINES true,
// ISCHEME 1) at forward speed, measured on the operators themselves: the
// kinematic step's convected elevation and the dynamic step's implicit
// convection operator are applied to a plane wave exp(i k x) on a flat sheet
// of square panels, and their complex symbols (per unit value) are read at
// an interior entry. A deep-water mode (phi_z = k phi, exact) then steps as
//   zeta' = zeta + dt (s_k zeta + k phi),  phi' = (phi - dt zeta') / (1 - dt s_d).
//
// Steady waves (the transverse Kelvin wave, fixed in the ship's frame) are
// the fixed points of that step: k = -s_k s_d, independent of the time step.
// The quadratic B-spline's derivative at its collocation points has the
// symbol i k_d, k_d h = 4 sin(kh) / (3 + cos kh) (the central difference of
// the coefficients over their 1-6-1 value), so the steady wave obeys
// k = U^2 k_d^2 in place of k = 1 / U^2: it is shorter than Kelvin's
// 2 pi U^2 / g by the factor (k_d / k)^2 = 1 - (kh)^2 / 12 + ..., and below
// 5.55 panels a Kelvin wave length no steady wave exists at all
// ((k_d h)^2 / (kh) peaks at 1.132, at kh = 1.59).
//
// The Rankine panels' own Dirichlet-to-Neumann map on such a sheet shortens
// the wave far less: for a bi-quadratic spline source density on a plane its
// symbol is k sum_m B(m) / sum_m B(m) |theta| / |theta + 2 pi m| (B the
// B-spline's transform, its aliases m), 1 + 5e-4 at 10 panels a wave length,
// against the derivative's 1 - 0.035.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <iostream>
#include <numbers>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "solve/free_surface/free_surface_conditions.hpp"
#include "solve/free_surface/free_surface_operators.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/free_surface/tests/fs_fixture.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using C = std::complex<double>;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::TempWorkdir;
using testing_fs::allocate_step_state;
using testing_fs::build_flat_model;
constexpr double pi = std::numbers::pi;

// A flat free surface (a small hull sheet before it, as in a run) of square
// panels of side h, the frame moving at U along +x, and the sparse rows of
// the operators for the time step dt.
struct FlatSurface {
  FreeSurfaceState fs_state;  // the test's own free-surface state
  MotionsState motions;       // the test's own motions
  geometry::PANEL_ARRAYS pa;  // and panel model of its own
  static constexpr float h = 0.05f;
  static constexpr int32_t n = 24;  // real panels along x
  RunState run;
  int64_t hull = 0;
  int32_t n1 = n + 2;
  float U, dt;

  FlatSurface(float U_, float dt_) : U(U_), dt(dt_) {
    const int32_t ntot =
        build_flat_model(pa, run.dims, fs_state, {{2, 2, 3, h, -0.2f}, {3, n, 4, h, 0.0f}});
    allocate_step_state(run.dims, run.mode_lists, fs_state, motions, ntot, 0);
    run.nsheet = 2, run.ntot = ntot;
    input::preset_tavik_inp(*run.inp);
    input::TavikInp& inp = *run.inp;
    inp.TSTEP = dt, inp.ISCHEME = 1, inp.SPLINES = true, inp.SPEEDX = U;
    hull = pa.NP(1);
    for (int64_t p = 1; p <= ntot; ++p) fs_state.fs_term_1(p) = U;
    FscOptions o;
    o.TSTEP = dt, o.SPEEDX = U;
    o.steady_vel_x = fs_state.fs_term_1.data(), o.steady_vel_y = fs_state.fs_term_2.data();
    o.base_vel_x = fs_state.baseflow_vel1.data(), o.base_vel_y = fs_state.baseflow_vel2.data();
    run.dims.nnz_fs =
        assemble_fsc_rows(fs_state, pa, run.nsheet, run.dims.nfstot, run.spline_weights,
                          run.spline_weights_di, run.spline_weights_dj, o, run.iwave_rec);
  }

  // x of free-surface equation j (ghost ring included), from its column.
  double x_of(int32_t j) const { return h * ((j - 1) % n1) - h / 2.0; }

  // Row e of a compressed operator times the coefficients c.
  double row_times(const rt::FArray<double, 1>& values, int32_t e, const std::vector<double>& c) {
    const FreeSurfaceState& m = fs_state;
    double s = 0;
    for (int32_t q = m.fsc_rowindex(e); q < m.fsc_rowindex(e + 1); ++q)
      s += values(q) * c[static_cast<size_t>(m.fsc_columns(q) - 1)];
    return s;
  }

  // The symbols at the wave number k [1/length]: s_k, the kinematic rate of
  // the elevation per unit elevation value, and s_d, the convection that the
  // dynamic step takes implicitly, (1 - operator / value) / dt. Both from the
  // responses to the coefficient fields cos(k x) and sin(k x) at an interior
  // entry (row 3, mid column).
  void symbols(double k, C& sk, C& sd) {
    const int32_t nfs = run.dims.nfstot, e = 2 * n1 + n1 / 2;
    double rate[2], value[2], full[2];
    for (int phase = 0; phase < 2; ++phase) {
      std::vector<double> c(static_cast<size_t>(nfs));
      for (int32_t j = 1; j <= nfs; ++j) {
        const double w = phase == 0 ? std::cos(k * x_of(j)) : std::sin(k * x_of(j));
        c[static_cast<size_t>(j - 1)] = w;
        fs_state.hist_of(0).fs_wave_coef(lev3(3), hull + j) = static_cast<float>(w);
        fs_state.hist_of(0).fs_wave(lev3(3), hull + j) = 0.0f;  // the rate alone
      }
      std::vector<float> rhs(static_cast<size_t>(nfs));
      KINFSC_RHS(*run.inp, run, pa, motions, fs_state, 0, rhs);
      rate[phase] = rhs[static_cast<size_t>(e - 1)] / dt;
      value[phase] = row_times(fs_state.fsc_values_kin, e, c);
      full[phase] = row_times(fs_state.fsc_values_full, e, c);
    }
    // An operator D acting as D exp(ikx) = s exp(ikx) gives D cos + i D sin
    // = s (cos + i sin) at the entry: the ratios of the complex responses.
    const C i(0, 1);
    const C v = value[0] + i * value[1];
    sk = (rate[0] + i * rate[1]) / v;
    sd = (1.0 - (full[0] + i * full[1]) / v) / static_cast<double>(dt);
  }
};

// The step's amplification matrix for a deep-water mode of wave number k.
std::array<C, 4> step_matrix(C sk, C sd, double k, double dt) {
  const C b = 1.0 / (1.0 - dt * sd);
  const C a00 = 1.0 + dt * sk, a01 = dt * k;
  // zeta' = a00 zeta + a01 phi; phi' = b (phi - dt zeta').
  return {a00, a01, -dt * b * a00, b * (1.0 - dt * a01)};
}

// The steady wave length on the flat surface over Kelvin's 2 pi U^2 (g = 1)
// at the speed U that makes Kelvin's wave N0 panels long: the root
// theta = k h of k = -s_k s_d, by bisection on theta in (0, 1.9) (the
// derivative's symbol rises up to kh = 1.91); 0 when there is none. The
// symbols are linear in the speed: those of the surface's own speed scaled.
double steady_wave_ratio(FlatSurface& fs, double N0) {
  const double h = FlatSurface::h;
  const double U2 = N0 * h / (2 * pi), scale = U2 / (static_cast<double>(fs.U) * fs.U);
  const auto residual = [&](double theta) {
    C sk, sd;
    fs.symbols(theta / h, sk, sd);
    return theta / h + scale * (sk * sd).real();  // k + s_k s_d; the product is real
  };
  const double theta0 = 2 * pi / N0;  // Kelvin's wave on this grid
  double a = 0.5 * theta0, b = 1.9;
  if (residual(a) < 0 || residual(b) > 0) return 0.0;
  for (int it = 0; it < 50; ++it) {
    const double m = 0.5 * (a + b);
    (residual(m) > 0 ? a : b) = m;
  }
  return theta0 / (0.5 * (a + b));
}

// The symbols are the spline's derivative along the flow, U i k_d for both
// steps (the elevation convected explicitly, the potential implicitly by
// one and the same derivative), at every wave number of the grid; the steady
// wave's shortening against Kelvin's follows (k_d / k)^2 and reaches 2 % at
// 13.4 panels a wave length. The table (panels per Kelvin wave length:
// steady wave length over Kelvin's):
//   8: 0.935  10: 0.962  12: 0.975  14: 0.982  16: 0.9865  20: 0.9915  30: 0.9963
TEST(FreeSurfaceDispersion, SteadyWaveOfTheSplineSchemeFollowsTheDerivativesSymbol) {
  TempWorkdir wd("fs_dispersion");
  CapturedUnit debug(123, "debug.log");
  // U^2 = 0.09 (Fn 0.3 in ship lengths), dt U / h = 0.3.
  FlatSurface fs(0.3f, 0.05f);
  const double h = FlatSurface::h, U = fs.U;
  for (int m = 1; m <= 12; ++m) {
    const double theta = pi * m / 12.5;
    SCOPED_TRACE(::testing::Message() << "k h = " << theta);
    C sk, sd;
    fs.symbols(theta / h, sk, sd);
    const double kd = 4 * std::sin(theta) / ((3 + std::cos(theta)) * h);
    // Entries of size dt U / h and 1 in float: 1e-5 of the symbol.
    EXPECT_NEAR(sk.real(), 0.0, 1e-4 * U / h);
    EXPECT_NEAR(sk.imag(), U * kd, 1e-4 * U / h);
    EXPECT_NEAR(std::abs(sk - sd), 0.0, 1e-4 * U / h);
  }
  struct Case {
    double N0, ratio;
  };
  // (k_d / k)^2 at the root, to the bisection's and the symbols' rounding.
  for (const Case c : {Case{8, 0.9348}, Case{10, 0.9621}, Case{12, 0.9749}, Case{14, 0.9820},
                       Case{16, 0.9865}, Case{20, 0.9915}, Case{30, 0.9963}}) {
    SCOPED_TRACE(::testing::Message() << c.N0 << " panels a Kelvin wave length");
    const double r = steady_wave_ratio(fs, c.N0);
    std::cout << "panels per Kelvin wave length " << c.N0 << ": steady wave length / Kelvin's " << r
              << "\n";
    EXPECT_NEAR(r, c.ratio, 5e-4);
  }
  EXPECT_GT(steady_wave_ratio(fs, 13.5), 0.98);
  EXPECT_LT(steady_wave_ratio(fs, 13.2), 0.98);
  // Six panels a wave length: 16 % short; below 5.55 no steady wave at all
  // ((k_d h)^2 / (k h) peaks at 1.132).
  EXPECT_NEAR(steady_wave_ratio(fs, 6.0), 0.840, 1e-3);
  EXPECT_EQ(steady_wave_ratio(fs, 5.4), 0.0);
}

// The phase speed relative to the water, (omega + U k) / k, of the two
// deep-water waves that the step carries (eigenvalues exp(-i omega dt) of
// its matrix, both of modulus 1) against the exact +-1 / sqrt(k), by panels
// per wave length N and Courant number U dt / h, at U = 0.3 (Fn 0.3 in ship
// lengths). Two errors add: the frame's convection by the spline derivative,
// U (1 - k_d / k) against the phase speed, the same for any time step (the
// steady wave's error, on the wave that runs with the ship, c > 0); and the
// time step's, second order in dt (a quarter when dt halves), largest on the
// wave that runs against the ship, whose encounter frequency U k + sqrt(k)
// is the highest. Measured (c > 0, c < 0):
//   U dt / h  N = 8           14              20              30
//   0.15      0.034 -0.044    0.0078 -0.010   0.0032 -0.0042  0.0011 -0.0015
//   0.3       0.034 -0.073    0.0078 -0.018   0.0032 -0.0075  0.0012 -0.0027
//   0.6       0.034 -0.178    0.0078 -0.048   0.0033 -0.020   0.0014 -0.0072
TEST(FreeSurfaceDispersion, TravellingWavesPhaseSpeedByPanelsAndCourantNumber) {
  TempWorkdir wd("fs_dispersion_travelling");
  CapturedUnit debug(123, "debug.log");
  const double h = FlatSurface::h, U = 0.3;
  const double courants[3] = {0.15, 0.3, 0.6}, panels[4] = {8, 14, 20, 30};
  double with[3][4], against[3][4];
  for (int a = 0; a < 3; ++a) {
    FlatSurface fs(static_cast<float>(U), static_cast<float>(courants[a] * h / U));
    const double dt = fs.dt;
    for (int b = 0; b < 4; ++b) {
      SCOPED_TRACE(::testing::Message()
                   << "U dt / h " << courants[a] << ", " << panels[b] << " panels");
      const double k = 2 * pi / (panels[b] * h);
      C sk, sd;
      fs.symbols(k, sk, sd);
      const auto G = step_matrix(sk, sd, k, dt);
      const C tr = G[0] + G[3], det = G[0] * G[3] - G[1] * G[2];
      const C root = std::sqrt(tr * tr - 4.0 * det);
      for (const C lambda : {(tr + root) / 2.0, (tr - root) / 2.0}) {
        EXPECT_NEAR(std::abs(lambda), 1.0, 1e-4);
        const double omega = -std::arg(lambda) / dt;
        const double c = (omega + U * k) / k;
        (c > 0 ? with : against)[a][b] = c * std::sqrt(k) * (c > 0 ? 1 : -1) - 1;
      }
      std::cout << "U dt / h " << courants[a] << ", " << panels[b]
                << " panels a wave length: phase speed errors " << with[a][b] << ", "
                << against[a][b] << "\n";
      // The convection's error, U (1 - k_d / k) sqrt(k), rules the wave with
      // the ship (its encounter frequency is low: the time step adds at most
      // 3e-4 at U dt / h = 0.6).
      const double theta = k * h, kd = 4 * std::sin(theta) / ((3 + std::cos(theta)) * h);
      EXPECT_NEAR(with[a][b], U * (1 - kd / k) * std::sqrt(k), 3e-4);
    }
  }
  // The time step's part of the error on the wave against the ship falls
  // at second order.
  for (int b = 0; b < 4; ++b)
    for (int a = 0; a < 2; ++a) {
      const double coarse = against[a + 1][b] + with[a + 1][b], fine = against[a][b] + with[a][b];
      SCOPED_TRACE(::testing::Message() << panels[b] << " panels, U dt / h " << courants[a]);
      EXPECT_NEAR(coarse / fine, 4.0, 0.6);
    }
  // Fourteen panels a wave length at U dt / h = 0.3 keep both within 2 %.
  EXPECT_LT(std::fabs(with[1][1]), 0.02);
  EXPECT_LT(std::fabs(against[1][1]), 0.02);
}

}  // namespace
}  // namespace tavik::solve
