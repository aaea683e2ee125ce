#include "solve/slamming/wave_copy.hpp"

#include <cmath>
#include <new>

#include "solve/slamming/slam_messages.hpp"

namespace tavik::solve::slamming {

slam_wave_set COPY_IWAVES(int32_t unit, int32_t n, const float* we, const float* omega,
                          const float* beta, const float* amp, const float* phase,
                          const float* wavenum, int32_t mode) {
  slam_wave_set s;
  if (mode != 0) return s;
  const int32_t m = std::max(n, 0);
  auto widen = [&](const float* src, std::vector<double>& dst) { dst.assign(src, src + m); };
  try {
    widen(we, s.we);
    widen(omega, s.omega);
    widen(beta, s.beta);
    widen(amp, s.amp);
    widen(phase, s.phase);
    widen(wavenum, s.wavenum);
  } catch (const std::bad_alloc&) {
    error_stop_on(unit,
                  {"ERROR: Error detected in COPY_IWAVES", "Not able to allocate!", "ierr = 1"});
  }
  s.n = m;
  return s;
}

void REMOVE_IWAVES(slam_wave_set& set) {
  set = slam_wave_set{};
}

double SLAM_WAVE_ELEVATION(const Vec3& P, double t, const slam_wave_set& set) {
  double eta = 0;
  for (size_t j = 0; j < size_t(std::max(set.n, 0)); ++j) {
    const double th =
        set.wavenum[j] * (P[0] * std::cos(set.beta[j]) + P[1] * std::sin(set.beta[j])) +
        set.phase[j] - set.omega[j] * t;
    eta += set.amp[j] * std::cos(th);
  }
  return eta;
}

namespace {

WaveKinematics kinematics(const Vec3& P, double t, const slam_wave_set& set, const WaveDepth& depth,
                          bool deep_wave_number) {
  WaveKinematics r;
  const double z = depth.wave_z ? std::min(P[2], 0.0) : P[2];
  const double d = static_cast<double>(static_cast<float>(depth.sea_depth));
  for (size_t j = 0; j < size_t(std::max(set.n, 0)); ++j) {
    const double w = set.omega[j], A = set.amp[j];
    const double k = deep_wave_number ? w * w : set.wavenum[j];
    const double cb = std::cos(set.beta[j]), sb = std::sin(set.beta[j]);
    const double th = k * (P[0] * cb + P[1] * sb) + set.phase[j] - w * t;
    double C, S;
    if (d < 0) {
      C = S = std::exp(k * z);
    } else {
      C = std::cosh(k * (z + d)) / std::sinh(k * d);
      S = std::sinh(k * (z + d)) / std::sinh(k * d);
    }
    const double c = std::cos(th), s = std::sin(th);
    r.eta += A * c;
    r.velocity[0] += A * w * C * cb * c;
    r.velocity[1] += A * w * C * sb * c;
    r.velocity[2] += A * w * S * s;
    r.acceleration[0] += A * w * w * C * cb * s;
    r.acceleration[1] += A * w * w * C * sb * s;
    r.acceleration[2] -= A * w * w * S * c;
  }
  return r;
}

}  // namespace

WaveKinematics SLAM_WAVE_KINEMATICS(const Vec3& P, double t, const slam_wave_set& set,
                                    const WaveDepth& depth) {
  return kinematics(P, t, set, depth, false);
}

Vec3 SLAM_WAVE_VELOCITY(const Vec3& P, double t, const slam_wave_set& set, const WaveDepth& depth) {
  return kinematics(P, t, set, depth, false).velocity;
}

Vec3 SLAM_WAVE_ACCEL_DEEP(const Vec3& P, double t, const slam_wave_set& set,
                          const WaveDepth& depth) {
  return kinematics(P, t, set, depth, true).acceleration;
}

}  // namespace tavik::solve::slamming
