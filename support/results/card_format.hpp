#pragma once
// The card layout of interface files: value fields of 16 or 24 columns
// (1PE16.8, 1PE24.16), control fields (F16.2), card lines of a name and up
// to four fields, and their reading back. Unformatted cards are records of
// an 8-character name and four 4-byte reals. The panel models of the mesh
// program and the control surface of the set-up program are written as
// card-image files through one CardFile each.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/io_status.hpp"
#include "runtime/units.hpp"

namespace tavik::support {

// The card width of a slot's WIDTH word: 16 for values up to 16, 24 for 24,
// 0 for any other (no ordinary card is written or read).
int32_t card_width(int32_t WIDTH);

// Appends one value field of the width (16 or 24 columns).
void put_value_field(std::string& line, float value, int32_t width);
// Appends one 16-column control field with two decimals ("            1.00").
void put_control_field(std::string& line, float value);
// Appends the twin's control field: eight blanks and an F8.2 field.
void put_short_control_field(std::string& line, float value);

// Appends one E16.8 field of a trace line.
void put_trace_field(std::string& line, float value);

// A card line: the 8-character name field (blank for a continuation line)
// and the values in value fields of the width.
std::string card_line(std::string_view name, std::span<const float> values, int32_t width);

// The outcome of reading fields of a line.
enum class FieldRead { ok, bad_text, overflow };
// Reads count (0..4) value fields of the width from column `from` (0-based)
// of line into values; missing or blank fields read as zero. A value whose
// text overflows single precision, or is not finite, gives overflow.
FieldRead read_fields(std::string_view line, size_t from, int32_t width, int32_t count,
                      float* values);

// An unformatted card record: the name (8 bytes) and four reals.
std::vector<std::byte> card_record(std::string_view name, std::span<const float, 4> values);
// The same into a buffer the caller keeps (no allocation once it has grown).
void put_card_record(std::string_view name, std::span<const float, 4> values,
                     std::vector<std::byte>& bytes);
// The bytes of count reals.
std::vector<std::byte> value_record(std::span<const float> values);
// The same records written to an unformatted sequential unit (through the
// writer's block when staged is given).
[[nodiscard]] rt::IoStatus write_card_record(int32_t unit, std::string_view name,
                                             std::span<const float, 4> values,
                                             rt::StagedRecords* staged = nullptr);
[[nodiscard]] rt::IoStatus write_value_record(int32_t unit, std::span<const float> values,
                                              rt::StagedRecords* staged = nullptr);

// One card's lines as a card-image file holds them: the name in 8 columns,
// then its values four to a line in Ew.d fields (w = 16, d = 8) with the
// given scale factor (1 gives 1PE16.8, 0 plain E16.8), continuation lines
// indented by 8 blanks. The values are written in double precision.
std::vector<std::string> card_lines(std::string_view name, const std::vector<double>& values,
                                    int scale = 1);

// A card-image file being written on a unit through the run's output
// mechanism; the first failed write sticks and later cards are not written.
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

}  // namespace tavik::support
