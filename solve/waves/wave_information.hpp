#pragma once
// The listing table "WAVE INFORMATION" of the linear wave components, shared
// by the wave models that list their components.

#include <cstdint>

namespace tavik::waves {

void write_wave_information_header(int32_t listing_unit);

// One row: period [s], height [m], length [m], ship speed [m/s], encounter
// frequency [rad/s], heading [deg], phase [deg], water depth [m].
struct WaveInformationRow {
  int32_t number = 0;
  float period = 0, height = 0, length = 0, speed = 0, encounter = 0, heading = 0, phase = 0,
        depth = 0;
};
void write_wave_information_row(int32_t listing_unit, const WaveInformationRow& row);

}  // namespace tavik::waves
