/*
 * Builds the start banner as text lines on a fixed character page, and converts and formats dates
 * and times. BANNER takes its lines from banner_lines, which picks a layout from the header
 * option, draws name, title and frame on a Page, adds the program, installation and user details
 * below, and returns the trimmed rows. A running line number carries the position down the page,
 * so each block's place depends on the optional blocks before it. The date routines share one
 * month table and a few digit helpers; DATFMT reads both date forms through read_date, while
 * MONDAT tells the direction of conversion from the length of its input.
 */
#include "support/run/banner.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/named_values.hpp"
#include "support/run/run_startup.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::support {

namespace {

// Month m starts at offset 3 * (m - 1), so month 10 is at 27, "OCT". The names must stay upper
// case and three characters each, as both the lookup by number and month_of depend on it.
constexpr std::string_view month_names = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

// ---- block letters ------------------------------------------------------------
// Six bands of seven glyphs; each band is 7 rows of 62 columns, '#' a dot.
constexpr std::string_view font_rows[42] = {
    " #####   ######    #####   ######   #######  #######   #####  ",  // band 1
    "#     #  #     #  #     #  #     #  #        #        #     # ",
    "#     #  #     #  #        #     #  #        #        #       ",
    "#######  ######   #        #     #  #####    #####    #  #### ",
    "#     #  #     #  #        #     #  #        #        #     # ",
    "#     #  #     #  #     #  #     #  #        #        #     # ",
    "#     #  ######    #####   ######   #######  #         #####  ",
    "#     #   #####         #  #    #  #        #     #  #     #  ",  // band 2
    "#     #     #           #  #   #   #        ##   ##  ##    #  ",
    "#     #     #           #  #  #    #        # # # #  # #   #  ",
    "#######     #           #  ###     #        #  #  #  #  #  #  ",
    "#     #     #     #     #  #  #    #        #     #  #   # #  ",
    "#     #     #     #     #  #   #   #     #  #     #  #    ##  ",
    "#     #   #####    #####   #    #  #######  #     #  #     #  ",
    " #####   ######    #####   ######    #####   #######  #     # ",  // band 3
    "#     #  #     #  #     #  #     #  #     #     #     #     # ",
    "#     #  #     #  #     #  #     #  #           #     #     # ",
    "#     #  ######   #     #  ######    #####      #     #     # ",
    "#     #  #        #   # #  #   #          #     #     #     # ",
    "#     #  #        #    #   #    #   #     #     #     #     # ",
    " #####   #         #### #  #     #   #####      #      #####  ",
    "#     #  #     #  #     #  #     #  #######    ###      #     ",  // band 4
    "#     #  #     #   #   #    #   #        #    #   #    ##     ",
    "#     #  #     #    # #      # #        #    #     #  # #     ",
    "#     #  #  #  #     #        #        #     #     #    #     ",
    " #   #   #  #  #    # #       #       #      #     #    #     ",
    "  # #    #  #  #   #   #      #      #        #   #     #     ",
    "   #      ## ##   #     #     #     #######    ###    #####   ",
    " #####    #####   #    #   ######    #####   #######   #####  ",  // band 5
    "#     #  #     #  #    #   #        #     #  #    #   #     # ",
    "      #        #  #    #   #        #            #    #     # ",
    " #####    #####   #######  ######   ######      #      #####  ",
    "#              #       #         #  #     #    #      #     # ",
    "#        #     #       #   #     #  #     #    #      #     # ",
    "#######   #####        #    #####    #####     #       #####  ",
    " #####                                                        ",  // band 6
    "#     #                                                       ",
    "#     #                                                       ",
    " ######                                                       ",
    "      #   ###                                                 ",
    "#     #   ###                                                 ",
    " #####    ###                                                 ",
};

// Where one character's dots lie in font_rows. Glyphs in a band differ in width, so start and
// width have to match the drawn columns exactly.
struct Glyph {
  char ch;
  int band;   // 1 to 6
  int start;  // first column in the band
  int width;
};

// Searched from the front by BIGTXT with upper-case characters, so there are no lower-case
// entries. The blank has a glyph of its own, seven empty columns in band 6, so that a blank inside
// a text takes up space like a letter.
constexpr Glyph glyphs[] = {
    {'A', 1, 1, 7},  {'B', 1, 10, 7}, {'C', 1, 19, 7}, {'D', 1, 28, 7}, {'E', 1, 37, 7},
    {'F', 1, 46, 7}, {'G', 1, 55, 7}, {'H', 2, 1, 7},  {'I', 2, 10, 7}, {'J', 2, 19, 7},
    {'K', 2, 28, 6}, {'L', 2, 36, 7}, {'M', 2, 45, 7}, {'N', 2, 54, 7}, {'O', 3, 1, 7},
    {'P', 3, 10, 7}, {'Q', 3, 19, 7}, {'R', 3, 28, 7}, {'S', 3, 37, 7}, {'T', 3, 46, 7},
    {'U', 3, 55, 7}, {'V', 4, 1, 7},  {'W', 4, 10, 7}, {'X', 4, 19, 7}, {'Y', 4, 28, 7},
    {'Z', 4, 37, 7}, {'0', 4, 46, 7}, {'1', 4, 55, 5}, {'2', 5, 1, 7},  {'3', 5, 10, 7},
    {'4', 5, 19, 7}, {'5', 5, 28, 7}, {'6', 5, 37, 7}, {'7', 5, 46, 7}, {'8', 5, 55, 7},
    {'9', 6, 1, 7},  {'.', 6, 10, 5}, {' ', 6, 17, 7},
};

// The family word in letters of '*' with strokes two characters wide.
constexpr std::string_view family_word[10] = {
    " *********    **       **       ***       **********    ***      **",
    "***********   **       **      *****      ***********   ****     **",
    "**       **   **       **     **   **     **       **   ** **    **",
    "**       **   **       **    **     **    **       **   **  **   **",
    "**       **   **       **   **       **   ***********   **   **  **",
    "**       **   **       **   **       **   **********    **    ** **",
    "**   **  **   **       **   ***********   **    **      **     ****",
    "**    ** **   **       **   ***********   **     **     **      ***",
    "***********   ***********   **       **   **      **    **       **",
    " ****** ***    *********    **       **   **       **   **       **",
};

// The banner page: 70 lines of 131 columns, 1-based.
class Page {
 public:
  // Every row is created at its full 131 blanks, so put can store characters by index without
  // growing a string.
  Page() : lines_(70, std::string(131, ' ')) {}
  // Text that runs over the edges is clipped, not wrapped: at col -1 the first two characters are
  // lost, and whatever passes column 131 is dropped. Blanks in text overwrite what was there, so
  // the order of calls matters where texts overlap.
  void put(int line, int col, std::string_view text) {
    if (line < 1 || line > 70 || col > 131) return;
    for (size_t i = 0; i < text.size(); ++i) {
      const int c = col + static_cast<int>(i);
      if (c < 1) continue;
      if (c > 131) break;
      lines_[static_cast<size_t>(line - 1)][static_cast<size_t>(c - 1)] = text[i];
    }
    // Only text with something visible moves the last line, so blank pieces do not lengthen the
    // banner.
    if (!rt::trim_right(text).empty()) last_ = std::max(last_, line);
  }
  // Last line that received visible text, 0 for an empty page; banner_lines ends its output from
  // this.
  int last() const { return last_; }
  // n is not checked here and must be 1 to 70.
  const std::string& line(int n) const { return lines_[static_cast<size_t>(n - 1)]; }

