#include "support/run/exit_program.hpp"

namespace tavik::support {

void exit_program(int32_t status) { throw ProgramExit{status}; }

void error_stop() { exit_program(error_stop_status); }

}  // namespace tavik::support
