#pragma once
// Sectional (global) loads of one solver run: for every cut direction with
// cuts, the total loads and the part loads the run wrote, fitted at the
// dataset's analysis frequencies into transfer functions per unit wave
// amplitude and means per cut and load component.

#include <cstdint>

namespace tavik::fourier {

// Unit of the sectional-load series (open only within one analysis).
inline constexpr int32_t load_series_unit = 50;

// Analyses the run's "<FILLD>_<x|y|z>_<kind>.ld" series into gload_mean /
// gload_res and the part arrays of fourier_arrays (allocated by the driver
// with common_ncuts cuts); a mean line per cut and component goes to the
// mean-value file.
//   [in] dataset (1-based), period_offset, means_given (the mean arrays hold
//        the calm-sea means, imposed on every fit and left unchanged)
//   [out] error_status: 0, or the fit's code of the last series analysed
// A missing series stops the run (status 1); a series not longer than the
// window ends the dataset's load analysis without an error status.
void analyse_global_loads(int32_t dataset, int32_t period_offset, bool means_given,
                          int32_t& error_status);

}  // namespace tavik::fourier
