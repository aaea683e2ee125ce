#pragma once
// Transfer of the generalised modes to the panels, once per run: per panel
// and mode the displacement of the collocation point (DXCT), the normal
// velocity per unit mode velocity (VEL, the generalised normal) and the
// change of the unit normal per unit mode amplitude (DVEL); the copies at the
// body points; the flexible-mode displacements of the nodes. Each pass: the
// panel points moved with the body, and where the incident wave is
// evaluated at the panel entries.

#include <cstdint>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/state/body_pose.hpp"
#include "solve/state/run_state.hpp"
#include "solve/waves/waves_at_panels.hpp"

namespace tavik::solve {

struct PanelMotion {
  rt::FArray<float, 3> DXCT;            // (3, ndof, P) per unit mode amplitude
  rt::FArray<float, 3> DVEL;            // (3, ndof, P) per unit mode amplitude
  rt::FArray<float, 3> node_mode_disp;  // (3, ndof, nnodes); modes 7..ndof only
};

// Where the panel model is in the earth frame at the step (non-dimensional),
// as move_panel_points (a body-exact run) or the travelling frame (a linear
// run) placed it, and the entries the body-nonlinear wave is evaluated at.
struct PanelPositions {
  rt::FArray<float, 2> coll_xyz;   // (3, positions): every position of the panel model
  rt::FArray<float, 2> panel_pos;  // (3, entries): every body-list point
  // Geometry indices of the body list: hull entries, then dry entries.
  std::vector<int32_t> ilin_list;
};

// The counts of the panel model the transfer runs over.
struct PanelMotionSizes {
  int32_t ndof = 6;
  int32_t npan = 0;    // body points
  int32_t nsheet = 0;  // patches (sheets), in node order
  int32_t nnodes = 0;  // nodes of the model: the patches' first, then the dry geometry's
  int32_t ILIN = 0;    // 3: the dry-geometry nodes get the flexible shapes too
  int32_t listing = 6;
};

// Fills VEL (pa.mode_normal), DXCT, DVEL and the body-point copies (body_nvec,
// body_xct, body_area) from the collocation points (xct), the areas
// (panel_moments(1, .)) and the unit normals in mode_normal(1..3, .); a panel
// without a normal (|n|^2 < 0.9) is zeroed with a warning on the listing.
//   [in] sizes, shapes (the modes' shapes)  [in,out] pa, pm
void CALC_DXCT_VEL_DVEL(const PanelMotionSizes& sizes, const ModeShapes& shapes,
                        geometry::PANEL_ARRAYS& pa, PanelMotion& pm);

// The panel points moved with the body of level L (3 at the start, 4 in a
// pass) into at.coll_xyz and at.panel_pos (update_point_coordinates,
// the pose's rotation and track), the flexible modes by the panel motion's
// displacements; pa is the body's panel model, SDIS the motions'
// displacement history (0:4 x nmot).
void move_panel_points(const input::TavikInp& inp, const RunState& run,
                       const geometry::PANEL_ARRAYS& pa, const rt::FArray<float, 2>& SDIS,
                       const BodyPose& pose, const PanelMotion& pm, int32_t L, PanelPositions& at);
// The entries of the body-nonlinear wave evaluation into at.ilin_list: every
// hull entry of the body list of pa (both halves of a half body), then every
// dry entry.
const std::vector<int32_t>& ilin_list(const RunState& run, const geometry::PANEL_ARRAYS& pa,
                                      PanelPositions& at);

// The incident wave at the panel entries at the run's time, with the body
// displacement of level L (3 at the start, 4 in a step). A linear body keeps
// its entries at the collocation points carried along the travelling frame;
// a body-exact run (ILIN != 0) evaluates them where move_panel_points put
// them, the hull and dry entries through the body-nonlinear list. The
// inputs point into pa, the body's panel model, into SDIS, the motions'
// displacement history, and into at (a linear run's positions are written
// there); pose gives the travelling frame's track.
waves::PanelWaveInputs panel_wave_inputs(const input::TavikInp& inp, const RunState& run,
                                         const geometry::PANEL_ARRAYS& pa,
                                         const rt::FArray<float, 2>& SDIS, const BodyPose& pose,
                                         int32_t L, PanelPositions& at);

}  // namespace tavik::solve
