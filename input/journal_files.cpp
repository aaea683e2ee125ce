#include "input/journal_files.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "input/input_files.hpp"
#include "input/series_marks.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::input {

namespace {

std::string journal_name(std::string_view prefix, std::string_view ext) {
  return std::string(
      rt::trim_right(rt::fixed(std::string(rt::trim_right(prefix)) + std::string(ext), 200)));
}

bool is_old(std::string_view status) {
  const std::string_view s = rt::trim_right(status);
  return s == "OLD" || s == "old";
}

// A journal opened for writing (a status other than OLD) is a result of the
// run: it replaces the file of its name only when the run completes. A time
// series (INITFIL) grows in place, so that a long run that stops keeps the
// steps it has written.
enum class Replace { at_commit, in_place };
rt::IoStatus open_status(int32_t unit, const std::string& name, std::string_view status,
                         rt::Form form, Replace replace = Replace::in_place) {
  const std::optional<rt::FileStatus> st = rt::parse_file_status(status);
  if (!st)
    return rt::IoStatus::error(rt::IOERR_BAD_SPEC,
                               "unknown file status '" + std::string(rt::trim(status)) + "'");
  rt::OpenSpec open_spec;
  open_spec.file = name;
  open_spec.status = *st;
  open_spec.form = form;
  open_spec.replace_at_commit =
      replace == Replace::at_commit && *st != rt::FileStatus::Old && *st != rt::FileStatus::Scratch;
  return rt::open_unit(unit, open_spec);
}

bool open_with_status(int32_t unit, const std::string& name, std::string_view status,
                      rt::Form form) {
  return open_status(unit, name, status, form).ok();
}

// Opens the files in order: existing ones for reading with "OLD", else with
// the status given, stopping at the first failure (error -1) with the
// failure line (what_failed, the file) and the system's reason on the
// message unit.
template <size_t N>
void open_set(int32_t message_unit, const std::array<int32_t, N>& units,
              const std::array<std::string, N>& names, size_t count, std::string_view status,
              std::string_view what_failed, int32_t& error) {
  for (size_t i = 0; i < count; ++i) {
    if (is_old(status)) {
      OPEN_INPUT_FILES(message_unit, units[i], names[i], "unformatted");
      continue;
    }
    const rt::IoStatus st =
        open_status(units[i], names[i], status, rt::Form::Unformatted, Replace::at_commit);
    if (!st.ok()) {
      rt::write_list(message_unit, std::string(what_failed) + " " + names[i]);
      rt::write_list(message_unit, st.message);
      error = -1;
      return;
    }
  }
}

}  // namespace

void open_journal_files(int32_t message_unit, int32_t lu1, int32_t lu1a, int32_t lu2, int32_t lu3,
                        int32_t lu4, std::string_view prefix, int32_t count_flag,
                        std::string_view status, int32_t& error) {
  error = 0;
  const std::array<int32_t, 5> units{lu1, lu1a, lu2, lu3, lu4};
  const std::array<std::string, 5> names{
      journal_name(prefix, ".jou1"), journal_name(prefix, ".jou1a"), journal_name(prefix, ".jou2"),
      journal_name(prefix, ".jou3"), journal_name(prefix, ".jou4")};
  open_set(message_unit, units, names, count_flag >= 1 ? 5 : 3, status,
           "ERROR: Could not open jou-file", error);
}

namespace {
std::array<std::string, 5> offbody_journal_names(std::string_view prefix) {
  return {journal_name(prefix, ".jou1off"), journal_name(prefix, ".jou1aoff"),
          journal_name(prefix, ".jou2off"), journal_name(prefix, ".jou3off"),
          journal_name(prefix, ".jouxoff")};
}
}  // namespace

