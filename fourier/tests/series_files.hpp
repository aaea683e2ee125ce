#pragma once
// Synthetic solver series in the solver's own record layouts, for the
// analyses' tests.

#include <algorithm>
#include <array>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fourier/fourier_records.hpp"
#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "testing/test_support.hpp"

namespace tavik::fourier::testing {

// A series of six rigid-body components as the solver writes its motion
// and force series: three head lines, then per step (F14.6,1P,100E14.6)
// with t, the six components and the wave elevation.
inline void write_six_component_series(const std::string& name, const std::string& head,
                                       int32_t steps, float dt,
                                       const std::function<std::array<double, 7>(double)>& at) {
  std::string text = head;
  for (int32_t i = 0; i < steps; ++i) {
    const float t = dt * static_cast<float>(i);
    const std::array<double, 7> v = at(t);
    text += rt::format("(F14.6,1P,100E14.6)", t, static_cast<float>(v[0]), static_cast<float>(v[1]),
                       static_cast<float>(v[2]), static_cast<float>(v[3]), static_cast<float>(v[4]),
                       static_cast<float>(v[5]), static_cast<float>(v[6])) +
            "\n";
  }
  tavik::testing::write_file(name, text);
}

inline void write_motion_series(const std::string& name, int32_t steps, float dt,
                                const std::function<std::array<double, 7>(double)>& at) {
  write_six_component_series(name, "title=\"response\"\n variables=t,d1,d2,d3,d4,d5,d6,wav\nzone\n",
                             steps, dt, at);
}

inline void write_force_series(const std::string& name, int32_t steps, float dt,
                               const std::function<std::array<double, 7>(double)>& at) {
  write_six_component_series(
      name, "title=\"wave force and moment\"\n variables=t,f1,f2,f3,f4,f5,f6,wav\nzone\n", steps,
      dt, at);
}

// A point series as the solver writes it a record per step (IFORM 1):
// head lines, then per step the time and the values, `first` of them on the
// first line (F14.6,1P,100E14.6) and the rest on continuation lines of 14
// blanks and `per_line` values.
inline void write_record_series(const std::string& name, const std::string& head, int32_t steps,
                                float dt, size_t first, size_t per_line,
                                const std::function<std::vector<double>(double)>& at) {
  std::string text = head;
  for (int32_t i = 0; i < steps; ++i) {
    const float t = dt * static_cast<float>(i);
    const std::vector<double> v = at(t);
    std::vector<float> f(v.begin(), v.end());
    const size_t n1 = std::min(first, f.size());
    text += rt::format("(F14.6,1P,100E14.6)", t, std::span<const float>(f.data(), n1)) + "\n";
    for (size_t k = n1; k < f.size(); k += per_line)
      text += rt::format("(14X,1P,100E14.6)",
                         std::span<const float>(f.data() + k, std::min(per_line, f.size() - k))) +
              "\n";
  }
  tavik::testing::write_file(name, text);
}

// A point series as the solver writes it a line per point and step
// (IFORM 0): three head lines, then per step and point the time, the
// point's coordinates and its values.
inline void write_point_series(const std::string& name, int32_t steps, float dt,
                               const std::vector<std::vector<float>>& coordinates,
                               const std::function<std::vector<double>(double, size_t)>& at) {
  std::string text = "title=\"points\"\nvariables=t,x,y,z,values\n zone i= 1 j= 1\n";
  for (int32_t i = 0; i < steps; ++i) {
    const float t = dt * static_cast<float>(i);
    for (size_t p = 0; p < coordinates.size(); ++p) {
      std::vector<float> f(coordinates[p]);
      for (double v : at(t, p)) f.push_back(static_cast<float>(v));
      text += rt::format("(F14.6,1P,100E14.6)", t, std::span<const float>(f)) + "\n";
    }
  }
  tavik::testing::write_file(name, text);
}

// The solver's sectional-load series of ncut cuts at 0.1 s steps: a record
// per step of the time (F14.6) and six loads per cut (1PE20.10), two cuts a
// line (IFORM 1), or a line per cut with the cut point (IFORM 0, cut k at
// x = 10 (k - 1), z = 1) after three head lines. at(t, k, c) is load c of
// cut k (1-based) at time t.
inline void write_load_series(const std::string& name, int32_t IFORM, int ncut, int steps,
                              const std::function<double(double, int, int)>& at) {
  std::string text =
      IFORM == 0
          ? " TITLE= \"" + name + "\"\n VARIABLES= TIME X Y Z F1 F2 F3 F4 F5 F6\n ZONE I= 3 J= 1\n"
          : " TITLE= \"" + rt::fixed(name, 200) + "\"\n";
  for (int i = 0; i < steps; ++i) {
    const double t = 0.1 * i;
    std::vector<float> v;
    for (int k = 1; k <= ncut; ++k)
      for (int c = 1; c <= 6; ++c) v.push_back(static_cast<float>(at(t, k, c)));
    if (IFORM == 0) {
      for (int k = 0; k < ncut; ++k)
        text += rt::format("(F14.6,3(1PE11.3),6(1PE20.10))", static_cast<float>(t), 10.0f * k, 0.0f,
                           1.0f, std::span<const float>(v.data() + 6 * k, 6)) +
                "\n";
    } else {
      for (int k = 0; k < ncut; k += 2) {
        const size_t n = static_cast<size_t>(std::min(2, ncut - k) * 6);
        text += (k == 0 ? rt::format("(F14.6)", static_cast<float>(t)) : std::string(14, ' ')) +
                rt::format("(12(1PE20.10))", std::span<const float>(v.data() + 6 * k, n)) + "\n";
      }
    }
  }
  tavik::testing::write_file(name, text);
}

// A run of one wave component (encounter sign +1, input phase 0) whose
// analysis window spans required_length.
inline FourierDataset one_component_run(float omega, float amplitude, float period,
                                        float required_length) {
  FourierDataset d;
  d.required_length = required_length;
  d.ncomp = 1;
  d.comp_omega_e = {omega};
  d.comp_sign = {1.0f};
  d.comp_period = {period};
  d.comp_amp = {amplitude};
  d.comp_phase = {0.0f};
  d.comp_phase_input = {0.0f};
  return d;
}

}  // namespace tavik::fourier::testing
