#pragma once
// The base flow by cubature (INFNMR = 0): the double-body source system and
// the flow at the panels from panel integrals over the bilinear (twisted)
// panels through the corners, instead of the flat-panel influence kernel.
//
// One Rankine source of constant strength per body panel (body_list), with
// the images of the field point: the calm-water plane z = 0 (a rigid wall),
// the y-mirror of a half mesh, and at finite depth the series in the sea bed
// z -> z +- 2 k h, each with its calm-water mirror. Each field point is
// classed against a source panel of size s by its smallest distance d to
// nine sample points of the panel: below 0.1 s the exact integrals by
// adaptive cubature, otherwise the 4 x 4 Gauss rule on 64, 16, 4 or 1
// sub-squares (d below 0.2 s, 0.6 s, 2 s, beyond); a panel's value at its
// own centre by the 512-point self rule. The class of every image is that of
// the field point itself.
//
// Geometry and kernels in double precision, the system and the flow in
// single precision, each quadrature point's image sum added to its
// single-precision entry as the quadrature proceeds. Both assemblies run on
// OpenMP threads (columns of the matrix, field points of the flow), every
// entry summed in one fixed order, so any thread count gives the same bits.
//
// A near-field cubature that reaches its subdivision limit writes
// " basis flow matrix fail" (" basis flow integral fail") once to the
// listing, in column (field-point) order after the assembly, and its value
// is used; a non-finite one is left out.

#include <array>
#include <cstdint>

#include "runtime/farray.hpp"
#include "setup/base_flow.hpp"
#include "setup/bilinear_panel.hpp"

namespace tavik::setup {

// ---- the near-field integrands --------------------------------------------
// On the half-scale square -1/2 <= a, b <= 1/2 of the panel map (the surface
// element |J| = |x_a x x_b|), with r = F - x(a, b).
struct BasisFlowPoint {
  const BilinearPanelMap* map = nullptr;
  Vec3d F{0, 0, 0};  // field point
  Vec3d N{0, 0, 0};  // unit normal at the field point (normal_velocity_integrand only)
};
double normal_velocity_integrand(const BasisFlowPoint& p, double a, double b);   // (N . r)|J|/|r|^3
double source_potential_integrand(const BasisFlowPoint& p, double a, double b);  // |J| / |r|
double source_velocity_x_integrand(const BasisFlowPoint& p, double a, double b);  // r_x |J| / |r|^3
double source_velocity_y_integrand(const BasisFlowPoint& p, double a, double b);  // r_y |J| / |r|^3
double source_velocity_z_integrand(const BasisFlowPoint& p, double a, double b);  // r_z |J| / |r|^3

// The integral of (n . (F - x)) / |F - x|^3 over the panel (minus the
// normal derivative at F of the source potential), by cubature method
// 0 (Romberg), 1 (subdivision with panel_far_test and the 4 x 4 rule) or 2
// (the adaptive 4 x 4 / 5 x 5 pair), tolerance 1e-4; other methods give 0.
// fail: 0, or -1 when the cubature reached its limit or gave no finite value.
double basis_flow_near(int method, const Vec3d& F, const BilinearPanelMap& map, const Vec3d& n,
                       int& fail);

// The four integrals I0 = int dS / |F - x| and I_c = int (F - x)_c dS /
// |F - x|^3, c = x, y, z, each by the method, tolerance 1e-4; fail is -1
// when any of them failed.
std::array<double, 4> fstgrd1_near(int method, const Vec3d& F, const BilinearPanelMap& map,
                                   int& fail);

// ---- the assemblies ---------------------------------------------------------

// Dense source system of the n sources of body_list: column k holds the
// normal velocity at every source's collocation point of unit source k with
// the images; A(k, k) = 2 pi + the self rule's image terms; rhs(k) = the
// weight of k's unknown times the x component of its centre normal. The
// panel-flux entries then add to the right-hand side as in basefl_matrix.
//   [in] listing, isym, weight, n, nsheet, options  [out] A (n x n, leading dimension n), rhs
void basis_flow_matrix(int32_t listing, int32_t isym, const rt::FArray<float, 1>& weight, int32_t n,
                       float* A, float* rhs, int32_t nsheet, const BaseflowOptions& options);

// Potential and velocity of the n sources at the collocation point of every
// panel-owning unknown 1 .. nunk (0 elsewhere); a source's own panel takes
// the self rule at its centre and the normal jump 2 pi sigma n.
//   [in] listing, isym, nunk, sigma (n), n, N_KERNEL, SEA_DEPTH  [out] phi, u, v, w (nunk)
void fstgrd1(int32_t listing, int32_t isym, int32_t nunk, const float* sigma, int32_t n, float* phi,
             float* u, float* v, float* w, int32_t N_KERNEL, float SEA_DEPTH);

}  // namespace tavik::setup
