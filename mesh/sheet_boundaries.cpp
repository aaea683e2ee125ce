/*
 * Computes the edge curves of radial and wake sheets from points already known. A radial sheet's
 * side lines leave the ends of the inner boundary in straight steps along x, go on in scaled steps
 * along th1 and th2, and are joined at their last points by the outer arc. The ends structure
 * carries the straight-part ends from one radial call to a later one with dir = -1. The wake
 * function shifts a finished stern line to the far side and closes the outer end with a straight
 * line.
 */
#include "mesh/sheet_boundaries.hpp"

#include <cmath>

namespace tavik::mesh {

void radial_sheet_boundary(float pi, float th1, float th2, int32_t ni, int32_t nj, int32_t jm1,
                           int32_t ngeo, float dr, float ratio, const Line& xb, const Line& yb,
                           Line& blx, Line& bly, Line& slx, Line& sly, Line& oax, Line& oay,
                           int32_t dir, float xmid, float fslen, RadialLineEnds& ends) {
  if (std::fabs(ratio - 1.0f) < 0.001f) ratio = 1.0f;
  // A bow extension parallel to the x axis starts the side lines with half a step.
  const bool half_first = ni >= 2 && yb(1) == yb(2);

  float s = dr;
  // The recorded end is unscaled, so it is scaled with this call's xmid and fslen before the
  // distance is split into jm1 parts.
  if (dir == -1 && jm1 > 0) s = ((ends.bow_x - xmid) / fslen - xb(1)) / static_cast<float>(jm1);
  float s0 = half_first ? s / 2.0f : s;
  blx(1) = xb(1);
  bly(1) = 0.0f;
  for (int32_t k = 1; k <= jm1; ++k) {
    // From xb(1) = 1 with s = 0.2, full first steps give 1.2, 1.4 and a half first step gives 1.1,
    // 1.3.
    blx(1 + k) = xb(1) + s0 + static_cast<float>(k - 1) * s;
    bly(1 + k) = 0.0f;
  }

  float sp = dr;
  if (dir == -1 && jm1 > 0) sp = (xb(ni) - (ends.stern_x - xmid) / fslen) / static_cast<float>(jm1);
  s0 = half_first ? sp / 2.0f : sp;
  slx(1) = xb(ni);
  sly(1) = yb(ni);
  for (int32_t k = 1; k <= jm1; ++k) {
    slx(1 + k) = xb(ni) - s0 - static_cast<float>(k - 1) * sp;
    sly(1 + k) = yb(ni);
  }

  ends.bow_x = fslen * blx(jm1 + 1) + xmid;
  ends.stern_x = fslen * slx(jm1 + 1) + xmid;

  float sum = 0.0f;
  for (int32_t k = 1; k <= ngeo; ++k) {
    // Growth starts from dr, not from a fitted step, and applies to the first step already: dr = 1
    // and ratio = 2 put points at distances 2, 6, 14.
    sum += dr * std::pow(ratio, static_cast<float>(k));
    blx(jm1 + 1 + k) = blx(jm1 + 1) + sum * std::cos(th1);
    bly(jm1 + 1 + k) = bly(jm1 + 1) + sum * std::sin(th1);
    slx(jm1 + 1 + k) = slx(jm1 + 1) + sum * std::cos(th2);
    sly(jm1 + 1 + k) = sly(jm1 + 1) + sum * std::sin(th2);
  }

  // The arc ends are read at nj, so nj must equal jm1 + 1 + ngeo for the arc to meet the points
  // just set.
  const float r1 = std::sqrt(blx(nj) * blx(nj) + bly(nj) * bly(nj));
  const float ta = std::atan2(bly(nj), blx(nj));
  const float r2 = std::sqrt(slx(nj) * slx(nj) + sly(nj) * sly(nj));
  const float tb = std::atan2(sly(nj), slx(nj));
  float delta = tb - ta;
  // Forces the sweep into the sense of dir: ta = 3 and tb = -3 give -6, which becomes about 0.28
  // for dir = 1.
  if (delta < 0.0f && dir > 0) delta += 2.0f * pi;
  if (delta > 0.0f && dir < 0) delta -= 2.0f * pi;
  for (int32_t i = 1; i <= ni; ++i) {
    const float t = static_cast<float>(i - 1) / static_cast<float>(ni - 1);
    const float r = r1 + (r2 - r1) * t;
    const float phi = ta + delta * t;
    oax(i) = r * std::cos(phi);
    oay(i) = r * std::sin(phi);
  }
}

void wake_sheet_boundary(int32_t ni, int32_t nj, int32_t m, float phi, float ax, float bx, float by,
                         const Line& slx, const Line& sly, Line& wox, Line& woy, Line& wex,
                         Line& wey) {
  const int32_t p = m + 1;
  for (int32_t k = 1; k <= p && k <= nj; ++k) {
    wox(k) = slx(k) - ax + bx;
    woy(k) = by;
  }
  for (int32_t k = p + 1; k <= nj; ++k) {
    // Each point keeps its distance from point p but is laid along the new direction: an offset of
    // (-3, 4) becomes 5 units along (-cos phi, sin phi).
    const float dx = slx(k) - slx(p);
    const float dy = sly(k) - sly(p);
    const float rho = std::sqrt(dx * dx + dy * dy);
    wox(k) = wox(p) - rho * std::cos(phi);
    woy(k) = woy(p) + rho * std::sin(phi);
  }
  for (int32_t k = 1; k <= ni; ++k) {
    const float t = static_cast<float>(k - 1) / static_cast<float>(ni - 1);
    wex(k) = slx(nj) + (wox(nj) - slx(nj)) * t;
    wey(k) = sly(nj) + (woy(nj) - sly(nj)) * t;
  }
}

}  // namespace tavik::mesh
