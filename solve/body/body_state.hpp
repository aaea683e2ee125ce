#pragma once
// The body's state: the placement of the panel model for the animation, the
// nearest mesh nodes of the output points, the inertia matrices, the mode
// shapes, the panel motion per unit mode, the panel model's positions at the
// step, the discrete waterline and the wetted-geometry tables of the dry
// panels. Built at start-up by the body's routines and read by the step
// (the positions are moved with the body in every pass); TAVIK_SOLVE owns
// one instance in its SolverState.

#include "solve/body/frame_transforms.hpp"
#include "solve/body/index_sets.hpp"
#include "solve/body/mass_modes.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/body/panel_motion.hpp"
#include "solve/body/waterline.hpp"
#include "solve/body/wetted_dry_panels.hpp"

namespace tavik::solve {

struct BodyState {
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
};

}  // namespace tavik::solve
