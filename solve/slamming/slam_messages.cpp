#include "solve/slamming/slam_messages.hpp"

#include "geometry/debug_log.hpp"
#include "runtime/list_directed.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve::slamming {

void error_stop_on(int32_t msg_unit, std::initializer_list<std::string> lines) {
  for (const std::string& line : lines) (void)rt::write_list(msg_unit, line);
  support::error_stop();
}

void debug_log_error_stop(std::initializer_list<std::string> lines) {
  error_stop_on(rt::is_open(geometry::debug_log_unit) ? geometry::debug_log_unit : 6, lines);
}

}  // namespace tavik::solve::slamming
