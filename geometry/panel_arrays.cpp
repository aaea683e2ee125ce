/*
 * Allocates the whole panel model from one set of extents, so that arrays indexed alike, by sheet,
 * position, mode or body entry, have matching sizes.
 */
#include "geometry/panel_arrays.hpp"

namespace tavik::geometry {

void size_panel_arrays(PANEL_ARRAYS& pa, const PanelModelSizes& s) {
  // The position count includes the ghost ring: a sheet of 10 x 5 panels takes 12 x 7 = 84 entries
  // in each per-position array.
  const int64_t ns = s.max_sheets, np = s.positions;
  pa.NP1.allocate(ns);
  pa.NP2.allocate(ns);
  pa.NP.allocate(ns);
  pa.KP.allocate(ns);
  pa.MP.allocate(ns);
  pa.sheet_nodes.allocate(3, s.nodes);
  pa.panel_corners.allocate(12, np);
  pa.neighbour_stencil.allocate(9, np);
  pa.indom.allocate(np);
  pa.xct.allocate(3, np);
  pa.panel_axes.allocate(3, 3, np);
  pa.corner_xi.allocate(4, np);
  pa.corner_eta.allocate(4, np);
  pa.side_length.allocate(4, np);
  pa.panel_moments.allocate(15, np);
  pa.mode_normal.allocate(static_cast<int64_t>(s.modes), np);
  pa.skew_tan.allocate(np);
  pa.skew_cos.allocate(np);
  pa.length_i.allocate(np);
  pa.length_j.allocate(np);
  pa.panel_jacobian.allocate(3, 3, np);
  pa.panel_jacobian_inv.allocate(3, 3, np);
  pa.centroid_jacobian_inv.allocate(3, 3, np);
  pa.kutta_table.allocate(6, np);
  pa.pan_nodes.allocate(4 * s.panels);
  pa.body_flag.allocate(np);
  pa.mode_sym.allocate(static_cast<int64_t>(s.modes));
  pa.body_pan.allocate(s.body_entries);
  pa.body_slot.allocate(s.body_entries);
  pa.body_area.allocate(s.body_entries);
  pa.body_xct.allocate(3, s.body_entries);
  pa.body_nvec.allocate(static_cast<int64_t>(s.modes), s.body_entries);
  // Two entries per dry sheet, widened before doubling so that the product is formed in 64 bits.
  pa.dry_sheet_range.allocate(2 * static_cast<int64_t>(s.dry_sheets));
  // The sizes are taken by index, so this order must match the one the caller fills list_sizes in:
  // body, hull, free surface, panels before positions.
  pa.body_panel_list.allocate(s.list_sizes[0]);
  pa.body_position_list.allocate(s.list_sizes[1]);
  pa.hull_panel_list.allocate(s.list_sizes[2]);
  pa.hull_position_list.allocate(s.list_sizes[3]);
  pa.fs_panel_list.allocate(s.list_sizes[4]);
  pa.fs_position_list.allocate(s.list_sizes[5]);
}

}  // namespace tavik::geometry
