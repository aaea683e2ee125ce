#pragma once
// The integer a record word holds: the real rounded to the nearest integer,
// halves away from zero, saturating at +-2e9 (a word beyond that, or not a
// number, holds no count or index the files can mean).

#include <bit>
#include <cmath>
#include <cstdint>

namespace tavik::support {

// Rounds a record word to the nearest integer, saturating.
[[gnu::always_inline]] inline int32_t nearest(float v) {
  if (!(std::fabs(v) < 2.0e9f)) return v > 0 ? 2000000000 : (v < 0 ? -2000000000 : 0);
  // Halves away from zero, as lround, from the number's bits: the integer
  // part of the magnitude plus the bit of one half (no conversions, whose
  // latency a record's length waits for).
  const uint32_t b = std::bit_cast<uint32_t>(v);
  const uint32_t mag = b & 0x7FFFFFFFu;
  const int e = static_cast<int>(mag >> 23) - 127;  // at most 30 below 2e9
  if (e < -1) return 0;                             // below one half
  const uint32_t m = (mag & 0x7FFFFFu) | 0x800000u;
  uint32_t r = 0;
  if (e >= 23) {
    r = m << (e - 23);
  } else {
    const int shift = 23 - e;  // 1 ... 24
    r = (m >> shift) + ((m >> (shift - 1)) & 1u);
  }
  const int32_t n = static_cast<int32_t>(r);
  return (b >> 31) != 0 ? -n : n;
}

}  // namespace tavik::support
