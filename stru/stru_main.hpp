#pragma once
// The load-transfer program's entry points and main routine: the
// registration of the identification and main routines with the
// command-line layer (stru_register), the identity (stru_ident), the main
// routine DRUSK with its fixed order of steps, and the releases of the
// input arrays (DEAHYD, DEASER).

#include <array>
#include <cstdint>
#include <string>

namespace tavik::stru {

// Registers stru_ident under the next VERSION_<n> key and DRUSK under
// "AppMain"; a failed registration is ignored.
void stru_register();
// The six identity texts: identifier (10), title (100), version (10), two
// blanks (10, 100) and the build date DD-MON-YYYY (11).
void stru_ident(std::array<std::string, 6>& texts);
// The main routine: returns after a complete run; an error ends the run
// with status 2 (status 1 where the support routines give it).
void DRUSK();
void DEAHYD();
void DEASER();
// Writes the stop-time line on unit.
void PRSTOP(int32_t unit);

}  // namespace tavik::stru
