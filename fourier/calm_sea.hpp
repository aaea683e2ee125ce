#pragma once
// The calm-sea run of a speed: a run without incoming waves whose records
// hold the steady part of every quantity. Its means become the means that
// the wave runs of the speed impose on their fits.

#include <cstdint>

namespace tavik::fourier {

// Runs every analysis in use on the calm-sea dataset, in the driver's
// order, so that the mean arrays (cleared by the driver) hold its means.
// An analysis that fails stops the run (stop_failed_analysis): wave runs
// fitted without the means they are to impose would read as complete.
//   [in] calm_sea_dataset: the speed's calm-sea dataset (1-based)
//   [in] period_offset, means_given: passed to every analysis
void analyse_calm_sea(int32_t calm_sea_dataset, int32_t period_offset, bool means_given);

}  // namespace tavik::fourier
