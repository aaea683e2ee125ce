#pragma once
// Synthetic solver runs for the snapshot program's tests: the run input, the
// sheet file, the ship-parameter file, the panel geometry and the series, in
// the layouts the solver writes them; and the cards of an interface file read
// back through the results layer.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/results/tests/card_readback.hpp"
#include "testing/test_support.hpp"

namespace tavik::snapshots::testing {

using tavik::testing::write_file;

// The run input "run.inp" with the members given (one assignment a line).
inline void write_run_input(const std::string& members) {
  write_file("run.inp",
             "run\n&TAVIK_INP\n ALENGTH = 100.0, GRAV = 9.81, DENSITY = 1025.0\n"
             " ILIN = 0, MODE = 0, TSTEP = 0.1, TMAX = 400.0, SPEEDX = 2.5, LOUTGLO = F\n"
             " FILE_SSG = 'barge.ssg', SHIPPAR = 'barge.par', IRESTYP = 1\n"
             " XMTN = 1.0, YMTN = 0.0, ZMTN = 2.0\n" +
                 members + "\n/\n");
}

// A sheet file of one sheet (newer layout) with the placement given, and a
// par-file with the particulars in columns 47-58 of lines 1 + 12 ... 1 + 32
// as the solver's mass-data report lays them out (the beam 20 m at line
// 1 + 14, the mass at 1 + 28).
inline void write_barge_files(const std::string& placement = "0.0 0.0 0.0 0.0 0.0 0.0") {
  write_file("barge.ssg", "Version 2.0\nsynthetic barge\n1 A\n1\n" + placement + "\nF\n");
  const std::vector<std::pair<int, float>> values = {
      {13, 100.0f}, {15, 20.0f},  {17, 1.0e4f},   {18, 3000.0f}, {19, 50.0f}, {20, 0.0f},
      {21, -2.5f},  {23, 2000.f}, {29, 1.025e7f}, {31, 49.0f},   {32, 0.0f},  {33, 1.0f}};
  std::vector<std::string> lines(40, "");
  for (const auto& [line, v] : values)
    lines[static_cast<size_t>(line - 1)] = rt::format("(A46,1PE12.4)", "value", v);
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  write_file("barge.par", text);
}

// Six rigid-body components per step: three head lines, then
// (F14.6,1P,100E14.6) with t, the six values and the wave elevation.
inline void write_motion_file(const std::string& name, int32_t steps, double t0, double dt,
                              const std::function<std::vector<float>(double)>& at) {
  std::string text = "title=\"response\"\n variables=t,d1,d2,d3,d4,d5,d6,wav\nzone\n";
  for (int32_t i = 0; i < steps; ++i) {
    const double t = t0 + dt * i;
    std::vector<float> v = at(t);
    v.push_back(0.0f);
    text +=
        rt::format("(F14.6,1P,100E14.6)", static_cast<float>(t), std::span<const float>(v)) + "\n";
  }
  write_file(name, text);
}

// The motion series and its velocity and acceleration companions, each
// component k of derivative j being (j + 1) * 1000 + 100 k + t / 1000, so
// that a card names the record it came from.
inline float motion_value(int32_t derivative, int32_t k, double t) {
  return static_cast<float>((derivative + 1) * 1000 + 100 * k + t / 1000.0);
}
inline void write_motions(const std::string& stem, int32_t steps, double t0, double dt) {
  const char* suffix[] = {"", "_vel", "_acc"};
  for (int32_t j = 0; j < 3; ++j)
    write_motion_file(stem + suffix[j], steps, t0, dt, [j](double t) {
      std::vector<float> v;
      for (int32_t k = 1; k <= 6; ++k) v.push_back(motion_value(j, k, t));
      return v;
    });
}

// The panel geometry "<stem>_geo" of unit squares in the plane z = -1.
inline void write_panel_geometry(const std::string& stem, int32_t npanel) {
  std::string text = std::to_string(npanel) + "\n";
  for (int32_t p = 0; p < npanel; ++p) {
    const float x = static_cast<float>(p);
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
      text += rt::format("(3F12.4)", x + dx, static_cast<float>(dy), -1.0f) + "\n";
    text += rt::format("(3F12.4)", x + 0.5f, 0.5f, -1.0f) + "\n";
    text += "0.0 0.0 -1.0\n1.0\n";
  }
  write_file(stem + "_geo", text);
}

// Panel p's pressure at time t [Pa].
inline float pressure_value(int32_t p, double t) {
  return static_cast<float>(1000.0 * p + t);
}

// The panel-pressure series: the head (A17,I6,I7), then per step the time
// (F11.3) and the pressures (1PE13.5).
inline void write_pressures(const std::string& name, int32_t npanel, int32_t steps, double t0,
                            double dt) {
  std::string text = rt::format("(A17,I6,I7)", "Panels and steps:", npanel, steps) + "\n";
  for (int32_t i = 0; i < steps; ++i) {
    const double t = t0 + dt * i;
    std::vector<float> p;
    for (int32_t k = 1; k <= npanel; ++k) p.push_back(pressure_value(k, t));
    text +=
        rt::format("(F11.3,100(1PE13.5))", static_cast<float>(t), std::span<const float>(p)) + "\n";
  }
  write_file(name, text);
}

using support::card_readback::Card;
using support::card_readback::cards_named;
using support::card_readback::read_cards;

}  // namespace tavik::snapshots::testing

namespace tavik::snapshots::testing {

// One Morison element of the geometry file: its beam, segment count and
// position, length [m], and its loads (constant in time) with wet fraction.
struct MorisonElement {
  int32_t beam, count, index;
  float length;
  std::array<float, 3> load1;
  float wet;
  std::array<float, 3> load2;
};

// "<stem>_geoMorison" and the Morison series "<stem>Morison" of the
// elements and nodes given (node loads (j, 2j, 3j) and (-j, -2j, -3j)),
// every dt from t0.
inline void write_morison_run(const std::string& stem, int32_t kind,
                              const std::vector<MorisonElement>& elements,
                              const std::vector<int32_t>& nodes, int32_t steps, double t0,
                              double dt) {
  std::string geo = std::to_string(elements.size()) + " " + std::to_string(nodes.size()) + " " +
                    std::to_string(kind) + "\n";
  for (const MorisonElement& e : elements)
    geo += rt::format("(3I6,F12.4)", e.beam, e.count, e.index, e.length) + "\n";
  for (int32_t n : nodes) geo += std::to_string(n) + " 0.0 0.0 0.0\n";
  write_file(stem + "_geoMorison", geo);
  std::string text =
      rt::format("(A54,2I6,I7)", "2D Morison Elements, Pressure Area Elements and steps:",
                 static_cast<int32_t>(elements.size()), static_cast<int32_t>(nodes.size()), steps) +
      "\n";
  for (int32_t i = 0; i < steps; ++i) {
    text += rt::format("(F14.6)", static_cast<float>(t0 + dt * i)) + "\n";
    for (const MorisonElement& e : elements)
      text += rt::format("(1P,7E14.6)", e.load1[0], e.load1[1], e.load1[2], e.wet, e.load2[0],
                         e.load2[1], e.load2[2]) +
              "\n";
    for (size_t j = 1; j <= nodes.size(); ++j) {
      const float f = static_cast<float>(j);
      text += rt::format("(1P,6E14.6)", f, 2 * f, 3 * f, -f, -2 * f, -3 * f) + "\n";
    }
  }
  write_file(stem + "Morison", text);
}

}  // namespace tavik::snapshots::testing
