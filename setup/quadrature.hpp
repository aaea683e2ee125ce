#pragma once
// Flat-panel quadrature of the Rankine source and normal-dipole kernels: for
// one field point, the integrals of b/R and b*Z/R^3 over every panel of the
// model for the six densities b = 1, xi, eta, xi^2, eta^2, xi*eta of the
// panel coordinates. Near panels (R0^2 < 40 A) take the closed form over the
// four edges, intermediate ones (R0^2 < 150 A) a fourth-order multipole
// expansion of the constant density, far ones a second-order expansion.
// All arithmetic is single precision.
//
// The routines are re-entrant: the work arrays belong to the caller (or to
// the call of vquadr), so several field points may be integrated at once on
// different threads.

#include <cstdint>
#include <vector>

#include "setup/setup_state.hpp"

namespace tavik::setup {

// The panel data vquadr reads, as views of the set-up panel arrays (every
// array column-major with one column per panel slot, slot p at column p).
struct FlatPanelView {
  int32_t npan = 0;              // panel slots (spline unknowns of all sheets)
  const float* pxi = nullptr;    // (4, npan) in-plane xi of the corners, clockwise about the normal
  const float* peta = nullptr;   // (4, npan) in-plane eta of the corners
  const float* pcol = nullptr;   // (3, npan) collocation point, origin of the panel frame
  const float* pside = nullptr;  // (4, npan) edge lengths, edge k from corner k to k + 1
  const float* pmom = nullptr;   // (15, npan) area moments of xi^i eta^j, entry 1 the area
  const float* paxes = nullptr;  // (3, 3, npan) rows: in-plane axes, unit normal
  const int32_t* ipanel = nullptr;  // (npan) nonzero: the slot carries a panel
};

// The view of the first npan slots of the set-up panel model.
FlatPanelView flat_panel_view(const SetupPanelArrays& s, int32_t npan);

// Work arrays of one vquadr pass: the field point in every panel's frame and
// the three index lists (1-based panel numbers).
struct VquadrWork {
  std::vector<float> X, Y, Z;
  std::vector<int32_t> near_list, mid_list, far_list;
  // Sizes every array to npan; false when the memory cannot be had.
  bool reserve(int32_t npan);
};

// Integrals of every panel for the field point (x, y, z) into result
// (npan x 12, column-major, leading dimension npan): columns 1-6 the source
// integrals of 1, xi, eta, xi^2, eta^2, xi*eta, columns 7-12 the dipole
// integrals of the same densities. Panels with ipanel = 0 get twelve zeros.
// Allocates its own work arrays; when they cannot be had it writes the error
// line to the listing unit lunit and stops the run.
void vquadr(int32_t lunit, float x, float y, float z, const FlatPanelView& pv, float* result);

// The same with the caller's work arrays (sized for pv.npan by reserve).
void vquadr(float x, float y, float z, const FlatPanelView& pv, VquadrWork& work, float* result);

// vquadr for a field point already given in every panel's frame (X, Y, Z of
// npan) with the caller's index lists (capacity npan each); classifies and
// integrates, allocates nothing.
void vquadr_loc(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                int32_t* near_list, int32_t* mid_list, int32_t* far_list, float* result);

// The three forms for the count panels of an index list (1-based panel
// numbers); X, Y, Z and the result indexed by the panel number.
void vquadr_near(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                 const int32_t* list, int32_t count, float* result);
void vquadr_mid(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                const int32_t* list, int32_t count, float* result);
void vquadr_far(const float* X, const float* Y, const float* Z, const FlatPanelView& pv,
                const int32_t* list, int32_t count, float* result);

}  // namespace tavik::setup
