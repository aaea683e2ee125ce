#pragma once
// Modes of the hull and the base flow's mode derivatives.
//
// A mode is a way the hull can move: 1 to 6 the rigid-body motions (surge,
// sway, heave, roll, pitch, yaw, rotations about the origin), 7 and up the
// generalized modes whose shape z(x) is read from a file. For IFSBC = 3 the
// base flow is solved again on the hull displaced by a small amplitude eps
// times each of heave, roll and pitch, and the difference quotients of the
// base-flow velocity, (displaced - undisplaced) / eps, go to ".jou4" as one
// record per mode (u, v, w of every unknown).
//
// Single precision, non-dimensional, mesh frame with z = 0 at the calm water
// line.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/farray.hpp"
#include "setup/base_flow.hpp"

namespace tavik::setup {

// ---- shapes of the generalized modes ------------------------------------------

// One generalized mode's shape: the (x, f) pairs of its file, in file order.
struct ModeShape {
  std::string shape_name;      // the kind of line 1 (10 characters); only "z(x)"
  int32_t shape_npt = 0;       // number of pairs
  std::vector<float> shape_x;  // abscissae
  std::vector<float> shape_f;  // shape values
};

// The shape table (modes 7 .. number of modes) and the shape frame: its x
// axis (cos theta, 0, -sin theta), its z axis (sin theta, 0, cos theta), its
// origin (0, 0, -shape_z0).
struct ModeShapeTable {
  std::vector<ModeShape> shapes;  // shapes[k - 7] for mode k
  float shape_sin = 0, shape_cos = 1, shape_z0 = 0;
  float last_t = 0;  // the last shape value, kept between calls
};
inline ModeShapeTable mode_shape_table;

// The shape function at x by linear interpolation of the pairs, extrapolated
// linearly through the first or last two beyond them; a table of one pair is
// constant at its value, an empty one gives 0.
float FT_VALUE(const ModeShape& entry, float x);

// Displacement vector of mode k at point p; k <= 0 leaves result as it was.
void GET_MODE_VECTOR(float result[3], int32_t k, const float p[3]);

// Sets the shape frame (theta [rad], z offset) and, with more than six modes,
// reads the shape file of each generalized mode (names[k - 7] for mode k) on
// file_unit. Errors write their lines to lun and stop the run.
void GET_SHAPES(int32_t lun, int32_t file_unit, int32_t nmodes,
                const std::vector<std::string>& names, float theta, float z_offset);

// Reads the pairs of the shape file open on file_unit after its first line
// into entry.
void READ_FT(int32_t file_unit, int32_t lun, const std::string& file_name, ModeShape& entry);

// ---- the mode derivatives of the base flow --------------------------------------

// The displacement amplitude of the current mode, set by
// displace_panels_mode for basefl_mode_record.
struct ModeStepState {
  float eps = 0.05f;
};
inline ModeStepState mode_step_state;

// Most halvings of the amplitude: 0.05 / 2^20 is below 5e-8, where the
// single-precision difference quotients hold no digit.
inline constexpr int32_t max_amplitude_halvings = 20;

// Displaces every panel of the model along mode m from its undisplaced
// corners (corners0, 4 x 3 per unknown): eps starts at 0.05 and is halved
// until every wetted panel centre (z <= -0.001) stays below z = 0; corners
// on the water line stay on it, no corner rises above it. Centres above the
// water line (a dry hull sheet) take no part; when max_amplitude_halvings do
// not suffice the run stops naming the mode.
//   [in] lun, n (unknowns), m, corners0
void displace_panels_mode(int32_t lun, int32_t n, int32_t m, const rt::FArray<float, 3>& corners0);

// Base flow of the current (displaced) whole model of the mode step, with
// symmetry flag 0: kernel records, weights, matrix, solve and values at the
// unknowns, into the base-flow arrays. options as for basefl.
void basefl_mode(int32_t lun, int32_t nsheet_bf, int32_t nunk_bf, int32_t ntail, int32_t nbody_bf,
                 const BaseflowOptions& options);

// Reads the undisplaced velocities back from ".jou3" (7 reals per unknown,
// nunk unknowns), forms the difference quotients at the source unknowns
// (a mirrored unknown d > nunk against d - nunk, v changing sign) and writes
// one ".jou4" record of u, v, w for unknowns 1 .. nunk.
//   [in] lun, isym, jou3, jou4, nbody_bf, nunk  [in,out] u, v, w (nunk_bf)
void basefl_mode_record(int32_t lun, int32_t isym, int32_t jou3, int32_t jou4, int32_t nbody_bf,
                        float* u, float* v, float* w, int32_t nunk);

}  // namespace tavik::setup
