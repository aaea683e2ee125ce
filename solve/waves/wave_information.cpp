/*
 * Prints the wave table to the listing: a framed title with two heading lines, then one row per
 * call. The header goes first, once, and its column spacing is matched by hand to the row's
 * format, so a change of width in one needs the same in the other.
 */
#include "solve/waves/wave_information.hpp"

#include <string>

#include "runtime/format.hpp"

namespace tavik::waves {

void write_wave_information_header(int32_t unit) {
  const std::string dashes(134, '-');
  for (const std::string& s :
       {dashes, std::string(45, ' ') + "WAVE INFORMATION" + std::string(72, ' '), dashes,
        std::string("    WAVE   WAVE      WAVE        WAVE          WAVE          SHIP      WAVE "
                    "ENCOUNTER        "
                    "WAVE             WAVE           WATER"),
        std::string("     NO   THEORY    PERIOD      HEIGHT        LENGTH         SPEED      "
                    "FREQUENCY           "
                    "HEADING          PHASE           DEPTH"),
        std::string()})
    (void)rt::write_fmt(unit, "(A)", s);
}

// The theory column is fixed text, padded to the nine characters of A9.
void write_wave_information_row(int32_t unit, const WaveInformationRow& r) {
  (void)rt::write_fmt(
      unit, "(1X,I6,3X,A9,F6.2,5X,E12.5,2X,E12.5,3X,F6.2,6X,G12.5,4X,F12.5,5X,G12.5,7X,G12.5)",
      r.number, std::string("Airy     "), r.period, r.height, r.length, r.speed, r.encounter,
      r.heading, r.phase, r.depth);
}

}  // namespace tavik::waves
