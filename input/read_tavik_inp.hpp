#pragma once
// The one reader of the run input, the namelist group TAVIK_INP.

#include <cstdint>

#include "input/tavik_inp.hpp"

namespace tavik::input {

// Presets every member, reads the group from input_unit, checks counts and
// options, derives members from others and writes the whole group to the echo
// file (the log file's name followed by "2").
//   [in]     input_unit  the run's input file, open for reading; closed after a good read
//   [in]     log_unit    the caller's namelist log, open for writing
//   [in,out] inp         the caller's members; the program-wide ones are set in place
// A missing file, a malformed group (reported with its line number and text on
// the log unit and the listing) and every failed check end the run through
// error_stop() after their ERROR lines on the listing.
void read_tavik_inp(int32_t input_unit, int32_t log_unit, TavikInp& inp);

// Load-cut defaults: shear heights at the cut points unless SHEARCENTER, and
// default boxes for a group whose boxes were all left unset.
void apply_load_cut_defaults(TavikInp& inp);

}  // namespace tavik::input
