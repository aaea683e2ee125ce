/*
 * Gives each segment's whole load to the beam half, or halves, that its wet part covers, in
 * proportion to the covered length, and spreads each half's sum as a line load. wet_part_distances
 * reads the same signed wet fraction to locate the loaded part of a single segment.
 */
#include "support/results/member_line_loads.hpp"

#include <cmath>

namespace tavik::support {

std::array<float, 9> split_member_load(std::span<const MemberSegment> segments) {
  float L = 0.0f;
  for (const MemberSegment& s : segments) L += s.length;
  float F1[3] = {}, F2[3] = {};
  float start = 0.0f;
  for (const MemberSegment& s : segments) {
    const float l = s.length, w = s.wet_fraction, end = start + l;
    float wet = l, centre = start + l / 2.0f;
    if (w < 0.0f) {
      // With w = -0.25 and l = 4 the wet part is the last 1 m, centred 0.5 m before the segment's
      // end. Fractions of 0 and 1 match no branch and leave the whole segment loaded.
      wet = std::fabs(w) * l;
      centre = end - wet / 2.0f;
    } else if (w > 0.0f && w < 1.0f) {
      wet = w * l;
      centre = start + wet / 2.0f;
    } else if (w > 1.0f) {
      centre = 0.0f;
    }
    // Positions become fractions of the beam, so the total length must be greater than zero.
    const float mu = centre / L, beta = wet / L;
    const float lower = mu - beta / 2.0f, upper = mu + beta / 2.0f;
    float first = 0.0f, second = 0.0f;
    if (lower >= 0.5f) {
      second = 1.0f;
    } else if (upper <= 0.5f) {
      first = 1.0f;
    } else {
      // A wet part straddling the middle is shared. On a 10 m beam a part from 4 m to 8 m has
      // lower 0.4, upper 0.8 and beta 0.4, giving shares of 0.25 and 0.75.
      first = (0.5f - lower) / beta;
      second = (upper - 0.5f) / beta;
    }
    for (int c = 0; c < 3; ++c) {
      F1[c] += first * s.load[static_cast<size_t>(c)];
      F2[c] += second * s.load[static_cast<size_t>(c)];
    }
    start = end;
  }
  std::array<float, 9> q{};
  for (int c = 0; c < 3; ++c) {
    // The middle value is the mean of the ends, which preserves the total. Half sums of 6 and 2 on
    // a 4 m beam give 3, 2 and 1, and the mean of 2 over 4 m is 8 again.
    q[static_cast<size_t>(c)] = F1[c] / (L / 2.0f);
    q[static_cast<size_t>(6 + c)] = F2[c] / (L / 2.0f);
    q[static_cast<size_t>(3 + c)] =
        (q[static_cast<size_t>(c)] + q[static_cast<size_t>(6 + c)]) / 2.0f;
  }
  return q;
}

void wet_part_distances(int32_t k, int32_t n, float l, float w, float& a, float& b) {
  // k counts from 1. For k = 2, n = 4 and l = 3 the segment lies 3 m from end 1 and 6 m from end
  // 2; w = -0.5 moves a on to 4.5.
  a = static_cast<float>(k - 1) * l;
  b = static_cast<float>(n - k) * l;
  if (w < 0.0f) a += (1.0f + w) * l;              // the wet part is the segment's last |w| l
  if (w > 0.0f && w < 1.0f) b += (1.0f - w) * l;  // the wet part is its first w l
}

}  // namespace tavik::support
