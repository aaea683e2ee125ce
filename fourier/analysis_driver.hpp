#pragma once
// The analyses that one solver run contributes to the current speed and
// heading, in their fixed order. An analysis that fails (its series missing,
// unreadable or holding a value that is no number, or its fit singular)
// stops the run: the run's results would otherwise be missing from every
// table and interface file of a run that reads as complete.

#include <cstdint>
#include <string_view>

namespace tavik::fourier {

//   [in] ispeed, dataset (1-based), entry_offset (entries of the heading
//        before this run's), calm_flag (-1: the speed's calm-sea means hold)
void analyse_dataset(int32_t ispeed, int32_t dataset, int32_t entry_offset, int32_t calm_flag);

// The analyses of the body's series of a dataset, in this order: the motion
// means, the rigid-body motions and forces, the sectional loads (each when
// switched on); a failed one stops the run naming it.
void analyse_body_series(int32_t dataset, int32_t entry_offset, bool means_given);

// The stop after a failed analysis, whose routine has named the file and
// the cause: "ERROR: The analysis of <quantity> of dataset <i> (<run>)
// failed; the run stops." and the error stop.
[[noreturn]] void stop_failed_analysis(int32_t dataset, std::string_view quantity);

}  // namespace tavik::fourier
