#pragma once
// The m-terms of the forward-speed body condition on the hull sheets,
// without volume derivatives: on every kind-2 sheet, from the collocation
// points and the steady relative flow W = (Ux - u, Uy - v, -w),
//   m = (n x grad) x W = (n . grad) W - n div W,
// of tangential derivatives only, as the mean over each panel's cell by
// Stokes's theorem (the loop integral of dl x W around it), so that Tuck's
// relation int m phi dS = int n W.grad phi dS holds on the grid for any phi
// that vanishes on the waterline. Single precision throughout.

#include <cstdint>

#include "runtime/farray.hpp"

namespace tavik::geometry {

// The sheets and the steady flow at every position (geometry index).
struct MtermInputs {
  int32_t nsheet = 0;
  const rt::FArray<int32_t, 1>* KP = nullptr;
  const rt::FArray<int32_t, 1>* NP1 = nullptr;
  const rt::FArray<int32_t, 1>* NP2 = nullptr;
  const rt::FArray<float, 2>* xct = nullptr;  // (3, positions)
  const rt::FArray<float, 1>* u = nullptr;    // steady base-flow velocity
  const rt::FArray<float, 1>* v = nullptr;
  const rt::FArray<float, 1>* w = nullptr;
  const rt::FArray<float, 1>* Ux = nullptr;  // speed field SPEEDX - SPEEDR y
  const rt::FArray<float, 1>* Uy = nullptr;  // speed field SPEEDY + SPEEDR x
  int32_t isym = 0;                          // 1: half body, the flow mirrored in y = 0
};

// Clears mterm (3, positions) and fills the physical panels of every kind-2
// sheet.
void MJTERM_KAPPA(int32_t unit, rt::FArray<float, 2>& mterm, const MtermInputs& in);

// The m-terms of one sheet of nu x nv positions: xpos, wrel and mterm are
// (3, nu, nv) slices; ibound rows at each edge are left out. isym 1: the
// sheet is half of a body mirrored in y = 0, whose flow is mirrored too.
void mjterm_kappa_sheet(int32_t unit, int32_t nu, int32_t nv, const float* xpos, const float* wrel,
                        float* mterm, int32_t ibound, int32_t isym = 0);

}  // namespace tavik::geometry
