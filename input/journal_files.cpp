#include "input/journal_files.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::input {

namespace {

std::string journal_name(std::string_view prefix, std::string_view ext) {
  return std::string(rt::trim_right(rt::fixed(std::string(rt::trim_right(prefix)) + std::string(ext), 200)));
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
  open_spec.replace_at_commit = replace == Replace::at_commit &&
                                *st != rt::FileStatus::Old && *st != rt::FileStatus::Scratch;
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
  std::array<std::string, 10> names{
      journal_name(prefix, ".jou1"), journal_name(prefix, ".jou1a"), journal_name(prefix, ".jou2"),
      journal_name(prefix, ".jou3"), journal_name(prefix, ".jou4")};
  const std::array<std::string, 5> off = offbody_journal_names(prefix);
  std::copy(off.begin(), off.end(), names.begin() + 5);
  return names;
}

void remove_stale_offbody_files(std::string_view prefix) {
  support::remove_stale_output(offbody_points_list);
  for (const std::string& name : offbody_journal_names(prefix)) support::remove_stale_output(name);
}

void INITFIL(int32_t message_unit, int32_t unit, std::string_view file_name, int32_t restart,
             int32_t g, int32_t h, int32_t& new_file, std::string_view status) {
  const std::string name(rt::trim_right(file_name));
  new_file = 0;
  auto open_failed = [&](std::string_view st) {
    rt::write_list(message_unit, "Error detected in INITFIL");
    rt::write_list(message_unit, "lu         = ", unit);
    rt::write_list(message_unit, "filnam     = " + name);
    rt::write_list(message_unit, "filestatus = " + std::string(rt::trim_right(st)));
    support::error_stop();
  };

  if (restart == 0) {
    if (!open_with_status(unit, name, status, rt::Form::Formatted)) open_failed(status);
    new_file = 1;
    return;
  }

  if (!open_with_status(unit, name, "OLD", rt::Form::Formatted)) {
    if (!open_with_status(unit, name, "NEW", rt::Form::Formatted)) open_failed("NEW");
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
