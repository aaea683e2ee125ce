#pragma once
// The Airy kinematics check run (wave kind -3): the undisturbed wave at the
// motion reference point, travelling with the forward speed, for every time
// step of the run, written to "tavikAiry.dat" (non-dimensional), to the
// listing (dimensional) and, at the still-water level, to the motion output
// file. Ends the run.

#include <cstdint>

#include "solve/waves/airy/airy_input.hpp"

namespace tavik::waves {

struct AiryCheckRun {
  AiryWaveInput wave;       // the Airy set-up of the run (its table is printed)
  float TSTEP = 0;          // time step, non-dimensional
  int32_t nstep = 0;        // time steps of the run
  int32_t motion_unit = 0;  // unit of the motion output file; 0: none
  int32_t check_unit = 0;   // unit for "tavikAiry.dat"
};

[[noreturn]] void check_waves_airy(const AiryCheckRun& run);

}  // namespace tavik::waves