void open_journal_files_off(int32_t message_unit, int32_t lu1, int32_t lu1a, int32_t lu2,
                            int32_t lu3, int32_t lux, std::string_view prefix,
                            std::string_view status, int32_t& error, int32_t& present) {
  error = 0;
  present = 0;
  const std::array<int32_t, 5> units{lu1, lu1a, lu2, lu3, lux};
  const std::array<std::string, 5> names = offbody_journal_names(prefix);
  if (!rt::file_exists(offbody_points_list) && !rt::file_exists(names[4])) return;
  present = 1;
  open_set(message_unit, units, names, 5, status, "ERROR: Could not open offbody point jou-file",
           error);
}

std::array<std::string, 10> journal_file_names(std::string_view prefix) {
  std::array<std::string, 10> names{journal_name(prefix, ".jou1"), journal_name(prefix, ".jou1a"),
                                    journal_name(prefix, ".jou2"), journal_name(prefix, ".jou3"),
                                    journal_name(prefix, ".jou4")};
  const std::array<std::string, 5> off = offbody_journal_names(prefix);
  std::copy(off.begin(), off.end(), names.begin() + 5);
  return names;
}

void remove_stale_offbody_files(std::string_view prefix) {
  support::remove_stale_output(offbody_points_list);
  for (const std::string& name : offbody_journal_names(prefix)) support::remove_stale_output(name);
}

namespace {

// The stop of INITFIL: the ERROR line and the cause on the message unit and
// standard error, then the unit, the name and the status it was opened with.
[[noreturn]] void series_stop(int32_t message_unit, int32_t unit, const std::string& name,
                              std::string_view status, const std::string& cause) {
  support::report_output_failure(message_unit, "INITFIL", rt::IoStatus::error(rt::IOERR_OS, cause));
  (void)rt::write_list(message_unit, "lu         = ", unit);
  (void)rt::write_list(message_unit, "filnam     = " + name);
  (void)rt::write_list(message_unit, "filestatus = " + std::string(rt::trim_right(status)));
  support::error_stop();
}

// A series this run writes already on another unit (FILEFRC = FILEMOT):
// two writers would mix their records in one file.
void refuse_second_writer(int32_t message_unit, int32_t unit, const std::string& name,
                          std::string_view status) {
  const rt::FileInfo f = rt::inquire_file(name);
  if (f.opened && f.unit != unit)
    series_stop(message_unit, unit, name, status,
                "The file " + name + " is written by this run already (unit " +
                    std::to_string(f.unit) +
                    "): two time series cannot share one file; give each its own name.");
}

// The previous series of a fresh run's file moves to "<name>.bak" (as the
// listing does), so that it stays whole until the new run completes. Only
// the first open of a name in the run moves it, and only a regular file.
void keep_previous_series(int32_t message_unit, int32_t unit, const std::string& name,
                          std::string_view status) {
  const std::optional<rt::FileStatus> st = rt::parse_file_status(status);
  if (!st || *st == rt::FileStatus::Old || *st == rt::FileStatus::Scratch) return;
  if (series_marks.opened_names.contains(name) || rt::file_kind(name) != "a regular file") return;
  int32_t ist = 0;
  support::RENFIL(name, name + ".bak", ist);
  if (ist != 0 && ist != 1)
    series_stop(message_unit, unit, name, status,
                "The previous file " + name + " cannot be moved to " + name +
                    ".bak, where it would stay until this run completes.");
}

// Why the open failed, in words: the folder, a directory as name, an
// existing file for status NEW, the permissions, else the system's reason.
std::string open_problem(const std::string& name, std::string_view status, const rt::IoStatus& st) {
  const std::optional<rt::FileStatus> s = rt::parse_file_status(status);
  std::string why = support::output_file_problem(name, s && *s == rt::FileStatus::New, st.message);
  if (why == "exists already") why += ": FILESTATUS = 'replace' replaces it";
  if (s && *s == rt::FileStatus::Old && !rt::file_exists(name))
    why = "does not exist (FILESTATUS = 'old')";
  return "Not able to open the time series " + name + ": it " + why + ".";
}

// A restarted solver run continues a series exactly at its mark of the
// restart step, or refuses it, having cut nothing (the unit is closed
// before anything is written).
void continue_at_mark(int32_t message_unit, int32_t unit, const std::string& name) {
  const SeriesMarksState& s = series_marks;
  auto refuse = [&](const std::string& why) {
    (void)rt::close_unit(unit);
    series_stop(message_unit, unit, name, "OLD", why);
  };
  const std::string step = std::to_string(s.restart_step);
  if (!s.restart)
    refuse("The time series " + name + " cannot be continued at the restart step " + step + ": " +
           s.file +
           " holds no record of where the series stood at that step (the file is missing, or was "
           "not written "
           "with the restart file). Start afresh (ISTART = 0).");
  const auto mark = std::find_if(s.restart->marks.begin(), s.restart->marks.end(),
                                 [&](const SeriesMark& m) { return m.name == name; });
  if (mark == s.restart->marks.end())
    refuse("The time series " + name + " was not written by the run that saved restart step " +
           step +
           "; continuing it would join another run's records. Remove it or give another name.");
  std::string record;
  int64_t at = 0;
  while (at < mark->bytes && rt::read_text_record(unit, record).ok()) at = rt::unit_position(unit);
  if (at < mark->bytes)
    refuse("The time series " + name + " ends before the restart step " + step + ": it holds " +
           std::to_string(at) + " bytes, the restart file's step needs " +
           std::to_string(mark->bytes) + ". Nothing was cut.");
  if (at != mark->bytes)
    refuse("The time series " + name + " was changed since restart step " + step +
           " was saved (no record ends at its mark). Nothing was cut.");
}

}  // namespace

