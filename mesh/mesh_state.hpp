#pragma once
// Process-wide state of the mesh program: the patch data read from the patch
// file, the meshing parameters of namelist DEFAULT_VALUES, the run state of the
// main routine, the hull grids and the free-surface work state. One instance of
// each; tests reset a block by assigning a fresh value.

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/farray.hpp"

namespace tavik::mesh {

// Per-patch members of DEFAULT_VALUES have this many entries, which limits a
// run to this many patches.
inline constexpr int32_t max_patches = 250;

// Degrees per radian as the files and the dialogue use it (single precision).
inline constexpr float deg_per_rad = 57.29578f;

// Fixed units of the mesh program.
inline constexpr int32_t input_unit = 5;       // interactive answers
inline constexpr int32_t print_unit = 6;       // the listing, prompts and messages
inline constexpr int32_t patch_unit = 11;      // patch file
inline constexpr int32_t extension_unit = 12;  // extension file, rewritten defaults file
inline constexpr int32_t defaults_unit = 13;   // defaults file
inline constexpr int32_t sheet_unit = 20;      // sheet files (written and read back)
inline constexpr int32_t panel_unit = 21;      // panel files and panel models

// ---- patch data (the patch file) ---------------------------------------------
struct PatchData {
  int32_t npatch = 0;            // number of patches
  rt::FArray<int32_t, 1> ptype;  // (npatch) patch type codes; rewritten by the meshing stages
  rt::FArray<int32_t, 1> ncurv;  // (npatch) number of curves of each patch
  rt::FArray<int32_t, 2> npts;   // (maxcurv, npatch) points of curve c of patch k
  rt::FArray<float, 3> X, Y, Z;  // (maxpts, maxcurv, npatch) point j of curve c of patch k [length]
  int32_t maxpts = 0;            // largest number of points on a curve
  int32_t maxcurv = 0;           // largest number of curves of a patch, plus 2 spare slots
  int32_t ISYM = 0;              // 1: only the half y >= 0 of a symmetric hull is given
  float xFP = 0.0f;              // x of the fore perpendicular [length]
  float xAP = 0.0f;              // x of the aft perpendicular [length]
};
inline PatchData patch_data;

// ---- meshing parameters (namelist DEFAULT_VALUES) ----------------------------
struct MeshParameters {
  std::string FILNAM = std::string(200, ' ');  // patch-file name (200 characters)
  std::string FILPRE = std::string(200, ' ');  // prefix of every output file (200 characters)
  float DRAFTA = 0.0f;           // draft at the aft perpendicular, from the baseline [length]
  float DRAFTF = 0.0f;           // draft at the fore perpendicular, from the baseline [length]
  float SINK = 0.0f;             // mean vertical displacement, positive upward [length]
  float DX = 0.0f;               // longitudinal translation of the placement [length]
  float DY = 0.0f;               // transverse translation of the placement [length]
  float DZ = 0.0f;               // vertical translation of the placement [length]
  float HEEL = 0.0f;             // mean heel [rad in memory, degrees in files]
  float TRIM = 0.0f;             // mean trim, positive bow down [rad in memory]
  float ROTZ = 0.0f;             // mean rotation about the vertical axis [rad in memory]
  bool ROTATE_FIRST = false;     // placement order: true = rotate first
  bool USE_TRANSLATION = false;  // true: DX and DZ are taken unchanged
  rt::FArray<int32_t, 1> NBX;    // (250) panels in the longitudinal direction per patch
  rt::FArray<int32_t, 1> NBZ;    // (250) panels in the girthwise direction per patch
  rt::FArray<int32_t, 1> END_CURVE_METHOD;  // (250) 1: end curves may cut other curves
  float RAD = 5.0f;               // outer radius of the free surface over the ship length [-]
  int32_t MINWK = 6;              // panels across a wake sheet (negative: enforced count)
  int32_t MINREC = 6;             // minimum panels across rectangular sheets
  float EXTEND = 0.0f;            // waterline extension as a fraction of the ship length [-]
  float SCRAD = 1.0f;             // aspect ratio of the radial grid [-]
  float A = 100.0f;               // a of the radial forcing q(j) = -a exp(-c(j-1)) [-]
  float C = 0.5f;                 // c of the radial forcing [-]
  float MIN_ASPECT = 0.03f;       // least acceptable largest panel aspect ratio of a part [-]
  int32_t NWL = 0;                // elements along the waterlines; 0 = match the hull nodes
  int32_t KUTTA = 1;              // 1: Kutta conditions on wake sheets
  float BASELINE = 0.0f;          // z of the baseline of the drafts [length]; read, never written
  rt::FArray<float, 1> NBXRATIO;  // (250) accepted and written back, unused
  rt::FArray<float, 1> NBZRATIO;  // (250) accepted and written back, unused
  float C_DIST = 0.2f;            // uniform part of the radial lines, fraction of ship length [-]
  int32_t JM1 = 0;                // radial intervals of the uniform part; 0 = computed

