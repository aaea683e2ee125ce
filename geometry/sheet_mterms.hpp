#pragma once
// The m-terms of the forward-speed body condition on the hull sheets,
// without volume derivatives: on every kind-2 sheet the collocation points
// and the steady relative flow W = (Ux - u, Uy - v, -w) are differentiated
// along the two grid directions, and
//   m = (dx/dv x dW/du + dW/dv x dx/du) / |dx/du x dx/dv|,
// the operator (n x grad) x W of tangential derivatives only, which is
// (n . grad) W - n div W. Single precision throughout.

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
};

// Clears mterm (3, positions) and fills the physical panels of every kind-2
// sheet.
void MJTERM_KAPPA(int32_t unit, rt::FArray<float, 2>& mterm, const MtermInputs& in);

// The finite differences on one sheet of nu x nv positions: xpos, wrel and
// mterm are (3, nu, nv) slices; ibound rows at each edge are left out.
void mjterm_kappa_sheet(int32_t unit, int32_t nu, int32_t nv, const float* xpos, const float* wrel,
                        float* mterm, int32_t ibound);

// The outer ring of physical panels of every kind-2 sheet takes the values
// of the ring inside it (the corners the diagonal inner panel's).
void KAPPA_EDGE(rt::FArray<float, 2>& mterm, int32_t nsheet, const rt::FArray<int32_t, 1>& KP,
                const rt::FArray<int32_t, 1>& NP1, const rt::FArray<int32_t, 1>& NP2);

}  // namespace tavik::geometry
