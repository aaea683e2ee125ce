#pragma once
// The panel model: per-sheet, per-node and per-position arrays of the sheet
// grids, filled by the sheet file reader and the position geometry, read by
// everything downstream. The solver's array sizing (and the set-up program)
// allocate it; the geometry routines take it sized by their caller and never
// allocate.
//
// Positions: every sheet of N1 x N2 panels is held as (N1 + 2) x (N2 + 2)
// positions, the real panels in a ring of ghost positions, numbered sheet after
// sheet, first direction fastest. All coordinates are non-dimensional (lengths
// over the reference length ALENGTH).

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::geometry {

struct PANEL_ARRAYS {
  // Per sheet, sized by the maximum number of sheets.
  rt::FArray<int32_t, 1> NP1;  // positions along the first direction (panels + 2)
  rt::FArray<int32_t, 1> NP2;  // positions along the second direction (panels + 2)
  rt::FArray<int32_t, 1> NP;   // positions of the sheet, NP1 x NP2
  rt::FArray<int32_t, 1> KP;   // sheet kind: 3 free surface, 2 hull (others treated as hull)
  rt::FArray<int32_t, 1> MP;   // sheet sub-kind: hull sheets 1 = body problem, 0 or 2 = not

  // Per node: x, y, z of every node as read, non-dimensional.
  rt::FArray<float, 2> sheet_nodes;  // (3, nodes)

  // Per position.
  rt::FArray<float, 2> panel_corners;  // (12, pos) x1..x4, y1..y4, z1..z4; 0 on ghosts
  rt::FArray<int32_t, 2>
      neighbour_stencil;                    // (9, pos) global numbers of the 3 x 3 block, 0 outside
  rt::FArray<int32_t, 1> indom;             // (pos) 1 real panel, 0 ghost position
  rt::FArray<float, 2> xct;                 // (3, pos) collocation point (corner mean)
  rt::FArray<float, 3> panel_axes;          // (3, 3, pos) rows e1, t2, n of the panel frame
  rt::FArray<float, 2> corner_xi;           // (4, pos) local xi of the corners
  rt::FArray<float, 2> corner_eta;          // (4, pos) local eta of the corners
  rt::FArray<float, 2> side_length;         // (4, pos) in-plane side lengths
  rt::FArray<float, 2> panel_moments;       // (15, pos) area moments; entry 1 is the area
  rt::FArray<float, 2> mode_normal;         // (modes, pos) generalized normal, 1-6 rigid body
  rt::FArray<float, 1> skew_tan;            // (pos) -(dxi/deta) of the second median, non-dim.
  rt::FArray<float, 1> skew_cos;            // (pos) 1/sqrt(1 + skew_tan^2), non-dim.
  rt::FArray<float, 1> length_i;            // (pos) length of the first-direction median
  rt::FArray<float, 1> length_j;            // (pos) length of the second-direction median
  rt::FArray<float, 3> panel_jacobian;      // (3, 3, pos) rows T1, T2, n
  rt::FArray<float, 3> panel_jacobian_inv;  // (3, 3, pos) inverse of panel_jacobian
  rt::FArray<float, 3> centroid_jacobian_inv;  // (3, 3, pos) inverse of rows dxct/da, dxct/db, n
  rt::FArray<int32_t, 2> kutta_table;  // (6, pos) Kutta record at its position; (1,.) = 0 none

  // The solver's panel model built from the sheets (SSG2GEO) and the dry
  // geometry (READRYGEO). A position is also the panel-geometry index of the
  // solver: the sheets' positions first (the mirror half's after the file's
  // for a half body), then one per dry panel.
  rt::FArray<int32_t, 1> pan_nodes;  // (4 x panels) corner nodes of panel p at 4(p-1)+1..4p
  rt::FArray<int32_t, 1> body_flag;  // (pos) 1 for the position of a body panel, else 0
  rt::FArray<bool, 1> mode_sym;      // (modes) the mode's normal keeps its sign under y -> -y

  // Body-panel list: the wet hull panels of the sheets, then the dry panels.
  rt::FArray<int32_t, 1> body_pan;   // (entries) panel number of the entry
  rt::FArray<int32_t, 1> body_slot;  // (entries) position (geometry index) of the entry
  rt::FArray<float, 1> body_area;    // (entries) panel area, non-dimensional
  rt::FArray<float, 2> body_xct;     // (3, entries) collocation point, non-dimensional
  rt::FArray<float, 2> body_nvec;    // (modes, entries) generalized normal

  rt::FArray<int32_t, 1> dry_sheet_range;  // (2 x dry sheets) first and last panel per sheet

  // Panel-type lists of global position numbers (sized by the array sizing).
  rt::FArray<int32_t, 1> body_panel_list;     // real panels of hull sheets with MP >= 1
  rt::FArray<int32_t, 1> body_position_list;  // all positions of hull sheets with MP >= 1
  rt::FArray<int32_t, 1> hull_panel_list;     // real panels of all hull sheets
  rt::FArray<int32_t, 1> hull_position_list;  // all positions of all hull sheets
  rt::FArray<int32_t, 1> fs_panel_list;       // real panels of free-surface sheets
  rt::FArray<int32_t, 1> fs_position_list;    // all positions of free-surface sheets
};

// The extents the panel model is allocated with.
struct PanelModelSizes {
  int32_t max_sheets = 0;    // size of the per-sheet arrays
  int64_t nodes = 0;         // size of sheet_nodes
  int64_t positions = 0;     // size of every per-position array
  int32_t modes = 6;         // leading dimension of mode_normal (6 rigid-body + flexible)
  int64_t panels = 0;        // entries of the corner-node table (4 each)
  int64_t body_entries = 0;  // entries of the body-panel list
  int32_t dry_sheets = 0;    // sheets of the dry geometry
  // Lengths of the six panel-type lists, in the order of the members above.
  int64_t list_sizes[6] = {0, 0, 0, 0, 0, 0};
};

// Allocates every array of the model to the given extents, zero-filled.
void size_panel_arrays(PANEL_ARRAYS& pa, const PanelModelSizes& sizes);

}  // namespace tavik::geometry
