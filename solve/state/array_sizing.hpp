#pragma once
// The solver's dimensions and the sizing of its arrays. SetArrayDim takes
// every dimension from the headers of the sheet files, the first record of
// the dry-geometry file and the header of the mode file, writes them to
// debug.log and allocates the panel model and the off-body group's panel
// tables in one fixed sequence;
// SET_ARRAYDIMOFF does the same for the off-body group from the set-up
// program's off-body point file. The boundary-value problem sizes its own
// state from these dimensions (size_bvp_state, solve/bvp) with the same
// allocator, the motions their local-flow mode matrices and histories
// (size_mode_forces, size_motion_histories, solve/motions), the body its per-mode matrices
// (size_mode_matrices, solve/body), the run its mode lists (size_mode_lists,
// below), the steering its regulation forces (size_regulation_forces), the
// pressure step its accumulators and force vectors (size_pressures_state) and
// the force library its force components, load cuts and manoeuvring stations
// (size_forces_state).
//
// Every array is allocated zero-filled; an extent below 1 gives an empty
// array; the byte size is checked for overflow, and a failed allocation ends
// the run with its four listing records. Histories carry their time level as
// the first index (0:2, 0:4, or 1:2 for the free-surface condition
// contribution); the antisymmetric arrays of a body that is not a half body
// are one-column (or 1 x 1) dummies so that they can still be passed on.

#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"

