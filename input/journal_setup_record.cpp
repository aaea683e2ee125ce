/*
 * Builds the list of values the journals depend on, writes it as one text line per value and reads
 * it back into the same kind of list. Writer and reader share the file name function and rely on
 * format_run_value and parse_run_value as a pair. Comparing two lists is left to the caller.
 */
#include "input/journal_setup_record.hpp"

#include "input/input_files.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::input {

std::string journal_setup_record_name(std::string_view prefix) {
  return std::string(
      rt::trim_right(rt::fixed(std::string(rt::trim_right(prefix)) + ".jousetup", 200)));
}

RunValues journal_setup_values(float ALENGTH, float SEA_DEPTH, int32_t INFINVS, int32_t isym,
                               std::string_view FILE_SSG, std::string_view FILE_FS) {
  RunValues v;
  add_value(v, "ALENGTH", value_text(ALENGTH));
  add_value(v, "SEA_DEPTH", value_text(SEA_DEPTH > 0.0f ? SEA_DEPTH : 0.0f));
  // The form of the influence solution in ".jou2" (factors, inverse or the
  // complete operator) goes by the sign of INFINVS alone.
  add_value(v, "INFINVS", value_text(INFINVS > 0 ? 1 : INFINVS < 0 ? -1 : 0));
  add_value(v, "ISYM", value_text(isym));
  add_value(v, "FILE_SSG", file_fingerprint(FILE_SSG).value_or("unreadable"));
  // A name of "0" or blanks stands for no free-surface sheet: the entry is then left out, not
  // written empty.
  if (!rt::equal_padded(FILE_FS, "0") && !rt::trim_right(FILE_FS).empty())
    add_value(v, "FILE_FS", file_fingerprint(FILE_FS).value_or("unreadable"));
  return v;
}

rt::IoStatus write_journal_setup_record(int32_t unit, std::string_view prefix,
                                        const RunValues& values) {
  if (rt::IoStatus st = support::open_output(unit, journal_setup_record_name(prefix)); !st.ok())
    return st;
  rt::IoStatus st;
  for (const RunValue& v : values)
    if (st.ok()) st = rt::write_text_record(unit, format_run_value(v));
  // Reached after a failed record too, so that finish_output receives the first failure; the loop
  // writes nothing more once st is not ok.
  return support::finish_output(unit, st);
}

std::optional<RunValues> read_journal_setup_record(std::string_view prefix) {
  const std::string file = journal_setup_record_name(prefix);
  if (rt::file_kind(file) != "a regular file") return std::nullopt;
  const int32_t unit = get_free_unit();
  if (!open_existing_for_reading(unit, file).ok()) return std::nullopt;
  // Reading ends at the first status that is not ok, end of file included, and lines that
  // parse_run_value refuses are left out.
  RunValues values;
  std::string line;
  while (rt::read_text_record(unit, line).ok())
    if (std::optional<RunValue> v = parse_run_value(line)) values.push_back(std::move(*v));
  (void)rt::close_unit(unit);
  return values;
}

}  // namespace tavik::input
