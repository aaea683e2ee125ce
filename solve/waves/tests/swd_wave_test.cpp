// Wave kind 9 through its glue: every contract value is the file's linear
// wave in solver units times the ramp, for reference lengths 1 and 100; the
// set-up's refusals are ERROR stops.
#include "solve/waves/fields/swd_wave.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "runtime/units.hpp"
#include "solve/waves/swd/tests/swd_test_files.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {
namespace {

constexpr double g = 9.81;

#define NEED_PYTHON() \
  if (!swd::testing::have_python()) GTEST_SKIP() << "python3 is not available"

SwdWaveInput base_input(const std::string& file, float L, float depth_m) {
  SwdWaveInput in;
  in.IWAVE_FILE = file;
  in.listing_unit = 6;
  in.GRAV = static_cast<float>(g);
  in.ALENGTH = L;
  in.DENSITY = 1025.0f;
  in.SEA_DEPTH = depth_m > 0 ? depth_m / L : -1.0f;
  in.NSUMX_SWD = -1;
  in.NSUMY_SWD = -1;
  in.duration = 5.0f;
  return in;
}

TEST(SwdWave, ContractValuesAreTheLinearWaveInSolverUnits) {
  SwdWaveModel field;  // the test's own wave field
  NEED_PYTHON();
  swd::testing::SwdFiles files;
  const double depth = 30.0, A = 0.8, k = 0.05, delta = 0.4;
  const std::string file = files.write(
      "w.swd", "--shp 2 --depth 30 --n 4 --dk 0.05 --nsteps 80 --dt 0.25 --wave 1:0.8:0.4");
  const double om = std::sqrt(g * k * std::tanh(k * depth));
  for (const float L : {1.0f, 100.0f}) {
    SwdWaveInput in = base_input(file, L, static_cast<float>(depth));
    in.beta1 = 0.0f;
    EXPECT_EQ(get_waves_swd(field, in), 1);
    const double tsec = 2.5, t = tsec / std::sqrt(L / g);
    iwave_update_swd(field, static_cast<float>(t));
    inc_ramp_swd(field, 1, 0.5f, 1.0f);  // half way up the ramp: r = 1/2
    const double r = 0.5;
    const float p[3] = {static_cast<float>(7.0 / L), 0.0f, static_cast<float>(-4.0 / L)};
    const double X = 7.0, z = -4.0, th = om * tsec + delta - k * X;
    const double P = std::cosh(k * (z + depth)) / std::cosh(k * depth);
    const double Q = std::sinh(k * (z + depth)) / std::cosh(k * depth);
    const double vs = std::sqrt(g * L);
    const double tol = 2e-5;
    EXPECT_NEAR(inc_elevation_swd(field, p), r * A * std::cos(th) / L, tol * A / L);
    EXPECT_NEAR(inc_potential_swd(field, p), r * -(g / om) * A * P * std::sin(th) / (L * vs),
                tol * 20 / (L * vs));
    float vel[3], acc[3], dphidt = 0, dz[3];
    inc_velocity_swd(field, p, vel);
    EXPECT_NEAR(vel[0], r * (g / om) * A * k * P * std::cos(th) / vs, tol / vs);
    EXPECT_NEAR(vel[2], r * -(g / om) * A * k * Q * std::sin(th) / vs, tol / vs);
    inc_acceleration_swd(field, p, acc);
    EXPECT_NEAR(acc[0], r * -g * A * k * P * std::sin(th) / g, tol);
    inc_dphidt_velocity_swd(field, p, dphidt, vel);
    EXPECT_NEAR(dphidt, r * -g * A * P * std::cos(th) / (g * L), tol * 10 / L);
    inc_velocity_dz_swd(field, p, dz);
    EXPECT_NEAR(dz[0], r * (g / om) * A * k * k * Q * std::cos(th) * std::sqrt(L / g), tol);
    float eta = 0, grad[2];
    inc_elev_grad_swd(field, p[0], p[1], eta, grad, vel);
    EXPECT_NEAR(grad[0], r * A * k * std::sin(th), tol);
    // The dynamic free-surface term at z = 0 vanishes for a linear wave.
    const float s[3] = {p[0], 0.0f, 0.0f};
    EXPECT_NEAR(inc_dynfs_term_swd(field, s), 0.0, tol);
    // The post-processing routines: the same closed forms at the point and
    // at z = 0 above it.
    float g2[2], acc2[3], vel2[3], eta2 = 0, phit2 = 0;
    inc_elevation_gradient_swd(field, p[0], p[1], g2);
    EXPECT_NEAR(g2[0], r * A * k * std::sin(th), tol);
    EXPECT_NEAR(inc_dphidt_swd(field, p), r * -g * A * P * std::cos(th) / (g * L), tol * 10 / L);
    inc_point_kinematics_swd(field, p[0], p[1], p[2], eta2, acc2, phit2, vel2);
    EXPECT_NEAR(eta2, r * A * std::cos(th) / L, tol * A / L);
    EXPECT_NEAR(acc2[0], r * -g * A * k * P * std::sin(th) / g, tol);
    EXPECT_NEAR(phit2, r * -g * A * P * std::cos(th) / (g * L), tol * 10 / L);
    EXPECT_NEAR(vel2[2], r * -(g / om) * A * k * Q * std::sin(th) / vs, tol / vs);
    const double P0 = 1.0, Q0 = std::tanh(k * depth);  // the profiles at z = 0
    inc_surface_kinematics_swd(field, p[0], p[1], acc2, phit2, eta2, g2, vel2);
    EXPECT_NEAR(acc2[2], r * -g * A * k * Q0 * std::cos(th) / g, tol);
    EXPECT_NEAR(phit2, r * -g * A * P0 * std::cos(th) / (g * L), tol * 10 / L);
    EXPECT_NEAR(eta2, r * A * std::cos(th) / L, tol * A / L);
    EXPECT_NEAR(g2[0], r * A * k * std::sin(th), tol);
    EXPECT_NEAR(vel2[0], r * (g / om) * A * k * P0 * std::cos(th) / vs, tol / vs);
    inc_ramp_swd(field, 0, 0.5f, 1.0f);
    EXPECT_NEAR(inc_elevation_swd(field, p), A * std::cos(th) / L, tol * A / L);
    field = SwdWaveModel{};
  }
}

// The panel loops' block form gives the one-point routines' values bit for
// bit, for every sheet kind's quantities, a short block included.
TEST(SwdWave, PanelBlocksEqualTheOnePointRoutines) {
  SwdWaveModel field;  // the test's own wave field
  NEED_PYTHON();
  swd::testing::SwdFiles files;
  const std::string file =
      files.write("w.swd",
                  "--shp 2 --depth 30 --n 8 --dk 0.05 --nsteps 80 --dt 0.25 --wave 1:0.8:0.4 "
                  "--wave 3:0.2:1.1");
  SwdWaveInput in = base_input(file, 100.0f, 30.0f);
  in.beta1 = 0.3f;
  (void)get_waves_swd(field, in);
  iwave_update_swd(field, 0.37f);
  inc_ramp_swd(field, 1, 0.5f, 2.0f);
  alignas(32) float x[8], y[8], z[8];
  for (int i = 0; i < 8; ++i) x[i] = 0.11f * i - 0.4f, y[i] = 0.03f * i, z[i] = -0.02f * i;
  const auto same = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (const unsigned what : {airy_dphidt | airy_velocity, airy_elevation | airy_surface,
                              airy_elevation | airy_dphidt | airy_velocity}) {
    for (const int n : {8, 3}) {
      AiryPointSums r;
      swd_at_points(field, what, n, x, y, z, r);
      for (int i = 0; i < n; ++i) {
        const float p[3] = {x[i], y[i], z[i]};
        float vel[3], grad[2], eta = 0, phit = 0;
        if ((what & airy_surface) != 0) {
          inc_elev_grad_swd(field, x[i], y[i], eta, grad, vel);
          EXPECT_TRUE(same(r.grad[0][i], grad[0]) && same(r.grad[1][i], grad[1])) << i;
        } else {
          inc_dphidt_velocity_swd(field, p, phit, vel);
          EXPECT_TRUE(same(r.dphidt[i], phit)) << i;
        }
        if ((what & airy_elevation) != 0) {
          EXPECT_TRUE(same(r.eta[i], inc_elevation_swd(field, p))) << i;
        }
        for (int k = 0; k < 3; ++k) EXPECT_TRUE(same(r.vel[k][i], vel[k])) << what << " " << i;
      }
    }
  }
  field = SwdWaveModel{};
}

TEST(SwdWave, SetUpRefusalsAreErrorStops) {
  SwdWaveModel field;  // the test's own wave field
  NEED_PYTHON();
  swd::testing::SwdFiles files;
  const std::string file =
      files.write("w.swd", "--shp 2 --depth 30 --n 4 --nsteps 21 --dt 0.25 --order 2");
  const auto stops = [&](SwdWaveInput in) {
    try {
      (void)get_waves_swd(field, in);
    } catch (const support::ProgramExit& e) {
      return e.status;
    }
    return -1;
  };
  EXPECT_EQ(stops(base_input(files.path("none.swd"), 1, 30)), support::error_stop_status);
  EXPECT_EQ(stops(base_input("0", 1, 30)), support::error_stop_status);
  EXPECT_EQ(stops(base_input(file, 1, 31)), support::error_stop_status);  // another depth
  SwdWaveInput longer = base_input(file, 1, 30);
  longer.duration = 5.01f;  // beyond the file's 5 s
  EXPECT_EQ(stops(longer), support::error_stop_status);
  // A bottom profile is built by the factory and refused by the wave model.
  const std::string bed = files.write("bed.swd", "--shp 3 --n 4 --nsteps 21 --dt 0.25 --zsf=-30");
  ::testing::internal::CaptureStdout();
  const int bed_status = stops(base_input(bed, 1, 30));
  const std::string listing = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(bed_status, support::error_stop_status);
  EXPECT_NE(listing.find("No support of variable bottom yet..."), std::string::npos) << listing;
  SwdWaveInput exact = base_input(file, 10, 30);
  exact.duration = 5.0f;  // the file's duration is accepted
  EXPECT_EQ(stops(exact), -1);
  field = SwdWaveModel{};
}

}  // namespace
}  // namespace tavik::waves
