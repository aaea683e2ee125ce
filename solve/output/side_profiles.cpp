/*
 * Samples the free-surface elevation along five lines beside the hull and writes one file per
 * line. side_wave_profiles builds a ProfileMesh whose elevation function adds the disturbance and
 * incident waves, then hands it to side_wave_profile for each distance. That routine finds where
 * the line crosses the mesh, places points between the two ends and interpolates each from nearby
 * panel centres. The elevation function refers to local variables of side_wave_profiles, so the
 * mesh must not outlive that call.
 */
#include "solve/output/side_profiles.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "geometry/debug_log.hpp"
#include "geometry/panel_arrays.hpp"
#include "input/input_files.hpp"
#include "runtime/list_directed.hpp"
#include "solve/bvp/boundary_value.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/state/array_sizing.hpp"
#include "solve/waves/incident_kinematics.hpp"
#include "solve/waves/incident_wave.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::solve {

namespace {

// Calls fn(position) for every real panel of the free-surface sheets.
template <class F>
void for_free_surface_panels(const ProfileMesh& m, F&& fn) {
  const geometry::PANEL_ARRAYS& pa = *m.pa;
  int64_t P = 0;
  for (int32_t s = 1; s <= m.nsheet; ++s) {
    if (pa.KP(s) == 3)
      for (int64_t p = P + 1; p <= P + pa.NP(s); ++p)
        if (pa.indom(p) != 0) fn(p);
    // The offset advances past skipped sheets too, since positions count the panels of every sheet
    // in order.
    P += pa.NP(s);
  }
}

// The x extent [e, f] of the free-surface mesh along the line y = d, from the
// crossings of the panels' edges with it; it always contains x = 0.
void mesh_extent(const ProfileMesh& m, float d, float& e, float& f) {
  e = f = 0.0f;
  for_free_surface_panels(m, [&](int64_t p) {
    for (int a = 1; a <= 4; ++a) {
      // Closes the panel outline: the edges are 1-2, 2-3, 3-4 and 4-1.
      const int b = a % 4 + 1;
      const float xa = m.pa->panel_corners(a, p), xb = m.pa->panel_corners(b, p);
      const float ya = m.pa->panel_corners(4 + a, p), yb = m.pa->panel_corners(4 + b, p);
      // The product is negative when d lies outside the edge's y range; an edge that only touches
      // the line counts. Edges parallel to the line are skipped, which also avoids a division by
      // zero below.
      if ((d - yb) * (ya - d) < 0.0f || ya == yb) continue;
      // Linear interpolation along the edge: from (10, 1) to (14, 3) with d = 2 it gives x = 12.
      const float x = xa - (ya - d) * (xa - xb) / (ya - yb);
      e = std::min(e, x);
      f = std::max(f, x);
    }
  });
}

// The elevation at (x, d): inverse-square-distance weights over the `count`
// free-surface panels whose centres lie nearest; a point on a panel centre
// takes that panel's value.
float interpolated_elevation(const ProfileMesh& m, float x, float d, int count) {
  std::vector<int64_t> chosen;
  std::vector<float> r2;
  // Each pass finds the nearest panel not yet chosen, so the list grows in order of distance, and
  // of equally near panels the first wins. The search costs count passes over the whole free
  // surface.
  for (int c = 0; c < count; ++c) {
    int64_t best = 0;
    float best_d2 = std::numeric_limits<float>::max();
    for_free_surface_panels(m, [&](int64_t p) {
      for (int64_t q : chosen)
        if (q == p) return;
      const float dx = m.pa->xct(1, p) - x, dy = m.pa->xct(2, p) - d;
      const float d2 = dx * dx + dy * dy;
      if (d2 < best_d2) best_d2 = d2, best = p;
    });
    // Fewer panels than requested: the average uses those found, and with none the result is 0.
    if (best == 0) break;
    chosen.push_back(best);
    r2.push_back(best_d2);
  }
  float sum_w = 0.0f, sum = 0.0f;
  for (size_t i = 0; i < chosen.size(); ++i) {
    if (r2[i] == 0.0f) return m.elevation(chosen[i]);
    // Squared distances 1 and 4 with elevations 2 and 7 give (2 + 0.25 * 7) / 1.25 = 3.
    const float w = 1.0f / r2[i];
    sum_w += w;
    sum += w * m.elevation(chosen[i]);
  }
  return sum_w > 0.0f ? sum / sum_w : 0.0f;
}

}  // namespace

