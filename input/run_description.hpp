#pragma once
// What the programs after the solver read of a solver run besides its
// namelist input: the principal particulars and mass data of its
// ship-parameter file, and the points of its point-force series (the
// rudders, then the two sides of the hull at half the beam).

#include <cstdint>
#include <string>
#include <vector>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"

namespace tavik::input {

// The principal particulars and mass data as the solver writes them into
// its ship-parameter file (columns 47-58 of the lines after the sheets').
struct RunParticulars {
  float total_length = 0.0f;     // [m]
  float beam = 0.0f;             // maximum waterline beam B [m]
  float displacement = 0.0f;     // displaced volume [m^3]
  float wetted_area = 0.0f;      // [m^2]
  float LCB[3] = {};             // centre of buoyancy, x y z [m]
  float waterplane_area = 0.0f;  // [m^2]
  float mass = 0.0f;             // [kg]
  float LCG[3] = {};             // centre of gravity, x y z [m]
};

// Reads the particulars from the ship-parameter table `lines` of a run of
// nsheets sheets, field by field in the file's order. A field must hold a
// finite number; a blank one (or a line the table does not have) is taken as
// 0 when blank_is_zero, else refused. Every field that can be read is set.
//   [out] p
//   returns 0, or the table line (1-based) of the first field refused
int32_t read_run_particulars(const std::vector<std::string>& lines, int32_t nsheets,
                             bool blank_is_zero, RunParticulars& p);

// The points of the run's point-force series, (3, IRUD + 2): the rudders at
// (RUD_XR, RUD_YR, RUD_ZR), then the two side points, at the origin until
// place_side_points puts them at half the beam.
//   [in] inp  [out] points
void point_force_points(const TavikInp& inp, rt::FArray<float, 2>& points);

// The two last points of the table at (0, +B/2, 0) and (0, -B/2, 0).
//   [in] beam B [m]  [in,out] points
void place_side_points(float beam, rt::FArray<float, 2>& points);

}  // namespace tavik::input
