#pragma once
// Principal hydrostatic particulars of the wetted hull from its panels, and
// the rigid-body mass matrix from mass, centre of gravity and radii of
// gyration. Non-dimensional values (lengths over ALENGTH), single precision.

#include <cstdint>

#include "geometry/panel_arrays.hpp"

namespace tavik::geometry {

// Results of STATIC, non-dimensional.
struct StaticParticulars {
  float length = 0;  // overall length: x extent of the wetted hull panels
  float draft = 0;   // vertical extent
  float beam = 0;    // transverse extent (of the whole body for a half model)
  float V = 0;       // displaced volume
  float S = 0;       // wetted surface area
  float LCB = 0;     // centre of buoyancy x
  float TCB = 0;     // centre of buoyancy y
  float VCB = 0;     // centre of buoyancy z
};

// An optional second panel set (the dry-geometry panels of the solver):
// positions list(start + 1 .. start + count), used when enable >= 1.
struct StaticSecondSet {
  int32_t enable = 0;
  const rt::FArray<int32_t, 1>* list = nullptr;
  int32_t start = 0;
  int32_t count = 0;
};

// Sums the real panels of the sheets with MP != 0 and KP != 3 (and the second
// set's panels below z = 0) by surface integrals with the waterplane at
// z = 0; isym = 1 mirrors a half model in y = 0.
//   [in] isym, nsheet, pa (NP, MP, KP, indom, panel_corners, xct, panel_moments,
//   mode_normal), second  -> the particulars
StaticParticulars STATIC(int32_t isym, int32_t nsheet, const PANEL_ARRAYS& pa,
                         const StaticSecondSet& second = {});

// Rigid-body mass matrix M (n x n, n >= 6), only its leading 6 x 6 block
// non-zero. r: radii of gyration roll, pitch, yaw, then the roll-yaw,
// pitch-yaw and roll-pitch product radii (a product term takes the sign of
// its radius).
//   [in] n, mass, xg, yg, zg, r  [out] M
void MASSMT(int32_t n, float mass, float xg, float yg, float zg, const float r[6],
            rt::FArray<float, 2>& M);

// Stops the run on unit when a finite sea depth (SEA_DEPTH > 0) does not
// exceed the hull's draft, so that the sea bed would cut the hull, or lies
// beyond max_hull_coordinate (in metres). Depth and draft are given in one
// length unit; L turns them into the input's metres for the message.
void check_sea_depth(int32_t unit, float SEA_DEPTH, float draft, float L);

}  // namespace tavik::geometry
