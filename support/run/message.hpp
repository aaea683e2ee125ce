#pragma once
// The message module of the support libraries: one message is built in a
// buffer of 24 lines of 80 characters (whole lines, words and integers
// appended to the last line, "$$$$" placeholder fields filled in), then
// printed with a severity that picks the star level of its first line and
// its class (plain, warning, error). Printed lines go to the log unit.
//
// This port has no message window: MSGPRT never shows a box, every printed
// line reaches the log unit only.
//
// Misuse of the module prints a fixed report on the print unit (the second
// standard unit) and stops with status 1 unless the call before it was
// MSGMIS("NO ABORT", ...). MSGSYS always stops with status 1.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavik::support {

inline constexpr int32_t message_lines = 24;
inline constexpr int32_t message_width = 80;
inline constexpr int32_t max_star_level = 10;

struct MessageModule {
  int32_t log_unit = 0;  // unit receiving printed lines; 0 or less: no log
  std::array<std::string, message_lines> buffer = blank_buffer();
  int32_t line_count = 0;  // lines in use, 0 to 24
  int32_t scan_pos = 1;    // 1-based position in the 1920-character buffer text
  int32_t NSTARS = 0;      // width of the star margin
  int32_t MSTARU = 0;      // highest star level
  int32_t LSTARU = 0;      // default level for severities -1 and 99
  std::array<int32_t, max_star_level + 1> suppressed{};  // per level; printed while 0
  int32_t IWAR = 2;                                      // lowest level printed as a warning
  int32_t IERR = 4;                                      // lowest level printed as an error
  bool initialised = false;
  bool abort_on_misuse = true;
  enum class LogState { Unknown, Open, Closed } log_state = LogState::Unknown;

  static std::array<std::string, message_lines> blank_buffer() {
    std::array<std::string, message_lines> b;
    b.fill(std::string(message_width, ' '));
    return b;
  }
};

inline MessageModule message_module;

// Starts the module afresh on log unit iunit; NSTARS and MSTARU are
// corrected in place when they are out of range.
void MESSAG(int32_t iunit, int32_t& NSTARS, int32_t& MSTARU);
void MSGDSU(int32_t LSTARU);
void MSGSEV(int32_t IERR, int32_t IWAR);
// option "OFF", "ON" or "RESET" (exact upper case)
void MSGLVL(std::string_view option, int32_t level);
void MSGICK(int32_t mode);

void MSGPUT(std::string_view text);
void MSGADD(int32_t nblank, std::string_view text);
void MSGADI(int32_t nblank, int32_t ival);

// The next placeholder field from the scan position; kind is ' ' when none.
struct PlaceholderField {
  int32_t line = 0;
  int32_t col = 0;
  int32_t width = 0;
  int32_t ndec = 0;
  char kind = ' ';  // 'I', 'F', 'E', 'G' or ' '
};
PlaceholderField FINDLC();
void MSGFLI(int32_t ival);
void MSGFLT(std::string_view text);

void MSGOPR(int32_t ios);
// Takes line 1 out of the buffer; len is its trimmed length, -1 for an empty buffer.
void MSGTAK(std::string& text, int32_t& len);
void MSGCLR();
void MSGUSE(int32_t isev);

[[noreturn]] void MSGSYS(std::string_view name);
void MSGMIS(std::string_view routine, std::string_view text, int32_t value);
void MSGPRT(int32_t code, std::string_view line);
void MSGLOG(std::string_view line);

// Prints a line of at most 132 characters on unit iw (the data handling's
// print unit), then blanks it.
void PRTLIN(std::string& line, int32_t iw);
void WALK();
void WINDUP();
[[noreturn]] void TEFLTX();

}  // namespace tavik::support
