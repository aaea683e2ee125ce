/*
 * Builds the stored error text from the routine, the code and the non-blank lines, and formats the
 * numbers that go into it.
 */
#include "solve/waves/swd/swd_error.hpp"

#include "runtime/edit_fields.hpp"
#include "runtime/text.hpp"

namespace tavik::waves::swd {

// The old state is dropped before the arguments are read, so routine and lines must not refer to
// this object's own msg. Code 1004 gives the line "SWD error code = #1004".
void SWD_ERROR::swd_error_set(std::string_view routine, int32_t new_code,
                              std::span<const std::string> lines) {
  *this = SWD_ERROR{};
  swd_error_clear();
  code = new_code;
  const std::string code_line = rt::fixed("SWD error code = #" + swd_int(new_code), 24);
  std::string text = "Error detected in Spectral_Wave_Data:";
  text += '\n';
  text += rt::trim_right(routine);
  text += '\n';
  text += rt::trim_right(code_line);
  for (const std::string& line : lines) {
    const std::string_view t = rt::trim_right(line);
    if (t.empty()) continue;
    text += '\n';
    text += t;
  }
  msg = std::move(text);
}

std::string SWD_ERROR::swd_error_message() const {
  return msg ? std::string(rt::trim_right(*msg)) : std::string();
}

std::string swd_int(int64_t value) {
  return std::to_string(value);
}

std::string swd_real(double value, int decimals) {
  std::string out;
  rt::put_real_f(out, value, 0, decimals);
  return out;
}

}  // namespace tavik::waves::swd
