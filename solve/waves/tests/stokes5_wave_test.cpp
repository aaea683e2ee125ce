// The fifth-order Stokes wave (kind 5): its set-up, kinematics, wave-number
// solvers and dispatcher rows. Truths:
// - Fenton (1985, J. Waterway Port Coastal Ocean Eng. 111: 216-234): the
//   deep-water limits C0 = 1, C2 = 1/2, C4 = 1/8, B22 = 1/2, B31 = -3/8,
//   B42 = B44 = 1/3, B53 = 297/384, B55 = 125/384, and crest - trough = H;
// - the wave length, crest, trough and crest velocity of Fenton's Fourier
//   method (N = 30, period given, g = 9.80665) for H 3 m, T 8 s at 20 m and
//   in deep water and H 6 m, T 10 s in deep water;
// - the kinematics of a potential flow: u = d(phi)/dx, w = d(phi)/dz,
//   d(phi)/dt and the acceleration du/dt by central differences.

#include "solve/waves/stokes/stokes5_wave.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/stokes/stokes5_newton.hpp"
#include "solve/waves/stokes/stokes5_setup.hpp"
#include "solve/waves/waves_at_panels.hpp"
#include "testing/test_support.hpp"

namespace tavik::waves {
namespace {

using ::tavik::testing::any_line_has;
using ::tavik::testing::CapturedUnit;
using ::tavik::testing::no_stop;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

constexpr double g = 9.80665, Lref = 100.0;
constexpr float eps = std::numeric_limits<float>::epsilon();

void set_depth(double metres) {
  input::solver_input_scalars.SEA_DEPTH = metres > 0 ? static_cast<float>(metres / Lref) : -1.0f;
}

// The namelist wave of height H [m], period T [s], heading [deg] as the
// start-up hands it over (L = 100 m).
Stokes5Input namelist(double H, double T, double heading) {
  Stokes5Input in;
  in.g = static_cast<float>(g), in.L = static_cast<float>(Lref);
  in.amp = static_cast<float>(H / 2 / Lref);
  in.omega = static_cast<float>(2 * M_PI / T * std::sqrt(Lref / g));
  in.beta = static_cast<float>(heading * M_PI / 180);
  return in;
}

struct Fourier {
  double H, T, depth, length, crest, trough, u_crest;
};

TEST(Stokes5Wave, MatchesTheFourierWaveOfThreeSeaStates) {
  STOKES5_WAVE_DATA stokes5_wave_data;  // the test's own wave data
  TempWorkdir wd("stokes5_fixtures");
  CapturedUnit listing(6, "listing");
  const Fourier cases[] = {{3, 8, 20, 89.77235, 1.62733, -1.37267, 1.36162},
                           {3, 8, -1, 100.76737, 1.57097, -1.42901, 1.16867},
                           {6, 10, -1, 158.30627, 3.18206, -2.81791, 1.86105}};
  for (const Fourier& c : cases) {
    SCOPED_TRACE(::testing::Message() << "H " << c.H << " T " << c.T << " depth " << c.depth);
    set_depth(c.depth);
    ASSERT_EQ(stop_status([&] { get_waves_stokes5(stokes5_wave_data, namelist(c.H, c.T, 30.0)); }),
              no_stop);
    const STOKES5_WAVE_DATA& d = stokes5_wave_data;
    // Fifth order against the Fourier wave: 3e-4 of the amplitude, beyond
    // the float arithmetic (1e-6) and the solvers' tolerances (1e-5).
    const double A = c.H / 2;
    // The length: 1.6e-5 at 20 m (fifth order against N = 30), 1e-8 deep.
    EXPECT_NEAR(2 * M_PI / d.k * Lref, c.length, 3e-5 * c.length);
    const float crest_point[3] = {0, 0, 0};
    const float trough_t = static_cast<float>(M_PI) / d.omega;
    EXPECT_NEAR(inc_elevation_stokes5(stokes5_wave_data, crest_point, 0.0f) * Lref, c.crest,
                3e-4 * A);
    EXPECT_NEAR(inc_elevation_stokes5(stokes5_wave_data, crest_point, trough_t) * Lref, c.trough,
                3e-4 * A);
    EXPECT_NEAR(d.eta_crest * Lref, c.crest, 3e-4 * A);
    EXPECT_NEAR(d.eta_trough * Lref, c.trough, 3e-4 * A);
    float vel[3];
    inc_velocity_stokes5(stokes5_wave_data, crest_point, 0.0f, vel);
    EXPECT_NEAR(std::hypot(vel[0], vel[1]) * std::sqrt(g * Lref), c.u_crest, 3e-4 * c.u_crest);
    EXPECT_NEAR(vel[1] / vel[0], std::tan(M_PI / 6),
                1e-6);  // float ratio of two velocities: ~8 float epsilons of 0.58
  }
  // The report rows, in seconds and metres: period, height, length.
  const auto lines = listing.lines();
  EXPECT_TRUE(any_line_has(lines, "   1 STOKES 5TH    8.00        3.000       89.77"));
  EXPECT_TRUE(any_line_has(lines, "   1 STOKES 5TH    8.00        3.000       100.8"));
  EXPECT_TRUE(any_line_has(lines, "   1 STOKES 5TH   10.00        6.000       158.3"));
  EXPECT_TRUE(any_line_has(lines, "DEPTH TO    WAVE HEIGHT TO"));
}

// Deep-water limits of the finite-depth coefficients: at k d = 9.9, sech 2kd
// is 5e-9, below float resolution, so each equals its limit to a few eps.
TEST(Stokes5Wave, FiniteDepthCoefficientsTendToTheDeepWaterLimits) {
  STOKES5_WAVE_DATA stokes5_wave_data;  // the test's own wave data
  input::solver_input_scalars.SEA_DEPTH = 9.9f;
  STOKES5_WAVE_DATA& d = stokes5_wave_data;
  d = STOKES5_WAVE_DATA{};
  d.k = 1.0f;
  stokes5_coefficients(stokes5_wave_data);
  float C0, C2, C4;
  stokes5_speed_coefficients(9.9f, C0, C2, C4);
  const std::pair<float, double> limits[] = {
      {d.C0, 1.0},          {C0, 1.0},           {C2, 0.5},        {C4, 0.125},
      {d.B22, 0.5},         {d.B31, -0.375},     {d.B42, 1.0 / 3}, {d.B44, 1.0 / 3},
      {d.B53, 297.0 / 384}, {d.B55, 125.0 / 384}};
  for (const auto& [value, limit] : limits) EXPECT_NEAR(value, limit, 8 * eps * std::fabs(limit));
}

// One wave, k A = 0.2, evaluated in both regimes: at k d = 9.99 the finite
// series must give the deep-water series (hyperbolic terms e^{-20} apart).
TEST(Stokes5Wave, FiniteDepthSeriesMeetTheDeepWaterSeries) {
  STOKES5_WAVE_DATA stokes5_wave_data;  // the test's own wave data
  STOKES5_WAVE_DATA& d = stokes5_wave_data;
  auto wave = [&](float depth) {
    input::solver_input_scalars.SEA_DEPTH = depth;
    d = STOKES5_WAVE_DATA{};
    d.k = 1.0f, d.amp = d.amp_ramped = 0.2f;
    d.cos_beta = std::cos(0.4f), d.sin_beta = std::sin(0.4f);
    stokes5_coefficients(stokes5_wave_data);
    d.c = stokes5_phase_speed(stokes5_wave_data);
    d.omega = 1.02f;  // a small mean-flow term omega/k - c
  };
  for (const float t : {0.0f, 0.7f, 2.1f}) {
    for (const float z : {0.0f, -0.5f, -2.0f}) {
      SCOPED_TRACE(::testing::Message() << "t " << t << " z " << z);
      const float p[3] = {0.3f, -0.2f, z};
      float v[2][3], a[2][3], phit[2], eta[2], phi[2], grad[2][2], vs[3];
      for (int r = 0; r < 2; ++r) {
        wave(r == 0 ? 9.99f : -1.0f);
        EXPECT_EQ(stokes5_finite_depth(d.k), r == 0);
        inc_velocity_stokes5(stokes5_wave_data, p, t, v[r]);
        inc_acceleration_stokes5(stokes5_wave_data, p, t, a[r]);
        phit[r] = inc_dphidt_stokes5(stokes5_wave_data, p, t);
        eta[r] = inc_elevation_stokes5(stokes5_wave_data, p, t);
        phi[r] = inc_potential_stokes5(stokes5_wave_data, p, t);
        inc_elev_grad_stokes5(stokes5_wave_data, p[0], p[1], t, eta[r], grad[r], vs);
      }
      const float tol = 4e-6f;  // a few eps of the unit-sized sums
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(v[0][k], v[1][k], tol);
        EXPECT_NEAR(a[0][k], a[1][k], tol);
      }
      EXPECT_NEAR(phit[0], phit[1], tol);
      EXPECT_NEAR(eta[0], eta[1], tol);
      EXPECT_NEAR(phi[0], phi[1], tol);
      EXPECT_NEAR(grad[0][0], grad[1][0], tol);
      EXPECT_NEAR(grad[0][1], grad[1][1], tol);
    }
  }
}

// Crest - trough = H in both regimes; the kinematics are those of the
// potential (central differences, step h: error (k h)^2 / 6 plus float
// rounding eps |phi| / h, both below 1e-4 of the values' scale).
TEST(Stokes5Wave, CrestTroughHeightAndPotentialFlowKinematics) {
  STOKES5_WAVE_DATA stokes5_wave_data;  // the test's own wave data
  STOKES5_WAVE_DATA& d = stokes5_wave_data;
  for (const float depth : {1.5f, -1.0f}) {
    SCOPED_TRACE(::testing::Message() << "depth " << depth);
    input::solver_input_scalars.SEA_DEPTH = depth;
    d = STOKES5_WAVE_DATA{};
    d.k = 1.3f, d.amp = d.amp_ramped = 0.12f, d.cos_beta = 0.6f, d.sin_beta = 0.8f;
    stokes5_coefficients(stokes5_wave_data);
    d.c = stokes5_phase_speed(stokes5_wave_data);
    d.omega = d.c * d.k;
    stokes5_crest_trough(stokes5_wave_data);
    const float o[3] = {0, 0, 0};
    const float t_trough = 3.1415927f / d.omega;
    EXPECT_NEAR(inc_elevation_stokes5(stokes5_wave_data, o, 0.0f) -
                    inc_elevation_stokes5(stokes5_wave_data, o, t_trough),
                2 * d.amp, 8 * eps * d.amp);
    EXPECT_NEAR(d.eta_crest - d.eta_trough, 2 * d.amp, 4 * eps * d.amp);
    EXPECT_NEAR(inc_elevation_stokes5(stokes5_wave_data, o, 0.0f), d.eta_crest, 8 * eps * d.amp);

    const float h = 2e-3f;
    for (const float t : {0.3f, 1.9f}) {
      const float p[3] = {0.4f, 0.1f, -0.3f};
      const float scale = d.amp * d.omega;  // velocity scale
      auto phi = [&](float dx, float dz, float dt) {
        const float q[3] = {p[0] + dx, p[1], p[2] + dz};
        return inc_potential_stokes5(stokes5_wave_data, q, t + dt);
      };
      float vel[3], acc[3], vel_p[3], vel_m[3];
      inc_velocity_stokes5(stokes5_wave_data, p, t, vel);
      inc_acceleration_stokes5(stokes5_wave_data, p, t, acc);
      const float u_h = (phi(h, 0, 0) - phi(-h, 0, 0)) / (2 * h) / d.cos_beta;
      // Central differences over h = 2e-3: float rounding eps |phi| / h ~ 6e-5 of the scale and
      // truncation (k h)^2 / 6 below it; 1e-3 of the scale is their margin.
      EXPECT_NEAR(vel[0], u_h * d.cos_beta, 1e-3f * scale);
      EXPECT_NEAR(vel[2], (phi(0, h, 0) - phi(0, -h, 0)) / (2 * h), 1e-3f * scale);
      EXPECT_NEAR(inc_dphidt_stokes5(stokes5_wave_data, p, t),
                  (phi(0, 0, h) - phi(0, 0, -h)) / (2 * h), 1e-3f * scale / d.k);
      inc_velocity_stokes5(stokes5_wave_data, p, t + h, vel_p);
      inc_velocity_stokes5(stokes5_wave_data, p, t - h, vel_m);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(acc[k], (vel_p[k] - vel_m[k]) / (2 * h), 1e-3f * scale * d.omega);
      float dphidt, v2[3];
      inc_dphidt_velocity_stokes5(stokes5_wave_data, p, t, dphidt, v2);
      EXPECT_EQ(dphidt, inc_dphidt_stokes5(stokes5_wave_data, p, t));
      for (int k = 0; k < 3; ++k) EXPECT_EQ(v2[k], vel[k]);
    }
  }
}

TEST(Stokes5Wave, RampAndDispatcherRows) {
  solve::IWAVE_REC rec;
  tavik::waves::select_wave_model(rec, 5);
  STOKES5_WAVE_DATA& stokes5_wave_data = waves::stokes5_wave_data(rec);
  input::solver_input_scalars.SEA_DEPTH = -1.0f;
  STOKES5_WAVE_DATA& d = stokes5_wave_data;
  d = STOKES5_WAVE_DATA{};
  d.k = 1.0f, d.amp = 0.1f, d.c = stokes5_phase_speed(stokes5_wave_data), d.omega = 1.01f;
  const float p[3] = {0.5f, 0.2f, -0.4f};
  // Ramp on at t = 0: only the mean flow omega/k - c remains.
  iwave_ramp(1, 0.0f, 5.0f, rec);
  EXPECT_EQ(d.amp_ramped, 0.0f);
  float vel[3];
  iwave_velocity(vel, p, 0.0f, rec);
  EXPECT_FLOAT_EQ(vel[0], d.omega / d.k - d.c);
  EXPECT_EQ(vel[2], 0.0f);
  EXPECT_EQ(iwave_elevation(p, 0.0f, rec), 0.0f);
  iwave_ramp(1, 5.0f, 5.0f, rec);
  EXPECT_EQ(d.amp_ramped, d.amp);
  iwave_ramp(1, 2.5f, 5.0f, rec);
  EXPECT_FLOAT_EQ(d.amp_ramped, 0.5f * d.amp);
  iwave_ramp(0, 0.0f, 5.0f, rec);
  EXPECT_EQ(d.amp_ramped, d.amp);

  EXPECT_TRUE(iwave_present(rec));
  EXPECT_EQ(iwave_prelim(rec), 0);
  const float t = 0.8f;
  EXPECT_EQ(iwave_dynfs_term(p, t, rec), inc_dphidt_stokes5(stokes5_wave_data, p, t) +
                                             inc_elevation_stokes5(stokes5_wave_data, p, t));
  EXPECT_EQ(iwave_potential(p, t, rec), inc_potential_stokes5(stokes5_wave_data, p, t));
  EXPECT_EQ(iwave_elevation_pans(p, t, rec), inc_elevation_stokes5(stokes5_wave_data, p, t));
  float eta, v[3], a[3], v1[3], a1[3];
  iwave_elev_vel_acc(p, t, rec, eta, v, a);
  inc_velocity_stokes5(stokes5_wave_data, p, t, v1);
  inc_acceleration_stokes5(stokes5_wave_data, p, t, a1);
  EXPECT_EQ(eta, inc_elevation_stokes5(stokes5_wave_data, p, t));
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(v[k], v1[k]);
    EXPECT_EQ(a[k], a1[k]);
  }
  // The output points: ramped first (here off), then d(phi)/dt and the
  // velocity at the point shifted by the path and at its mirror image.
  rt::FArray<float, 2> pts{3, 1}, sdis{5, 6};
  pts(1, 1) = 0.1f, pts(2, 1) = 0.3f, pts(3, 1) = -0.2f;
  rec.row_dphidt.resize_fill(0.0f, 4);
  rec.row_vel.resize_fill(0.0f, 3, 4);
  PointWaveInputs pin;
  pin.nunk = 2, pin.isym = 1, pin.points = &pts, pin.m = 1, pin.SDIS = &sdis;
  pin.XPATH = 0.25f, pin.t = t;
  iwave_ramp(1, 0.0f, 5.0f, rec);
  iwave_update_points(pin, rec);
  EXPECT_EQ(d.amp_ramped, d.amp);
  for (const float side : {1.0f, -1.0f}) {
    const float q[3] = {0.35f, side * 0.3f, -0.2f};
    float dp, vq[3];
    inc_dphidt_velocity_stokes5(stokes5_wave_data, q, t, dp, vq);
    const int32_t r = side > 0 ? 3 : 4;
    EXPECT_EQ(rec.row_dphidt(r), dp);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(rec.row_vel(k + 1, r), vq[k]);
  }
  // The velocity of the surface evaluation is taken at z = 0.
  float grad[2], vs[3];
  iwave_elev_grad(p[0], p[1], eta, grad, vs, t, rec);
  const float s[3] = {p[0], p[1], 0.0f};
  inc_velocity_stokes5(stokes5_wave_data, s, t, v1);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(vs[k], v1[k]);
}

