#include "mesh/waterline_segments.hpp"

#include <cmath>
#include <string>

#include "mesh/free_surface.hpp"
#include "mesh/free_surface_state.hpp"

namespace tavik::mesh {

namespace {

// Waterline row of a kept waterline patch: its forward-end table point and
// the step of the walk toward the aft end.
struct WaterlineRow {
  int32_t start = 1;
  int32_t step = 1;
};

WaterlineRow waterline_row(int32_t type, int32_t rowdesc, int32_t nx, int32_t nz) {
  if (type == 1) return rowdesc == 0 ? WaterlineRow{(nz + 1) * (nx + 1), -1} : WaterlineRow{1, 1};
  return rowdesc == 0 ? WaterlineRow{nx + 1, -1} : WaterlineRow{nz * (nx + 1) + 1, 1};
}

bool in_table(int32_t type, int32_t deleted) {
  return type != 2 && type != 4 && deleted != 1;
}

}  // namespace

void build_waterline_segments(const PatchData& patches, MeshParameters& par,
                              const rt::FArray<int32_t, 1>& IDELETED) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  const FreeSurfaceWork& work = free_surface_work;
  SegmentData& sg = fs.seg;
  const int32_t npatch = patches.npatch;
  const auto& ptype = patches.ptype;
  const float TOL = work.ZMIN * -1.0e-5f;

  rt::FArray<int32_t, 1> KEYX(std::max(npatch, 0));
  for (int32_t k = 1; k <= npatch; ++k) {
    if (!in_table(ptype(k), IDELETED(k))) continue;
    const int32_t nx = par.NBX(k), nz = par.NBZ(k);
    fs.ROWDESC(k) = work.PX(k, 1) > work.PX(k, nx + 1) ? 1 : 0;
    if (ptype(k) == 1 || ptype(k) == -1) {
      const WaterlineRow row = waterline_row(ptype(k), fs.ROWDESC(k), nx, nz);
      KEYX(k) = static_cast<int32_t>(work.PX(k, row.start));
    }
  }

  // Within each run of waterline patches of one type, decreasing forward x.
  for (int32_t k = 1; k <= npatch; ++k) fs.IORDER(k) = k;
  for (int32_t i = 1; i <= npatch - 1; ++i) {
    const int32_t p = fs.IORDER(i);
    if (!((ptype(p) == 1 || ptype(p) == -1) && IDELETED(p) == 0)) continue;
    for (int32_t j = i + 1; j <= npatch; ++j) {
      const int32_t q = fs.IORDER(j);
      if (ptype(q) == -ptype(p)) break;
      if (ptype(q) == ptype(p) && IDELETED(q) == 0 && KEYX(q) > KEYX(fs.IORDER(i))) {
        fs.IORDER(j) = fs.IORDER(i);
        fs.IORDER(i) = q;
      }
    }
  }

  fs.NSEG = 0;
  int32_t previous_type = 0;
  int32_t m = 0;
  for (int32_t i = 1; i <= npatch; ++i) {
    const int32_t p = fs.IORDER(i);
    if (!((ptype(p) == 1 || ptype(p) == -1) && IDELETED(p) == 0)) continue;
    if (ptype(p) == -1 && fs.NSEG == 0) {
      free_surface_error(
          {"ERROR: All the patches making up the port waterline must be first. "
           "Please check the type and ordering of the relevant patches."});
    }
    if (ptype(p) != previous_type) {
      check_capacity("build_waterline_segments", "waterline segments", fs.NSEG + 1, max_segments);
      ++fs.NSEG;
      m = 0;
    }
    previous_type = ptype(p);
    const int32_t s = fs.NSEG;
    const int32_t nx = par.NBX(p), nz = par.NBZ(p);
    const WaterlineRow row = waterline_row(ptype(p), fs.ROWDESC(p), nx, nz);
    const float xs = work.PX(p, row.start), ys = work.PY(p, row.start);
    const auto store = [&](float x, float y) {
      ++m;
      if (m > MAXL) {
        free_surface_error({"ERROR: MAXL too small, must be at least " + std::to_string(m)}, 1);
      }
      fs.seg.WLX(s, m) = x;
      fs.seg.WLY(s, m) = y;
    };
    if (m == 0) {
      sg.SX0(s) = xs;
      sg.SY0(s) = ys;
    }
    if (m >= 1) {
      const float gx = sg.SX1(s) - xs, gy = sg.SY1(s) - ys;
      int32_t nfill = 0;
      if (m >= 2) {
        const float hx = sg.WLX(s, m) - sg.WLX(s, m - 1), hy = sg.WLY(s, m) - sg.WLY(s, m - 1);
        const float h = std::sqrt(hx * hx + hy * hy);
        if (h > 0.0f) {
          const float r = std::sqrt(gx * gx + gy * gy) / h;
          nfill = r < static_cast<float>(MAXL + 1) ? static_cast<int32_t>(r) : MAXL + 1;
        }
      }
      if (nfill >= 1) {
        const float lx = sg.WLX(s, m), ly = sg.WLY(s, m);
        for (int32_t k = 1; k <= nfill; ++k) {
          const float t = static_cast<float>(k) / static_cast<float>(nfill + 1);
          store(lx - t * gx, ly - t * gy);
        }
      } else if (m >= 2 && gx < 0.1f * (sg.WLX(s, m - 1) - sg.WLX(s, m))) {
        --m;  // the new patch's forward end takes the place of the last point
      }
    }
    for (int32_t n = 0, pt = row.start; n <= nx; ++n, pt += row.step) {
      if (std::fabs(work.PZ(p, pt)) < TOL) store(work.PX(p, pt), work.PY(p, pt));
    }
    if (m >= 1) {
      fs.NWLINT(s) = m - 1;
      sg.SX1(s) = sg.WLX(s, m);
      sg.SY1(s) = sg.WLY(s, m);
    } else {
      fs.NWLINT(s) = -1;  // no point yet
      sg.SX1(s) = sg.SX0(s);
      sg.SY1(s) = sg.SY0(s);
    }
    fs.LASTPOS(s) = i;
  }

