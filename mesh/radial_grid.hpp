#pragma once
// The radial free-surface sheet around the first hull: inner boundary from
// the waterline and its extensions, scaling of the free-surface coordinates,
// radial spacing, side lines and outer arc, smoothing and output; then the
// stern line from which the wake sheets start.

#include "mesh/mesh_state.hpp"

namespace tavik::mesh {

// Builds and writes the radial sheet. par.JM1 is replaced by the computed
// count when it is 0.
void make_radial_sheet(const PatchData& patches, MeshParameters& par);

// Redistributes the inner boundary XB, YB (NI points) to NWL + 1 points
// equally spaced along its length; NI becomes NWL + 1.
void resample_inner_boundary(int32_t NWL, std::string_view routine);

}  // namespace tavik::mesh
