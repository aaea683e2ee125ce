#pragma once
// The steady velocity of every panel (SPEED) and the forward-speed body terms
// (BFSPEED): the base flow of the run from the set-up program's base flow
// per unit forward speed, the steady Bernoulli term, and the m-terms, the
// steady-flow coupling of the body boundary condition of each mode.
//
// Arrays of the solver (single precision, non-dimensional):
//   fs_term_1, fs_term_2    steady velocity (Ux, Uy) of each panel
//   baseflow_1              base potential; baseflow_vel1..3 base velocity;
//   baseflow_5, baseflow_6  two further base-flow values; base_factor the
//                           factor that is 1 without base flow
//   steady_dyn              steady Bernoulli term of each panel
//   mterm                   m-terms of every mode at every panel
//   mterm_modes_2           the uniform-stream m-terms (IFSBC <= 0), else 0
//   ifsbc3_modes            velocity-coefficient vector of each mode (IFSBC 3)
//   ifsbc3_vec3             the base velocity after scaling (IFSBC 3), and
//   kappa_vec_1..3          its three components again for a half body

#include <array>
#include <cstdint>
#include <string>

#include "geometry/panel_arrays.hpp"
#include "runtime/farray.hpp"
#include "solve/bvp/bvp_state.hpp"

namespace tavik::solve {

// Ux = SPEEDX - SPEEDR y, Uy = SPEEDY + SPEEDR x at the collocation point of
// each of the ntot panels.
void SPEED(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state, float SPEEDX, float SPEEDY,
           float SPEEDR, int32_t ntot);

struct BfspeedOptions {
  int32_t nmot = 6;   // modes: 6 rigid-body + flexible
  int32_t IFSBC = 0;  // free-surface condition option
  int32_t ntot = 0;   // panels, ghost rings included
  int32_t nsheet = 0;
  int32_t isym = 0;  // 1 = half body
  int32_t listing = 6;
  float SPEEDX = 0;                 // forward speed, non-dimensional
  float FMTERMS = 0;                // m-term ratio limit (>= 1 switches the test on)
  std::array<int32_t, 3> IKAPPA{};  // switches of the three curvature components
  int32_t jou4_unit = 14;           // velocity coefficients (IFSBC 3 or above 4)
  std::string jou4_name;            // its file name, for messages
  // Displacement and change of the unit normal of each flexible mode per
  // unit amplitude (3, nmot, ntot); read only when nmot > 6.
  const rt::FArray<float, 3>* mode_disp = nullptr;
  const rt::FArray<float, 3>* mode_dnormal = nullptr;
};

// Forms the base flow of the run, the Bernoulli term and the m-terms for the
// option IFSBC: <= 0 the uniform stream, 1, 2 and 4 the base flow with its
// curvature terms (4 adds the constant memory flow), 3 and above 4 the
// velocity-coefficient vectors of ".jou4". cmf: the constant memory-flow
// sums (IFSBC 4: added to the base flow, then cleared).
void BFSPEED(const geometry::PANEL_ARRAYS& pa, bvp::BvpState& bvp_state, OFFBODY_ARRAYS& cmf,
             const BfspeedOptions& o);

// The uniform-stream m-terms of one panel for the steady velocity (Ux, Uy)
// and unit normal n: (0, 0, 0, -nz Uy, nz Ux, nx Uy - ny Ux), then
// dn_j . (Ux, Uy, 0) for the flexible modes.
void uniform_stream_mterms(int32_t nmot, const float n[3], float Ux, float Uy,
                           const rt::FArray<float, 3>* mode_dnormal, int32_t panel, float* m);

}  // namespace tavik::solve
