#pragma once
// The one error stop of every subsystem: ends the program with a status.
// It throws ProgramExit; the program entry catches it, closes every unit and
// returns the status from main. Nothing else ends the process.

#include <cstdint>

namespace tavik::support {

struct ProgramExit {
  int32_t status;
};

[[noreturn]] void exit_program(int32_t status);

}  // namespace tavik::support
