#pragma once
// The result files of a run, and what makes them survive a failed run.
//
//   open_output        opens a result file (sheet file, panel model, journal,
//                      time series, restart file) for writing. While the run
//                      holds its outputs (the program entry starts every run
//                      so) the file is written as a temporary sibling and the
//                      previous file of the name stays as it was; the run
//                      itself reads the new contents under the name.
//   close_output       the one checked close of an output: a failed write,
//                      flush or close is reported (file and system reason)
//                      and the run stops with the error status.
//   drop_output        an output the run gives up (it failed a check): the
//                      previous file stays.
//   remove_stale_output a file of an earlier run that this run replaces by
//                      nothing (the off-body journals of a run without
//                      off-body points): removed when the run completes.
//   lock_output_stem   an advisory lock (flock) on "<stem>.lock" for the
//                      whole run: a second run writing the same outputs stops
//                      at once instead of mixing its records into them.
//   commit_run_outputs the end of a complete run (write_finished_success
//                      calls it before "FINISHED: SUCCESS"): every pending
//                      output is closed and synced, then all are renamed into
//                      place; a failure is an error stop and nothing replaces
//                      the previous files.
// An error stop (exit_program with a status other than 0, an exception)
// removes the temporaries in the program entry, so a failed run leaves the
// previous outputs byte for byte and no file a later program reads as good.
//
// Every failure is reported as "ERROR: Error detected in <routine>:" and the
// runtime's reason ("close_unit: unit 20: file 'x.ssg': write: No space left
// on device"), in the listing when it can still be written and on standard
// error always.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/io_status.hpp"
#include "runtime/units.hpp"

namespace tavik::support {

// Opens name for writing (status REPLACE, replace_at_commit) with the form,
// access and record length given. keep_backup: the previous file of the name
// becomes "<name>.bak" when the new one replaces it.
[[nodiscard]] rt::IoStatus open_output(int32_t unit, std::string_view name,
                                       rt::Form form = rt::Form::Formatted,
                                       rt::Access access = rt::Access::Sequential, int64_t recl = 0,
                                       bool keep_backup = false);

// Closes the output, checked: on failure reports it (routine names the
// writer) on listing_unit and standard error, then the error stop.
void close_output(int32_t unit, int32_t listing_unit, std::string_view routine);

// The same check for a caller that stops its own way: false after reporting.
[[nodiscard]] bool close_output_reported(int32_t unit, int32_t listing_unit,
                                         std::string_view routine);

// Closes and deletes the output's new contents; the previous file stays.
void drop_output(int32_t unit);

// The end of one output by its writer, who reports a failure: written
// whole (written ok), the file gets the checked close; otherwise, or when
// the close fails, it is dropped. Returns the first failure of the two
// (ok only for a file closed whole).
[[nodiscard]] rt::IoStatus finish_output(int32_t unit, const rt::IoStatus& written);

// Removed when the run completes (at once when outputs are not held).
void remove_stale_output(std::string_view name);

// Writes the failure lines of an output on listing_unit (when it can still
// take them) and on standard error: "ERROR: Error detected in <routine>:",
// then "<what>: <the status's message>" (the message alone without what).
void report_output_failure(int32_t listing_unit, std::string_view routine,
                           const rt::IoStatus& status, std::string_view what = {});
[[noreturn]] void stop_output_failure(int32_t listing_unit, std::string_view routine,
                                      const rt::IoStatus& status, std::string_view what = {});

// The stop of a routine whose write to a result unit failed, in the
// routine's own words: "<routine>", "ERROR: Not able to write data to unit:
// <unit>", then the runtime's reason naming the file; on listing_unit and
// standard error.
[[noreturn]] void stop_write_failure(int32_t listing_unit, std::string_view routine, int32_t unit,
                                     const rt::IoStatus& status);

// The stop of a writer whose write or close of the result file on unit
// failed: its own line (e.g. "ERROR: Not able to write into SAVE file."),
// then the failure report "ERROR: Error detected in <routine>:" and
// "<file>: <the status's message>"; on listing_unit and standard error.
[[noreturn]] void stop_result_failure(int32_t listing_unit, std::string_view line,
                                      std::string_view routine, int32_t unit,
                                      const rt::IoStatus& status);
// The same for a file known by its name (one closed already); an empty
// name leaves the reason to name the file.
[[noreturn]] void stop_result_failure(int32_t listing_unit, std::string_view line,
                                      std::string_view routine, std::string_view file,
                                      const rt::IoStatus& status);

// Takes the run's lock on "<stem>.lock" (created when missing). When another
// run holds it: "ERROR: Another run is writing the outputs <stem>.* (lock
// file <stem>.lock); ..." on listing_unit and standard error, error stop.
// A stem locked already by this run is not locked again. Where the lock
// file cannot be made (no such folder, no write permission) nothing is
// locked: the outputs' own opens report the folder.
void lock_output_stem(int32_t listing_unit, std::string_view stem);
// The name a run gives a file of a fixed name in the working folder
// (debug.log, time.info): the fixed name itself when the run takes its lock
// ("<fixed name>.lock"), else, another run beside it holding that, the
// run's own "<run name>.<fixed name>", under the run's lock on its own name
// (taken here when not yet held: a second run of that name stops as
// lock_output_stem stops it). Released with the run's other locks.
[[nodiscard]] std::string claim_fixed_name(int32_t listing_unit, std::string_view fixed_name,
                                           std::string_view run_name);
// Releases every lock of the run and removes the lock files (the program
// entry does this at the end of every run).
void release_output_locks();

// A file of the run and the member or keyword that names it.
struct RunFile {
  std::string member;  // "SHIPPAR", "FILEMOT", "/INPUT" (the run input), ...
  std::string name;    // the file name (trailing blanks ignored)
};

// True when the two names are one file: the same device and inode when both
// exist (a hard link or a symbolic link is the file it leads to), else the
// same absolute path once "." and ".." are resolved.
[[nodiscard]] bool same_file(std::string_view a, std::string_view b);

// The check of a run before it writes a result: when an output is the same
// file as one of the run's inputs, "ERROR: Error detected in <routine>:"
// and "The output <member> (<name>) is the same file as the input <member>
// (<name>) of this run: give the output another name." on listing_unit and
// standard error,
// then the error stop. Entries with a blank name are left out.
void refuse_outputs_on_inputs(int32_t listing_unit, std::string_view routine,
                              const std::vector<RunFile>& inputs,
                              const std::vector<RunFile>& outputs);

// The claim of a run kind on its results before it writes the first one:
// refuse_outputs_on_inputs, then lock_output_stem on the stem of every output
// (a stem the run holds already, its listing's, is not locked again).
void claim_run_files(int32_t listing_unit, std::string_view routine,
                     const std::vector<RunFile>& inputs, const std::vector<RunFile>& outputs);

// The stem that lock_output_stem takes for an output file: its name without
// the last extension ("runs/case.mot" -> "runs/case").
[[nodiscard]] std::string output_stem(std::string_view name);

// Commits the pending outputs; on failure reports it and error-stops.
void commit_run_outputs(int32_t listing_unit);

// The test seam of a full disk for whole-program tests: the program entry
// reads TAVIK_TEST_DISK_FULL ("<bytes>" or "<bytes>:<file name suffix>")
// and makes writes fail with ENOSPC after that many bytes (see
// rt::inject_write_failure). Unset: no injection.
inline constexpr const char* disk_full_variable = "TAVIK_TEST_DISK_FULL";
void inject_disk_full_from_environment();

}  // namespace tavik::support
