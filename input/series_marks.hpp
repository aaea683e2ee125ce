#pragma once
// Where the run's time series stood at its restart saves.
//
// Every time series that INITFIL opens is registered here. At each restart
// save the solver flushes them all and writes, beside the restart file, the
// byte length each had reached ("<restart file>.series"),
// so that the series on the disk always reach the saved step. A restarted
// run reads the marks of its restart step and INITFIL cuts each continued
// series exactly there, whatever its layout (several lines per step, a
// series written every step or only inside a window): the restarted run
// then writes the same records as a run straight through.
//
// The file keeps the marks of the last two saves, written before the
// restart file: a run stopped between the two renames still finds the
// marks of the step its restart file holds. Each save also records what its
// restart state was written for (the run's values: time step, modes, waves,
// and the fingerprint of the restart file itself), so that a restart of
// another run, another time step or another restart file is refused before
// anything is cut.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "input/run_record.hpp"
#include "runtime/io_status.hpp"

namespace tavik::input {

struct SeriesMark {
  std::string name;   // the series' file name, as opened
  int64_t bytes = 0;  // its length at the save [bytes]
};
struct SeriesMarkBlock {
  int32_t step = -1;  // the time step of the save
  std::vector<SeriesMark> marks;
  // What the save was written for (nullopt in a record of an earlier build).
  std::optional<RunValues> values = std::nullopt;
};
// The name under which a save records its restart file's fingerprint.
inline constexpr const char* restart_file_value = "RESTART_FILE";

struct SeriesMarksState {
  // The series opened by INITFIL in this run: unit and name.
  std::vector<std::pair<int32_t, std::string>> open;
  // Every name INITFIL opened in this run (a previous file of the name is
  // moved to ".bak" only the first time).
  std::set<std::string> opened_names;
  // A restarted run of the solver: INITFIL continues a series only at its
  // mark of `restart` (nullopt when the marks file holds none for the step).
  bool in_force = false;
  std::string file;                         // the marks file
  int32_t restart_step = 0;                 // the restart file's step
  std::optional<SeriesMarkBlock> restart;   // the marks of that step
  std::optional<SeriesMarkBlock> previous;  // the marks of the last save written
  // What this run's restart saves are written for (set by the solver's
  // input interpretation); each save records them.
  RunValues run_values;
};
inline SeriesMarksState series_marks;

// "<restart file>.series".
std::string series_marks_name(std::string_view restart_name);

// INITFIL's record of a series it opened.
void register_series(int32_t unit, const std::string& name);

// A restarted run: reads the marks of step from the file beside
// restart_name; the marks are in force from now on, also when the file
// holds none for the step (a series that would then be continued is
// refused by INITFIL).
void load_series_marks(std::string_view restart_name, int32_t step);

// A fresh run: the marks of an earlier run no longer describe the series
// (they move to ".bak" as this run starts them), so the file is removed.
void forget_series_marks(std::string_view restart_name);

// The blocks of the marks file beside restart_name; nullopt when there is
// no such file or it cannot be read, no block when its text is not a marks
// file.
std::optional<std::vector<SeriesMarkBlock>> read_series_marks(std::string_view restart_name);

// The restart save of step: flushes every open series and writes the marks
// file, with the run's values and the fingerprint of the restart file the
// save writes next, through the run's held outputs; its sync and rename are
// handed to the runtime's writer thread, ahead of the restart file's
// (rt::finish_background_commits waits for both). A failure of the writes
// is returned with the file it concerns in its message.
[[nodiscard]] rt::IoStatus save_series_marks(std::string_view restart_name, int32_t step,
                                             std::string_view restart_fingerprint);

// The text of the marks file and its reading (for tests and the reader).
std::string format_series_marks(const std::vector<SeriesMarkBlock>& blocks);
std::vector<SeriesMarkBlock> parse_series_marks(std::string_view text);

}  // namespace tavik::input
