#include "support/run/exit_program.hpp"

namespace tavik::support {

void exit_program(int32_t status) { throw ProgramExit{status}; }

}  // namespace tavik::support
