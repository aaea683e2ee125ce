#pragma once
// The sheet file reader: loads a panel mesh stored as spline sheets (.ssg, in
// the current "Version 2.0" layout or the old one) into the panel model, in
// the solver's non-dimensional form (lengths over ALENGTH, angles in radians),
// and derives the geometry of every spline position.
//
// The reader fills arrays its caller has sized and never writes beyond them: a
// file whose counts exceed them, a Kutta record outside the position table, a
// truncated or malformed record stop the run with "ERROR:" lines on the
// listing (unit 6) that name the file and the line. Statuses 1 and 4 (too many
// sheets, too few panels on a hull sheet) are returned to the caller, who
// reports them with report_sheet_file_status.

#include <cstdint>
#include <string>

#include "geometry/panel_arrays.hpp"

namespace tavik::geometry {

// Largest magnitude of a hull coordinate [m] the readers of patch and sheet
// files accept: products of up to five lengths (areas, volumes, waterplane
// and inertia moments) then stay far inside the single-precision range, and
// no ship comes near it.
inline constexpr float max_hull_coordinate = 1.0e6f;
// The limit as the messages name it: "1.0E+06 m".
std::string hull_coordinate_limit_text();

// Status of a sheet file read.
enum SheetFileStatus : int32_t {
  sheet_file_ok = 0,
  sheet_file_too_many_sheets = 1,
  sheet_file_too_many_panels = 2,  // reported by callers, never returned here
  sheet_file_too_many_nodes = 3,   // reported by callers, never returned here
  sheet_file_too_few_panels = 4,
};

struct SheetReadOptions {
  float ALENGTH = 1.0f;         // reference length of the run [m]
  bool KP2MP0_ALLOWED = false;  // hull sheets of sub-kind 0 join the body problem (MP 0 -> 2)
};

// The options of the run: KP2MP0_ALLOWED from the solver input scalars.
SheetReadOptions sheet_read_options(float ALENGTH);

// Everything the reader produces besides the arrays of the panel model.
struct SheetFileModel {
  std::string title;                   // title record, 200 characters
  int32_t symmetry = 0;                // 1 = half body y >= 0 modelled, mirrored in y = 0
  std::string marker;                  // the one-character item after the symmetry flag
  int32_t nsheet = 0;                  // number of sheets (both files together)
  int64_t npositions = 0;              // number of spline positions, sum of NP
  float DX = 0, DY = 0, DZ = 0;        // loading-condition translation, non-dimensional
  float HEEL = 0, TRIM = 0, ROTZ = 0;  // loading-condition angles [rad]
  bool ROTATE_FIRST = false;           // rotations applied before the translation
  float xwl_max = -1.0e15f;            // largest x of hull corners on the waterline, non-dim.
  float xwl_min = 1.0e15f;             // smallest x of hull corners on the waterline, non-dim.
  int32_t n_kutta = 0;                 // number of Kutta records read
  int32_t status = sheet_file_ok;
  int32_t few_panels_warning = 0;  // 1: a free-surface (or second-file) sheet has < 5 panels
};

// Reads one sheet file from a unit the caller has opened (formatted,
// sequential) and closes it, except on statuses 1 and 4 (the unit stays open).
//   [in] options  [in] unit  [out] model  [in,out] pa (sized by the caller)
void read_sheet_file(const SheetReadOptions& options, int32_t unit, SheetFileModel& model,
                     PANEL_ARRAYS& pa);

// Opens the hull sheet file on the unit and reads it, then opens the second
// (free-surface) sheet file on the same unit and appends its sheets; the
// second file's header and Kutta records hold.
//   [in] options  [in] unit  [in] file_ssg, file_fs  [out] model  [in,out] pa
void open_read_sheet_file(const SheetReadOptions& options, int32_t unit,
                          const std::string& file_ssg, const std::string& file_fs,
                          SheetFileModel& model, PANEL_ARRAYS& pa);

// The callers' messages for a read: the ERROR lines of statuses 1 to 4 on the
// message unit followed by the error stop, or the few-panels WARNING lines
// (the run goes on).
void report_sheet_file_status(int32_t message_unit, const SheetFileModel& model);

}  // namespace tavik::geometry
