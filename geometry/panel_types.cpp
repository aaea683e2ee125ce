/*
 * Numbers the positions of all sheets consecutively and sorts them by sheet kind into the lists in
 * one pass, so each list comes out in rising order.
 */
#include "geometry/panel_types.hpp"

namespace tavik::geometry {
namespace {

void append(rt::FArray<int32_t, 1>& list, int32_t& length, int64_t n) {
  ++length;
  if (length <= list.extent(1)) list(length) = static_cast<int32_t>(n);
}

}  // namespace

PanelTypeCounts count_grid_sizes(int32_t nsheet, PANEL_ARRAYS& pa) {
  PanelTypeCounts c;
  int64_t e = 0;
  for (int32_t K = 1; K <= nsheet; ++K) {
    const int32_t kp = pa.KP(K), mp = pa.MP(K);
    for (int64_t n = e + 1; n <= e + pa.NP(K); ++n) {
      const bool real = pa.indom(n) != 0;
      // Such a sheet enters both the body and the hull lists, so the body lists are subsets of the
      // hull ones.
      if (kp == 2 && mp >= 1) {
        append(pa.body_position_list, c.nbodtot, n);
        append(pa.hull_position_list, c.nkp2tot, n);
        if (real) {
          append(pa.hull_panel_list, c.nkp2pan, n);
          append(pa.body_panel_list, c.nbodpan, n);
        }
      } else if (kp == 2) {
        append(pa.hull_position_list, c.nkp2tot, n);
        if (real) append(pa.hull_panel_list, c.nkp2pan, n);
      } else if (kp == 3) {
        append(pa.fs_position_list, c.nfstot, n);
        if (real) append(pa.fs_panel_list, c.nfspan, n);
      }
    }
    // Skipped kinds advance the offset too: sheets with NP 4 and 6 hold positions 1..4 and 5..10.
    e += pa.NP(K);
  }
  return c;
}

}  // namespace tavik::geometry
