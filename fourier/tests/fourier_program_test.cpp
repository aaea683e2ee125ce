// Whole runs of tavik_fourier in a temporary folder, on synthetic solver
// runs written in the solver's own layouts.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "fourier/tests/series_files.hpp"
#include "runtime/format.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::last_line;
using tavik::testing::read_lines;
using tavik::testing::TempWorkdir;
using tavik::testing::write_file;

constexpr double pi = std::numbers::pi;
constexpr double wave_amplitude = 0.5;  // [m]

// The sheet file of one sheet (new layout) and the solver's ship-parameter
// file for it: values in columns 47-58 at lines S + 12 ... S + 31, then the
// mass and restoring matrices.
void write_barge_files() {
  write_file("barge.ssg",
             "Version 2.0\nsynthetic barge\n1 A\n1\n0.0 0.0 0.0 0.0 0.0 0.0\nF\n"
             "1 1 1 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n");
  const int S = 1;
  std::vector<std::string> lines(S + 40, "");
  const std::vector<std::pair<int, float>> values = {
      {S + 12, 100.0f}, {S + 14, 20.0f},    {S + 16, 1.0e4f}, {S + 17, 3000.0f},
      {S + 20, -2.5f},  {S + 27, 1.025e7f}, {S + 31, 1.0f}};
  for (const auto& [line, v] : values)
    lines[static_cast<size_t>(line - 1)] = rt::format("(A46,1PE12.4)", "value", v);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  for (const char* head : {"mass matrix", "restoring matrix"}) {
    text += std::string(head) + "\n------\n";
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) text += rt::format("(1PE12.3)", r == c ? 1.0f : 0.0f);
      text += "\n";
    }
  }
  write_file("barge.par", text);
}

// A free-floating run in one regular head-sea wave of period T: heave of
// heave_amp leading the wave by 0.3 rad about a mean of -0.05 m, a surge
// force of 200 N about a mean of 1000 N; velocity and acceleration series
// are the exact derivatives. 400 s at 0.1 s.
void write_free_run(const std::string& name, double T, double heave_amp,
                    const std::string& extra = "") {
  write_file(name + ".inp",
             "run " + name +
                 "\n&TAVIK_INP\n ALENGTH = 100.0, GRAV = 9.81, DENSITY = 1025.0\n"
                 " ILIN = 0, MODE = 0, TSTEP = 0.1, TMAX = 400.0, SPEEDX = 0.0, LOUTGLO = F\n"
                 " FILE_SSG = 'barge.ssg', SHIPPAR = 'barge.par'\n"
                 " FILEMOT = '" +
                 name + ".mot', FILEFRC = '" + name + ".frc'\n" +
                 rt::format("(A,F8.3,A)", " NOMEGA = 1, PERIOD = ", static_cast<float>(T),
                            ", BETA = 180.0, AMPLTD = 0.5, PHASE = 0.0") +
                 "\n IWAVE_MODEL = 3, SEA_DEPTH = -1.0\n" + extra + "/\n");
  const double w = 2 * pi / T;
  const char* suffix[] = {"", "_vel", "_acc"};
  for (int der = 0; der < 3; ++der) {
    testing::write_motion_series(name + ".mot" + suffix[der], 4001, 0.1f, [&](double t) {
      std::array<double, 7> v{};
      const double a = heave_amp, ph = 0.3;
      v[2] = der == 0   ? -0.05 + a * std::cos(w * t + ph)
             : der == 1 ? -w * a * std::sin(w * t + ph)
                        : -w * w * a * std::cos(w * t + ph);
      v[6] = wave_amplitude * std::cos(w * t);
      return v;
    });
  }
  testing::write_force_series(name + ".frc", 4001, 0.1f, [&](double t) {
    return std::array<double, 7>{
        1000 + 200 * std::cos(w * t),    0, 5e5 * std::cos(w * t + 0.2), 0, 0, 0,
        wave_amplitude * std::cos(w * t)};
  });
}

// The fitted incoming-wave amplitudes of the listing's tables, by period.
std::vector<std::pair<float, float>> fitted_waves(const std::vector<std::string>& lines) {
  std::vector<std::pair<float, float>> found;
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    if (lines[k].find("Period    Amplitude Phase") == std::string::npos) continue;
    std::istringstream row(lines[k + 1]);
    float period = 0, input = 0, input_phase = 0, fitted = 0;
    row >> period >> input >> input_phase >> fitted;
    found.emplace_back(period, fitted);
  }
  return found;
}