// The panel evaluation takes the entries eight at a time; each value is the
// one-point routine's, bit for bit, on one thread and on four.
TEST(Stokes5Wave, PanelEntriesEqualTheOnePointRoutines) {
  STOKES5_WAVE_DATA stokes5_wave_data;  // the test's own wave data
  for (const float depth : {0.3f, -1.0f}) {
    SCOPED_TRACE(depth);
    input::solver_input_scalars.SEA_DEPTH = depth;
    STOKES5_WAVE_DATA& d = stokes5_wave_data;
    d = STOKES5_WAVE_DATA{};
    d.k = 6.0f, d.amp = 0.015f, d.cos_beta = std::cos(0.5f), d.sin_beta = std::sin(0.5f);
    stokes5_coefficients(stokes5_wave_data);
    d.c = stokes5_phase_speed(stokes5_wave_data);
    d.omega = d.c * d.k;
    // Three sheets of 13 entries (free surface, another kind, hull) and their mirrors.
    constexpr int32_t n = 39;
    rt::FArray<int32_t, 1> KP{3}, NP{3}, indom{2 * n};
    rt::FArray<float, 2> xyz{3, 2 * n}, sdis{5, 6};
    KP(1) = 3, KP(2) = 1, KP(3) = 2;
    NP(1) = NP(2) = NP(3) = 13;
    for (int32_t p = 1; p <= n; ++p) {
      indom(p) = indom(p + n) = p % 7 == 3 ? 0 : 1;
      xyz(1, p) = xyz(1, p + n) = 0.031f * p;
      xyz(2, p) = 0.013f * (p % 5), xyz(2, p + n) = -xyz(2, p);
      xyz(3, p) = xyz(3, p + n) = p > 13 ? -0.011f * (p % 6) : 0.0f;
    }
    PanelWaveInputs in;
    in.nunk = 2 * n, in.ntot = n, in.isym = 1, in.nsheet = 3;
    in.KP = &KP, in.NP = &NP, in.indom = &indom, in.xct = &xyz, in.position = &xyz;
    in.SDIS = &sdis, in.t = 0.7f, in.ISMOOTH = 1, in.ramp_duration = 2.0f;
    solve::IWAVE_REC one, four;
    for (solve::IWAVE_REC* r : {&one, &four}) {
      select_wave_model(*r, 5), r->nrow_pan = 2 * n, r->ncoll_half = n;
      waves::stokes5_wave_data(*r) = d;
      r->pan_eta.resize_fill(7.0f, 2 * n);
      r->pan_grad.resize_fill(7.0f, 2, 2 * n);
      r->row_dphidt.resize_fill(7.0f, 2 * n);
      r->row_vel.resize_fill(7.0f, 3, 2 * n);
    }
    in.threads = 1;
    IWAVE_AT_PANS(in, one);
    in.threads = 4;
    IWAVE_AT_PANS(in, four);
    d = waves::stokes5_wave_data(one);  // as the batch ramped it
    EXPECT_FLOAT_EQ(d.amp_ramped, d.amp * 0.5f * (1.0f - std::cos(3.1415927f * 0.35f)));
    for (int32_t p = 1; p <= 2 * n; ++p) {
      SCOPED_TRACE(p);
      const int32_t sheet = ((p - 1) % n) / 13 + 1;
      const float* x = &xyz(1, p);
      float eta = 7.0f, grad[2] = {7.0f, 7.0f}, vel[3] = {7.0f, 7.0f, 7.0f}, dphidt = 7.0f;
      if (indom((p - 1) % n + 1) != 0) {
        if (sheet == 1) {
          inc_elev_grad_stokes5(stokes5_wave_data, x[0], x[1], in.t, eta, grad, vel);
        } else {
          if (sheet == 2) eta = inc_elevation_stokes5(stokes5_wave_data, x, in.t);
          inc_dphidt_velocity_stokes5(stokes5_wave_data, x, in.t, dphidt, vel);
        }
      }
      EXPECT_EQ(one.pan_eta(p), eta);
      EXPECT_EQ(one.pan_grad(1, p), grad[0]);
      EXPECT_EQ(one.pan_grad(2, p), grad[1]);
      EXPECT_EQ(one.row_dphidt(p), dphidt);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(one.row_vel(k + 1, p), vel[k]);
      EXPECT_EQ(four.pan_eta(p), one.pan_eta(p));
      EXPECT_EQ(four.row_dphidt(p), one.row_dphidt(p));
      for (int k = 0; k < 3; ++k) EXPECT_EQ(four.row_vel(k + 1, p), one.row_vel(k + 1, p));
    }
  }
}

