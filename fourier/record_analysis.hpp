#pragma once
// Harmonic analysis of a solver series of six rigid-body components and the
// incoming-wave elevation (motions, their velocity and acceleration
// companions, forces, the added-resistance record).

#include <array>
#include <cstdint>
#include <string>

namespace tavik::fourier {

// Unit of the series being analysed (open only within one analysis).
inline constexpr int32_t series_unit = 18;

// Fits the last required_length of the dataset's series (every NFILTER-th
// record) at its analysis frequencies, building that list on the dataset's
// first analysis, and prints the fitted incoming wave beside the run's
// input. The coefficients are left in fourier_arrays.coef_6dof
// ((2 nfit + 1) x 7; column 7 the wave elevation), for the caller to take and
// release.
//   [in] dataset (1-based), file_name, header_lines (the solver writes 3)
//   [in] means_given, means: imposed means of components 1..6
//   [out] error_flag: 0; 1 file missing, a record unreadable or the fit failed
// A record shorter than the required window stops the run (status 1).
void analysis_6dof(int32_t dataset, const std::string& file_name, int32_t header_lines,
                   bool means_given, const std::array<float, 6>& means, int32_t& error_flag);

}  // namespace tavik::fourier
