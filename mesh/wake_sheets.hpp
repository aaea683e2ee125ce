#pragma once
// The gap sheets behind and between the hulls, hull by hull: the wake sheet
// behind a transom and the rectangular sheet to the next hull. Each takes its
// first boundary line from the sheet before it and hands its far side on.

#include <cstdint>

#include "mesh/mesh_state.hpp"

namespace tavik::mesh {

void make_gap_sheets(const PatchData& patches, const MeshParameters& par);

// Wake sheet of hull k across the gap between the aft ends of its two sides.
void make_wake_sheet(int32_t k, const PatchData& patches, const MeshParameters& par);

// Transom mid-points of a written wake sheet of ni points across, hull column k.
void store_transom_midpoints(int32_t k, int32_t ni);

}  // namespace tavik::mesh
