#pragma once
// The tanks of the structural model: the circumscribing boxes of the tank
// search (TNKELM, TNKBOX), the tank motion table TANKACC that the tank data
// step fills for the load-file writers (TNKMAP, TANKDATA), and the rigid-body
// point accelerations (PACCFD, PACCTD). The tank list itself (NTANK, TANKLC,
// LEMPTY_TANK) is tank_state of panel_search.hpp; the element marks
// (LPAN_TANK, ISIDE_TANK, LPAN_ITANK) are members of mapping_arrays.

#include <array>
#include <cstdint>

#include "runtime/farray.hpp"
#include "stru/stru_state.hpp"

namespace tavik::stru {

inline constexpr int32_t tank_corners = 8;

// The circumscribing box of every tank, model axes. Corners numbered in the
// body's axes: 1 (xmin, ymin, zmin), 2 (xmax, ymin, zmin), 3 (xmax, ymax,
// zmin), 4 (xmin, ymax, zmin), 5 .. 8 the same over zmax (the roof).
struct TankBoxes {
  rt::FArray<float, 3> CUBCOR = rt::FArray<float, 3>(max_tanks, tank_corners, 3);  // (j, m, k)
  rt::FArray<float, 2> CUBCEN = rt::FArray<float, 2>(3, max_tanks);                // (k, j)
  rt::FArray<float, 2> CUBROF = rt::FArray<float, 2>(max_tanks, 3);                // (j, k)
};
// One set serves the run: a run is either frequency or time domain and uses
// one entry form of the tank data step.
inline TankBoxes tank_boxes;

// The tank motion table, kept to the end of the run. Flat, one-based.
//  time domain (600 x NSNAP reals), read as (3, NSNAP, 2, 100):
//    part 1 apparent acceleration A / GRAV_ACC of tank j at snapshot s, with
//    A = a - gravity (static gravity included); part 2 its zero-pressure point.
//  frequency domain (900 x NHEAD x NFREQ reals), read as
//    (3, NHEAD, NFREQ, 3, 100): part 1 imaginary and part 2 real part of the
//    complex apparent acceleration / GRAV_ACC, part 3 the zero-pressure
//    point; heading index fastest.
// A writer takes the pressure at x of tank j as proportional to
// -(A / GRAV_ACC) . (x - zero-pressure point), times the tank's density.
struct TankTable {
  rt::FArray<float, 1> TANKACC;
  int32_t NSNAP = 0;             // time-domain extents it was allocated for
  int32_t NHEAD = 0, NFREQ = 0;  // frequency-domain extents
};
inline TankTable tank_table;

// Flat one-based positions in TANKACC of component k (1..3) of tank j.
inline int64_t tankacc_td(int32_t k, int32_t s, int32_t part, int32_t j, int32_t nsnap) {
  return 6LL * nsnap * (j - 1) + 3LL * nsnap * (part - 1) + 3LL * (s - 1) + k;
}
inline int64_t tankacc_fd(int32_t k, int32_t h, int32_t f, int32_t part, int32_t j, int32_t nhead,
                          int32_t nfreq) {
  return 9LL * nhead * nfreq * (j - 1) + 3LL * nhead * nfreq * (part - 1) + 3LL * nhead * (f - 1) +
         3LL * (h - 1) + k;
}

// Acceleration of a point moving with the body, harmonic motion: AMP holds
// two motion vectors (three translations, three rotations each), OUT(1..3)
// the first part's acceleration, OUT(4..6) the second's:
// -OMEGA^2 (xi + theta x r) + theta x Gamma, r = P - BODY_REF_POINT,
// Gamma = -G BODY_ZAXIS.
void PACCFD(int32_t IDUM, const float P[3], const float AMP[12], float OMEGA, float G,
            float OUT[6]);
// Instantaneous acceleration of the point R (relative to BODY_REF_POINT):
// a + alpha x R, plus omega x (v + omega x R) unless LIN.
void PACCTD(bool LIN, const float R[3], const float VEL[6], const float ACC[6], float OUT[3]);

// The tank search: the tank load cases of the model (BEUSLO load type 3 on
// load case 2 or more) into tank_state, the boxes, and (TNKELM) the element
// marks. IERR 0, -1 no tank load case, another negative value a failure.
void TNKELM(int32_t NTYPE, int32_t NC, TankBoxes& boxes, int32_t D, int32_t unit, int32_t& IERR);
void TNKBOX(int32_t NTYPE, int32_t NC, TankBoxes& boxes, int32_t D, int32_t& IERR);

// The tank data step: reference points, apparent accelerations into
// TANKACC and the tank table on the listing. IERR 0; -1 TANKACC not
// allocated; -11 the tank search failed.
void TNKMAP(int32_t NTYPE, int32_t IDUM, float FROUDE, int32_t& IERR);
void TANKDATA(int32_t NTYPE, int32_t IDUM, float FROUDE, int32_t& IERR);
// The removal pass of TNKMAP alone.
void TNKEXC(int32_t NTYPE, int32_t IDUM, int32_t& IERR);

}  // namespace tavik::stru
