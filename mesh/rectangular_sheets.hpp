#pragma once
// Rectangular free-surface sheet in the gap between two neighbouring hulls.

#include <cstdint>

#include "mesh/mesh_state.hpp"

namespace tavik::mesh {

// Builds, smooths and writes the sheet between side 2k of hull k and side
// 2k + 1 of hull k + 1; its far side becomes the new bow and stern lines.
void make_rectangular_sheet(int32_t k, const PatchData& patches, const MeshParameters& par);

}  // namespace tavik::mesh
