#pragma once
// The Morison element loads as line loads on the structural beams: the
// loaded part of a two-node beam, and the lumping of the segment loads of a
// three-node beam into line loads at its ends and middle.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "support/results/member_line_loads.hpp"

namespace tavik::snapshots {

using support::MemberSegment;
using support::split_member_load;

// The line loads of the beam element whose first Morison element is first
// and that has count segments, from the picked first load vectors
// (member_line_loads) or second load vectors (member_line_loads_second).
std::array<float, 9> member_line_loads(int32_t first, int32_t count);
std::array<float, 9> member_line_loads_second(int32_t first, int32_t count);

// The two distances a, b [m] of a two-node beam's loaded part (from end 1 to
// the wet part, and from the wet part to end 2) of Morison element e.
void loaded_part_distances(int32_t e, float& a, float& b);

// Where a load vector stands in a picked Morison element record (load 1,
// the signed wet fraction, load 2).
inline constexpr size_t first_load = 0;
inline constexpr size_t second_load = 4;

// The line load of a two-node beam's Morison element e on its wet part: the
// load vector at load_offset over the wet length |w| l, times the mass scale;
// zero for a dry element.
std::array<float, 3> two_node_line_load(int32_t e, size_t load_offset, float SC_MAS);

}  // namespace tavik::snapshots
