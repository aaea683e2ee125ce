#pragma once
// Wave elevations and body motion at the relative-motion and wave-elevation
// points of the result output. The disturbance elevation of a point is the
// one the panel wave fields hold at the point's node (chosen at start-up):
// the fields the output step computed last. Everything non-dimensional.

#include <cstdint>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/body/body_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/output/steering_output.hpp"
#include "solve/state/run_state.hpp"
#include "solve/state/run_waves.hpp"

namespace tavik::solve {

// One relative-motion point of the step.
struct RelativeMotionPoint {
  float zeta0 = 0;  // incident elevation at the point's earth position (0 in a forced motion)
  float zeta = 0;   // zeta0 plus the disturbance elevation
  float zdisp = 0, zvel = 0,
        zacc = 0;  // vertical displacement, velocity, acceleration of the hull point
};

// One wave-elevation point: e1 the incident, e2 the total elevation.
struct ElevationPoint {
  float e1 = 0, e2 = 0;
};

// The output points' values the output keeps between its steps
// (non-dimensional): the synthesised sea's incident elevations of the step
// at the frame origin (entry 1), the wave-elevation points (2 to NWEL + 1)
// and the relative-motion points (then NREL), filled before each output
// step; the relative motions of the step and of the step before (NREL used).
struct OutputPointValues {
  rt::FArray<float, 1> point_wave_elevations;  // NWEL + NREL + 1
  rt::FArray<float, 1> rel_point_values{100}, rel_point_values_prev{100};
};

// The end of a step: the relative motions become the previous step's.
void age_point_values(OutputPointValues& values, int32_t NREL);

// The NREL relative-motion points at history level it; the disturbance
// elevation from the kept panel wave fields, a synthesised sea's incident
// elevation from values.
std::vector<RelativeMotionPoint> outpt_elevation_modes(const input::TavikInp& inp,
                                                       const RunState& run,
                                                       const PanelWaveFields& fields,
                                                       const OutputPointValues& values,
                                                       const BodyState& body,
                                                       const MotionsState& motions, int32_t it);

// The NWEL wave-elevation points at history level it.
std::vector<ElevationPoint> outpt_elevation_plain(const input::TavikInp& inp, const RunState& run,
                                                  const PanelWaveFields& fields,
                                                  const OutputPointValues& values,
                                                  const BodyState& body,
                                                  const MotionsState& motions, int32_t it);

// The acceleration history the output reads: a forced harmonic motion keeps
// its acceleration in the body-axis history alone (the earth-axis one is
// formed only for a free body).
const rt::FArray<float, 2>& acceleration_history(const input::TavikInp& inp, const RunState& run,
                                                 const MotionsState& motions);

}  // namespace tavik::solve
