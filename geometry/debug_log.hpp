#pragma once
// The solver's trace file debug.log on its fixed unit 123. A line that cannot
// be written stops the run with "ERROR: Not able to write into debug.log." on
// the listing (unit 6).

#include <cstdint>
#include <span>
#include <string_view>

#include "runtime/list_directed.hpp"

namespace tavik::geometry {

inline constexpr int32_t debug_log_unit = 123;

// Writes the listing line of a failed debug.log write and stops (status 2).
[[noreturn]] void debug_log_write_failed();

// One list-directed line on debug.log.
template <class... A>
void write_debug_log(const A&... args) {
  if (!rt::write_list(debug_log_unit, args...).ok()) debug_log_write_failed();
}

// An array trace: the label left-justified in 20 characters, then the values
// in 14-character fields with 7 decimals, at most 100 to a record.
void debug_array_trace(std::string_view label, std::span<const float> values);

}  // namespace tavik::geometry
