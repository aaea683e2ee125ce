#pragma once
// Error state of one wave-field object: a code (1001 to 1005) and a message
// of LF-separated lines. No operation of the wave-field family prints or
// stops; it stores its failure here and returns.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::waves::swd {

struct SWD_ERROR {
  int32_t code = 0;
  std::optional<std::string> msg;

  bool swd_error_raised() const { return code != 0; }
  // Replaces any earlier error: "Error detected in Spectral_Wave_Data:", the
  // routine, "SWD error code = #N" and every non-blank line, trailing blanks
  // removed.
  void swd_error_set(std::string_view routine, int32_t new_code,
                     std::span<const std::string> lines);
  void swd_error_set(std::string_view routine, int32_t new_code,
                     std::initializer_list<std::string> lines) {
    const std::vector<std::string> v(lines);
    swd_error_set(routine, new_code, std::span<const std::string>(v));
  }
  int32_t swd_error_id() const { return code; }
  std::string swd_error_message() const;
  void swd_error_clear() {
    code = 0;
    msg.reset();
  }
};

// Message pieces: integers in the fewest digits, reals as F0.d.
std::string swd_int(int64_t value);
std::string swd_real(double value, int decimals);

}  // namespace tavik::waves::swd
