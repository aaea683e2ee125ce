#pragma once
// Hull patch meshing: every patch of girth curves becomes a structured grid of
// (NBX + 1) x (NBZ + 1) points below the calm waterline (the wetted grid) and
// one above it (the dry grid). The wet side first moves every patch point to
// the loading condition, in place; the dry side meshes the moved points.

#include <cstdint>

#include "mesh/mesh_state.hpp"

namespace tavik::mesh {

// The loading condition: origin and angles of the placement frame.
struct Placement {
  float DX = 0, DY = 0, DZ = 0;        // origin [length]
  float HEEL = 0, TRIM = 0, ROTZ = 0;  // angles [rad]
  bool ROTATE_FIRST = false;           // rotations before the translation
};

// Places every patch and meshes the wetted part (z <= 0) of each patch whose
// type is not 2; rewrites the patch types by what lies below the water.
//   [in] place, p (NBX, NBZ, END_CURVE_METHOD)  [in,out] d (points, ptype)
//   [out] g (wetted grids)  [out] status (0, or -1 when storage failed)
void make_wet_hull_mesh(const Placement& place, const MeshParameters& p, PatchData& d, HullGrids& g,
                        int32_t& status);

// Meshes the dry part (z > 0) of each patch whose type is not 0 or -2; sets
// g.DRYFLAG false and makes nothing when the hull barely rises above z = 0.
//   [in] p, d  [out] g (dry grids, DRYFLAG)  [in,out] status
void make_dry_hull_mesh(const MeshParameters& p, const PatchData& d, HullGrids& g, int32_t& status);

}  // namespace tavik::mesh
