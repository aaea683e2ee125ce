#pragma once
// The restart file <SHIPPAR>.restar: unformatted sequential records, the
// step number first, then each history of the boundary-value problem (both
// symmetry parts of a half body), the seven motion histories and the main
// routine's three small ones, the spring constants, the pressure state and,
// when they exist, the autopilot window, the Morison added mass (one record
// per level), the spring data and the output- and off-body-point histories
// (one record per output point for its vector history). A history of L
// levels stores levels 1 to L - 1; at the end of a step the newest level
// equals the one before, so the reader restores it from that level and a
// run resumed from the file continues bit for bit. After the layout's
// records come the trailing records of the continuation state
// (continuation_state.hpp): what else the step reads.
//
// SAVE writes the file beside the previous one, syncs it and renames it into
// place when it is complete, so a crash or a full disk during a save keeps
// the last good restart state, and a run that fails after a save keeps that
// save. The sync and the rename complete on a writer thread while the run
// steps on; the next save, the end of the run and every stop of the program
// wait for them first. A failed write or sync is "ERROR: Not able to write
// into SAVE file." and status 2 (a sync's at the wait); the previous file
// stays.

#include <cstdint>
#include <optional>
#include <string>

#include "solve/bvp/bvp_state.hpp"
#include "solve/output/continuation_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// Writes the restart file of the step.
void SAVE(const input::TavikInp& inp, const RunState& run, bvp::BvpState& bvp_state,
          ContinuedStates states, int32_t step);

// Waits until the last save's restart file (and its marks file) are synced
// and in place; a failure of either ends the run with the SAVE error.
void finish_restart_save(const RunState& run);

// Reads the records after the first from the restart unit (opened by the
// input interpretation, which read the step number): the continuation state
// first, then the layout's records; completes the newest level of every
// history and closes the unit. A record that is short, long, unreadable or
// not expected (a file of another model or other options) ends the run with
// an ERROR naming the file and the record; so does a continuation state
// that is missing (a file of an earlier build) or holds an item that is
// missing or of another size, naming the item.
void READ_RESTART(const input::TavikInp& inp, RunState& run, bvp::BvpState& bvp_state,
                  ContinuedStates states);

// The fingerprint of the restart file on the restart unit, as SAVE records
// it beside the file: every record read to the end, then the unit is put
// back after the first record. nullopt when a record cannot be read.
std::optional<std::string> restart_file_fingerprint(RunState& run);

// A restart whose restart file has no record of the run that wrote it
// (<restart file>.series missing or unreadable) stops with an ERROR naming
// both files; called once the file's layout has been read.
void check_restart_record_found(const RunState& run);

}  // namespace tavik::solve
