#pragma once
// The message lines of the results layer: every line goes to the print unit
// IW of the data handling system.

#include <cstdint>
#include <string_view>

namespace tavik::support {

// One line on the print unit.
void layer_line(std::string_view line);
// " *** ERROR RETURN FROM <routine>, ERROR FLAG =" and the flag (I6).
void layer_error_return(std::string_view routine, int32_t flag);

}  // namespace tavik::support
