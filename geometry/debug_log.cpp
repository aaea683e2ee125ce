#include "geometry/debug_log.hpp"

#include <string>

#include "runtime/format.hpp"
#include "runtime/text.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {

void debug_log_write_failed() {
  (void)rt::write_list(6, "ERROR: Not able to write into debug.log.");
  support::error_stop();
}

void debug_array_trace(std::string_view label, std::span<const float> values) {
  // Format reversion puts every further 100 values on a record of their own.
  const std::string text = rt::fixed(label, 20);
  if (!rt::write_fmt(debug_log_unit, "(A20,100F14.7:/(100F14.7))", text, values).ok())
    debug_log_write_failed();
}

}  // namespace tavik::geometry
