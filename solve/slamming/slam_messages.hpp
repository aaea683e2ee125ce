#pragma once
// Error stops of the slamming model.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace tavik::solve::slamming {

// Writes the lines (list-directed) on the trace file debug.log when it is
// open, else on the listing, and ends the run with the error status: an
// allocation failure is never silent, whether or not the run traces.
[[noreturn]] void debug_log_error_stop(std::initializer_list<std::string> lines);

// Writes the lines (list-directed) on the message unit and ends the run with
// the error status.
[[noreturn]] void error_stop_on(int32_t msg_unit, std::initializer_list<std::string> lines);

}  // namespace tavik::solve::slamming
