#pragma once
// The record of what the set-up program was run with, beside its journals:
// "<FILEJOU>.jousetup", a text of "<NAME> <value>" lines (run_record.hpp).
// The journals' own records hold nothing but numbers, and journals of
// another length scale, depth or symmetry, or of another sheet file, have
// records of the same lengths; the solver compares this record with its own
// input and sheet file before it reads them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "input/run_record.hpp"
#include "runtime/io_status.hpp"

namespace tavik::input {

// "<prefix>.jousetup" (prefix trimmed), in a name of 200 characters like the
// journals' own.
std::string journal_setup_record_name(std::string_view prefix);

// The values the journals depend on, built alike by the set-up program and
// the solver: ALENGTH, SEA_DEPTH as given in metres (0 for deep water, which
// every depth <= 0 means), the form of the influence solution (the sign of
// INFINVS: factors, inverse or complete operator), the sheet file's symmetry flag (ISYM) and the
// fingerprints of the contents of the sheet file FILE_SSG and, when given,
// of the free-surface sheet file FILE_FS.
RunValues journal_setup_values(float ALENGTH, float SEA_DEPTH, int32_t INFINVS, int32_t isym,
                               std::string_view FILE_SSG, std::string_view FILE_FS);

// Writes the record as a held output of the run (renamed into place with
// the journals when the run completes).
[[nodiscard]] rt::IoStatus write_journal_setup_record(int32_t unit, std::string_view prefix,
                                                      const RunValues& values);

// The record of prefix's journals; nullopt when there is none (journals of
// an earlier build) or it cannot be read.
std::optional<RunValues> read_journal_setup_record(std::string_view prefix);

}  // namespace tavik::input
