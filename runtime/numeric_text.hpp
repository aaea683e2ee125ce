#pragma once
// Reading the text of one numeric or logical value the way Fortran input
// does. Shared by formatted input (I, F, E, D, G, L fields), list-directed
// input and namelist input, so all three accept the same numbers.

#include <cstdint>
#include <string_view>

namespace tavik::rt {

// Leading and trailing blanks are ignored; an optional sign; digits. An
// all-blank text is 0 (a blank field reads as zero). False for anything else
// or for a value outside 64 bits.
bool parse_fortran_integer(std::string_view text, int64_t& value);

// Leading and trailing blanks are ignored; an optional sign, digits with an
// optional decimal point, and an optional exponent: a letter E, D or Q
// followed by an optionally signed integer, or a bare signed integer
// ("1.5+03"). Without a decimal point in the text the value is divided by
// 10^implied_decimals (the d of Fw.d). "Inf", "Infinity" and "NaN" (any case,
// optionally signed) are accepted. An all-blank text is 0. Values are
// rounded once, from the decimal text to the target type.
bool parse_fortran_real(std::string_view text, double& value, int implied_decimals = 0);
bool parse_fortran_real(std::string_view text, float& value, int implied_decimals = 0);

// Optional blanks, an optional '.', then T or F (any case); the rest of the
// text is ignored (".TRUE.", "true", "T" and "F" are all accepted).
bool parse_fortran_logical(std::string_view text, bool& value);

}  // namespace tavik::rt
