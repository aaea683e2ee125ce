/*
 * Builds the free-surface sheet around the first hull in the shared free_surface_mesh.
 * make_radial_sheet strings the inner boundary together from bow to stern in hull units, scales it
 * by its own length, and from then on works in scaled coordinates. It then fixes the radial steps
 * and the angles, sets the four edges of the grid, smooths it and writes it. The bow line, stern
 * line, angles and scaled segments stay in the shared state, where make_rectangular_sheet picks
 * them up, so this function has to run first.
 */
#include "mesh/radial_grid.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/free_surface.hpp"
#include "mesh/free_surface_state.hpp"
#include "mesh/resample.hpp"
#include "mesh/smoothing.hpp"

namespace tavik::mesh {

namespace {

constexpr std::string_view routine = "make_radial_sheet";

// NI is the caller's counter, not fs.NI, which is set once the boundary is complete. Room for the
// new point is tested before anything is stored.
void append_inner(int32_t& NI, float x, float y) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  check_capacity(routine, "points on the inner boundary of the radial sheet", NI + 1,
                 inner_capacity);
  ++NI;
  fs.XB(NI) = x;
  fs.YB(NI) = y;
}

// Scaled copy of the segment data for the sheets.
void scale_segments(float FSLEN, float XMID, float Y0) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  const SegmentData& u = fs.seg;
  SegmentData& s = fs.sc;
  // Positions are shifted and scaled, lengths and widths just scaled. fs.seg keeps the unscaled
  // values, which make_rectangular_sheet still uses for its transom tests.
  for (int32_t g = 1; g <= fs.NSEG; ++g) {
    s.SX0(g) = (u.SX0(g) - XMID) / FSLEN;
    s.SX1(g) = (u.SX1(g) - XMID) / FSLEN;
    s.SY0(g) = (u.SY0(g) - Y0) / FSLEN;
    s.SY1(g) = (u.SY1(g) - Y0) / FSLEN;
    s.WLDX(g) = u.WLDX(g) / FSLEN;
    s.WAKEW(g) = u.WAKEW(g) / FSLEN;
    s.WLLEN(g) = u.WLLEN(g) / FSLEN;
    for (int32_t m = 1; m <= fs.NWLINT(g) + 1; ++m) {
      s.WLX(g, m) = (u.WLX(g, m) - XMID) / FSLEN;
      s.WLY(g, m) = (u.WLY(g, m) - Y0) / FSLEN;
    }
  }
  s.XWLMIN = (u.XWLMIN - XMID) / FSLEN;
  s.XWLMAX = (u.XWLMAX - XMID) / FSLEN;
}

}  // namespace

void resample_inner_boundary(int32_t NWL, std::string_view caller) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  check_capacity(caller, "waterline elements (NWL)", NWL + 1, inner_capacity);
  const int32_t n = fs.NI;
  // The arrays take n points in and NWL + 1 points out, so they are sized for the larger number.
  const size_t cap = static_cast<size_t>(std::max(n, NWL + 1));
  std::vector<float> x(fs.XB.begin(), fs.XB.begin() + n), y(fs.YB.begin(), fs.YB.begin() + n);
  x.resize(cap);
  y.resize(cap);
  std::vector<float> z(cap, 0.0f), arc(n), wx(n), wy(n), wz(n);
  resample_polyline(n, x, y, z, NWL + 1, arc, wx, wy, wz,
                    ResampleSite{caller, "sheet", static_cast<int32_t>(fs.NCOEF.size()) + 1,
                                 "inner boundary", 1});
  std::copy_n(x.begin(), NWL + 1, fs.XB.begin());
  std::copy_n(y.begin(), NWL + 1, fs.YB.begin());
  fs.NI = NWL + 1;
}

