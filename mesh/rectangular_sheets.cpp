/*
 * Builds the sheet between hull k and hull k + 1 in scaled coordinates. The near line R and the
 * far line S are put together from forward to aft, R is split at x = 0, and pair_tunnel_sides
 * matches points on both lines for the aft and then the fore half. The joined pairs become the two
 * long edges of the grid, which is smoothed and written. Bow line, stern line and angles come from
 * the shared free_surface_mesh and are replaced at the end for the next sheet, so the calls must
 * follow make_radial_sheet with k rising from 1.
 */
#include "mesh/rectangular_sheets.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/free_surface.hpp"
#include "mesh/free_surface_state.hpp"
#include "mesh/resample.hpp"
#include "mesh/side_pairing.hpp"
#include "mesh/smoothing.hpp"

namespace tavik::mesh {

namespace {

constexpr std::string_view routine = "make_rectangular_sheet";

// x and y stay equally long because points enter through add(). The vectors count from 0 while
// segments and lines count from 1, hence the many - 1 below.
struct Polyline {
  std::vector<float> x, y;
  void add(float px, float py) {
    x.push_back(px);
    y.push_back(py);
  }
  int32_t size() const { return static_cast<int32_t>(x.size()); }
};

// The copy does not test the length, so v must fit into line_capacity; the sizes of R and S are
// checked before their points come here.
Line to_line(const std::vector<float>& v) {
  Line l(line_capacity);
  std::copy(v.begin(), v.end(), l.begin());
  return l;
}

// Redistributes points first..last (1-based) of a side to n points equally
// spaced along their chord length.
Polyline resampled_zone(const Polyline& side, int32_t first, int32_t last, int32_t n,
                        int32_t sheet) {
  const int32_t count = last - first + 1;
  check_capacity(routine, "points in the waterline zone of a rectangular sheet", count,
                 inner_capacity);
  // The resampling takes count points in and gives n points out in the same arrays, so they hold
  // the larger number.
  const size_t cap = static_cast<size_t>(std::max(count, n));
  std::vector<float> x(side.x.begin() + (first - 1), side.x.begin() + last);
  std::vector<float> y(side.y.begin() + (first - 1), side.y.begin() + last);
  x.resize(cap);
  y.resize(cap);
  std::vector<float> z(cap, 0.0f), arc(count), wx(count), wy(count), wz(count);
  resample_polyline(count, x, y, z, n, arc, wx, wy, wz,
                    ResampleSite{routine, "sheet", sheet, "side", 1});
  Polyline out;
  for (int32_t i = 0; i < n; ++i) out.add(x[i], y[i]);
  return out;
}

}  // namespace

void make_rectangular_sheet(int32_t k, const PatchData& patches, const MeshParameters& par) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  const SegmentData& sc = fs.sc;
  const SegmentData& sg = fs.seg;
  // Sheet 1 lies between segments 2 and 3, sheet 2 between 4 and 5.
  const int32_t near = 2 * k, far = 2 * k + 1;
  const int32_t sheet = static_cast<int32_t>(fs.NCOEF.size()) + 1;

  // Gives this sheet its share of the angles that make_radial_sheet left free at bow and stern.
  fs.TH1 -= static_cast<float>(fs.NRECT(k)) * fs.DTH;
  fs.TH2 += static_cast<float>(fs.NRECT(k)) * fs.DTH;