namespace tavik::solve {

template <class T, int R>
using FA = rt::FArray<T, R>;

// The solver's dimensions (32-bit counts), held by the run (RunState::dims).
struct SOLVER_DIMS {
  int32_t isym = 0;           // 1 = half body: symmetric and antisymmetric parts are solved
  int32_t nnodes_sheets = 0;  // nodes of all sheets, doubled for a half body
  int32_t nbodpan = 0;        // panels of the body sheets whose MP qualifies (never doubled)
  int32_t nbodtot = 0;        // coefficients of those sheets (never doubled)
  int32_t nkp2pan = 0;        // panels of all KP = 2 sheets
  int32_t nkp2tot = 0;        // coefficients of all KP = 2 sheets
  int32_t nfspan = 0;         // panels of the free-surface sheets (KP = 3)
  int32_t nfstot = 0;         // coefficients of the free-surface sheets
  int32_t maxsh = 0;          // sheets of both sheet files, doubled for a half body
  int32_t nnodes = 0, maxn = 0, maxn2 = 0;  // nnodes_dry + nnodes_sheets
  int32_t npan = 0;                         // npan_dry + nbodpan (doubled)
  int32_t nunk = 0;                         // npan_dry + ntot (doubled)
  int32_t npan_all = 0;                     // npan_dry + (nkp2pan + nfspan) (doubled)
  int32_t npan_dry = 0;                     // panels of the dry geometry
  int32_t nband = 0, ldbmat = 0;            // half bandwidth and leading dimension of BMAT, BMAT2
  int32_t nbandc = 0, ldcmat = 0;           // the same of CMAT
  int32_t nflex = 0, nflexa = 0;            // symmetric and antisymmetric flexible modes
  int32_t nmot_sym = 3, nmot_asym = 3;
  int32_t nmot = 6;      // motion modes: 6 rigid-body + flexible
  int32_t ndof_aux = 0;  // modes whose MFFB entry is 0
  int32_t ndof = 6;      // nmot + ndof_aux: order of the motion system with its constraints
  int32_t nnz_fs = 0;    // stored entries of the sparse free-surface matrices (SETFSC)
};

// Counts SetArrayDim prints and sizes with but does not keep in SOLVER_DIMS
// (held by the run: RunState::sizing).
struct SizingCounts {
  int32_t ntot = 0;        // coefficients of all sheets of both files, never doubled
  int32_t nsheet_ssg = 0;  // sheets of FILE_SSG
  int32_t nsheet_fs = 0;   // sheets of FILE_FS
  int32_t nnodes_dry = 0;  // nodes of the dry geometry
  int32_t nsheet2 = 0;     // sheets of the dry geometry
};

// The mode numbers of the symmetric and the antisymmetric problem (held by
// the run: RunState::mode_lists; size_mode_lists makes them).
struct ModeLists {
  FA<int32_t, 1> mode_list_sym;   // nmot_sym: 1, 3, 5, then 7 ..
  FA<int32_t, 1> mode_list_asym;  // nmot_asym: 2, 4, 6, then nflex + 7 ..
  FA<int32_t, 1> mode_is_sym;     // nmot: -1 for a mode of the symmetric problem, else 0
};

// Counts of the off-body group (the instance is the boundary-value problem's,
// bvp::OffbodyState, solve/bvp/offbody_state.hpp).
struct OFFBODY_DIMS {
  int32_t offbody_files_present = 0;  // the set-up program's off-body journals were opened
  int32_t NOFFUDF = 0;                // user-defined off-body points
  int32_t INFWADD = 0;                // wave added-resistance option
  int32_t cmf_from_file = 0;          // the constant memory-flow file existed at start-up
  int32_t nout = 0, nout_all = 0;     // output points; columns of both parts
  int32_t noff = 0, noff_anti = 1;    // off-body points; antisymmetric rows
  int32_t nstencil = 0, npair = 0, nwadd1 = 0, nwadd2 = 0;
};

// Wave values of one dry panel for the step (a record of seven 4-byte
// values); the wet flag is a 32-bit integer, not a bit pattern in a real.
struct WetWaveValues {
  int32_t wet = 0;                    // 1 = wetted this step
  float velocity[3] = {0, 0, 0};      // incident-wave particle velocity, non-dimensional
  float acceleration[3] = {0, 0, 0};  // incident-wave particle acceleration, non-dimensional
};

struct OFFBODY_ARRAYS {
  // From the off-body point file.
  FA<int32_t, 1> outpt_int1, outpt_int2, outpt_int3;  // nout
  FA<float, 2> outpt_coord;                           // 3 x nout
  FA<int32_t, 1> user_point_index;                    // NOFFUDF
  FA<float, 2> offbody_coord;                         // 3 x noff
  FA<int32_t, 2> stencil_int1, stencil_int2;          // 4 x nstencil
  FA<float, 2> stencil_real;                          // 2 x nstencil
  FA<int32_t, 1> stencil_int3;                        // nstencil (half body)
  FA<float, 1> stencil_real2;                         // nstencil (half body)
  FA<int32_t, 1> pair_int1, pair_int2;                // npair
  FA<float, 1> wadd1_value, wadd2_value;              // nwadd1, nwadd2
  FA<float, 2> wadd1_vector, wadd2_vector;            // 3 x nwadd1, 2 x nwadd2
  // Filled by later steps.
  // ntot x noff (noff_anti): the off-body rows stored transposed, each
  // point's row of the journal in its column (the products run over them).
  FA<float, 2> offbody_infl1_asym, offbody_infl2_asym, offbody_infl1, offbody_infl2;
  FA<float, 1> outpt_bf_value, outpt_bf_u, outpt_bf_v, outpt_bf_w, outpt_bf_bernoulli;
  FA<float, 2> offbody_local_1, offbody_local_2;                 // 6 x noff
  FA<float, 2> outpt_local[11];                                  // 6 x nout each
  FA<float, 2> offbody_scalar5_hist, offbody_scalar5_hist_asym;  // 0:4 x noff
  FA<float, 1> cmf_offbody_scalar;                               // noff
  FA<float, 2> outpt_scalar3_hist, outpt_scalar3_hist_asym;      // 0:2 x nout
  FA<float, 1> cmf_outpt_scalar_a, cmf_outpt_scalar_b;           // nout
  FA<float, 2> outpt_scalar5_hist, outpt_scalar5_hist_asym;      // 0:4 x nout
  FA<float, 3> outpt_vector_hist, outpt_vector_hist_asym;        // 0:4 x 3 x nout
  FA<float, 2> cmf_outpt_vector;                                 // 3 x nout
  FA<float, 1> outpt_value_all, outpt_pressure;                  // nout_all
  FA<float, 2> outpt_velocity;                                   // 3 x nout_all
  FA<float, 2> outpt_hist_all, outpt_bf_bernoulli_hist;          // 0:4 x nout_all
  FA<float, 3> outpt_bf_velocity;                                // 0:4 x 3 x nout_all
  FA<float, 1> outpt_incident1, outpt_incident2, outpt_incident1_asym, outpt_incident2_asym;
  // Allocated by SetArrayDim.
  FA<int32_t, 1> panel_int_a, panel_int_b;  // npan
  FA<float, 1> panel_real_a;                // npan
  FA<float, 1> cmf_potential, cmf_normal_velocity, cmf_potential_coef, cmf_normal_velocity_coef,
      cmf_fs_wave, cmf_fs_wave_coef;  // ntot: constant memory-flow sums
  FA<float, 2> cmf_flow_vector;       // 3 x ntot
  // Geometry-pressure block (GEOPRESS).
  FA<float, 3> wetgeo_vec;  // 3 x npan_dry x 2: vector a, previous and this step
  FA<float, 2> wetgeo_a, wetgeo_b, wetgeo_c, wetgeo_d;  // 3 x npan_dry: rate of a; b, c, d
  FA<WetWaveValues, 1> dry_panel_records;               // npan_dry: the step's wave values
  FA<float, 2> wetgeo_val;            // npan_dry x 2: elevation B, previous and this step
  FA<float, 2> mode_pair_matrix;      // nmot x nmot
  FA<float, 2> mode_panel_matrix;     // nmot x npan_dry: mode terms of the wetted parts
  FA<float, 1> dry_vec_a, dry_vec_b;  // npan_dry: dry mark (1 = not wetted); flow term
  FA<float, 2> panel_pos_prev;        // 3 x npan
};

// Units and program name handed to SetArrayDim.
struct SizingUnits {
  int32_t listing = 6;
  int32_t sheet = 10;
  int32_t dry_geometry = 16;
  int32_t mode_file = 17;
};

// Largest byte size one allocation may take (held by the run:
// RunState::sizing_limits); tests lower it to provoke the allocation failure.
struct SizingLimits {
  uint64_t max_bytes = UINT64_MAX;
};

// Derives every dimension from the run's files, writes the dump to debug.log
// and allocates the solver's arrays (the body's panel model included; the
// boundary-value problem's state is size_bvp_state's).
//   [in] units, prog ("solve"), inp (file names, MFFB, SPLINES and the sizing
//   options), limits  [out] dims, counts and every array group
//   [out] offbody_arrays: recreated, its panel-table part allocated
//   [out] pa: the body's panel model, sized
void SetArrayDim(const SizingUnits& units, std::string_view prog, const input::TavikInp& inp,
                 SOLVER_DIMS& dims, SizingCounts& counts, OFFBODY_ARRAYS& offbody_arrays,
                 geometry::PANEL_ARRAYS& pa, const SizingLimits& limits = {});

// True when mode i (1 .. nmot) belongs to the symmetric problem: surge,
// heave, pitch and the nflex symmetric flexible modes.
bool symmetric_mode(const SOLVER_DIMS& dims, int32_t i);

// Allocates and fills the three mode index lists from nflex and nflexa; a
// failed allocation ends the run with the sizing's listing records.
void size_mode_lists(ModeLists& lists, int32_t listing, const SOLVER_DIMS& dims,
                     const SizingLimits& limits = {});

// Reads the off-body point file on unit (when the off-body journals are
// present and NOFFUDF > 0 or INFWADD = 1), sets the off-body counts and
// allocates the off-body arrays (mirror rows when dims.isym is 1).
//   [in,out] od: the presence flag and options in, the counts out
//   [out] o: the off-body arrays
void SET_ARRAYDIMOFF(int32_t listing_unit, int32_t unit, int32_t ntot, const SOLVER_DIMS& dims,
                     OFFBODY_DIMS& od, OFFBODY_ARRAYS& o);

// Byte size of an array of the given extents (each below 1 taken as 0), or
// 0 with overflow = true when it does not fit in 64 bits.
uint64_t checked_byte_size(std::initializer_list<int64_t> extents, uint64_t element_size,
                           bool& overflow);

// Allocates the arrays of one sizing routine: each zero-filled, an extent
// below 1 empty, the byte size checked for overflow and against
// the run's limits; the first failure writes the routine's four listing records
// (the "detected" line names the routine) and ends the run.
class SizingAllocator {
 public:
  SizingAllocator(int32_t listing, const char* detected, const SizingLimits& limits = {})
      : listing_(listing), detected_(detected), max_bytes_(limits.max_bytes) {}

  template <class T, int R, class... D>
  void operator()(FA<T, R>& a, D... dims) {
    bool overflow = false;
    const uint64_t bytes = checked_byte_size({extent_of(dims)...}, sizeof(T), overflow);
    if (overflow || bytes > max_bytes_) fail();
    try {
      a.allocate(dim_of(dims)...);  // value-initialised: zero-filled
    } catch (const std::bad_alloc&) {
      fail();
    }
  }

  // A group allocated by another routine: a memory failure there is this one's.
  template <class F>
  void group(uint64_t bytes, bool overflow, F&& allocate_group) {
    if (overflow || bytes > max_bytes_) fail();
    try {
      allocate_group();
    } catch (const std::bad_alloc&) {
      fail();
    }
  }

  [[noreturn]] void fail();

 private:
  static int64_t extent_of(int64_t n) { return n > 0 ? n : 0; }
  static int64_t extent_of(rt::Bounds b) { return b.extent(); }
  static rt::Bounds dim_of(int64_t n) { return rt::Bounds{1, extent_of(n)}; }
  static rt::Bounds dim_of(rt::Bounds b) { return b; }

  int32_t listing_;
  const char* detected_;
  uint64_t max_bytes_;
};

}  // namespace tavik::solve
