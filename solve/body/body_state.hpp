#pragma once
// The body's state: the placement of the panel model for the animation, the
// nearest mesh nodes of the output points, the inertia matrices, the mode
// shapes, the panel motion per unit mode, the panel model's positions at the
// step, the discrete waterline, the wetted-geometry tables of the dry panels
// and the per-mode matrices of the equations of motion. Built at start-up by
// the body's routines and read by the step (the positions are moved with the
// body in every pass); TAVIK_SOLVE owns one instance in its SolverState, and
// size_mode_matrices allocates its per-mode matrices.

#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "runtime/farray.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/body/index_sets.hpp"
#include "solve/body/mass_modes.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/body/panel_motion.hpp"
#include "solve/body/waterline.hpp"
#include "solve/body/wetted_dry_panels.hpp"
#include "solve/state/array_sizing.hpp"

namespace tavik::solve {

struct BodyState {
  // The panel model: the sheet tables, nodes, per-position geometry and
  // panel-type lists read from the sheet files and the dry geometry (sized
  // by SetArrayDim).
  geometry::PANEL_ARRAYS panels;
  // The animation output's placement matrix of the loading condition.
  ANIMATION_FRAME animation_frame;
  // Nearest mesh nodes of the relative-motion and wave-elevation points.
  POINT_NODES point_nodes;
  // The twelve mass, damping and stiffness matrices as their source gave them.
  BodyMatrices body_matrices;
  // The shape frame and the flexible modes' shape tables.
  ModeShapes mode_shapes;
  // The modes' displacements and normal changes at the panels and nodes.
  PanelMotion panel_motion;
  // Where the panel model's positions and body points are at the step.
  PanelPositions panel_positions;
  // The discrete waterline and its step's elevations.
  WaterlineModule waterline_module;
  // The wetted-geometry tables of the dry panels (FILE_GEOPRESS).
  WettedGeometryTables wetted_geometry;
  // Per-mode matrices, nmot x nmot, non-dimensional (divided by rho L^3 and
  // rho g): the body's mass in body axes (from the input interpretation or
  // the mass file); the hydrostatic restoring of the mean wetted hull and
  // that of the body's weight (both from RESTOR).
  rt::FArray<float, 2> mass_matrix, restoring_matrix, gravity_matrix;
  // Quadratic damping per mode, nmot x nmot x nmot: the leading block of
  // the input's ADD_DAMP2.
  rt::FArray<float, 3> add_damp2_modes;
};

// Allocates the per-mode matrices for nmot modes (zero-filled) and copies
// the leading nmot x nmot x nmot block of ADD_DAMP2 into add_damp2_modes; a
// failed allocation (or one above limits) ends the run with the sizing's
// listing records.
void size_mode_matrices(BodyState& body, int32_t listing, int32_t nmot,
                        const rt::FArray<float, 3>& ADD_DAMP2, const SizingLimits& limits = {});

}  // namespace tavik::solve
