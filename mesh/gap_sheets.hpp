#pragma once
// Panel counts of the gap sheets (rectangular sheets between hulls, wake
// sheets behind transoms), the list of free-surface sheets that will be
// written, and the six header records of the sheet file.

#include "mesh/mesh_state.hpp"

namespace tavik::mesh {

// Fills NRECT, NGAP, their sums, NWAKE, WAKEW, the sheet plan and NSHEET.
void plan_gap_sheets(const PatchData& patches, const MeshParameters& par);

// Records 1 to 6 of <prefix>.ssg on the open sheet file.
void write_sheet_file_header(const PatchData& patches, const MeshParameters& par);

}  // namespace tavik::mesh
