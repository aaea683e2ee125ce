#pragma once
// What the VTF animation of a solver run shows: one element block per wetted
// sheet (both halves of a half body), the dry hull part, the Morison
// beams, the sea bed of finite water depth; every frame the incoming, radiated and total
// displacements of the nodes, the pressure parts of the panels and the body
// transformation; at the end of the run the global loads of the load cuts as
// plot series. Model values arrive non-dimensional; every value written is
// multiplied by the reference length L (pressures too: the file holds the
// non-dimensional pressures times L).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/morison/morison_data.hpp"
#include "solve/motions/motions_state.hpp"
#include "solve/output/steering_output.hpp"
#include "solve/output/vtf/vtf_writer.hpp"
#include "solve/pressures/pressures_state.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// The element blocks of the scene and their result flags (as vtf_open takes them).
struct VtfSceneBlocks {
  int32_t W = 0;              // wetted sheet blocks 1 ... W
  int32_t dry_block = 0;      // block of the dry part, 0 when it has no nodes
  int32_t morison_block = 0;  // block of the Morison beams, 0 without a Morison model
  int32_t sea_bed_block = 0;  // block of the sea bed, 0 in deep water
  std::vector<int32_t> flags;
};

// The panel model as the scene sees it.
struct VtfSceneModel {
  // NP1, NP2, KP, MP, NP, sheet_nodes, pan_nodes, indom, xct
  const geometry::PANEL_ARRAYS* panels = nullptr;
  int32_t nsheet = 0;      // sheets of the sheet file
  int32_t isym = 0;        // 1: a half body with its mirror image (W = 2 nsheet)
  int32_t nodes_dry = 0;   // dry-part nodes (after the wetted ones)
  int32_t panels_dry = 0;  // dry-part panels (after the wetted ones)
  // The Morison model when it is in use and has elements; null otherwise.
  const MORISON_DATA* morison = nullptr;
  float L = 1;  // ALENGTH [m]
  // The animation file the scene's blocks go to.
  VtfWriterState* writer = nullptr;
};

// What the scene keeps from the start-up to the frames (a member of the
// run's output state).
struct VtfSceneState {
  VtfSceneBlocks blocks;
  int32_t wet_nodes = 0, wet_panels = 0;  // totals of the wetted blocks
  std::array<float, 27> sea_bed_nodes{};  // x, y, z of the nine sea-bed nodes, non-dimensional
};

VtfSceneBlocks vtf_scene_blocks(const VtfSceneModel& model, int32_t ILIN, float SEA_DEPTH);

// Start-up: the node and element blocks.
void wet_geometry(const VtfSceneModel& model, int32_t& wet_nodes, int32_t& wet_panels);
void dry_geometry(const VtfSceneModel& model, int32_t wet_nodes, int32_t wet_panels, int32_t block);
// The Morison block: every node of the beam model, and one two-node line per
// beam that carries a Morison section (its end nodes), in beam order.
void vtf_morison(const VtfSceneModel& model, int32_t listing, int32_t block);
// The flat 3 x 3-node patch at z = -D under the flagged free-surface panels'
// extent (0.70710677 of it unless the free-surface mesh kind begins with "c").
void vtf_sea_bed(const VtfSceneModel& model, float D, std::string_view fs_mesh_kind, int32_t block,
                 std::array<float, 27>& nodes);

// Every frame: displacements (incoming A and radiated B, three reals per
// node), pressures and the transformation.
void vtf_vector(const VtfSceneModel& model, const VtfBodyFrame& frame, std::span<const float> A,
                std::span<const float> B);
// The per-panel pressure parts of a frame, by panel number (wet panels,
// then the dry panels), non-dimensional.
struct VtfPanelPressures {
  std::span<const float> incident_hydrostatic;  // Froude-Krylov and hydrostatic part
  std::span<const float> radiation;             // radiation part
  std::span<const float> total;                 // total pressure
  std::span<const float> hydrostatic;           // hydrostatic part
  std::span<const float> slamming;              // slamming pressure (empty without slamming)
};
// Returns the panel offset after the last wetted sheet (where the dry panels begin).
int32_t vtf_pressure_linear(const VtfSceneModel& model, int32_t step, const VtfPanelPressures& p);
void vtf_pressure_dry(const VtfSceneModel& model, int32_t step, const VtfPanelPressures& p,
                      int32_t offset);
// The sea bed's nodes (of vtf_sea_bed) moved with the frame.
void vtf_sea_bed_vectors(const VtfSceneModel& model, const VtfBodyFrame& frame,
                         const std::array<float, 27>& sea_bed_nodes);

// The end of the run: the six loads of every cut of the three load-cut
// groups over the frames, read from the groups' load files first; the plot
// block is written only when every series is complete.
struct VtfGlobalLoadFiles {
  int32_t listing = 6;
  std::array<int32_t, 3> units{};  // total load file of each group
  std::array<int32_t, 3> cuts{};   // cuts of each group
  int32_t IFORM = 1;               // 0: a record per cut with its position; else a record per step
  int32_t start_step = 0;          // records are for the steps start_step + 1, ...
  int32_t first = 1, increment = 1, frames = 0;  // the animation frames
};
void vtf_global_loads(VtfWriterState& vtf, const VtfGlobalLoadFiles& files);

// ---- the solver run's animation ---------------------------------------------
// FILES: opens "<animation name>.vtf" (path) on the writer with the scene's
// blocks, kept in `scene`, and writes the start-up geometry of the body's
// panel model pa.
void open_vtf_animation(const input::TavikInp& inp, const RunState& run,
                        const geometry::PANEL_ARRAYS& pa, const MORISON_DATA& morison,
                        VtfWriterState& vtf, VtfSceneState& scene, const std::string& path);
// A frame is due at step m from the first frame step on, every frame interval.
bool vtf_frame_due(const RunState& run, int32_t m);
// OUTPUT: the frame of step m when one is due, with the step's node fields
// and the body rotation R (outpt_elevation_sym, outpt_rotation_matrix),
// placed by the loading condition's animation frame; the panels' pressures
// from the step's point pressures.
void write_vtf_frame(const input::TavikInp& inp, const RunState& run,
                     const geometry::PANEL_ARRAYS& pa, const MORISON_DATA& morison,
                     const PressuresState& pressures, const MotionsState& motions,
                     VtfWriterState& vtf, const VtfSceneState& scene, const ANIMATION_FRAME& frame,
                     int32_t it, int32_t m, const OutptNodeFields& nodes,
                     const std::array<float, 9>& R);

}  // namespace tavik::solve
