#pragma once
// The one-pass load transfer (LOLD): LOTRMA matches the element sides of
// each superelement occurrence to the panels and writes the load cards in
// the same pass, one file L<n>.FEM per superelement type: the header cards,
// the rigid-body cards (WRRBD1), then per occurrence the tank cards
// (WRTKOP), the side pressure cards (SIDPRS, SIDCPX) and, in a time-domain
// run, the Morison cards (WRMOR1); IEND. The load sums and the listing are
// those of the default path.
//
// Every card write is checked: a writer returns status -12 after a failed
// write (the card named on the listing) and LOTRMA stops with the file
// named; the previous load file then stays as it was.

#include <cstdint>
#include <string_view>

#include "stru/load_cards.hpp"

namespace tavik::stru {

// The load files of every superelement type. DISTOL, ANGTOL: the panel
// search's tolerances; WAVEAM: the wave amplitude of the splash band.
// IER 0, or -2 a failed card write or side step, -3 a refused file number,
// -4 a failed open, -6 an occurrence's transformation not a rotation,
// -7 a tank side step failed, -8 a failed close; a failure of the tank data
// returns its own status.
void LOTRMA(int32_t unit, std::string_view extension, std::string_view FILPRE,
            std::string_view program, std::string_view version, std::string_view release_date,
            float DISTOL, float ANGTOL, float WAVEAM, float froude, int32_t& IER);

// The rigid-body cards of superelement index U with nocc occurrences,
// occurrence by occurrence: WRRBF1 (frequency domain) or WRRBT1 (time
// domain). status 0, or -12 after a failed card write.
void WRRBD1(LoadCardWriter& cards, bool frequency_domain, int32_t U, int32_t unit, int32_t& LINO,
            int32_t nocc, float froude, int32_t& status);
void WRRBF1(LoadCardWriter& cards, int32_t U, int32_t nocc, float froude, int32_t unit,
            int32_t& LINO, int32_t& status);
void WRRBT1(LoadCardWriter& cards, int32_t U, int32_t nocc, int32_t unit, int32_t& LINO,
            int32_t& status);

// The Morison cards of occurrence j of nocc (time domain). status 0, or
// -12 after a failed card write.
void WRMOR1(LoadCardWriter& cards, int32_t j, int32_t nocc, int32_t& LINO, int32_t unit,
            int32_t& status);

// The side pressure cards of the current occurrence j of m (nelm elements).
// NUNMOC counts the elements with a wetted side that found no panel; REFL
// the occurrence's reflection; KCOUNT the load sets of the sum table (1
// once a side is processed). status 0, -7 the loaded sides of an element
// could not be found, -12 a failed card write.
void SIDPRS(LoadCardWriter& cards, int32_t j, int32_t m, int32_t nelm, int32_t& LINO, int32_t unit,
            int32_t& NUNMOC, int32_t REFL, int32_t& KCOUNT, float DISTOL, float ANGTOL,
            float WAVEAM, int32_t& status);

// The tank pressure cards of the current occurrence f of NSEL (nelm
// elements), every snapshot or heading-frequency pair. status 0, -7 the
// loaded sides of an element could not be found, -12 a failed card write.
void WRTKOP(LoadCardWriter& cards, int32_t nelm, int32_t f, int32_t NSEL, int32_t& LINO,
            int32_t unit, int32_t& status);

}  // namespace tavik::stru
