#pragma once
// The stops of the wave-input readers: every one writes its lines to the
// listing unit and ends the run with the error status. Whether a file member
// is given is input::given.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/io_status.hpp"

namespace tavik::waves {

// The file name of a file member: its trailing blanks cut.
std::string wave_file_name(std::string_view member);

void wave_line(int32_t unit, std::string_view text);
[[noreturn]] void wave_stop(int32_t unit, std::string_view text);
// "ERROR: Error detected in <routine>:" and the sentence.
[[noreturn]] void wave_stop_in_file(int32_t unit, std::string_view routine,
                                    const std::string& sentence);
// "Not able to read <what> of the file <file>" and the runtime's reason.
[[noreturn]] void wave_stop_unreadable(int32_t unit, std::string_view routine,
                                       std::string_view what, const std::string& file,
                                       const rt::IoStatus& s);
// Rewinds unit u; a failure stops with "Not able to rewind the file <file>".
void wave_rewind(int32_t unit, int32_t u, std::string_view routine, const std::string& file);
// Stops when one of the values read as <what> is not a finite number.
void wave_check_finite(int32_t unit, std::string_view routine, std::string_view what,
                       const std::string& file, std::initializer_list<double> values);

// The form of a wave-component file by the marker that opens its first
// record: "V2", "V3" or "V4" in either case, alone on the record.
struct WaveFileForm {
  int32_t version = 0;  // 2, 3 or 4 after a marker, else 0
  bool alone = true;    // nothing follows the marker on the record
  std::string first;    // the first record, padded to 256 characters
};
// Reads the first record of unit u; a failure stops naming <what> of the file.
WaveFileForm read_wave_file_form(int32_t unit, int32_t u, std::string_view routine,
                                 std::string_view what, const std::string& file);
// The refusal of a marker that is not alone on its record: the message and
// the record on one line.
[[noreturn]] void wave_stop_marker(int32_t unit, std::string_view message,
                                   const WaveFileForm& form);

}  // namespace tavik::waves