 private:
  std::vector<std::string> lines_;
  int last_ = 0;
};

// A row of stars from column l to r and single stars at both edges on the
// lines between top and bottom; thickness 2 doubles both.
void frame(Page& page, int top, int bottom, int l, int r, int thickness) {
  // The max keeps the length from going negative when r lies left of l; the row is then empty.
  const std::string row(static_cast<size_t>(std::max(r - l + 1, 0)), '*');
  for (int t = 0; t < thickness; ++t) {
    page.put(top + t, l, row);
    page.put(bottom - t, l, row);
  }
  const std::string edge(static_cast<size_t>(thickness), '*');
  // The edges run over the corner rows too. With thickness 2 the right one starts at r - 1, so the
  // frame's outermost column is r for either thickness.
  for (int line = top; line <= bottom; ++line) {
    page.put(line, l, edge);
    page.put(line, r - thickness + 1, edge);
  }
}

// Doubles the length, with a blank after the last character as well: "AB" becomes "A B ". A name
// of p characters put at column 40 - p therefore fills columns 40 - p to 39 + p, centred on the
// narrow page.
std::string spaced(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    out += ' ';
  }
  return out;
}

// Julian day number in integer arithmetic; the order of the divisions matters, as each one
// truncates. 1 January 2000 gives 1 + 30 + 734000 - 3500 + 1721014 = 2451545. Every fourth year
// counts as a leap year, which agrees with the calendar from March 1900 to February 2100.
int32_t day_number(int32_t day, int32_t month, int32_t year) {
  return day + (275 * month) / 9 + 367 * year - (7 * ((month + 9) / 12 + year)) / 4 + 1721014;
}

