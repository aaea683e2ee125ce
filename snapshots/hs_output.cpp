/*
 * Writes the Morison loads of one snapshot as list-directed text, scaled by the run's length and
 * mass factors. open_hs_output connects the unit first; write_hs_output then appends a snapshot's
 * element records, followed by its node records. Everything comes from the shared
 * snapshot_run_data, which must already hold that snapshot. A failed open is returned to the
 * caller, while a failed write stops the run.
 */
#include "snapshots/hs_output.hpp"

#include <cmath>
#include <string>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "snapshots/line_loads.hpp"
#include "snapshots/snapshot_run_data.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::snapshots {

namespace {

void checked(const rt::IoStatus& st) {
  if (!st.ok()) support::stop_write_failure(print_unit);
}

}  // namespace

// Trailing blanks of the prefix are cut, so they do not end up inside the file name.
bool open_hs_output(std::string_view prefix) {
  return support::open_output(hs_output_unit, std::string(rt::trim_right(prefix)) + "_HsOutPut")
      .ok();
}

void write_hs_output(int32_t isnap) {
  const SnapshotRunData& d = snapshot_run_data;
  if (d.inp.MOR_TOPSEL == 0) return;
  // With only prescribed auxiliary forces through the Morison model no
  // Morison loads were read: neither element nor node records.
  if (d.aux_only_via_morison) return;
  const MorisonTable& m = d.morison;
  const float SL = d.SC_LEN, SM = d.SC_MAS;
  if (m.mor_elem_kind == 0) {
    checked(rt::write_list(hs_output_unit, isnap));
    for (int32_t e = 1; e <= m.n_mor_elem; ++e) {
      float a = 0, b = 0;
      loaded_part_distances(e, a, b);
      // The mass factor goes in with the call, so q is written as returned; a and b still need the
      // length factor.
      const std::array<float, 3> q = two_node_line_load(e, second_load, SM);
      checked(rt::write_list(hs_output_unit, static_cast<float>(m.beam_element(e)), a * SL, b * SL,
                             q[0], q[1], q[2]));
    }
  } else if (m.mor_elem_kind == 1) {
    checked(rt::write_list(hs_output_unit, isnap));
    // Steps from member to member, not element to element: with 3 segments at c = 1, the next
    // member starts at c = 4. Each segment count must be at least 1 for the loop to advance.
    for (int32_t c = 1; c <= m.n_mor_elem; c += m.segment_count(c)) {
      std::array<float, 9> q = member_line_loads_second(c, m.segment_count(c));
      // Unlike the two-node loads, these come back unscaled.
      for (float& v : q) v *= SM;
      checked(rt::write_list(hs_output_unit, m.beam_element(c), std::span<const float>(q)));
    }
  }
  const float sf = SM * SL;
  const std::vector<float>& N = d.morison_nodes.picked.values;
  for (int32_t j = 1; j <= m.n_mor_node; ++j) {
    // Each node has six values, of which the last three are written: node 2 starts at k = 6 and
    // uses N[9] to N[11].
    const size_t k = 6 * static_cast<size_t>(j - 1);
    checked(rt::write_list(hs_output_unit, N[k + 3] * sf, N[k + 4] * sf, N[k + 5] * sf,
                           m.node_number(j)));
  }
}

}  // namespace tavik::snapshots
