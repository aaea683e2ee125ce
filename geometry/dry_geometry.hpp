#pragma once
// The dry hull (the hull above the calm waterline) appended to the solver's
// panel model from a panel file of the .geo kind (READRYGEO), with the
// divergence-theorem volume check and the mirror-partner check of the whole
// body.
//
// The file, read list-directed: the counts (sheets, nodes, panels, length of
// the corner list), two numbers per sheet (its first and last panel), x y z
// of every node [m] and the corner list, one panel after the other, its last
// corner negated; a panel has three or four corners.

#include <cstdint>
#include <string>

#include "geometry/panel_arrays.hpp"
#include "geometry/solver_panel_model.hpp"

namespace tavik::geometry {

struct DryGeometryOptions {
  int32_t listing_unit = 6;         // unit of the ERROR lines
  int32_t unit = 16;                // the open, formatted dry-geometry file
  int32_t ILIN = 0;                 // nonlinearity level; 0 drops the dry geometry again
  int32_t nslot_xcorner = 0;        // sheet positions in panel_corners; dry panels follow
  bool INCLUDE_GREENWATER = false;  // keep the dry panels' corners in panel_corners
  bool DEBUGLOG = false;            // write the checks to debug.log
  float ALENGTH = 1.0f;             // reference length [m]
};

struct DryGeometryResult {
  float x_max = -1.0e15f;       // largest x of the dry nodes, non-dim. (ILIN != 0)
  float x_min = 1.0e15f;        // smallest x of the dry nodes, non-dim. (ILIN != 0)
  int32_t nsheet2 = 0;          // dry sheets (0 when dropped)
  int32_t npan_dry = 0;         // dry panels (0 when dropped)
  int32_t nnodes = 0;           // nodes of the whole model (0 when dropped)
  int32_t npan_dry_read = 0;    // the panel count as read
  int32_t nnodes_dry_read = 0;  // the node count as read
  // The divergence-theorem volumes of the body-panel list, non-dimensional
  // (all three equal for a closed body), and the panels without a mirror
  // partner; computed with DEBUGLOG only.
  float Vx = 0, Vy = 0, Vz = 0;
  int32_t n_non_symmetric = 0;
};

// Area, centroid and normal of the triangle P1 P2 P3 (corners as three x,
// three y, three z): with c = (P2 - P1) x (P3 - P1) the normal is -c/|c| and
// the area |c|/2. A triangle of zero area returns false and leaves area and
// normal unset.
bool dry_triangle_geometry(const float x[3], const float y[3], const float z[3], float& area,
                           float centroid[3], float normal[3]);

// Reads the dry geometry from the open unit (and closes it) and appends it
// to the model SSG2GEO built: nodes after counts.nnodes_grid, panels after
// counts.npan_grid, positions after counts.nslot, body-list entries after
// counts.nbody. With ILIN != 0 counts.nslot and counts.npan_grid grow by the
// dry panels. A file that does not hold what its counts say, or a model too
// small for it, stops the run with ERROR lines naming the file.
//   [in] options  [in,out] counts  [out] result  [in,out] pa
void READRYGEO(const DryGeometryOptions& options, SolverPanelCounts& counts,
               DryGeometryResult& result, PANEL_ARRAYS& pa);

}  // namespace tavik::geometry
