/*
 * Works on fixed-length texts by length arithmetic and per-byte checks, with ASCII case rules that
 * do not depend on the locale. The trims build on trimmed_length and return views into the
 * caller's characters, so a result lives only as long as that storage. Padding and case conversion
 * return new strings instead.
 */
#include "runtime/text.hpp"

#include <algorithm>

namespace tavik::rt {

namespace {
bool is_pad(char c) {
  return c == ' ' || c == '\0';
}
char upper_char(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower_char(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

std::string fixed(std::string_view text, size_t len) {
  std::string out(text.substr(0, std::min(text.size(), len)));
  out.resize(len, ' ');
  return out;
}

size_t trimmed_length(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && is_pad(text[n - 1])) --n;
  return n;
}

std::string_view trim_right(std::string_view text) {
  return text.substr(0, trimmed_length(text));
}

std::string_view trim(std::string_view text) {
  text = trim_right(text);
  size_t i = 0;
  while (i < text.size() && is_pad(text[i])) ++i;
  return text.substr(i);
}

// Compares the common prefix, then requires blanks in the longer text's remainder: "AB" equals "AB
// ". With equal lengths the remainder is empty and all_of yields true. Unlike in trimming, a NUL
// here is not a blank.
bool equal_padded(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  if (a.substr(0, n) != b.substr(0, n)) return false;
  const std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
  return std::all_of(rest.begin(), rest.end(), [](char c) { return c == ' '; });
}

std::string to_upper(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), upper_char);
  return out;
}

std::string to_lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower_char);
  return out;
}

bool equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper_char(a[i]) != upper_char(b[i])) return false;
  return true;
}

}  // namespace tavik::rt
