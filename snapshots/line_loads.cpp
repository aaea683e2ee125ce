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
    const size_t k = 7 * static_cast<size_t>(j - 1);
    segments.push_back({d.morison.length(j), E[k + 3],
                        {E[k + load_offset], E[k + load_offset + 1], E[k + load_offset + 2]}});
  }
  return split_member_load(segments);
}

}  // namespace

void loaded_part_distances(int32_t e, float& a, float& b) {
  const SnapshotRunData& d = snapshot_run_data;
  const MorisonTable& m = d.morison;
  const float l = m.length(e), w = d.morison_elements.picked.values[7 * size_t(e - 1) + 3];
  const int32_t n = m.segment_count(e), k = m.segment_index(e);
  a = static_cast<float>(k - 1) * l;
  b = static_cast<float>(n - k) * l;
  if (w < 0.0f) a += (1.0f + w) * l;               // the wet part is the segment's last |w| l
  if (w > 0.0f && w < 1.0f) b += (1.0f - w) * l;   // the wet part is its first w l
}

std::array<float, 9> split_member_load(std::span<const MemberSegment> segments) {
  float L = 0.0f;
  for (const MemberSegment& s : segments) L += s.length;
  float F1[3] = {}, F2[3] = {};
  float start = 0.0f;
  for (const MemberSegment& s : segments) {
    const float l = s.length, w = s.wet_fraction, end = start + l;
    float wet = l, centre = start + l / 2.0f;
    if (w < 0.0f) {
      wet = std::fabs(w) * l;
      centre = end - wet / 2.0f;
    } else if (w > 0.0f && w < 1.0f) {
      wet = w * l;
      centre = start + wet / 2.0f;
    } else if (w > 1.0f) {
      centre = 0.0f;
    }
    const float mu = centre / L, beta = wet / L;
    const float lower = mu - beta / 2.0f, upper = mu + beta / 2.0f;
    float first = 0.0f, second = 0.0f;
    if (lower >= 0.5f) {
      second = 1.0f;
    } else if (upper <= 0.5f) {
      first = 1.0f;
    } else {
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
    q[static_cast<size_t>(c)] = F1[c] / (L / 2.0f);
    q[static_cast<size_t>(6 + c)] = F2[c] / (L / 2.0f);
    q[static_cast<size_t>(3 + c)] = (q[static_cast<size_t>(c)] + q[static_cast<size_t>(6 + c)]) / 2.0f;
  }
  return q;
}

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
  const float w = E[k + 3], wet = d.morison.length(e) * std::fabs(w);
  std::array<float, 3> q{};
  if (w == 0.0f) return q;
  for (size_t c = 0; c < 3; ++c) q[c] = E[k + load_offset + c] / wet * SC_MAS;
  return q;
}

}  // namespace tavik::snapshots
