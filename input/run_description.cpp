#include "input/run_description.hpp"

#include <algorithm>
#include <utility>

#include "support/results/run_files.hpp"

namespace tavik::input {

int32_t read_run_particulars(const std::vector<std::string>& lines, int32_t nsheets,
                             bool blank_is_zero, RunParticulars& p) {
  namespace line = support::ship_parameter_line;
  const std::pair<int32_t, float*> fields[] = {{line::total_length, &p.total_length},
                                               {line::beam, &p.beam},
                                               {line::displacement, &p.displacement},
                                               {line::wetted_area, &p.wetted_area},
                                               {line::LCB, &p.LCB[0]},
                                               {line::LCB + 1, &p.LCB[1]},
                                               {line::LCB + 2, &p.LCB[2]},
                                               {line::waterplane_area, &p.waterplane_area},
                                               {line::mass, &p.mass},
                                               {line::LCG, &p.LCG[0]},
                                               {line::LCG + 1, &p.LCG[1]},
                                               {line::LCG + 2, &p.LCG[2]}};
  int32_t refused = 0;
  for (const auto& [offset, value] : fields) {
    float v = 0.0f;
    const support::ShipParameterField kind =
        support::ship_parameter_value(lines, nsheets + offset, v);
    const bool taken = kind == support::ShipParameterField::number ||
                       (blank_is_zero && kind == support::ShipParameterField::blank);
    if (taken)
      *value = v;
    else if (refused == 0)
      refused = nsheets + offset;
  }
  return refused;
}

void point_force_points(const TavikInp& inp, rt::FArray<float, 2>& points) {
  const int32_t nrud = std::max(inp.IRUD, 0);
  points.allocate(3, nrud + 2);
  for (int32_t k = 1; k <= nrud; ++k) {
    points(1, k) = inp.RUD_XR(k);
    points(2, k) = inp.RUD_YR(k);
    points(3, k) = inp.RUD_ZR(k);
  }
}

void place_side_points(float beam, rt::FArray<float, 2>& points) {
  const auto n = static_cast<int32_t>(points.extent(2));
  if (n < 2) return;
  points(2, n - 1) = beam / 2.0f;
  points(2, n) = -beam / 2.0f;
}

}  // namespace tavik::input
