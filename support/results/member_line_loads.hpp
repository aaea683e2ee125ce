#pragma once
// The Morison segment loads of one beam element as line loads on the
// structural beam, shared by the programs that transfer them: the lumping of
// a three-node beam's segment loads into line loads at its ends and middle,
// and the loaded part of a two-node beam.

#include <array>
#include <cstdint>
#include <span>

namespace tavik::support {

// One Morison segment as the line-load lumping sees it.
struct MemberSegment {
  float length;               // segment length [m]
  float wet_fraction;         // signed: < 0 wet at the end, 0 < w < 1 wet at the start
  std::array<float, 3> load;  // the segment's load vector
};

// The middle split of the segments' loads of one three-node beam, laid end
// to end: the line loads at end 1, the middle and end 2 (x, y, z each) whose
// integral along the beam equals the sum of the segment loads.
std::array<float, 9> split_member_load(std::span<const MemberSegment> segments);

// The distances a, b [m] of the wet part of segment k of the n equal
// segments (length l, wet fraction w) of a two-node beam: from end 1 to the
// wet part and from the wet part to end 2.
void wet_part_distances(int32_t k, int32_t n, float l, float w, float& a, float& b);

}  // namespace tavik::support
