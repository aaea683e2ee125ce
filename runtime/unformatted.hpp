#pragma once
// Unformatted records: sequential (length-marked), direct access (record
// number) and stream (byte position). Values are stored in their memory
// layout, little-endian; logicals as 4-byte integers (1 true, 0 false);
// texts as their declared number of bytes (an input text of variable length
// takes as many bytes as the string holds when the read starts).

#include <cstring>
#include <string>
#include <vector>

#include "runtime/io_item.hpp"
#include "runtime/io_status.hpp"

namespace tavik::rt {

// Bytes of the items as one record.
void pack_items(std::span<const OutItem> items, std::vector<std::byte>& bytes);
// Fills the items from a record; more items than the record holds gives
// IOERR_SHORT_RECORD (items filled before stay), fewer is legal.
IoStatus unpack_items(std::span<const std::byte> bytes, std::span<const InItem> items);

[[nodiscard]] IoStatus write_unformatted(int32_t unit, std::span<const OutItem> items);
IoStatus read_unformatted(int32_t unit, std::span<const InItem> items);
[[nodiscard]] IoStatus write_direct(int32_t unit, int64_t rec, std::span<const OutItem> items);
IoStatus read_direct(int32_t unit, int64_t rec, std::span<const InItem> items);

// A record read whole, then taken apart item by item, for records whose
// later counts depend on earlier values (READ(u) N, (A(I), I=1,N)).
class RecordReader {
 public:
  IoStatus next(int32_t unit);  // reads the next sequential record
  IoStatus take(const InItem& item);
  template <class T>
  IoStatus get(T&& target) {
    return take(make_in_item(std::forward<T>(target)));
  }
  size_t remaining() const { return bytes_.size() - pos_; }

 private:
  std::vector<std::byte> bytes_;
  size_t pos_ = 0;
};

template <class... A>
[[nodiscard]] IoStatus write_unf(int32_t unit, const A&... args) {
  const OutItemArray<sizeof...(A)> list(args...);
  return write_unformatted(unit, list.items());
}
template <class... A>
IoStatus read_unf(int32_t unit, A&&... args) {
  const auto items = make_in_array(std::forward<A>(args)...);
  return read_unformatted(unit, items);
}
template <class... A>
[[nodiscard]] IoStatus write_rec(int32_t unit, int64_t rec, const A&... args) {
  const OutItemArray<sizeof...(A)> list(args...);
  return write_direct(unit, rec, list.items());
}
template <class... A>
IoStatus read_rec(int32_t unit, int64_t rec, A&&... args) {
  const auto items = make_in_array(std::forward<A>(args)...);
  return read_direct(unit, rec, items);
}

}  // namespace tavik::rt
