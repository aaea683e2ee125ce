#pragma once
// The copy of a record's words into the caller's array.

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tavik::support {

// n words of a record from src to dst: a short record in two overlapping
// pieces (the library's copy costs more than the words themselves), longer
// ones whole.
[[gnu::always_inline]] inline void copy_words(void* dst, const void* src, int64_t n) {
  auto* d = static_cast<unsigned char*>(dst);
  const auto* s = static_cast<const unsigned char*>(src);
  const size_t bytes = static_cast<size_t>(std::max<int64_t>(n, 0)) * 4;
  if (bytes > 32) {
    std::memcpy(d, s, bytes);
  } else if (bytes >= 16) {
    unsigned char head[16], tail[16];
    std::memcpy(head, s, 16);
    std::memcpy(tail, s + bytes - 16, 16);
    std::memcpy(d, head, 16);
    std::memcpy(d + bytes - 16, tail, 16);
  } else if (bytes >= 8) {
    unsigned char head[8], tail[8];
    std::memcpy(head, s, 8);
    std::memcpy(tail, s + bytes - 8, 8);
    std::memcpy(d, head, 8);
    std::memcpy(d + bytes - 8, tail, 8);
  } else if (bytes == 4) {
    std::memcpy(d, s, 4);
  }
}

}  // namespace tavik::support
