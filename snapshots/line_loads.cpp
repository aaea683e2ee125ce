/*
 * Turns picked Morison element records into line loads on the structural beams. First and second
 * load vectors share the same code and differ only in their offset. Element numbers count from 1,
 * and lengths come from snapshot_run_data, so the Morison table must be read and a snapshot picked
 * first.
 */
#include "snapshots/line_loads.hpp"

#include <cmath>
#include <vector>

#include "snapshots/snapshot_run_data.hpp"

namespace tavik::snapshots {

namespace {

// The segments of one beam element from the picked element records, with
// the load vector at offset 0 (first) or 4 (second) of each record.
std::array<float, 9> line_loads_of(int32_t first, int32_t count, size_t load_offset) {
  const SnapshotRunData& d = snapshot_run_data;
  const std::vector<float>& E = d.morison_elements.picked.values;
  std::vector<MemberSegment> segments;
  segments.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t j = first; j < first + count; ++j) {
    // Element 3 starts at index 14: first load at 14 to 16, wet fraction at 17, second load at 18
    // to 20.
    const size_t k = 7 * static_cast<size_t>(j - 1);
    segments.push_back({d.morison.length(j),
                        E[k + 3],
                        {E[k + load_offset], E[k + load_offset + 1], E[k + load_offset + 2]}});
  }
  return split_member_load(segments);
}

}  // namespace

void loaded_part_distances(int32_t e, float& a, float& b) {
  const SnapshotRunData& d = snapshot_run_data;
  const MorisonTable& m = d.morison;
  const float w = d.morison_elements.picked.values[7 * size_t(e - 1) + 3];
  support::wet_part_distances(m.segment_index(e), m.segment_count(e), m.length(e), w, a, b);
}

// The mass scale is left to the caller, unlike in two_node_line_load.
std::array<float, 9> member_line_loads(int32_t first, int32_t count) {
  return line_loads_of(first, count, first_load);
}

std::array<float, 9> member_line_loads_second(int32_t first, int32_t count) {
  return line_loads_of(first, count, second_load);
}

std::array<float, 3> two_node_line_load(int32_t e, size_t load_offset, float SC_MAS) {
  const SnapshotRunData& d = snapshot_run_data;
  const size_t k = 7 * static_cast<size_t>(e - 1);
  const std::vector<float>& E = d.morison_elements.picked.values;
  // The sign of w drops out: l = 4 and w = -0.5 give a wet length of 2, so a load of 10 becomes 5
  // before the mass scale.
  const float w = E[k + 3], wet = d.morison.length(e) * std::fabs(w);
  std::array<float, 3> q{};
  // A dry element would otherwise divide by zero.
  if (w == 0.0f) return q;
  for (size_t c = 0; c < 3; ++c) q[c] = E[k + load_offset + c] / wet * SC_MAS;
  return q;
}

}  // namespace tavik::snapshots
