#pragma once
// Module state of the set-up program: the panel model every set-up step reads
// (setup_panel_arrays), the run scalars shared with the off-body routines
// (setup_run_state) and the base-flow arrays (setup_matrix_arrays,
// baseflow_state).
//
// The model is indexed by spline unknown: a sheet of I x J panels carries
// NP1 x NP2 = (I + 2) x (J + 2) bi-quadratic B-spline coefficients, numbered
// sheet after sheet with the NP1 index fastest. Interior coefficients own one
// panel each; the border ring owns none and holds zeros in the geometry
// arrays (plen1 = plen2 = 1; pjac_inv and cgrad unset).
//
// All reals single precision, all lengths non-dimensional (over ALENGTH),
// angles in radians, coordinates in the mesh frame with z = 0 at the mean
// free surface. Arrays are 1-based and column-major.
//
// Capacity: with IFSBC = 3 on a half mesh (isym = 1) the per-sheet arrays
// hold 2 nsheet entries and the per-unknown arrays (except nbr9 and cgrad)
// 2 nunk, room for the mirrored half built by the base flow's mode step;
// nsheet and nunk keep the file's counts, the sheet capacity is nsheet_cap.
//
// Tests reset a block by assigning a fresh value.

#include <cstdint>
#include <string>

#include "runtime/farray.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::setup {

// Number of rigid-body modes; first extent of pgnorm.
inline constexpr int32_t setup_ndof = 6;
// Entries of the user off-body point arrays XOFF, YOFF, ZOFF.
inline constexpr int32_t max_user_offbody_points = 10000;

struct SetupPanelArrays {
  // ---- per sheet (extent nsheet_cap) ----
  rt::FArray<int32_t, 1> NP1;  // spline coefficients along direction 1 (panels + 2)
  rt::FArray<int32_t, 1> NP2;  // spline coefficients along direction 2 (panels + 2)
  rt::FArray<int32_t, 1> NP;   // NP1 x NP2, unknowns of the sheet
  rt::FArray<int32_t, 1> KP;   // sheet kind: 2 body (hull), 3 free surface, 1 neither
  rt::FArray<int32_t, 1> MP;   // second sheet code: on body sheets >= 1 wet hull, 0 dry

  // ---- per unknown (extent nunk, or 2 nunk under the capacity rule) ----
  rt::FArray<int32_t, 1> ipanel;     // 1 when the unknown owns a panel, else 0
  rt::FArray<int32_t, 2> nbr9;       // (9, nunk) 3 x 3 neighbour unknowns of the same sheet:
                                     // slot 3(b+1)+(a+1)+1 for offsets a along NP1, b along NP2;
                                     // slot 5 the unknown itself; 0 outside the sheet
  rt::FArray<float, 3> pcorner;      // (4, 3, .) corner, coordinate: the panel's four corners
  rt::FArray<float, 2> pxi;          // (4, .) in-plane xi of the corners (from pcol)
  rt::FArray<float, 2> peta;         // (4, .) in-plane eta of the corners (from pcol)
  rt::FArray<float, 2> pcol;         // (3, .) collocation point, mean of the corners
  rt::FArray<float, 2> pside;        // (4, .) side lengths, side k from corner k to k + 1
  rt::FArray<float, 2> pmom;         // (15, .) moments of xi^i eta^j, i + j <= 4, over the flat
                                     // panel; order (0,0) (1,0) (2,0) (3,0) (4,0) (0,1) (1,1)
                                     // (2,1) (3,1) (0,2) (1,2) (2,2) (0,3) (1,3) (0,4); 1st = area
  rt::FArray<float, 3> paxes;        // (3, 3, .) global-to-local rotation: rows 1, 2 the in-plane
                                     // unit axes, row 3 the unit normal
  rt::FArray<float, 2> pgnorm;       // (ndof, .) generalised normal (n, x cross n)
  rt::FArray<float, 1> pslope;       // skew s = -(dxi/deta) of the second mid-line, non-dim.
  rt::FArray<float, 1> pcos;         // 1 / sqrt(1 + s^2), non-dim.
  rt::FArray<float, 1> plen1;        // plan length between the midpoints of sides 1-2 and 3-4
  rt::FArray<float, 1> plen2;        // plan length between the midpoints of sides 4-1 and 2-3
  rt::FArray<float, 3> pjac;         // (3, 3, .) rows: tangents t1, t2 of the bilinear map at the
                                     // centre, unit normal
  rt::FArray<float, 3> pjac_inv;     // (3, 3, .) inverse of pjac
  rt::FArray<float, 3> cgrad;        // (3, 3, nunk) inverse of the collocation-grid tangents and
                                     // normal; read by no later step
  rt::FArray<float, 2> pmom13;       // (13, .) far-field record of the influence kernel
  rt::FArray<float, 2> pmom2;        // (2, .) kernel tolerance length (1.0) and panel area
  rt::FArray<int32_t, 1> body_list;  // panel-owning unknowns of body sheets (KP = 2), in
                                     // unknown order; length nbody; one base-flow source each

