#include "runtime/numeric_text.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>

namespace tavik::rt {
namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view strip_blanks(std::string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && is_blank(text[b])) ++b;
  while (e > b && is_blank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_word(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (lower(text[i]) != word[i]) return false;
  }
  return true;
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The decomposed text of a real: significant digits (without leading zeros),
// the decimal exponent that applies to them as an integer, and the sign.
struct DecimalText {
  bool negative = false;
  bool special = false;  // Inf or NaN
  bool nan = false;
  std::string digits;    // at most a few hundred significant digits
  int64_t exponent = 0;  // value = digits * 10^exponent
};

constexpr int64_t kExponentLimit = 1000000000;  // beyond every representable value
constexpr size_t kMaxDigits = 800;              // more cannot change a double's rounding

bool split_real(std::string_view text, int implied_decimals, DecimalText& out) {
  text = strip_blanks(text);
  out = DecimalText{};
  if (text.empty()) return true;
  size_t i = 0;
  if (text[0] == '+' || text[0] == '-') {
    out.negative = text[0] == '-';
    ++i;
  }
  const std::string_view rest = text.substr(i);
  if (equal_word(rest, "inf") || equal_word(rest, "infinity")) {
    out.special = true;
    return true;
  }
  if (equal_word(rest, "nan")) {
    out.special = true;
    out.nan = true;
    return true;
  }

  bool any_digit = false;
  bool point = false;
  bool dropped_nonzero = false;  // digits beyond kMaxDigits that were not zero
  int64_t scale = 0;             // decimal places after the point among the kept digits
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c)) {
      any_digit = true;
      if (out.digits.empty() && c == '0') {
        if (point) --scale;  // leading zero after the point shifts the value only
        continue;
      }
      if (out.digits.size() < kMaxDigits) {
        out.digits += c;
        if (point) --scale;
      } else {
        if (c != '0') dropped_nonzero = true;
        if (!point) ++scale;
      }
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return false;
  // A sticky digit keeps a truncated tail from turning an above-half tie into
  // an exact tie.
  if (dropped_nonzero) {
    out.digits += '1';
    --scale;
  }

  int64_t exp_value = 0;
  if (i < text.size()) {
    const char c = lower(text[i]);
    if (c == 'e' || c == 'd' || c == 'q') {
      ++i;
    } else if (c != '+' && c != '-') {
      return false;
    }
    bool exp_negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      exp_negative = text[i] == '-';
      ++i;
    }
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i) {
      if (!is_digit(text[i])) return false;
      if (exp_value < kExponentLimit) exp_value = exp_value * 10 + (text[i] - '0');
    }
    if (exp_negative) exp_value = -exp_value;
  }
  out.exponent = scale + exp_value - (point ? 0 : implied_decimals);
  return true;
}

template <class T>
bool convert(const DecimalText& d, T& value) {
  if (d.special) {
    value = d.nan ? std::numeric_limits<T>::quiet_NaN() : std::numeric_limits<T>::infinity();
    if (d.negative) value = -value;
    return true;
  }
  if (d.digits.empty()) {
    value = d.negative ? -T(0) : T(0);
    return true;
  }
  // Magnitude of the leading digit: out of range either way for any type.
  const int64_t magnitude = d.exponent + static_cast<int64_t>(d.digits.size());
  T result;
  if (magnitude > 400) {
    result = std::numeric_limits<T>::infinity();
  } else if (magnitude < -400) {
    result = T(0);
  } else {
    std::string buf = d.digits;
    buf += 'e';
    buf += std::to_string(d.exponent);
    const auto [ptr, ec] = std::from_chars(buf.data(), buf.data() + buf.size(), result);
    if (ec == std::errc::result_out_of_range) {
      result = magnitude > 0 ? std::numeric_limits<T>::infinity() : T(0);
    } else if (ec != std::errc() || ptr != buf.data() + buf.size()) {
      return false;
    }
  }
  value = d.negative ? -result : result;
  return true;
}

// The plain decimal form, [sign] digits [. digits] [E [sign] digits], means
// the same to std::from_chars: read it in one call. False (nothing stored)
// for every other form, which the full reader then takes.
template <class T>
bool parse_plain_decimal(std::string_view text, int implied_decimals, T& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  if (p == end || !(is_digit(*p) || *p == '.')) return false;
  // Implied decimals apply to a text without a point.
  if (implied_decimals != 0 && std::memchr(p, '.', static_cast<size_t>(end - p)) == nullptr) {
    return false;
  }
  T result;
  const auto [ptr, ec] = std::from_chars(p, end, result, std::chars_format::general);
  if (ec != std::errc() || ptr != end) return false;
  value = negative ? -result : result;
  return true;
}

}  // namespace

bool parse_fortran_integer(std::string_view text, int64_t& value) {
  text = strip_blanks(text);
  if (text.empty()) {
    value = 0;
    return true;
  }
  size_t i = 0;
  bool negative = false;
  if (text[0] == '+' || text[0] == '-') {
    negative = text[0] == '-';
    ++i;
  }
  if (i >= text.size()) return false;
  // Accumulate as a negative number so that the most negative value fits.
  int64_t acc = 0;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return false;
    const int digit = text[i] - '0';
    if (acc < (std::numeric_limits<int64_t>::min() + digit) / 10) return false;
    acc = acc * 10 - digit;
  }
  if (!negative) {
    if (acc == std::numeric_limits<int64_t>::min()) return false;
    acc = -acc;
  }
  value = acc;
  return true;
}

bool parse_fortran_real(std::string_view text, double& value, int implied_decimals) {
  text = strip_blanks(text);
  if (parse_plain_decimal(text, implied_decimals, value)) return true;
  DecimalText d;
  if (!split_real(text, implied_decimals, d)) return false;
  return convert(d, value);
}

bool parse_fortran_real(std::string_view text, float& value, int implied_decimals) {
  text = strip_blanks(text);
  if (parse_plain_decimal(text, implied_decimals, value)) return true;
  DecimalText d;
  if (!split_real(text, implied_decimals, d)) return false;
  return convert(d, value);
}

bool parse_fortran_logical(std::string_view text, bool& value) {
  size_t i = 0;
  while (i < text.size() && is_blank(text[i])) ++i;
  if (i < text.size() && text[i] == '.') ++i;
  if (i >= text.size()) return false;
  const char c = lower(text[i]);
  if (c == 't') {
    value = true;
    return true;
  }
  if (c == 'f') {
    value = false;
    return true;
  }
  return false;
}

}  // namespace tavik::rt
