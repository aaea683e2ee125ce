#pragma once
// Blank-padded fixed-length texts, the way the programs' records and
// namelist members hold them. A NUL counts as a blank when trimming.

#include <cstddef>
#include <string>
#include <string_view>

namespace tavik::rt {

// The text cut or blank-padded to exactly len characters.
std::string fixed(std::string_view text, size_t len);

// Length without trailing blanks and NULs.
size_t trimmed_length(std::string_view text);

// The text without trailing blanks and NULs.
std::string_view trim_right(std::string_view text);

// The text without leading and trailing blanks and NULs.
std::string_view trim(std::string_view text);

// Fortran comparison: the shorter text is taken as padded with blanks.
bool equal_padded(std::string_view a, std::string_view b);

// ASCII case conversion; other bytes stay as they are.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// Case-insensitive comparison of ASCII texts of equal length.
bool equal_nocase(std::string_view a, std::string_view b);

}  // namespace tavik::rt
