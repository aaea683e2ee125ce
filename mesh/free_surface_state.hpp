#pragma once
// Work state of the free-surface mesher: waterline segments, the gap-sheet
// plan, the radial grid with its boundary lines, and the bookkeeping of the
// sheets written. One process-wide instance; the hull patch table PX, PY, PZ
// lives in free_surface_work (mesh_state.hpp).

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/sheet_boundaries.hpp"
#include "runtime/farray.hpp"

namespace tavik::mesh {

inline constexpr int32_t MAXL = 800;            // points of one waterline segment
inline constexpr int32_t max_segments = 10;     // waterline segments of the store
inline constexpr int32_t inner_capacity = 800;  // points of the inner boundary, columns of the grid
inline constexpr int32_t line_capacity = 2400;  // points of a boundary line, rows of the grid
inline constexpr float fs_pi = 3.1415925f;      // pi as the mesher takes it

// Waterline segments, either in patch-file units or in scaled free-surface
// coordinates ((x - XMID)/FSLEN, (y - Y0)/FSLEN; spacings and widths only divided).
struct SegmentData {
  rt::FArray<float, 2> WLX{rt::FArray<float, 2>(max_segments, MAXL)};  // point m of segment s
  rt::FArray<float, 2> WLY{rt::FArray<float, 2>(max_segments, MAXL)};
  rt::FArray<float, 1> SX0, SY0;       // (npatch + 1) forward (bow) end of segment s
  rt::FArray<float, 1> SX1, SY1;       // aft end of segment s
  rt::FArray<float, 1> WLLEN;          // x extent SX0 - SX1 of segment s
  rt::FArray<float, 1> WLDX;           // mean x spacing WLLEN / NWLINT
  rt::FArray<float, 1> WAKEW;          // WAKEW(2k - 1): wake width behind hull k
  float XWLMIN = 0.0f, XWLMAX = 0.0f;  // smallest aft end, largest forward end

  void allocate(int32_t n) {
    for (auto* a : {&SX0, &SY0, &SX1, &SY1, &WLLEN, &WLDX, &WAKEW}) a->allocate(n);
  }
};

// Which free-surface sheet a written sheet is.
enum class FreeSheetKind { radial, wake, rectangular, mirror_radial, centre_wake };

struct FreeSheetPlan {
  FreeSheetKind kind;
  int32_t hull = 0;  // hull of a wake sheet, first hull of a rectangular sheet
};

struct FreeSurfaceMesh {
  // ---- waterline segments -----------------------------------------------------
  SegmentData seg;  // in patch-file units
  SegmentData sc;   // scaled copy for the sheets
  rt::FArray<int32_t, 1> NWLINT{rt::FArray<int32_t, 1>(max_segments)};  // intervals of segment s
  rt::FArray<int32_t, 1> LASTPOS{
      rt::FArray<int32_t, 1>(max_segments)};  // IORDER position of its last patch
  rt::FArray<int32_t, 1> ROWDESC;  // (npatch) 1 when x decreases along the rows of patch k
  rt::FArray<int32_t, 1> IORDER;   // (npatch) visiting order of the patches
  int32_t NSEG = 0;
  int32_t MIRROR = 0;     // 1: the last segment is a mirror image
  float WLLENGTH = 0.0f;  // XWLMAX - XWLMIN [length]

  // ---- gap-sheet plan ---------------------------------------------------------
  rt::FArray<int32_t, 1> NRECT{
      rt::FArray<int32_t, 1>(4)};  // panels across the sheet between hulls k, k+1
  rt::FArray<int32_t, 1> NGAP{
      rt::FArray<int32_t, 1>(5)};  // panels across the wake of hull k; 0 = none
  int32_t NRECTSUM = 0, NGAPSUM = 0, NWAKE = 0;
  int32_t NSHEET = 0;               // sheets counted in the header
  std::vector<FreeSheetPlan> plan;  // the free-surface sheets that will be written, in file order

  // ---- radial grid and boundary lines (scaled coordinates) ---------------------
  Line XB{Line(line_capacity)}, YB{Line(line_capacity)};    // inner boundary (800 used), far line S
  Line BLX{Line(line_capacity)}, BLY{Line(line_capacity)};  // bow line
  Line SLX{Line(line_capacity)}, SLY{Line(line_capacity)};  // stern line
  Line OAX{Line(line_capacity)}, OAY{Line(line_capacity)};  // outer arc
  rt::FArray<float, 2> GX, GY;                              // (2400, 800) the grid being built
  Line P{Line(line_capacity)}, Q{Line(line_capacity)};      // forcing of the smoother
  float FSLEN = 1.0f, XMID = 0.0f, Y0 = 0.0f;               // scaling [length]
  float DR1 = 0.0f;  // radial step of the uniform part [scaled]
  int32_t NGEO = 0, NI = 0, NJ = 0, NSL = 0, NAFT = 0, NBL = 0;
  int32_t NBOW = 0;  // bow-extension points of the radial sheet's inner boundary
  float DTH = 0.0f, TH1 = 0.0f, TH2 = 0.0f;  // angular step and side-line directions [rad]
  RadialLineEnds line_ends;                  // straight-part ends of the latest radial sheet

  // ---- the sheet file ------------------------------------------------------------
  int32_t file_unit = 0;  // unit of the open sheet file, 0 when none
  std::string file_name;  // its name

  // ---- written sheets -----------------------------------------------------------
  std::vector<int32_t> NCOEF;          // spline positions of each sheet written, file order
  std::vector<FreeSheetPlan> written;  // free-surface sheets written, file order
  rt::FArray<float, 2> YMID{
      rt::FArray<float, 2>(MAXL, 5)};  // transom mid-point y per hull [length]
};

inline FreeSurfaceMesh free_surface_mesh;

}  // namespace tavik::mesh
