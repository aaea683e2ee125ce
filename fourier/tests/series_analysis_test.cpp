#include "fourier/series_analysis.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "fourier/tests/series_files.hpp"
#include "runtime/format.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier {
namespace {

using tavik::testing::any_line_has;
using tavik::testing::no_stop;
using tavik::testing::stop_status;

constexpr double pi = std::numbers::pi;

// A point signal m + a cos(w t - theta): its transfer function per unit wave
// amplitude A (wave phase 0, positive encounter frequency) is
// (a / A) e^(-i theta).
struct Harmonic {
  double mean, amplitude, lag;
  double at(double w, double t) const { return mean + amplitude * std::cos(w * t - lag); }
  std::complex<double> rao(double A) const { return std::polar(amplitude / A, -lag); }
};

// The values of the harmonics at t.
std::vector<double> values_at(const std::vector<Harmonic>& harmonics, double w, double t) {
  std::vector<double> v;
  for (const Harmonic& h : harmonics) v.push_back(h.at(w, t));
  return v;
}

class SeriesAnalysis : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void reset() {
    fourier_scalars = {};
    fourier_arrays = {};
    // Dataset 2 analysed its motions last: the window in fourier_scalars is
    // its own, not the one of dataset 1, which had no motion analysis.
    fourier_datasets = {testing::one_component_run(w, A, 10.0f, 50.0f),
                        testing::one_component_run(w, A, 10.0f, 0.6f)};
    for (FourierDataset& d : fourier_datasets) {
      d.DENSITY = 1025.0f;
      d.GRAV = 9.81f;
    }
    fourier_scalars.nsteps_required = 7;
    fourier_scalars.nsteps_required_dataset = 2;
  }
  void TearDown() override {
    fourier_datasets = {};
    fourier_arrays = {};
    fourier_scalars = {};
  }
  static void allocate(rt::FArray<float, 1>& mean, rt::FArray<complex_f, 2>& rao, int32_t n) {
    mean.allocate(n);
    rao.allocate(n, 3);
  }
  const float w = static_cast<float>(2 * pi / 10);
  const float A = 0.5f;
  tavik::testing::TempWorkdir dir_{"series_analysis"};
  tavik::testing::CapturedUnit listing_{print_unit, "listing.txt"};
};

// Nine relative-motion points in the solver's record-per-step layout (seven
// values on the first line, eight on the continuation line) of a run whose
// motions were not analysed: its frequency list and its 50 s window come
// from the file itself, not from the window another dataset left. The
// window is R + 1 = 502 samples over five periods and a step: the plain mean
// of its samples is off by up to 2a/502, which leaks through the 1.5 w guard
// into the transfer functions at 2e-4.
TEST_F(SeriesAnalysis, RecordPerStepSeriesOfARunWithoutMotionAnalysis) {
  std::vector<Harmonic> points;
  for (int p = 0; p < 9; ++p) points.push_back({0.1 * p - 0.3, 0.2 + 0.05 * p, 0.4 * p});
  testing::write_record_series("rel", " relative motions\n", 1001, 0.1f, 7, 8,
                               [&](double t) { return values_at(points, w, t); });
  allocate(fourier_arrays.relmot_mean, fourier_arrays.relmot_res, 9);
  FourierDataset& d = fourier_datasets[0];
  d.FILEREL = "rel";
  d.nrel_points = 9;
  int32_t error_flag = -1;
  analyse_point_quantity(PointQuantity::relative_motions, 1, 1, false, false, error_flag);
  ASSERT_EQ(error_flag, 0);
  EXPECT_EQ(d.nfit, 2);
  EXPECT_FLOAT_EQ(d.fit_freqs[1], 1.5f * w);
  EXPECT_EQ(fourier_scalars.nsteps_required, 501);
  EXPECT_EQ(fourier_scalars.nsteps_required_dataset, 1);
  for (int p = 0; p < 9; ++p) {
    SCOPED_TRACE(p);
    const std::complex<double> H = points[static_cast<size_t>(p)].rao(A);
    const complex_f got = fourier_arrays.relmot_res(p + 1, 2);  // column period_offset + 1
    EXPECT_NEAR(got.real(), H.real(), 2e-4);
    EXPECT_NEAR(got.imag(), H.imag(), 2e-4);
    EXPECT_NEAR(fourier_arrays.relmot_mean(p + 1), points[static_cast<size_t>(p)].mean,
                2 * points[static_cast<size_t>(p)].amplitude / 502 + 1e-6);
    EXPECT_EQ(fourier_arrays.relmot_res(p + 1, 1), complex_f{});  // other entries untouched
  }
  // A second analysis with the means given keeps them and adds nothing.
  fourier_arrays.relmot_mean(1) = -0.3f;
  analyse_point_quantity(PointQuantity::relative_motions, 1, 1, true, false, error_flag);
  EXPECT_EQ(fourier_arrays.relmot_mean(1), -0.3f);
  EXPECT_TRUE(any_line_has(listing_.lines(), "File: rel"));
}

