#pragma once
// The rigid-body mass data of the run from the mass file: the file's 6 x 6
// mass matrix (already divided by the density) and the section mass
// matrices of the load cuts, brought into solver units and the
// computational frame; the centre of gravity and the radii of gyration are
// then read back from the matrix (parallel-axis theorem).

#include <array>
#include <cstdint>

#include "input/tavik_inp.hpp"
#include "runtime/farray.hpp"
#include "solve/body/frame_transforms.hpp"

namespace tavik::solve {

struct MassFileResult {
  float body_mass = 0;                    // M(1,1), non-dimensional
  float XCG = 0, YCG = 0, ZCG = 0;        // centre of gravity, computational frame
  std::array<float, 6> gyration_radii{};  // signed radii xx, yy, zz, xz, yz, xy
};

// [in] inp: NLOAD1-3, XLOAD1-3, ZSHEAR1-3 (already scaled and moved),
//      ALENGTH; frame; scale_by_length: false for a body with flexible
//      modes, whose mass-file matrices keep their values
// [in,out] input::load_cut_data (scaled, moved by inp2int)
// [out] mass_matrix: its leading 6 x 6 block
MassFileResult mass_data_from_mass_file(const input::TavikInp& inp, const LoadingFrame& frame,
                                        bool scale_by_length, rt::FArray<float, 2>& mass_matrix);

}  // namespace tavik::solve
