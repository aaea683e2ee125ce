/*
 * Turns the free-surface mesh into one damping value per panel. A first pass reports which
 * free-surface patches have a given damping, a second finds the mesh's x and y extent, and the
 * beach width E and strength A follow from that extent, the hull's ends and the grid type. The
 * last pass writes the coefficients. Each pass over the panels rebuilds the same running offset,
 * so the sheet order and the kinds counted must agree between them.
 */
#include "solve/free_surface/free_surface_damping.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/debug_log.hpp"
#include "runtime/format.hpp"
#include "runtime/list_directed.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::solve {

namespace {

template <class... A>
void listing_line(int32_t unit, const A&... items) {
  // A listing that cannot be written stops the run.
  if (!rt::write_list(unit, items...).ok()) support::stop_write_failure(unit);
}

// (E - d)^2 / E^3 inside the zone d < E of an edge at distance d, else 0.
float zone(float E, float d) {
  // The value rises from 0 at the inner limit to 1/E at the edge itself: with E = 4, d = 1 gives
  // 9/64 and d = 0 gives 16/64 = 0.25. A zero or negative E gives 0 for a distance d >= 0, so
  // nothing is divided by zero.
  return d < E ? (E - d) * (E - d) / (E * E * E) : 0.0f;
}

}  // namespace

