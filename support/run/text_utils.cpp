/*
 * Edits blank-padded texts in place, matches names against lists and converts numbers to and from
 * text. Column positions count from 1, so an index is the position less 1. FSTNBL and LSTNBL give
 * TXTFMT the bounds of the piece it moves, match_entry judges one list entry at a time for MATCHN,
 * and RDNUMI builds on the value and status of RDNUMD. No state is kept between calls.
 */
#include "support/run/text_utils.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/numeric_text.hpp"
#include "runtime/text.hpp"
#include "support/run/file_open.hpp"

namespace tavik::support {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\0';
}
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Moves text[f-1 .. l-1] to start at column start (1-based), blanking the rest.
void move_to(std::string& text, int32_t f, int32_t l, int32_t start) {
  // The piece is copied out first because its old and new places may overlap. Callers pass f <= l
  // and a start that leaves room for the piece; otherwise the replace would lengthen the text.
  const std::string piece = text.substr(static_cast<size_t>(f - 1), static_cast<size_t>(l - f + 1));
  std::fill(text.begin(), text.end(), ' ');
  text.replace(static_cast<size_t>(start - 1), piece.size(), piece);
}

}  // namespace

void UPCASE(std::string& text, int32_t n) {
  // A negative n is raised to 0 before the cast, which would otherwise turn it into a huge count.
  const size_t m = std::min(text.size(), static_cast<size_t>(std::max(n, 0)));
  for (size_t i = 0; i < m; ++i) text[i] = upper(text[i]);
}

int32_t LENTRM(std::string_view text) {
  return static_cast<int32_t>(rt::trimmed_length(text));
}

int32_t LSTNBL(std::string_view text) {
  return LENTRM(text);
}

int32_t FSTNBL(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (!is_blank(text[i])) return static_cast<int32_t>(i + 1);
  return static_cast<int32_t>(text.size() + 1);
}

int32_t NBLPOS(std::string_view text) {
  const int32_t p = FSTNBL(text);
  return p > static_cast<int32_t>(text.size()) ? -1 : p;
}