  // Near line R: bow line inward, the bow extension (first sheet only), the
  // near hull side, its transom closure, and the stern line outward.
  Polyline R;
  // BLX counts outward from the hull, so running down from NBL goes inward. Point 1 is left out to
  // keep the hull end from entering twice.
  for (int32_t m = fs.NBL; m >= 2; --m) R.add(fs.BLX(m), fs.BLY(m));
  if (k == 1) {
    // The x test ends the loop at the hull even when resampling by NWL has changed XB, since NBOW
    // still counts the points from before it.
    for (int32_t i = 1; i <= fs.NBOW && fs.XB(i) > sc.SX0(1) + sc.WLDX(1) / 2.0f; ++i)
      R.add(fs.XB(i), fs.YB(i));
  }
  const int32_t first_near = R.size() + 1;
  // The last hull point is left out here. The transom branch adds it, and otherwise the stern line
  // goes on from SLX(1).
  for (int32_t m = 1; m <= fs.NWLINT(near); ++m) R.add(sc.WLX(near, m), sc.WLY(near, m));
  const float xfwd = R.x[static_cast<size_t>(first_near - 1)];
  float xaft = fs.SLX(1);
  if (fs.NGAP(k) == 0) {
    // The near side narrows toward smaller y and the far side toward larger y, so the difference
    // is taken the other way round for S.
    const float w = sg.SY0(near) - sg.SY1(near);
    if (w / sg.WLLEN(near) > 0.001f) {
      const int32_t n = static_cast<int32_t>(30.0f * w / sg.WLLEN(near) + 3.0f);
      const float rx = sc.WLX(near, fs.NWLINT(near) + 1), ry = sc.WLY(near, fs.NWLINT(near) + 1);
      R.add(rx, ry);
      xaft = rx;
      // Stops at n - 1 because SLX(1) itself follows with the stern line: n = 4 adds points at
      // 1/4, 1/2 and 3/4 of the way.
      for (int32_t m = 1; m <= n - 1; ++m) {
        const float t = static_cast<float>(m) / static_cast<float>(n);
        R.add(rx + t * (fs.SLX(1) - rx), ry + t * (fs.SLY(1) - ry));
      }
    }
  }
  for (int32_t m = 1; m <= fs.NSL; ++m) R.add(fs.SLX(m), fs.SLY(m));
  check_capacity(routine, "points on the near side of a rectangular sheet", R.size(),
                 line_capacity);

  // Far line S: the far hull side and its transom closure.
  Polyline S;
  for (int32_t m = 1; m <= fs.NWLINT(far) + 1; ++m) S.add(sc.WLX(far, m), sc.WLY(far, m));
  if (fs.NGAP(k + 1) == 0) {
    const float w = sg.SY1(far) - sg.SY0(far);
    if (w / sg.WLLEN(far) > 0.001f) {
      const int32_t n = static_cast<int32_t>(30.0f * w / sg.WLLEN(far) + 3.0f);
      const float xe = S.x.back(), ye = S.y.back();
      for (int32_t m = 1; m <= n; ++m)
        S.add(xe - static_cast<float>(m) * sc.WLDX(far),
              ye - static_cast<float>(m) * sc.WAKEW(far) / static_cast<float>(n));
    }
  }
  check_capacity(routine, "points on the far side of a rectangular sheet", S.size(),
                 inner_capacity);
  const int32_t ns = S.size();

  // Split R where it crosses x = 0; both halves start at that point.
  int32_t rs = 1;
  // rs ends one past the last point with x > 0. For x = 0.4, 0.1, -0.2, -0.5 it is 3: the aft half
  // is -0.2, -0.5 and the fore half, reversed and negated, is 0.2, -0.1, -0.4.
  for (int32_t i = 1; i <= R.size(); ++i)
    if (R.x[static_cast<size_t>(i - 1)] > 0.0f) rs = i + 1;
  // Keeps rs on the line when the last point still has x > 0.
  rs = std::min(rs, R.size());
  std::vector<float> tax(R.x.begin() + (rs - 1), R.x.end()), tay(R.y.begin() + (rs - 1), R.y.end());
  std::vector<float> tfx, tfy;
  for (int32_t i = rs; i >= 1; --i) {
    // With x negated the fore half also runs from the middle toward falling x, so one pairing
    // routine serves both halves.
    tfx.push_back(-R.x[static_cast<size_t>(i - 1)]);
    tfy.push_back(R.y[static_cast<size_t>(i - 1)]);
  }