// fs_patch is not allocated here, so it must already cover the panels of the sheets of kinds 1 to
// 3. The caller must also set DAMP_FS, whose default is null.
void FSPATCH_INFO(const geometry::PANEL_ARRAYS& pa, FreeSurfaceState& bvp_state,
                  const BeachOptions& o, float& hull_xmax, float& hull_xmin) {
  auto& damping = bvp_state.fs_patch;
  const rt::FArray<float, 1>& DAMP_FS = *o.DAMP_FS;
  auto given_damping = [&](int32_t patch) {
    // A patch index outside the array counts as not given.
    return patch >= 1 && patch <= static_cast<int32_t>(DAMP_FS.size()) ? DAMP_FS(patch) : 0.0f;
  };

  // 1. Patch report.
  int32_t count = 0;
  for (int32_t k = 1; k <= o.nsheet; ++k) {
    if (pa.KP(k) != 3 || pa.MP(k) <= 0) continue;
    if (given_damping(pa.MP(k)) == 0.0f) {
      listing_line(o.listing, "");
      listing_line(o.listing, "WARNING: Detected in Prelim:    ");
      if (!rt::write_fmt(o.listing, "(A,I3)",
                         "          No free surface damping has been given on a free surface patch "
                         "with an index of ",
                         pa.MP(k))
               .ok())
        support::stop_write_failure(o.listing);
    } else {
      ++count;
    }
  }
  if (count > 0)
    listing_line(o.listing, "The number of free surface patches with ",
                 "non-zero damping is: ", count);

  // 2. Extent of the free surface.
  const float big = std::numeric_limits<float>::max();
  float xmin = big, xmax = -big, ymin = big, ymax = -big;
  int64_t offset = 0;
  for (int32_t k = 1; k <= o.nsheet; ++k) {
    const int32_t kind = pa.KP(k);
    if (kind == 3)
      for (int32_t p = 1; p <= pa.NP(k); ++p) {
        const float x = pa.xct(1, offset + p), y = pa.xct(2, offset + p);
        xmin = std::min(xmin, x), xmax = std::max(xmax, x);
        ymin = std::min(ymin, y), ymax = std::max(ymax, y);
      }
    // Sheets of other kinds take no place in this numbering; the damping pass skips them in the
    // same way.
    if (kind >= 1 && kind <= 3) offset += pa.NP(k);
  }

  // 3, 4. Hull centre and beach widths.
  const float xc = (hull_xmax + hull_xmin) / 2.0f;
  // The reset must come before E, which would otherwise be set by the placeholder extents.
  if (std::fabs(hull_xmax) > 1.0e14f || std::fabs(hull_xmin) > 1.0e14f)
    hull_xmax = hull_xmin = 0.0f;
  // The shorter of the two clearances counts: with the mesh from -12 to 10, the hull from -2 to 2
  // and BEACH_WIDTH 0.5, E = min(8, 10) * 0.5 = 4 and R0 = 10 - 0 - 4 = 6.
  const float E = std::min(xmax - hull_xmax, hull_xmin - xmin) * o.BEACH_WIDTH;
  const float R0 = (xmax - xc) - E;

  // 5. Grid type.
  float Ey = 0.0f, g = 0.0f;
  switch (o.grid_type) {
    case 'r':
      geometry::write_debug_log("Rectangular type of grid");
      Ey = ymax * o.BEACH_WIDTH;
      g = std::sqrt(Ey);
      break;
    case 'o':
      geometry::write_debug_log("Circular type of grid");
      g = std::sqrt(E);
      break;
    case 'c':
      geometry::write_debug_log("Channel type of grid");
      g = std::sqrt(E);
      break;
    default:
      geometry::write_debug_log("Unknonw type of grid");
      support::error_stop();
  }
  // With g = sqrt(E) the damping at the outer edge is 3/sqrt(E), so E = 4 gives 6 * 0.25 = 1.5.
  const float A = 3.0f * g;
  // A circular beach of no width would divide by E^3 = 0: no beach there.
  bool circular_beach = true;
  if (o.grid_type == 'o' && !(E > 0.0f)) {
    circular_beach = false;
    bool has_free_surface = false;
    // Without a free-surface sheet the extents keep their start values and E is negative, which
    // deserves no warning.
    for (int32_t k = 1; k <= o.nsheet; ++k) has_free_surface = has_free_surface || pa.KP(k) == 3;
    if (has_free_surface) {
      listing_line(o.listing, "");
      listing_line(
          o.listing,
          "WARNING: Detected in Prelim: the beach of the circular free surface has no width");
      listing_line(o.listing, "         (BEACH_WIDTH = ", o.BEACH_WIDTH,
                   "); no beach damping is applied.");
    }
  }

  // 6. Damping of every panel.
  offset = 0;
  for (int32_t k = 1; k <= o.nsheet; ++k) {
    const int32_t kind = pa.KP(k), NP = pa.NP(k);
    if (kind == 1 || kind == 2) {
      for (int32_t p = 1; p <= NP; ++p) damping(offset + p) = 0.0f;
    } else if (kind == 3) {
      const float given = given_damping(pa.MP(k));
      for (int32_t p = 1; p <= NP; ++p) {
        const int64_t i = offset + p;
        const float x = pa.xct(1, i), y = pa.xct(2, i);
        float f = 0.0f;
        if (o.grid_type == 'o') {
          const float rho = std::sqrt((x - xc) * (x - xc) + y * y);
          f = (!circular_beach || rho <= R0) ? 0.0f : A * (rho - R0) * (rho - R0) / (E * E * E);
        } else {
          const float dxmax = std::fabs(xmax - x), dxmin = std::fabs(xmin - x);
          const float fx = dxmax < E ? zone(E, dxmax) : zone(E, dxmin);
          if (o.grid_type == 'c') {
            f = A * std::fabs(fx);
          } else {
            const float dymax = std::fabs(ymax - y), dymin = std::fabs(ymin - y);
            float fy = zone(Ey, dymax);
            // The ymin edge counts only for a whole body and outside the ymax zone.
            if (!(dymax < Ey) && o.isym == 0) fy = zone(Ey, dymin);
            f = A * std::sqrt(fx * fx + fy * fy);
          }
        }
        // A positive given value replaces the beach over the whole patch; otherwise the beach
        // value stands.
        damping(i) = pa.MP(k) > 0 && given > 0.0f ? given : f;
      }
    } else {
      continue;
    }
    offset += NP;
  }
}

}  // namespace tavik::solve
