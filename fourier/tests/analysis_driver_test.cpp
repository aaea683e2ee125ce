// The analyses of one speed and heading run by run: the transfer functions
// land in each run's columns, and a failed analysis stops the run.

#include "fourier/analysis_driver.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <filesystem>
#include <string>

#include "fourier/analysis_arrays.hpp"
#include "fourier/common_data.hpp"
#include "fourier/dataset_checks.hpp"
#include "fourier/dataset_sorting.hpp"
#include "fourier/datasets.hpp"
#include "fourier/fourier_records.hpp"
#include "fourier/tests/solver_runs.hpp"
#include "input/tests/input_test_support.hpp"
#include "runtime/units.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using tavik::testing::CapturedUnit;
using tavik::testing::TempWorkdir;

class AnalysisDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    reset();
    testing::write_barge_files();
    testing::write_free_run("t8", 8.0, 0.4);
    testing::write_free_run("t12", 12.0, 0.45);
    tavik::testing::write_file("runs.inp", "t8.inp\nt12.inp\n");
  }
  void TearDown() override {
    for (int32_t u : {echo_unit, input_unit}) (void)rt::close_unit(u);
    reset();
  }
  static void reset() {
    input::testing::reset_input_state();
    testing::reset_fourier_state();
  }
  // The run's steps up to the first heading's arrays.
  void prepare() {
    tavik::testing::open_output(echo_unit, "runs.log_inp");
    rt::OpenSpec spec;
    spec.file = "runs.inp";
    spec.status = rt::FileStatus::Old;
    ASSERT_TRUE(rt::open_unit(input_unit, spec).ok());
    fourier_scalars.NCYC2 = 4;
    int32_t status = 0;
    read_datasets(status);
    check_dataset_combination();
    for (int32_t i = 1; i <= fourier_scalars.nsets; ++i) check_dataset(i, status);
    sort_data();
    prepare_common_data();
    ASSERT_EQ(fourier_scalars.nheadings, 1);
    allocate_analysis_arrays(1, 1, 2, 0);
  }
  TempWorkdir dir{"fourier_driver"};
  CapturedUnit listing{print_unit, "driver.LIS"};
  CapturedUnit means{mean_file_unit, "driver.mean"};
};

TEST_F(AnalysisDriver, EachRunsHeaveLandsInItsColumn) {
  prepare();
  analyse_dataset(1, 1, 0, 0);
  analyse_dataset(1, 2, 1, 0);
  // x3 = X cos(wt + 0.3) in a wave A cos(wt): H = (X / A) e^{0.3 i}; whole
  // periods of 7-digit records fit it to well within 1e-3 of |H|.
  const std::complex<float> rotation = std::polar(1.0f, 0.3f);
  const float expected[] = {0.4f / 0.5f, 0.45f / 0.5f};
  for (int32_t col = 1; col <= 2; ++col) {
    SCOPED_TRACE(col);
    const std::complex<float> H = fourier_arrays.motion_rao(3, col);
    EXPECT_LT(std::abs(H - expected[col - 1] * rotation), 1e-3f * expected[col - 1]);
    EXPECT_LT(std::abs(fourier_arrays.motion_rao(1, col)), 1e-4f);
  }
  release_analysis_arrays(1, 1);
  EXPECT_FALSE(fourier_arrays.motion_rao.allocated());
  EXPECT_FALSE(fourier_arrays.mean_disp.allocated());
}

TEST_F(AnalysisDriver, AFailedAnalysisStopsTheRunNamingTheSeries) {
  // The second run's velocity series is missing: its motions would be
  // missing from every table, so the run stops naming the file.
  std::filesystem::remove("t12.mot_vel");
  prepare();
  analyse_dataset(1, 1, 0, 0);
  EXPECT_EQ(tavik::testing::stop_status([] { analyse_dataset(1, 2, 1, 0); }), 2);
  const auto lines = listing.lines();
  EXPECT_TRUE(tavik::testing::any_line_has(lines, "ERROR: t12.mot_vel not found for dataset"));
  EXPECT_TRUE(tavik::testing::any_line_has(
      lines, "ERROR: The analysis of the motions of dataset 2 (t12.inp) failed"));
}

}  // namespace
}  // namespace tavik::fourier