// An empty text is not a number, so a missing field fails the test too.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Does no checking: the callers test with all_digits first and pass at most four digits, which
// cannot overflow.
int32_t to_int(std::string_view s) {
  int32_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

// Month 1 to 12 of a three-letter name, 0 when none.
int32_t month_of(std::string_view name) {
  // Compares only at multiples of three, so letters that straddle two months, such as "ANF", do
  // not match. The name must already be in upper case.
  for (int32_t m = 0; m < 12; ++m)
    if (month_names.substr(static_cast<size_t>(3 * m), 3) == name) return m + 1;
  return 0;
}

// Keeps the last two digits of a value that is not negative: 7 gives "07" and 2017 gives "17".
std::string two_digits(int32_t v) {
  return std::string(1, static_cast<char>('0' + (v / 10) % 10)) + static_cast<char>('0' + v % 10);
}

// A date of form 1 (YYYYMMDD) or 2 (DD-MON-YYYY) read into day, month, year.
struct Date {
  // Stays 0 until a text has been read in full, so callers need to test only this field.
  int32_t form = 0;  // 0: not a date
  int32_t day = 0, month = 0, year = 0;
};

// Tells the form by the length left after the text is cut at its first blank: 11 characters is
// DD-MON-YYYY, 8 is YYYYMMDD. A leading blank leaves nothing and so gives form 0; MONDAT, by
// contrast, accepts a day written that way.
Date read_date(std::string_view text) {
  std::string d = rt::to_upper(rt::fixed(text, 11));
  if (const size_t b = d.find(' '); b != std::string::npos) d.resize(b);
  Date r;
  if (d.size() == 11) {
    if (!all_digits(d.substr(0, 2)) || !all_digits(d.substr(7, 4))) return r;
    r = {2, to_int(d.substr(0, 2)), month_of(d.substr(3, 3)), to_int(d.substr(7, 4))};
  } else if (d.size() == 8) {
    if (!all_digits(d)) return r;
    r = {1, to_int(d.substr(6, 2)), to_int(d.substr(4, 2)), to_int(d.substr(0, 4))};
  } else {
    return r;
  }
  // An unknown month name arrives here as month 0 and is turned down with the other range errors.
  // The other fields keep their values, so they mean something only when form is not 0.
  if (r.day < 1 || r.day > 31 || r.month < 1 || r.month > 12) r.form = 0;
  return r;
}

// localtime_r fills a structure of the caller's, where localtime would return one shared by the
// whole process.
std::tm local_now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

}  // namespace

