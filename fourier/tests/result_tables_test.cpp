// The result files of a run, the motion-amplitude and diffraction-pressure
// tables, and the calm-sea run's analyses.

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "fourier/amplitude_tables.hpp"
#include "fourier/calm_sea.hpp"
#include "fourier/fourier_records.hpp"
#include "fourier/result_files.hpp"
#include "fourier/tests/series_files.hpp"
#include "runtime/text.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::read_lines;

class ResultTables : public ::testing::Test {
 protected:
  void SetUp() override {
    fourier_scalars = {};
    fourier_arrays = {};
    result_files = {};
    FourierDataset d = testing::one_component_run(0.5f, 1.0f, 12.566371f, 50.0f);
    d.ssg.nsheets = 3;
    fourier_datasets = {d};
    for (int i = 1; i <= 40; ++i)
      fourier_arrays.shippar_lines.push_back("particulars line " + std::to_string(i));
  }
  void TearDown() override {
    close_result_files();
    fourier_datasets = {};
    fourier_arrays = {};
    fourier_scalars = {};
  }
  // A heading's frequency list of n entries, entry j in column j.
  void frequency_list(int32_t n, float omega0) {
    FourierArrays& f = fourier_arrays;
    f.entry_omega.allocate(n);
    f.entry_period.allocate(n);
    f.entry_column.allocate(n);
    for (int32_t j = 1; j <= n; ++j) {
      f.entry_omega(j) = omega0 + 0.1f * static_cast<float>(j);
      f.entry_period(j) = 2.0f * fourier_scalars.pi / f.entry_omega(j);
      f.entry_column(j) = j;
    }
  }
  tavik::testing::TempWorkdir dir_{"result_tables"};
  tavik::testing::CapturedUnit listing_{print_unit, "listing.txt"};
};

// A run without point quantities, cuts or .5p output has only .fmout (the
// title block of nsheets + 35 = 38 lines and one blank line) and .mean;
// cuts with all five part switches add .ldout and the five part files,
// each with exactly the title block; a restrained first run with
// WRITE5PFILE adds .5pd, a free one neither .5pr nor .5pd.
TEST_F(ResultTables, ResultFilesByTheKindsOfResultsOfTheRun) {
  fourier_scalars.WRITE5PFILE = true;
  fourier_scalars.npanels = 4;
  open_result_files("bare");
  close_result_files();
  const std::vector<std::string> fmout = read_lines("bare.fmout");
  ASSERT_EQ(fmout.size(), 39u);
  EXPECT_EQ(fmout[0], rt::fixed("particulars line 1", 80));
  EXPECT_EQ(fmout[37], rt::fixed("particulars line 38", 80));
  EXPECT_EQ(fmout[38], "  ");
  EXPECT_TRUE(read_lines("bare.mean").empty());
  EXPECT_FALSE(std::filesystem::exists("bare.5pd"));
  EXPECT_FALSE(std::filesystem::exists("bare.5pr"));

  fourier_scalars.common_ncuts = 2;
  fourier_scalars.common_npress = 1;
  fourier_datasets[0].ILOUT = {1, 1, 1, 1, 1};
  fourier_datasets[0].run_kind = 2;
  open_result_files("cuts");
  close_result_files();
  for (const char* ext :
       {".ldout", ".ld_inertia", ".ld_gravity", ".ld_hydsta", ".ld_fk", ".ld_rad", ".prout"})
    EXPECT_EQ(read_lines(std::string("cuts") + ext).size(), 38u) << ext;
  EXPECT_TRUE(read_lines("cuts.5pd").empty());
  EXPECT_FALSE(std::filesystem::exists("cuts.relout"));
}

// A free-body run at 180 degrees: six tables of two rows; the heading
// prints as 180, a phase of -179.6 degrees as -180, amplitudes in S11.3.
// Its motion analysis switched off (it failed), nothing is printed.
TEST_F(ResultTables, MotionAmplitudesOfAFreeBody) {
  frequency_list(3, 0.3f);
  FourierArrays& f = fourier_arrays;
  for (auto* a : {&f.disp_rao, &f.vel_rao, &f.acc_rao}) a->allocate(6, 3);
  const double lag = -179.6 * std::numbers::pi / 180;
  f.disp_rao(3, 3) = std::polar(1.2f, static_cast<float>(lag));
  f.disp_rao(1, 3) = {0.5f, 0.0f};
  fourier_scalars.do_motion_means = true;
  open_result_files("free");
  print_motion_amplitudes(fmout_unit, 0.0f, fourier_scalars.pi, 2, 1, 1.0f, 0.0f, -2.5f, 3, 0,
                          9.81f);
  fourier_scalars.do_motion_means = false;
  print_motion_amplitudes(fmout_unit, 0.0f, fourier_scalars.pi, 2, 1, 1.0f, 0.0f, -2.5f, 3, 0,
                          9.81f);
  close_result_files();
  const std::vector<std::string> lines = read_lines("free.fmout");
  // 39 head lines, then 4 + 9 + 2 and five times 2 + 9 + 2 lines.
  ASSERT_EQ(lines.size(), 39u + 15u + 5u * 13u);
  EXPECT_EQ(lines[39 + 4], "     " + std::string(74, '-'));
  EXPECT_EQ(lines[39 + 5], std::string(23, ' ') + "MOTION AMPLITUDES IN SURGE-HEAVE-PITCH");
  EXPECT_EQ(lines[39 + 7],
            std::string(12, ' ') + "Translations at : (x,y,z) = (    1.000,    0.000,   -2.500)");
  EXPECT_EQ(lines[39 + 9], std::string(6, ' ') + "Speed Heading Period     " +
                               "|M1|    <M1     |M3|    <M3     |M5|    <M5");
  // Entry 3 (period_offset 1 + component 2), column 3: T = 2 pi / 0.6.
  EXPECT_EQ(lines[39 + 14],
            "      0.000   180   10.472  5.000E-01    0  1.200E+00 -180  0.000E+00    0");
  EXPECT_EQ(lines[39 + 15 + 3], std::string(25, ' ') + "MOTION AMPLITUDES IN SWAY-ROLL-YAW");
}

