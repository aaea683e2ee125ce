#pragma once
// Panel models in the card-image interface format: the sheets of one type of
// a sheet file as nodes and four-node shell elements (T<n>.FEM, nodes back in
// the hull's own coordinates), and the two superelement hierarchy files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/hull_mesh.hpp"

namespace tavik::mesh {

// Sheet types of the header's third integer.
inline constexpr int32_t hull_sheet_type = 2;
inline constexpr int32_t free_surface_sheet_type = 3;

// "T" + n (I4) + ".FEM" in the directory of the sheet file (the name up to
// its last "/" or "\").
std::string panel_model_file_name(std::string_view sheet_file_name, int32_t n);

// Writes T<n>.FEM from the sheets of sheet_type in the sheet file.
//   [in] place: the loading condition the nodes are brought back from
//   [out] status: -3 when storage or a file fails, unchanged otherwise
void write_panel_fem(int32_t sheet_unit, const std::string& sheet_file_name, int32_t model_unit,
                     int32_t sheet_type, int32_t n, const Placement& place, int32_t& status);

// T7310.FEM (over 7301, 7302, 7303, with mirrored copies when ISYM >= 1) and
// T7320.FEM (over 7301, 7302), next to the sheet file. false when a file
// cannot be written.
bool write_hierarchy_t7310(const std::string& sheet_file_name, int32_t model_unit, int32_t n,
                           int32_t ISYM);
bool write_hierarchy_t7320(const std::string& sheet_file_name, int32_t model_unit, int32_t n);

}  // namespace tavik::mesh