TEST(Stokes5Wave, NewtonWaveNumber) {
  input::solver_input_scalars.SEA_DEPTH = -1.0f;
  WAVE_NUMBER_NEWTON p;
  set_newton_tolerance(p, 1e-6f);
  const float omega = 1.2f, A = 0.05f;
  set_wave_number_params(p, 9.81f, omega, A);
  const float x =
      newton_wave_number(p, omega * omega * A, stokes5_dispersion, stokes5_dispersion_slope);
  ASSERT_GT(x, 0.0f);
  const double xd = x;
  EXPECT_NEAR(std::sqrt(xd / A) * (1 + xd * xd / 2 + std::pow(xd, 4) / 8), omega, 1e-6 + 4 * eps);
  EXPECT_EQ(p.c_e, 0.0f);
  // A start at the root returns it; a negative root, a zero slope fail.
  auto line = [](const WAVE_NUMBER_NEWTON&, const float& v) { return v - 3.0f; };
  auto unit = [](const WAVE_NUMBER_NEWTON&, const float&) { return 1.0f; };
  auto zero = [](const WAVE_NUMBER_NEWTON&, const float&) { return 0.0f; };
  auto negative = [](const WAVE_NUMBER_NEWTON&, const float& v) { return v + 2.0f; };
  EXPECT_EQ(newton_wave_number(p, 3.0f, line, zero), 3.0f);
  EXPECT_EQ(newton_wave_number(p, 1.0f, line, zero), -1.0f);
  EXPECT_EQ(newton_wave_number(p, 1.0f, line, unit), 3.0f);
  EXPECT_EQ(newton_wave_number(p, 1.0f, negative, unit), -1.0f);
}

