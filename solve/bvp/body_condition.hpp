#pragma once
// The body condition of a time step: BODYBC sets the normal velocity at the
// hull entries of both symmetry parts from the body's motion, the steady
// flow, the incident wave and the propellers' sources.

#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/state/run_state.hpp"
#include "solve/state/run_waves.hpp"

namespace tavik::solve {

void BODYBC(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
            const MotionsState& motions, bvp::BvpState& bvp_state);

// Normal velocity at hull panel i of the symmetric and the antisymmetric
// problem at time level L.
float BODYBC_SYM(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                 const MotionsState& motions, const bvp::BvpState& bvp_state, int64_t i,
                 int32_t sheet_mp, int32_t L);
float BODYBC_ASYM(const input::TavikInp& inp, const RunState& run, const geometry::PANEL_ARRAYS& pa,
                  const MotionsState& motions, const bvp::BvpState& bvp_state, int64_t i,
                  int32_t sheet_mp, int32_t L);

// Normal velocity u nx + v ny + w nz of the component set at (x, y, z) and
// time t: the full value (isym 0) or its symmetric part (INCVNS), the
// antisymmetric part (INCVNA): the velocity kernels' sums dotted with the
// normal. Deep water for SEA_DEPTH < 0; WAVE_Z clips z at 0.
float INCVNS(int32_t isym, float x, float y, float z, float t, const WaveComponents& w, float nx,
             float ny, float nz);
float INCVNA(float x, float y, float z, float t, const WaveComponents& w, float nx, float ny,
             float nz);

}  // namespace tavik::solve
