#pragma once
// The "byu" animation of a solver run: per output step the panel wave fields
// of every node of the wetted sheets (rigid displacement of the hull, moving
// frame position and incident, disturbance and total elevation of the free
// surface, pressure parts and normal velocity of the hull), and on animation
// steps one frame appended to the transformation file and to the seven text
// field files. Everything non-dimensional (lengths over ALENGTH, pressures
// over DENSITY GRAV ALENGTH). Each value is an E12.5 field; a record holds
// three values in the transformation file and six in the field files.

#include <array>
#include <cstdint>
#include <span>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/body/mode_shapes.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/output/steering_output.hpp"
#include "solve/pressures/pressures_state.hpp"
#include "solve/state/run_state.hpp"
#include "solve/steering/steering_state.hpp"

namespace tavik::solve {

// The transformations of one frame: 2 nsheet wetted sheet parts (identity:
// their nodes move by the vector fields), max(NSHEET_DRYVIEW, dry-geometry
// sheets) parts moving with the ship, and every rudder l <= IRUD shown
// (IRUD_GLVIEW(l) > 0). FILES announces this count in the file's head.
int32_t byu_transform_count(const input::TavikInp& inp, const RunState& run);

// One field of a frame as records of per_record E12.5 values, the last
// record shorter; a failed write stops the run naming the file.
void write_byu_values(int32_t unit, int32_t listing, std::span<const float> values, int per_record);

// Fills the panel wave fields for history level it (the hull's pressure
// parts from the step's point pressures) and, when frame_due and the
// animation files are open, writes the frame (the rudders turned by the
// steering's angles); pa is the body's panel model.
void write_byu_frame(const input::TavikInp& inp, const RunState& run,
                     const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                     const PressuresState& pressures, const MotionsState& motions,
                     const SteeringState& steering, PanelWaveFields& fields,
                     const ModeShapes& shapes, int32_t it, bool frame_due);

}  // namespace tavik::solve
