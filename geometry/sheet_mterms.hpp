#pragma once
// The m-terms of the forward-speed body condition on the hull sheets,
// without volume derivatives: on every kind-2 sheet, from the collocation
// points and the steady relative flow W = (Ux - u, Uy - v, -w),
//   m = (n x grad) x W = (n . grad) W - n div W,
// of tangential derivatives only, as the mean over each panel by Stokes's
// theorem (the loop integral of dl x W round its four sides), so that Tuck's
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
  // The panels' corners, 12 reals per position: x of corners 1 to 4, then y,
  // then z; corner 1 the node after the panel along both grid directions, 2
  // after it along the first and before it along the second, 3 before it
  // along both, 4 before along the first and after along the second.
  const float* corners = nullptr;
  const rt::FArray<float, 1>* u = nullptr;  // steady base-flow velocity
  const rt::FArray<float, 1>* v = nullptr;
  const rt::FArray<float, 1>* w = nullptr;
  const rt::FArray<float, 1>* Ux = nullptr;  // speed field SPEEDX - SPEEDR y
  const rt::FArray<float, 1>* Uy = nullptr;  // speed field SPEEDY + SPEEDR x
  int32_t isym = 0;                          // 1: half body, the flow mirrored in y = 0
};

// Clears mterm (3, positions) and fills the physical panels of every kind-2
// sheet. own_rotation (3, positions), when given, receives what the
// rotations' m-terms take beyond n x W_P + x_P x m at the collocation point
// x_P: the panel's mean of the loop integral of (r - x_P) x (dl x (W - W_P)),
// so that n x W_P + own_rotation + x_P x m is the mean of the loop of
// r x (dl x W), the rotations' m-term by Stokes's theorem (0 for a uniform W).
void MJTERM_KAPPA(int32_t unit, rt::FArray<float, 2>& mterm, const MtermInputs& in,
                  rt::FArray<float, 2>* own_rotation = nullptr);

}  // namespace tavik::geometry
