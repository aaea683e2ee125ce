#pragma once
// The restart file <SHIPPAR>.restar: unformatted sequential records, the
// step number first, then the histories of the boundary-value problem, the
// motion histories and the main routine's small histories, the pressure
// state and, when they exist, the Morison added mass and the output- and
// off-body-point histories. Every array is stored whole, all its levels, so
// that a run resumed from the file continues bit for bit.
//
// SAVE writes the file as an output of the run: the restart file of an
// earlier run stays as it was until this run completes, so a failed run never
// destroys the last good restart state. A failed write is "ERROR: Not able to
// write into SAVE file." and status 2.

#include <cstdint>

#include "solve/run_state.hpp"

namespace tavik::solve {

// Writes the restart file of the step.
void SAVE(const input::TavikInp& inp, RunState& run, int32_t step);

// Reads the records after the first from the restart unit (opened by
// INSLV_NEW, which read the step number) and closes it. A record that is
// short, long or unreadable ends the run with an ERROR naming the file and
// the record.
void READ_RESTART(const input::TavikInp& inp, RunState& run);

}  // namespace tavik::solve
