#pragma once
// Influence of one flat quadrilateral panel with a constant source or normal
// dipole density at a field point: the two potentials and their gradients.
// Far from the panel a multipole expansion about the collocation point from
// the panel's 13-value far-field record; near it closed-form sums over the
// four edges. Single precision throughout; pure functions, safe to call from
// several threads.

#include <cstdint>

#include "setup/setup_state.hpp"

namespace tavik::setup {

// Far-field record of a panel from its fifteen area moments mu(i,j)
// (order 1, xi, xi^2, xi^3, xi^4, eta, xi eta, ..., eta^4): the multipole
// coefficients the far form pairs with xi^2, xi eta, eta^2, the cubic and the
// quartic terms,
//   q = (mu00, 1.5 mu20, 3 mu11, 1.5 mu02, 1.5 mu30, 1.5 mu21, 1.5 mu12, 1.5 mu03,
//        3.75 mu40, 7.5 mu31, 3.75 mu22, 7.5 mu13, 3.75 mu04).
// The first moments are left out: about the centroid they vanish. The set-up
// driver fills pmom13 with this for every panel, and again after every
// displacement of the panels.
void fill_far_moments(const float pmom[15], float pmom13[13]);

// Results of the kernel in the panel frame (gradients with respect to the
// field point; no factor 4 pi).
struct PanelInfluence {
  float phis = 0;       // integral of 1/R over the panel
  float phid = 0;       // integral of zeta/R^3 (= -d phis / d zeta)
  float dphis_dxi = 0;  // in-plane gradient of phis
  float dphis_deta = 0;
  float dphid_dxi = 0;  // gradient of phid
  float dphid_deta = 0;
  float dphid_dzeta = 0;
};

// The panel's data in its own frame.
struct KernelPanel {
  const float* xi = nullptr;     // (4) corner xi, clockwise seen from the normal's tip
  const float* eta = nullptr;    // (4) corner eta
  const float* q = nullptr;      // (13) far-field record (fill_far_moments)
  const float* side = nullptr;   // (4) edge lengths
  const float* scale = nullptr;  // (2) tolerance length s and area A
};

// Kernel at the field point (xi, eta, zeta) of the panel frame. The
// gradients are written only with velocity set. The third family of results
// (the logarithmic vertical-line integral) is requested by no caller and is
// not provided: third_family nonzero returns status 1 and computes nothing.
// Status 0 otherwise.
int32_t panel_influence_kernel(float xi, float eta, float zeta, const KernelPanel& panel,
                               bool velocity, int32_t third_family, PanelInfluence& out);

// The panel arrays the global wrapper reads (column-major, one column per
// panel slot, slot p at column p).
struct KernelPanelView {
  const float* paxes = nullptr;   // (3, 3, npan) rows: in-plane axes, unit normal
  const float* pxi = nullptr;     // (4, npan)
  const float* peta = nullptr;    // (4, npan)
  const float* pcol = nullptr;    // (3, npan) collocation point, frame origin
  const float* pside = nullptr;   // (4, npan)
  const float* pmom13 = nullptr;  // (13, npan) far-field records
  const float* pmom2 = nullptr;   // (2, npan) tolerance length and area
};

// The view of the set-up panel model.
KernelPanelView kernel_panel_view(const SetupPanelArrays& s);

// Source and dipole influence of panel p (1-based) at the global point x:
// potentials phid, phis and, with velocity set, the source velocity vs and
// the dipole velocity vd in global axes (left untouched otherwise). At the
// panel's own collocation point vs excludes the jump of the normal velocity
// across the sheet. Returns the kernel's status.
int32_t panel_influence_global(const float x[3], int32_t third_family, int32_t p,
                               const KernelPanelView& pv, float& phid, float& phis, bool velocity,
                               float vs[3], float vd[3]);

}  // namespace tavik::setup