  if (fs.NSEG == 0) {
    int32_t n = par.NWL;
    if (n == 0) {
      n = 40;
      par.NWL = 40;
    }
    check_capacity("build_waterline_segments", "waterline intervals (NWL)", n, MAXL - 1);
    fs.NWLINT(1) = n;
    for (int32_t k = 1; k <= n + 1; ++k) {
      sg.WLX(1, k) = patches.xFP - static_cast<float>(k - 1) * (patches.xFP - patches.xAP) /
                                       static_cast<float>(n);
      sg.WLY(1, k) = 0.0f;
    }
    sg.SX0(1) = patches.xFP;
    sg.SY0(1) = 0.0f;
    sg.SX1(1) = patches.xAP;
    sg.SY1(1) = 0.0f;
    fs.NSEG = 1;
  }

  fs.MIRROR = 0;
  if (fs.NSEG % 2 == 0 && patches.ISYM == 1) {
    check_capacity("build_waterline_segments", "waterline segments", fs.NSEG + 1, max_segments);
    const int32_t s = fs.NSEG + 1;
    fs.NWLINT(s) = fs.NWLINT(s - 1);
    for (int32_t k = 1; k <= fs.NWLINT(s) + 1; ++k) {
      sg.WLX(s, k) = sg.WLX(s - 1, k);
      sg.WLY(s, k) = -sg.WLY(s - 1, k);
    }
    sg.SX0(s) = sg.SX0(s - 1);
    sg.SY0(s) = -sg.SY0(s - 1);
    sg.SX1(s) = sg.SX1(s - 1);
    sg.SY1(s) = -sg.SY1(s - 1);
    fs.NSEG = s;
    fs.MIRROR = 1;
  }

  // A segment needs two points to have a length and a spacing.
  for (int32_t s = 1; s <= fs.NSEG; ++s) {
    if (fs.NWLINT(s) < 1) {
      free_surface_error({"ERROR: Error detected in build_waterline_segments",
                          "Waterline segment " + std::to_string(s) + " has " +
                              std::to_string(fs.NWLINT(s) + 1) +
                              " points on the waterline; at least 2 are needed.",
                          "Please check the waterline patches and their types."});
    }
  }

  sg.XWLMAX = -1.0e15f;
  sg.XWLMIN = 1.0e15f;
  for (int32_t s = 1; s <= fs.NSEG; ++s) {
    sg.WLLEN(s) = sg.SX0(s) - sg.SX1(s);
    sg.WLDX(s) = sg.WLLEN(s) / static_cast<float>(fs.NWLINT(s));
    sg.XWLMAX = std::max(sg.XWLMAX, sg.SX0(s));
    sg.XWLMIN = std::min(sg.XWLMIN, sg.SX1(s));
  }
  fs.WLLENGTH = sg.XWLMAX - sg.XWLMIN;
}

}  // namespace tavik::mesh
