#pragma once
// Dispatch of the incident wave. This build has calm water only: every
// other wave input stops the run where the wave input is read.

#include "solve/run_state.hpp"

namespace tavik::waves {

// True when the record holds no incident wave (kind 0).
bool iwave_calm(const solve::IWAVE_REC& iwave_rec);

// The incident-wave particle velocity and acceleration at (x, y, z) and
// time (non-dimensional): zero, then for kinds 1 to 9 the run's wave model,
// which this build does not have (the run stops as not provided); other
// kinds leave the zero.
void iwave_velocity(float result[3], float x, float y, float z, float time,
                    const solve::IWAVE_REC& iwave_rec);
void iwave_acceleration(float result[3], float x, float y, float z, float time,
                        const solve::IWAVE_REC& iwave_rec);

// Validates IWAVE_MODEL and the wave input and fills the wave record.
void GET_WAVES(const input::TavikInp& inp, solve::RunState& run);

}  // namespace tavik::waves
