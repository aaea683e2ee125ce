#pragma once
// The analyses that one solver run contributes to the current speed and
// heading, in their fixed order; a quantity whose analysis fails is switched
// off for the rest of the run and its arrays are released.

#include <cstdint>

namespace tavik::fourier {

//   [in] ispeed, dataset (1-based), entry_offset (entries of the heading
//        before this run's), calm_flag (-1: the speed's calm-sea means hold)
void analyse_dataset(int32_t ispeed, int32_t dataset, int32_t entry_offset, int32_t calm_flag);

}  // namespace tavik::fourier
