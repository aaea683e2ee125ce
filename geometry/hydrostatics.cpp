/*
 * Works out the hull's static figures from its panels, fills a rigid-body mass matrix and stops
 * the run for a sea depth the hull does not fit. The three functions do not call each other and
 * share no state. STATIC sums the sheet panels, doubles them for a half model and only then adds
 * the second set, so that order decides which panels are doubled.
 */
#include "geometry/hydrostatics.hpp"

#include <algorithm>
#include <cmath>

#include "geometry/sheet_file.hpp"
#include "runtime/list_directed.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::geometry {
namespace {

struct Sums {
  float V = 0, Mx = 0, My = 0, Mz = 0, S = 0;
  float xmax = -1000000.0f, ymax = -1000000.0f, zmax = -1000000.0f;
  float xmin = 1000000.0f, ymin = 1000000.0f, zmin = 1000000.0f;

  // A bottom panel with z = -2, nz = 1 and A = 10 adds 20 to V and -20 to Mz, which puts VCB at
  // -1, half its depth. Vertical panels add area only.
  void add_panel(const PANEL_ARRAYS& pa, int64_t k) {
    const float x = pa.xct(1, k), y = pa.xct(2, k), z = pa.xct(3, k);
    const float nz = pa.mode_normal(3, k);
    const float A = pa.panel_moments(1, k);
    V = V - z * nz * A;
    Mx = Mx - x * z * nz * A;
    My = My - y * z * nz * A;
    Mz = Mz - 0.5f * z * z * nz * A;
    S = S + A;
  }
  void extend(float x, float y, float z) {
    xmax = std::max(xmax, x), xmin = std::min(xmin, x);
    ymax = std::max(ymax, y), ymin = std::min(ymin, y);
    zmax = std::max(zmax, z), zmin = std::min(zmin, z);
  }
};

}  // namespace

StaticParticulars STATIC(int32_t isym, int32_t nsheet, const PANEL_ARRAYS& pa,
                         const StaticSecondSet& second) {
  Sums s;
  int64_t e = 0;
  for (int32_t K = 1; K <= nsheet; ++K) {
    if (pa.MP(K) != 0 && pa.KP(K) != 3) {
      for (int64_t k = e + 1; k <= e + pa.NP(K); ++k) {
        if (pa.indom(k) != 1) continue;
        s.add_panel(pa, k);
        for (int c = 1; c <= 4; ++c)
          s.extend(pa.panel_corners(c, k), pa.panel_corners(4 + c, k), pa.panel_corners(8 + c, k));
      }
    }
    // Advanced for skipped sheets too, since e is the position just before the next sheet's first
    // panel.
    e += pa.NP(K);
  }
  if (isym == 1) {
    s.My = 0.0f;
    s.Mx *= 2.0f;
    s.V *= 2.0f;
    s.Mz *= 2.0f;
    s.S *= 2.0f;
  }
  // Kept to see whether the second set widens the hull: a half model from y = 0 to 10 alone gets a
  // beam of 20, but with centroids out to y = -9 the extent is 19 and is not doubled.
  const float half_model_extent = s.ymax - s.ymin;

  if (second.enable >= 1 && second.list != nullptr) {
    for (int32_t n = second.start + 1; n <= second.start + second.count; ++n) {
      const int32_t u = (*second.list)(n);
      if (pa.xct(3, u) > 0.0f) continue;
      s.add_panel(pa, u);
      s.extend(pa.xct(1, u), pa.xct(2, u), pa.xct(3, u));
    }
  }

  StaticParticulars r;
  r.length = s.xmax - s.xmin;
  r.draft = s.zmax - s.zmin;
  r.beam = s.ymax - s.ymin;
  if (isym == 1 && r.beam == half_model_extent) r.beam *= 2.0f;
  r.V = s.V;
  r.S = s.S;
  if (s.V < 1e-20f) {
    r.LCB = r.TCB = r.VCB = 0.0f;
  } else {
    r.LCB = s.Mx / s.V;
    r.TCB = s.My / s.V;
    r.VCB = s.Mz / s.V;
  }
  return r;
}

// The radii refer to the centre of gravity and the matrix to the origin, hence the squared
// offsets. M needs six rows and columns whatever n is; entries beyond them stay zero.
void MASSMT(int32_t n, float m, float xg, float yg, float zg, const float r[6],
            rt::FArray<float, 2>& M) {
  for (int32_t j = 1; j <= n; ++j)
    for (int32_t i = 1; i <= n; ++i) M(i, j) = 0.0f;
  M(1, 1) = M(2, 2) = M(3, 3) = m;
  M(1, 5) = M(5, 1) = m * zg;
  M(1, 6) = M(6, 1) = -m * yg;
  M(2, 4) = M(4, 2) = -m * zg;
  M(2, 6) = M(6, 2) = m * xg;
  M(3, 4) = M(4, 3) = m * yg;
  M(3, 5) = M(5, 3) = -m * xg;
  M(4, 4) = m * (r[0] * r[0] + yg * yg + zg * zg);
  M(5, 5) = m * (r[1] * r[1] + xg * xg + zg * zg);
  M(6, 6) = m * (r[2] * r[2] + xg * xg + yg * yg);
  // r * |r| squares the value but keeps its sign: -2 gives -4.
  M(4, 5) = M(5, 4) = m * (r[5] * std::fabs(r[5]) - xg * yg);
  M(4, 6) = M(6, 4) = m * (r[3] * std::fabs(r[3]) - xg * zg);
  M(5, 6) = M(6, 5) = m * (r[4] * std::fabs(r[4]) - yg * zg);
}

void check_sea_depth(int32_t unit, float SEA_DEPTH, float draft, float L) {
  if (!(SEA_DEPTH > 0.0f)) return;
  if (SEA_DEPTH * L > max_hull_coordinate) {
    // Its depth images would lie beyond the REAL range of squared distances.
    (void)rt::write_list(unit, "ERROR: The sea depth SEA_DEPTH =", SEA_DEPTH * L,
                         "lies beyond " + hull_coordinate_limit_text() + ".");
    (void)rt::write_list(unit, "       For deep water, please specify this value as -1.");
    support::error_stop();
  }
  // A depth equal to the draft is refused as well.
  if (SEA_DEPTH > draft) return;
  (void)rt::write_list(unit, "ERROR: The sea depth SEA_DEPTH =", SEA_DEPTH * L,
                       "is not greater than the draft of the hull,", draft * L);
  (void)rt::write_list(
      unit,
      "       The sea bed would cut the hull: give a greater SEA_DEPTH, or -1 for deep water.");
  support::error_stop();
}

}  // namespace tavik::geometry
