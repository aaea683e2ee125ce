#pragma once
// The mesh node nearest to each relative-motion, wave-elevation and
// slamming point: an exhaustive search over the nodes of every sheet except
// the body-problem hull sheets (KP = 2, MP = 1), whose nodes still count in
// the numbering. The relative-motion and wave-elevation points are compared
// in the horizontal plane, the slamming points in space. A half body's
// mirror image of node n in y = 0 has the number n + (all nodes): points
// with y < 0 are compared with the mirror images (for a half body; a
// slamming point always). Ties keep the lower number; a point farther than
// 1000 from every candidate keeps the index it had.

#include <cstdint>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"

namespace tavik::solve {

// The nearest nodes of the relative-motion and wave-elevation points, 100
// places each.
struct POINT_NODES {
  rt::FArray<int32_t, 1> rel_node{100};
  rt::FArray<int32_t, 1> wel_node{100};
};

// The search behind the three routines: n points (z null for a search in
// the horizontal plane), mirror images for points with y < 0 when mirror
// is set; node[i] is written only when a candidate lies within 1000.
void nearest_nodes(const geometry::PANEL_ARRAYS& pa, int32_t nsheet, int32_t n, const float* x,
                   const float* y, const float* z, bool mirror, int32_t* node);

// nodes.rel_node(1..NREL) of XREL, YREL among the nodes of pa.
void INITINDXREL(const input::TavikInp& inp, const geometry::PANEL_ARRAYS& pa, int32_t nsheet,
                 int32_t isym, POINT_NODES& nodes);
// nodes.wel_node(1..NWEL) of XWEL, YWEL among the nodes of pa.
void INITINDXWEL(const input::TavikInp& inp, const geometry::PANEL_ARRAYS& pa, int32_t nsheet,
                 int32_t isym, POINT_NODES& nodes);
// slam_node(1..n) of the slamming points (x, y, z) among the nodes of pa.
void INDXSLAMBOX(const geometry::PANEL_ARRAYS& pa, int32_t n, const float* x, const float* y,
                 const float* z, int32_t* slam_node, int32_t nsheet);

}  // namespace tavik::solve
