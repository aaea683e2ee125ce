#pragma once
// Transfer of the generalised modes to the panels, once per run: per panel
// and mode the displacement of the collocation point (DXCT), the normal
// velocity per unit mode velocity (VEL, the generalised normal) and the
// change of the unit normal per unit mode amplitude (DVEL); the copies at the
// body points; the flexible-mode displacements of the nodes.

#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "runtime/farray.hpp"

namespace tavik::solve {

struct PanelMotion {
  rt::FArray<float, 3> DXCT;             // (3, ndof, P) per unit mode amplitude
  rt::FArray<float, 3> DVEL;             // (3, ndof, P) per unit mode amplitude
  rt::FArray<float, 3> node_mode_disp;   // (3, ndof, nnodes); modes 7..ndof only
};
inline PanelMotion panel_motion;

// The counts of the panel model the transfer runs over.
struct PanelMotionSizes {
  int32_t ndof = 6;
  int32_t npan = 0;       // body points
  int32_t nsheet = 0;     // patches (sheets), in node order
  int32_t nnodes = 0;     // nodes of the model: the patches' first, then the dry geometry's
  int32_t ILIN = 0;       // 3: the dry-geometry nodes get the flexible shapes too
  int32_t listing = 6;
};

// Fills VEL (pa.mode_normal), DXCT, DVEL and the body-point copies (body_nvec,
// body_xct, body_area) from the collocation points (xct), the areas
// (panel_moments(1, .)) and the unit normals in mode_normal(1..3, .); a panel
// without a normal (|n|^2 < 0.9) is zeroed with a warning on the listing.
//   [in] sizes  [in,out] pa, pm
void CALC_DXCT_VEL_DVEL(const PanelMotionSizes& sizes, geometry::PANEL_ARRAYS& pa, PanelMotion& pm);

}  // namespace tavik::solve
