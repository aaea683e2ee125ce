#pragma once
// Pressure points matched to the body panels, the panel points moving with
// the body every step, and the small geometric helpers of panel cutting.

#include <cstdint>
#include <span>

#include "geometry/body_motion.hpp"
#include "geometry/panel_arrays.hpp"
#include "runtime/farray.hpp"

namespace tavik::geometry {

// Where the body system sits in the global system: trim angle theta [rad]
// about y and the x and z offsets x0, z0 (non-dimensional).
struct BodyPlacement {
  float theta = 0, x0 = 0, z0 = 0;
};

// Matches every pressure point (XPRESS, YPRESS, ZPRESS, NPRESS of them) to
// the body-list entry (1..nbody+npan_dry) whose collocation point is
// nearest (the first of equal distances), prints the matching on the
// listing (unit 6) and replaces the point by that collocation point placed
// in the global system. matched_panel gets the panel number; matched_entry
// the list position (written only when HS_INCLUDED is false). No body panel
// to match stops the run.
void match_pressure_points(int32_t NPRESS, std::span<float> XPRESS, std::span<float> YPRESS,
                           std::span<float> ZPRESS, std::span<int32_t> matched_panel, int32_t nbody,
                           int32_t npan_dry, const BodyPlacement& placement,
                           std::span<int32_t> matched_entry, bool HS_INCLUDED,
                           const PANEL_ARRAYS& pa);

struct PointMotionInputs {
  int32_t ILIN = 0;
  int32_t nbody = 0, npan_dry = 0;
  int32_t nsheet = 0;         // sheets of the file
  int32_t isym = 0;           // 1: a mirror half follows, mirror_offset positions on
  int64_t mirror_offset = 0;  // positions of the file's sheets
  float X = 0, Y = 0;         // the body frame's x and y offsets at the level
  BodyMotion motion;          // displacements at the level and the rotation
  // Flexible-mode shape vectors (3, 7:nmodes, positions), modes above 6 only.
  const rt::FArray<float, 3>* flex_shape = nullptr;
  int64_t clear_positions = 0;  // entries of position_xyz cleared first
  int64_t clear_entries = 0;    // entries of body_xyz cleared first
};

// Moves the panel points with the body: position_xyz (3, positions) the
// collocation points, body_xyz (3, entries) the body-list points. Linear
// runs shift in x only; nonlinear runs move the hull with the full rigid
// motion and its flexible modes and the free surface with the body's
// horizontal motion and yaw. Base coordinates are xct.
void update_point_coordinates(const PointMotionInputs& in, const PANEL_ARRAYS& pa,
                              rt::FArray<float, 2>& body_xyz, rt::FArray<float, 2>& position_xyz);

// ---- panel cutting ----------------------------------------------------------

// Sets n reals to zero.
void clear_reals(float* a, int32_t n);

// y = A x for a square matrix of order n, columns contiguous.
void matrix_times_vector(const float* A, const float* x, float* y, int32_t n);

// The identifier of the point nearest to (x0, y0) by horizontal distance;
// 0 when none is closer than sqrt(1e8).
int32_t nearest_in_plane(float x0, float y0, std::span<const float> x, std::span<const float> y,
                         std::span<const int32_t> ids);

// For each corner k flagged 1 puts p there, and q at the corners k+2 and
// k+3 (cyclic): a cut panel becomes a triangle. corners: (4, 3) rows by corner.
void collapse_corners(float corners[4][3], const int32_t flags[4], const float p[3],
                      const float q[3]);

// For each corner flagged 1 puts p there; for each corner flagged -1 puts q
// at the following corner (cyclic).
void replace_corners(float corners[4][3], const int32_t flags[4], const float p[3],
                     const float q[3]);

// The point where the coordinate `dir` (0 = x, 1 = y) of the segment from a
// to b meets the surface of heights ha (at a) and hb (at b): linear
// interpolation along that coordinate; false when the coordinate difference
// is below 1e-10.
bool one_direction_crossing(int dir, const float a[3], const float b[3], float ha, float hb,
                            float out[3]);

// Where the edge from corner p to corner q of a panel meets a surface given
// by its heights at the corners: the crossing along x and along y, the mean
// surface height of the valid directions (the height at corner r when
// neither is valid).
void edge_surface_crossing(const float corners[4][3], const float heights[4], int p, int q, int r,
                           float out[3]);

}  // namespace tavik::geometry
