#pragma once
// Off-body points of the set-up program: the points at which the solver
// reports the flow away from the panels (the user's points XOFF, YOFF, ZOFF
// and, with wave added resistance, one point per control-surface panel and
// per waterline segment). They are handed through the list "xoffbody.lis",
// read back and placed one by one:
//   class 1  deep, or outside the free-surface mesh: the potential is
//            evaluated by the boundary integral at a group of seven
//            evaluation points (the point and six finite-difference
//            neighbours);
//   class 2  on the free surface: interpolated bilinearly from a cell of four
//            free-surface collocation points;
//   class 3  near the free surface: interpolated like class 2, and each
//            corner panel of the cell becomes a support panel carrying two
//            groups of seven evaluation points at two depths below it.
// The result (offbody_setup_data) goes to the ".jouxoff" journal; the
// evaluation points get their influence rows (seteqn_offbody), the placed
// points the base flow (FSTGRDOFF).
//
// All reals single precision, non-dimensional, in the mesh frame with z = 0
// at the mean free surface. Arrays are 1-based through their accessors; the
// lists grow one entry (one group of seven evaluation points) at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/farray.hpp"
#include "setup/control_surface.hpp"  // triAreaSquared, shared with the control surface

namespace tavik::setup {

// The control surface as the off-body points take it from its producer:
// counts and column-major arrays of the producer's model (all non-dim.,
// mesh frame). Empty when the run builds no control surface.
struct ControlSurfacePoints {
  int32_t ncspan = 0;                    // control-surface panels
  int32_t nwlseg = 0;                    // waterline segments
  const float* cs_pan_centre = nullptr;  // (3, ncspan) panel centroids
  const float* cs_pan_normal = nullptr;  // (3, ncspan) unit normals
  const float* cs_pan_area = nullptr;    // (ncspan) areas
  const float* cs_wl_mid = nullptr;      // (2, nwlseg) segment midpoints (z = 0)
  const float* cs_wl_normal = nullptr;   // (2, nwlseg) horizontal unit normals
  const float* cs_wl_length = nullptr;   // (nwlseg) segment lengths
};

// The off-body set-up data: classes, evaluation points, interpolation records
// and support panels. Counts: noffpts = off_class.size(), noff_pot =
// pot_count(), noff_interp = interp_count(), noff_pan = offpan_panel.size().
struct OffbodySetupData {
  // ---- per off-body point o = 1 .. noffpts ----
  rt::FArray<int32_t, 1> off_class;  // 1 evaluated, 2 on the free surface, 3 near it
  rt::FArray<float, 2> off_xyz;  // (3, noffpts) the point as placed (y mirrored, see off_mirror)
  rt::FArray<int32_t, 1> off_potidx;  // class 1: first of its seven evaluation points, else 0
  rt::FArray<int32_t, 1> off_intidx;  // classes 2, 3: its interpolation record, else 0
  rt::FArray<int32_t, 1> off_mirror;  // (NOFFUDF) 1: user point given at y < 0 on a half body

  // ---- growing lists ----
  std::vector<float> pot_xyz;         // 3 per evaluation point, in groups of seven
  std::vector<int32_t> offpan_panel;  // unknown of each support panel (free-surface sheet)
  std::vector<int32_t> offpan_first;  // its first evaluation point (7 at R1, then 7 at R2)
  std::vector<int32_t> interp_cell;   // 4 per record: unknowns of the cell, in corner order
  std::vector<int32_t>
      interp_offpan;             // 4 per record: support panel of each corner (0: on the surface)
  std::vector<float> interp_st;  // 2 per record: local (s, t) in the cell
  std::vector<int32_t> interp_side;     // cell number 1 .. 4, or the half-body side
  std::vector<int32_t> interp_symedge;  // 1: the enclosing panel has a side on y = 0
  std::vector<float> interp_edge_t;     // with symedge: t of the symmetry-plane point

  // Working values of the list's first record.
  float G1 = 0, G2 = 0, G3 = 0;  // finite-difference steps in x, y, z
  float R1 = 0, R2 = 0;          // depth ratios of the support panels

