/*
 * Decides how many panels go between neighbouring hulls and across their wakes, and derives from
 * that the list of free-surface sheets and the sheet count of the file header. plan_gap_sheets
 * reads the waterline segments from free_surface_mesh and stores its counts there, where
 * free_sheet_plan picks them up. write_sheet_file_header must run afterwards, because it writes
 * the resulting NSHEET.
 */
#include "mesh/gap_sheets.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "mesh/free_surface.hpp"
#include "mesh/free_surface_state.hpp"
#include "mesh/sheet_writer.hpp"

namespace tavik::mesh {

namespace {

// Drops the odd one: 7 gives 6, and 6 stays.
int32_t even(int32_t n) {
  return n / 2 * 2;
}

// Nearest integer, halves away from zero.
int32_t nint(float v) {
  return static_cast<int32_t>(std::lround(v));
}

// The free-surface sheets in the order the stages write them: the radial
// sheet, per hull its wake and the rectangular sheet to the next hull, and the
// closing sheet. The header counts exactly these.
std::vector<FreeSheetPlan> free_sheet_plan(int32_t ISYM, int32_t MINREC) {
  const FreeSurfaceMesh& fs = free_surface_mesh;
  std::vector<FreeSheetPlan> plan{{FreeSheetKind::radial, 1}};
  if (!(fs.NSEG == 1 || (MINREC == 0 && ISYM == 1))) {
    // With NSEG = 3, ISYM = 1, MINREC = 1, no mirror image and wakes behind both hulls, the list
    // becomes radial, wake 1, rectangular 1, centre wake 2.
    for (int32_t k = 1; k <= fs.NSEG / 2; ++k) {
      if (fs.NGAP(k) >= 1) plan.push_back({FreeSheetKind::wake, k});
      if (2 * k == fs.NSEG || MINREC == 0) break;
      plan.push_back({FreeSheetKind::rectangular, k});
    }
  }
  if (ISYM != 1) {
    plan.push_back({FreeSheetKind::mirror_radial, (fs.NSEG + 1) / 2});
  } else {
    const int32_t kc = (fs.NSEG + 1) / 2;
    if (fs.MIRROR == 0 && fs.NGAP(kc) >= 1) plan.push_back({FreeSheetKind::centre_wake, kc});
  }
  return plan;
}

}  // namespace

void plan_gap_sheets(const PatchData& patches, const MeshParameters& par) {
  FreeSurfaceMesh& fs = free_surface_mesh;
  SegmentData& sg = fs.seg;
  const int32_t ISYM = patches.ISYM;
  const int32_t NSEG = fs.NSEG;
  fs.NRECT.fill(0);
  fs.NGAP.fill(0);
  fs.NRECTSUM = fs.NGAPSUM = fs.NWAKE = 0;

  if (NSEG > 2 - ISYM && NSEG >= 3) {
    for (int32_t k = 1; k <= (NSEG - 1) / 2; ++k) {
      const float w = sg.SY0(2 * k) - sg.SY0(2 * k + 1);
      // The panel width is at least 3% of the segment length: w = 1, WLDX = 0.1 and WLLEN = 5 give
      // h = 0.15 and n = 6.
      const float h = std::max(sg.WLDX(2 * k), 0.03f * sg.WLLEN(2 * k));
      const int32_t n = static_cast<int32_t>(w / h);
      // The gap to a mirror image needs an even count, as just half of it is summed: n = 7 with
      // MINREC = 2 gives 6 panels and adds 3.
      if (2 * k + 1 == NSEG && fs.MIRROR == 1) {
        fs.NRECT(k) = std::max(even(n), 2 * par.MINREC);
        fs.NRECTSUM += fs.NRECT(k) / 2;
      } else {
        fs.NRECT(k) = std::max(n, par.MINREC);
        fs.NRECTSUM += fs.NRECT(k);
      }
    }
  }

  // A mirror image can close a pair, but it does not start a hull of its own.
  const int32_t nh = NSEG - fs.MIRROR;
  for (int32_t k = 1; k <= (nh + 1) / 2; ++k) {
    const int32_t s = 2 * k - 1;
    if (s < NSEG) {
      const float w = sg.SY1(s) - sg.SY1(s + 1);
      sg.WAKEW(s) = w;
      if (par.MINWK < 0) {
        // A negative MINWK prescribes the count, rounded up to even: -5 gives 6 panels. Transoms
        // no wider than 0.2 of the x spacing get none.
        fs.NGAP(k) = w > 0.2f * sg.WLDX(s) ? even(1 - par.MINWK) : 0;
      } else {
        const int32_t n = nint(w / sg.WLDX(s));
        // Rounds n up to even and adds two: n = 5 gives 8.
        fs.NGAP(k) = n >= par.MINWK ? even(n + 1) + 2 : 0;
      }
    } else {
      const float w = sg.SY1(s) - sg.SY0(s);
      sg.WAKEW(s) = w;
      if (par.MINWK < 0) {
        fs.NGAP(k) = w > 0.2f * sg.WLDX(s) ? -par.MINWK : 0;
      } else {
        const int32_t n = nint(w / sg.WLDX(s));
        // An unpaired segment spans half a transom, so the threshold is halved, rounding up: MINWK
        // = 5 asks for n >= 3, and n = 3 gives 4 panels.
        fs.NGAP(k) = (n >= (par.MINWK + 1) / 2 && fs.MIRROR == 0) ? n + 1 : 0;
      }
    }
    if (fs.NGAP(k) > 0) {
      ++fs.NWAKE;
      fs.NGAPSUM += fs.NGAP(k);
    }
  }

  fs.plan = free_sheet_plan(ISYM, par.MINREC);
  // A wake sheet holds at most MAXL points across its transom; refuse a wider
  // one before the header is written, so that no part of the file remains.
  for (const FreeSheetPlan& sheet : fs.plan) {
    if (sheet.kind != FreeSheetKind::wake && sheet.kind != FreeSheetKind::centre_wake) continue;
    // NGAP panels need NGAP + 1 points, so 799 panels just fit.
    check_capacity(
        "make_free_surface_mesh",
        "points across the wake sheet of hull " + std::to_string(sheet.hull) + " (NGAP + 1)",
        int64_t{fs.NGAP(sheet.hull)} + 1, MAXL);
  }
  // NKEPT comes from build_hull_patch_table, which therefore has to run first.
  fs.NSHEET = free_surface_work.NKEPT + static_cast<int32_t>(fs.plan.size());
}

void write_sheet_file_header(const PatchData& patches, const MeshParameters& par) {
  const FreeSurfaceMesh& fs = free_surface_mesh;
  SsgHeader header;
  header.title = ssg_title(fs.file_name);
  header.ISYM = patches.ISYM;
  header.marker = true;
  header.NSHEET = fs.NSHEET;
  header.DX = par.DX;
  header.DY = par.DY;
  header.DZ = par.DZ;
  header.HEEL = par.HEEL;
  header.TRIM = par.TRIM;
  header.ROTZ = par.ROTZ;
  header.ROTATE_FIRST = par.ROTATE_FIRST;
  if (!write_ssg_header(fs.file_unit, header).ok())
    sheet_file_write_error("make_free_surface_mesh");
}

}  // namespace tavik::mesh
