#pragma once
// Boundary curves of free-surface sheets, in scaled free-surface coordinates:
// the bow line, stern line and outer arc of a radial sheet, and the far side
// and outer end of a wake sheet behind a transom. Lines are 1-based arrays.

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::mesh {

// Unscaled x of the ends of the straight parts of the bow and stern lines of
// the latest radial sheet; a second radial sheet (direction -1) matches them.
struct RadialLineEnds {
  float bow_x = 0.0f;    // [length]
  float stern_x = 0.0f;  // [length]
};

using Line = rt::FArray<float, 1>;

// [in]  pi, th1, th2       pi and the directions of the outward parts [rad]
// [in]  ni, nj             points of the inner boundary and of each side line
// [in]  jm1, ngeo, dr      straight steps, growing steps, step length
// [in]  ratio              growth factor (within 0.001 of 1 taken as 1)
// [in]  xb, yb             inner boundary, bow end to stern end
// [out] blx, bly, slx, sly bow and stern lines (nj points)
// [out] oax, oay           outer arc (ni points)
// [in]  dir                +1 counter-clockwise from bow to stern line, -1 clockwise
// [in]  xmid, fslen        scaling of the free-surface coordinates
// [in,out] ends            straight-part ends: read when dir = -1, then recorded
void radial_sheet_boundary(float pi, float th1, float th2, int32_t ni, int32_t nj, int32_t jm1,
                           int32_t ngeo, float dr, float ratio, const Line& xb, const Line& yb,
                           Line& blx, Line& bly, Line& slx, Line& sly, Line& oax, Line& oay,
                           int32_t dir, float xmid, float fslen, RadialLineEnds& ends);

// [in]  ni, nj       points across the wake (outer end) and along the stern line
// [in]  m            the stern line's straight part is points 1..m+1
// [in]  phi          the far side's outward part runs along (-cos phi, sin phi)
// [in]  ax, bx, by   aft ends A, B of the two waterline segments bounding the wake
// [in]  slx, sly     stern line (nj points)
// [out] wox, woy     far side (nj points); wex, wey outer end (ni points)
void wake_sheet_boundary(int32_t ni, int32_t nj, int32_t m, float phi, float ax, float bx, float by,
                         const Line& slx, const Line& sly, Line& wox, Line& woy, Line& wex,
                         Line& wey);

}  // namespace tavik::mesh
