#include "support/results/card_format.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/edit_fields.hpp"
#include "runtime/numeric_text.hpp"
#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/run_outputs.hpp"

namespace tavik::support {

int32_t card_width(int32_t WIDTH) {
  if (WIDTH <= 16) return 16;
  return WIDTH == 24 ? 24 : 0;
}

void put_value_field(std::string& line, float value, int32_t width) {
  rt::put_real_e(line, static_cast<double>(value), width, width == 24 ? 16 : 8, 0, 1);
}

void put_control_field(std::string& line, float value) {
  rt::put_real_f(line, static_cast<double>(value), 16, 2);
}

void put_short_control_field(std::string& line, float value) {
  line.append(8, ' ');
  rt::put_real_f(line, static_cast<double>(value), 8, 2);
}

void put_trace_field(std::string& line, float value) {
  rt::put_real_e(line, static_cast<double>(value), 16, 8);
}

std::string card_line(std::string_view name, std::span<const float> values, int32_t width) {
  std::string line = rt::fixed(name, 8);
  line.reserve(8 + values.size() * static_cast<size_t>(width));
  for (float v : values) put_value_field(line, v, width);
  return line;
}

FieldRead read_fields(std::string_view line, size_t from, int32_t width, int32_t count,
                      float* values) {
  const int decimals = width == 24 ? 16 : 8;
  for (int32_t k = 0; k < count; ++k) {
    const size_t at = from + static_cast<size_t>(k) * static_cast<size_t>(width);
    std::string_view field =
        at < line.size() ? line.substr(at, static_cast<size_t>(width)) : std::string_view();
    float v = 0.0f;
    if (!rt::parse_fortran_real(field, v, decimals)) return FieldRead::bad_text;
    if (!std::isfinite(v)) return FieldRead::overflow;
    values[k] = v;
  }
  return FieldRead::ok;
}

namespace {
// The name field of a card record: blank-padded or cut to 8 bytes.
void name_field(std::string_view name, char (&field)[8]) {
  if (name.size() >= 8) {
    std::memcpy(field, name.data(), 8);
    return;
  }
  std::memset(field, ' ', 8);
  if (!name.empty()) std::memcpy(field, name.data(), name.size());
}
}  // namespace

void put_card_record(std::string_view name, std::span<const float, 4> values,
                     std::vector<std::byte>& bytes) {
  bytes.resize(24);
  char n[8];
  name_field(name, n);
  std::memcpy(bytes.data(), n, 8);
  std::memcpy(bytes.data() + 8, values.data(), 16);
}

rt::IoStatus write_card_record(int32_t unit, std::string_view name,
                               std::span<const float, 4> values, rt::StagedRecords* staged) {
  char n[8];
  name_field(name, n);
  const std::span<const std::byte> pieces[] = {std::as_bytes(std::span<const char>(n)),
                                               std::as_bytes(values)};
  const std::span<const std::span<const std::byte>> record(pieces);
  return staged != nullptr ? rt::write_staged_record(unit, *staged, record)
                           : rt::write_binary_record(unit, record);
}

rt::IoStatus write_value_record(int32_t unit, std::span<const float> values,
                                rt::StagedRecords* staged) {
  if (staged == nullptr) return rt::write_binary_record(unit, std::as_bytes(values));
  const std::span<const std::byte> pieces[] = {std::as_bytes(values)};
  return rt::write_staged_record(unit, *staged,
                                 std::span<const std::span<const std::byte>>(pieces));
}

std::vector<std::byte> card_record(std::string_view name, std::span<const float, 4> values) {
  std::vector<std::byte> bytes;
  put_card_record(name, values, bytes);
  return bytes;
}

std::vector<std::byte> value_record(std::span<const float> values) {
  std::vector<std::byte> bytes(values.size() * 4);
  if (!values.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

std::vector<std::string> card_lines(std::string_view name, const std::vector<double>& values,
                                    int scale) {
  std::vector<std::string> lines;
  std::string line = rt::fixed(name, 8);
  for (size_t k = 0; k < values.size(); ++k) {
    rt::put_real_e(line, values[k], 16, 8, 0, scale);
    if ((k + 1) % 4 == 0 || k + 1 == values.size()) {
      lines.push_back(line);
      line = std::string(8, ' ');
    }
  }
  if (values.empty()) lines.push_back(line);
  return lines;
}

CardFile::CardFile(int32_t unit, const std::string& name, int scale)
    : unit_(unit), scale_(scale), st_(open_output(unit, name)) {}

void CardFile::card(std::string_view card_name, const std::vector<double>& values) {
  for (const auto& l : card_lines(card_name, values, scale_))
    if (st_.ok()) st_ = rt::write_text_record(unit_, l);
}

bool CardFile::close() {
  st_ = finish_output(unit_, st_);
  return st_.ok();
}

}  // namespace tavik::support
