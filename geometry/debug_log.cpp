#include "geometry/debug_log.hpp"

#include "support/run/exit_program.hpp"

namespace tavik::geometry {

void debug_log_write_failed() {
  (void)rt::write_list(6, "ERROR: Not able to write into debug.log.");
  support::error_stop();
}

}  // namespace tavik::geometry