// The user-library force series as the solver writes it: title, variables,
// zone, the point count, the positions and the nearest Morison element of
// each point, one a line, then per step the time, six values per point and
// the wave elevation. Every channel gives back its own harmonic: a head read
// one line short or long would shift the channels or take an element number
// for a time. The 502 records are the window itself, its first record
// included; tolerance as for the relative motions above.
TEST_F(SeriesAnalysis, LibraryForcesAfterTheirPositionsAndElementNumbers) {
  std::vector<Harmonic> channels;
  for (int c = 0; c < 12; ++c) channels.push_back({100.0 * c, 1.0e3 * (c + 1), 0.2 * c});
  testing::write_record_series(
      "run_fdll",
      " title=\"External dll forces\"\n variables =t f_1 f_2 f_3 f_4 f_5 f_6 wav\n zone\n          "
      " 2\n"
      "  5.000000E+01  0.000000E+00  1.000000E+01  2.000000E+01  0.000000E+00  5.000000E+00\n"
      "           0\n           0\n",
      502, 0.1f, 100, 100, [&](double t) {
        std::vector<double> v = values_at(channels, w, t);
        v.push_back(A * std::cos(w * t));  // wav
        return v;
      });
  allocate(fourier_arrays.dllforce_mean, fourier_arrays.dllforce_res, 12);
  fourier_datasets[0].dll_force_file = "run_fdll";
  fourier_datasets[0].ndll_forces = 2;
  int32_t error_flag = -1;
  analyse_point_quantity(PointQuantity::dll_forces, 1, 1, false, false, error_flag);
  ASSERT_EQ(error_flag, 0);
  for (int c = 0; c < 12; ++c) {
    SCOPED_TRACE(c);
    const Harmonic& h = channels[static_cast<size_t>(c)];
    const std::complex<double> H = h.rao(A);
    const complex_f got = fourier_arrays.dllforce_res(c + 1, 2);
    EXPECT_NEAR(got.real(), H.real(), 2e-4 * std::abs(H));
    EXPECT_NEAR(got.imag(), H.imag(), 2e-4 * std::abs(H));
    EXPECT_NEAR(fourier_arrays.dllforce_mean(c + 1), h.mean, 2 * h.amplitude / 502 + 1e-3);
  }
}

// The same wave elevations written a line per point (t, x, y, incident and
// total elevation) and a record per step (the pairs of every point) give the
// same samples, so the same transfer functions and means, two channels per
// point in both layouts.
TEST_F(SeriesAnalysis, PerPointAndPerStepLayoutsAgree) {
  const std::vector<Harmonic> incident{{0.0, 0.5, 0.0}, {0.0, 0.5, 1.0}};
  const std::vector<Harmonic> total{{0.01, 0.6, 0.2}, {-0.02, 0.45, 1.3}};
  testing::write_point_series("wel0", 1001, 0.1f, {{10.0f, 0.0f}, {-5.0f, 3.0f}},
                              [&](double t, size_t p) {
                                return std::vector<double>{incident[p].at(w, t), total[p].at(w, t)};
                              });
  testing::write_record_series(
      "wel1", " Time,incoming and total wave elevations at each wave elevation point defined\n",
      1001, 0.1f, 16, 16, [&](double t) {
        return std::vector<double>{incident[0].at(w, t), total[0].at(w, t), incident[1].at(w, t),
                                   total[1].at(w, t)};
      });
  std::array<std::vector<complex_f>, 2> rao;
  std::array<std::vector<float>, 2> mean;
  for (const int32_t layout : {0, 1}) {
    reset();
    FourierDataset& d = fourier_datasets[0];
    d.IFORM = layout;
    d.FILEWEL = layout == 0 ? "wel0" : "wel1";
    d.nwel_points = 2;
    allocate(fourier_arrays.welev_mean, fourier_arrays.welev_res, 4);
    int32_t error_flag = -1;
    analyse_point_quantity(PointQuantity::wave_elevations, 1, 0, false, false, error_flag);
    ASSERT_EQ(error_flag, 0) << "IFORM " << layout;
    for (int32_t c = 1; c <= 4; ++c) {
      rao[static_cast<size_t>(layout)].push_back(fourier_arrays.welev_res(c, 1));
      mean[static_cast<size_t>(layout)].push_back(fourier_arrays.welev_mean(c));
    }
  }
  EXPECT_EQ(rao[0], rao[1]);
  EXPECT_EQ(mean[0], mean[1]);
  // A last step cut off by the end of the file (one of its two lines) is
  // neither counted nor read: the same results.
  tavik::testing::write_file("wel0",
                             tavik::testing::read_all("wel0") +
                                 "   100.100000   1.000000E+06   1.000000E+06   1.000000E+06   "
                                 "1.000000E+06\n");
  reset();
  FourierDataset& d = fourier_datasets[0];
  d.IFORM = 0;
  d.FILEWEL = "wel0";
  d.nwel_points = 2;
  allocate(fourier_arrays.welev_mean, fourier_arrays.welev_res, 4);
  int32_t error_flag = -1;
  analyse_point_quantity(PointQuantity::wave_elevations, 1, 0, false, false, error_flag);
  ASSERT_EQ(error_flag, 0);
  for (int32_t c = 1; c <= 4; ++c) {
    EXPECT_EQ(fourier_arrays.welev_res(c, 1), rao[0][static_cast<size_t>(c - 1)]);
    EXPECT_EQ(fourier_arrays.welev_mean(c), mean[0][static_cast<size_t>(c - 1)]);
  }
  const std::complex<double> H = total[1].rao(A);  // channel 4: total elevation of point 2
  EXPECT_NEAR(rao[1][3].real(), H.real(), 2e-4);
  EXPECT_NEAR(rao[1][3].imag(), H.imag(), 2e-4);
}

