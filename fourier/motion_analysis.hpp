#pragma once
// Motion transfer functions and mean motions of one solver run from its
// displacement, velocity and acceleration series.

#include <cstdint>

namespace tavik::fourier {

// Fits the run's three motion series in turn and stores, per wave component
// k (column period_offset + k), the displacement, velocity and acceleration
// transfer functions per unit wave amplitude and the reported motion
// transfer function (from the record RAO_USE names, turned into a
// displacement one), and the means; a mean line per record goes to the
// mean-value file. The motion arrays of fourier_arrays must be allocated.
//   [in] dataset (1-based), period_offset, means_given (the mean arrays hold
//        the calm-sea means, imposed on every fit and left unchanged)
//   [out] error_flag: 0, or non-zero after the first record that failed
void analyse_motion_means(int32_t dataset, int32_t period_offset, bool means_given,
                          int32_t& error_flag);

}  // namespace tavik::fourier
