#include "fourier/force_analysis.hpp"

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
using testing::write_force_series;

constexpr double pi = std::numbers::pi;

// Runs of one component of period 8 s over a window of five periods.
class ForceAnalysis : public ::testing::Test {
 protected:
  void SetUp() override {
    fourier_scalars = {};
    fourier_arrays = {};
    FourierDataset d = testing::one_component_run(static_cast<float>(omega),
                                                  static_cast<float>(amplitude), 8.0f, 39.95f);
    d.FILEFRC = "run.frc";
    fourier_datasets = {d};
    FourierArrays& f = fourier_arrays;
    f.force_mean.resize_fill(0.0f, 6);
    f.rad_force_a.resize_fill(0.0f, 6, 1);
    f.rad_force_b.resize_fill(0.0f, 6, 1);
    f.added_mass.resize_fill(0.0f, 6, 1, 6);
    f.damping.resize_fill(0.0f, 6, 1, 6);
    f.exc_force.resize_fill({}, 6, 1);
    f.drift_force.resize_fill(0.0f, 1, 6);
  }
  void TearDown() override {
    (void)rt::close_unit(mean_file_unit);
    fourier_datasets = {};
    fourier_arrays = {};
    fourier_scalars = {};
  }
  FourierDataset& dataset() { return fourier_datasets[0]; }
  const double omega = 2 * pi / 8, amplitude = 0.2;
  tavik::testing::TempWorkdir dir_{"force_analysis"};
  tavik::testing::CapturedUnit listing_{print_unit, "listing.txt"};
};

// Forced heave z = A cos(w t): the radiation force -a z'' - b z' is
// A (a w^2 cos w t + b w sin w t), so the fit returns added mass a and
// damping b. The total force holds a hydrostatic mean besides; the
// radiation/scattering series holds the radiation force alone, with other
// coefficients, which then give the matrices. Tolerance: the records carry
// 7 digits of a total force whose mean is 20 times its oscillation (2e-5 of
// the oscillation per sample), and the window's plain average, off by
// amplitude / 401, leaks through the guard frequency 1.5 w (7.5 periods):
// 1e-4 relative.
TEST_F(ForceAnalysis, ForcedHeaveGivesAddedMassAndDamping) {
  const double a = 1.8e4, b = 3.5e3, a_radscat = 1.6e4, b_radscat = 3.0e3;
  auto heave_force = [&](double am, double bd, double mean) {
    return [=, this](double t) {
      std::array<double, 7> v{};
      v[2] = mean + amplitude * (am * omega * omega * std::cos(omega * t) +
                                 bd * omega * std::sin(omega * t));
      v[4] = 0.1 * v[2];  // a pitch moment of the same motion
      return v;
    };
  };
  write_force_series("run.frc", 801, 0.1f, heave_force(a, b, -5e4));
  write_force_series("forced_radscat.frc", 801, 0.1f, heave_force(a_radscat, b_radscat, 0.0));
  dataset().run_kind = 1;
  dataset().MODE = 3;
  for (const std::string detfrc : {"0", "forced extra words"}) {
    SCOPED_TRACE(detfrc);
    dataset().DETFRC = detfrc;
    int32_t error_flag = -1;
    analyse_rigid_motions(1, 0, false, error_flag);
    ASSERT_EQ(error_flag, 0);
    const FourierArrays& f = fourier_arrays;
    EXPECT_NEAR(f.rad_force_a(3, 1), a, 1e-4 * a);
    EXPECT_NEAR(f.rad_force_b(3, 1), b, 1e-4 * a);  // the sine part carries the cosine's rounding
    EXPECT_NEAR(f.rad_force_a(5, 1), 0.1 * a, 1e-5 * a);
    EXPECT_NEAR(f.force_mean(3), -5e4, 5e4 * 1e-5 + amplitude * a * omega * omega / 401);
    const bool radscat = detfrc != "0";
    EXPECT_NEAR(f.added_mass(3, 1, 3), radscat ? a_radscat : a, 1e-4 * a);
    EXPECT_NEAR(f.damping(3, 1, 3), radscat ? b_radscat : b, 1e-4 * a);
    EXPECT_EQ(f.added_mass(3, 1, 2), 0.0f);
  }
  EXPECT_TRUE(
      any_line_has(listing_.lines(), "Added mass and damping will be taken from total force"));
}

// A restrained body: the exciting force per unit wave amplitude, referred
// to the fitted wave phase; a negative encounter frequency conjugates it.
// Tolerance as for forced heave: 1e-4 of the force amplitude. The mean is
// the window's plain average, 150 + X A cos(q) / 401.
TEST_F(ForceAnalysis, ExcitingForceOfARestrainedBodyAndItsMeanLine) {
  const double wave_phase = 20 * pi / 180, force_phase = -70 * pi / 180, X = 4e3;
  write_force_series("run.frc", 801, 0.1f, [&](double t) {
    std::array<double, 7> v{};
    v[0] = 150.0 + amplitude * X * std::cos(omega * t + force_phase);
    v[6] = amplitude * std::cos(omega * t + wave_phase);
    return v;
  });
  dataset().run_kind = 2;
  for (const float sign : {1.0f, -1.0f}) {
    SCOPED_TRACE(sign);
    SetUp();
    dataset().run_kind = 2;
    dataset().comp_sign = {sign};
    tavik::testing::CapturedUnit mean_file(mean_file_unit, "run.mean");
    int32_t error_flag = -1;
    analyse_rigid_motions(1, 0, false, error_flag);
    ASSERT_EQ(error_flag, 0);
    // a - i s b of X A cos(w t + q) is X A e^(i s q); the fitted wave phase is s p.
    const std::complex<double> expect = std::polar(X, sign * force_phase - sign * wave_phase);
    EXPECT_NEAR(std::abs(std::complex<double>(fourier_arrays.exc_force(1, 1)) - expect), 0.0,
                1e-4 * X);
    const auto lines = mean_file.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 23), "Mean horizontal force: ");
    EXPECT_EQ(lines[0].substr(23, 7), "   1.50");
    EXPECT_EQ(lines[0].substr(31, 4), "E+02");
  }
}

TEST_F(ForceAnalysis, FreeBodyDriftForcePerSquaredAmplitude) {
  write_force_series("run.frc", 801, 0.1f, [](double) { return std::array<double, 7>{}; });
  write_force_series("run.frc_wadd", 801, 0.1f,
                     [](double) { return std::array<double, 7>{-80.0, 4.0, 0, 0, 0, 12.0, 0}; });
  fourier_scalars.wadd_switch = 1;
  tavik::testing::CapturedUnit mean_file(mean_file_unit, "run.mean");
  int32_t error_flag = -1;
  analyse_rigid_motions(1, 0, false, error_flag);
  ASSERT_EQ(error_flag, 0);
  EXPECT_FLOAT_EQ(fourier_arrays.drift_force(1, 1), -80.0f / (0.2f * 0.2f));
  EXPECT_FLOAT_EQ(fourier_arrays.drift_force(1, 6), 12.0f / (0.2f * 0.2f));
  const auto lines = mean_file.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "Mean horizontal drift force:   -8.000E+01   4.000E+00   1.200E+01");
}

}  // namespace
}  // namespace tavik::fourier
