#include "fourier/motion_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "fourier/fourier_records.hpp"
#include "fourier/tests/series_files.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using tavik::testing::any_line_has;
using testing::write_motion_series;

constexpr double pi = std::numbers::pi;

class MotionAnalysis : public ::testing::Test {
 protected:
  void SetUp() override {
    fourier_scalars = {};
    fourier_arrays = {};
    // 400 steps: the window is 40 s, five periods.
    FourierDataset d =
        testing::one_component_run(static_cast<float>(omega), static_cast<float>(wave),
                                   static_cast<float>(2 * pi / omega), 39.95f);
    d.FILEMOT = "barge.mot";
    fourier_datasets = {d};
    FourierArrays& f = fourier_arrays;
    for (auto* mean : {&f.mean_disp, &f.mean_vel, &f.mean_acc}) mean->resize_fill(0.0f, 6);
    for (auto* rao : {&f.motion_rao, &f.disp_rao, &f.vel_rao, &f.acc_rao})
      rao->resize_fill({}, 6, 2);
  }
  void TearDown() override {
    (void)rt::close_unit(mean_file_unit);
    fourier_datasets = {};
    fourier_arrays = {};
    fourier_scalars = {};
  }
  // Displacement, velocity and acceleration series of a heave of 0.6 m and
  // a pitch of 2 degrees leading by 40 degrees, about means of -0.05 m and
  // 0.3 degrees, in a wave of 0.5 m and phase 25 degrees of period 8 s: the
  // velocity and acceleration series are the exact derivatives.
  void write_series() const {
    auto state = [&](double t, int derivative) {
      std::array<double, 7> v{};
      const double w = omega;
      auto part = [&](double amp, double ph, double mean) {
        switch (derivative) {
          case 0:
            return mean + amp * std::cos(w * t + ph);
          case 1:
            return -w * amp * std::sin(w * t + ph);
          default:
            return -w * w * amp * std::cos(w * t + ph);
        }
      };
      v[2] = part(heave, heave_phase, -0.05);
      v[4] = part(pitch, pitch_phase, 0.3);
      v[6] = wave * std::cos(w * t + wave_phase);
      return v;
    };
    write_motion_series("barge.mot", 801, 0.1f, [&](double t) { return state(t, 0); });
    write_motion_series("barge.mot_vel", 801, 0.1f, [&](double t) { return state(t, 1); });
    write_motion_series("barge.mot_acc", 801, 0.1f, [&](double t) { return state(t, 2); });
  }
  const double omega = 2 * pi / 8, wave = 0.5, wave_phase = 25 * pi / 180;
  const double heave = 0.6, heave_phase = 0.0, pitch = 2.0, pitch_phase = 40 * pi / 180;
  tavik::testing::TempWorkdir dir_{"motion_analysis"};
  tavik::testing::CapturedUnit listing_{print_unit, "listing.txt"};
};

// The transfer function of x = X cos(w t + t0) in a wave A cos(w t + p) is
// (X / A) e^(i (t0 - p)); the three records give it alike once the velocity
// is divided by i w and the acceleration by -w^2. The window's plain
// average of 401 samples counts one end of the five periods twice: the
// means hold to amplitude / 401 (5 % margin for the records' rounding). That
// offset is orthogonal to the wave frequency over whole periods but not to
// the guard frequency 1.5 w (7.5 periods), through which some 5e-5 of the
// amplitude leaks: 2e-4 relative beside the 3e-5 of the record analysis.
TEST_F(MotionAnalysis, ConsistentRecordsGiveOneMotionTransferFunction) {
  write_series();
  const std::complex<double> heave_rao = std::polar(heave / wave, heave_phase - wave_phase);
  const std::complex<double> pitch_rao = std::polar(pitch / wave, pitch_phase - wave_phase);
  for (const std::string use : {"DIS", "VEL", "ACC"}) {
    SCOPED_TRACE(use);
    SetUp();
    fourier_scalars.RAO_USE = use;
    tavik::testing::CapturedUnit mean_file(mean_file_unit, "barge.mean");
    int32_t error_flag = -1;
    analyse_motion_means(1, 1, false, error_flag);
    ASSERT_EQ(error_flag, 0);
    const FourierArrays& f = fourier_arrays;
    EXPECT_NEAR(std::abs(std::complex<double>(f.motion_rao(3, 2)) - heave_rao), 0.0,
                2e-4 * std::abs(heave_rao));
    EXPECT_NEAR(std::abs(std::complex<double>(f.motion_rao(5, 2)) - pitch_rao), 0.0,
                2e-4 * std::abs(pitch_rao));
    EXPECT_EQ(f.motion_rao(3, 1), complex_f{});  // the column before the offset is not touched
    EXPECT_NEAR(f.mean_disp(3), -0.05f, 1.05 * heave / 401);
    EXPECT_NEAR(f.mean_disp(5), 0.3f, 1.05 * pitch / 401);
    EXPECT_NEAR(f.mean_acc(5), 0.0f, omega * omega * 1.05 * pitch / 401);
    const auto lines = mean_file.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].substr(0, 20), "Mean displacements: ");
    EXPECT_EQ(lines[0].substr(44, 4), "  -4");  // -0.05 + 0.6 / 401 in 1PE12.3
    EXPECT_EQ(lines[0].substr(52, 4), "E-02");
    EXPECT_EQ(lines[1].substr(0, 20), "Mean velocities:    ");
  }
}

TEST_F(MotionAnalysis, AMissingVelocityRecordEndsAfterTheDisplacements) {
  write_series();
  std::filesystem::remove("barge.mot_vel");
  tavik::testing::CapturedUnit mean_file(mean_file_unit, "barge.mean");
  int32_t error_flag = 0;
  analyse_motion_means(1, 0, false, error_flag);
  EXPECT_NE(error_flag, 0);
  EXPECT_NE(fourier_arrays.disp_rao(3, 1), complex_f{});
  EXPECT_EQ(fourier_arrays.vel_rao(3, 1), complex_f{});
  EXPECT_EQ(fourier_arrays.motion_rao(3, 1), complex_f{});  // ACC: never reached
  EXPECT_FALSE(fourier_arrays.coef_6dof.data());
  EXPECT_EQ(mean_file.lines().size(), 1u);
  EXPECT_TRUE(any_line_has(listing_.lines(), "barge.mot_vel not found for dataset"));
}

}  // namespace
}  // namespace tavik::fourier
