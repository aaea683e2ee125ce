#pragma once
// The free-surface condition operators, built once before the time loop.
//
// Sparse form (SPLINES true, SETFSC): three matrices over the B-spline
// coefficients of the free-surface sheets share one compressed-row pattern:
// the collocation matrix (coefficients to values at the collocation points,
// with the ghost-ring equations), and the full-step and half-step convection
// operators (collocation plus the step length, or half of it, times the
// derivative along the base flow relative to the moving frame). Each is
// factorised once by UMFPACK; the kinematic and dynamic steps solve with the
// factors every time step.
//
// Banded form (SPLINES false, SETFSC_BAND): the collocation matrix CMAT and,
// for a moving ship, the finite-difference convection operators BMAT and
// BMAT2, in LAPACK band storage, factorised by sgbtrf.
//
// Equation numbering: the panels of the free-surface sheets (KP = 3) in sheet
// order, ghost rings included; panel P of free-surface sheet s has the
// equation P minus the panels of the other sheets before it.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "geometry/panel_arrays.hpp"
#include "input/tavik_inp.hpp"
#include "platform/threads.hpp"
#include "runtime/farray.hpp"
#include "solve/free_surface/free_surface_state.hpp"
#include "solve/free_surface/sparse_handles.hpp"
#include "solve/state/run_state.hpp"

