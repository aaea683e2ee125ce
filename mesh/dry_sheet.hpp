#pragma once
// The dry sheet file <prefix>_dry.ssg: one hull sheet per patch whose dry
// grid passes the aspect test, oriented by its type.

#include <cstdint>
#include <string>

#include "mesh/hull_mesh.hpp"
#include "mesh/mesh_state.hpp"

namespace tavik::mesh {

// Writes the dry grids of g to file_name on unit and releases them.
//   [in] unit, file_name, p (NBX, NBZ, MIN_ASPECT), ISYM, place (written to the header)
//   [in,out] ptype (type 4 becomes 2), IDELETED (-1 for a deleted dry grid)
//   [in,out] g (dry grids released)  [out] status (-2 when storage failed,
//   unchanged otherwise)
void write_dry_ssg(int32_t unit, const std::string& file_name, const MeshParameters& p,
                   int32_t npatch, rt::FArray<int32_t, 1>& ptype, int32_t ISYM,
                   rt::FArray<int32_t, 1>& IDELETED, const Placement& place, HullGrids& g,
                   int32_t& status);

}  // namespace tavik::mesh
