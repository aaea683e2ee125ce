#pragma once
// The run data of the load transfer: the namelist STRU_PARAMETERS of
// "<INPUT>.inp", read once at the start into stru_input_state, its tables
// and the main routine's five members.

#include <cstdint>
#include <string>

#include "runtime/farray.hpp"

namespace tavik::stru {

// The main routine's members of the run data.
struct MainRunData {
  std::string GRIPRE;    // prefix of the results interface file (200)
  std::string FILPRE;    // prefix of the structural model files (200)
  float DISTOL = 50.0f;  // tolerance in overlapping panel areas [%]
  float ANGTOL = 40.0f;  // tolerance in panel orientation [deg]
  rt::FArray<float, 1> WAVEAM = rt::FArray<float, 1>(1);  // splash band's half height [m]
};

// Presets every member, reads the group from "<INPUT>.inp" (on
// input_unit), closes the file. A missing or unreadable file or group is
// an error stop after its lines on print_unit.
void RDINPT(int32_t input_unit, int32_t print_unit, const std::string& INPUT, MainRunData& run);

// The command-line keywords SNAP, PRESSURE_SCALING and STRETCH_AMP.
void SNPARG(float& stretch_amplitude);

}  // namespace tavik::stru