void make_radial_sheet(const PatchData& patches, MeshParameters& par) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  const SegmentData& sg = fs.seg;
  const int32_t ISYM = patches.ISYM;
  const float wldx = sg.WLDX(1);

  // Bow extension, ahead of the foremost waterline point.
  int32_t NI = 0;
  // The cast drops the fraction: an extension of 5 with wldx = 2 gives nb = 2, with points 4 and 2
  // ahead of SX0(1). The foremost is then pulled back half a step, to 3.
  int32_t nb = static_cast<int32_t>((sg.XWLMAX - sg.SX0(1) + par.EXTEND * fs.WLLENGTH) / wldx);
  // A whole hull keeps an extension of one point, a half hull needs two; a negative result becomes
  // 0 as well.
  if (nb <= ISYM) nb = 0;
  check_capacity(routine, "points on the inner boundary of the radial sheet", nb, inner_capacity);
  for (int32_t k = 1; k <= nb; ++k)
    append_inner(NI, sg.SX0(1) + static_cast<float>(nb - k + 1) * wldx, sg.SY0(1));
  if (nb > 0) fs.XB(1) -= wldx / 2.0f;
  fs.NBOW = nb;

  for (int32_t m = 1; m <= fs.NWLINT(1) + 1; ++m) append_inner(NI, sg.WLX(1, m), sg.WLY(1, m));

  // Transom line across the stern when no wake sheet follows the first hull.
  if (fs.NGAP(1) == 0) {
    float w = sg.WAKEW(1);
    if (fs.NSEG == 2 && ISYM == 0) w /= 2.0f;
    if (w / sg.WLLEN(1) > 0.001f) {
      // At least 3 points, more for a wide transom: w / WLLEN = 0.05 gives 1.5 + 3, cut to 4. The
      // points step aft by wldx while y falls by w in all.
      const int32_t nt = static_cast<int32_t>(30.0f * w / sg.WLLEN(1) + 3.0f);
      const float xe = fs.XB(NI);
      for (int32_t k = 1; k <= nt; ++k)
        append_inner(NI, xe - static_cast<float>(k) * wldx,
                     sg.SY1(1) - static_cast<float>(k) * w / static_cast<float>(nt));
    }
  }

  float e = fs.XB(NI) - sg.XWLMIN;
  if (fs.NGAP(1) == 0) e += par.EXTEND * fs.WLLENGTH;
  int32_t ns = static_cast<int32_t>(e / wldx);
  if (ns <= ISYM) ns = 0;
  if (ns > 0) {
    check_capacity(routine, "points on the inner boundary of the radial sheet", NI + ns,
                   inner_capacity);
    // Saved first, because append_inner advances NI and XB(NI) would then be the new point.
    const float xe = fs.XB(NI), ye = fs.YB(NI);
    for (int32_t k = 1; k <= ns; ++k) append_inner(NI, xe - static_cast<float>(k) * wldx, ye);
    fs.XB(NI) += wldx / 2.0f;
  }
  fs.NI = NI;

  fs.FSLEN = fs.XB(1) - fs.XB(NI);
  // Written as a negation so that a NaN length is refused too.
  if (!(fs.FSLEN > 0.0f)) {
    free_surface_error({"ERROR: Error detected in make_radial_sheet",
                        "The inner boundary of the radial sheet has no length in x.",
                        "Please check the waterline patches and the perpendiculars."});
  }
  fs.XMID = fs.XB(1) - fs.FSLEN / 2.0f;
  fs.Y0 = sg.SY0(1);
  for (int32_t i = 1; i <= NI; ++i) {
    // The ends land on x = 0.5 and -0.5: with ends at 60 and -40, FSLEN is 100 and XMID is 10.
    fs.XB(i) = (fs.XB(i) - fs.XMID) / fs.FSLEN;
    fs.YB(i) = (fs.YB(i) - fs.Y0) / fs.FSLEN;
  }
  scale_segments(fs.FSLEN, fs.XMID, fs.Y0);

  // Radial spacing: JM1 even steps of DR1, then NGEO steps growing by 1.1 out to RAD.
  const float R = par.C_DIST * fs.WLLENGTH / fs.FSLEN;
  if (par.JM1 == 0) {
    fs.DR1 = par.SCRAD * std::max(wldx / fs.FSLEN, 0.03f);
    // One step is added so that JM1 steps reach R: R = 0.5 and DR1 = 0.03 give 16.7, so JM1 = 17.
    par.JM1 = static_cast<int32_t>(R / fs.DR1) + 1;
  } else {
    fs.DR1 = R / static_cast<float>(par.JM1);
  }
  const float growth = 1.1f;
  const float ln_growth = std::log(growth);
  // Solves DR1 * (1.1 + 1.1^2 + ... + 1.1^n) = RAD for n. RAD = 1 and DR1 = 0.03 give 14.6, so
  // NGEO becomes 15.
  const float steps = std::log(1.0f + (growth - 1.0f) * par.RAD / (growth * fs.DR1)) / ln_growth;
  // Tested before the cast below, which is undefined for a NaN or a number too large for int32_t.
  if (!(fs.DR1 > 0.0f) || !std::isfinite(steps) || steps > static_cast<float>(inner_capacity)) {
    free_surface_error(
        {"ERROR: Error detected in make_radial_sheet",
         "The radial spacing gives no usable grid; check RAD, C_DIST, JM1 and SCRAD."});
  }
  fs.NGEO = static_cast<int32_t>(steps) + 1;
  fs.NJ = par.JM1 + fs.NGEO + 1;
  check_capacity(routine, "points along the radial lines (JM1 + NGEO + 1)", fs.NJ, inner_capacity);

  for (int32_t i = 1; i <= line_capacity; ++i) fs.P(i) = 0.0f;
  for (int32_t j = 1; j <= fs.NJ; ++j)
    fs.Q(j) = -par.A * std::exp(-par.C * static_cast<float>(j - 1));

  // Angles left free for the wake and rectangular sheets at the stern and the bow.
  const int32_t s = 2 - ISYM;
  // Half hull with NI = 41, NGAPSUM = 4 and NRECTSUM = 3: DTH is pi / 50, TH1 is 3 and TH2 is 43
  // of these steps, which leaves 40 steps for the 41 boundary points.
  fs.DTH = fs_pi / static_cast<float>((NI - 1) + (fs.NGAPSUM + 2 * fs.NRECTSUM) / s);
  fs.TH1 = static_cast<float>(fs.NRECTSUM) * fs.DTH / static_cast<float>(s);
  fs.TH2 = fs_pi - static_cast<float>(fs.NRECTSUM + fs.NGAPSUM) * fs.DTH / static_cast<float>(s);

  if (par.NWL > 0) resample_inner_boundary(par.NWL, routine);
  // Resampling changes fs.NI, so the local count is taken anew before the edges are built.
  NI = fs.NI;

  radial_sheet_boundary(fs_pi, fs.TH1, fs.TH2, NI, fs.NJ, par.JM1, fs.NGEO, fs.DR1, 1.1f, fs.XB,
                        fs.YB, fs.BLX, fs.BLY, fs.SLX, fs.SLY, fs.OAX, fs.OAY, 1, fs.XMID, fs.FSLEN,
                        fs.line_ends);
  fs.NSL = fs.NJ;
  fs.NBL = fs.NJ;

  const int32_t NJ = fs.NJ;
  for (int32_t i = 1; i <= NI; ++i) {
    fs.GX(i, 1) = fs.XB(i);
    fs.GY(i, 1) = fs.YB(i);
    fs.GX(i, NJ) = fs.OAX(i);
    fs.GY(i, NJ) = fs.OAY(i);
  }
  // Starts at 2 so that the corners at j = 1 stay on the inner boundary; at j = NJ the side lines
  // replace the end points of the arc.
  for (int32_t j = 2; j <= NJ; ++j) {
    fs.GX(1, j) = fs.BLX(j);
    fs.GY(1, j) = fs.BLY(j);
    fs.GX(NI, j) = fs.SLX(j);
    fs.GY(NI, j) = fs.SLY(j);
  }
  smooth_grid_poisson(800, NI, NJ, fs.GX, fs.GY, fs.P, fs.Q);
  write_free_sheet(NI, NJ, /*j_outer=*/NI < NJ, /*j_descending=*/false, fs.Y0, ISYM == 1);
  fs.written.push_back({FreeSheetKind::radial, 1});

  // The stern line of the wake sheets starts at the hull's aft end.
  fs.NAFT = 0;
  if (ns >= 1) {
    // Counts the boundary points before the last one that are not ahead of the hull's aft end, at
    // most ns. A point exactly at the aft end counts.
    while (fs.NAFT < ns && NI - 1 - fs.NAFT >= 1 && !(fs.XB(NI - 1 - fs.NAFT) > fs.sc.SX1(1)))
      ++fs.NAFT;
  }
  if (fs.NAFT >= 1) {
    check_capacity(routine, "points on the stern line", fs.NAFT + NJ, line_capacity);
    // Moved up from the far end, since the two ranges overlap and a forward copy would overwrite
    // points not yet moved. The shift has to wait until the grid edge has been taken from SLX and
    // SLY.
    for (int32_t j = NJ; j >= 1; --j) {
      fs.SLX(fs.NAFT + j) = fs.SLX(j);
      fs.SLY(fs.NAFT + j) = fs.SLY(j);
    }
    for (int32_t k = 1; k <= fs.NAFT; ++k) {
      // With NI = 50 and NAFT = 3 these are boundary points 47, 48 and 49, followed by the old
      // first point of the stern line.
      fs.SLX(k) = fs.XB(NI - fs.NAFT + k - 1);
      fs.SLY(k) = fs.YB(NI - fs.NAFT + k - 1);
    }
  }
  fs.NSL = fs.NAFT + NJ;
}

}  // namespace tavik::mesh
