#include "solve/incident_kinematics.hpp"

#include <string>

#include "support/run/exit_program.hpp"

namespace tavik::solve {
namespace {

void components_not_provided(const WaveComponents& waves, const char* what) {
  support::stop_not_provided(6, std::string(what) + " of " + std::to_string(waves.count) +
                                    " incident-wave components");
}

}  // namespace

void INCVELS(int32_t, float, float, float, float, const WaveComponents& waves, float& u, float& v,
             float& w) {
  u = v = w = 0.0f;
  if (waves.count >= 1) components_not_provided(waves, "The particle velocity (INCVELS)");
}

void INCACC(float, float, float, float, const WaveComponents& waves, float& ax, float& ay,
            float& az) {
  ax = ay = az = 0.0f;
  if (waves.count >= 1) components_not_provided(waves, "The particle acceleration (INCACC)");
}

}  // namespace tavik::solve
