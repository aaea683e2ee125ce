#include "solve/body/mass_data.hpp"

#include <cmath>
#include <vector>

#include "input/input_conversion.hpp"
#include "support/transforms/transforms.hpp"

namespace tavik::solve {

namespace {

// The power of L of entry (i, j) of a 6 x 6 body matrix: 3 for two
// translations, 5 for two rotations, 4 for the mixed blocks.
int length_power(int i, int j) {
  const bool ti = i <= 3, tj = j <= 3;
  return ti && tj ? 3 : (!ti && !tj ? 5 : 4);
}

void scale_mass_block(float* m, int64_t ld, float L) {
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i)
      m[(i - 1) + ld * (j - 1)] /= std::pow(L, static_cast<float>(length_power(i, j)));
}

float signed_root(float g) {
  return g > 0.0f ? std::sqrt(g) : -std::sqrt(-g);
}

}  // namespace

MassFileResult mass_data_from_mass_file(const input::TavikInp& inp, const LoadingFrame& f,
                                        bool scale_by_length, rt::FArray<float, 2>& mass_matrix) {
  input::LoadCutData& lc = input::load_cut_data;
  // 1: the cut points and shear-centre heights of the three groups.
  const int32_t n[3] = {inp.NLOAD1, inp.NLOAD2, inp.NLOAD3};
  const rt::FArray<float, 2>* points[3] = {&inp.XLOAD1, &inp.XLOAD2, &inp.XLOAD3};
  const rt::FArray<float, 1>* heights[3] = {&inp.ZSHEAR1, &inp.ZSHEAR2, &inp.ZSHEAR3};
  const int32_t ncut = std::max(n[0], 0) + std::max(n[1], 0) + std::max(n[2], 0);
  rt::FArray<float, 2> cut_points(3, std::max(ncut, 1));
  std::vector<float> cut_heights(static_cast<size_t>(std::max(ncut, 1)), 0.0f);
  int32_t c = 0;
  for (int g = 0; g < 3; ++g)
    for (int32_t m = 1; m <= n[g]; ++m) {
      ++c;
      for (int k = 1; k <= 3; ++k) cut_points(k, c) = (*points[g])(k, m);
      cut_heights[static_cast<size_t>(c - 1)] = (*heights[g])(m);
    }
  // 2, 3: solver units.
  if (scale_by_length) {
    const float L = inp.ALENGTH;
    scale_mass_block(lc.body_mass_matrix.data(), 6, L);
    if (ncut >= 1 && lc.cut_section_mass.size() > 0) {
      const int64_t nm = lc.cut_section_mass.extent(1);
      for (int32_t k = 1; k <= ncut && k <= lc.cut_section_mass.extent(3); ++k)
        scale_mass_block(&lc.cut_section_mass(1, 1, k), nm, L);
    }
  }
  // 4: the origin of the frame, turned back first when the frame rotates first.
  float x0 = f.dx, y0 = f.dy, z0 = f.dz;
  if (f.rotate_first) support::to_global_coords(x0, y0, z0, 0, 0, 0, f.heel, f.trim, f.rotz, true);
  input::inp2int(x0, y0, z0, f.heel, f.trim, f.rotz, ncut, cut_points,
                 std::span<const float>(cut_heights.data(), static_cast<size_t>(ncut)));
  // 5 - 8.
  const rt::FArray<float, 2>& M = lc.body_mass_matrix;
  for (int j = 1; j <= 6; ++j)
    for (int i = 1; i <= 6; ++i) mass_matrix(i, j) = M(i, j);
  MassFileResult r;
  const float m = M(1, 1);
  r.body_mass = m;
  if (m == 0.0f) return r;  // no mass: no centre of gravity and no radii to read back
  r.XCG = M(2, 6) / m;
  r.YCG = M(3, 4) / m;
  r.ZCG = M(1, 5) / m;
  const float g[6] = {M(4, 4) / m - r.YCG * r.YCG - r.ZCG * r.ZCG,
                      M(5, 5) / m - r.XCG * r.XCG - r.ZCG * r.ZCG,
                      M(6, 6) / m - r.XCG * r.XCG - r.YCG * r.YCG,
                      r.ZCG * r.XCG + M(4, 6) / m,
                      r.YCG * r.ZCG + M(5, 6) / m,
                      r.YCG * r.XCG + M(4, 5) / m};
  for (int k = 0; k < 6; ++k) r.gyration_radii[static_cast<size_t>(k)] = signed_root(g[k]);
  return r;
}

}  // namespace tavik::solve
