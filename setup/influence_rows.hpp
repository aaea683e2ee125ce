#pragma once
// Influence rows by flat-panel quadrature: for one field point, the source
// and dipole influence of every bi-quadratic B-spline coefficient of the
// panel model. The panels' monomial integrals (vquadr) are spread over the
// nine coefficients whose splines cover each panel by a second-order
// expansion of the spline about the panel's collocation point. For a half
// body the mirror point (x, -y, z) is added (symmetric rows) and subtracted
// (antisymmetric rows).
//
// Reads the set-up panel model (setup_panel_arrays) and nothing else; all
// working storage is in InfluenceRows, so several field points may be done
// at once on different threads, each with its own InfluenceRows.

#include <cstdint>
#include <vector>

#include "runtime/farray.hpp"
#include "setup/quadrature.hpp"

namespace tavik::setup {

// A failed numerical panel integration, kept for the caller to report
// (after a parallel region): the routine, the panel slot and the field point.
struct IntegrationFailure {
  bool failed = false;
  const char* routine = "";
  int32_t panel = 0;
  double xf[3] = {0, 0, 0};
};

// The N x 12 arrays of one field point (column c of coefficient k at
// (k, c)): pmom holds the panel integrals of vquadr (columns 1-6 source,
// 7-12 dipole), crow columns 1 and 7 the source and dipole influence of each
// spline coefficient; pmoma and crowa the antisymmetric twins (half body).
struct InfluenceRows {
  rt::FArray<float, 2> pmom, crow, pmoma, crowa;
  VquadrWork work;
  std::vector<float> weights;  // per panel the nine source then nine dipole spline weights
  IntegrationFailure failure;  // set by the numerical row routine
  // Sizes every array for N coefficients; false when the memory cannot be had.
  bool allocate(int32_t N, int32_t isym);
};

// Orders of the spline expansion switched on: ISPLINE(lo), ISPLINE(lo + 1),
// ISPLINE(lo + 2) = 1 for the constant, linear and quadratic terms.
struct SplineOrders {
  bool constant = true, linear = true, quadratic = true;
};
SplineOrders spline_orders(const rt::FArray<int32_t, 1>& ISPLINE);

// The spline weight polynomials of the nine stencil positions (64 times the
// products of the quadratic B-spline pieces, expanded to degree two, in the
// spline coordinates u, v of the panel): constant + au u + av v + buu u^2 +
// buv u v + bvv v^2.
namespace spline_expansion {
inline constexpr float w_const[9] = {1, 6, 1, 6, 36, 6, 1, 6, 1};
inline constexpr float w_u[9] = {-4, 0, 4, -24, 0, 24, -4, 0, 4};
inline constexpr float w_v[9] = {-4, -24, -4, 0, 0, 0, 4, 24, 4};
inline constexpr float w_uu[9] = {4, -8, 4, 24, -48, 24, 4, -8, 4};
inline constexpr float w_uv[9] = {16, 0, -16, 0, 0, 0, -16, 0, 16};
inline constexpr float w_vv[9] = {4, 24, 4, -8, -48, -8, 4, 24, 4};
}  // namespace spline_expansion

// Gather form: each coefficient sums the weights of the (up to nine) panels
// around it; the quadratic terms use the unskewed spline map.
void getic1g(int32_t lunit, int32_t isym, float x, float y, float z, int32_t nsheet, int32_t N,
             InfluenceRows& rows, const SplineOrders& orders);
// Scatter form: each panel adds its nine weights to the coefficients of its
// stencil; the skewed map throughout.
void getic1s(int32_t lunit, int32_t isym, float x, float y, float z, int32_t nsheet, int32_t N,
             InfluenceRows& rows, const SplineOrders& orders);

}  // namespace tavik::setup
