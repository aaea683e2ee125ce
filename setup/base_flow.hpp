#pragma once
// The steady base flow of the set-up program: the double-body flow of the
// hull at unit forward speed, by one Rankine source per body panel with its
// image in the calm-water plane (a rigid wall), the y-mirror of a half mesh
// and, at finite depth, the image series in the sea bed. The strengths solve
// the flux condition A sigma = weight * nx at every body collocation point;
// potential and velocity follow at every panel, velocity gradients on the
// free-surface sheets, and the result goes to the ".jou3" journal.
//
// Panels are read from setup_panel_arrays (normals pointing into the hull, so
// a source's own normal velocity at its collocation point is +2 pi sigma);
// results land in setup_matrix_arrays. Single precision, non-dimensional.

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::setup {

// Journal units of the base flow.
struct BaseflowUnits {
  int32_t listing = 6;
  int32_t jou3 = 13;
  int32_t jou3off = 19;
  int32_t jou4 = 14;
};

// The panel model's counts.
struct BaseflowModel {
  int32_t isym = 0;    // 1: only the half y >= 0 is meshed
  int32_t nsheet = 0;  // sheets
  int32_t nunk = 0;    // spline unknowns
  int32_t ntail = 0;   // connectivity records of the sheet file; nonzero: weight ramp
  int32_t nbody = 0;   // sources, the length of body_list
  int32_t ndof = 6;    // modes of pgnorm
};

// Run options of the base flow (namelist members, SEA_DEPTH non-dimensional).
// Most depth-image steps the base flow sums. A sea depth above the draft
// of any hull needs a few hundred at most (about five waterline lengths over
// the depth); more means a depth or N_KERNEL no sensible input gives, and a
// run that would not end.
inline constexpr int32_t max_depth_images = 10000;

struct BaseflowOptions {
  int32_t IFLUX_DB = 0;                              // 1: every unknown gets weight 1
  int32_t NPANFLUX = 0;                              // prescribed panel-flux entries (at most 200)
  const rt::FArray<int32_t, 1>* KPANFLUX = nullptr;  // (200) sheet of each entry
  const rt::FArray<int32_t, 1>* IPANFLUX = nullptr;  // (200) interior index within the row, from 1
  const rt::FArray<int32_t, 1>* JPANFLUX = nullptr;  // (200) interior row, from 1
  const rt::FArray<float, 1>* FPANFLUX = nullptr;    // (200) flux added to the entry's source
  int32_t INFNMR = 1;       // 1: influences by panel integration, 0: by cubature
  int32_t N_KERNEL = 0;     // depth-image steps (0: none), at most max_depth_images
  float SEA_DEPTH = -1.0f;  // water depth, non-dim.; > 0 finite
  int32_t IFSBC = 1;        // 3: mode derivatives of the base flow
};

// Allocates the base-flow arrays, solves the flow and writes ".jou3"
// (7 reals per unknown: phi, u, v, w, ux, vy, weight). Every error writes its
// lines to the listing and ends the run with error_stop().
void basefl(const BaseflowUnits& units, const BaseflowModel& model, const BaseflowOptions& options);

// ---- the steps, on the arrays of setup_panel_arrays -------------------------

// Depth-image steps actually taken: N_KERNEL at a finite (positive) depth,
// none otherwise, whatever N_KERNEL holds.
int32_t depth_image_layers(int32_t N_KERNEL, float SEA_DEPTH);

// INFNMR chooses how the base-flow influences are taken: 1 panel
// integration, 0 cubature. Any other value stops the run naming the member.
void check_infnmr(int32_t listing, int32_t INFNMR);

// Adds each panel-flux entry's flux to the right-hand side of the source on
// the interior unknown (IPANFLUX, JPANFLUX) of body sheet KPANFLUX; an entry
// that addresses no source stops the run.
//   [in] listing, n, nsheet, options  [in,out] rhs (n)
void add_panel_flux_entries(int32_t listing, int32_t n, int32_t nsheet,
                            const BaseflowOptions& options, float* rhs);

// The mode step of IFSBC = 3 after the .jou3 record: rewinds .jou4, mirrors a
// half hull into the whole one (baseflow_state.nbody_bf becomes the new
// source count), keeps the undisplaced corners in bf_corners0 and, for heave,
// roll and pitch, solves the base flow of the hull displaced along the mode
// and writes the mode's velocity-derivative record to .jou4 (" mode" and the
// mode number on the listing). The model stays displaced by the last mode.
//   [in] units, model, options
void basefl_mode_step(const BaseflowUnits& units, const BaseflowModel& model,
                      const BaseflowOptions& options);

// Weights of the flux condition: all 1 with IFLUX_DB = 1, otherwise 1 at the
// interior unknowns of body sheets (with ramp = 1 rising from the sheet's
// upstream end as 1 - exp(-4.6052 (d/h)^2)) and 0 elsewhere.
//   [in] nunk, nsheet, ramp, IFLUX_DB  [out] weight (nunk)
void basefl_weights(int32_t nunk, int32_t nsheet, int32_t ramp, int32_t IFLUX_DB,
                    rt::FArray<float, 1>& weight);

// Dense source system of the n = nbody sources of body_list: A(j, k) is the
// normal velocity at the collocation point of source j induced by unit source
// k with its images, plus 2 pi on the diagonal; rhs(j) = weight * nx.
// Panel-flux entries add their flux to the source they address; an entry that
// addresses no source stops the run.
//   [in] isym, weight, n, options  [out] A (n x n, leading dimension n), rhs (n)
void basefl_matrix(int32_t listing, int32_t isym, const rt::FArray<float, 1>& weight, int32_t n,
                   float* A, float* rhs, int32_t nsheet, const BaseflowOptions& options);

// LU factorisation and one solve: A is replaced by its factors, b by the
// solution. Errors stop the run with the listing message.
void sleqbf(int32_t listing, int32_t n, float* A, float* b);

// Potential and velocity of the sources at the collocation point of every
// panel-owning unknown (0 elsewhere); a source's own panel gets its normal
// jump 2 pi sigma n.
//   [in] isym, nunk, sigma (n), n, N_KERNEL, SEA_DEPTH  [out] phi, u, v, w (nunk)
void basefl_velocity(int32_t isym, int32_t nunk, const float* sigma, int32_t n, float* phi,
                     float* u, float* v, float* w, int32_t N_KERNEL, float SEA_DEPTH);

// The base flow at off-body points: potential and velocity of the n sources
// with their images (no self term) added to phi, u, v, w (set to 0 by the
// caller) at each of the npts points (3 reals each). In parallel over the
// points, each summed over the sources in order.
//   [in] listing, isym, sigma (n), n, points, npts, N_KERNEL, SEA_DEPTH
//   [in,out] phi, u, v, w (npts)
void FSTGRDOFF(int32_t listing, int32_t isym, const float* sigma, int32_t n, const float* points,
               int32_t npts, float* phi, float* u, float* v, float* w, int32_t N_KERNEL,
               float SEA_DEPTH);

// Velocity-gradient terms at the interior unknowns of free-surface sheets from
// grid differences of u and v and the panel Jacobian; 0 elsewhere.
//   [in] nsheet, nunk, u, v  [out] ux, uvxy, vy (nunk)
void basefl_derivatives(int32_t nsheet, int32_t nunk, const float* u, const float* v, float* ux,
                        float* uvxy, float* vy);

}  // namespace tavik::setup