  MeshParameters() { set_built_in_defaults(); }

  // Every member to its built-in default.
  void set_built_in_defaults() {
    FILNAM = std::string(200, ' ');
    FILPRE = std::string(200, ' ');
    DRAFTA = DRAFTF = SINK = DX = DY = DZ = HEEL = TRIM = ROTZ = 0.0f;
    ROTATE_FIRST = USE_TRANSLATION = false;
    NBX.resize_fill(40, max_patches);
    NBZ.resize_fill(12, max_patches);
    END_CURVE_METHOD.resize_fill(1, max_patches);
    RAD = 5.0f;
    MINWK = 6;
    MINREC = 6;
    EXTEND = 0.0f;
    SCRAD = 1.0f;
    A = 100.0f;
    C = 0.5f;
    MIN_ASPECT = 0.03f;
    NWL = 0;
    KUTTA = 1;
    BASELINE = 0.0f;
    NBXRATIO.resize_fill(1.0f, max_patches);
    NBZRATIO.resize_fill(1.0f, max_patches);
    C_DIST = 0.2f;
    JM1 = 0;
  }
};
inline MeshParameters mesh_parameters;

// ---- run state of the main routine -------------------------------------------
// Status values of the meshing stages (shared by the driver and every stage).
inline constexpr int32_t status_hull_failed = -1;          // hull meshing
inline constexpr int32_t status_free_surface_failed = -2;  // free-surface meshing, dry sheet file
inline constexpr int32_t status_writer_failed = -3;        // panel file and panel models

struct MeshRun {
  std::string INPUT = std::string(200, ' ');           // defaults file read
  std::string OUTPUT = std::string(200, ' ');          // defaults file written
  std::string extension_name = std::string(200, ' ');  // "defaultsext" when INPUT is not given
  std::string MODE = "INTER";       // 5 characters; batch mode exactly when "BATCH"
  rt::FArray<int32_t, 1> IDELETED;  // (npatch) 1 wetted mesh deleted, -1 dry mesh deleted
  int32_t status = 0;               // negative: a meshing stage failed
  int32_t rotate_first_answer = 0;  // last answer to the transformation-order prompt

  // What a failed stage leaves for the main routine's report: the routine
  // that failed and whether storage was the cause.
  std::string failed_stage;
  bool out_of_memory = false;

  bool batch() const { return MODE == "BATCH"; }
};
inline MeshRun mesh_run;

// A meshing stage records its failure for the report of the main routine and
// sets the shared status; the first failure recorded is the one reported.
inline void mesh_stage_failed(int32_t& status, int32_t code, std::string_view stage,
                              bool out_of_memory) {
  status = code;
  if (mesh_run.failed_stage.empty()) {
    mesh_run.failed_stage = std::string(stage);
    mesh_run.out_of_memory = out_of_memory;
  }
}

// ---- hull grids --------------------------------------------------------------
// (NXM, NZM, npatch), NXM = max NBX + 1 and NZM = max NBZ + 1 over the patches.
// Point (i, j, k): i along patch k from its first end, j girthwise (wetted grid:
// j = 1 the waterline; dry grid: j = 1 the top).
struct HullGrids {
  rt::FArray<float, 3> wet_grid_x, wet_grid_y, wet_grid_z;  // wetted grids [length]
  rt::FArray<float, 3> dry_grid_x, dry_grid_y, dry_grid_z;  // dry grids [length]
  bool DRYFLAG = false;                                     // a dry mesh was made

  void release_wet() {
    wet_grid_x.deallocate();
    wet_grid_y.deallocate();
    wet_grid_z.deallocate();
  }
  void release_dry() {
    dry_grid_x.deallocate();
    dry_grid_y.deallocate();
    dry_grid_z.deallocate();
  }
};
inline HullGrids hull_grids;

// ---- free-surface work state -------------------------------------------------
// The hull patch table is shared with the dry sheet writer, which fills it
// again with the dry grids once the free surface is done.
struct FreeSurfaceWork {
  int32_t NPTMAX = 0;               // max over the patches of (NBX + 1)(NBZ + 1)
  rt::FArray<float, 2> PX, PY, PZ;  // (npatch, NPTMAX) oriented patch grids [length]
  int32_t NKEPT = 0;                // patches entered in the table
  float ZMIN = 0.0f;                // smallest z of the wetted grid points [length]

  // ==== members of the free-surface stages (waterline segments, gap sheets,
  // ==== radial and rectangular grids, wake and closing sheets) below ========
  // ==== end of the free-surface stages' members =============================

  void release_table() {
    PX.deallocate();
    PY.deallocate();
    PZ.deallocate();
  }
};
inline FreeSurfaceWork free_surface_work;

// Resets every block of the mesh state (tests, and the start of a run).
inline void reset_mesh_state() {
  patch_data = PatchData{};
  mesh_parameters = MeshParameters{};
  mesh_run = MeshRun{};
  hull_grids = HullGrids{};
  free_surface_work = FreeSurfaceWork{};
}

}  // namespace tavik::mesh
