/*
 * Breaks a named list of values into fixed-width card lines and writes them on the unit the
 * constructor opens, until close() finishes the unit and reports success.
 */
#include "geometry/card_file.hpp"

#include "runtime/edit_fields.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::geometry {

std::vector<std::string> card_lines(std::string_view name, const std::vector<double>& values,
                                    int scale) {
  std::vector<std::string> lines;
  std::string line = rt::fixed(name, 8);
  for (size_t k = 0; k < values.size(); ++k) {
    rt::put_real_e(line, values[k], 16, 8, 0, scale);
    // Five values give the name line with four of them and a blank-indented line with the fifth.
    if ((k + 1) % 4 == 0 || k + 1 == values.size()) {
      lines.push_back(line);
      line = std::string(8, ' ');
    }
  }
  // The loop pushes nothing without values, so the name goes out alone here.
  if (values.empty()) lines.push_back(line);
  return lines;
}

CardFile::CardFile(int32_t unit, const std::string& name, int scale)
    : unit_(unit), scale_(scale), st_(support::open_output(unit, name)) {}

void CardFile::card(std::string_view card_name, const std::vector<double>& values) {
  for (const auto& l : card_lines(card_name, values, scale_))
    if (st_.ok()) st_ = rt::write_text_record(unit_, l);
}

bool CardFile::close() {
  st_ = support::finish_output(unit_, st_);
  return st_.ok();
}

}  // namespace tavik::geometry
