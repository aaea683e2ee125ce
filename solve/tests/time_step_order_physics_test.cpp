// Whole runs mesh -> set-up -> solve of the bundled box barge (100 m x 20 m
// at 10 m draft) at zero speed in the regular head wave of 1 m and 12 s of
// examples/box_barge/waves_T12.inp, at 40, 80 and 160 time steps a wave
// period: the first harmonics over the last four of eight periods (48 to 96 s) of the
// free barge's motions at its centre of gravity, of the radiation force of a
// forced heave and of the wave force on the barge held fixed.
//
// The truth is the order of convergence, not one value: the integrators of
// the motion (fourth order), of the free surface (its elevation half a step
// behind the potential) and the second-order backward rate of the pressure
// make the steady response second order in the time step, so the change of
// the response from one step halving to the next falls by about 4. First
// order would give 2: that was the motion's velocity entering the kinematic
// free-surface condition a step ahead of the potential it adds to.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <future>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "solve/tests/harmonic_series.hpp"
#include "solve/tests/solve_examples.hpp"
#include "testing/test_support.hpp"

namespace tavik::solve {
namespace {

using ::tavik::testing::last_line;
using ::tavik::testing::read_all;
using ::tavik::testing::read_lines;
using ::tavik::testing::run;
using ::tavik::testing::TempWorkdir;
using ::tavik::testing::write_file;

constexpr double period = 12.0, omega = 2 * std::numbers::pi / period;
constexpr std::array<int, 3> steps_a_period = {40, 80, 160};

// The journals of the 12 s example: the complete solution operator of
// examples/box_barge/setup_operator.inp, added to the example's set-up.
constexpr const char* operator_setup = "  FILEJOU = 'box_barge_op'\n  INFINVS = -1\n";

// The 12 s example's input with MODE and the members given, at n steps a
// period for eight periods (96 s: the ramp of 20 s and the start-up
// transient have gone by the fifth), the motions taken at the centre of
// gravity (50, 0, 5) m and two loop threads a run.
std::string barge_input(const std::string& name, int n, const std::string& members) {
  std::string text = read_all(std::string(TAVIK_EXAMPLES) + "/box_barge/waves_T12.inp");
  std::ostringstream extra;
  extra << "  TSTEP = " << period / n << "\n  TMAX = 96.0\n  NTHRDS = 2\n  FILEMOT = '" << name
        << ".mot'\n  FILEFRC = '" << name << ".frc'\n  XMTN = 50.0\n  YMTN = 0.0\n  ZMTN = 5.0\n"
        << members;
  text.insert(text.rfind('/'), extra.str());
  return text;
}

// The series file (its suffix) of the runs at 40, 80 and 160 steps a
// period. The runs go side by side, each in a folder of its own holding a
// copy of the meshed hull of the working folder.
using SeriesOfRuns = std::array<std::vector<std::string>, 3>;
SeriesOfRuns runs(const std::string& kind, const std::string& members,
                  const std::string& file_suffix) {
  namespace fs = std::filesystem;
  std::vector<fs::path> hull;
  for (const auto& e : fs::directory_iterator(".")) hull.push_back(e.path().filename());
  std::array<std::string, 3> names;
  std::array<std::future<int>, 3> status;
  for (size_t k = 0; k < 3; ++k) {
    names[k] = kind + std::to_string(steps_a_period[k]);
    const fs::path dir = names[k];
    fs::create_directory(dir);
    for (const fs::path& f : hull) fs::copy_file(f, dir / f, fs::copy_options::overwrite_existing);
    write_file(dir / (names[k] + ".inp"), barge_input(names[k], steps_a_period[k], members));
    // env -C starts the solver in the run's folder (its listing, restart
    // and progress files are named by the run, not by the folder).
    status[k] = std::async(std::launch::async, [name = names[k]] {
      return run({"/usr/bin/env", "-C", name, TAVIK_SOLVE_EXE, "/INPUT=" + name});
    });
  }
  SeriesOfRuns series;
  for (size_t k = 0; k < 3; ++k) {
    const fs::path dir = names[k];
    EXPECT_EQ(status[k].get(), 0) << last_line(dir / (names[k] + ".LIS"));
    series[k] = read_lines(dir / (names[k] + file_suffix));
  }
  return series;
}

// The first harmonic over the last four periods of column col of each run.
std::array<std::complex<double>, 3> harmonics(const SeriesOfRuns& series, size_t col) {
  std::array<std::complex<double>, 3> h{};
  for (size_t k = 0; k < 3; ++k) h[k] = harmonic_of(series[k], col, omega, 48.0);
  return h;
}

// How much faster than the time step the change of the response falls from
// the first to the second halving: 4 at second order, 2 at first order.
double halving_ratio(const std::array<double, 3>& r) {
  return (r[1] - r[0]) / (r[2] - r[1]);
}
double halving_ratio(const std::array<std::complex<double>, 3>& h) {
  return std::abs(h[1] - h[0]) / std::abs(h[2] - h[1]);
}
std::array<double, 3> amplitudes(const std::array<std::complex<double>, 3>& h, double scale = 1.0) {
  return {std::abs(h[0]) / scale, std::abs(h[1]) / scale, std::abs(h[2]) / scale};
}

// The free barge (MODE 0): heave per metre of wave and pitch per wave slope
// k A at the centre of gravity. Done when the heave's changes fall by at
// least 3.5 a halving (3.6; the motion a step late gave 2.0: 0.883, 0.860,
// 0.849, now 0.834, 0.837, 0.837); 40 steps a period then miss the
// extrapolated heave by about 0.4 %. The
// run-to-run noise of single precision (below 1e-6) is far below the
// changes (2e-3 and 6e-4).
TEST(TimeStepOrder, FreeBargeMotionsConvergeAtSecondOrder) {
  TempWorkdir wd("time_step_order_free");
  mesh_example("box_barge", operator_setup);
  const SeriesOfRuns mot = runs("free", "  MODE = 0\n", ".mot");
  ASSERT_FALSE(HasFailure());
  const double kA = omega * omega / 9.80665 * 180 / std::numbers::pi;  // wave slope [deg] of 1 m
  const auto h = harmonics(mot, 3), p = harmonics(mot, 5);
  const auto heave = amplitudes(h), pitch = amplitudes(p, kA);
  SCOPED_TRACE(::testing::Message()
               << "heave " << heave[0] << " " << heave[1] << " " << heave[2] << ", pitch "
               << pitch[0] << " " << pitch[1] << " " << pitch[2]);
  EXPECT_GE(halving_ratio(heave), 3.5);
  EXPECT_GE(halving_ratio(h), 3.5);  // amplitude and phase together
  EXPECT_GE(halving_ratio(pitch), 3.5);
  // Richardson's extrapolation at second order: the coarsest run within 0.5 %.
  const double limit = heave[2] + (heave[2] - heave[1]) / 3;
  EXPECT_NEAR(heave[0] / limit, 1.0, 5e-3);
}

// The radiation force of a forced heave of 1 m at 12 s (MODE 3, no incident
// wave): the heave force's harmonic, amplitude and phase together. Only the
// memory flow (the free-surface waves the motion makes) depends on the time
// step. With the body's motion entering the kinematic condition a step
// ahead of the potential the changes fell by 2.0 a halving (7.325e6,
// 7.084e6, 6.964e6 N); in step they fall by 2.9 (6.879e6, 6.858e6,
// 6.850e6 N), the rest of the way to 4 being a remainder of first order of
// about 0.2 % at 40 steps a period, which the free motion shares only
// weakly.
TEST(TimeStepOrder, RadiationForceOfForcedHeaveConvergesBeyondFirstOrder) {
  TempWorkdir wd("time_step_order_forced");
  mesh_example("box_barge", operator_setup);
  const SeriesOfRuns frc = runs("forced", "  MODE = 3\n", ".frc");
  ASSERT_FALSE(HasFailure());
  const auto f = harmonics(frc, 3);
  SCOPED_TRACE(::testing::Message() << "heave force " << f[0] << " " << f[1] << " " << f[2]);
  EXPECT_GE(halving_ratio(f), 2.5);
  EXPECT_NEAR(std::abs(f[0]) / std::abs(f[2]), 1.0, 6e-3);
}

// The wave force on the barge held fixed (MODE -1): the heave force's and
// the pitch moment's harmonics change by about 0.5 % and 0.25 % from 40 to 80
// steps a period and then by 3.4 and 3.7 times less.
TEST(TimeStepOrder, WaveForceOnTheFixedBargeConvergesBeyondFirstOrder) {
  TempWorkdir wd("time_step_order_fixed");
  mesh_example("box_barge", operator_setup);
  const SeriesOfRuns frc = runs("fixed", "  MODE = -1\n", ".frc");
  ASSERT_FALSE(HasFailure());
  const auto f3 = harmonics(frc, 3), f5 = harmonics(frc, 5);
  SCOPED_TRACE(::testing::Message() << "heave force " << f3[0] << " " << f3[1] << " " << f3[2]
                                    << ", pitch moment " << f5[0] << " " << f5[1] << " " << f5[2]);
  EXPECT_GE(halving_ratio(f3), 3.0);
  EXPECT_GE(halving_ratio(f5), 3.0);
}

}  // namespace
}  // namespace tavik::solve
