#pragma once
// Boundary-panel connectivity: one record for every position of the ghost
// ring of every sheet, naming the real panel just inside it, whether it is a
// sheet corner or lies on the symmetry plane, and which real panel of another
// sheet continues across its edge. The records are module data, built once by
// FIND_CONNECTIVITY and released by free_pancon.

#include <array>
#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::geometry {

// The boundary-position record; a fresh record holds the initial values.
struct pancon {
  bool corner = false;  // one of the four corners of its sheet
  std::array<int32_t, 9> jc{-1, -1, -1, -1, -1,
                            -1, -1, -1, -1};  // corners: 3 x 3 block of positions, jc(1,1) = itself
  std::array<double, 3> posy0{
      3.4028234663852886e38, 3.4028234663852886e38,
      3.4028234663852886e38};  // symmetry-plane records: midpoint of the shared edge
  bool zero_y = false;         // shared edge on the symmetry plane y = 0
  bool outer = false;          // no sheet of the same kind across the edge (or edge collapsed)
  int32_t isheet = -1;         // sheet of the boundary position
  int32_t iedge = -1;          // edge of panel i facing the boundary position
  int32_t jedge = -1;          // edge of panel j nearest to the mid-edge point
  int32_t jsheet = 0;          // sheet of panel j
  int32_t ieqn = -1;           // global number of the boundary position (its equation row)
  int32_t i = -1;              // real panel inside (for a corner the diagonal one)
  int32_t j = -1;              // matched real panel of another sheet, -1 none
  int32_t i_kp = -1;           // KP of sheet isheet
  int32_t j_kp = -1;           // KP of sheet jsheet
  int32_t iglview = -1;        // sequence number of i among the real panels of its sheet
  int32_t jglview = -1;        // sequence number of j among the real panels of its sheet
  int32_t ktype = -1;          // 1 or 2: side of a shared edge; -1 no match
  double u = 0.0, v = 0.0;     // local coordinates of the matched point on edge jedge of j
  int32_t jbeyond = -1;        // position beyond edge jedge of panel j

  // jc(p, q), 1-based, column-major.
  int32_t& jc_at(int p, int q) { return jc[(p - 1) + 3 * (q - 1)]; }
  int32_t jc_at(int p, int q) const { return jc[(p - 1) + 3 * (q - 1)]; }
};

// Module state: the records and their count.
struct PanelConnectivity {
  rt::FArray<pancon, 1> records;  // pancon(1 .. n_boundary_panel)
  int32_t n_boundary_panel = 0;
  bool built = false;
};
inline PanelConnectivity panel_connectivity;

// Builds the records. Errors (records already built, inconsistent sheet sizes,
// a boundary row on a real panel or a ghost inner panel) write "ERROR:" lines
// to the message unit and stop the run.
//   [in] message_unit, isym (1 = half body), nsheet, indom, NP1, NP2, KP, panel_corners
void FIND_CONNECTIVITY(int32_t message_unit, int32_t isym, int32_t nsheet,
                       const rt::FArray<int32_t, 1>& indom, const rt::FArray<int32_t, 1>& NP1,
                       const rt::FArray<int32_t, 1>& NP2, const rt::FArray<int32_t, 1>& KP,
                       const rt::FArray<float, 2>& panel_corners);

// The geometric search for record ip of FIND_CONNECTIVITY.
void find_cross_sheet_neighbour(int32_t ip, int32_t nsheet, const rt::FArray<int32_t, 1>& indom,
                                const rt::FArray<int32_t, 1>& NP1,
                                const rt::FArray<int32_t, 1>& NP2, const rt::FArray<int32_t, 1>& KP,
                                const rt::FArray<float, 2>& panel_corners);

// 1 and the record's j for the first record with ieqn = k, j > 0 and
// i_kp = j_kp; otherwise 0 and j unchanged.
int32_t find_pancon_entry(int32_t k, int32_t& j);

// True when position ieqn is the ghost of an edge whose shared edge lies on
// the symmetry plane y = 0 of a half body (false when no records are built).
bool on_symmetry_plane(int32_t ieqn);

// Releases the records if they are built.
void free_pancon();

// Writes "connectivity.info" (unit 400) with every record and the
// collocation points of its panels; a file that cannot be written is an
// error stop reported on message_unit.
void write_connectivity_info(int32_t message_unit, const rt::FArray<float, 2>& xct);

}  // namespace tavik::geometry
