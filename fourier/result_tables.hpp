#pragma once
// The frequency-domain result tables of one heading in the plain result
// files (.fmout, the point-quantity files, the sectional loads, .5pr).

#include <array>
#include <cstdint>

namespace tavik::fourier {

// Sorts the heading's frequency entries (ascending frequency, the result
// columns following) and prints the heading's tables.
//   [in] nentries: the heading's entries; ispeed; heading [rad];
//   nselected: its runs; calm_flag: -1 when the speed has a calm-sea run;
//   mode_start: per forced mode the entries before its block
void print_result_tables(int32_t nentries, int32_t ispeed, float heading, int32_t nselected,
                         int32_t calm_flag, const std::array<int32_t, 6>& mode_start);

}  // namespace tavik::fourier
