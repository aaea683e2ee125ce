/*
 * Reports wave-input failures on the listing and ends the run, and reads the marker that opens a
 * wave-component file. The read, rewind and finite-value checks each compose a sentence and hand
 * it to wave_stop_in_file, which prints it under the routine's name before stopping. In the
 * signatures, unit is the listing and u the file being read; both are int32_t, so the compiler
 * does not catch a swap.
 */
#include "solve/waves/wave_file_errors.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {

std::string wave_file_name(std::string_view member) {
  return std::string(rt::trim_right(member));
}

void wave_line(int32_t unit, std::string_view text) {
  (void)rt::write_list(unit, text);
}

void wave_stop(int32_t unit, std::string_view text) {
  wave_line(unit, text);
  support::error_stop();
}

void wave_stop_in_file(int32_t unit, std::string_view routine, const std::string& sentence) {
  wave_line(unit, "ERROR: Error detected in " + std::string(routine) + ":");
  wave_line(unit, sentence);
  support::error_stop();
}

// An ok status here stands for a read that succeeded but gave a value the caller refuses, hence
// the separate text for it.
void wave_stop_unreadable(int32_t unit, std::string_view routine, std::string_view what,
                          const std::string& file, const rt::IoStatus& s) {
  wave_stop_in_file(
      unit, routine,
      "Not able to read " + std::string(what) + " of the file " + file +
          (s.end_of_file() ? std::string(": the file ends early")
                           : (s.ok() ? std::string(": not a valid value") : ": " + s.message)));
}

void wave_rewind(int32_t unit, int32_t u, std::string_view routine, const std::string& file) {
  if (const rt::IoStatus s = rt::rewind_unit(u); !s.ok())
    wave_stop_in_file(unit, routine, "Not able to rewind the file " + file + ": " + s.message);
}

WaveFileForm read_wave_file_form(int32_t unit, int32_t u, std::string_view routine,
                                 std::string_view what, const std::string& file) {
  WaveFileForm form;
  if (const rt::IoStatus s = rt::read_text_record(u, form.first); !s.ok())
    wave_stop_unreadable(unit, routine, what, file, s);
  form.first = rt::fixed(form.first, 256);
  // A blank record gives npos, which substr would reject by throwing; capped at the size, it gives
  // an empty lead and version 0.
  const size_t start = std::min(form.first.find_first_not_of(' '), form.first.size());
  const std::string_view lead = rt::trim_right(std::string_view(form.first).substr(start));
  if (lead.size() >= 2 && (lead[0] == 'V' || lead[0] == 'v') && lead[1] >= '2' && lead[1] <= '4') {
    form.version = lead[1] - '0';
    // "V3" gives version 3 and alone true; "V3 x" and "V35" give version 3 and alone false.
    // Without a marker alone stays true, so test version first.
    form.alone = lead.size() == 2;
  }
  return form;
}

void wave_stop_marker(int32_t unit, std::string_view message, const WaveFileForm& form) {
  (void)rt::write_list(unit, message, form.first);
  support::error_stop();
}

void wave_check_finite(int32_t unit, std::string_view routine, std::string_view what,
                       const std::string& file, std::initializer_list<double> values) {
  for (const double v : values)
    if (!std::isfinite(v))
      wave_stop_in_file(
          unit, routine,
          "A value of " + std::string(what) + " of the file " + file + " is not a finite number.");
}

}  // namespace tavik::waves