// The wave file gives the wave of the namelist at the same period, height
// and heading, whatever ALENGTH; a forced motion turns it to 90 degrees and a
// rotational one reads the amplitude in degrees.
TEST(Stokes5Wave, WaveFileScalesAsTheNamelist) {
  STOKES5_WAVE_DATA stokes5_wave_data;  // the test's own wave data
  TempWorkdir wd("stokes5_file");
  CapturedUnit listing(6, "listing");
  set_depth(-1);
  ASSERT_EQ(stop_status([&] { get_waves_stokes5(stokes5_wave_data, namelist(3, 8, 30)); }),
            no_stop);
  const STOKES5_WAVE_DATA from_namelist = stokes5_wave_data;
  write_file("wave.dat", "8.0 1.5 30.0\n");
  Stokes5Input in = namelist(3, 8, 30);
  in.IWAVE_FILE = "wave.dat";
  ASSERT_EQ(stop_status([&] { get_waves_stokes5(stokes5_wave_data, in); }), no_stop);
  const STOKES5_WAVE_DATA& d = stokes5_wave_data;
  EXPECT_NEAR(d.k, from_namelist.k, 4 * eps * d.k);
  EXPECT_NEAR(d.omega, from_namelist.omega, 4 * eps * d.omega);
  EXPECT_NEAR(d.amp, from_namelist.amp, 2 * eps * d.amp);
  EXPECT_NEAR(d.cos_beta, from_namelist.cos_beta, 4 * eps);
  EXPECT_EQ(d.eta_crest, 0.0f);  // no report, no crest and trough
  in.MODE = 5;
  ASSERT_EQ(stop_status([&] { get_waves_stokes5(stokes5_wave_data, in); }), no_stop);
  EXPECT_NEAR(d.sin_beta, 1.0f, eps);
  EXPECT_NEAR(d.amp, 1.5f * 3.1415927f / 180.0f, eps);

  // Bad files: a short record, a zero period.
  write_file("short.dat", "8.0 1.5\n");
  write_file("zero.dat", "0.0 1.5 30.0\n");
  for (const char* f : {"short.dat", "zero.dat"}) {
    in.IWAVE_FILE = f;
    EXPECT_EQ(stop_status([&] { get_waves_stokes5(stokes5_wave_data, in); }), 2) << f;
  }
  const auto lines = listing.lines();
  EXPECT_TRUE(any_line_has(
      lines, "Not able to read the period, amplitude and heading of the file short.dat"));
  EXPECT_TRUE(
      any_line_has(lines, "The period and the amplitude of the file zero.dat must be positive."));
}

