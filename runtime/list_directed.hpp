#pragma once
// List-directed input and output (READ(u,*) and WRITE(u,*)) with GNU
// Fortran's layouts: every output record starts with one blank; numbers take
// the widths the README of runtime/ documents per type; adjacent texts are
// not separated. Input values are separated by blanks, commas or line ends,
// may span records, and accept r*c repeats, null values, quoted texts,
// logicals T/F/.TRUE./.FALSE. and a '/' that ends the list; the rest of the
// last record read is skipped, so every read starts on a new record.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/io_item.hpp"
#include "runtime/io_status.hpp"

namespace tavik::rt {

IoStatus write_list_directed(int32_t unit, std::span<const OutItem> items);
// The record(s) list-directed output of the items makes, without terminators.
void list_directed_records(std::span<const OutItem> items, std::vector<std::string>& records);

IoStatus read_list_directed(int32_t unit, std::span<const InItem> items);
IoStatus read_list_directed_records(std::span<const std::string> records,
                                    std::span<const InItem> items);

// Single values in list-directed layout: the field that follows the
// separating blank (11 characters for INTEGER, 16 for REAL, 25 for DOUBLE
// PRECISION, "T"/"F" for LOGICAL).
std::string list_directed_value(float v);
std::string list_directed_value(double v);
std::string list_directed_value(int32_t v);
std::string list_directed_value(bool v);

// WRITE(unit,*) a, b, ...
template <class... A>
IoStatus write_list(int32_t unit, const A&... args) {
  const OutItemArray<sizeof...(A)> list(args...);
  return write_list_directed(unit, list.items());
}

// READ(unit,*) a, b, ...
template <class... A>
IoStatus read_list(int32_t unit, A&&... args) {
  const auto items = make_in_array(std::forward<A>(args)...);
  return read_list_directed(unit, std::span<const InItem>(items));
}

// READ(text,*) a, b, ... from an internal record.
template <class... A>
IoStatus read_list_from(std::string_view record, A&&... args) {
  const auto items = make_in_array(std::forward<A>(args)...);
  const std::string rec(record);
  return read_list_directed_records(std::span<const std::string>(&rec, 1), items);
}

}  // namespace tavik::rt
