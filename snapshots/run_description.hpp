#pragma once
// How the solver run was set up, as the snapshot program needs it: the run's
// namelist input, the header of its sheet file and the ship parameters of its
// par-file, read into snapshot_run_data.

#include <cstdint>

namespace tavik::snapshots {

// Runs the three readers in turn and stops at the first that fails.
//   [out] code  0, or -10 (run input), -20 (sheet file), -30 (par-file),
//               -99 (allocation)
void read_run_description(int32_t& code);

// The run's input file (its name in snapshot_run_data.run_input_file), with
// the point table: the rudders, then (0, +B/2, 0) and (0, -B/2, 0); B is set
// by read_ship_parameters.  code 0, 10 (cannot be opened) or 99.
void read_run_input(int32_t& code);
// The header of FILE_SSG in its newer ("Version 2.0") or older layout.
// code 0 or 20.
void read_ssg_header(int32_t& code);
// The eleven ship parameters and the beam from columns 47-58 of the lines
// counted from nsheets. code 0, 30 (cannot be opened or read) or 99.
void read_ship_parameters(int32_t nsheets, int32_t& code);

}  // namespace tavik::snapshots
