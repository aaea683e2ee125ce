#pragma once
// The solver's instance of the panel model (sheet tables, nodes, per-position
// geometry and panel-type lists), sized by SetArrayDim.

#include "geometry/panel_arrays.hpp"

namespace tavik::solve {

inline geometry::PANEL_ARRAYS panel_arrays;

}  // namespace tavik::solve
