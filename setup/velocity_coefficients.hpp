#pragma once
// Velocity coefficients: the velocity a unit source density on one panel
// induces at a field point, with the mirror panel of a half body and the
// images in a sea bottom, one ".jou4" record per call.
//
// The mirror and image panels' velocities are taken at the mirror and image
// points and reflected back: the velocity at x of the panel mirrored in
// y = 0 is the velocity of the panel itself at (x, -y, z) with its
// y-component negated, and the bottom image's at (x, y, -z - 2 depth) with
// its z-component negated. The symmetric record is then the velocity of the
// panel pair of a whole body with equal strengths, the antisymmetric one
// with opposite strengths.

#include <cstdint>

#include "runtime/io_status.hpp"

namespace tavik::setup {

// The record values of GETVEL without writing them: 3 values, or 6 for a
// half body (symmetric x, y, z, then antisymmetric x, y, z); returns the
// count. Reads the set-up panel model; safe to call from several threads.
int32_t velocity_record(int32_t isym, float x, float y, float z, int32_t m, float depth,
                        float values[6]);

// Writes the record of panel m (1-based) at (x, y, z) to the ".jou4" unit;
// a failed write is reported on the listing unit and stops the run.
void GETVEL(int32_t isym, float x, float y, float z, int32_t m, int32_t jou4_unit, float depth,
            int32_t lunit);

// Writes values (count 3 or 6) as one ".jou4" record, with GETVEL's error stop.
void write_velocity_values(const float* values, int32_t count, int32_t jou4_unit, int32_t lunit);
// The same record without the stop: the write's status.
rt::IoStatus try_write_velocity_values(const float* values, int32_t count, int32_t jou4_unit);
// GETVEL's error stop after a failed write to the ".jou4" unit.
[[noreturn]] void stop_velocity_write(int32_t lunit, int32_t jou4_unit, const rt::IoStatus& status);

}  // namespace tavik::setup
