#pragma once
// The user force library: a shared object of the user's own that exports
// CAL_FORCE_DLL (include/tavik/force_library.h). It is loaded once per run,
// called at every force evaluation with the body state in metres, seconds
// and degrees, checked for floating-point exceptions, NaN and infinite
// results, and its forces are scaled back to solver units into FDLL.
//
// The library is named by FILEDLL; a name without a slash is the file of
// that name in the working folder, never a search along the loader's path.
// The file must exist and be a regular file; its absolute real path goes to
// the listing before it is loaded.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "platform/dynamic_library.hpp"
#include "platform/fatal_end.hpp"
#include "runtime/farray.hpp"
#include "solve/body/euler_angles.hpp"
#include "solve/bvp/bvp_state.hpp"
#include "solve/waves/iwave_rec.hpp"

namespace tavik::solve {

// The computed free-surface elevation at the nodes of the sheets of the
// panel model, as cells of fs_cell_elevation: the solver keeps the elevation
// at the sheets' panel centres (the positions of each sheet, with their
// ghost ring), and node (p, q) of a sheet is the corner shared by the
// positions (p, p + 1) x (q, q + 1); its elevation is the mean over those of
// them that are panels of the sheet (four inside, two on an edge, one at a
// corner). Nodes are numbered sheet after sheet, p faster, as the nearest-
// node search of the library's points numbers them; their reference point
// is the node itself.
struct FreeSurfaceNodes {
  std::vector<int32_t> g1, g2, kind;  // per sheet: NP1, NP2 (positions), KP
  rt::FArray<int32_t, 2> nodes;       // 4 x nodes: positions around the node
  rt::FArray<float, 2> weights;       // 4 x nodes
  rt::FArray<float, 2> ref_point;     // 2 x nodes: x, y of the node
};
void free_surface_nodes(const geometry::PANEL_ARRAYS& pa, int32_t nsheet, FreeSurfaceNodes& out);

// The coupling state of the run.
struct FORCE_DLL_STATE {
  float degree_factor = 0;         // 180 over the single-precision pi: 57.2957763671875
  float pi = 0;                    // 3.1415927
  float time = 0;                  // [s]
  float speed = 0;                 // [m/s]
  float track_y = 0, track_x = 0;  // [m]
  std::array<float, 6> displacement_integral{}, acceleration{}, velocity{}, displacement{};
  platform::DynamicLibrary library;
  platform::GuardedFloats result_area;       // the library's result, ending at a guard page
  std::string name = std::string(200, ' ');  // FILEDLL, blank-padded
  std::string real_path;                     // the file loaded
  bool attempted = false;         // the load of this run has been made (or reported as none)
  FreeSurfaceNodes free_surface;  // the sheets' nodes, made at the first call that needs them
  bool free_surface_made = false;
};

inline constexpr float dll_degree_factor = 57.2957763671875f;
inline constexpr float dll_pi = 3.1415927f;

// Loads the library of FILEDLL once per run; NPOSDLL = 0 loads none and says
// so. A missing file, one that is not a regular file, or one the loader
// refuses stops the run.
void load_force_dll(FORCE_DLL_STATE& st, int32_t listing, int32_t NPOSDLL,
                    const std::string& FILEDLL);

// The dimensional state of level L.
struct DllStateInput {
  int32_t L = 4;
  const rt::FArray<float, 2>* sdis = nullptr;
  const rt::FArray<float, 2>* body_vel = nullptr;
  const rt::FArray<float, 2>* body_acc = nullptr;
  const rt::FArray<float, 2>* motion_disp_integral = nullptr;
  const std::array<float, 5>* track_x = nullptr;
  const std::array<float, 5>* track_y = nullptr;
  float SPEEDX = 0, TIME = 0;
  float ALENGTH = 1, GRAV = 1, DENSITY = 1;
};
void set_dll_state(const DllStateInput& in, FORCE_DLL_STATE& st);
// The same with the first n (<= 6) entries of the integral converted.
void set_dll_state_n(int32_t n, const DllStateInput& in, FORCE_DLL_STATE& st);

// The computed free-surface elevation on the cells of the panel model: per
// patch its grid sizes g1, g2 and kind (2 body, 3 free surface), per cell
// four interpolation nodes and weights and its reference point, per node the
// symmetric and antisymmetric elevation (levels 0..2).
struct CellElevationInput {
  int32_t npatch = 0;
  const int32_t* g1 = nullptr;
  const int32_t* g2 = nullptr;
  const int32_t* kind = nullptr;
  const rt::FArray<int32_t, 2>* nodes = nullptr;    // 4 x cells
  const rt::FArray<float, 2>* weights = nullptr;    // 4 x cells
  const rt::FArray<float, 2>* ref_point = nullptr;  // 2+ x cells
  const rt::FArray<float, 2>* E_s = nullptr;        // 0:2 x nodes
  const rt::FArray<float, 2>* E_a = nullptr;        // 0:2 x nodes
  int32_t isym = 0;
  float REFSPEEDY = 0, SPEEDX = 0;
  int32_t ILIN = 0;
};
// [out] values: 2 C entries for a symmetric model, else C; returns C.
int32_t fs_cell_elevation(const CellElevationInput& in, const DllStateInput& st,
                          std::vector<float>& values);

// The incident elevation under each point (earth position of the point at
// z = 0); 0 for a forced motion (MODE > 0).
void dll_incident_elevation(int32_t n, const rt::FArray<float, 2>& points, const DllStateInput& st,
                            int32_t ILIN, int32_t MODE, const IWAVE_REC& rec, float* incident);
// The vertical displacement of each point minus the total wave elevation.
void dll_relative_motion(int32_t n, const rt::FArray<float, 2>& points, const DllStateInput& st,
                         int32_t ILIN, const Mat3& R, const float* total, float* input);
// result(i) = cells(index(i)) + incident(i).
void dll_total_elevation(int32_t n, const int32_t* index, const float* incident,
                         const std::vector<float>& cells, float* result);

// The cells of the run's computed free surface for the library's wave
// input (the nodes made once per run); false without free-surface sheets.
struct RunState;
bool library_free_surface(FORCE_DLL_STATE& st, int32_t ILIN, float REFSPEEDY, float SPEEDX,
                          const RunState& run, const geometry::PANEL_ARRAYS& pa,
                          const bvp::BvpState& bvp_state, CellElevationInput& cells);

// One evaluation of the library.
struct DllCall {
  int32_t listing = 6;
  int32_t mstep = 0, start_step = 0;
  int32_t ILIN = 0, NPOSDLL = 0, MODE = 0, DLL_OPTION = 0;
  DllStateInput state;
  const Mat3* R = nullptr;                       // body to earth
  const rt::FArray<float, 2>* points = nullptr;  // 3 x N, solver units
  const int32_t* index = nullptr;                // N cell indices
  const CellElevationInput* cells = nullptr;     // nullptr: a model without free-surface cells
  const IWAVE_REC* iwave = nullptr;
  bool debuglog = false;
};
// [out] FDLL rows 1..6 of columns 1..N
void call_force_dll(FORCE_DLL_STATE& st, const DllCall& c, rt::FArray<float, 2>& FDLL);

// The test mode: calls MAX2, SUM2, SUM2NEW, MAX2INT and ARRAY once with fixed
// arguments and prints their results; a missing entry stops the run.
void test_force_dll(FORCE_DLL_STATE& st, float SPEEDX, float TIME, int32_t listing, int32_t ILIN,
                    int32_t ndof);

// Releases the library at the end of the run.
void free_force_dll(FORCE_DLL_STATE& st, int32_t listing, int32_t NPOSDLL);

}  // namespace tavik::solve
