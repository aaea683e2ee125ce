#include "fourier/record_analysis.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "fourier/tests/series_files.hpp"
#include "runtime/format.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using testing::write_motion_series;

using tavik::testing::any_line_has;
using tavik::testing::stop_status;

constexpr double pi = std::numbers::pi;

class RecordAnalysis : public ::testing::Test {
 protected:
  void SetUp() override {
    fourier_scalars = {};
    fourier_arrays = {};
    FourierDataset d = testing::one_component_run(omega, 1.0f, 10.0f, 50.0f);
    fourier_datasets = {d};
  }
  void TearDown() override {
    fourier_datasets = {};
    fourier_arrays = {};
    fourier_scalars = {};
  }
  const float omega = static_cast<float>(2 * pi / 10);
  tavik::testing::TempWorkdir dir_{"record_analysis"};
  tavik::testing::CapturedUnit listing_{print_unit, "listing.txt"};
};

// A heave of 0.8 m lagging a wave of 0.5 m by 30 degrees, about a mean of
// -0.1 m, with a constant trim: the fit at (w, 1.5 w) over the last 50 s of
// the record returns the cosine and sine parts of both and the incoming-wave
// table shows the wave's amplitude and phase. The record holds 7 digits
// (E14.6) and the fit's phases w t of up to 63 rad carry float rounding of
// some 4e-6 rad, amplified by the condition of two frequencies 1.5 apart
// over five periods: 3e-5 m.
TEST_F(RecordAnalysis, HarmonicsOfAMotionSeriesInTheSolversLayout) {
  const double phase = 30.0 * pi / 180.0;
  write_motion_series("motions", 1001, 0.1f, [&](double t) {
    const double w = omega;
    return std::array<double, 7>{0.0, 0.0, -0.1 + 0.8 * std::cos(w * t - phase), 0.0,
                                 1.5, 0.0, 0.5 * std::cos(w * t + phase)};
  });
  int32_t error_flag = -1;
  analysis_6dof(1, "motions", 3, true, {0, 0, -0.1f, 0, 1.5f, 0}, error_flag);
  ASSERT_EQ(error_flag, 0);
  const FourierDataset& d = fourier_datasets[0];
  ASSERT_EQ(d.nfit, 2);
  EXPECT_FLOAT_EQ(d.fit_freqs[1], 1.5f * omega);
  EXPECT_EQ(fourier_scalars.nsteps_required, 501);
  const rt::FArray<float, 2>& c = fourier_arrays.coef_6dof;
  EXPECT_NEAR(c(1, 3), 0.8 * std::cos(phase),
              3e-5);  // a cos(w t - p) = a cos p cos wt + a sin p sin wt
  EXPECT_NEAR(c(3, 3), 0.8 * std::sin(phase), 3e-5);
  EXPECT_NEAR(c(2, 3), 0.0, 3e-5);  // nothing at 1.5 w
  EXPECT_EQ(c(5, 3), -0.1f);        // the given mean
  EXPECT_NEAR(c(1, 5), 0.0, 3e-5);
  EXPECT_NEAR(c(1, 7), 0.5 * std::cos(phase), 3e-5);
  EXPECT_NEAR(c(3, 7), -0.5 * std::sin(phase), 3e-5);
  EXPECT_NEAR(d.comp_phase[0], phase, 1e-4);
  EXPECT_EQ(d.comp_amp[0], 1.0f);  // a linear run keeps the input amplitude
  // A nonlinear wave run takes the fitted wave amplitude; a forced run keeps
  // its motion amplitude, which its added mass is divided by.
  for (const int32_t kind : {3, 1}) {
    fourier_datasets[0].ILIN = 1;
    fourier_datasets[0].run_kind = kind;
    fourier_datasets[0].comp_amp = {1.0f};
    analysis_6dof(1, "motions", 3, true, {0, 0, -0.1f, 0, 1.5f, 0}, error_flag);
    EXPECT_NEAR(fourier_datasets[0].comp_amp[0], kind == 1 ? 1.0f : 0.5f, 3e-5f)
        << "run kind " << kind;
  }
  const auto lines = listing_.lines();
  EXPECT_TRUE(any_line_has(lines, "  10.00000   1.00000     0   0.50000    30"));
  EXPECT_TRUE(any_line_has(lines, "Completed"));
}

// The added-resistance record thinned around the solver's filter steps
// (KFILTER 4: records 4, 5, 8, 9, ... dropped) leaves unevenly spaced
// samples, each with its own time: the fit of a sinusoid then carries the
// trapezoidal error of the 3-step gaps, (w 3 dt)^2 / 12 = 3e-3 of a third of
// the window, which largely cancels: 5e-4, where a sample given another's
// time would be off by w dt = 6e-2. With KFILTER 2 the thinning is announced
// as not applied.
TEST_F(RecordAnalysis, AddedResistanceRecordThinnedAroundFilterSteps) {
  write_motion_series("run_wadd", 1001, 0.1f, [&](double t) {
    return std::array<double, 7>{-40.0 + 3.0 * std::sin(omega * t), 0, 0, 0, 0, 0,
                                 0.5 * std::cos(omega * t)};
  });
  for (const int32_t kfilter : {4, 2}) {
    SCOPED_TRACE(kfilter);
    SetUp();
    FourierDataset& d = fourier_datasets[0];
    d.KFILTER = kfilter;
    d.WADD_FILTER = true;
    int32_t error_flag = -1;
    analysis_6dof(1, "run_wadd", 3, true, {-40.0f, 0, 0, 0, 0, 0}, error_flag);
    ASSERT_EQ(error_flag, 0);
    EXPECT_NEAR(fourier_arrays.coef_6dof(3, 1), 3.0, 5e-4 * 3.0);
    EXPECT_NEAR(fourier_arrays.coef_6dof(1, 1), 0.0, 5e-4 * 3.0);
  }
  const auto lines = listing_.lines();
  // Record I0 = 500 is a filter step (a multiple of 4): no first-sample line.
  EXPECT_TRUE(any_line_has(lines, "INFO: wadd_filter will be applied only if the filter interval"));
}

TEST_F(RecordAnalysis, MissingOrShortRecords) {
  int32_t error_flag = -1;
  analysis_6dof(1, "absent", 3, false, {}, error_flag);
  EXPECT_EQ(error_flag, 1);
  // 501 records for a window of 501 steps: one short.
  write_motion_series("short", 501, 0.1f, [](double) { return std::array<double, 7>{}; });
  EXPECT_EQ(stop_status([&] { analysis_6dof(1, "short", 3, false, {}, error_flag); }), 1);
  // A wave record with a single time: no step, no window.
  write_motion_series("one", 1, 0.1f, [](double) { return std::array<double, 7>{}; });
  EXPECT_EQ(stop_status([&] { analysis_6dof(1, "one", 3, false, {}, error_flag); }), 1);
  // A NaN in the window is an unreadable record, not a number for the fit.
  write_motion_series("nan", 1001, 0.1f, [](double t) {
    return std::array<double, 7>{0, 0, t > 90 ? std::nan("") : 0.0, 0, 0, 0, 0};
  });
  analysis_6dof(1, "nan", 3, false, {}, error_flag);
  EXPECT_EQ(error_flag, 1);
  const auto lines = listing_.lines();
  EXPECT_TRUE(any_line_has(lines, "Error reading:nan for dataset"));
  EXPECT_TRUE(any_line_has(lines, "absent not found for dataset"));
  EXPECT_TRUE(any_line_has(lines, "ERROR: Time record too short!"));
}

}  // namespace
}  // namespace tavik::fourier
