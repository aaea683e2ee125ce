#pragma once
// The journal files of the set-up program and the solver, opened as sets,
// and the opening of a text result file that a restarted run continues.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavik::input {

// The body and free-surface journals <prefix>.jou1, .jou1a, .jou2 and, when
// count_flag >= 1, .jou3 and .jou4 on the five units, unformatted. Status
// "OLD" or "old" opens existing files for reading (a missing one stops the
// run); any other status opens them for writing with it, and error := -1 at
// the first failure (the later files are not opened), after the lines
// "ERROR: Could not open jou-file <name>" and the system's reason on the
// message unit.
void open_journal_files(int32_t message_unit, int32_t lu1, int32_t lu1a, int32_t lu2, int32_t lu3,
                        int32_t lu4, std::string_view prefix, int32_t count_flag,
                        std::string_view status, int32_t& error);

// The off-body journals .jou1off, .jou1aoff, .jou2off, .jou3off, .jouxoff;
// present := 1 when "xoffbody.lis" or the .jouxoff file exists (and all five
// were opened), else 0. A failed open reports as above, with "ERROR: Could
// not open offbody point jou-file <name>".
void open_journal_files_off(int32_t message_unit, int32_t lu1, int32_t lu1a, int32_t lu2,
                            int32_t lu3, int32_t lux, std::string_view prefix,
                            std::string_view status, int32_t& error, int32_t& present);

// Every journal name of prefix: the five body and free-surface journals,
// then the five off-body journals, in the order of the openers above.
std::array<std::string, 10> journal_file_names(std::string_view prefix);

// The list of off-body points the solver reads whenever it exists.
inline constexpr const char* offbody_points_list = "xoffbody.lis";

// A run that writes no off-body data removes those of an earlier run (the
// list and the five off-body journals of prefix) when it completes, so that
// the solver never reads them as this run's.
void remove_stale_offbody_files(std::string_view prefix);

// Opens a time-series text file of h header lines and groups of g lines.
// A new run (restart 0) creates it with status, after moving a previous
// file of the name to "<name>.bak" (the first time the run opens the name),
// so that the previous series stays whole until the new run completes. A
// restarted run keeps the header and every complete group and positions the
// unit after them (h < 0: the whole file, positioned at its end); while the
// marks of a restart step are in force (series_marks.hpp) it keeps exactly
// what the file held at that step, or refuses the file (it ends before the
// step, it is not a series of that run, no marks exist), having cut
// nothing. new_file := 1 when it was created. A failed open, or a file this
// run writes already on another unit, stops the run with the cause.
void INITFIL(int32_t message_unit, int32_t unit, std::string_view file_name, int32_t restart,
             int32_t g, int32_t h, int32_t& new_file, std::string_view status);

}  // namespace tavik::input