// A forced roll run: one table after two empty lines; at 90 degrees the
// Omega column is the wave frequency.
TEST_F(ResultTables, AddedMassAndDampingOfAForcedRoll) {
  frequency_list(1, 0.4f);
  FourierArrays& f = fourier_arrays;
  f.added_mass.allocate(6, 1, 6);
  f.damping.allocate(6, 1, 6);
  f.added_mass(4, 1, 4) = 1234.5f;
  f.damping(6, 1, 4) = -0.5f;
  fourier_scalars.do_rigid_motions = true;
  open_result_files("forced");
  print_motion_amplitudes(fmout_unit, 2.0f, fourier_scalars.pi / 2, 1, 0, 0.0f, 0.0f, 0.0f, 1, 4,
                          9.81f);
  close_result_files();
  const std::vector<std::string> lines = read_lines("forced.fmout");
  ASSERT_EQ(lines.size(), 39u + 2u + 10u + 1u);
  EXPECT_EQ(lines[41 + 1],
            std::string(20, ' ') + "ADDED MASS AND DAMPING DUE TO ROLL (in radians)");
  EXPECT_EQ(lines[41 + 10],
            "      2.000  0.500  0.00E+00  1.23E+03  0.00E+00  0.00E+00  0.00E+00 -5.00E-01");
}

// Two periods, one heading of 180 degrees, three panels: six rows on .prout
// and six lines on .5pd, panels 1 to 3 for each period in turn.
TEST_F(ResultTables, DiffractionPressures) {
  FourierArrays& f = fourier_arrays;
  fourier_scalars.common_npress = 1;
  fourier_scalars.npanels = 3;
  fourier_scalars.WRITE5PFILE = true;
  fourier_datasets[0].run_kind = 2;
  f.headings.allocate(1);
  f.headings(1) = fourier_scalars.pi;
  f.detail_freqs.allocate(2);
  f.detail_freqs(1) = 0.5f;
  f.detail_freqs(2) = 1.0f;
  f.detail_pressures.allocate(3, 1, 2);
  const float u = 1025.0f * 9.81f;
  f.detail_pressures(2, 1, 1) =
      std::polar(2.0f * u, static_cast<float>(-179.6 * std::numbers::pi / 180));
  open_result_files("fixed");
  print_diffraction_pressures(1025.0f, 9.81f);
  close_result_files();
  const std::vector<std::string> prout = read_lines("fixed.prout");
  ASSERT_EQ(prout.size(), 38u + 9u + 6u + 1u);
  EXPECT_EQ(prout[38 + 5], std::string(26, ' ') + "  Diffraction PRESSURES              ");
  EXPECT_EQ(prout[38 + 10].substr(0, 47),
            std::string(10, ' ') + "  12.566  180.000      1            2");
  EXPECT_EQ(prout.back(), "       " + std::string(87, '-'));
  const std::vector<std::string> p5 = read_lines("fixed.5pd");
  ASSERT_EQ(p5.size(), 6u);
  // The imaginary part, 2 sin(-179.6 deg) = -1.39628E-02, carries the
  // float rounding of the polar form in its fifth digit.
  EXPECT_EQ(
      p5[1].substr(0, 86),
      "  0.125664E+02  0.180000E+03  1     2  2.000000E+00 -1.796000E+02 -1.999951E+00 -1.396");
  EXPECT_EQ(p5[5].substr(28, 9), "  1     3");
}

// The calm-sea run of a speed whose motion series is missing: the wave
// runs would be fitted without the means they impose, so the run stops
// naming the series and the run.
TEST_F(ResultTables, CalmSeaRunWithAFailingAnalysisStops) {
  FourierDataset& d = fourier_datasets[0];
  d.calm_sea = true;
  d.FILEMOT = "absent";
  FourierScalars& s = fourier_scalars;
  s.do_motion_means = true;
  FourierArrays& f = fourier_arrays;
  for (auto* a : {&f.mean_disp, &f.mean_vel, &f.mean_acc}) a->allocate(6);
  for (auto* a : {&f.disp_rao, &f.vel_rao, &f.acc_rao, &f.motion_rao}) a->allocate(6, 1);
  EXPECT_EQ(tavik::testing::stop_status([] { analyse_calm_sea(1, 0, false); }), 2);
  const auto lines = listing_.lines();
  EXPECT_TRUE(any_line_has(lines, "ERROR: absent not found for dataset"));
  EXPECT_TRUE(any_line_has(lines, "ERROR: The analysis of the motions of dataset 1"));
}

}  // namespace
}  // namespace tavik::fourier
