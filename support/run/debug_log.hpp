#pragma once
// The solver's trace file debug.log on unit 123: free-format trace records
// ("Enter PRELIM...") and array traces (a label in 20 characters, then the
// values in 14-character fields with 7 decimals, at most 100 to a record).
// A record that cannot be written ends the run with
// "ERROR: Not able to write into debug.log." on the listing.

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::support {

inline constexpr int32_t debug_log_unit = 123;

// The stop after a failed write to debug.log.
[[noreturn]] void debug_log_write_failure();

// One free-format record of the items on debug.log.
template <class... A>
void debug_trace(const A&... items) {
  if (!rt::write_list(debug_log_unit, items...).ok()) debug_log_write_failure();
}

// The label left-justified in 20 characters, then the values (F14.7), at most
// 100 to a record.
void debug_array_trace(std::string_view label, std::span<const float> values);

}  // namespace tavik::support