void INITFIL(int32_t message_unit, int32_t unit, std::string_view file_name, int32_t restart,
             int32_t g, int32_t h, int32_t& new_file, std::string_view status) {
  const std::string name(rt::trim_right(file_name));
  new_file = 0;
  refuse_second_writer(message_unit, unit, name, restart == 0 ? status : "OLD");

  if (restart == 0) {
    keep_previous_series(message_unit, unit, name, status);
    const rt::IoStatus st = open_status(unit, name, status, rt::Form::Formatted);
    if (!st.ok()) series_stop(message_unit, unit, name, status, open_problem(name, status, st));
    register_series(unit, name);
    new_file = 1;
    return;
  }

  if (!rt::file_exists(name) || !open_with_status(unit, name, "OLD", rt::Form::Formatted)) {
    const rt::IoStatus st = open_status(unit, name, "NEW", rt::Form::Formatted);
    if (!st.ok()) series_stop(message_unit, unit, name, "NEW", open_problem(name, "NEW", st));
    register_series(unit, name);
    new_file = 1;
    const std::string rule = "##############################################";
    rt::write_list(message_unit, rule);
    rt::write_list(message_unit, "## Warning: ");
    rt::write_list(message_unit, "## --------");
    rt::write_list(message_unit, "## The file ");
    rt::write_text_record(message_unit, name);
    rt::write_list(message_unit, "## did not exist -  A new file is opened");
    rt::write_list(message_unit, "## The file will only contain data for that");
    rt::write_list(message_unit, "## part of the time record which follows after");
    rt::write_list(message_unit, "## the restart");
    rt::write_list(message_unit, rule);
    return;
  }
  register_series(unit, name);
  if (series_marks.in_force) {
    continue_at_mark(message_unit, unit, name);
    return;
  }

  // Keep the header and every complete group; the next line written ends
  // the file there, so a partly written group is replaced.
  int64_t lines = 0;
  std::string record;
  while (rt::read_text_record(unit, record).ok()) ++lines;
  int64_t keep = lines;
  if (h >= 0) {
    int64_t d = lines - h;
    if (d > 0 && g > 0) d = (d / g) * g;
    keep = h + d;
  }
  rt::rewind_unit(unit);
  for (int64_t i = 0; i < keep; ++i)
    if (!rt::read_text_record(unit, record).ok()) break;
}

}  // namespace tavik::input
