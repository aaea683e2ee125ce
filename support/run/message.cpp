#include "support/run/message.hpp"

#include <algorithm>

#include "runtime/text.hpp"
#include "runtime/units.hpp"
#include "support/run/exit_program.hpp"
#include "support/run/file_open.hpp"
#include "support/run/named_values.hpp"
#include "support/run/text_utils.hpp"

namespace tavik::support {

namespace {

constexpr int32_t buffer_chars = message_lines * message_width;

MessageModule& mm() {
  return message_module;
}

// Character at 1-based position p of the buffer read as one text.
char& buffer_char(int32_t p) {
  return mm().buffer[static_cast<size_t>((p - 1) / message_width)]
                    [static_cast<size_t>((p - 1) % message_width)];
}

int32_t print_unit() {
  int32_t in = 0, out = 0;
  UNITPR(2, in, out);
  return out;
}

void print_record(std::string_view record) {
  rt::write_text_record(print_unit(), record);
}

std::string right_justified(int32_t value, int32_t width) {
  std::string text;
  int32_t nchar = 0;
  INTTXT(value, "R", text, width, nchar);
  return text;
}

// A report that lets the caller go on.
void misuse(std::string_view routine, std::string_view text, int32_t value) {
  MSGMIS("NO ABORT", "", 0);
  MSGMIS(routine, text, value);
}

void empty_buffer() {
  mm().line_count = 0;
  mm().scan_pos = 1;
}

// Step 2 of MSGPUT and MSGOPR: a full buffer is reported and emptied.
void make_room(std::string_view routine) {
  if (mm().line_count >= message_lines) {
    misuse(routine, "CLEARING BUFFER: TOO MANY LINES IN BUFFER:", mm().line_count);
    empty_buffer();
  }
}

void append_line(std::string_view text) {
  mm().buffer[static_cast<size_t>(mm().line_count)] = rt::fixed(text, message_width);
  ++mm().line_count;
}

// Writes text at 1-based buffer position p.
void write_at(int32_t p, std::string_view text) {
  for (size_t i = 0; i < text.size() && p + static_cast<int32_t>(i) <= buffer_chars; ++i)
    buffer_char(p + static_cast<int32_t>(i)) = text[i];
}

bool is_field_char(char c) {
  return c == '.' || c == 'E' || c == 'F' || c == 'G';
}

}  // namespace

void MESSAG(int32_t iunit, int32_t& NSTARS, int32_t& MSTARU) {
  if (MSTARU > max_star_level) {
    misuse("MESSAG", "MSTARU TOO LARGE. MAX VALUE USED:", max_star_level);
    MSTARU = max_star_level;
  }
  if (NSTARS < MSTARU) {
    misuse("MESSAG", "NSTARS AND MSTARU INCOMPATIBLE. USING NSTARS:", MSTARU);
    NSTARS = MSTARU;
  }
  if (mm().log_unit != iunit) mm().log_state = MessageModule::LogState::Unknown;
  mm().log_unit = iunit;
  empty_buffer();
  mm().LSTARU = 0;
  mm().NSTARS = NSTARS;
  mm().MSTARU = std::max(MSTARU, 0);
  MSGLVL("RESET", 0);
  MSGSEV(4, 2);
  MSGICK(0);
}

void MSGDSU(int32_t LSTARU) {
  if (LSTARU >= 0 && LSTARU <= mm().MSTARU) {
    mm().LSTARU = LSTARU;
    return;
  }
  mm().LSTARU = std::clamp(LSTARU, 0, mm().MSTARU);
  misuse("MSGDSU", "ILLEGAL VALUE OF LSTARU. USING:", mm().LSTARU);
}

void MSGSEV(int32_t IERR, int32_t IWAR) {
  if (IWAR < IERR) {
    mm().IERR = IERR;
    mm().IWAR = IWAR;
    return;
  }
  misuse("MSGSEV", "CALL IGNORED: IWAR MUST BE < IERR. IERR:", IERR);
}

void MSGLVL(std::string_view option, int32_t level) {
  const std::string_view opt = rt::trim_right(option);
  const int32_t top = std::min(level, max_star_level);
  if (opt == "OFF") {
    for (int32_t l = 0; l <= top; ++l) ++mm().suppressed[static_cast<size_t>(l)];
  } else if (opt == "ON") {
    for (int32_t l = 0; l <= top; ++l) {
      int32_t& counter = mm().suppressed[static_cast<size_t>(l)];
      if (counter == 0) {
        misuse("MSGLVL", "ILLEGAL \"ON: CALL. LEVEL=", level);
        return;
      }
      --counter;
    }
  } else if (opt == "RESET") {
    mm().suppressed.fill(0);
  } else {
    MSGMIS("MSGLVL", rt::fixed("ILLEGAL VALUE OF OPTION = " + std::string(option), 79), 0);
  }
}

void MSGICK(int32_t mode) {
  if (mode == 0) {
    mm().initialised = true;
  } else if (!mm().initialised) {
    MSGMIS("MSGICK", "MESSAG HAS NOT BEEN INITIALISED", 0);
  }
}

void MSGPUT(std::string_view text) {
  MSGICK(1);
  make_room("MSGPUT");
  const size_t l = rt::trimmed_length(text);
  if (l <= static_cast<size_t>(message_width)) {
    append_line(text);
    return;
  }
  // A long text continues over lines marked with " &" and "& ".
  append_line(std::string(text.substr(0, 78)) + " &");
  size_t pos = 78;
  while (l - pos > 78) {
    if (mm().line_count >= message_lines) return;
    append_line("& " + std::string(text.substr(pos, 76)) + " &");
    pos += 76;
  }
  if (mm().line_count >= message_lines) return;
  append_line("& " + std::string(text.substr(pos, l - pos)));
}

void MSGADD(int32_t nblank, std::string_view text) {
  MSGICK(1);
  if (mm().line_count == 0) {
    mm().buffer[0] = std::string(message_width, ' ');
    mm().line_count = 1;
  }
  std::string& last = mm().buffer[static_cast<size_t>(mm().line_count - 1)];
  const int32_t b = LENTRM(last);
  const int32_t l = LENTRM(text);
  if (l == 0) return;
  const int32_t s = b + std::max(nblank, 0) + 1;
  const int32_t w = std::min(78 - mm().NSTARS, message_width);
  if (s + l - 1 <= w) {
    last.replace(static_cast<size_t>(s - 1), static_cast<size_t>(l),
                 text.substr(0, static_cast<size_t>(l)));
    return;
  }
  if (s > w) {
    MSGPUT(text);
    return;
  }
  // Wrap at the last blank that still fits in the room.
  const int32_t r = w - s + 1;
  for (int32_t k = r; k >= 1; --k) {
    if (text[static_cast<size_t>(k - 1)] == ' ') {
      last.replace(static_cast<size_t>(s - 1), static_cast<size_t>(k),
                   text.substr(0, static_cast<size_t>(k)));
      MSGPUT(text.substr(static_cast<size_t>(k), static_cast<size_t>(l - k)));
      return;
    }
  }
  MSGPUT(text);
}

void MSGADI(int32_t nblank, int32_t ival) {
  MSGICK(1);
  MSGADD(nblank, std::to_string(ival));
}

PlaceholderField FINDLC() {
  PlaceholderField f;
  int32_t p = mm().scan_pos;
  for (; p <= buffer_chars; ++p) {
    const char c = buffer_char(p);
    if (c == '$') break;
    if (is_field_char(c) && p < buffer_chars && buffer_char(p + 1) == '$') break;
  }
  if (p > buffer_chars) {
    misuse("FINDLC", "$$ FIELD NOT FOUND, J=", mm().scan_pos);
    return f;
  }
  auto skip_dollars = [](int32_t q) {
    while (q <= buffer_chars && buffer_char(q) == '$') ++q;
    return q;
  };
  int32_t q = p;
  int32_t ndec = 0;
  char kind = 'I';
  if (buffer_char(p) != '$') {  // the field starts with its point or letter
    kind = buffer_char(p) == '.' ? 'F' : buffer_char(p);
    const int32_t e = skip_dollars(p + 1);
    ndec = e - (p + 1);
    q = e;
  } else {
    q = skip_dollars(p);
    if (q <= buffer_chars && is_field_char(buffer_char(q))) {
      kind = buffer_char(q) == '.' ? 'F' : buffer_char(q);
      const int32_t e = skip_dollars(q + 1);
      ndec = e - (q + 1);
      q = e;
    }
  }
  mm().scan_pos = q;
  if (kind != 'I' && q <= buffer_chars && is_field_char(buffer_char(q)))
    MSGMIS("FINDLC", "$$ FIELD MAY NOT END WITH . E F G", 0);
  f.line = (p - 1) / message_width + 1;
  f.col = p - message_width * ((p - 1) / message_width);
  f.width = q - p;
  f.ndec = kind == 'I' ? 0 : ndec;
  f.kind = kind;
  return f;
}

void MSGFLI(int32_t ival) {
  const PlaceholderField f = FINDLC();
  if (f.kind == ' ') {
    MSGADI(1, ival);
    return;
  }
  write_at((f.line - 1) * message_width + f.col, right_justified(ival, f.width));
}

void MSGFLT(std::string_view text) {
  const PlaceholderField f = FINDLC();
  if (f.kind == ' ') {
    MSGADD(1, text);
    return;
  }
  const size_t width = static_cast<size_t>(f.width);
  const std::string value =
      rt::trimmed_length(text) <= width ? rt::fixed(text, width) : std::string(width, '*');
  write_at((f.line - 1) * message_width + f.col, value);
}

void MSGOPR(int32_t ios) {
  make_room("MSGOPR");
  std::string text(72, ' ');
  IOSTXT(ios, text);
  append_line(text);
}

void MSGTAK(std::string& text, int32_t& len) {
  if (mm().line_count == 0) {
    text = std::string(message_width, ' ');
    len = -1;
    return;
  }
  text = mm().buffer[0];
  len = LENTRM(text);
  for (int32_t i = 1; i < mm().line_count; ++i)
    mm().buffer[static_cast<size_t>(i - 1)] = mm().buffer[static_cast<size_t>(i)];
  --mm().line_count;
  mm().scan_pos = std::max(1, mm().scan_pos - message_width);
}

void MSGCLR() {
  empty_buffer();
}

void MSGUSE(int32_t isev) {
  int32_t level = 0;
  bool box = false;
  const bool help = isev == -100;
  if (help) {
    level = 0;
  } else if (isev == -1) {
    level = mm().LSTARU;
  } else if (isev >= 0 && isev <= 98) {
    level = std::min(isev, mm().MSTARU);
  } else if (isev == 99) {
    level = mm().LSTARU;
    box = true;
  } else if (isev >= 100) {
    level = std::min(isev - 100, mm().MSTARU);
    box = true;
  } else {
    misuse("MSGUSE", "ILLEGAL VALUE OF ISEV=", isev);
    level = mm().LSTARU;
  }
  if (mm().suppressed[static_cast<size_t>(std::clamp(level, 0, max_star_level))] > 0 ||
      mm().line_count == 0) {
    empty_buffer();
    return;
  }
  const int32_t nstars = mm().NSTARS;
  for (int32_t i = 0; i < mm().line_count; ++i) {
    const std::string& line = mm().buffer[static_cast<size_t>(i)];
    std::string margin;
    if (i == 0)
      margin = std::string(static_cast<size_t>(std::max(nstars - level, 0)), ' ') +
               std::string(static_cast<size_t>(level), '*') + ' ';
    else
      margin = std::string(static_cast<size_t>(nstars + 1), ' ');
    const size_t l = std::max<size_t>(rt::trimmed_length(line), 1);
    MSGPRT(-1, rt::fixed(margin + line.substr(0, l), 100));
  }
  const int32_t cls = level >= mm().IERR ? 2 : (level >= mm().IWAR ? 1 : 0);
  MSGPRT(help ? 110 : cls + (box ? 100 : 0), " ");
  empty_buffer();
}

void MSGSYS(std::string_view name) {
  const std::string stars(static_cast<size_t>(std::max(mm().NSTARS, 0)), '*');
  MSGPRT(-1, rt::fixed(stars + " SYSTEM ERROR IN ROUTINE: " + std::string(rt::trim_right(name)) +
                           " " + stars,
                       100));
  for (int32_t i = 0; i < mm().line_count; ++i)
    MSGPRT(-1, std::string(static_cast<size_t>(mm().NSTARS + 1), ' ') +
                   std::string(rt::trim_right(mm().buffer[static_cast<size_t>(i)])));
  MSGPRT(-1, " ");
  MSGPRT(102, " ");
  empty_buffer();
  WINDUP();
  WALK();
  exit_program(1);
}

void MSGMIS(std::string_view routine, std::string_view text, int32_t value) {
  if (rt::trim_right(routine) == "NO ABORT") {
    mm().abort_on_misuse = false;
    return;
  }
  print_record("***** ILLEGAL USE OF \"MESSAG\" MODULE *****");
  print_record("      SUBROUTINE: " + std::string(rt::trim_right(routine)));
  print_record("      " + std::string(text) + " " + right_justified(value, 8));
  if (mm().line_count == 0) {
    print_record("      MESSAGE BUFFER IS EMPTY.");
  } else {
    print_record("      CONTENTS OF MESSAGE BUFFER:");
    for (int32_t i = 0; i < mm().line_count; ++i) {
      const std::string_view line = rt::trim_right(mm().buffer[static_cast<size_t>(i)]);
      print_record(line.empty() ? std::string() : "      " + std::string(line));
    }
  }
  print_record("");
  if (mm().abort_on_misuse) {
    WINDUP();
    WALK();
    exit_program(1);
  }
  mm().abort_on_misuse = true;
}

void MSGPRT(int32_t code, std::string_view line) {
  // No message window exists in this port: a printed line goes to the log,
  // the end of a message shows no box.
  if (code == -1) MSGLOG(line);
}

void MSGLOG(std::string_view line) {
  if (mm().log_unit <= 0) return;
  if (mm().log_state == MessageModule::LogState::Unknown)
    mm().log_state = rt::is_open(mm().log_unit) ? MessageModule::LogState::Open
                                                : MessageModule::LogState::Closed;
  if (mm().log_state == MessageModule::LogState::Closed) return;
  std::string_view rest = rt::trim_right(line);
  while (true) {
    const size_t lf = rest.find('\n');
    rt::write_text_record(mm().log_unit, " " + std::string(rest.substr(0, lf)));
    if (lf == std::string_view::npos) break;
    rest = rest.substr(lf + 1);
  }
}

void PRTLIN(std::string& line, int32_t iw) {
  constexpr size_t max_len = 132;
  if (line.size() > max_len) {
    for (int i = 0; i < 3; ++i) rt::write_text_record(iw, "");
    rt::write_text_record(iw, " ** WARNING ** From print routine. ");
    rt::write_text_record(iw, " Next line has " +
                                  right_justified(static_cast<int32_t>(line.size()), 4) +
                                  " characters - truncated to" + right_justified(132, 4));
  }
  rt::write_text_record(iw, std::string_view(line).substr(0, std::min(line.size(), max_len)));
  std::fill(line.begin(), line.end(), ' ');
}

void WALK() {
  print_record("        ");
  print_record("        ");
  print_record(" %PROGRAM WALKBACK BY RUNLIB:WALK:");
  print_record(" _________________________________");
  print_record("        ");
  print_record(" %NOT IMPLEMENTED");
}

void WINDUP() {
  print_record(" ***** WINDUP DUMMY ROUTINE CALLED");
}

void TEFLTX() {
  MSGPUT("This routine was missing when linking");
  MSGPUT("this program. ");
  MSGSYS("TEFLTX");
}

}  // namespace tavik::support
