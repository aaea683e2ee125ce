#pragma once
// Card-image interface files as the programs write them: every card an
// 8-character name and its values four to a line (E16.8, with a scale
// factor where the file's layout asks for one), continuation lines indented
// by 8 blanks. The panel models of the mesh program and the control surface
// of the set-up program are written through one CardFile each.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/io_status.hpp"

namespace tavik::geometry {

// One card's lines: the name in 8 columns, then Ew.d fields (w = 16, d = 8)
// with the given scale factor (1 gives 1PE16.8, 0 plain E16.8).
std::vector<std::string> card_lines(std::string_view name, const std::vector<double>& values,
                                    int scale = 1);

// A card file being written on a unit through the run's output mechanism;
// the first failed write sticks and later cards are not written.
class CardFile {
 public:
  CardFile(int32_t unit, const std::string& name, int scale = 1);
  void card(std::string_view card_name, const std::vector<double>& values);
  // The end of the file: closed whole (checked) or dropped after a failure.
  [[nodiscard]] bool close();
  const rt::IoStatus& status() const { return st_; }
  int32_t unit() const { return unit_; }

 private:
  int32_t unit_;
  int scale_;
  rt::IoStatus st_;
};

}  // namespace tavik::geometry