// Copies glyphs from left to right, with next as the first free column, counted from 1. The rows
// are reset first, so the result holds nothing from an earlier call, even when no character can be
// drawn.
void BIGTXT(std::string_view text, char mark, std::array<std::string, 7>& rows, int32_t& width,
            size_t row_length) {
  for (std::string& r : rows) r = std::string(row_length, ' ');
  width = 0;
  int32_t next = 1;
  const size_t n = rt::trimmed_length(text);
  for (size_t i = 0; i < n; ++i) {
    const char c = UPCHR(text[i]);
    const auto g = std::find_if(std::begin(glyphs), std::end(glyphs),
                                [c](const Glyph& gl) { return gl.ch == c; });
    // A character without a glyph, such as '-', is left out and takes no space.
    if (g == std::end(glyphs)) continue;
    // A letter is drawn whole or not at all, and the first that does not fit ends the text. In 131
    // columns, 14 letters of width 7 fit: the 14th covers columns 118 to 124, and a 15th would end
    // at 133.
    if (next + g->width - 1 > static_cast<int32_t>(row_length)) break;
    for (int row = 0; row < 7; ++row) {
      // Bands count from 1 and have seven rows each, so band 2 starts at font_rows[7].
      const std::string_view band = font_rows[(g->band - 1) * 7 + row];
      for (int k = 0; k < g->width; ++k)
        rows[static_cast<size_t>(row)][static_cast<size_t>(next - 1 + k)] =
            band[static_cast<size_t>(g->start - 1 + k)] == '#' ? mark : ' ';
    }
    width = next + g->width - 1;
    // Leaves two blank columns between letters: after a first letter in columns 1 to 7 the next
    // starts at 10. width itself stays at the last letter's edge, so centring ignores the gap.
    next = width + 3;
  }
}