// Sampling every third step of the window: with R = 100 steps and 1000
// records the samples are the steps 898, 901, ..., 1000; every other step
// holds a value far off the signal, which would spoil the fit if read.
TEST_F(SeriesAnalysis, EveryNfilterthStepOfTheWindow) {
  const Harmonic h{1.0, 2.0, 0.7};
  const float w5 = static_cast<float>(2 * pi / 5);
  int step = 0;
  testing::write_record_series("ptf", " point forces\n", 1000, 0.1f, 4, 4, [&](double t) {
    ++step;
    const bool sample = step >= 898 && (step - 898) % 3 == 0;
    const double v = sample ? h.at(w5, t) : 1e6;
    return std::vector<double>{v, 0.0, 0.0};
  });
  FourierDataset& d = fourier_datasets[0];
  d = testing::one_component_run(w5, 1.0f, 5.0f, 9.95f);  // R = int(99.5 + 1) = 100
  d.FILEPF = "ptf";
  d.nptforce_points = 1;
  fourier_scalars.NFILTER = 3;
  allocate(fourier_arrays.ptforce_mean, fourier_arrays.ptforce_res, 3);
  int32_t error_flag = -1;
  analyse_point_quantity(PointQuantity::point_forces, 1, 0, true, false, error_flag);
  ASSERT_EQ(error_flag, 0);
  EXPECT_EQ(fourier_scalars.nsteps_required, 100);
  // The right-hand sides are trapezoidal sums over samples 0.3 s apart:
  // (w h)^2 / 12 = 1.2 % of the amplitude, where one step off the grid
  // would give 1e6.
  const complex_f got = fourier_arrays.ptforce_res(1, 1);
  EXPECT_NEAR(got.real(), h.rao(1.0).real(), 0.025 * h.amplitude);
  EXPECT_NEAR(got.imag(), h.rao(1.0).imag(), 0.025 * h.amplitude);
}

TEST_F(SeriesAnalysis, ShortMissingAndUnreadableSeries) {
  FourierDataset& d = fourier_datasets[0];
  d.nrel_points = 1;
  allocate(fourier_arrays.relmot_mean, fourier_arrays.relmot_res, 1);
  auto run = [&](const std::string& file, int32_t& error_flag) {
    d.FILEREL = file;
    d.nfit = 0;
    return stop_status([&] {
      analyse_point_quantity(PointQuantity::relative_motions, 1, 0, false, false, error_flag);
    });
  };
  auto series = [&](const std::string& file, int32_t steps, double bad_after) {
    testing::write_record_series(file, " relative motions\n", steps, 0.1f, 7, 8, [&](double t) {
      return std::vector<double>{t > bad_after ? std::nan("") : std::sin(t)};
    });
  };
  series("r501", 501, 1e9);  // R = 501 steps: one record short
  series("r502", 502, 1e9);  // the shortest record accepted
  series("rnan", 1001, 90.0);
  int32_t flag = -1;
  EXPECT_EQ(run("r501", flag), 1);
  EXPECT_EQ(run("r502", flag), no_stop);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(run("absent", flag), no_stop);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(run("rnan", flag), no_stop);
  EXPECT_EQ(flag, 1);
  // A window of R = 500 steps sampled every third step spans 501 steps:
  // in a series of 501 its first sample would be step 0.
  fourier_scalars.NFILTER = 3;
  d.required_length = 49.95f;
  EXPECT_EQ(run("r501", flag), no_stop);
  EXPECT_EQ(flag, 1);
  const auto lines = listing_.lines();
  EXPECT_TRUE(any_line_has(lines, "Actual number of time-steps is"));
  EXPECT_TRUE(any_line_has(lines, "ERROR: Time record too short!"));
  EXPECT_TRUE(any_line_has(lines, "Error opening:absent"));
  EXPECT_TRUE(any_line_has(lines, "Error reading:rnan"));
  EXPECT_TRUE(any_line_has(lines, "Error reading:r501"));
}

