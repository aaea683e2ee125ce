#pragma once
// The start-up routine every program runs first (program name, message log
// or listing, named input file, banner, installation text) and its
// counterpart that closes the standard units.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavik::support {

// The program's identity as the main program hands it to PRGINI and BANNER.
struct ProgramIdentity {
  std::string_view PROGRAM;  // program name, e.g. "TAVIK_SOLVE"
  std::string_view TITLE;    // up to 255 characters
  std::string_view PROGID;   // version text (10)
  std::string_view UPDATE;   // implementation update (10)
  std::string_view NOTES;    // special notes (100)
  std::string_view RELDATE;  // release date DD-MON-YYYY
  std::string_view HEADER;   // banner option, e.g. "SHORT"
};

// Before it: UNITPR(1, 5, 6) and NAMSTR("PUT", "OUTNAME", <listing name>).
// status := -1 on return. A log or input file that cannot be opened stops
// the run with status 1.
void PRGINI(const ProgramIdentity& id, int32_t& status);
// Opens the listing (or message log); each of its lines is flushed to the
// file as it is written, so a killed run's listing holds them. First it
// takes the run's lock on the listing's stem (run_outputs.hpp), so that a
// second run of the same name stops before it moves the listing to .bak.
void OPNMLG(std::string_view program, int32_t unit);
void INPOPN(std::string_view program, int32_t unit);
void PRGEND(std::string_view program);

// The run name of a program whose listing is "<run>.LIS": the value of
// /INPUT without trailing blanks, default_name when it is absent or blank.
// A name longer than max_listed_run_name is refused on unit (the listing,
// or standard output before it is open) with the error stop: its listing
// name would not fit the named-value store, and a cut name would name
// another run.
inline constexpr size_t max_listed_run_name = 86;
std::string listed_run_name(std::string_view default_name, int32_t unit);

// GetKnownArg for a keyword whose value must fit value whole: a longer one
// is refused on unit ("ERROR: Error detected in <routine>:", "The value of
// /<name> is longer than <n> characters.") with the error stop, never cut.
void GetKnownArgWhole(std::string_view name, std::string& value, int32_t& status, int32_t unit,
                      std::string_view routine);

// The last line of a complete run in its listing.
inline constexpr std::string_view finished_success = "FINISHED: SUCCESS";
// The end of a complete run: checks that the listing (unit) has lost no
// line, commits the run's pending outputs (run_outputs.hpp), then writes
// that line (list-directed) and flushes it. Any failure is an error stop
// with its ERROR lines on standard error (and the listing when it can take
// them): the line never stands in a listing of a run that lost data.
void write_finished_success(int32_t unit, std::string_view line = finished_success);

}  // namespace tavik::support
