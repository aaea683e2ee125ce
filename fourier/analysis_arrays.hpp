#pragma once
// The result arrays of one speed and heading of a Fourier run: made afresh
// at every heading (the mean arrays at the first heading of a speed) and
// released at its end.

#include <array>
#include <cstdint>

namespace tavik::fourier {

// Allocates and clears the analysis members of fourier_arrays for the
// quantities still on; the mean arrays are cleared only when calm_flag is 0
// (no calm-sea means to keep).
//   [in] ispeed, iheading (1-based), nentries, calm_flag (-1 or 0)
void allocate_analysis_arrays(int32_t ispeed, int32_t iheading, int32_t nentries,
                              int32_t calm_flag);

// The sectional-load members: totals, and each part whose ILOUT flag is
// positive.
void allocate_global_load_arrays(const std::array<int32_t, 5>& ILOUT, int32_t ncuts,
                                 int32_t nentries, int32_t iheading, int32_t calm_flag);

// Releases the heading's members, and at the last heading the mean members.
void release_analysis_arrays(int32_t ispeed, int32_t iheading);

// Releases the force results of the speed's kind of run, and with means
// the mean and drift forces.
void release_force_arrays(int32_t ispeed, bool means);
// Releases the motion transfer functions, and with means the mean motions.
void release_motion_arrays(bool means);

// Releases every sectional-load member, means and results.
void release_global_load_arrays(const std::array<int32_t, 5>& ILOUT);

// The frequency entries of the speed's heading with the most of them: the
// extent of the drift forces, which live for the whole speed.
int32_t largest_heading_entries(int32_t ispeed);

}  // namespace tavik::fourier
