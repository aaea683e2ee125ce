#pragma once
// Wave elevations and body motion at the relative-motion and wave-elevation
// points of the result output. The steering and animation subsystem owns the
// perturbation field of the panel points that these values read; until it
// exists the disturbance elevation of a point is that of the free-surface
// panel whose centre lies nearest to it (horizontally), the elevation the
// free-surface conditions step. Everything non-dimensional.

#include <cstdint>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/run_state.hpp"

namespace tavik::solve {

// One relative-motion point of the step.
struct RelativeMotionPoint {
  float zeta0 = 0;  // incident elevation at the point's earth position (0 in a forced motion)
  float zeta = 0;   // zeta0 plus the disturbance elevation
  float zdisp = 0, zvel = 0, zacc = 0;  // vertical displacement, velocity, acceleration of the hull point
};

// One wave-elevation point: e1 the incident, e2 the total elevation.
struct ElevationPoint {
  float e1 = 0, e2 = 0;
};

// The incident elevation at the earth position (X, Y) at the run's time:
// none in a forced motion, the namelist components without a wave model,
// else the model's.
float incident_elevation(const input::TavikInp& inp, const RunState& run, float X, float Y);

// The NREL relative-motion points at history level it.
std::vector<RelativeMotionPoint> outpt_elevation_modes(const input::TavikInp& inp, const RunState& run,
                                                        int32_t it);

// The NWEL wave-elevation points at history level it.
std::vector<ElevationPoint> outpt_elevation_plain(const input::TavikInp& inp, const RunState& run, int32_t it);

// The disturbance elevation of the free surface at (x, y) of the body frame:
// the nearest free-surface panel's value at history level it (mirror half:
// the symmetric minus the antisymmetric part); 0 without a free surface.
float disturbance_elevation(float x, float y, int32_t it, int32_t nsheet);

// The acceleration history the output reads: a forced harmonic motion keeps
// its acceleration in the body-axis history alone (the earth-axis one is
// formed only for a free body).
const rt::FArray<float, 2>& acceleration_history(const input::TavikInp& inp, const RunState& run);

}  // namespace tavik::solve
