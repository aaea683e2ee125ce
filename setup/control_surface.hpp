#pragma once
// The control surface of a wave-added-resistance run: walls from the mean
// free surface down and a bottom, all around the wet hull, as flat panels and
// waterline segments (the control-surface model that the off-body points
// are placed on and the solver integrates over), and the card file
// "T7304.FEM" that holds the same surface for a later run.
//
// Three producers fill the model, one per run: the elliptic box
// (getcsdim, gencsmesh, here), the cut-level generator (gencsmesh_new,
// setup/cut_level.hpp) and the reader of a predefined surface
// (gencs_fromfem, setup/control_surface_reader.hpp).
//
// The model is non-dimensional (lengths over ALENGTH) in the mesh frame,
// z = 0 at the mean free surface; normals point out of the volume the
// surface encloses (away from the hull). "T7304.FEM" holds input
// coordinates, what the reader reads: the mesh frame turned back with the
// loading-condition copy and scaled by ALENGTH; so a surface written by one
// run and read by the next is the same surface for any ALENGTH and loading
// condition.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/farray.hpp"
#include "support/results/card_format.hpp"

namespace tavik::setup {

// The control-surface model; the counts are setup_run_state.ncspan and
// setup_run_state.nwlseg. Allocated by the one producer of the run and kept
// to the end of the run.
struct ControlSurfaceModel {
  rt::FArray<float, 2> cs_pan_centre;  // (3, ncspan) panel centroid, non-dim.
  rt::FArray<float, 2> cs_pan_normal;  // (3, ncspan) unit normal out of the enclosed volume
  rt::FArray<float, 1> cs_pan_area;    // (ncspan) panel area, non-dim.
  rt::FArray<float, 2> cs_wl_mid;      // (2, nwlseg) waterline segment midpoint (x, y), z = 0
  rt::FArray<float, 2> cs_wl_normal;   // (2, nwlseg) horizontal unit normal, outwards
  rt::FArray<float, 1> cs_wl_length;   // (nwlseg) segment length, non-dim.
  // Reference length of the card file [m]: its coordinates are the mesh
  // frame's times this (ALENGTH of the run).
  float cs_card_length = 1.0f;
};
inline ControlSurfaceModel control_surface_model;

// Allocates the model for ncspan panels and nwlseg segments (and sets the
// two counts); false when the storage cannot be had.
[[nodiscard]] bool allocate_control_surface_model(int32_t ncspan, int32_t nwlseg);

// The stored reference length of "T7304.FEM", set with the loading-condition
// copy on every route.
inline void set_cs_card_length(float ALENGTH) {
  control_surface_model.cs_card_length = ALENGTH;
}

// ---- area and normal routines of the control-surface producers ----------

// Squared area of the plan triangle (A, B, C) by Heron's formula on the
// x, y side lengths; never negative.
float triAreaSquared(const float A[2], const float B[2], const float C[2]);
// The same in three dimensions.
float triAreaSquared3(const float p1[3], const float p2[3], const float p3[3]);
// Centroid of the quadrilateral c1..c4 split along c2-c4 into (c1, c2, c4)
// and (c2, c3, c4), area-weighted (the corners' mean for a panel of no area).
void quad_centroid(const float c1[3], const float c2[3], const float c3[3], const float c4[3],
                   float centre[3]);
// Unit normal (c4 - c2) x (c3 - c1) / |...| (zero for a panel of no area).
void quad_normal(const float c1[3], const float c2[3], const float c3[3], const float c4[3],
                 float normal[3]);
// Area of the same two triangles.
float quad_area(const float c1[3], const float c2[3], const float c3[3], const float c4[3]);

// Unit normal (dy, -dx) / l on the right of a waterline side (dx, dy) of
// length l; zero for a side of no length.
inline void waterline_normal(float dx, float dy, float l, float n[2]) {
  n[0] = l > 0 ? dy / l : 0.0f;
  n[1] = l > 0 ? -dx / l : 0.0f;
}

// ---- error blocks and the card file --------------------------------------

// The error block of the control-surface routines on the listing: an empty
// line, the header ("ERROR: Detected in <routine>: " as the routine spells
// it), the message lines and (unless the routine's block has none) an empty
// line; then the error stop.
[[noreturn]] void cs_error_stop(int32_t lun, std::string_view header,
                                std::initializer_list<std::string_view> lines,
                                bool closing_empty_line = true);

// "T7304.FEM" being written: the cards of the control-surface file with
// their fixed contents. Node and element numbers run on from 1.
class CsCardWriter {
 public:
  explicit CsCardWriter(int32_t lun);
  // GNODE and GCOORD of the next node at the mesh-frame point (x, y, z),
  // written in input coordinates; returns its number.
  int32_t node(float x, float y, float z);
  // GELMNT1 (flat quadrilateral shell), BEUSLO of load case 1 with the
  // pressure value (+1 or -1: the side that faces the fluid) and GELREF1.
  void element(int32_t n1, int32_t n2, int32_t n3, int32_t n4, float pressure);
  // BNBCD of node 1, IEND, and the checked close; a failed write or close
  // stops the run naming the file (routine names the writer).
  void finish(std::string_view routine);

 private:
  int32_t lun_;
  support::CardFile file_;
  int32_t nodes_ = 0;
  int32_t elements_ = 0;
};

inline constexpr const char* cs_file_name = "T7304.FEM";

// ---- the elliptic box ------------------------------------------------------

// The upright elliptic cylinder around the wet hull.
struct CsBox {
  float xc = 0, yc = 0;  // centre of the ellipse in plan, non-dim.
  float a = 0, b = 0;    // semi-axes along x and y, non-dim.
  float depth = 0;       // depth of the flat bottom below z = 0, non-dim.
  int32_t isym = 0;      // 1: half hull, y >= 0 only
};

// Extent of the wet-hull collocation points scaled by CSDIMFACTOR(1:3);
// stops ("Control surface is too small to hold the wet hull!") when a corner
// of a wet-hull panel lies outside the ellipse in plan.
CsBox getcsdim(int32_t lun, const float CSDIMFACTOR[4], int32_t nsheet, int32_t isym);

// Panels and waterline segments of the box (a quarter, mirrored to two or
// four), into the model and into "T7304.FEM". r is the growth ratio of the
// wall rows (CSDIMFACTOR(4)); r = 1 gives equal rows, r < 0 stops.
void gencsmesh(int32_t lun, const CsBox& box, const int32_t CSNOELM[3], float r);

// Levels of a geometric series of n layers from 0 down to -depth, each
// r times as thick as the one above it: z(1) = 0 .. z(n + 1) = -depth.
// r = 1 gives equal layers.
std::vector<float> geometric_levels(float depth, float r, int32_t n);

}  // namespace tavik::setup
