#pragma once
// The one error stop of every subsystem: ends the program with a status.
// It throws ProgramExit; the program entry catches it, closes every unit and
// returns the status from main. Nothing else ends the process.
//
// Which call to use:
//   exit_program(0)  a stop that ends a complete job (a check run, a test mode).
//   error_stop()     a stop after an error the routine has already reported
//                    ("ERROR: ..." lines in the listing or debug.log); exits with
//                    status 2, so an error never reads as success.
//   exit_program(1)  a failure of the support libraries (message-module misuse,
//                    a system error, a failed .bak rename, a message log or an
//                    input file that cannot be opened).
//   exit_program(6)  an error in a wave-component input file.

#include <cstdint>
#include <string_view>

namespace tavik::support {

struct ProgramExit {
  int32_t status;
};

// Exit status of a run that stopped after an error.
inline constexpr int32_t error_stop_status = 2;

[[noreturn]] void exit_program(int32_t status);

// Error stop: exit_program(error_stop_status).
[[noreturn]] void error_stop();

// Stop at an option whose computation this build does not have: writes
// "ERROR: <what> is not provided by this build." to the unit (the listing),
// then the error stop. <what> names the option and the input that chose it,
// as the singular subject of that sentence ("The box control surface
// (INFWADD = 1)", "The computation at off-body points (NOFFUDF > 0)").
[[noreturn]] void stop_not_provided(int32_t unit, std::string_view what);

// Stop after a failed write or close of an output file: writes
// "ERROR: Not able to write into file." to the unit (the listing), then the
// error stop.
[[noreturn]] void stop_write_failure(int32_t unit);

}  // namespace tavik::support
