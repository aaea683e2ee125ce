#pragma once
// Operations on blank-padded fixed-length texts: letter case, trimmed
// lengths (a NUL counts as a blank), justification and the other operations
// of TXTFMT, name matching with abbreviations, integers written into text
// fields and numbers read from texts with a status.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tavik::support {

// Letters a-z of the first n characters become A-Z.
void UPCASE(std::string& text, int32_t n);

// Position of the last character that is neither blank nor NUL; 0 when none.
int32_t LENTRM(std::string_view text);
int32_t LSTNBL(std::string_view text);
// Position of the first character that is neither blank nor NUL; length + 1 when none.
int32_t FSTNBL(std::string_view text);
// The same position; -1 when none.
int32_t NBLPOS(std::string_view text);

// Changes text in place by the option word: centre, initial capitals, lower,
// left-justify, right-justify, upper, "+H", "-H", "-T" and "X:" (removal).
void TXTFMT(std::string& text, std::string_view option);

// Index (1-based) of the entry that name matches exactly, or of the only
// entry it abbreviates (each hyphen-separated part may be shortened); 0 for
// none, -k when k entries match as abbreviations.
int32_t MATCHN(std::string_view name, std::span<const std::string> list);

// Writes ival into text: "C" centred, "R" right-justified and "Z" with
// leading zeros in width columns (nchar = width); otherwise from column 1
// (nchar = number of characters).
void INTTXT(int32_t ival, std::string_view option, std::string& text, int32_t width,
            int32_t& nchar);

// The number in text. status 0 on success, -3 when the text holds no digit,
// positive on a read error (the value is then 0). An all-blank text is 0.
double RDNUMD(std::string_view text, int32_t& status);
// The value of RDNUMD truncated toward zero: status -2 when a fraction was
// cut off, -1 (and +-2147483647) when the value does not fit.
int32_t RDNUMI(std::string_view text, int32_t& status);

}  // namespace tavik::support
