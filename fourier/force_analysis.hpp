#pragma once
// Rigid-body force results of one solver run from its force series: added
// mass and damping of a forced oscillation, exciting forces of a restrained
// body, mean and drift forces of a free body.

#include <cstdint>

namespace tavik::fourier {

// Fits the run's total-force series (and, by the kind of run, its
// radiation/scattering or added-resistance series) and stores the results of
// its wave components in columns period_offset + k of fourier_arrays, whose
// force arrays must be allocated; mean lines go to the mean-value file.
//   [in] dataset (1-based), period_offset, means_given (the mean arrays hold
//        the calm-sea means, imposed on every fit and left unchanged)
//   [out] error_flag: 0, or non-zero after the first record that failed
void analyse_rigid_motions(int32_t dataset, int32_t period_offset, bool means_given,
                           int32_t& error_flag);

}  // namespace tavik::fourier