TEST(FourierProgram, FreeRunsGiveBackTheirWavesAndMeanForces) {
  TempWorkdir dir("fourier_program_free");
  write_barge_files();
  write_free_run("t8", 8.0, 0.4);
  write_free_run("t12", 12.0, 0.45);
  write_file("barge.inp", "t8.inp\nt12.inp\n");
  ASSERT_EQ(tavik::testing::run({TAVIK_FOURIER_EXE, "/INPUT=barge", "/CYCLES=4"}), 0);
  const auto lines = read_lines("barge.LIS");
  EXPECT_EQ(last_line("barge.LIS"), " FINISHED: SUCCESS");
  EXPECT_TRUE(any_line_has(lines, "           1 : t8.inp"));
  EXPECT_TRUE(any_line_has(lines, " Shortest period in dataset:    8.00000000     s"));
  EXPECT_TRUE(any_line_has(lines, " Longest  period in dataset :   12.0000000     s"));
  EXPECT_TRUE(any_line_has(
      lines, "      1    100.00  1.0000E+04  3.0000E+03 -2.5000E+00  1.0250E+07    1.00"));
  // Each run's four records fit its wave back: whole periods of a pure
  // cosine, 7-digit records, so 1e-3 of the amplitude holds with margin.
  const auto waves = fitted_waves(lines);
  ASSERT_EQ(waves.size(), 8u);
  for (const auto& [period, fitted] : waves) {
    SCOPED_TRACE(period);
    EXPECT_NEAR(fitted, wave_amplitude, 1e-3 * wave_amplitude);
  }
  // The mean surge force of both runs, to the 1 N resolution of the line.
  int forces = 0;
  for (const std::string& l : read_lines("barge.mean")) {
    if (l.rfind("Mean horizontal force:", 0) != 0) continue;
    ++forces;
    EXPECT_NEAR(std::stof(l.substr(l.find(':') + 1)), 1000.0f, 2.0f) << l;
  }
  EXPECT_EQ(forces, 2);
  EXPECT_EQ(tavik::testing::stray_files(), std::vector<std::string>{});
}

TEST(FourierProgram, NoRunLeftAfterTheChecksIsAnErrorStop) {
  TempWorkdir dir("fourier_program_none");
  write_barge_files();
  // Two equal periods cannot be told apart: the only run is excluded.
  write_free_run("t8", 8.0, 0.4);
  tavik::testing::replace_line("t8.inp", 7, " NOMEGA = 2, PERIOD = 8.0, 8.0, BETA = 2*180.0");
  write_file("barge.inp", "t8.inp\n");
  EXPECT_EQ(tavik::testing::run({TAVIK_FOURIER_EXE, "/INPUT=barge"}), 2);
  const auto lines = read_lines("barge.LIS");
  EXPECT_TRUE(any_line_has(lines, "are not distinct. Dataset will be skipped."));
  EXPECT_TRUE(any_line_has(lines, "ERROR: None of datasets is valid, please check input."));
  EXPECT_FALSE(any_line_has(lines, "FINISHED: SUCCESS"));
}

TEST(FourierProgram, AnalysesThisBuildLacksStopAtTheirPlace) {
  TempWorkdir dir("fourier_program_calm");
  write_barge_files();
  write_free_run("t8", 8.0, 0.4);
  write_free_run("calm", 8.0, 0.0);
  tavik::testing::replace_line("calm.inp", 7, " NOMEGA = 0");
  write_file("barge.inp", "t8.inp\ncalm.inp\n");
  EXPECT_EQ(tavik::testing::run({TAVIK_FOURIER_EXE, "/INPUT=barge"}), 2);
  const auto lines = read_lines("barge.LIS");
  EXPECT_TRUE(any_line_has(
      lines, "ERROR: The analysis of a calm-sea run (NOMEGA = 0) is not provided by this build."));
  EXPECT_FALSE(any_line_has(lines, "FINISHED: SUCCESS"));
}

TEST(FourierProgram, MissingRunListStopsWithItsName) {
  TempWorkdir dir("fourier_program_missing");
  EXPECT_EQ(tavik::testing::run({TAVIK_FOURIER_EXE}), 2);  // run name "fourier"
  EXPECT_TRUE(any_line_has(read_lines("fourier.LIS"), "fourier.inp does not exist"));
}

}  // namespace
}  // namespace tavik::fourier
