#pragma once
// The set-up benchmarks' hull: a sphere of six sheets, m panels a side
// ((m + 2)^2 unknowns each, about n in all), every second sheet with velocity
// records, loaded as the set-up's panel model.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "../setup/tests/influence_test_support.hpp"
#include "setup/setup_state.hpp"

namespace tavik::bench {

inline int32_t build_sphere_hull(int32_t n) {
  const int32_t m = std::max(1, static_cast<int32_t>(std::lround(std::sqrt(n / 6.0))) - 2);
  std::vector<setup::testing::SheetGrid> sheets = setup::testing::sphere_sheets(m, 1.0);
  for (size_t k = 0; k < sheets.size(); k += 2) sheets[k].MP = 1;
  setup::SetupPanelArrays s;
  const int32_t N = setup::testing::build_model(sheets, s);
  setup::setup_panel_arrays = std::move(s);
  return N;
}

}  // namespace tavik::bench
