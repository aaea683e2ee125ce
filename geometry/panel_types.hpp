#pragma once
// Panel-type index lists: the global position numbers of body panels, all
// hull panels and free-surface panels (real panels, and all positions), by
// which the equation systems address the three kinds.

#include <cstdint>

#include "geometry/panel_arrays.hpp"

namespace tavik::geometry {

// Lengths of the six lists, named after the counts of the array sizing they
// are checked against.
struct PanelTypeCounts {
  int32_t nbodpan = 0;  // body_panel_list
  int32_t nbodtot = 0;  // body_position_list
  int32_t nkp2pan = 0;  // hull_panel_list
  int32_t nkp2tot = 0;  // hull_position_list
  int32_t nfspan = 0;   // fs_panel_list
  int32_t nfstot = 0;   // fs_position_list
  bool operator==(const PanelTypeCounts&) const = default;
};

// Fills the six lists of pa from KP, NP, MP and indom. The lengths are always
// the full counts; entries beyond a list's allocated size are not stored, so
// a list sized too small shows as a count that differs from the sizing.
//   [in] nsheet  [in,out] pa (lists)  -> the six lengths
PanelTypeCounts count_grid_sizes(int32_t nsheet, PANEL_ARRAYS& pa);

}  // namespace tavik::geometry