  int32_t pot_count() const { return static_cast<int32_t>(pot_xyz.size() / 3); }
  int32_t interp_count() const { return static_cast<int32_t>(interp_side.size()); }
  float pot(int32_t c, int32_t j) const { return pot_xyz[3 * static_cast<size_t>(j - 1) + c - 1]; }
  int32_t cell(int32_t k, int32_t i) const {
    return interp_cell[4 * static_cast<size_t>(i - 1) + k - 1];
  }
  int32_t offpan(int32_t k, int32_t i) const {
    return interp_offpan[4 * static_cast<size_t>(i - 1) + k - 1];
  }
};
inline OffbodySetupData offbody_setup_data;

// ---- the list file ------------------------------------------------------------

// Writes "xoffbody.lis": N, G1, G2, G3, R1, R2, then the NOFFUDF user points
// (XOFF, YOFF, ZOFF of setup_panel_arrays, already local) and, with INFWADD >= 1,
// the control-surface panel centres and waterline midpoints (z = 0). Gk is
// the waterline length times DIFFGRIDSIZE(k) percent. A failed write stops
// the run naming the file.
//   [in] INFWADD, wl_xmax, wl_xmin, NOFFUDF, DIFFGRIDSIZE(3), FSDISRATIO(2), cs
void write_xoffbody_lis(int32_t INFWADD, float wl_xmax, float wl_xmin, int32_t NOFFUDF,
                        const rt::FArray<float, 1>& DIFFGRIDSIZE,
                        const rt::FArray<float, 1>& FSDISRATIO, const ControlSurfacePoints& cs);

// ---- placement ----------------------------------------------------------------

// Reads "xoffbody.lis" back and places every point (class, evaluation groups,
// interpolation record, support panels) into offbody_setup_data; sets
// noffpts, noff_pot, noff_interp and noff_pan of setup_run_state and prints
// the "Off-body points" table on lun. Every failure writes its block on lun
// and stops the run.
//   [in] lun, nsheet, nunk, isym, INFWADD, NOFFUDF, cs (its counts, for the table)
void OffbodyPoint_Setup(int32_t lun, int32_t nsheet, int32_t nunk, int32_t isym, int32_t INFWADD,
                        int32_t NOFFUDF, const ControlSurfacePoints& cs);

// ---- the geometric routines ---------------------------------------------------

// Plan area of the quadrilateral P1 P2 P3 P4, split along P2-P4.
float quadAreaXY(const float P1[2], const float P2[2], const float P3[2], const float P4[2]);

// Appends the group of seven evaluation points of P: P, x -/+ G1, y -/+ G2
// (y - G2 clamped to 0 on a half body), z -/+ G3 (1.5 z and 0.5 z when the
// upper one would reach the free surface).
void addNewIntegralPoints(const float P[3], float G1, float G2, float G3, int32_t isym);

// 0, or -1 when one of P and its six neighbours P +- G lies inside the wet
// hull: when the way to it from its nearest point on the wet panels leans
// into the hull, along that panel's normal (normals point into the hull),
// by more than 30 degrees from the panel's plane. A point beside a sharp
// edge of the hull, behind the plane of the face beyond the edge, is outside.
int32_t checkPointInHull(int32_t nsheet, int32_t isym, const float P[3], float G1, float G2,
                         float G3);

// Local coordinates (s, t) of P in the bilinear cell whose corners 1 .. 4 sit
// at (s, t) = (0, 0), (1, 0), (1, 1), (0, 1). fail = 1 (and (0, 0)) when the
// map's s cannot be solved for; a point the map does not reach gives NaN.
// Of the two roots of the map's quadratic in t the one that tends to the
// parallelogram's as the cell becomes one, computed so that it keeps its
// digits there.
//   [in] corners (x, y of corners 1 .. 4, column-major 2 x 4), P  [out] st, fail
void invBilinear(const float corners[8], const float P[2], float st[2], int32_t& fail);

// The interpolation cell of P around the enclosing free-surface panel p: the
// first of the four cells of collocation points around p that holds P
// (0 <= s, t <= 2), else the nearest if |s|, |t| <= 0.75; on a half body, the
// cell and edge data of a panel with a side on y = 0.
struct LocalCoordResult {
  int32_t cell[4] = {0, 0, 0, 0};  // unknowns of the cell corners
  float st[2] = {0, 0};
  int32_t symedge = 0;
  float edge_t = 0;
  int32_t side = 0;
  int32_t status = 0;  // 0 found, 1 failed
};
LocalCoordResult findLocalCoord(int32_t p, const float P[2], int32_t isym);

// ---- the journal --------------------------------------------------------------

// Writes the ".jouxoff" records (point classes and positions, mirror flags on
// a half body, evaluation points, interpolation records, support panels,
// INFWADD and, with INFWADD >= 1, the control surface's panel areas and
// normals and waterline lengths and normals). A failed write stops the run.
//   [in] unit, INFWADD, isym, NOFFUDF, cs
void writexoffwcs(int32_t unit, int32_t INFWADD, int32_t isym, int32_t NOFFUDF,
                  const ControlSurfacePoints& cs);

}  // namespace tavik::setup