  Line ua(line_capacity), va(line_capacity), uay(line_capacity), vay(line_capacity);
  SidePairingInput aft{static_cast<int32_t>(tax.size()),
                       ns,
                       0,
                       fs.NGEO,
                       fs_pi - fs.TH2,
                       0.0f,
                       0.0f,
                       xaft,
                       xfwd,
                       sc.WLDX(far),
                       sc.WLDX(near)};
  const int32_t na = pair_tunnel_sides(aft, to_line(tax), to_line(tay), to_line(S.x), to_line(S.y),
                                       ua, uay, va, vay);

  std::vector<float> sfx, sfy;
  // S is not split like R; the fore call gets all of it, reversed and with x negated.
  for (int32_t i = ns; i >= 1; --i) {
    sfx.push_back(-S.x[static_cast<size_t>(i - 1)]);
    sfy.push_back(S.y[static_cast<size_t>(i - 1)]);
  }
  Line uf(line_capacity), vf(line_capacity), ufy(line_capacity), vfy(line_capacity);
  // Starts from the first far point of the aft pairing, so that pairing has to be done before. The
  // hull ends change sign and places to match the negated x.
  SidePairingInput fore{static_cast<int32_t>(tfx.size()),
                        ns,
                        1,
                        fs.NGEO,
                        fs.TH1,
                        -va(1),
                        vay(1),
                        -xfwd,
                        -xaft,
                        sc.WLDX(far),
                        sc.WLDX(near)};
  const int32_t nf = pair_tunnel_sides(fore, to_line(tfx), to_line(tfy), to_line(sfx), to_line(sfy),
                                       uf, ufy, vf, vfy);

  // Joined sides from the forward to the aft end; the common first pair once.
  Polyline nearside, farside;
  // Runs from pair nf down to 2 and turns x back; pair 1 comes from the aft half. nf = 4 and na =
  // 5 give 8 pairs.
  for (int32_t m = 1; m <= nf - 1; ++m) {
    nearside.add(-uf(nf - m + 1), ufy(nf - m + 1));
    farside.add(-vf(nf - m + 1), vfy(nf - m + 1));
  }
  for (int32_t m = 1; m <= na; ++m) {
    nearside.add(ua(m), uay(m));
    farside.add(va(m), vay(m));
  }
  // Kept from before the NWL resampling, because the hand-over at the end works on these points.
  const Polyline joined_far = farside;

  if (par.NWL >= 1) {
    check_capacity(routine, "waterline elements (NWL)", par.NWL + 1, inner_capacity);
    const int32_t n = nearside.size();
    int32_t K = 0, L = 0;
    // Relies on x falling along the side: points ahead of the waterlines are passed over, and the
    // first one behind them ends the search.
    for (int32_t i = 1; i <= n; ++i) {
      const float x = nearside.x[static_cast<size_t>(i - 1)];
      if (x > sc.XWLMAX) continue;
      if (x < sc.XWLMIN) break;
      if (K == 0) K = i;
      L = i;
    }
    if (K == 0) {
      free_surface_error(
          {"ERROR: Error detected in make_rectangular_sheet",
           "No point of the near side lies along the waterlines; NWL cannot be applied."});
    }
    // Both sides use the same K and L, so they keep equal counts and stay paired: n = 60, K = 11,
    // L = 50 and NWL = 30 give 60 - 40 + 31 = 51 points.
    const auto redistribute = [&](const Polyline& side) {
      const Polyline zone = resampled_zone(side, K, L, par.NWL + 1, sheet);
      Polyline out;
      for (int32_t i = 1; i <= K - 1; ++i) out.add(side.x[i - 1], side.y[i - 1]);
      for (int32_t i = 0; i < zone.size(); ++i) out.add(zone.x[i], zone.y[i]);
      for (int32_t i = L + 1; i <= n; ++i) out.add(side.x[i - 1], side.y[i - 1]);
      return out;
    };
    nearside = redistribute(nearside);
    farside = redistribute(farside);
  }

