#pragma once
// The check groups of the solver's input entry, run after the run input (and
// the mass file) have been read: wave models and free surface, prescribed
// motions and forces, the user force library, the frequency-to-time (F2T)
// mode and the Morison options. Each group writes its lines to the listing
// (unit 6, one list-directed record per line); an error ends the run with the
// error stop after its lines, a warning or an information line lets it go on,
// often with a member reset. The resets are what the rest of the solver sees.

#include <cstdint>
#include <string>
#include <string_view>

#include "input/tavik_inp.hpp"
#include "runtime/list_directed.hpp"

namespace tavik::input {

inline constexpr int32_t listing_unit = 6;

// One record on the listing; a failed write of a message is not reported.
template <class... A>
void listing_line(const A&... args) {
  (void)rt::write_list(listing_unit, args...);
}

// Ends the run after an error whose lines are written.
[[noreturn]] void stop_after_error();

// A text member is given when, trailing blanks aside, it differs from "0".
bool given(std::string_view text);

// At least one of FILEPMOT, FILEPMOT_VREM, FILEPMOT_ROTAVO is given.
bool any_motion_file_given(const TavikInp& inp);
// At least one of FILE_FAUX, FILE_FAUX_VREM, FILE_FAUX_ROTAVO is given.
bool any_force_file_given(const TavikInp& inp);

// The member cut or padded to a file-name member's 200 characters.
std::string file_member(std::string_view text);

// Wave and free-surface checks, groups W1 to W8 in order; no member changes.
void check_wave_input(const TavikInp& inp);
// The SWD file against the wave model (group W9).
void check_swd_file(const TavikInp& inp);

// Prescribed motions and forces, groups M1 to M5 in order.
//   [in,out] inp  the motion files, the time window, ISTART; LFMOT_CORR and
//                 FILEPMOT_LF in their program-wide blocks
void check_prescribed_motions(TavikInp& inp);

// User force library (group D1): the library file and the positions that
// replace the wave-elevation or relative-motion points.
void check_force_library(TavikInp& inp);

// What the Fourier program's entry does with the library positions: the
// replacement of group D1 step 4 with its own lines.
void apply_dll_positions_fourier(TavikInp& inp);

// The constants, the time stepping and the namelist's periods against their
// physical range: ALENGTH, GRAV, DENSITY and TSTEP positive, a given TMAX
// (> 0) that holds a step, a step not far below sqrt(ALENGTH/GRAV) and at most 1e8 of
// them, each period of the NOMEGA components positive and at least two steps,
// no negative NOMEGA with a wave model. Run after every other group, on the
// time step and length that the motion files may have replaced.
void check_physical_ranges(const TavikInp& inp);

// Frequency-to-time mode (groups F1 and F2).
void check_f2t_mode(TavikInp& inp);

// Morison options (groups O1 to O3); morison_faux_lt_only is set by O2.
void check_morison_options(TavikInp& inp, int32_t& morison_faux_lt_only);

// The two rules of the load transfer of prescribed auxiliary forces that the
// load-transfer entries share with group O2 (INFO lines only; no warning or
// error): morison_faux_lt_only becomes 1 when only those forces are to be
// transferred through the Morison model.
void flag_auxiliary_force_transfer(const TavikInp& inp, int32_t& morison_faux_lt_only);

// The name with the four characters that end at its last non-blank character
// replaced by ext (".wel", ".rel"); stops the run when the name is shorter.
std::string replace_extension4(std::string_view name, std::string_view ext,
                               std::string_view member);

// The largest wave amplitude [m] a sea can hold for a component of period T
// [s]: its deep-water wave length g T^2 / (2 pi), fourteen times the
// breaking limit H/lambda = 1/7, or the reference length ALENGTH [m] when
// that is larger. An amplitude that is no number exceeds it.
float largest_wave_amplitude(float GRAV, float T, float ALENGTH);

// The bound length [m] of a run's seas and motions where no hull sets it
// (the frequency-to-time and Morison-only runs, the wave records): ALENGTH
// may be any unit length there (1 m, its preset), so lengths are bounded by
// the longer of it and the longest hull afloat, which no sea or prescribed
// motion of a real run exceeds.
inline constexpr float longest_hull_length = 500.0f;  // [m]
inline float hull_free_bound_length(float ALENGTH) {
  return ALENGTH > longest_hull_length ? ALENGTH : longest_hull_length;
}

}  // namespace tavik::input
