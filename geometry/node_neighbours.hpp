#pragma once
// Four panels and four weights for every node of every sheet, so that a
// node value is the weighted sum of four panel values (FIND_NEIGHBOUR).
// Inside a sheet they are the four panels around the node; on a sheet's
// edge the far-side panels are found on the other sheets of the same kind
// whose outline passes within one centimetre of the node. The table is also
// written to "neighbor.info".

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::geometry {

struct NeighbourInputs {
  int32_t nsheet = 0;
  const rt::FArray<int32_t, 1>* interior_flag = nullptr;  // (positions) 1 real panel
  const rt::FArray<int32_t, 1>* NP1 = nullptr;
  const rt::FArray<int32_t, 1>* NP2 = nullptr;
  const rt::FArray<int32_t, 1>* KP = nullptr;
  const rt::FArray<float, 2>* xct = nullptr;      // (3, positions)
  const rt::FArray<float, 2>* xcorner = nullptr;  // (12, positions) x1..x4, y1..y4, z1..z4
  float ALENGTH = 1.0f;                           // reference length [m]
};

// The four slots of every node: (4, nodes) each, nodes numbered sheet after
// sheet, first direction fastest.
struct NodeNeighbours {
  rt::FArray<int32_t, 2>* node_geo_index = nullptr;  // positions of the four panels
  rt::FArray<int32_t, 2>* node_panel = nullptr;      // their panel numbers
  rt::FArray<float, 2>* node_weights = nullptr;      // weights summing to 1
};

// Fills the tables and writes "neighbor.info"; messages go to unit.
void FIND_NEIGHBOUR(int32_t unit, const NeighbourInputs& in, const NodeNeighbours& out);

// w_i = (1/|d_i|^2) / sum_j (1/|d_j|^2): each inverse square in double
// stored as single, the sum in single, each quotient in double.
void inverse_square_weights(const double d1[3], const double d2[3], const double d3[3],
                            const double d4[3], float w[4]);

}  // namespace tavik::geometry
