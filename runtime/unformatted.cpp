/*
 * Turns lists of typed items into the bytes of one record and back. Writers pack the items into a
 * per-thread buffer and hand it to the unit layer; readers fetch a whole record into that buffer
 * first and then let take_item copy it out while a shared position advances. RecordReader uses the
 * same step but keeps its own buffer and position between calls, so next must come before the
 * first take of each record.
 */
#include "runtime/unformatted.hpp"

#include <algorithm>
#include <bit>

#include "runtime/units.hpp"

namespace tavik::rt {

static_assert(std::endian::native == std::endian::little,
              "unformatted records are stored in little-endian memory layout");

namespace {

size_t element_size(ItemType t) {
  switch (t) {
    case ItemType::Int32:
      return 4;
    case ItemType::Int64:
      return 8;
    case ItemType::Real32:
      return 4;
    case ItemType::Real64:
      return 8;
    case ItemType::Complex32:
      return 8;
    case ItemType::Complex64:
      return 16;
    case ItemType::Logical:
      return 4;
    case ItemType::Text:
      // Text has no fixed size; both pack_items and take_item handle it before they ask for one,
      // which also keeps the division by the element size there from being by zero.
      return 0;
  }
  return 0;
}

void append(std::vector<std::byte>& out, const void* p, size_t n) {
  const auto* b = static_cast<const std::byte*>(p);
  out.insert(out.end(), b, b + n);
}

IoStatus short_record(size_t have) {
  return IoStatus::error(IOERR_SHORT_RECORD, "the input list needs more than the " +
                                                 std::to_string(have) + " bytes of the record");
}

// Fills one item from bytes[pos...], advancing pos past what it used.
IoStatus take_item(std::span<const std::byte> bytes, size_t& pos, const InItem& item) {
  const size_t left = bytes.size() - pos;
  const std::byte* src = bytes.data() + pos;
  if (item.type == ItemType::Text) {
    auto* texts = static_cast<std::string*>(item.data);
    for (size_t i = 0; i < item.count; ++i) {
      const size_t len = item.text_len > 0 ? item.text_len : texts[i].size();
      // pos never passes the end, because each step checks before it advances, so this unsigned
      // subtraction cannot wrap.
      if (bytes.size() - pos < len) return short_record(bytes.size());
      texts[i].assign(reinterpret_cast<const char*>(bytes.data() + pos), len);
      pos += len;
    }
    return IoStatus::success();
  }
  if (item.type == ItemType::Logical) {
    auto* flags = static_cast<bool*>(item.data);
    for (size_t i = 0; i < item.count; ++i) {
      if (bytes.size() - pos < 4) return short_record(bytes.size());
      int32_t v = 0;
      std::memcpy(&v, bytes.data() + pos, 4);
      // Converted one by one because the record holds 4 bytes per logical, not a bool; any nonzero
      // value reads as true.
      flags[i] = v != 0;
      pos += 4;
    }
    return IoStatus::success();
  }
  const size_t es = element_size(item.type);
  // Stores the whole elements that are there before reporting a shortage: with 10 bytes left and
  // four Int32 wanted, two are filled, pos moves by 8 and the last 2 bytes stay untaken.
  const size_t whole = std::min(item.count, left / es);
  std::memcpy(item.data, src, whole * es);
  pos += whole * es;
  if (whole < item.count) return short_record(bytes.size());
  return IoStatus::success();
}

std::vector<std::byte>& scratch_bytes() {
  // The buffer keeps its capacity from record to record; the next transfer on the same thread
  // overwrites its contents.
  thread_local std::vector<std::byte> buffer;
  return buffer;
}

IoStatus with_unit(IoStatus st, const char* routine, int32_t unit) {
  if (st.code == IOERR_SHORT_RECORD)
    st.message = std::string(routine) + ": unit " + std::to_string(unit) + ": " + st.message;
  return st;
}

}  // namespace

void pack_items(std::span<const OutItem> items, std::vector<std::byte>& bytes) {
  bytes.clear();
  for (const OutItem& item : items) {
    switch (item.type) {
      case ItemType::Text: {
        const auto* texts = static_cast<const std::string_view*>(item.data);
        for (size_t i = 0; i < item.count; ++i) {
          const std::string_view s = texts[i];
          if (item.text_len == 0) {
            append(bytes, s.data(), s.size());
          } else {
            const size_t n = std::min(s.size(), item.text_len);
            append(bytes, s.data(), n);
            // "AB" with text_len 4 goes out as the two letters and two blanks; a longer text is
            // cut to 4 bytes.
            bytes.insert(bytes.end(), item.text_len - n, std::byte{' '});
          }
        }
        break;
      }
      case ItemType::Logical: {
        const auto* flags = static_cast<const bool*>(item.data);
        for (size_t i = 0; i < item.count; ++i) {
          const int32_t v = flags[i] ? 1 : 0;
          append(bytes, &v, 4);
        }
        break;
      }
      default:
        append(bytes, item.data, item.count * element_size(item.type));
        break;
    }
  }
}

IoStatus unpack_items(std::span<const std::byte> bytes, std::span<const InItem> items) {
  size_t pos = 0;
  for (const InItem& item : items) {
    IoStatus st = take_item(bytes, pos, item);
    if (!st.ok()) return st;
  }
  return IoStatus::success();
}

IoStatus write_unformatted(int32_t unit, std::span<const OutItem> items) {
  std::vector<std::byte>& bytes = scratch_bytes();
  pack_items(items, bytes);
  return write_binary_record(unit, bytes);
}

IoStatus read_unformatted(int32_t unit, std::span<const InItem> items) {
  std::vector<std::byte>& bytes = scratch_bytes();
  IoStatus st = read_binary_record(unit, bytes);
  if (!st.ok()) return st;
  return with_unit(unpack_items(bytes, items), "read_unformatted", unit);
}

IoStatus write_direct(int32_t unit, int64_t rec, std::span<const OutItem> items) {
  std::vector<std::byte>& bytes = scratch_bytes();
  pack_items(items, bytes);
  return write_direct_record(unit, rec, bytes);
}

IoStatus read_direct(int32_t unit, int64_t rec, std::span<const InItem> items) {
  std::vector<std::byte>& bytes = scratch_bytes();
  IoStatus st = read_direct_record(unit, rec, bytes);
  if (!st.ok()) return st;
  return with_unit(unpack_items(bytes, items), "read_direct", unit);
}

IoStatus RecordReader::next(int32_t unit) {
  // Rewinds before reading, so the position never refers to the previous record's bytes, even when
  // the read fails.
  pos_ = 0;
  return read_binary_record(unit, bytes_);
}

IoStatus RecordReader::take(const InItem& item) {
  return take_item(bytes_, pos_, item);
}

}  // namespace tavik::rt
