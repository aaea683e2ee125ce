#pragma once
// The meshing driver: runs the meshing stages in their fixed order and names
// every output file after the prefix FILPRE: <prefix>.ssg, <prefix>_dry.ssg,
// <prefix>.geo, <prefix>_dry.geo, and the panel models T7301.FEM to
// T7373.FEM with the hierarchy files T7310.FEM and T7320.FEM next to them.

#include <cstdint>
#include <string>

#include "mesh/mesh_state.hpp"

namespace tavik::mesh {

// Output file names of a run.
struct MeshFileNames {
  std::string ssg;      // <prefix>.ssg
  std::string geo;      // <prefix>.geo
  std::string dry_ssg;  // <prefix>_dry.ssg
  std::string dry_geo;  // <prefix>_dry.geo
};
// The prefix is FILPRE without trailing blanks, cut to 196 characters.
MeshFileNames mesh_file_names(const std::string& FILPRE);

// Runs every stage; returns as soon as one sets the status negative (the
// stage is recorded in run.failed_stage).
//   [in] vertical_reference (0.0 from the main routine)
//   [in,out] d (placed in the loading condition, types rewritten)
//   [in,out] p (DX, DZ fixed unless USE_TRANSLATION; the loading condition as
//            read back from the sheet file; NWL, JM1 as the mesher sets them)
//   [in,out] run (IDELETED, status), g (the hull grids, released on the way)
void make_mesh_files(PatchData& d, MeshParameters& p, float vertical_reference, MeshRun& run,
                     HullGrids& g);

}  // namespace tavik::mesh