// The check run of a wave from the file (L = 100 m) writes its table in
// seconds and metres over one period and ends the run with status 0.
TEST(Stokes5Wave, CheckRunFromAWaveFileWritesItsTable) {
  TempWorkdir wd("stokes5_check_file");
  CapturedUnit listing(6, "listing");
  set_depth(-1);
  auto& p = input::solver_input_scalars;
  p.XMTN = 0.0f, p.YMTN = 0.0f, p.ZMTN = 0.0f;
  write_file("wave.dat", "8.0 1.5 0.0\n");
  Stokes5Input in = namelist(3, 8, 0);
  in.IWAVE_FILE = "wave.dat";
  in.check_unit = 131;
  EXPECT_EQ(stop_status([&] { check_waves_stokes5(in); }), 0);
  std::vector<std::vector<double>> rows;
  for (const auto& l : ::tavik::testing::read_lines("tavikStokes.dat")) {
    std::istringstream s(l);
    std::vector<double> v;
    double x;
    while (s >> x) v.push_back(x);
    ASSERT_EQ(v.size(), 7u) << l;
    rows.push_back(v);
  }
  ASSERT_EQ(rows.size(), 33u);
  // At the crest point: t = 0 and t = T are the crest, t = T/2 the trough
  // (Fourier wave, 3e-4 of the amplitude); u at the crest in m/s.
  EXPECT_EQ(rows[16][0], 4.0);
  EXPECT_NEAR(rows[0][1], 1.57097, 3e-4 * 1.5);
  EXPECT_NEAR(rows[32][1], 1.57097, 3e-4 * 1.5);
  EXPECT_NEAR(rows[16][1], -1.42901, 3e-4 * 1.5);
  EXPECT_NEAR(rows[0][2], 1.16867, 3e-4 * 1.16867);
  EXPECT_TRUE(any_line_has(listing.lines(), " FINISHED: SUCCESS"));
}

