#pragma once
// Formatted input and output by Fortran edit descriptors, with the layouts of
// GNU Fortran's runtime: I, I.m, F, E, E.e, ES, EN, G, D, kP, A, Aw, L, X,
// T/TL/TR, /, :, repeat counts, nested groups, format reversion and asterisks
// for a field too narrow for its value.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/io_item.hpp"
#include "runtime/io_status.hpp"

namespace tavik::rt {

// A parsed format such as "(1PE16.8,2X,A)".
class Format {
 public:
  Format();
  ~Format();
  Format(const Format&);
  Format& operator=(const Format&);
  Format(Format&&) noexcept;
  Format& operator=(Format&&) noexcept;

  // Parses the text (with its outer parentheses); a malformed format
  // gives IOERR_FORMAT with the position in the message.
  static IoStatus parse(std::string_view fmt_text, Format& out);

  struct Program;  // the parsed descriptor list
  const Program& program() const { return *program_; }

 private:
  std::unique_ptr<Program> program_;
};

// ---- statements on items ----------------------------------------------------
// Each takes a format text (parsed once and cached) or a parsed Format.

// WRITE(unit, fmt): the records the format produces go to the unit.
IoStatus write_formatted(int32_t unit, std::string_view fmt, std::span<const OutItem> items);
IoStatus write_formatted(int32_t unit, const Format& fmt, std::span<const OutItem> items);

// Internal WRITE: the records the list produces, without terminators.
IoStatus format_records(std::string_view fmt, std::span<const OutItem> items,
                        std::vector<std::string>& records);

// READ(unit, fmt): as many records as the format consumes.
IoStatus read_formatted(int32_t unit, std::string_view fmt, std::span<const InItem> items);
IoStatus read_formatted(int32_t unit, const Format& fmt, std::span<const InItem> items);

// Internal READ from the records of a text (a scalar character variable is one record).
IoStatus read_formatted_records(std::span<const std::string> records, std::string_view fmt,
                                std::span<const InItem> items);

// ---- variadic conveniences ----------------------------------------------------
template <class... A>
IoStatus write_fmt(int32_t unit, std::string_view fmt, const A&... args) {
  const OutItemArray<sizeof...(A)> list(args...);
  return write_formatted(unit, fmt, list.items());
}

// One internal record; further records of the format are joined with '\n'.
template <class... A>
std::string format(std::string_view fmt, const A&... args) {
  const OutItemArray<sizeof...(A)> list(args...);
  std::vector<std::string> records;
  format_records(fmt, list.items(), records);
  std::string out;
  for (size_t i = 0; i < records.size(); ++i) {
    if (i > 0) out += '\n';
    out += records[i];
  }
  return out;
}

template <class... A>
IoStatus read_fmt(int32_t unit, std::string_view fmt, A&&... args) {
  const auto items = make_in_array(std::forward<A>(args)...);
  return read_formatted(unit, fmt, std::span<const InItem>(items));
}

template <class... A>
IoStatus read_fmt_from(std::string_view record, std::string_view fmt, A&&... args) {
  const auto items = make_in_array(std::forward<A>(args)...);
  const std::string rec(record);
  return read_formatted_records(std::span<const std::string>(&rec, 1), fmt, items);
}

}  // namespace tavik::rt
