#pragma once
// The cut-level control surface: the body panels are cut by horizontal
// planes from the mean free surface down to a depth in proportion to the
// draft; every cut is ordered into chains, moved away from the hull by a
// distance in proportion to the cut panels' size, and tied into ring groups
// whose plan outlines follow the outermost section met so far; vertical
// walls stand on each group's outline, one ring of points per level, closed
// by a flat bottom between the deepest ring and a spine inside it.
//
// All lengths non-dimensional in the mesh frame (z = 0 the mean free
// surface). Segments run with the body on their left: the hull panel normals
// point into the body.

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/farray.hpp"

namespace tavik::setup {

// Ring description of a cut-level surface (the groups' rings and bottoms).
struct CsRingDescription {
  int32_t cs_ngroup = 0;                // ring groups
  rt::FArray<int32_t, 1> cs_nlevel;     // (ngroup) rings of each group, ncut + 1
  rt::FArray<int32_t, 1> cs_npts;       // (ngroup) points on each ring and bottom row
  rt::FArray<int32_t, 1> cs_ring_open;  // (ngroup) 1: open rings ending on y = 0, 0: closed
  rt::FArray<int32_t, 1> cs_nrow;       // (ngroup) row intervals of the bottom
  rt::FArray<float, 1> cs_zlevel;       // (ncut + 1) z of each cut level, non-dim.
  rt::FArray<float, 4> cs_ring_xy;      // (2, maxpts, ncut + 1, ngroup) ring points (x, y)
  rt::FArray<float, 4> cs_bottom_xy;    // (2, maxpts, maxrow + 1, ngroup) bottom rows (x, y)
};
inline CsRingDescription cs_rings;

// One plan segment (x1, y1, x2, y2) from its start to its end.
using CutSegment = std::array<float, 4>;
using SegmentChain = std::vector<CutSegment>;

// The ring groups tracked down the levels: each group's outline in chain
// order.
struct TrackedGroups {
  std::vector<SegmentChain> outlines;
  int32_t trk_ngroup() const { return static_cast<int32_t>(outlines.size()); }
};
inline TrackedGroups tracked_groups;

// The work arrays of one level's cut (capacity maxseg).
struct LevelCut {
  int32_t nseg = 0;
  rt::FArray<float, 2> seg_normal;  // (2, maxseg) horizontal unit normal
  rt::FArray<float, 1> seg_size;    // (maxseg) size of the level's cut panels
  rt::FArray<float, 3> seg_xy;      // (2, 2, maxseg) coordinate, end point (1 start, 2 end)
};

// The chains of one level after ordering.
struct LevelChains {
  int32_t ngroup = 0;
  rt::FArray<int32_t, 1> seg_group;  // (nseg) chain of each segment, 0 when left out
  rt::FArray<int32_t, 1> seg_order;  // (nseg) segment numbers in chain order
  rt::FArray<int32_t, 2> seg_link;   // (2, nseg) segment joining the start / the end; -1 loose
};

// Whole generator: levels, cuts, offsets, groups, rings, bottoms, the file
// "T7304.FEM" and the control-surface model. tdraft is the wet hull's
// maximum draft (non-dim.).
void gencsmesh_new(int32_t lun, const int32_t CSNOELM[3], const float CSDIMFACTOR[4],
                   int32_t nsheet, float tdraft);

// Cut of the body panels by the plane z = zcut into cut.
void intpan(int32_t lun, int32_t nsheet, float zcut, int32_t maxseg, LevelCut& cut);

// Orders the level's segments into chains, drops chains inside earlier
// ones; a WARNING names segments that no chain start reaches.
void cleanseg(int32_t lun, LevelCut& cut, LevelChains& chains, float zcut);

// Moves every joint of the level's chains away from the body by
// scale x seg_size; loose ends move along x on the symmetry plane.
void offset_chain(LevelCut& cut, LevelChains& chains, float scale);

// Ties the level's chains into the tracked groups; a WARNING names chains
// that no group takes.
void track_cs_groups(int32_t lun, const LevelCut& cut, const LevelChains& chains, float zcut);

// Union of two outlines; merged tells whether B was taken into the result.
SegmentChain merge_ring_outlines(const SegmentChain& A, const SegmentChain& B, bool& merged);

// State of segment a against the line of segment b (tolerance 0.01 lmax):
// 0 inside (left), 1 outside (right), 2 on the line, 3 crossing b,
// -1 crossing the line outside b.
int32_t segment_side_test(const CutSegment& a, const CutSegment& b, float lmax);

// The ring points of one group: wl_ptno points along the chain dividing the
// swept area from the centre (by_area) or the length into equal parts.
void cspointsgen(int32_t lun, bool by_area, int32_t noelmhalfwl, int32_t iopen,
                 const SegmentChain& chain, int32_t wl_ptno, float* pts);

// One smoothing pass over a ring of n points (x, y pairs).
void respace_ring(int32_t iopen, int32_t n, float* pts);

// The spine of a group's bottom: npts points on a straight line inside the
// lowest ring, paired point by point with the ring.
void cs_bottom_spine(int32_t iopen, int32_t npts, const float* ring, float* spine);

// The ring description from the tracked groups: N1 ring intervals on half
// the longest ring, the smoothing factor fs (CSDIMFACTOR(2)), the growth
// ratio r and the level count ncut; cs_zlevel must be set.
void cs_rings_and_bottoms(int32_t lun, int32_t N1, float fs, float r, int32_t ncut);

// "T7304.FEM" from the ring description.
void write_cs_fem(int32_t lun);

// The control-surface model from the ring description, which it releases.
void gencsmesh_part(int32_t lun);

}  // namespace tavik::setup