void TXTFMT(std::string& text, std::string_view option) {
  if (option.empty()) return;
  const char c1 = upper(option[0]);
  const char c2 = option.size() > 1 ? upper(option[1]) : ' ';
  const int32_t n = static_cast<int32_t>(text.size());
  const int32_t f = FSTNBL(text);
  const int32_t l = LSTNBL(text);
  const bool all_blank = l == 0;

  if (c1 == 'C') {
    if (all_blank) return;
    const int32_t len = l - f + 1;
    // With n = 10 and a piece of 3, start is 7 / 2 + 1 = 4, leaving three blanks before and four
    // after. An L as the option's seventh character moves it to 5.
    int32_t start = (n - len) / 2 + 1;
    if ((n - len) % 2 == 1 && option.size() >= 7 && upper(option[6]) == 'L') ++start;
    move_to(text, f, l, start);
  } else if (c1 == 'I') {
    if (std::any_of(text.begin(), text.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return;
    // Stops at index 1, so text[i - 1] exists and the first character stays as it is. Only a blank
    // starts a new word: "WAVE A-B" becomes "Wave A-b".
    for (size_t i = text.size(); i-- > 1;)
      if (text[i] >= 'A' && text[i] <= 'Z' && !is_blank(text[i - 1])) text[i] = lower(text[i]);
  } else if (c1 == 'L' && c2 == 'O') {
    for (char& c : text) c = lower(c);
  } else if (c1 == 'L' && c2 == 'E') {
    if (!all_blank) move_to(text, f, l, 1);
  } else if (c1 == 'R') {
    if (!all_blank) move_to(text, f, l, n - (l - f));
  } else if (c1 == 'U') {
    for (char& c : text) c = upper(c);
  } else if ((c1 == '+' || c1 == '-') && (c2 == 'H' || c2 == 'T')) {
    if (all_blank) return;
    const char from = c1 == '+' ? ' ' : (c2 == 'H' ? '-' : '\t');
    const char to = c1 == '+' ? '-' : ' ';
    if (c1 == '+' && c2 == 'T') return;
    // Works between the first and last non-blank only, so "+H" turns "AB CD  " into "AB-CD  " and
    // leaves the padding alone.
    for (int32_t i = f - 1; i < l; ++i)
      if (text[static_cast<size_t>(i)] == from) text[static_cast<size_t>(i)] = to;
  } else if (c1 == 'X' && c2 == ':') {
    const std::string_view removed = option.substr(2);
    std::string kept;
    for (char c : text)
      if (removed.find(c) == std::string_view::npos) kept += c;
    text = rt::fixed(kept, text.size());
  }
}

namespace {

enum class Match { None, Exact, Abbreviation };

// Walks both texts together; on a mismatch, a hyphen in name skips the rest of the entry's current
// part. "P-F" against "PRINT-FORMFEED" matches P, jumps past "RINT-", then matches F.
Match match_entry(const std::string& name, const std::string& entry) {
  size_t i = 0, j = 0;
  bool skipped = false;
  while (i < name.size()) {
    const char e = j < entry.size() ? entry[j] : ' ';
    if (name[i] == e) {
      ++i;
      ++j;
      continue;
    }
    if (name[i] != '-') return Match::None;
    size_t k = j;
    while (k < entry.size() && entry[k] != '-' && entry[k] != ' ') ++k;
    if (k >= entry.size() || entry[k] == ' ') return Match::None;
    j = k + 1;
    ++i;
    skipped = true;
  }
  // Exact needs the whole entry used up without a skip, so "PRINT" only abbreviates
  // "PRINT-FORMFEED".
  return (j == entry.size() && !skipped) ? Match::Exact : Match::Abbreviation;
}

}  // namespace

int32_t MATCHN(std::string_view name, std::span<const std::string> list) {
  const std::string nm = rt::to_upper(rt::trim_right(name));
  int32_t found = 0;
  int32_t count = 0;
  for (size_t k = 0; k < list.size(); ++k) {
    const Match m = match_entry(nm, rt::to_upper(rt::trim_right(list[k])));
    // An exact match wins at once, even after abbreviations have been counted.
    if (m == Match::Exact) return static_cast<int32_t>(k + 1);
    if (m == Match::Abbreviation) {
      ++count;
      found = static_cast<int32_t>(k + 1);
    }
  }
  if (count == 0) return 0;
  return count == 1 ? found : -count;
}

void INTTXT(int32_t ival, std::string_view option, std::string& text, int32_t width,
            int32_t& nchar) {
  const std::string num = std::to_string(ival);
  const int32_t k = static_cast<int32_t>(num.size());
  const char opt = option.empty() ? ' ' : option[0];
  const bool fielded = opt == 'C' || opt == 'R' || opt == 'Z';
  const size_t room = static_cast<size_t>(std::max(fielded ? width : k, 0));
  if (text.size() < room) text.resize(room, ' ');
  std::fill(text.begin(), text.end(), ' ');
  if (!fielded) {
    text.replace(0, num.size(), num);
    nchar = k;
    return;
  }
  nchar = width;
  if (k > width) {  // a number wider than its field shows as asterisks
    std::fill_n(text.begin(), room, '*');
    return;
  }
  const int32_t start = opt == 'C' ? (width - k) / 2 + 1 : width - k + 1;
  text.replace(static_cast<size_t>(start - 1), num.size(), num);
  // For -42 in width 6, start is 4: the padding and the old sign become zeros, then the sign goes
  // to column 1, giving "-00042".
  if (opt == 'Z') {
    std::fill_n(text.begin(), static_cast<size_t>(start - 1), '0');
    if (ival < 0) {
      std::fill_n(text.begin(), static_cast<size_t>(start), '0');
      text[0] = '-';
    }
  }
}

double RDNUMD(std::string_view text, int32_t& status) {
  const size_t p = rt::trimmed_length(text);
  status = 0;
  if (p == 0) return 0.0;
  const std::string_view field = text.substr(0, p);
  // Tested before parsing, so a text without digits gets -3 and not the parser's error code.
  if (std::none_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    status = -3;
    return 0.0;
  }
  double v = 0.0;
  if (!rt::parse_fortran_real(field, v, 0)) {
    status = io_status_code(rt::IoStatus::error(rt::IOERR_BAD_VALUE, "bad number"));
    return 0.0;
  }
  return v;
}

int32_t RDNUMI(std::string_view text, int32_t& status) {
  const double v = RDNUMD(text, status);
  if (status != 0) return 0;
  constexpr double big = 2147483647.0;
  // The range is checked before the cast, since converting a double outside the int32_t range is
  // undefined. The limit is symmetric: -2147483648 gives status -1 and -2147483647, while 3.9
  // gives 3 and status -2.
  if (std::fabs(v) <= big) {
    const double t = std::trunc(v);
    if (t != v) status = -2;
    return static_cast<int32_t>(t);
  }
  status = -1;
  return v < 0 ? -2147483647 : 2147483647;
}

}  // namespace tavik::support
