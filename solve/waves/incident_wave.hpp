#pragma once
// Dispatch of the incident wave. This build has calm water only: every
// other wave input stops the run where the wave input is read.

#include "solve/run_state.hpp"

namespace tavik::waves {

// True when the record holds no incident wave (kind 0).
bool iwave_calm(const solve::IWAVE_REC& iwave_rec);

// Lets the wave model prepare itself once before the matrix preparation
// (nmot modes, their symmetry marks, the symmetry flag, MODE, a switch of the
// main program). No wave model of this build needs a preparation: 0.
int32_t iwave_prelim(int32_t nmot, const rt::FArray<int32_t, 1>& mode_is_sym, int32_t isym, int32_t MODE,
                     int32_t main_switch, const solve::IWAVE_REC& iwave_rec);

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