TEST(Stokes5Wave, LongWaveWarningAndFailures) {
  STOKES5_WAVE_DATA stokes5_wave_data;  // the test's own wave data
  TempWorkdir wd("stokes5_long");
  CapturedUnit listing(6, "listing");
  // 12 s in 10 m of water: about 114 m long, 11 depths: the warning flag.
  float kd = 0;
  int32_t flag = 0;
  stokes5_wavelength(0.1f, 10.0f, 9.80665f, 12.0f, kd, flag);
  EXPECT_EQ(flag, -5);
  EXPECT_GT(2 * M_PI / (kd / 10.0) / 10.0, 10.0);
  set_depth(10);
  Stokes5Input in = namelist(0.2, 12, 0);
  ASSERT_EQ(stop_status([&] { get_waves_stokes5(stokes5_wave_data, in); }), no_stop);
  // No amplitude: an error, not a wave.
  in.amp = 0;
  EXPECT_EQ(stop_status([&] { get_waves_stokes5(stokes5_wave_data, in); }), 2);
  // 3.6 m at 4 s in 4 m: above 0.142 of the deep-water length (3.55 m) and
  // 0.78 of the depth (3.12 m): both warnings, in this order.
  set_depth(4);
  EXPECT_EQ(stop_status([&] { get_waves_stokes5(stokes5_wave_data, namelist(3.6, 4, 0)); }),
            no_stop);
  // 3.8 m there: a profile with a shoulder in the trough (flag -3); 5 m at
  // 8 s in 5 m: no solution of the two equations (flag -4). Both stop.
  EXPECT_EQ(stop_status([&] { get_waves_stokes5(stokes5_wave_data, namelist(3.8, 4, 0)); }), 2);
  set_depth(5);
  EXPECT_EQ(stop_status([&] { get_waves_stokes5(stokes5_wave_data, namelist(5.0, 8, 0)); }), 2);
  const auto lines = listing.lines();
  EXPECT_TRUE(any_line_has(lines, " *** ERROR RETURN FROM 5TH ORDER WAVE.      ERROR FLAG =   -3"));
  EXPECT_TRUE(any_line_has(lines, "     WAVE PROFILE HAS EXTRA BUMP(S) IN THE THROUGH "));
  EXPECT_TRUE(any_line_has(lines, " *** ERROR RETURN FROM 5TH ORDER WAVE.      ERROR FLAG =   -4"));
  EXPECT_TRUE(any_line_has(lines, "     NO SOLUTION FOUND FOR EQUATION SYSTEM "));
  EXPECT_TRUE(any_line_has(lines, "     ERROR RETURN FROM SNS01A BECAUSE"));
  EXPECT_TRUE(any_line_has(lines, "     NO FIFTH ORDER STOKES WAVE WITH THESE PROPERTIES EXISTS "));
  size_t deep = lines.size(), shallow = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] == "     WHICH IS  0.142 TIMES WAVE LENGTH" && deep == lines.size()) deep = i;
    if (lines[i] == "     WHICH IS  0.78  TIMES WATER DEPTH (SHALLOW WATER)") shallow = i;
  }
  EXPECT_LT(deep, shallow);
  EXPECT_LT(shallow, lines.size());
  EXPECT_TRUE(any_line_has(
      lines, " *** WARNING: WAVE HEIGTH    3.600     EXCCEDS HEIGHT OF BREAKING WAVE    3.120"));
  EXPECT_TRUE(any_line_has(
      lines, " *** WARNING: 5TH ORDER STOKES WAVE THEORY IS NOT APPLICABLE FOR SUCH A LONG"));
  EXPECT_TRUE(any_line_has(lines, "positive amplitude and period"));
}

}  // namespace
}  // namespace tavik::waves
