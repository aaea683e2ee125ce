#pragma once
// Geometry of every spline position of the sheet grids: the 3 x 3 stencil of
// surrounding positions, the real-panel flags, the flat-panel geometry of each
// real panel (collocation point, local frame, local corners, side lengths,
// area moments, generalized normal, skew and median lengths, Jacobian and its
// inverse) and the inverse Jacobians of the collocation-point derivatives.
// Run once per model, in that order, at the end of the sheet file reader.

#include <cstdint>
#include <string>

#include "geometry/panel_arrays.hpp"

namespace tavik::geometry {

// neighbour_stencil(3*(dj+1) + (di+1) + 1, l) = global number of position
// (a+di, b+dj) of the same sheet, 0 outside the sheet.
void build_neighbour_stencil(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                             const rt::FArray<int32_t, 1>& NP2, int64_t npositions,
                             rt::FArray<int32_t, 2>& neighbour_stencil);

// indom = 1 for the real panels, 0 for the ring of ghost positions.
void mark_real_panels(int32_t nsheet, const rt::FArray<int32_t, 1>& NP1,
                      const rt::FArray<int32_t, 1>& NP2, rt::FArray<int32_t, 1>& indom);

// Geometry of one flat quadrilateral from its corner table
// (x1..x4, y1..y4, z1..z4).
//   [out] centroid(3); axes(3x3, column-major, rows e1, t2, n);
//   local(12): xi1..xi4, eta1..eta4, zeta1..zeta4; moments(15); sides(4).
// Degenerate panels (a vanishing mean edge vector or normal) give zero axes
// and moments; with a vanishing mean edge vector local and sides are not
// written.
void panel_geometry(const float corners[12], float centroid[3], float axes[9], float local[12],
                    float moments[15], float sides[4]);

// Everything the sheet reader keeps of one real panel, from its corner table
// (x1..x4, y1..y4, z1..z4): the flat-panel geometry, the rigid-body
// generalized normal, skew and median lengths, and the Jacobian (rows: the
// mean edge vectors and the unit normal) with its inverse. A singular
// Jacobian stops the run.
struct RealPanel {
  float centroid[3];         // collocation point, mean of the corners
  float axes[9];             // column-major, rows e1, t2, n
  float xi[4], eta[4];       // corners in the panel frame
  float sides[4];            // side k from corner k to k + 1
  float moments[15];         // area moments, first the area
  float mode_normal[6];      // (n, x cross n)
  float skew_tan, skew_cos;  // skew of the second median and 1 / sqrt(1 + skew^2)
  float length_i, length_j;  // median lengths
  float jacobian[9];         // column-major
  float jacobian_inv[9];     // column-major
};
// False, with the reason in singular, when the panel's Jacobian is singular
// (a degenerate panel: an infinite corner, or corners that coincide).
[[nodiscard]] bool real_panel_geometry(const float corners[12], RealPanel& g,
                                       std::string& singular);

// Ghost positions get the ghost values (zeros, length_i = length_j = 1);
// real panels their flat-panel geometry, generalized normal, medians and
// Jacobian with its inverse. A singular Jacobian stops the run.
// mode_normal components beyond 6 (flexible modes) are left as they are on
// real panels and zeroed on ghosts.
void panel_geometry_pass(int64_t npositions, PANEL_ARRAYS& pa);

// Inverse of the matrix with rows dxct/da, dxct/db and n for every real panel
// (one-sided differences at the sheet's edges; a difference that reaches
// beyond a sheet with a single real panel along a direction takes the zero of
// a ghost position). A singular matrix stops the run.
void centroid_derivative_pass(int32_t nsheet, PANEL_ARRAYS& pa);

}  // namespace tavik::geometry