  const int32_t NI = nearside.size();
  int32_t NJ = fs.NRECT(k) + 1;
  check_capacity(routine, "points along a rectangular sheet", NI, line_capacity);
  check_capacity(routine, "points across a rectangular sheet (NRECT + 1)", NJ, inner_capacity);
  // Also keeps the division by NRECT(k) below from meeting a zero.
  if (NJ < 2) {
    free_surface_error({"ERROR: Error detected in make_rectangular_sheet",
                        "No panel across the sheet between hulls " + std::to_string(k) + " and " +
                            std::to_string(k + 1) + "; check MINREC."});
  }
  for (int32_t i = 1; i <= NI; ++i) {
    fs.GX(i, 1) = nearside.x[i - 1];
    fs.GY(i, 1) = nearside.y[i - 1];
    fs.GX(i, NJ) = farside.x[i - 1];
    fs.GY(i, NJ) = farside.y[i - 1];
  }
  // The two short edges are straight with equal steps. They are set over the full width, before a
  // half model cuts the number of rows.
  for (int32_t i : {1, NI}) {
    for (int32_t j = 2; j <= NJ - 1; ++j) {
      const float t = static_cast<float>(j - 1) / static_cast<float>(fs.NRECT(k));
      fs.GX(i, j) = fs.GX(i, 1) + t * (fs.GX(i, NJ) - fs.GX(i, 1));
      fs.GY(i, j) = fs.GY(i, 1) + t * (fs.GY(i, NJ) - fs.GY(i, 1));
    }
  }
  if (fs.MIRROR == 1 && far == fs.NSEG) {
    // Half model: the gap to the hull's own mirror image ends on the centre plane.
    NJ = (NJ + 1) / 2;
    for (int32_t i = 1; i <= NI; ++i) {
      fs.GX(i, NJ) = fs.GX(i, 1);
      fs.GY(i, NJ) = -fs.Y0 / fs.FSLEN;
    }
  }
  for (int32_t m = 1; m <= NI; ++m) {
    fs.P(m) = 0.0f;
    fs.Q(m) = 0.0f;
  }
  fs.NI = NI;
  fs.NJ = NJ;
  smooth_grid_poisson(800, NI, NJ, fs.GX, fs.GY, fs.P, fs.Q);
  write_free_sheet(NI, NJ, /*j_outer=*/false, /*j_descending=*/true, fs.Y0, patches.ISYM == 1);
  fs.written.push_back({FreeSheetKind::rectangular, k});

  // Hand-over: the far side ahead of and behind hull k + 1.
  const int32_t nj = joined_far.size();
  // m becomes the last point not behind the front of S. Stored in reverse, BLX again counts
  // outward from the hull: m = 3 gives points 3, 2, 1.
  int32_t m = 1;
  for (int32_t i = 1; i <= nj; ++i)
    if (joined_far.x[i - 1] >= S.x.front()) m = i;
  for (int32_t i = 1; i <= m; ++i) {
    fs.BLX(i) = joined_far.x[m - i];
    fs.BLY(i) = joined_far.y[m - i];
  }
  fs.NBL = m;
  // Searching from the aft end without stopping leaves the foremost point that is not ahead of the
  // end of S. With nj = 10 and i0 = 8 the stern line gets points 8, 9, 10; if no point qualifies,
  // it is the last point alone.
  int32_t i0 = nj;
  for (int32_t i = nj; i >= 1; --i)
    if (joined_far.x[i - 1] <= S.x.back()) i0 = i;
  for (int32_t i = i0; i <= nj; ++i) {
    fs.SLX(i - i0 + 1) = joined_far.x[i - 1];
    fs.SLY(i - i0 + 1) = joined_far.y[i - 1];
  }
  fs.NSL = nj - i0 + 1;
  // The far line S was held in XB, YB.
  for (int32_t i = 1; i <= ns; ++i) {
    // This replaces the inner boundary of the radial sheet, which the first call has already read
    // for the bow extension.
    fs.XB(i) = S.x[i - 1];
    fs.YB(i) = S.y[i - 1];
  }
}

}  // namespace tavik::mesh
