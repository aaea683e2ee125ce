#pragma once
// The off-body kinematics series: at every output step the time and, for
// each user-defined off-body point, its fluid velocity and pressure,
// dimensional, in the file FILES opened (FILEFRC's stem + ".off").

#include <cstdint>
#include <span>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/bvp/offbody_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// What one record group is made of (non-dimensional values as stepped).
struct OffbodyRecordInput {
  int32_t n = 0;       // off-body points
  int32_t offset = 0;  // m: position of the mirror images' values after the points'
  bool half = false;   // half body: mirrored points read their mirror image's values
  const rt::FArray<int32_t, 1>* mirrored = nullptr;  // (n) 1 = the point lies on the mirrored side
  const rt::FArray<float, 2>* velocity = nullptr;    // (3, n + offset)
  const rt::FArray<float, 1>* pressure = nullptr;    // (n + offset)
  float t = 0;                                       // non-dimensional time
  float ALENGTH = 1, GRAV = 1, DENSITY = 1;
  int32_t ILIN = 0, IFORM = 1;
};

// The vx, vy, vz, p of every point, dimensional; a dry point of a
// body-exact run (negative pressure) reads 0.
std::vector<float> offbody_values(const OffbodyRecordInput& in);

// Writes the step's records to unit: IFORM 0 a line per point, IFORM 1 one
// record of the time and 25 points a line (continuation lines indented by 11
// blanks), any other IFORM nothing. A failed write stops the run.
void write_offbody_record(int32_t unit, int32_t listing, const OffbodyRecordInput& in);

// The run's call after each OUTPUT.
void write_offbody_kinematics(const input::TavikInp& inp, const RunState& run,
                              const bvp::OffbodyState& offbody);

}  // namespace tavik::solve
