#pragma once
// The stops of the wave-input readers: every one writes its lines to the
// listing unit and ends the run with the error status.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "runtime/io_status.hpp"

namespace tavik::waves {

void wave_line(int32_t unit, std::string_view text);
[[noreturn]] void wave_stop(int32_t unit, std::string_view text);
// "ERROR: Error detected in <routine>:" and the sentence.
[[noreturn]] void wave_stop_in_file(int32_t unit, std::string_view routine,
                                    const std::string& sentence);
// "Not able to read <what> of the file <file>" and the runtime's reason.
[[noreturn]] void wave_stop_unreadable(int32_t unit, std::string_view routine,
                                       std::string_view what, const std::string& file,
                                       const rt::IoStatus& s);
// Stops when one of the values read as <what> is not a finite number.
void wave_check_finite(int32_t unit, std::string_view routine, std::string_view what,
                       const std::string& file, std::initializer_list<double> values);

}  // namespace tavik::waves
