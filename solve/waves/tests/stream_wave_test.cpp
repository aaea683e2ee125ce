// The stream-function wave (kind 7): set-up from the first wave component,
// the kinematics and the coefficient file. Truths: Fenton's Fourier method
// (N = 30, g = 9.80665) for H 6 m, T 10 s at 15 m (crest 3.94532 m, trough
// -2.05468 m, u under the crest 3.12485 m/s at z = 0 and 1.99149 m/s at the
// bed); a potential flow's identities d(phi)/dt = -c u, du/ds = -dw/dz and
// w = 0 at the bed; a file written and read back gives the same wave at any
// reference length.

#include "solve/waves/stream/stream_wave.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "solve/waves/incident_wave.hpp"
#include "solve/waves/stream/stream_solution.hpp"
#include "solve/waves/tests/fourier_wave_reference.hpp"
#include "testing/test_support.hpp"

namespace tavik::waves {
namespace {

using ::tavik::testing::no_stop;
using ::tavik::testing::stop_status;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

constexpr float g = 9.80665f;

void generate(IWAVE_STREAM& iwave_stream, StreamSolution& solution, float Lref,
              float heading_deg = 30.0f, int32_t order = 12) {
  input::solver_input_scalars.SEA_DEPTH = 15.0f / Lref;
  const float omega = 2.0f * 3.1415927f / 10.0f * std::sqrt(Lref / g);
  get_stream_wave_new(iwave_stream, heading_deg * 3.1415927f / 180.0f, 3.0f / Lref, omega, 6, g,
                      Lref, 1025.0f, order, solution);
}

TEST(StreamWave, GeneratedWaveMatchesFentonsFourierWave) {
  IWAVE_STREAM iwave_stream;  // the test's own wave data
  StreamSolution solution;    // and its set-up's solution
  for (float Lref : {1.0f, 100.0f}) {
    SCOPED_TRACE(Lref);
    generate(iwave_stream, solution, Lref);
    inc_ramp_stream(iwave_stream, 0, 0.0f, 1.0f);
    const IWAVE_STREAM& s = iwave_stream;
    EXPECT_EQ(s.npsi, 13);
    EXPECT_EQ(s.neta, 40);
    // Fenton's published wave (five decimals) from the order-6 float solution: the float word
    // holds ~1e-5 of the 115 m length, and 2e-4 m (5e-5 of the 4 m height) is the order-6
    // truncation's share with margin.
    EXPECT_NEAR(s.wave_length * Lref, 115.32682f, 2e-3f);
    const float vs = std::sqrt(g * Lref);
    const float origin[3] = {0, 0, 0};
    const float trough_pt[3] = {0.5f * s.wave_length * s.cos_heading,
                                0.5f * s.wave_length * s.sin_heading, 0};
    EXPECT_NEAR(inc_elevation_stream(iwave_stream, origin, 0) * Lref, 3.94532f, 2e-4f);
    EXPECT_NEAR(inc_elevation_stream(iwave_stream, trough_pt, 0) * Lref, -2.05468f, 2e-4f);
    float v[3];
    inc_velocity_stream(iwave_stream, origin, 0, v);
    EXPECT_NEAR(std::hypot(v[0], v[1]) * vs, 3.12485f, 2e-4f);
    EXPECT_NEAR(v[1] / v[0], std::tan(30.0f * 3.1415927f / 180.0f),
                1e-5f);  // float ratio, ~80 float epsilons of 0.58
    const float bed[3] = {0, 0, -s.depth};
    inc_velocity_stream(iwave_stream, bed, 0, v);
    EXPECT_NEAR(std::hypot(v[0], v[1]) * vs, 1.99149f, 2e-4f);
    EXPECT_EQ(v[2], 0.0f);
  }
}

TEST(StreamWave, KinematicsArePotentialFlow) {
  IWAVE_STREAM iwave_stream;  // the test's own wave data
  StreamSolution solution;    // and its set-up's solution
  generate(iwave_stream, solution, 100.0f);
  inc_ramp_stream(iwave_stream, 0, 0.0f, 1.0f);
  const IWAVE_STREAM& s = iwave_stream;
  for (const auto& p : {std::array<float, 3>{0.10f, 0.05f, -0.03f}, {0.3f, -0.2f, -0.1f}}) {
    for (float t : {0.0f, 1.7f}) {
      float dphidt, vel[3], vdz[3], acc[3];
      inc_dphidt_velocity_stream(iwave_stream, p.data(), t, dphidt, vel);
      const float us = vel[0] * s.cos_heading + vel[1] * s.sin_heading;
      // phi_t = -c u in the steady wave frame: float roundings of the 13 terms' sums (1e-5
      // relative); du/ds and dw/dt below by central differences, truncation h^2 k^2 ~ 2e-3
      // relative and float rounding eps |u| / h ~ 1e-4 absolute.
      EXPECT_NEAR(dphidt, -s.phase_speed * us, 1e-5f * std::fabs(s.phase_speed) + 1e-7f);
      inc_velocity_dz_stream(iwave_stream, p.data(), t, vdz);
      EXPECT_EQ(inc_dwdz_stream(iwave_stream, p.data(), t), vdz[2]);
      // du/ds = -dw/dz by central differences along the heading.
      const float h = 1e-3f;
      float vp[3], vm[3];
      const float pp[3] = {p[0] + h * s.cos_heading, p[1] + h * s.sin_heading, p[2]};
      const float pm[3] = {p[0] - h * s.cos_heading, p[1] - h * s.sin_heading, p[2]};
      inc_velocity_stream(iwave_stream, pp, t, vp);
      inc_velocity_stream(iwave_stream, pm, t, vm);
      const float duds =
          ((vp[0] - vm[0]) * s.cos_heading + (vp[1] - vm[1]) * s.sin_heading) / (2 * h);
      EXPECT_NEAR(duds, -vdz[2], 2e-3f * std::fabs(vdz[2]) + 1e-4f);
      // The acceleration is the time derivative of the velocity.
      inc_acceleration_stream(iwave_stream, p.data(), t, acc);
      const float dt = 1e-2f;
      float va[3], vb[3];
      inc_velocity_stream(iwave_stream, p.data(), t + dt, va);
      inc_velocity_stream(iwave_stream, p.data(), t - dt, vb);
      EXPECT_NEAR(acc[2], (va[2] - vb[2]) / (2 * dt), 2e-3f * std::fabs(acc[2]) + 1e-4f);
    }
  }
}

// The oracle of the whole-program checks: the Fourier-approximation wave
// (N = 30, double) gives the recorded Fourier-method waves (raschii 2.0.0)
// to their last printed digit: length, crest, trough, u under the crest at
// the still-water level and at the bed, Bernoulli's R and the flux Q.
TEST(FourierWaveReference, MatchesRecordedFourierWaves) {
  struct Case {
    double H, T, d, L, crest, trough, u0, ubed, R, Q;
  };
  const double none = std::nan("");
  for (const Case& c :
       {Case{3, 8, 20, 89.77235, 1.62733, -1.37267, 1.36162, 0.61326, 259.18638, 223.45074},
        Case{6, 10, 15, 115.32682, 3.94532, -2.05468, 3.12485, 1.99149, 214.35380, 169.38671},
        Case{8, 12, 20, 161.19722, 5.30971, -2.69029, 3.62676, 2.36100, none, none}}) {
    SCOPED_TRACE(::testing::Message() << "H " << c.H << " T " << c.T << " d " << c.d);
    const auto w = solve::reference::fourier_wave(c.H, c.T, c.d);
    const double digit = 6e-6;  // half the last printed digit, and the rounding of the oracle's own
    EXPECT_NEAR(w.length(), c.L, digit);
    EXPECT_NEAR(w.elevation(0), c.crest, digit);
    EXPECT_NEAR(w.elevation(M_PI), c.trough, digit);
    EXPECT_NEAR(w.at(0, 0).u, c.u0, digit);
    EXPECT_NEAR(w.at(0, -c.d).u, c.ubed, digit);
    if (!std::isnan(c.R)) {
      EXPECT_NEAR(w.R, c.R, digit);
      EXPECT_NEAR(w.Q, c.Q, digit);
    }
  }
}

// The generated wave (NORDER 12, float kinematics) at (10, 5, -3) m, heading
// 30 deg, over one period against the Fourier wave: every quantity within
// 2e-5 of its amplitude (order 12 is within 1.3e-6 of the converged wave;
// the float sums of the order's terms add a few 1e-6).
TEST(StreamWave, KinematicsMatchTheFourierWaveOverAPeriod) {
  IWAVE_STREAM iwave_stream;  // the test's own wave data
  StreamSolution solution;    // and its set-up's solution
  const float Lref = 100.0f;
  generate(iwave_stream, solution, Lref);
  const auto ref = solve::reference::fourier_wave(6, 10, 15);
  const double b = M_PI / 6, x = 10, y = 5, z = -3, vs = std::sqrt(g * Lref);
  std::vector<std::array<double, 6>> code, truth;
  for (int i = 0; i < 40; ++i) {
    const double ts = 0.25 * i;
    float e, a[3], v[3], dphidt;
    inc_point_kinematics_stream(iwave_stream, static_cast<float>(x / Lref),
                                static_cast<float>(y / Lref), static_cast<float>(z / Lref),
                                static_cast<float>(ts * std::sqrt(g / Lref)), e, a, v, dphidt);
    code.push_back({e * Lref, v[0] * vs, v[2] * vs, a[0] * g, a[2] * g, dphidt * g * Lref});
    const double th = ref.k * (x * std::cos(b) + y * std::sin(b) - ref.c * ts);
    const auto k = ref.at(th, z);
    truth.push_back({ref.elevation(th), k.u * std::cos(b), k.w, k.ut * std::cos(b), k.wt, k.phit});
  }
  for (size_t q = 0; q < 6; ++q) {
    double amp = 0;
    for (const auto& r : truth) amp = std::max(amp, std::fabs(r[q]));
    for (size_t i = 0; i < truth.size(); ++i)
      // The float code against the double oracle: ~20 float epsilons of each quantity's scale
      // (2.4e-6) and the order-6 truncation of the solution below 2e-5 of it.
      EXPECT_NEAR(code[i][q], truth[i][q], 2e-5 * amp)
          << "quantity " << q << " at " << 0.25 * i << " s";
  }
}

TEST(StreamWave, RampAndDispatch) {
  solve::IWAVE_REC rec;
  tavik::waves::select_wave_model(rec, 7);
  IWAVE_STREAM& iwave_stream = waves::iwave_stream(rec);
  StreamSolution solution;
  generate(iwave_stream, solution, 1.0f);
  inc_ramp_stream(iwave_stream, 1, 5.0f, 10.0f);
  EXPECT_FLOAT_EQ(iwave_stream.stream_ramp, 0.5f);
  inc_ramp_stream(iwave_stream, 1, 10.0f, 10.0f);
  EXPECT_EQ(iwave_stream.stream_ramp, 1.0f);
  // The dispatchers reach kind 7; it offers no potential.
  const float p[3] = {0.1f, 0.2f, -0.05f};
  EXPECT_TRUE(iwave_present(rec));
  EXPECT_EQ(iwave_potential(p, 0.3f, rec), 1.0e30f);
  EXPECT_EQ(iwave_elevation(p, 0.3f, rec), inc_elevation_stream(iwave_stream, p, 0.3f));
  EXPECT_EQ(iwave_dynfs_term(p, 0.3f, rec), inc_dynfs_term_stream(iwave_stream, p, 0.3f));
  float v1[3], v2[3], d1, d2;
  iwave_dphidt_velocity(p, 0.3f, d1, v1, rec);
  inc_dphidt_velocity_stream(iwave_stream, p, 0.3f, d2, v2);
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(v1[2], v2[2]);
}

TEST(StreamWave, CoefficientFileGivesTheWaveBackAtAnyReferenceLength) {
  IWAVE_STREAM iwave_stream;  // the test's own wave data
  StreamSolution solution;    // and its set-up's solution
  TempWorkdir dir;
  for (float Lref : {1.0f, 100.0f}) {
    SCOPED_TRACE(Lref);
    generate(iwave_stream, solution, Lref);
    write_stream_coef(iwave_stream, solution, "tavikStream_coef.dat", 6, g, Lref, 1025.0f);
    const IWAVE_STREAM before = iwave_stream;
    get_stream_wave(iwave_stream, 30.0f, 6, "tavikStream_coef.dat", g, Lref);
    const IWAVE_STREAM& after = iwave_stream;
    EXPECT_EQ(after.npsi, before.npsi);
    EXPECT_EQ(after.neta, before.neta);
    // The same coefficient file read back: float roundings of the text's digits only (~8 float
    // epsilons, relative 1e-6, and 1e-5 for the kinematics' sums).
    EXPECT_NEAR(after.wave_length / before.wave_length, 1.0f, 1e-6f);
    inc_ramp_stream(iwave_stream, 0, 0.0f, 1.0f);
    const float p[3] = {10.0f / Lref, 5.0f / Lref, -3.0f / Lref};
    float e1, a1[3], v1[3], d1;
    inc_point_kinematics_stream(iwave_stream, p[0], p[1], p[2], 0.3f, e1, a1, v1, d1);
    iwave_stream = before;
    float e0, a0[3], v0[3], d0;
    inc_point_kinematics_stream(iwave_stream, p[0], p[1], p[2], 0.3f, e0, a0, v0, d0);
    EXPECT_NEAR(e1, e0, 1e-5f * std::fabs(e0) + 1e-7f);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(v1[i], v0[i], 1e-5f * std::fabs(v0[0]) + 1e-7f);
      EXPECT_NEAR(a1[i], a0[i], 1e-5f * std::fabs(a0[0]) + 1e-7f);
    }
    EXPECT_NEAR(d1, d0, 1e-5f * std::fabs(d0) + 1e-7f);
  }
}

TEST(StreamWave, BadCoefficientFilesStopWithAnError) {
  IWAVE_STREAM iwave_stream;  // the test's own wave data
  StreamSolution solution;    // and its set-up's solution
  TempWorkdir dir;
  input::solver_input_scalars.SEA_DEPTH = 15.0f;
  const std::string head =
      "A stream function wave (units in meter)\n10.0\n6.0\n115.3\n15.0\n1025\n9.80665\n";
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"short", head + "3\n0 1.0\n1 2.0\n"},
      {"index", head + "2\n0 1.0\n5 2.0\n1\n1 0.5\n"},
      {"unreadable", head + "2\n0 1.0\nx y\n1\n1 0.5\n"},
      {"depth", "A\n10.0\n6.0\n115.3\n16.0\n1025\n9.80665\n1\n0 1\n0\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("coef.dat", c.text);
    EXPECT_EQ(stop_status([&] { get_stream_wave(iwave_stream, 0.0f, 6, "coef.dat", g, 1.0f); }), 2);
  }
  EXPECT_EQ(stop_status([&] { get_stream_wave(iwave_stream, 0.0f, 6, "missing.dat", g, 1.0f); }),
            2);
  // A coefficient file that cannot be written (a folder of its name) is an
  // ERROR too.
  generate(iwave_stream, solution, 1.0f);
  std::filesystem::create_directory("taken.dat");
  EXPECT_EQ(stop_status([&] {
              write_stream_coef(iwave_stream, solution, "taken.dat", 6, g, 1.0f, 1025.0f);
            }),
            2);
}

}  // namespace
}  // namespace tavik::waves
