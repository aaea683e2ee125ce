#pragma once
// The panel file (.geo): a sheet file as one list of nodes and one list of
// quadrilateral panels by their corner nodes, with the panel range of every
// sheet. A half mesh (symmetry flag 1) is written whole: every sheet is
// followed, after the last one, by its mirror image in y = 0.

#include <cstdint>
#include <string>

namespace tavik::mesh {

// Reads the sheet file on sheet_unit and writes the panel file on panel_unit.
//   [out] status: 0; -3 when storage cannot be obtained or a file cannot be
//   read or written (the failure is recorded for the main routine's report)
void write_geo_file(int32_t sheet_unit, const std::string& sheet_file_name, int32_t panel_unit,
                    const std::string& panel_file_name, int32_t& status);

}  // namespace tavik::mesh
