/*
 * Turns the sheets held in pa into the numbering a panel solver needs, extending pa's arrays in
 * place. The sheets are first totalled and every array is measured, so that a run with too little
 * room stops before anything is written. A half body then gets its mirror half behind the file's
 * own entries, and only after that are panel corners numbered and body panels listed, since both
 * steps read the mirrored sheets. The waterline search comes last, reads the file's half alone and
 * mirrors its own result. Positions, panels and nodes have separate running numbers, each carried
 * on over skipped sheets.
 */
#include "geometry/solver_panel_model.hpp"

#include <cmath>
#include <string>
#include <utility>

#include "geometry/debug_log.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {
namespace {

constexpr int32_t listing_unit = 6;

bool is_body_sheet(const PANEL_ARRAYS& pa, int32_t k) {
  return pa.MP(k) != 0 && (pa.KP(k) == 1 || pa.KP(k) == 2);
}

// The room of an array against what the model needs: an ERROR naming both.
void check_room(const char* what, int64_t room, int64_t needed) {
  if (room >= needed) return;
  (void)rt::write_list(listing_unit, "ERROR: Error detected in SSG2GEO:");
  (void)rt::write_list(listing_unit, std::string(what) + " has room for " + std::to_string(room) +
                                         " entries; the sheet model needs " +
                                         std::to_string(needed) + ".");
  support::error_stop();
}

// Totals over the file's half only; callers double them for a half body. A sheet of 4 x 3
// positions adds 12 to S, 2 x 1 = 2 to P and 3 x 2 = 6 to N.
struct SheetTotals {
  int64_t S = 0, P = 0, N = 0, B = 0;  // positions, panels, nodes, body panels
};

SheetTotals sheet_totals(int32_t nsheet, const PANEL_ARRAYS& pa) {
  SheetTotals t;
  for (int32_t k = 1; k <= nsheet; ++k) {
    // Widened to 64 bits before the products, so that a large model is reported by the room check
    // instead of overflowing.
    const int64_t n1 = pa.NP1(k), n2 = pa.NP2(k);
    t.S += n1 * n2;
    t.P += (n1 - 2) * (n2 - 2);
    t.N += (n1 - 1) * (n2 - 1);
    if (is_body_sheet(pa, k)) t.B += (n1 - 2) * (n2 - 2);
  }
  return t;
}

void check_model_room(int32_t ndof, int32_t isym, int32_t nsheet, const SheetTotals& t,
                      const PANEL_ARRAYS& pa) {
  // The mirror half is stored in the same arrays, right after the file's entries, so each needs
  // twice the room.
  const int64_t f = isym == 1 ? 2 : 1;
  // NP1 stands here for NP2, MP, KP and NP as well, which are indexed by the same sheet numbers.
  check_room("The sheet table", pa.NP1.extent(1), f * nsheet);
  check_room("The node table", pa.sheet_nodes.extent(2), f * t.N);
  check_room("The position table", pa.xct.extent(2), f * t.S);
  check_room("The interior-panel flags", pa.indom.extent(1), f * t.S);
  check_room("The panel moments", pa.panel_moments.extent(2), f * t.S);
  check_room("The generalized normals", pa.mode_normal.extent(2), f * t.S);
  check_room("The modes of the generalized normals", pa.mode_normal.extent(1), ndof);
  check_room("The body flags", pa.body_flag.extent(1), f * t.S);
  check_room("The corner-node table", pa.pan_nodes.extent(1), 4 * f * t.P);
  if (isym == 1) check_room("The mode symmetry table", pa.mode_sym.extent(1), ndof);
  // Body sheets of kind 1, or of kind 2 with MP = 2, give entries too: the
  // list must hold every one of them.
  check_room("The body-panel list (body sheets of kind 1 or 2 with MP /= 0)", pa.body_pan.extent(1),
             f * t.B);
  check_room("The body-panel slots", pa.body_slot.extent(1), f * t.B);
  check_room("The body-panel areas", pa.body_area.extent(1), f * t.B);
  check_room("The body-panel collocation points", pa.body_xct.extent(2), f * t.B);
  check_room("The body-panel normals", pa.body_nvec.extent(2), f * t.B);
  check_room("The modes of the body-panel normals", pa.body_nvec.extent(1), ndof);
}

// The mirror image in y = 0 of every node, position and sheet of the file.
void mirror_half_body(int32_t ndof, int32_t nsheet, const SheetTotals& t, PANEL_ARRAYS& pa) {
  for (int32_t k = 1; k <= nsheet; ++k) {
    pa.NP1(nsheet + k) = pa.NP1(k);
    pa.NP2(nsheet + k) = pa.NP2(k);
    pa.MP(nsheet + k) = pa.MP(k);
    pa.KP(nsheet + k) = pa.KP(k);
    pa.NP(nsheet + k) = pa.NP(k);
  }
  for (int64_t m = 1; m <= t.N; ++m) {
    pa.sheet_nodes(1, t.N + m) = pa.sheet_nodes(1, m);
    // A node on y = 0 gets a twin at the same place with its own number; the halves share no
    // nodes.
    pa.sheet_nodes(2, t.N + m) = -pa.sheet_nodes(2, m);
    pa.sheet_nodes(3, t.N + m) = pa.sheet_nodes(3, m);
  }
  for (int64_t m = 1; m <= t.S; ++m) {
    pa.xct(1, t.S + m) = pa.xct(1, m);
    pa.xct(2, t.S + m) = -pa.xct(2, m);
    pa.xct(3, t.S + m) = pa.xct(3, m);
    pa.indom(t.S + m) = pa.indom(m);
    for (int32_t k = 1; k <= ndof; ++k)
      pa.mode_normal(k, t.S + m) = pa.mode_sym(k) ? pa.mode_normal(k, m) : -pa.mode_normal(k, m);
    // The first moment is the area, which list_body_panels copies to body_area; mirroring leaves
    // it unchanged. The other moments are not written for the mirror half.
    pa.panel_moments(1, t.S + m) = pa.panel_moments(1, m);
  }
}

// Corners node(j+1,i+1), node(j+1,i), node(j,i), node(j,i+1) for the file's
// panels; the mirror half's the other way round, node(j,i), node(j+1,i),
// node(j+1,i+1), node(j,i+1), so that both keep their normal's sense.
void number_corners(int32_t nsheet_all, int32_t nsheet_file, PANEL_ARRAYS& pa) {
  // o is the number of nodes before the sheet, p the number of panels before the current one. For
  // a first sheet of 4 x 3 positions, panel 1 gets corners 5, 2, 1, 4; if that is the whole file,
  // its mirror panel gets 7, 8, 11, 10.
  int64_t o = 0, p = 0;
  for (int32_t k = 1; k <= nsheet_all; ++k) {
    const int64_t n1 = pa.NP1(k), n2 = pa.NP2(k);
    const bool mirrored = k > nsheet_file;
    auto node = [&](int64_t j, int64_t i) {
      return static_cast<int32_t>(o + i * (n1 - 1) + j + 1);
    };
    for (int64_t i = 0; i <= n2 - 3; ++i)
      for (int64_t j = 0; j <= n1 - 3; ++j, ++p) {
        int32_t c[4] = {node(j + 1, i + 1), node(j, i + 1), node(j, i), node(j + 1, i)};
        if (mirrored) std::swap(c[0], c[2]);
        std::swap(c[1], c[3]);
        for (int q = 0; q < 4; ++q) pa.pan_nodes(4 * p + q + 1) = c[q];
      }
    o += (n1 - 1) * (n2 - 1);
  }
}

// Gives each body panel its position (body_slot) and its panel number (body_pan), then packs its
// data by list entry. With two 4 x 3 sheets, the first a free surface and the second a body, entry
// 1 has slot 18 and panel 3.
int32_t list_body_panels(int32_t ndof, int32_t nsheet_all, PANEL_ARRAYS& pa) {
  int64_t g = 0;
  int32_t c = 0, e = 0;
  for (int32_t k = 1; k <= nsheet_all; ++k) {
    const bool body = pa.MP(k) != 0 && pa.KP(k) != 3;
    for (int64_t m = 1; m <= int64_t{pa.NP1(k)} * pa.NP2(k); ++m) {
      ++g;
      pa.body_flag(g) = 0;
      if (pa.indom(g) != 1) continue;
      // Counted before the body test, because panels of other sheets take numbers too; this keeps
      // c in step with the order of number_corners.
      ++c;
      if (!body) continue;
      ++e;
      pa.body_flag(g) = 1;
      pa.body_slot(e) = static_cast<int32_t>(g);
      pa.body_pan(e) = c;
    }
  }
  for (int32_t j = 1; j <= e; ++j) {
    const int32_t m = pa.body_slot(j);
    pa.body_area(j) = pa.panel_moments(1, m);
    for (int q = 1; q <= 3; ++q) pa.body_xct(q, j) = pa.xct(q, m);
    for (int32_t q = 1; q <= ndof; ++q) pa.body_nvec(q, j) = pa.mode_normal(q, m);
  }
  return e;
}

[[noreturn]] void waterline_overflow() {
  (void)rt::write_list(listing_unit, "ERROR: Error detected in SSG2GEO:");
  (void)rt::write_list(listing_unit, "More waterline nodes than the limit of", max_waterline_nodes,
                       "(both halves of a half body together).");
  support::error_stop();
}

void add_waterline_node(WaterlineNodes& wl, float x, float y) {
  // Tested before the write, as the arrays have a fixed length: node 800 still fits, the next one
  // stops the run.
  if (wl.nwl >= max_waterline_nodes) waterline_overflow();
  wl.wl_x[wl.nwl] = x;
  wl.wl_y[wl.nwl] = y;
  ++wl.nwl;
}

// Hull nodes of the file's sheets in the calm waterline, each with its
// nearest free-surface node (horizontal distance; the lowest number wins a tie).
void collect_waterline(int32_t isym, int32_t nsheet, int64_t N, const PANEL_ARRAYS& pa,
                       WaterlineNodes& wl) {
  int64_t o = 0;
  for (int32_t k = 1; k <= nsheet; ++k) {
    const int64_t nodes = int64_t{pa.NP1(k) - 1} * (pa.NP2(k) - 1);
    if (pa.KP(k) == 2 && pa.MP(k) > 0)
      for (int64_t m = o + 1; m <= o + nodes; ++m)
        if (std::fabs(pa.sheet_nodes(3, m)) < 0.01f)
          add_waterline_node(wl, pa.sheet_nodes(1, m), pa.sheet_nodes(2, m));
    o += nodes;
  }
  const int32_t nfound = wl.nwl;
  // The mirrored nodes are written without add_waterline_node, so their room is tested here: 401
  // nodes in the half would need 802.
  if (isym == 1 && 2 * nfound > max_waterline_nodes) waterline_overflow();
  for (int32_t w = 0; w < nfound; ++w) {
    float best = 1.0e8f;
    // The search starts again at the first sheet, since m must be the node number over all sheets.
    o = 0;
    for (int32_t k = 1; k <= nsheet; ++k) {
      const int64_t nodes = int64_t{pa.NP1(k) - 1} * (pa.NP2(k) - 1);
      if (pa.KP(k) == 3)
        for (int64_t m = o + 1; m <= o + nodes; ++m) {
          const float dx = pa.sheet_nodes(1, m) - wl.wl_x[w];
          const float dy = pa.sheet_nodes(2, m) - wl.wl_y[w];
          const float d = std::sqrt(dx * dx + dy * dy);
          if (d < best) {
            best = d;
            wl.wl_fs_node[w] = static_cast<int32_t>(m);
          }
        }
      o += nodes;
    }
  }
  if (isym != 1) return;
  for (int32_t w = 0; w < nfound; ++w) {
    wl.wl_x[nfound + w] = wl.wl_x[w];
    wl.wl_y[nfound + w] = -wl.wl_y[w];
    // Mirroring keeps distances, so the nearest node is the mirror twin, N numbers further on, and
    // no second search is needed.
    wl.wl_fs_node[nfound + w] = wl.wl_fs_node[w] + static_cast<int32_t>(N);
  }
  wl.nwl = 2 * nfound;
}

}  // namespace

