#pragma once
// Last stage of the free-surface mesher: the closing free-surface sheet (the
// radial sheet on the other side of a full model, or the wake sheet of the
// hull on the centre plane of a half model), the wetted hull sheets, the Kutta
// block, and closing the sheet file.

#include <array>
#include <cstdint>
#include <vector>

#include "mesh/mesh_state.hpp"

namespace tavik::mesh {

void finish_free_surface_mesh(const PatchData& patches, const MeshParameters& par,
                              const rt::FArray<int32_t, 1>& IDELETED);

void make_mirror_radial_sheet(const PatchData& patches, const MeshParameters& par);
void make_centre_wake_sheet(const PatchData& patches, const MeshParameters& par);
void write_hull_sheets(const PatchData& patches, const MeshParameters& par,
                       const rt::FArray<int32_t, 1>& IDELETED);

// The Kutta records tying each written wake sheet to the hull panels at its
// transom; empty when KUTTA is not 1 or no wake sheet was written.
std::vector<std::array<int32_t, 7>> kutta_records(const PatchData& patches,
                                                  const MeshParameters& par,
                                                  const rt::FArray<int32_t, 1>& IDELETED);

}  // namespace tavik::mesh
