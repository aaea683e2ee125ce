#pragma once
// Column-wise influences: for one source panel, the source and dipole
// integrals at every collocation point of the model, as the constant-density
// integrals (ic_const, columns 1 and 7) and the integrals of the panel's nine
// bi-quadratic B-spline basis functions (ic_spline, source of basis 1 .. 9
// in columns 1 .. 9, their dipoles in 10 .. 18), in the order of the
// panel's coefficient stencil nbr9. A half body (isym = 1) gets the
// symmetric combination (panel plus its mirror image in y = 0) in the plain
// arrays and the antisymmetric one in the _anti arrays.
//
//   getic1d  flat-panel closed forms and expansions in double precision
//            (vquadr_dp), spread over the splines by a second-order expansion;
//   getic2a  cubature over the bilinear panel (INFMETH = 1, 2, 3);
//   getic2b  the distance-class Gauss rules with cubature in the near field,
//            sea-bed image included.
//
// Everything reads the set-up panel model (setup_panel_arrays) and writes
// only its InfluenceColumns: several panels may be done at once on
// different threads, each with its own InfluenceColumns.

#include <cstdint>
#include <vector>

#include "runtime/farray.hpp"
#include "setup/influence_rows.hpp"
#include "setup/quadrature.hpp"

namespace tavik::setup {

// The influence arrays of one source panel (N rows each).
struct InfluenceColumns {
  rt::FArray<float, 2> ic_const, ic_spline, ic_const_anti, ic_spline_anti;  // N x 12, 18, 12, 18
  std::vector<double> X, Y, Z;  // the points in the panel's frame (vquadr_dp)
  IntegrationFailure failure;   // getic2a: the failed integration
  int32_t near_failures = 0;    // getic2b: failed near-field cubatures of the last call
  // Sizes every array for N points; false when the memory cannot be had.
  bool allocate(int32_t N);
};

// The twelve flat-panel integrals of panel |j| (j < 0: its mirror in y = 0)
// at every collocation point, in double precision, into result (N x 12,
// leading dimension N); t > 0 takes the points' images in the sea bed
// z = -t. Points without a panel get zeros. The point coordinates go to
// the work arrays X, Y, Z (sized to N by InfluenceColumns::allocate).
void vquadr_dp(int32_t j, const FlatPanelView& pv, float* result, float t, std::vector<double>& X,
               std::vector<double>& Y, std::vector<double>& Z);

// Double-precision spline influences of panel p; stencil_weights the
// constant parts of the nine basis functions at the panel centre.
void getic1d(int32_t isym, int32_t p, int32_t N, InfluenceColumns& ic, const SplineOrders& orders,
             const float stencil_weights[9], float t);

// Numerical integration over the bilinear panel jpanel with cubature
// selector meth (the self panel with the adaptive pair when meth is 1 or 2);
// depth > 0 takes every field point's image in the sea bed. A failed
// integration ends the call with ic.failure set (report_integration_failure).
void getic2a(int32_t isym, int32_t meth, int32_t jpanel, int32_t N, InfluenceColumns& ic,
             float depth);

// Distance-class integration of panel jpan with the images in the sea bed
// z = -d when d >= 0 (d < 0: infinite depth). A failed near-field cubature
// keeps its best estimate and is counted in ic.near_failures, one warning
// line each for the caller to write (report_near_failures).
void getic2b(int32_t isym, int32_t jpan, int32_t N, InfluenceColumns& ic, float d);

// Row-wise numerical integration at one field point (x, y, z), the
// collocation point of slot kself or its sea-bed image, into the arrays of
// the row routines (pmom, crow columns 1 and 7; pmoma, crowa for a half
// body). A failed integration ends the call with rows.failure set.
void getic2(int32_t isym, int32_t meth, int32_t kself, float x, float y, float z, int32_t N,
            InfluenceRows& rows);

// The six lines of a failed panel integration (the panel's corners as the
// cubature met them, the field point), then the stop.
[[noreturn]] void report_integration_failure(int32_t lunit, const IntegrationFailure& f);
// One " influence matrix fail in getic2b" line per failed cubature.
void report_near_failures(int32_t lunit, int32_t count);

}  // namespace tavik::setup
