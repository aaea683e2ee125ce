#pragma once
// The slamming model's double-precision copy of the input wave components
// (runs without an incident-wave model) and linear-wave kinematics over it.

#include <cstdint>
#include <vector>

#include "solve/slamming/slam_data.hpp"

namespace tavik::solve::slamming {

struct slam_wave_set {
  int32_t n = 0;                // components; 0 = no waves
  std::vector<double> we;       // encounter frequencies (carried, not used)
  std::vector<double> omega;    // circular frequencies
  std::vector<double> beta;     // headings [rad]
  std::vector<double> amp;      // amplitudes [solver lengths]
  std::vector<double> phase;    // phases [rad]
  std::vector<double> wavenum;  // wave numbers [1 / solver length]
};

// The copy of the first n components; empty in a forced-motion run (mode != 0).
slam_wave_set COPY_IWAVES(int32_t unit, int32_t n, const float* we, const float* omega,
                          const float* beta, const float* amp, const float* phase,
                          const float* wavenum, int32_t mode);
void REMOVE_IWAVES(slam_wave_set& set);

// Where the kinematics are taken: SEA_DEPTH (negative = deep water) and
// WAVE_Z (above the mean surface at z = 0).
struct WaveDepth {
  double sea_depth = -1;
  bool wave_z = false;
};

struct WaveKinematics {
  double eta = 0;
  Vec3 velocity{}, acceleration{};
};

double SLAM_WAVE_ELEVATION(const Vec3& P, double t, const slam_wave_set& set);
WaveKinematics SLAM_WAVE_KINEMATICS(const Vec3& P, double t, const slam_wave_set& set,
                                    const WaveDepth& depth);
Vec3 SLAM_WAVE_VELOCITY(const Vec3& P, double t, const slam_wave_set& set, const WaveDepth& depth);
// The acceleration with the deep-water wave number omega^2.
Vec3 SLAM_WAVE_ACCEL_DEEP(const Vec3& P, double t, const slam_wave_set& set,
                          const WaveDepth& depth);

}  // namespace tavik::solve::slamming