// Pressures of a forced run with the hydrostatic part in them: the file
// holds p = p_d - rho g (z + z3 + y sin z4 - x sin z5) at each point; the
// analysis takes that part out again and leaves the dynamic pressure p_d.
// The pressures hold six digits (1PE13.5) of values up to 4e4 Pa: 0.2 Pa
// against dynamic amplitudes of 1000 Pa, so 1e-4 of them.
class PressureWithoutHydrostatics : public SeriesAnalysis {
 protected:
  struct Motion {
    double heave, roll, pitch;  // [m], [deg], [deg]
  };
  Motion motion(double t) const {
    return {0.3 * std::cos(w * t), 2.0 * std::sin(w * t), 1.5 * std::cos(w * t + 0.4)};
  }
  double height(const std::array<float, 3>& p, const Motion& m, bool exact) const {
    const double r = pi / 180;
    return exact ? p[2] + m.heave + p[1] * std::sin(m.roll * r) - p[0] * std::sin(m.pitch * r)
                 : p[2] + m.heave + (p[1] * m.roll - p[0] * m.pitch) * r;
  }
  // Writes the pressure and motion series; the motion series starts
  // motion_lead steps before the pressures and runs extra steps after them.
  void write_run(const std::string& pressures, int32_t steps, int32_t motion_lead,
                 int32_t extra_motions, bool exact, const std::string& head) {
    testing::write_motion_series("mot", steps + motion_lead + extra_motions, dt, [&](double t) {
      const Motion m = motion(t - motion_lead * dt);
      return std::array<double, 7>{0, 0, m.heave, m.roll, m.pitch, 0, 0};
    });
    std::string text = head;
    for (int32_t i = 0; i < steps; ++i) {
      const double t = dt * i;
      std::vector<float> v;
      for (size_t c = 0; c < points.size(); ++c)
        v.push_back(static_cast<float>(dynamic[c].at(w, t) -
                                       rho * g * height(points[c], motion(t), exact)));
      text += rt::format("(F11.3,100(1PE13.5))", static_cast<float>(t), std::span<const float>(v)) +
              "\n";
    }
    tavik::testing::write_file(pressures, text);
  }
  void expect_dynamic_pressures(const rt::FArray<complex_f, 2>& rao) {
    for (size_t c = 0; c < points.size(); ++c) {
      SCOPED_TRACE(c);
      const std::complex<double> H = dynamic[c].rao(A);
      EXPECT_NEAR(rao(static_cast<int32_t>(c) + 1, 1).real(), H.real(), 1e-4 * std::abs(H));
      EXPECT_NEAR(rao(static_cast<int32_t>(c) + 1, 1).imag(), H.imag(), 1e-4 * std::abs(H));
    }
  }
  void place_points(rt::FArray<float, 2>& xyz) {
    xyz.allocate(3, static_cast<int32_t>(points.size()));
    for (size_t c = 0; c < points.size(); ++c)
      for (int32_t k = 1; k <= 3; ++k) xyz(k, static_cast<int32_t>(c) + 1) = points[c][k - 1];
  }
  void means_of_dynamic(rt::FArray<float, 1>& mean) {
    for (size_t c = 0; c < points.size(); ++c)
      mean(static_cast<int32_t>(c) + 1) = static_cast<float>(dynamic[c].mean);
  }
  const float dt = 0.1f, rho = 1025.0f, g = 9.81f;
  const std::vector<std::array<float, 3>> points{{40.0f, 5.0f, -2.0f}, {-30.0f, -6.0f, -3.0f}};
  const std::vector<Harmonic> dynamic{{150.0, 1000.0, 0.3}, {-80.0, 700.0, 2.0}};
};

