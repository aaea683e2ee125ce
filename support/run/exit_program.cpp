/*
 * Turns each stop into a thrown ProgramExit: the two reporting stops first write to the unit
 * given, then pass through error_stop, which throws status 2.
 */
#include "support/run/exit_program.hpp"

#include <string>

#include "runtime/list_directed.hpp"

namespace tavik::support {

void exit_program(int32_t status) {
  throw ProgramExit{status};
}

void error_stop() {
  exit_program(error_stop_status);
}

void stop_not_provided(int32_t unit, std::string_view what) {
  rt::write_list(unit, "ERROR: " + std::string(what) + " is not provided by this build.");
  error_stop();
}

void stop_write_failure(int32_t unit) {
  (void)rt::write_list(unit, "ERROR: Not able to write into file.");
  error_stop();
}

}  // namespace tavik::support
