#pragma once
// The start banner of every listing and the date and time texts.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavik::support {

struct ProgramIdentity;

// Prints the start banner on unit for the header option (NONE, SHORT,
// SHORT/SMALL, NARROW, NARROW/SMALL, LONG, WIDE).
void BANNER(int32_t unit, const ProgramIdentity& id);
// The banner's lines as they are written (without record terminators).
std::vector<std::string> banner_lines(const ProgramIdentity& id);

// Draws text in block letters of mark into 7 rows of row_length characters;
// width is the last column drawn (0 when nothing was drawn).
void BIGTXT(std::string_view text, char mark, std::array<std::string, 7>& rows, int32_t& width,
            size_t row_length);
char UPCHR(char ch);
void PRTTXT(int32_t sw, std::string_view text);

// "FORMAT", "LONG", "SHORT", "DIF" or "JULIAN" on dates YYYYMMDD or
// DD-MON-YYYY; -1 for every error. date2 is the output of LONG and SHORT
// (its length on entry is its room; 11 when empty).
void DATFMT(std::string_view option, std::string_view date1, std::string& date2, int32_t& result);
// YYMMDD <-> DD-MON-YY, YYYYMMDD <-> DD-MON-YYYY; text's length on entry is its room.
void MONDAT(std::string_view date, std::string& text);
std::string DATSTR();  // DD-MON-YYYY (11 characters)
std::string TIMSTR();  // hh:mm:ss
std::string DATNOW();  // YYYYMMDD
// Date YYYYMMDD and time of day hhmmss.sss of one reading of the system clock.
struct ClockStamp {
  std::string date, time;
};
ClockStamp clock_stamp();
// The build day DD-MON-YYYY of a compiler date "Mmm dd yyyy" (the form of
// __DATE__, the day blank-padded): the day zero-padded, or as its two
// characters (a blank before a single digit) with keep_blank; 11 blanks for
// a shorter text.
std::string build_date_text(std::string_view compiler_date, bool keep_blank = false);

}  // namespace tavik::support
