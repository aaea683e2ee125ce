#include "solve/waves/wave_file_errors.hpp"

#include <cmath>

#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::waves {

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

void wave_stop_unreadable(int32_t unit, std::string_view routine, std::string_view what,
                          const std::string& file, const rt::IoStatus& s) {
  wave_stop_in_file(
      unit, routine,
      "Not able to read " + std::string(what) + " of the file " + file +
          (s.end_of_file() ? std::string(": the file ends early")
                           : (s.ok() ? std::string(": not a valid value") : ": " + s.message)));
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
