#pragma once
// Waterline segments: the line where the hull pierces the calm water, taken
// from the hull patch table as polylines in z = 0 from bow to stern, one per
// run of consecutive port (type 1) or starboard (type -1) waterline patches.

#include <cstdint>

#include "mesh/mesh_state.hpp"

namespace tavik::mesh {

// Fills the segment store of free_surface_mesh from free_surface_work's patch
// table. NWL is set to 40 when it is 0 and no waterline patch exists.
void build_waterline_segments(const PatchData& patches, MeshParameters& par,
                              const rt::FArray<int32_t, 1>& IDELETED);

}  // namespace tavik::mesh