  // ---- user off-body points (10000 entries each), made non-dim. and local ----
  rt::FArray<float, 1> XOFF;
  rt::FArray<float, 1> YOFF;
  rt::FArray<float, 1> ZOFF;

  // ---- free-surface filters, only in runs with B_FILTER ----
  rt::FArray<int32_t, 1> lufilt;        // file unit of each free-surface sheet's filter file
  rt::FArray<std::string, 1> filtfile;  // its name (200 characters)

  // ---- loading-condition copy of the control-surface routines ----
  float cs_lc_offset[3] = {0, 0, 0};  // dx, dy, dz of the mesh, non-dim.
  float cs_lc_angles[3] = {0, 0, 0};  // heel, trim, rotz [rad]
  bool cs_rotate_first = false;       // rotate before translating
};
inline SetupPanelArrays setup_panel_arrays;

// Scalars shared by the driver and the off-body routines.
struct SetupRunState {
  int32_t NOFFUDF = 0;      // number of user off-body points
  int32_t ncspan = 0;       // control-surface panels
  int32_t nwlseg = 0;       // control-surface waterline segments
  int32_t noffpts = 0;      // off-body points read back from "xoffbody.lis"; > 0: off-body journals
  int32_t noff_pot = 0;     // off-body points where the potential is evaluated
  int32_t noff_interp = 0;  // off-body points obtained by interpolation
  int32_t noff_pan = 0;     // support panels of the off-body placement
};
inline SetupRunState setup_run_state;

// The base flow's arrays, allocated by basefl and kept to the end of the run.
struct SetupMatrixArrays {
  rt::FArray<float, 1> bf_ux;      // (nunk) du/dx on interior free-surface unknowns, else 0
  rt::FArray<float, 1> bf_uvxy;    // (nunk) (du/dy + dv/dx) / 2 on the same unknowns
  rt::FArray<float, 1> bf_vy;      // (nunk) dv/dy on the same unknowns
  rt::FArray<float, 1> bf_phi;     // (nunk_bf) base-flow potential at the collocation points
  rt::FArray<float, 1> bf_u;       // (nunk_bf) base-flow velocity x, unit forward speed
  rt::FArray<float, 1> bf_v;       // (nunk_bf) base-flow velocity y
  rt::FArray<float, 1> bf_w;       // (nunk_bf) base-flow velocity z
  rt::FArray<float, 1> bf_weight;  // (nunk_bf) flux weight of each unknown, non-dim.
  rt::FArray<float, 1> bf_sigma;   // (nbody_bf) right-hand side, then source strengths
  rt::FArray<float, 2> bf_amat;    // (nbody_bf, nbody_bf) dense source influence matrix
  rt::FArray<int32_t, 1> bf_list1, bf_list2, bf_list3,
      bf_list4;                      // (nbody_bf) basis-flow work lists
  rt::FArray<float, 1> bf_off_phi;   // (noffpts) potential at the off-body points
  rt::FArray<float, 1> bf_off_u;     // (noffpts) velocity x at the off-body points
  rt::FArray<float, 1> bf_off_v;     // (noffpts) velocity y
  rt::FArray<float, 1> bf_off_w;     // (noffpts) velocity z
  rt::FArray<float, 3> bf_corners0;  // (4, 3, nunk_bf) undisplaced corners of the mode step
};
inline SetupMatrixArrays setup_matrix_arrays;

// Working counts of the base flow: twice nunk, nsheet and nbody when the half
// hull is mirrored for the mode step, otherwise equal to them.
struct BaseflowState {
  int32_t nunk_bf = 0;
  int32_t nsheet_bf = 0;
  int32_t nbody_bf = 0;
};
inline BaseflowState baseflow_state;

// Copies the mesh's loading condition for the control-surface routines.
inline void set_cs_lc_transform(float dx, float dy, float dz, float heel, float trim, float rotz,
                                bool rotate_first) {
  SetupPanelArrays& s = setup_panel_arrays;
  s.cs_lc_offset[0] = dx;
  s.cs_lc_offset[1] = dy;
  s.cs_lc_offset[2] = dz;
  s.cs_lc_angles[0] = heel;
  s.cs_lc_angles[1] = trim;
  s.cs_lc_angles[2] = rotz;
  s.cs_rotate_first = rotate_first;
}

// A point (x, y, z) into the mesh frame of the stored loading condition.
inline void cs_point_to_local(float p[3]) {
  const SetupPanelArrays& s = setup_panel_arrays;
  support::to_local_coords(p[0], p[1], p[2], s.cs_lc_offset[0], s.cs_lc_offset[1],
                           s.cs_lc_offset[2], s.cs_lc_angles[0], s.cs_lc_angles[1],
                           s.cs_lc_angles[2], s.cs_rotate_first);
}

}  // namespace tavik::setup
