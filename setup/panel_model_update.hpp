#pragma once
// Changes the base flow's mode step makes to the set-up panel model
// (setup_panel_arrays): the mirrored half hull, and the geometry of panels
// recomputed from their corners after the corners have moved.

#include <cstdint>

namespace tavik::setup {

// For every unknown k = 1 .. n with ipanel(k) set, recomputes from its four
// corners what the sheet reader derives from them: collocation point, local
// corners, sides, moments, axes, the first ndof components of the
// generalized normal (the rigid-body ones), skew, medians, Jacobian and its
// inverse. Unknowns without a panel are left as they are; the kernel
// records pmom13 and pmom2 are not touched.
//   [in] ndof, n
void compute_panel_geometry(int32_t ndof, int64_t n);

// Builds the port half of a half hull in the model's spare capacity: sheet
// nsheet + s repeats the counts of sheet s, unknown k + nunk its panel flag
// and, where it owns a panel, the corners of k mirrored in y = 0 in reverse
// order (so that its normal still points into the hull). Then recomputes the
// geometry of all 2 nunk unknowns and rebuilds body_list over the 2 nsheet
// sheets.
//   [in] ndof, nsheet, nunk  [out] nbody_mirrored (the new length of body_list)
void mirror_half_hull(int32_t ndof, int32_t nsheet, int32_t nunk, int32_t& nbody_mirrored);

}  // namespace tavik::setup
