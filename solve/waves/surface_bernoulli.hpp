#pragma once
// The mean of d(phi)/dt + |v|^2/2 + eta over surface points of a wave: its
// Bernoulli constant where the wave satisfies its dynamic surface condition,
// and its best spatially uniform value where it does so only in the mean (a
// field of a lower order than the run).

#include <cstdint>

#include "solve/waves/wave_model.hpp"

namespace tavik::waves {

// A line of the wave's surface to average over: a direction in the earth
// frame, a length (0: one point at the earth origin) and its points.
struct SurfaceSpan {
  float axis[2];
  double length;
  int32_t points;
};

// The mean over the rectangle that spans a along its axis and cross_length
// (cross_points points) along the normal of that axis, at time t.
float surface_bernoulli_mean(const WaveModel& m, const SurfaceSpan& a, int32_t cross_points,
                             double cross_length, float t);

// A steady wave of wave number k travelling along (cb, sb): the mean over
// one wave length, 72 points (5 degrees of phase, the fifth harmonic with
// 14 points a period); 0 without a wave number.
float steady_wave_bernoulli(const WaveModel& m, float k, float cb, float sb, float t);

}  // namespace tavik::waves
