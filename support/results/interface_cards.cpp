/*
 * Builds cards in memory and writes them piece by piece through one small writer that also keeps
 * the caller's line count. WRDATE takes its text from DATTXT and hands it to WRTCRD, which writes
 * the values first and then, for names that carry text, as many lines as the card's own third and
 * fourth values call for. The values and the text must therefore agree. A failed write ends the
 * card at once, and the lines already written stay on the unit and in the count.
 */
#include "support/results/interface_cards.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/results/card_format.hpp"
#include "support/results/sequential_io.hpp"
#include "support/run/banner.hpp"
#include "support/run/named_values.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::support {

namespace {

constexpr int32_t write_failed = -1;

// Columns 1-8 blank, a 10-column label, a 20-column value, a 14-column
// label and a 20-column value.
std::string date_line(std::string_view label1, std::string_view value1, std::string_view label2,
                      std::string_view value2) {
  // The columns add up to 8 + 10 + 20 + 14 + 20 = 72, the length date_line_length promises.
  return std::string(8, ' ') + rt::fixed(label1, 10) + rt::fixed(value1, 20) +
         rt::fixed(label2, 14) + rt::fixed(value2, 20);
}

std::string trimmed(std::string_view text, size_t len) {
  return std::string(rt::trim_right(rt::fixed(text, len)));
}

// A count or code of a card word: the nearest whole number, 0 when out of range.
int32_t whole_count(float v) {
  // The negated comparison also catches NaN, for which every comparison is false, so lround only
  // sees values that fit. 2.6 gives 3, and 2.0e6 gives 0.
  if (!(std::fabs(v) < 1.0e6f)) return 0;
  return static_cast<int32_t>(std::lround(v));
}

// Chooses between text lines and binary records for one card. LINO is held by reference, so the
// caller's count is right even when the card breaks off.
class CardOutput {
 public:
  CardOutput(int32_t unit, bool formatted, int32_t& LINO)
      : unit_(unit), formatted_(formatted), LINO_(LINO) {}

  // A card line of a name (blank: continuation) and four values.
  bool values(std::string_view name, std::span<const float, 4> v) {
    if (formatted_) return counted(rt::write_text_record(unit_, card_line(name, v, 16)).ok());
    return counted(write_card_record(unit_, name, v).ok());
  }
  // Values as one unformatted record (the tail of a wall-load card).
  bool value_tail(std::span<const float> v) { return counted(write_value_record(unit_, v).ok()); }
  // One text line: formatted as it stands, unformatted as a record of its bytes.
  bool text(std::string_view line) {
    if (formatted_) return counted(rt::write_text_record(unit_, line).ok());
    // The record is as long as the line handed in, so the caller decides on cutting and padding.
    return counted(rt::write_binary_record(unit_, std::as_bytes(std::span<const char>(line))).ok());
  }
  bool formatted() const { return formatted_; }

 private:
  // Counts successful writes, one per text line or record, so the two forms of a card can differ:
  // a wall-load card of 12 values counts 3 when formatted and 2 when unformatted.
  bool counted(bool ok) {
    if (ok) ++LINO_;
    return ok;
  }
  int32_t unit_;
  bool formatted_;
  int32_t& LINO_;
};

// Line k (0-based) of the caller's text, blank when not given.
std::string_view text_line(std::span<const std::string> text, size_t k) {
  return k < text.size() ? std::string_view(text[k]) : std::string_view();
}

// The lines of a "TD" card: the name line, then the text lines, each cut to
// 64 characters (formatted after 8 blanks).
bool td_lines(CardOutput& out, std::span<const std::string> text, float name_code,
              float text_code) {
  // Each code is 100 times the number of lines plus the characters per line: 264 means 2 lines of
  // 64 characters.
  const int32_t nc = whole_count(name_code), tc = whole_count(text_code);
  const int32_t l_name = nc / 100, c_name = nc % 100, l_text = tc / 100, c_text = tc % 100;
  auto line = [&](std::string_view t, int32_t chars) {
    if (out.formatted()) return out.text(std::string(8, ' ') + rt::fixed(t, 64));
    // Here the record length follows the code, limited to 0 to 64 characters.
    const size_t n = static_cast<size_t>(std::clamp(chars, 0, 64));
    return out.text(rt::fixed(t, n));
  };
  // Only the first entry is written as a name line, while the text starts at entry l_name. With
  // codes 164 and 264 entry 0 is the name and entries 1 and 2 are the text.
  if (l_name >= 1 && !line(text_line(text, 0), c_name)) return false;
  for (int32_t k = 0; k < l_text; ++k)
    if (!line(text_line(text, static_cast<size_t>(std::max(l_name, 0) + k)), c_text)) return false;
  return true;
}

}  // namespace

