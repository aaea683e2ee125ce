#pragma once
// Wave quantities and small utilities of the load transfer: a wave given by
// its length, period, angular frequency or wave number turned into all four
// (WAVPAR), the exchange sort with its companion index (SORTRI) and the
// printer of a line of at most 131 characters (PRTMOD).

#include <cstdint>
#include <span>
#include <string>

namespace tavik::stru {

// IOPT 0: VALUE is the wave length, 1 the period, 2 the angular frequency,
// 3 the wave number. Water depth H (deep water unless above THRESH), gravity
// G. VALUE <= THRESH, an option outside 0..3 or no wave number: all four 0.
// COUNT: WAVNUM's step count for options 1 and 2.
void WAVPAR(float VALUE, int32_t IOPT, float H, float G, float THRESH, float& WAVLEN, float& PERIOD,
            float& OMEGA, float& WAVENUM, int32_t& COUNT);

// Sorts VALUES(1..n) in place by pairwise exchange, ascending for IOPT 1 and
// descending otherwise (equal values exchanged); INDEX(k) is the position of
// the k-th value before the sort.
void SORTRI(int32_t IOPT, int32_t N, std::span<float> VALUES, std::span<int32_t> INDEX);

// Prints one blank and at most 131 characters of LINE on unit, with a
// warning for a line longer than 132; then LINE is blanked.
void PRTMOD(int32_t unit, std::string& LINE);

}  // namespace tavik::stru
