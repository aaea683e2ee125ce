#pragma once
// Synthetic solver series in the solver's own record layouts, for the
// analyses' tests.

#include <array>
#include <functional>
#include <string>

#include "fourier/fourier_records.hpp"
#include "runtime/format.hpp"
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