void side_wave_profile(const ProfileMesh& mesh, float q, float h, int32_t unit) {
  const float d = std::fabs(mesh.xmax - mesh.xmin) * q;
  float e = 0, f = 0;
  mesh_extent(mesh, d, e, f);
  geometry::write_debug_log("At a distance from the centre line", d);
  geometry::write_debug_log("the mesh extends from", e, " to", f);
  const float span = (f - e) / h;
  // A zero spacing makes the span infinite or not a number; that case and a line shorter than one
  // spacing give n = 0, and no points are written.
  const int64_t n = std::isfinite(span) && span >= 1.0f ? static_cast<int64_t>(span) : 0;
  std::vector<float> X;
  try {
    X.resize(static_cast<size_t>(std::max<int64_t>(n, 0)));
  } catch (const std::bad_alloc&) {
    (void)rt::write_list(6, "ERROR: error allocating an array in side_wave_profile");
    support::error_stop();
  }
  // Points step back from f by h, and the last one is set to e itself. For e = -1, f = 1 and h =
  // 0.3, n is 6 and the points are 1, 0.7, 0.4, 0.1, -0.2 and -1.
  for (int64_t k = 1; k < n; ++k) X[static_cast<size_t>(k - 1)] = f - static_cast<float>(k - 1) * h;
  if (n >= 1) X[static_cast<size_t>(n - 1)] = e;
  for (int64_t k = 1; k <= n; ++k) {
    const float x = X[static_cast<size_t>(k - 1)];
    // The two end points blend 2 panels, the inner ones 4.
    const float eta = interpolated_elevation(mesh, x, d, k == 1 || k == n ? 2 : 4);
    // The divisor is negative when xmax exceeds xmin, so the written position has the opposite
    // sign of x.
    if (!rt::write_list(unit, x / (mesh.xmin - mesh.xmax), eta).ok()) return;
  }
}

void side_wave_profiles(const input::TavikInp& inp, const RunState& run,
                        const geometry::PANEL_ARRAYS& pa, const bvp::BvpState& bvp_state,
                        const BodyPose& pose) {
  if (inp.SPACING <= 0.0f) return;
  const WaveComponents waves = run_components(inp, run);
  const bool calm = waves::iwave_calm(run.iwave_rec);
  ProfileMesh mesh;
  mesh.pa = &pa;
  mesh.nsheet = run.nsheet;
  mesh.xmax = run.sheet_model.xwl_max;
  mesh.xmin = run.sheet_model.xwl_min;
  // The disturbance elevation of the last step (the profiles lie at y > 0:
  // the symmetric plus the antisymmetric part of a half body) and the
  // incident elevation at the panel's earth position.
  const FA<float, 2>& sym = bvp_state.hist_of(0).fs_wave;
  const FA<float, 2>& anti = bvp_state.hist_of(1).fs_wave;
  const bool half = run.dims.isym == 1;
  const float x0 = pose.x0ssg[4];
  mesh.elevation = [&](int64_t p) {
    // A panel beyond the stored field contributes no disturbance instead of reading outside the
    // array.
    float eta = p <= sym.extent(2) ? sym(bvp::lev3(4), p) : 0.0f;
    if (half && p <= anti.extent(2)) eta += anti(bvp::lev3(4), p);
    const float X = x0 + pa.xct(1, p), Y = pa.xct(2, p);
    // With MODE above 0 the profile holds the disturbance alone.
    if (inp.MODE > 0) return eta;
    if (calm) return eta + INCETA(X, Y, waves, run.time);
    const float point[3] = {X, Y, 0.0f};
    return eta + waves::iwave_elevation(point, run.time, run.iwave_rec);
  };
  for (int32_t k = 1; k <= 5; ++k) {
    const std::string name = "side_wave_profile" + std::to_string(k);
    const int32_t unit = input::get_free_unit();
    const rt::IoStatus st = support::open_output(unit, name);
    if (!st.ok())
      support::stop_output_failure(run.units.listing, "side_wave_profile", st,
                                   "Not able to open " + name);
    // Y_DIS is a fraction of the waterline length, so 0.1 puts the lines at 0.1 to 0.5 lengths.
    side_wave_profile(mesh, static_cast<float>(k) * inp.Y_DIS, inp.SPACING, unit);
    support::close_output(unit, run.units.listing, "side_wave_profile");
  }
}

}  // namespace tavik::solve
