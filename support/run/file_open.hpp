#pragma once
// Opening the support library's files on unit numbers by a mode word
// ("OLD", "READ", "APPEND", "NEW", "PRINT", "SCRATCH", "UNKNOWN") and a form
// word ("FORMATTED", "UNFORMATTED", "IEEE-UNFORMATTED", optionally "=<recl>").
// New and print files first move an old file of the same name to ".bak".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/io_status.hpp"

namespace tavik::support {

struct FileOpenState {
  std::optional<std::string> scratch_name;  // TMPNAM's name, fixed at its first call
};
inline FileOpenState file_open_state;

// The status code a failed open or transfer reports to the callers of this
// library: the runtime's outcome mapped onto the codes IOSTXT knows
// (29 FILE NOT FOUND, 34 UNIT ALREADY OPEN, ...); 0 on success.
int32_t io_status_code(const rt::IoStatus& status);

// Opens unit on PREFIX + NAME + EXT; ierr 0 on success, else the status
// code of the failed open. A mode that is none of the seven words opens
// nothing and leaves ierr as it came. A form word whose record length
// (after "=") cannot be read opens nothing: ierr 64, INPUT CONVERSION ERROR. A failed ".bak" rename
// stops the run with status 1.
void OPNFIL(int32_t unit, std::string_view prefix, std::string_view name, std::string_view ext,
            std::string_view mode, std::string_view form, int32_t& ierr);
// OPNFIL with the mode cut to 10 characters; a blank mode is "OLD".
void OPNOLD(int32_t unit, std::string_view prefix, std::string_view name, std::string_view ext,
            std::string_view mode, std::string_view form, int32_t& ierr);
// OPNFIL with mode "OLD" taken as "READ".
void OPNRDF(int32_t unit, std::string_view prefix, std::string_view name, std::string_view ext,
            std::string_view mode, std::string_view form, int32_t& ierr);
// OPNFIL with form "FORMATTED" and mode "NEW" taken as "PRINT".
void OPNFMT(int32_t unit, std::string_view prefix, std::string_view name, std::string_view ext,
            std::string_view mode, int32_t& ierr);

// Why an input of this name cannot be opened for reading, as the end of a
// sentence that starts with the name: "does not exist", "is a directory,
// not a regular file", "is a FIFO (named pipe), not a regular file", or
// "cannot be opened for reading" for a regular file the system refuses.
std::string input_file_problem(std::string_view name);

// Why an output of this name cannot be created, in the same form: "is a
// directory, not a file", "lies in the folder <dir>, which does not exist",
// "lies under <path>, which is not a folder", "exists already" (only when
// exists_refused: status NEW), "cannot be written: permission denied in the
// folder <dir>"; otherwise fallback (the system's reason).
std::string output_file_problem(std::string_view name, bool exists_refused,
                                std::string_view fallback);

// prefix, name and extension joined, each trimmed, cut to length characters
// and blank-padded to it.
std::string MAKFNM(std::string_view prefix, std::string_view name, std::string_view ext,
                   size_t length = 255);

// Renames old_name to new_name, replacing a file of that name.
// ist 0 done, -1 failed, 1 no old file, -2 a name longer than 255 characters.
void RENFIL(std::string_view old_name, std::string_view new_name, int32_t& ist);

void CLSUNI(int32_t unit, int32_t& ist);
void CLSUNT(int32_t unit, int32_t& ist);
void DUMRTN(std::string_view, std::string_view, std::string_view, std::string_view);

// Status text of an input/output status code, in the length text has on
// entry (72 characters when it is empty).
void IOSTXT(int32_t ios, std::string& text);

// The process's scratch-file prefix (80 characters): the scratch directory
// of TMPDIR, the user name and the process number, made unguessable by a
// random suffix under which a file is created exclusively (mode 0600) at the
// first call; the file is removed when the process ends normally. A name
// that cannot be claimed (no room for the suffix, the file cannot be
// created) is reported and stops the run with status 1: no name is handed
// out that another user could take first.
std::string TMPNAM();

}  // namespace tavik::support
