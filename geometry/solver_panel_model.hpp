#pragma once
// The solver's panel model from the sheet model (SSG2GEO): the mirror half of
// a half body, the corner-node table, the body-panel list and the hull nodes
// of the calm waterline with their nearest free-surface nodes.
//
// Terms: a sheet of NP1 x NP2 positions (its panels in one ring of ghost
// positions) has (NP1-1)(NP2-1) nodes and (NP1-2)(NP2-2) panels. Positions
// (geometry indices), panel numbers and node numbers run sheet after sheet,
// first direction fastest; for a half body the mirror half's follow all of
// the file's. All lengths are non-dimensional (over ALENGTH).

#include <cstdint>

#include "geometry/panel_arrays.hpp"

namespace tavik::geometry {

// The counts SSG2GEO gives (both halves for a half body).
struct SolverPanelCounts {
  int32_t nbody = 0;        // body panels of the sheets (wet hull)
  int32_t nslot = 0;        // positions of all sheets
  int32_t npan_grid = 0;    // panels of all sheets
  int32_t nnodes_grid = 0;  // nodes of all sheets
};

// The hull nodes of the calm waterline, owned by the main program.
inline constexpr int32_t max_waterline_nodes = 800;
struct WaterlineNodes {
  float wl_x[max_waterline_nodes] = {};          // x of each waterline node, non-dim.
  float wl_y[max_waterline_nodes] = {};          // y of each waterline node, non-dim.
  int32_t wl_fs_node[max_waterline_nodes] = {};  // nearest free-surface node number
  int32_t nwl = 0;                               // number of waterline nodes
};

// The number of body-panel list entries SSG2GEO makes for the first nsheet
// sheets: the panels of body sheets (KP 1 or 2) with MP != 0, doubled for a
// half body (isym = 1). The array sizing sizes the list with it.
int64_t ssg2geo_body_panel_count(int32_t isym, int32_t nsheet, const PANEL_ARRAYS& pa);

// Builds the panel model from the sheets read into pa.
//   [in] ndof: modes (6 rigid + flexible)  [in] isym: 1 = mirror a half body
//   [in] nsheet: sheets of the file  [in,out] pa  [out] counts, waterline
// An array of pa too small for the model, or more than max_waterline_nodes
// waterline nodes, stops the run with an ERROR line on the listing.
void SSG2GEO(int32_t ndof, int32_t isym, int32_t nsheet, PANEL_ARRAYS& pa,
             SolverPanelCounts& counts, WaterlineNodes& waterline);

}  // namespace tavik::geometry
