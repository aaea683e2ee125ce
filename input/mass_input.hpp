#pragma once
// The mass file: namelist group MASS_INP with the body's mass matrix, the
// section mass matrices of the load cuts and the cut definitions, which
// override those of the run input.

#include <cstdint>
#include <string>

#include "input/input_conversion.hpp"
#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "runtime/namelist.hpp"
#include "runtime/text.hpp"

namespace tavik::input {

// Unit on which the mass file is read.
inline constexpr int32_t mass_file_unit = 10;

// Open bound of the default boxes the mass input gives its cuts.
inline constexpr float mass_box_bound = 1e30f;

// Room of the section matrices: one 6 x 6 matrix for each of 3 x 99 cuts.
inline constexpr int32_t section_matrix_capacity = 10692;

// The members of MASS_INP that are the reader's own; they keep their values
// from one call to the next.
struct MassInp {
  int32_t NFLEX = 0;                          // flexible modes beyond the six rigid-body modes
  std::string FILEFLEX = rt::fixed("0", 80);  // accepted, no effect; "0" at every call
  float RGYR_X = 0.0f;                        // accepted, no effect
  float RGYR_Y = 0.0f;                        // accepted, no effect
  float RGYR_Z = 0.0f;                        // accepted, no effect
  float MOM_XZ = 0.0f;                        // accepted, no effect
  float MOM_YZ = 0.0f;                        // accepted, no effect
  float MOM_XY = 0.0f;                        // accepted, no effect
  // Body mass matrix row by row: element (i - 1) * 6 + j is row i, column j [kg, kg m, kg m^2]
  rt::FArray<float, 1> MASSMAT{36};
  // Section mass matrices cut after cut, each row by row:
  // element (c - 1) * 36 + (i - 1) * 6 + j is row i, column j of cut c
  rt::FArray<float, 1> SECMAT{section_matrix_capacity};
};
inline MassInp mass_inp;

// The group MASS_INP bound to the run members in run (its first nine ILOUT
// switches through ilout9) and to the reader's own members in mass_inp.
rt::Namelist mass_inp_namelist(TavikInp& run, rt::FArray<int32_t, 1>& ilout9);

// Reads the mass file named by run.FILE_MASS on unit 10.
//   [in,out] run              NLOAD1..3, ILOUT(1:9), XLOAD1..3, BOXLOAD1..3, MASS, XCG, YCG,
//                             ZCG are replaced by what the file gives; DENSITY and FILE_MASS in
//   [out]    mass_properties  elements 1 to 6 become 0
// Fills load_cut_data.body_mass_matrix and allocates and fills
// load_cut_data.cut_section_mass (6 x 6 x ncut), both divided by the density;
// every cut's box is first set to its default, then the file's box values
// replace the defaults. Returns the status of the second read (0 = read).
// A file that cannot be opened or read, a count above 99 or flexible modes
// stop the run after their lines on the listing.
int32_t read_mass_inp(TavikInp& run, rt::FArray<float, 1>& mass_properties);

}  // namespace tavik::input
