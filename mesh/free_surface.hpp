#pragma once
// The free-surface mesher: from the wetted hull grids it builds the patch
// table, the waterline segments, the gap-sheet plan and every free-surface
// sheet, and writes the sheet file <prefix>.ssg with the hull sheets and the
// Kutta records.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "mesh/mesh_state.hpp"
#include "runtime/farray.hpp"
#include "runtime/io_status.hpp"
#include "support/run/exit_program.hpp"

namespace tavik::mesh {

// Sheet file being written by the free-surface mesher.
struct SheetFileTarget {
  int32_t unit = sheet_unit;
  std::string file_name;  // <prefix>.ssg (200 characters, trailing blanks ignored)
};

// [in]     target     unit and name of the sheet file
// [in,out] patches    patch data; ptype -2 is rewritten to 0
// [in,out] par        meshing parameters; NWL and JM1 may be replaced by computed values
// [in,out] IDELETED   (npatch) set to 1 for a wetted patch deleted for its aspect ratio
// [out]    status     0 on success, -2 when storage could not be allocated
// Reads hull_grids' wetted grids and releases them before returning.
void make_free_surface_mesh(const SheetFileTarget& target, PatchData& patches, MeshParameters& par,
                            rt::FArray<int32_t, 1>& IDELETED, int32_t& status);

// ---- stages, in the order make_free_surface_mesh runs them ----------------------

// Fills the hull patch table PX, PY, PZ (free_surface_work) from the wetted
// grids, deleting degenerate patches and orienting the others by type.
void build_hull_patch_table(PatchData& patches, const MeshParameters& par,
                            rt::FArray<int32_t, 1>& IDELETED);

// Largest panel aspect ratio of an oriented grid of (nx + 1) x (nz + 1) points
// (point n = (j - 1)(nx + 1) + i, 1-based vectors); -1 when a panel is below 0.001.
float patch_aspect_value(int32_t nx, int32_t nz, const rt::FArray<float, 1>& x,
                         const rt::FArray<float, 1>& y, const rt::FArray<float, 1>& z);

// ---- helpers shared by the stages -----------------------------------------------

// Writes the "ERROR:" lines to the listing, removes the unfinished sheet file
// and stops with the status (the error status unless given).
[[noreturn]] void free_surface_error(std::initializer_list<std::string> lines,
                                     int32_t status = support::error_stop_status);

// A failed write of the sheet file: the ERROR lines name the file and the
// system's reason (the runtime keeps the unit's first failed write), on the
// listing and standard error; then free_surface_error. failure: the status
// of the write, or of the close; without it the unit's kept failure.
[[noreturn]] void sheet_file_write_error(std::string_view routine,
                                         const rt::IoStatus* failure = nullptr);

// Stops with an error naming the limit when count exceeds it.
void check_capacity(std::string_view routine, std::string_view what, int64_t count, int64_t limit);

// Writes the grid GX, GY (scaled) of the current free-surface sheet, replacing
// the values by the written ones (x = GX*FSLEN + XMID, y = GY*FSLEN + y0, y < 0
// written as 0 when clamp). j_outer: header ni-1, nj-1, j = 1..nj outer and
// i = ni..1 inner; otherwise header nj-1, ni-1, i = 1..ni outer and j inner,
// ascending or (j_descending) descending.
void write_free_sheet(int32_t ni, int32_t nj, bool j_outer, bool j_descending, float y0,
                      bool clamp);

}  // namespace tavik::mesh