namespace tavik::solve {

// Walk of the free-surface sheets in equation order: fn(sheet, row, column,
// panel P, equation e) for every position of every sheet of kind 3 (ghost
// ring included), rows outer, columns inner; other sheets only advance P.
template <class F>
void walk_free_surface(const geometry::PANEL_ARRAYS& pa, int32_t nsheet, F&& fn) {
  int64_t P = 0;
  int32_t e = 0;
  for (int32_t s = 1; s <= nsheet; ++s) {
    if (pa.KP(s) != 3) {
      P += pa.NP(s);
      continue;
    }
    for (int32_t r = 1; r <= pa.NP2(s); ++r)
      for (int32_t c = 1; c <= pa.NP1(s); ++c) fn(s, r, c, ++P, ++e);
  }
}

// The same walk inside a parallel region, the positions shared over its
// threads (contiguous blocks of each sheet, no barrier at the end): every
// thread of the region calls it; serial outside a region. fn must write only
// what belongs to its own position and must not stop the run.
template <class F>
void walk_free_surface_team(const geometry::PANEL_ARRAYS& pa, int32_t nsheet, F&& fn) {
  int64_t P = 0;
  int32_t e = 0;
  for (int32_t s = 1; s <= nsheet; ++s) {
    const int32_t n1 = pa.NP1(s), n = pa.NP(s);
    if (pa.KP(s) == 3) {
#pragma omp for schedule(static) nowait
      for (int32_t j = 0; j < n; ++j) fn(s, j / n1 + 1, j % n1 + 1, P + j + 1, e + j + 1);
      e += n;
    }
    P += n;
  }
}

// The walk over the equations first + 1 .. last (a range of the equation
// order) by the calling thread alone.
template <class F>
void walk_free_surface_range(const geometry::PANEL_ARRAYS& pa, int32_t nsheet, int32_t first,
                             int32_t last, F&& fn) {
  int64_t P = 0;
  int32_t e = 0;
  for (int32_t s = 1; s <= nsheet && e < last; ++s) {
    const int32_t n1 = pa.NP1(s), n = pa.NP(s);
    if (pa.KP(s) == 3) {
      const int32_t lo = std::max(first - e, 0), hi = std::min(last - e, n);
      for (int32_t j = lo; j < hi; ++j) fn(s, j / n1 + 1, j % n1 + 1, P + j + 1, e + j + 1);
      e += n;
    }
    P += n;
  }
}

// The positions of the free-surface sheets (ghost rings included).
inline int64_t free_surface_positions(const geometry::PANEL_ARRAYS& pa, int32_t nsheet) {
  int64_t positions = 0;
  for (int32_t s = 1; s <= nsheet; ++s)
    if (pa.KP(s) == 3) positions += pa.NP(s);
  return positions;
}

// The walk with the positions shared over the loop threads in one parallel
// region (serial for a small surface), under the same rules for fn.
template <class F>
void walk_free_surface_parallel(const geometry::PANEL_ARRAYS& pa, int32_t nsheet, F&& fn) {
#pragma omp parallel num_threads(platform::loop_team(free_surface_positions(pa, nsheet)))
  walk_free_surface_team(pa, nsheet, fn);
}

// The three sparse factorisations, in the order SETFSC creates them.
enum class FscHandle : int { full = 0, half = 1, kin = 2 };

// One joinable solve, shared by the threads of a region that take part in
// it (zero-initialised for each solve).
struct SolveProgress {
  alignas(64) std::atomic<int32_t> state{0};  // 0 not started, 1 running, 2 failed (status)
  int status = 0;
  const SparseFactors* factors = nullptr;
  double* z = nullptr;                           // forward sweep's values
  double* w = nullptr;                           // backward sweep's values
  alignas(64) std::atomic<int32_t> next{0};      // tasks in hand-out order all claimed
  alignas(64) std::atomic<int32_t> finished{0};  // tasks done
  alignas(64) std::atomic<uint8_t> done[max_sweep_tasks] = {};
  alignas(64) std::atomic<uint8_t> claimed[max_sweep_tasks] = {};
};

// True when the ghost-ring position (r, c) of free-surface sheet s (panel P)
// is tied to its inward neighbour across the symmetry plane y = 0 of a half
// body: a field even in y continues there with the inward coefficient, an
// odd one with its negative. Columns are tied first, so a corner crosses the
// plane when its column edge lies on it.
bool ring_tie_crosses_symmetry_plane(const geometry::PANEL_ARRAYS& pa, int32_t s, int32_t r,
                                     int32_t c, int64_t P);

// 64 times the values, u- and v-derivatives of the nine bi-quadratic
// B-splines at the midpoint of edge e (1 towards the next column, 2 the
// previous row, 3 the previous column, 4 the next row), in stencil order.
extern const float edge_value_weights[4][9];
extern const float edge_du_weights[4][9];
extern const float edge_dv_weights[4][9];

// Mean of coordinate d (1 x, 2 y, 3 z) over the two corners of edge c of
// panel p: the edge's midpoint coordinate.
float EDGEMEAN(int32_t c, int32_t d, int64_t p, const geometry::PANEL_ARRAYS& pa);

// The two hull edges a transom panel's condition is interpolated between,
// and the weight of the second: the transom point is (1 - w) m1 + w m2 with
// m1 the midpoint of edge edge1 of hull panel hull1, m2 that of edge2 of hull2.
// Both the set-up and the dynamic step use this one pairing.
struct TransomPairing {
  int32_t hull1 = 0, edge1 = 0, hull2 = 0, edge2 = 0;
};
TransomPairing transom_pairing(const geometry::PANEL_ARRAYS& pa, int64_t P);

// The panel across the transom edge of panel P (edge code 1..4 of its
// record), on a sheet of n1 columns. Stops naming the panel when the code is
// outside 1..4.
int64_t transom_neighbour(const geometry::PANEL_ARRAYS& pa, int64_t P, int32_t n1);

// Stores the transom geometry of panel P (neighbour N across the transom
// edge). Stops naming the panel when a hull normal has n_z = 0.
void store_transom_point(const geometry::PANEL_ARRAYS& pa, int64_t P, int64_t N, TransomData& td);

// True when the transom rows apply to panel P.
bool is_transom_panel(const geometry::PANEL_ARRAYS& pa, int64_t P, float SPEEDX, int32_t ITRANSOM);

// "The run has an incident wave": a wave model with components, or the
// namelist components of calm-water kind with NOMEGA > 0.
bool run_has_incident_wave(const IWAVE_REC& iwave_rec, int32_t NOMEGA);

// Row of one equation of the sparse set-up: columns ascending, one value per
// matrix.
struct FscRowEntry {
  int32_t column;  // 1-based equation number
  double kin, full, half;
};
using FscRow = std::vector<FscRowEntry>;
// Writes (column, kin, full, half) into row, replacing an earlier write at
// that column.
void put_row_entry(FscRow& row, int32_t column, double kin, double full, double half);

// The row of transom panel P (equation e) of the three matrices, and its
// transom geometry.
//   [in] bvp_state (frame and base-flow velocities), pa, e, P, n1 (the sheet's NP1), offsets of the
//   stencil, NOMEGA, iwave_rec [out] row, td
void FILL_FSC_CSR(const FreeSurfaceState& bvp_state, const geometry::PANEL_ARRAYS& pa, int32_t e,
                  int64_t P, int32_t n1, const std::array<int32_t, 9>& offsets, int32_t NOMEGA,
                  const IWAVE_REC& iwave_rec, FscRow& row, TransomData& td);

// Inputs of the sparse set-up beyond the panel model.
struct FscOptions {
  float TSTEP = 0;
  int32_t ISCHEME = 1, ITRANSOM = 1, INFBND = 1, NOMEGA = 0;
  float SPEEDX = 0;
  const float* steady_vel_x = nullptr;  // per panel, 1-based pointer to element 1
  const float* steady_vel_y = nullptr;
  const float* base_vel_x = nullptr;
  const float* base_vel_y = nullptr;
};

// The compressed rows of the three matrices (no factorisation) and the
// transom geometry (bvp_state.transom, allocated ntot each).
//   [out] bvp_state.fsc_rowindex/fsc_columns/fsc_values_*, bvp_state.transom;
//   returns the stored entries (nnz_fs of the run's dimensions)
int32_t assemble_fsc_rows(FreeSurfaceState& bvp_state, const geometry::PANEL_ARRAYS& pa,
                          int32_t nsheet, int32_t nfstot, const std::array<float, 9>& val,
                          const std::array<float, 9>& dxi, const std::array<float, 9>& deta,
                          const FscOptions& opt, const IWAVE_REC& iwave_rec);

// Defines the pattern of nnz stored entries, orders it and factorises the
// three matrices into bvp_state.sparse_handles (the factorisations made
// before are freed).
void factorise_fsc(FreeSurfaceState& bvp_state, int32_t nfstot, int32_t nnz, int32_t listing);

// Solves the matrix of one handle of the set sh for one right-hand side in
// place, in double precision; a status other than UMFPACK_OK stops the run.
// odd selects the antisymmetric part's matrix of a half body (and its own
// workspace of sh).
void fsc_solve(SparseHandles& sh, FscHandle h, std::vector<double>& rhs, std::vector<double>& work,
               int32_t listing, bool odd = false);
// The same returning UMFPACK's status (0, UMFPACK_OK, when solved) instead of stopping (for a
// caller on a thread of a parallel region, which stops after the region): the symmetric and the
// antisymmetric part's solves may run at the same time.
int fsc_solve_status(SparseHandles& sh, FscHandle h, std::vector<double>& rhs,
                     std::vector<double>& work, bool odd = false);
// The same for a single-precision right-hand side, solved in double and
// rounded back (a negative zero stored as +0); odd as above, its own
// workspace per part.
int fsc_solve_status(SparseHandles& sh, FscHandle h, std::span<float> rhs, bool odd = false);
// The single-precision solve shared by the threads of a region that call
// in with the same progress p (one per solve): the starter checks the
// factors and solves, other threads (starter false) wait for its start and
// take the blocks left; a thread that finds none left returns at once. The
// starter returns once the whole solution is in rhs. Each row is summed as
// by one thread: the same bits on any number of threads. UMFPACK's status
// (a failure on the starter's check is every caller's status).
int fsc_solve_join(SparseHandles& sh, FscHandle h, std::span<float> rhs, bool odd, SolveProgress& p,
                   bool starter);
// Copies the factors of a numeric object into f; UMFPACK's status.
int extract_sparse_factors(void* numeric, SparseFactors& f);
// Solves A x = b with the factors of A^T, x into x (b and x of f.n entries,
// distinct); y is a workspace of f.n entries.
void solve_with_factors(const SparseFactors& f, const double* b, double* x, double* y);
// The stop of a failed solve: the listing's message of UMFPACK's status.
[[noreturn]] void fsc_solve_stop(int32_t listing, int status);

void SETFSC(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
            FreeSurfaceState& bvp_state);
void SETFSC_BAND(const input::TavikInp& inp, RunState& run, const geometry::PANEL_ARRAYS& pa,
                 FreeSurfaceState& bvp_state);

// Band storage entry A(i, j) of a matrix with kl sub- and super-diagonals.
inline float& band(rt::FArray<float, 2>& ab, int32_t kl, int32_t i, int32_t j) {
  return ab(2 * kl + 1 + i - j, j);
}

// Fills CMAT (unfactorised); odd: the antisymmetric part's twin, its ties
// across the symmetry plane negated (SETFSC_BAND builds it for a half body
// when INFBND = 0, as the sparse set-up does).
void cmat_splines(int32_t ldab, int32_t kl, int32_t nfstot, int32_t nsheet,
                  const geometry::PANEL_ARRAYS& pa, rt::FArray<float, 2>& CMAT,
                  const std::array<float, 9>& val, float SPEEDX, int32_t ITRANSOM,
                  bool odd = false);

// Difference stencils of every real panel and the free-surface Jacobian
// (fs_jacobian(4, e): dx/dxi, dx/deta, dy/dxi, dy/deta).
void setup_finite_difference(int32_t nsheet, const geometry::PANEL_ARRAYS& pa,
                             rt::FArray<int32_t, 2>& xi_idx, rt::FArray<int32_t, 2>& eta_idx,
                             rt::FArray<float, 2>& xi_w, rt::FArray<float, 2>& eta_w,
                             rt::FArray<float, 2>& fs_jacobian);

// Fills BMAT and BMAT2 (unfactorised) and the transom data.
void bmat_finite_difference(const FscOptions& opt, int32_t ldab, int32_t kl, int32_t nfstot,
                            int32_t nsheet, const geometry::PANEL_ARRAYS& pa,
                            rt::FArray<float, 2>& BMAT, rt::FArray<float, 2>& BMAT2,
                            const rt::FArray<int32_t, 2>& xi_idx,
                            const rt::FArray<int32_t, 2>& eta_idx, const rt::FArray<float, 2>& xi_w,
                            const rt::FArray<float, 2>& eta_w,
                            const rt::FArray<float, 2>& fs_jacobian, const IWAVE_REC& iwave_rec,
                            TransomData& td);

// The one-sided differences of the first and last real columns and rows look
// into the sheet whatever the flow. Where the relative flow carries the
// wave out of the boundary into the sheet (behind a stern, off a bow), such
// a difference is taken downstream and the step amplifies the boundary panel
// every step; there the derivative along that grid direction is closed to
// zero (the free surface leaves the sheet edge level, as the ghost-ring tie
// of the splines has it). The upstream one-sided differences stay. Runs
// after the Jacobian is formed from the full stencils.
void close_downwind_differences(const FscOptions& opt, int32_t nsheet,
                                const geometry::PANEL_ARRAYS& pa, rt::FArray<float, 2>& xi_w,
                                rt::FArray<float, 2>& eta_w, const rt::FArray<float, 2>& fs_jac);

// Horizontal gradient (gx, gy) at the real free-surface panel P (equation e)
// of the panel values f(l, Q), by the difference stencils and the Jacobian of
// the banded set-up: the derivative that BMAT and BMAT2 take along the
// relative flow, so that the elevation and the potential are convected by
// one operator.
void fd_horizontal_gradient(const FreeSurfaceState& bvp_state, const rt::FArray<float, 2>& f,
                            int64_t l, int64_t P, int32_t e, float& gx, float& gy);

}  // namespace tavik::solve