// The load-transfer panels (mode 1): the panel-pressure series starts a
// step after the motions, so pressure step k pairs with motion step k + 1;
// the exact rotation of a nonlinear run.
TEST_F(PressureWithoutHydrostatics, PanelPressuresPairWithTheNextMotionStep) {
  write_run("pan", 1001, 1, 0, true, "Panels and steps:     2   1001\n");
  FourierDataset& d = fourier_datasets[0];
  d.FILEPR = "pan";
  d.FILEMOT = "mot";
  d.ILIN = 1;
  fourier_scalars.npanels = 2;
  place_points(fourier_arrays.panel_centroids);
  allocate(fourier_arrays.panel_mean, fourier_arrays.panel_res, 2);
  means_of_dynamic(fourier_arrays.panel_mean);
  int32_t error_flag = -1;
  analyse_point_quantity(PointQuantity::load_pressures, 1, 0, true, true, error_flag);
  ASSERT_EQ(error_flag, 0);
  expect_dynamic_pressures(fourier_arrays.panel_res);
  // A motion series as long as the pressures lacks the last pair.
  write_run("pan", 1001, 1, -1, true, "Panels and steps:     2   1001\n");
  fourier_arrays.panel_res.fill(complex_f{});
  analyse_point_quantity(PointQuantity::load_pressures, 1, 0, true, true, error_flag);
  EXPECT_EQ(error_flag, 1);
  EXPECT_EQ(fourier_arrays.panel_res(1, 1), complex_f{});
  EXPECT_TRUE(any_line_has(listing_.lines(), "Error reading:mot"));
}

// The selected points (mode 0) of a linear run pair step for step; a motion
// series longer than the pressures is read only as far as the window needs.
TEST_F(PressureWithoutHydrostatics, SelectedPointsOfALinearRun) {
  write_run("prs", 1001, 0, 50, false, " selected pressures\n");
  FourierDataset& d = fourier_datasets[0];
  d.FILEPRESS = "prs";
  d.FILEMOT = "mot";
  d.npres_points = 2;
  place_points(d.pres_points);
  allocate(fourier_arrays.prpoint_mean, fourier_arrays.prpoint_res, 2);
  means_of_dynamic(fourier_arrays.prpoint_mean);
  int32_t error_flag = -1;
  analyse_point_quantity(PointQuantity::selected_pressures, 1, 0, true, true, error_flag);
  ASSERT_EQ(error_flag, 0);
  expect_dynamic_pressures(fourier_arrays.prpoint_res);
}

}  // namespace
}  // namespace tavik::fourier

namespace tavik::fourier {
namespace {

// A constant roll of 1 degree under zero pressures: the analysis leaves the
// mean rho g (z + y pi/180) in a linear run and rho g (z + y sin(pi/180))
// in a nonlinear one. At y = 50 m the two differ by rho g y (pi/180)^3 / 6 =
// 0.45 Pa on 8.8e3 Pa; the plain float mean of 630 such samples (a sum up
// to 5.5e6, float steps of 0.5) keeps a few hundredths of a pascal.
TEST_F(PressureWithoutHydrostatics, ConstantRollLinearAndExact) {
  testing::write_motion_series("roll", 1001, dt,
                               [](double) { return std::array<double, 7>{0, 0, 0, 1.0, 0, 0, 0}; });
  testing::write_record_series("zero", " selected pressures\n", 1001, dt, 7, 8,
                               [](double) { return std::vector<double>{0.0}; });
  const float pi_f = 3.1415925f;
  for (const int32_t ILIN : {0, 1}) {
    SCOPED_TRACE(ILIN);
    reset();
    FourierDataset& d = fourier_datasets[0];
    d.FILEPRESS = "zero";
    d.FILEMOT = "roll";
    d.ILIN = ILIN;
    d.npres_points = 1;
    d.pres_points.allocate(3, 1);
    d.pres_points(1, 1) = 7.0f;
    d.pres_points(2, 1) = 50.0f;
    d.pres_points(3, 1) = 0.0f;
    allocate(fourier_arrays.prpoint_mean, fourier_arrays.prpoint_res, 1);
    int32_t error_flag = -1;
    analyse_point_quantity(PointQuantity::selected_pressures, 1, 0, false, true, error_flag);
    ASSERT_EQ(error_flag, 0);
    const float r = pi_f / 180.0f;
    const double height = ILIN != 0 ? 50.0 * std::sin(r) : 50.0 * r;
    EXPECT_NEAR(fourier_arrays.prpoint_mean(1), rho * g * height, 0.1);
  }
}

}  // namespace
}  // namespace tavik::fourier
