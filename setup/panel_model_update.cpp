/*
 * Rebuilds panel data derived from the corners and adds the mirrored half of a half hull, both in
 * place in the shared setup_panel_arrays. mirror_half_hull fills in the sheet counts, panel flags
 * and corners first, since compute_panel_geometry reads the flags and corners, and rebuilds
 * body_list last.
 */
#include "setup/panel_model_update.hpp"

#include <algorithm>
#include <string>

#include "geometry/panel_geometry.hpp"
#include "runtime/list_directed.hpp"
#include "setup/setup_state.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::setup {

void compute_panel_geometry(int32_t ndof, int64_t n) {
  SetupPanelArrays& s = setup_panel_arrays;
  // At most six components are written; with ndof above 6 the higher ones keep their old values.
  const int32_t modes = std::min(ndof, 6);
  for (int64_t k = 1; k <= n; ++k) {
    if (s.ipanel(k) == 0) continue;
    geometry::RealPanel g;
    std::string singular;
    if (!geometry::real_panel_geometry(&s.pcorner(1, 1, k), g, singular)) {
      rt::write_list(6, "ERROR: Error detected in compute_panel_geometry:");
      rt::write_list(6, "The Jacobian of panel " + std::to_string(k) + " is singular: " + singular);
      support::error_stop();
    }
    for (int i = 1; i <= 3; ++i) {
      s.pcol(i, k) = g.centroid[i - 1];
      for (int j = 1; j <= 3; ++j) {
        s.paxes(i, j, k) = g.axes[(i - 1) + 3 * (j - 1)];
        s.pjac(i, j, k) = g.jacobian[(i - 1) + 3 * (j - 1)];
        s.pjac_inv(i, j, k) = g.jacobian_inv[(i - 1) + 3 * (j - 1)];
      }
    }
    for (int c = 1; c <= 4; ++c) {
      s.pxi(c, k) = g.xi[c - 1];
      s.peta(c, k) = g.eta[c - 1];
      s.pside(c, k) = g.sides[c - 1];
    }
    for (int m = 1; m <= 15; ++m) s.pmom(m, k) = g.moments[m - 1];
    for (int m = 1; m <= modes; ++m) s.pgnorm(m, k) = g.mode_normal[m - 1];
    s.pslope(k) = g.skew_tan;
    s.pcos(k) = g.skew_cos;
    s.plen1(k) = g.length_i;
    s.plen2(k) = g.length_j;
  }
}

void mirror_half_hull(int32_t ndof, int32_t nsheet, int32_t nunk, int32_t& nbody_mirrored) {
  SetupPanelArrays& s = setup_panel_arrays;
  for (int32_t sh = 1; sh <= nsheet; ++sh) {
    s.NP1(nsheet + sh) = s.NP1(sh);
    s.NP2(nsheet + sh) = s.NP2(sh);
    s.NP(nsheet + sh) = s.NP(sh);
    s.KP(nsheet + sh) = s.KP(sh);
    s.MP(nsheet + sh) = s.MP(sh);
  }
  int64_t offset = 0;
  // The offset must grow by the count of the sheet just finished, so it is advanced before sh.
  for (int32_t sh = 1; sh <= nsheet; offset += s.NP(sh), ++sh) {
    for (int64_t k = offset + 1; k <= offset + s.NP(sh); ++k) {
      // The image of slot k lies nunk further on. The body_list loop below finds it there only if
      // the counts of the first nsheet sheets add up to nunk.
      const int64_t m = k + nunk;
      s.ipanel(m) = s.ipanel(k);
      if (s.ipanel(k) == 0) continue;
      // Corner 1 of the image is corner 4 of k with y negated, corner 2 is corner 3, and so on.
      // Reflection alone would reverse the sense of the corners and turn the normal round.
      for (int c = 1; c <= 4; ++c) {
        s.pcorner(c, 1, m) = s.pcorner(5 - c, 1, k);
        s.pcorner(c, 2, m) = -s.pcorner(5 - c, 2, k);
        s.pcorner(c, 3, m) = s.pcorner(5 - c, 3, k);
      }
    }
  }
  compute_panel_geometry(ndof, 2 * static_cast<int64_t>(nunk));

  int32_t nbody = 0;
  offset = 0;
  for (int32_t sh = 1; sh <= 2 * nsheet; offset += s.NP(sh), ++sh) {
    // Only sheets with KP = 2 enter the list. Panel numbers come out ascending, the given half
    // before its image.
    if (s.KP(sh) != 2) continue;
    for (int64_t k = offset + 1; k <= offset + s.NP(sh); ++k)
      if (s.ipanel(k) != 0) s.body_list(++nbody) = static_cast<int32_t>(k);
  }
  nbody_mirrored = nbody;
}

}  // namespace tavik::setup
