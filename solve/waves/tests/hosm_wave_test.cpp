// Wave kind 8 through its glue: every contract value is the HOSM file's
// linear wave in solver units times the ramp, for reference lengths 1 and
// 100, in a field turned by the first namelist heading and shifted by the
// HOSM origin; the set-up without a file is an ERROR stop.
#include "solve/waves/fields/hosm_wave.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "solve/waves/swd/tests/swd_test_files.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {
namespace {

constexpr double g = 9.81;

TEST(HosmWave, ContractValuesAreTheLinearWaveInSolverUnits) {
  HosmWaveModel field;  // the test's own wave field
  if (!swd::testing::have_python()) GTEST_SKIP() << "python3 is not available";
  swd::testing::SwdFiles files;
  // Depth 30 m, A = 0.8 m, k = 0.05 rad/m, phase 0.4; omega dt = 0.03.
  const double depth = 30.0, A = 0.8, k = 0.05, delta = 0.4;
  const std::string file =
      files.write("w.hosm",
                  "--layout hosm --nx 4 --ny 0 --depth 30 --dk 0.05 --nsteps 140 --dt 0.05 "
                  "--wave 1:0.8:0.4");
  const double om = std::sqrt(g * k * std::tanh(k * depth));
  const double beta = 0.5, x0 = 3.0, t0 = 1.5;  // heading [rad], origin [m], offset [s]
  for (const float L : {1.0f, 100.0f}) {
    SCOPED_TRACE(L);
    HosmWaveInput in;
    in.beta1 = static_cast<float>(beta);
    in.IWAVE_FILE = file;
    in.GRAV = static_cast<float>(g), in.ALENGTH = L;
    in.X0_HOSM = static_cast<float>(x0), in.T0_HOSM = static_cast<float>(t0);
    get_waves_hosm(field, in);
    EXPECT_EQ(field.ramp, 1.0f);
    const double tsec = 2.5, t = tsec / std::sqrt(L / g);
    iwave_update_hosm(field, static_cast<float>(t));
    inc_ramp_hosm(field, 1, 0.5f, 1.0f);  // half way up the ramp: r = 1/2
    const double r = 0.5;
    const float p[3] = {static_cast<float>(7.0 / L), static_cast<float>(-2.0 / L),
                        static_cast<float>(-4.0 / L)};
    const double cb = std::cos(beta), sb = std::sin(beta);
    const double X = x0 + 7.0 * cb - 2.0 * sb, z = -4.0, th = om * (tsec + t0) + delta - k * X;
    const double P = std::cosh(k * (z + depth)) / std::cosh(k * depth);
    const double Q = std::sinh(k * (z + depth)) / std::cosh(k * depth);
    const double vs = std::sqrt(g * L), c = std::cos(th), s = std::sin(th);
    const double tol = 1e-5;
    EXPECT_NEAR(inc_elevation_hosm(field, p), r * A * c / L, tol * A / L);
    EXPECT_NEAR(inc_potential_hosm(field, p), r * -(g / om) * A * P * s / (L * vs),
                tol * 20 / (L * vs));
    float vel[3], acc[3], dphidt = 0;
    inc_velocity_hosm(field, p, vel);
    const double u = (g / om) * A * k * P * c;
    EXPECT_NEAR(vel[0], r * cb * u / vs, tol / vs);
    EXPECT_NEAR(vel[1], r * sb * u / vs, tol / vs);
    EXPECT_NEAR(vel[2], r * -(g / om) * A * k * Q * s / vs, tol / vs);
    inc_acceleration_hosm(field, p, acc);
    EXPECT_NEAR(acc[0], r * cb * -g * A * k * P * s / g, tol);
    EXPECT_NEAR(acc[2], r * -g * A * k * Q * c / g, tol);
    inc_dphidt_velocity_hosm(field, p, dphidt, vel);
    EXPECT_NEAR(dphidt, r * -g * A * P * c / (g * L), tol * 10 / L);
    EXPECT_NEAR(vel[0], r * cb * u / vs, tol / vs);
    // The slope is multiplied by the ramp only; the velocity is at z = 0.
    float eta = 0, grad[2];
    inc_elev_grad_hosm(field, p[0], p[1], eta, grad, vel);
    EXPECT_NEAR(grad[0], r * cb * A * k * s, tol);
    EXPECT_NEAR(grad[1], r * sb * A * k * s, tol);
    EXPECT_NEAR(vel[0], r * cb * (g / om) * A * k * c / vs, tol / vs);  // cosh ratio 1 at z = 0
    // The dynamic free-surface term at z = 0 vanishes for a linear wave.
    const float at0[3] = {p[0], p[1], 0.0f};
    EXPECT_NEAR(inc_dynfs_term_hosm(field, at0), 0.0, tol);
    float e2 = 0, v2[3], a2[3];
    inc_elev_vel_acc_hosm(field, p, e2, v2, a2);
    EXPECT_FLOAT_EQ(e2, inc_elevation_hosm(field, p));
    EXPECT_FLOAT_EQ(a2[2], acc[2]);
    // Ramp switch 0, or past the ramp: r = 1 exactly.
    inc_ramp_hosm(field, 0, 0.5f, 1.0f);
    EXPECT_EQ(field.ramp, 1.0f);
    inc_ramp_hosm(field, 1, 1.0f, 1.0f);
    EXPECT_EQ(field.ramp, 1.0f);
    EXPECT_NEAR(inc_elevation_hosm(field, p), A * c / L, tol * A / L);
    field = HosmWaveModel{};
  }
}

TEST(HosmWave, SetUpWithoutAFileIsAnErrorStop) {
  HosmWaveModel field;  // the test's own wave field
  HosmWaveInput in;
  in.IWAVE_FILE = "0";
  try {
    get_waves_hosm(field, in);
    ADD_FAILURE() << "no stop";
  } catch (const support::ProgramExit& e) {
    EXPECT_EQ(e.status, support::error_stop_status);
  }
}

}  // namespace
}  // namespace tavik::waves
