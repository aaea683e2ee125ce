#pragma once
// The green-water deck, built once before the time loop: the deck panels
// (pointing down into the body, a corner at or forward of X_GRN), the
// boundary of the deck, the cell grid with its inside cells and deck frame,
// the deck-edge faces, the cell-to-panel map and the deck pressure points.

#include <cstdint>
#include <utility>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "runtime/farray.hpp"
#include "solve/body/frame_transforms.hpp"
#include "solve/greenwater/greenwater_data.hpp"

namespace tavik::solve {

// The panels the deck is built from, one entry per body-list entry (body
// panel k is entry k of the per-body lists), and the panel positions of the
// panel model whose collocation points are the free-surface points.
struct GreenwaterState;

struct DeckModel {
  int32_t n_body = 0;              // body-list entries examined
  int32_t isym = 0;                // > 0: half-body model
  rt::FArray<float, 2> corners;    // (12, n_body) x1..x4, y1..y4, z1..z4
  rt::FArray<float, 2> normal;     // (3, n_body) unit normal, into the body
  rt::FArray<float, 2> centroid;   // (3, n_body) collocation point
  rt::FArray<float, 2> fs_point;   // (3, n_pos) collocation point of each panel position
  rt::FArray<int32_t, 1> fs_real;  // (n_pos) 1 for a real panel position, 0 for a ghost
};

// Corner q (1 to 4), coordinate c (1 x, 2 y, 3 z) of entry k.
inline float deck_corner(const DeckModel& m, int32_t k, int32_t q, int32_t c) {
  return m.corners(4 * (c - 1) + q, k);
}

// The deck model of the body's panel model pa: its npan body-list entries
// (dry panels included) and its ntot panel positions.
DeckModel deck_model_of_panels(const geometry::PANEL_ARRAYS& pa, int32_t npan, int32_t ntot,
                               int32_t isym);

// The signed angle that the segments (entry, edge) subtend at (x, y),
// x-y plane only: 2 pi inside a boundary run counter-clockwise, 0 outside.
float deck_angle_sum(float x, float y, const std::vector<std::pair<int32_t, int32_t>>& segments,
                     const DeckModel& m);
// The same over the four edges of entry k.
float deck_angle_sum4(float x, float y, int32_t k, const DeckModel& m);

struct DeckSetupInput {
  int32_t listing = 6;  // unit of the ERROR lines
  float X_GRN = 0;      // aft limit of the deck area, body frame, non-dimensional
  float DX_GRN = 0;     // cell size in the body x-y plane, non-dimensional
  int32_t NPRESS_GRN = 0;
  const rt::FArray<float, 1>* XPRESS_GRN = nullptr;  // deck pressure points, input frame
  const rt::FArray<float, 1>* YPRESS_GRN = nullptr;
  const rt::FArray<float, 1>* ZPRESS_GRN = nullptr;
  LoadingFrame frame;  // the input-to-body transformation
};

// Builds the deck grid of gs from its deck model. A deck without panels, a cell
// size that is not positive and deck-edge faces without a free-surface
// point stop the run (status 2) with an ERROR line on the listing.
void SET_GREENWATER_PANEL(const DeckSetupInput& in, GreenwaterState& gs);

// grn_edge_faces from the face records: which faces of a cell are deck
// edges (bit 0 the lower and bit 1 the upper face normal to x, bits 2 and 3
// those normal to y), so that a sweep reads a cell's face record only there.
void DECK_EDGE_FACES(GREENWATER_DATA& gw);

}  // namespace tavik::solve