void DATTXT(std::string_view program, std::string_view version, std::string_view release_date,
            int32_t count, std::span<std::string> lines, int32_t length) {
  // Neither a negative count nor one larger than the span can take the loops past the caller's
  // lines.
  const size_t n = std::min(static_cast<size_t>(std::max(count, 0)), lines.size());
  const size_t len = static_cast<size_t>(std::max(length, 0));
  // Blanking comes before the size check, so a refused request and any lines after the fourth
  // still leave with the right length.
  for (size_t k = 0; k < n; ++k) lines[k] = std::string(len, ' ');
  if (count < date_text_lines || length < date_line_length || n < 4) return;

  const InstallationRecord inst = GETINS();
  std::string user, account;
  int32_t mode = 0;
  USRINF(user, account, mode);
  std::array<std::string, 4> built = {
      date_line("DATE:", DATSTR(), "TIME:", TIMSTR()),
      date_line("PROGRAM:", "QUARN " + std::string(rt::trim_right(program)), "VERSION:",
                std::string(rt::trim_right(version)) + ' ' + rt::fixed(release_date, 11)),
      date_line("COMPUTER:", trimmed(inst.PROCESSOR, 16) + ' ' + rt::fixed(inst.OPSYS, 16),
                "INSTALLATION:", rt::fixed(inst.INSTALLATION, 16)),
      date_line("USER:", rt::fixed(user, 20), "ACCOUNT:", rt::fixed(account, 20))};
  // Built lines have 72 characters; a longer length pads them, so 80 gives eight trailing blanks.
  for (size_t k = 0; k < 4; ++k) {
    UPCASE(built[k], static_cast<int32_t>(built[k].size()));
    lines[k] = rt::fixed(built[k], len);
  }
}

void WRTCRD(int32_t unit, bool LFORM, std::string_view name, std::span<const float> values,
            int32_t NW, std::span<const std::string> text, int32_t& LINO, int32_t& status) {
  status = 0;
  const int32_t nw = std::max(NW, 0);
  // Rounds up to whole groups of four, at least one: 0 gives 4, 4 stays 4, 5 gives 8. Thus four()
  // never runs past the end, and v[2] and v[3] exist for the text cards below.
  const int32_t nw4 = std::max(4, (nw + 3) / 4 * 4);
  std::vector<float> v(static_cast<size_t>(nw4), 0.0f);
  // Copies no more than NW values and no more than the caller has; the rest keep their zeros.
  std::copy_n(values.begin(), std::min(values.size(), static_cast<size_t>(nw)), v.begin());
  CardOutput out(unit, LFORM, LINO);
  const std::string name8 = rt::fixed(name, 8);
  auto four = [&](int32_t from) { return std::span<const float, 4>(v.data() + from, 4); };

  if (!out.values(name8, four(0))) {
    status = write_failed;
    return;
  }
  if (nw > 4) {
    // An unformatted wall-load card puts everything after the fourth value into one record of
    // exactly nw - 4 reals, with no padding and no name field. Every other card goes on in groups
    // of four.
    if (is_wall_group(name8) && !LFORM) {
      if (!out.value_tail(std::span<const float>(v.data() + 4, static_cast<size_t>(nw - 4)))) {
        status = write_failed;
        return;
      }
    } else {
      // Six values give one continuation with v[4], v[5] and two zeros.
      for (int32_t p = 4; p < nw4; p += 4)
        if (!out.values("", four(p))) {
          status = write_failed;
          return;
        }
    }
  }
  const std::string_view stem = rt::trim_right(name8);
  if (stem == "TEXT" || stem == "DATE") {
    // The third value is the number of text lines and the fourth the length of the last one. Lines
    // the caller did not supply are written blank.
    const int32_t nlines = whole_count(v[2]);
    const size_t last_len = static_cast<size_t>(std::clamp(whole_count(v[3]), 0, date_line_length));
    for (int32_t k = 0; k < nlines; ++k) {
      std::string line = rt::fixed(text_line(text, static_cast<size_t>(k)), date_line_length);
      // Text beyond the stated length turns to blanks, but the line is still written with 72
      // characters. A length of 10 leaves 10 characters and 62 blanks.
      if (k == nlines - 1) line = rt::fixed(line.substr(0, last_len), date_line_length);
      if (!out.text(line)) {
        status = write_failed;
        return;
      }
    }
  } else if (stem.substr(0, std::min<size_t>(stem.size(), 2)) == "TD") {
    if (!td_lines(out, text, v[2], v[3])) status = write_failed;
  }
}

void WRDATE(int32_t unit, bool LFORM, std::string_view program, std::string_view version,
            std::string_view release_date, int32_t& LINO, int32_t& status) {
  std::array<std::string, date_text_lines> lines;
  DATTXT(program, version, release_date, date_text_lines, lines, date_line_length);
  // The 4 and 72 are what WRTCRD reads back as line count and last line length, so they have to
  // match date_text_lines and date_line_length.
  const std::array<float, 4> values = {1.0f, 0.0f, 4.0f, 72.0f};
  WRTCRD(unit, LFORM, "DATE", values, 4, lines, LINO, status);
}

}  // namespace tavik::support
