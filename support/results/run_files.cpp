/*
 * Decodes the sheet-file header and the ship-parameter table from units the caller has already
 * opened, keeping no state between calls. Header reading goes record by record and hands back the
 * first failed status, so a failed header may be partly filled. A status of ok says only that the
 * items were read, which is why the numbers have a separate finite check. Table lines are first
 * copied into memory, and values are then picked from that copy without touching the unit.
 */
#include "support/results/run_files.hpp"

#include <cmath>

#include "runtime/list_directed.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"

namespace tavik::support {

rt::IoStatus read_sheet_file_header(int32_t unit, SheetFileHeader& h) {
  std::string line;
  if (rt::IoStatus st = rt::read_text_record(unit, line); !st.ok()) return st;
  const std::string head = rt::fixed(line, 11);
  if (head.substr(0, 7) == "Version" && head.substr(8, 3) == "2.0") {
    if (rt::IoStatus st = rt::read_text_record(unit, line); !st.ok()) return st;
    h.title = rt::fixed(line, 80);
    std::string code(1, ' ');
    if (rt::IoStatus st = rt::read_list(unit, h.symmetry, code); !st.ok()) return st;
    h.symmetry_code = rt::fixed(code, 1);
    if (rt::IoStatus st = rt::read_list(unit, h.nsheets); !st.ok()) return st;
    LoadingCondition& p = h.placement;
    if (rt::IoStatus st = rt::read_list(unit, p.dx, p.dy, p.dz, p.heel, p.trim, p.rotz); !st.ok())
      return st;
    return rt::read_list(unit, p.rotate_first);
  }
  h.title = rt::fixed(head, 80);
  if (rt::IoStatus st = rt::read_list(unit, h.symmetry); !st.ok()) return st;
  if (rt::IoStatus st = rt::read_text_record(unit, line); !st.ok()) return st;
  LoadingCondition& p = h.placement;
  p.dy = p.heel = p.rotz = 0.0f;
  p.rotate_first = false;
  // The appended 0.0 stands in for a missing fourth item: "3 -1.5 0.2" gives dx = 0, while in "3
  // -1.5 0.2 4.0" the list is satisfied before it is reached.
  return rt::read_list_from(rt::fixed(line, 76) + " 0.0", h.nsheets, p.dz, p.trim, p.dx);
}

bool holds_placement(const SheetFileHeader& h) {
  const LoadingCondition& p = h.placement;
  return h.nsheets >= 0 && std::isfinite(p.dx) && std::isfinite(p.dy) && std::isfinite(p.dz) &&
         std::isfinite(p.heel) && std::isfinite(p.trim) && std::isfinite(p.rotz);
}

rt::IoStatus read_ship_parameter_lines(int32_t unit, int32_t count, std::vector<std::string>& lines,
                                       int32_t* lines_read) {
  std::string record;
  if (lines_read) *lines_read = 0;
  for (int32_t k = 0; k < count && static_cast<size_t>(k) < lines.size(); ++k) {
    const rt::IoStatus st = rt::read_text_record(unit, record);
    if (st.end_of_file()) break;
    if (!st.ok()) return st;
    lines[static_cast<size_t>(k)] = rt::fixed(record, ship_parameter_line_length);
    if (lines_read) *lines_read = k + 1;
  }
  return {};
}

ShipParameterField ship_parameter_value(const std::vector<std::string>& lines, int32_t line,
                                        float& value) {
  if (line < 1 || line > static_cast<int32_t>(lines.size())) return ShipParameterField::blank;
  // Padding to 58 columns keeps substr in range for a short line; offset 46 is column 47.
  const std::string field = rt::fixed(lines[static_cast<size_t>(line - 1)], 58).substr(46, 12);
  if (rt::trim(field).empty()) return ShipParameterField::blank;
  float v = 0.0f;
  // Parsing into a local leaves the caller's value untouched when the field is refused.
  if (!rt::read_list_from(field, v).ok() || !std::isfinite(v))
    return ShipParameterField::not_a_number;
  value = v;
  return ShipParameterField::number;
}

}  // namespace tavik::support