int64_t ssg2geo_body_panel_count(int32_t isym, int32_t nsheet, const PANEL_ARRAYS& pa) {
  return (isym == 1 ? 2 : 1) * sheet_totals(nsheet, pa).B;
}

void SSG2GEO(int32_t ndof, int32_t isym, int32_t nsheet, PANEL_ARRAYS& pa,
             SolverPanelCounts& counts, WaterlineNodes& waterline) {
  write_debug_log("ENTER SSG2GEO...");
  counts = SolverPanelCounts{};
  if (nsheet >= 1) {
    const SheetTotals t = sheet_totals(nsheet, pa);
    check_model_room(ndof, isym, nsheet, t, pa);
    const int64_t f = isym == 1 ? 2 : 1;
    if (isym == 1) mirror_half_body(ndof, nsheet, t, pa);
    const int32_t nsheet_all = static_cast<int32_t>(f * nsheet);
    number_corners(nsheet_all, nsheet, pa);
    counts.nbody = list_body_panels(ndof, nsheet_all, pa);
    counts.nslot = static_cast<int32_t>(f * t.S);
    counts.npan_grid = static_cast<int32_t>(f * t.P);
    counts.nnodes_grid = static_cast<int32_t>(f * t.N);
    collect_waterline(isym, nsheet, t.N, pa, waterline);
  }
  write_debug_log("Exit SSG2GEO...");
}

}  // namespace tavik::geometry
