#pragma once
// Synthetic solver runs for the Fourier program's tests: the run input, the
// sheet file, the ship-parameter file and the series of a free-floating run
// in one regular wave, in the solver's own layouts.

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "fourier/tests/series_files.hpp"
#include "runtime/format.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier::testing {

using tavik::testing::write_file;

// The program-wide records of a Fourier run as a fresh run starts them.
inline void reset_fourier_state() {
  fourier_scalars = {};
  fourier_arrays = {};
  fourier_datasets = {};
  speed_groups = {};
}

inline constexpr double pi = std::numbers::pi;
inline constexpr double wave_amplitude = 0.5;  // [m]

// The sheet file of one sheet (new layout) and the solver's ship-parameter
// file for it: values in columns 47-58 at lines S + 12 ... S + 32, then the
// mass and restoring matrices under their head lines, as the solver lays
// them out.
inline void write_barge_files() {
  write_file("barge.ssg",
             "Version 2.0\nsynthetic barge\n1 A\n1\n0.0 0.0 0.0 0.0 0.0 0.0\nF\n"
             "1 1 1 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n");
  const int S = 1;
  std::vector<std::string> lines(S + 40, "");
  const std::vector<std::pair<int, float>> values = {
      {S + 12, 100.0f},   {S + 14, 20.0f}, {S + 16, 1.0e4f}, {S + 17, 3000.0f},
      {S + 18, 0.0f},     {S + 19, 0.0f},  {S + 20, -2.5f},  {S + 22, 0.0f},
      {S + 28, 1.025e7f}, {S + 30, 0.0f},  {S + 31, 0.0f},   {S + 32, 1.0f}};
  for (const auto& [line, v] : values)
    lines[static_cast<size_t>(line - 1)] = rt::format("(A46,1PE12.4)", "value", v);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  text += "\n                  Number of motion modes     :   6\n\n";
  for (const char* head : {" ###########  Mass matrix ##############",
                           "   \n #########  Restoring matrix ###########"}) {
    text += std::string(head) + "\n";
    for (int r = 0; r < 6; ++r) {
      for (int c = 0; c < 6; ++c) text += rt::format("(1PE12.3)", r == c ? 1.0f : 0.0f);
      text += "\n";
    }
  }
  write_file("barge.par", text);
}

// The run input of a synthetic run of the barge: MODE, its wave line and
// extra members; 400 s at 0.1 s, the motion and force series named after it.
inline void write_run_input(const std::string& name, int mode, const std::string& wave_line,
                            const std::string& extra = "") {
  write_file(name + ".inp", "run " + name +
                                "\n&TAVIK_INP\n ALENGTH = 100.0, GRAV = 9.81, DENSITY = 1025.0\n"
                                " ILIN = 0, MODE = " +
                                std::to_string(mode) +
                                ", TSTEP = 0.1, TMAX = 400.0, SPEEDX = 0.0, LOUTGLO = F\n"
                                " FILE_SSG = 'barge.ssg', SHIPPAR = 'barge.par'\n"
                                " FILEMOT = '" +
                                name + ".mot', FILEFRC = '" + name + ".frc'\n" + wave_line +
                                "\n IWAVE_MODEL = 3, SEA_DEPTH = -1.0\n" + extra + "/\n");
}

// A head-sea wave line of period T and amplitude 0.5 m.
inline std::string head_sea_line(double T) {
  return rt::format("(A,F8.3,A)", " NOMEGA = 1, PERIOD = ", static_cast<float>(T),
                    ", BETA = 180.0, AMPLTD = 0.5, PHASE = 0.0");
}

// A free-floating run in one regular head-sea wave of period T: heave of
// heave_amp leading the wave by 0.3 rad about a mean of -0.05 m, a surge
// force of 200 N about a mean of 1000 N; velocity and acceleration series
// are the exact derivatives. 400 s at 0.1 s.
inline void write_free_run(const std::string& name, double T, double heave_amp,
                           const std::string& extra = "") {
  write_run_input(name, 0, head_sea_line(T), extra);
  const double w = 2 * pi / T;
  const char* suffix[] = {"", "_vel", "_acc"};
  for (int der = 0; der < 3; ++der) {
    write_motion_series(name + ".mot" + suffix[der], 4001, 0.1f, [&](double t) {
      std::array<double, 7> v{};
      const double a = heave_amp, ph = 0.3;
      v[2] = der == 0   ? -0.05 + a * std::cos(w * t + ph)
             : der == 1 ? -w * a * std::sin(w * t + ph)
                        : -w * w * a * std::cos(w * t + ph);
      v[6] = wave_amplitude * std::cos(w * t);
      return v;
    });
  }
  write_force_series(name + ".frc", 4001, 0.1f, [&](double t) {
    return std::array<double, 7>{
        1000 + 200 * std::cos(w * t),    0, 5e5 * std::cos(w * t + 0.2), 0, 0, 0,
        wave_amplitude * std::cos(w * t)};
  });
}

// A restrained run (MODE -1) in one regular head-sea wave of period T: the
// body stays at rest and feels a surge force 200 cos wt about 1000 N, a
// heave force 5e5 cos(wt + 0.2) and a pitch moment 3e6 cos(wt - 0.5).
inline void write_restrained_run(const std::string& name, double T) {
  write_run_input(name, -1, head_sea_line(T));
  const double w = 2 * pi / T;
  const char* suffix[] = {"", "_vel", "_acc"};
  for (int der = 0; der < 3; ++der)
    write_motion_series(name + ".mot" + suffix[der], 4001, 0.1f, [&](double t) {
      std::array<double, 7> v{};
      v[6] = wave_amplitude * std::cos(w * t);
      return v;
    });
  write_force_series(name + ".frc", 4001, 0.1f, [&](double t) {
    return std::array<double, 7>{
        1000 + 200 * std::cos(w * t), 0, 5e5 * std::cos(w * t + 0.2),     0,
        3e6 * std::cos(w * t - 0.5),  0, wave_amplitude * std::cos(w * t)};
  });
}

// A forced heave of amplitude A at period T in beam seas (MODE 3): the heave
// series and its exact derivatives, and a heave force
// A (a w^2 cos wt + b w sin wt) of added mass a [kg] and damping b [kg/s].
inline void write_forced_heave_run(const std::string& name, double T, double A, double a,
                                   double b) {
  write_run_input(name, 3,
                  rt::format("(A,F8.3,A,F8.3)", " NOMEGA = 1, PERIOD = ", static_cast<float>(T),
                             ", BETA = 90.0, PHASE = 0.0, AMPLTD = ", static_cast<float>(A)));
  const double w = 2 * pi / T;
  const char* suffix[] = {"", "_vel", "_acc"};
  for (int der = 0; der < 3; ++der) {
    write_motion_series(name + ".mot" + suffix[der], 4001, 0.1f, [&](double t) {
      std::array<double, 7> v{};
      v[2] = der == 0   ? A * std::cos(w * t)
             : der == 1 ? -w * A * std::sin(w * t)
                        : -w * w * A * std::cos(w * t);
      return v;
    });
  }
  write_force_series(name + ".frc", 4001, 0.1f, [&](double t) {
    return std::array<double, 7>{
        0, 0, A * (a * w * w * std::cos(w * t) + b * w * std::sin(w * t)), 0, 0, 0, 0};
  });
}

}  // namespace tavik::fourier::testing