// Changes a to z only and does not depend on the locale.
char UPCHR(char ch) {
  return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// Writes only when sw is 0. The output unit is asked for on each call, so a change of unit takes
// effect at the next line.
void PRTTXT(int32_t sw, std::string_view text) {
  if (sw != 0) return;
  int32_t in = 0, out = 0;
  UNITPR(2, in, out);
  rt::write_text_record(out, text);
}

// Lays the banner out from top to bottom, with n, last and m in turn as the next line to use, and
// then cuts the page into records. The page is filled completely before anything is returned.
std::vector<std::string> banner_lines(const ProgramIdentity& id) {
  const std::string option(rt::trim(rt::to_upper(id.HEADER)));
  if (option == "NONE") return {};
  std::string user, account;
  int32_t mode = 0;
  USRINF(user, account, mode);

  // These defaults are the layout of LONG and WIDE, which is why their branch below is empty. An
  // unknown or empty option also keeps them when USRINF gave mode -1; with any other mode it gets
  // the layout of SHORT.
  bool eject = true, wide = true, small = false;
  if (option == "SHORT") {
    eject = false, wide = false;
  } else if (option == "SHORT/SMALL") {
    eject = false, wide = false, small = true;
  } else if (option == "NARROW") {
    wide = false;
  } else if (option == "NARROW/SMALL") {
    wide = false, small = true;
  } else if (option == "LONG" || option == "WIDE") {
  } else if (mode != -1) {  // window mode takes an unknown option as SHORT
    eject = false, wide = false;
  }

  Page page;
  // A 1 in the first column is the Fortran carriage control for a new page.
  if (eject) page.put(1, 1, "1");
  const int centre = wide ? 65 : 40;
  // One text holds three title parts: characters 1 to 80, 81 to 160 and 161 to 255. The parts are
  // views into title_all, which therefore has to live until the last of them has been put on the
  // page.
  const std::string title_all = rt::fixed(id.TITLE, 255);
  const std::string_view title = rt::trim_right(std::string_view(title_all).substr(0, 80));
  const int t = static_cast<int>(title.size());
  const std::string_view program = rt::trim_right(id.PROGRAM);
  int n = 0;

  if (wide) {
    for (int i = 0; i < 10; ++i) page.put(7 + i, 32, family_word[i]);
    std::array<std::string, 7> rows;
    int32_t w = 0;
    BIGTXT(program, '*', rows, w, 131);
    // Centres the letters on column 65: a width of 61 starts at 35. From a width of 128 on the
    // text starts at column 1.
    const int start = w / 2 <= 63 ? 65 - w / 2 : 1;
    for (int i = 0; i < 7; ++i)
      page.put(24 + i, start,
               std::string_view(rows[static_cast<size_t>(i)]).substr(0, static_cast<size_t>(w)));
    page.put(33, 65 - t / 2, title);
    // The frame is first fitted to the block letters, then widened if the title needs more. With w
    // = 61 it spans 28 to 103; an 80-character title would reach past that, so the frame becomes
    // 18 to 112.
    int l = 65 - w / 2 - 7, r = 65 - w / 2 + w + 7;
    if (r < 65 - t / 2 + t + 6) l = 65 - t / 2 - 7, r = 65 - t / 2 + t + 7;
    // Without room on the left the frame is left out. Thirteen letters of width 7 (w = 115) give l
    // = 1 and still get one; fourteen do not.
    if (l >= 1) frame(page, 20, 37, l, r, 2);
    n = 40;
  } else {
    // Limits the name to 30 characters, which take 60 columns once spaced.
    const int p = static_cast<int>(std::min<size_t>(program.size(), 30));
    int top, name_line, title_line, bottom, l, r;
    if (!small) {
      for (int i = 0; i < 10; ++i) page.put(4 + i, 7, family_word[i]);
      top = eject ? 20 : 16;
      name_line = top + 2;
      title_line = top + 4;
      bottom = top + 6;
      // An empty starting frame: the name test below is then always true and sets the real width.
      l = 40, r = 40;
    } else {
      page.put(eject ? 6 : 5, 33, "Q  U  A  R  N");
      // The small layout puts the family word inside the frame, so the frame starts above it, and
      // 28 to 51 is the least width that goes round it.
      top = 3;
      name_line = eject ? 9 : 7;
      title_line = name_line + (eject ? 3 : 2);
      bottom = title_line + (eject ? 3 : 2);
      l = 28, r = 51;
    }
    page.put(name_line, 40 - p, spaced(program.substr(0, static_cast<size_t>(p))));
    page.put(title_line, 40 - t / 2, title);
    // The frame only ever grows, first for the name, then for the title. In the small layout a
    // name of 6 keeps 28 to 51, a name of 8 gives 27 to 52, and a title of 20 then gives 25 to 55.
    // A title of 70 or more brings l to 0 or below, and no frame is drawn.
    if (44 + p > r) l = 35 - p, r = 44 + p;
    if (45 - t / 2 + t > r) l = 35 - t / 2, r = 45 - t / 2 + t;
    if (l >= 1) frame(page, top, bottom, l, r, 1);
    n = bottom + (eject ? 4 : 2);
  }

  // The title's second part, centred.
  const std::string_view title2 = rt::trim(std::string_view(title_all).substr(80, 80));
  if (!title2.empty()) {
    page.put(n, centre - static_cast<int>(title2.size()) / 2, title2);
    n += (!wide && eject) ? 3 : 2;
  }
  n += eject ? 4 : 2;

  const InstallationRecord ins = GETINS();
  // On a shared line the left text is put first and the right one over it. In the narrow layout
  // that leaves the left column 40 characters, 25 of them for the value after its label.
  const int left = wide ? 16 : 3;
  const int right = wide ? 80 : 43;
  page.put(n, left, "Program id   : " + std::string(rt::trim_right(id.PROGID)));
  page.put(n, right, "Computer         : " + rt::fixed(ins.PROCESSOR, 25));
  page.put(n + 1, left, "Release date : " + std::string(rt::trim_right(id.RELDATE)));
  page.put(n + 1, right, "Impl. update     : " + std::string(rt::trim_right(id.UPDATE)));
  page.put(n + 2, left, "Access time  : " + DATSTR() + " " + TIMSTR());
  page.put(n + 2, right, "Operating system : " + rt::fixed(ins.OPSYS, 25));
  if (rt::trimmed_length(user) > 0) page.put(n + 3, left, "User id      : " + user);
  if (rt::trimmed_length(account) > 0) page.put(n + 4, left, "Account      : " + account);
  page.put(n + 4, right, "Installation     : " + rt::fixed(ins.INSTALLATION, 25));
  // Counted whether or not the user and account lines were filled, so the blocks below do not
  // shift with them.
  int last = n + 4;

  const std::string notes = rt::fixed(id.NOTES, 100);
  if (rt::trimmed_length(notes) > 0) {
    last = n + (eject ? 7 : 6);
    page.put(last, left, "Special notes for this program version :");
    // The notes are two halves of 50 characters, each on its own line without regard to words. An
    // empty half uses no line.
    for (size_t k = 0; k < notes.size(); k += 50) {
      const std::string_view piece = rt::trim_right(std::string_view(notes).substr(k, 50));
      if (piece.empty()) continue;
      page.put(++last, left + 3, piece);
    }
  }

  int m = last + (eject ? 3 : 2);
  const std::string_view title3 = rt::trim(std::string_view(title_all).substr(160));
  if (!title3.empty()) page.put(m++, left + 3, title3);
  std::vector<std::string> addresses(40);
  int32_t ngot = 0;
  IDNGET("GET", "LOCAL-ADDRESSES", addresses, 40, ngot);
  for (int32_t i = 0; i < ngot; ++i)
    if (addresses[static_cast<size_t>(i)] != ",")
      page.put(m++, left + 3, rt::fixed(addresses[static_cast<size_t>(i)], 50));

  const size_t page_width = wide ? 131 : 79;
  std::vector<std::string> out;
  // Adds two blank lines after the last visible one, as far as the 70 lines of the page allow.
  for (int line = 1; line <= page.last() + 2 && line <= 70; ++line) {
    std::string text = page.line(line).substr(0, page_width);
    // Trailing blanks go, but one character always stays, so a blank line is written as a single
    // blank and not as an empty record.
    text.resize(std::max<size_t>(rt::trimmed_length(text), 1));
    // Applied last, so that it covers the inserted names, dates and addresses as well as the fixed
    // labels.
    if (ins.UPPER == -1) text = rt::to_upper(text);
    out.push_back(std::move(text));
  }
  return out;
}

// The lines for the standard output unit go through PRTTXT, the others straight to their unit.
// With the option NONE there are no lines and nothing is written.
void BANNER(int32_t unit, const ProgramIdentity& id) {
  int32_t in = 0, out = 0;
  UNITPR(2, in, out);
  for (const std::string& line : banner_lines(id)) {
    if (unit == out)
      PRTTXT(0, line);
    else
      rt::write_text_record(unit, line);
  }
}

void DATFMT(std::string_view option, std::string_view date1, std::string& date2, int32_t& result) {
  const std::string opt(rt::trim_right(rt::to_upper(rt::fixed(option, 20))));
  // Set before any test, so each early return and an unknown option report the error without
  // further code.
  result = -1;
  const Date d1 = read_date(date1);
  if (d1.form == 0) return;
  if (opt == "FORMAT") {
    result = d1.form;
  } else if (opt == "LONG") {
    const size_t room = date2.empty() ? 11 : date2.size();
    // LONG blanks date2 before it checks the room, so a text that is too short comes back blank;
    // SHORT leaves such a text as it was. Room beyond the 11 characters stays blank.
    date2 = std::string(room, ' ');
    if (room < 11) return;
    date2.replace(0, 11,
                  two_digits(d1.day) + "-" +
                      std::string(month_names.substr(static_cast<size_t>(3 * (d1.month - 1)), 3)) +
                      "-" + std::to_string(d1.year));
    result = 0;
  } else if (opt == "SHORT") {
    const size_t room = date2.empty() ? 8 : date2.size();
    if (room < 8) return;
    date2 = rt::fixed(std::to_string(d1.year) + two_digits(d1.month) + two_digits(d1.day), room);
    result = 0;
  } else if (opt == "DIF") {
    const Date d2 = read_date(date2);
    if (d2.form == 0) return;
    // Days from date2 to date1, positive when date1 is later. The two may be in different forms:
    // "01-MAR-2000" and "20000101" give 2451605 - 2451545 = 60.
    result = day_number(d1.day, d1.month, d1.year) - day_number(d2.day, d2.month, d2.year);
  } else if (opt == "JULIAN") {
    result = day_number(d1.day, d1.month, d1.year);
  }
}

// Only digits in 6 or 8 places are turned into a month-name date, and 9 or 11 characters are
// turned back. Whenever the input does not fit or the room is too small, text is left unchanged,
// so the caller sees its own earlier contents.
void MONDAT(std::string_view date, std::string& text) {
  const std::string_view d = rt::trim_right(date);
  // The search starts at the second character, so that the blank of a day such as " 7-OCT-2023"
  // does not end the word.
  const std::string_view word = d.substr(0, d.find(' ', 1));
  if (word.size() < 2) return;
  const size_t room = text.empty() ? 11 : text.size();
  // A day written with a leading blank is taken with a leading zero.
  std::string w(word);
  if (w[0] == ' ') w[0] = '0';
  auto month_name = [](int32_t m) {
    return std::string(month_names.substr(static_cast<size_t>(3 * (m - 1)), 3));
  };
  if ((w.size() == 6 || w.size() == 8) && all_digits(w)) {
    // The month always stands four places before the end: at 2 in YYMMDD and at 4 in YYYYMMDD.
    const size_t y = w.size() - 4;
    const int32_t month = to_int(w.substr(y, 2));
    if (month < 1 || month > 12) return;
    if (w.size() == 6 && room > 8)
      text = rt::fixed(w.substr(4, 2) + "-" + month_name(month) + "-" + w.substr(0, 2), room);
    else if (w.size() == 8 && room > 10)
      text = rt::fixed(w.substr(6, 2) + "-" + month_name(month) + "-" + w.substr(0, 4), room);
  } else if (w.size() == 9 || w.size() == 11) {
    // The name is put in upper case first, so "17-Oct-2023" also gives "20231017". The separators
    // are not looked at.
    const int32_t month = month_of(rt::to_upper(w.substr(3, 3)));
    if (month == 0) return;
    const std::string day = w.substr(0, 2);
    if (w.size() == 9 && room >= 6)
      text = rt::fixed(w.substr(7, 2) + two_digits(month) + day, room);
    else if (w.size() == 11 && room > 7)
      text = rt::fixed(w.substr(7, 4) + two_digits(month) + day, room);
  }
}

std::string DATSTR() {
  // The 11 blanks are the room MONDAT needs for a four-digit year; an 8-digit date would not be
  // converted with less.
  std::string text(11, ' ');
  MONDAT(DATNOW(), text);
  return text;
}

std::string TIMSTR() {
  const std::tm tm = local_now();
  return two_digits(tm.tm_hour) + ":" + two_digits(tm.tm_min) + ":" + two_digits(tm.tm_sec);
}

std::string DATNOW() {
  const std::tm tm = local_now();
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  return std::to_string(tm.tm_year + 1900) + two_digits(tm.tm_mon + 1) + two_digits(tm.tm_mday);
}

// Takes date, time and milliseconds from the one value now. Separate calls of DATNOW and TIMSTR
// read the clock twice and could fall on either side of midnight.
ClockStamp clock_stamp() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  localtime_r(&t, &tm);
  char d[40], h[48];  // room for any int the compiler cannot rule out
  std::snprintf(d, sizeof d, "%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  std::snprintf(h, sizeof h, "%02d%02d%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec,
                static_cast<int>(ms));
  return {d, h};
}

// Reads fixed columns: "Oct  7 2023" has the month at 0, the day at 4 and the year at 7. It gives
// "07-OCT-2023", or " 7-OCT-2023" with keep_blank. The length test comes first because substr
// throws when its start lies beyond the end.
std::string build_date_text(std::string_view compiler_date, bool keep_blank) {
  if (compiler_date.size() < 11) return std::string(11, ' ');
  std::string day(compiler_date.substr(4, 2));
  if (day[0] == ' ' && !keep_blank) day[0] = '0';
  std::string month(compiler_date.substr(0, 3));
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char can hold.
  for (char& c : month) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return day + "-" + month + "-" + std::string(compiler_date.substr(7, 4));
}

}  // namespace tavik::support
