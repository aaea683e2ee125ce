#pragma once
// Small services the toolkit's routines share: choosing the database and
// superelements, reading whole records whatever their length, and the
// message lines printed with the default severity.

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "support/results/word_rounding.hpp"

namespace tavik::support::toolkit {

// A stored integer: the real rounded to the nearest integer.
using support::nearest;

// MD-file mdf as "VETRAK" input and output (SRES73, print switch 0).
void select_database(int32_t mdf, int32_t& iflag);
// CSEL73 of superelement index `index` (the top level, 1, as reference 0,
// the first superelement on the file); the reference selected comes back.
void select_superelement(int32_t& index, int32_t& iflag);

// GRES73 of the whole record of `name` with the references: rec grows to
// the record's length when it is longer. The flag: 0 (also after growing),
// 7305, 7306, 7309 (no such record) or an error; nwg the words delivered.
int32_t read_record(std::string_view name, std::span<const int32_t, 3> iref, int32_t nref,
                    std::vector<float>& rec, int32_t& nwg);

// One message line with the default severity; with an integer appended
// after one blank; with the integer filling the line's "$" field.
void say(std::string_view text);
void say_int(std::string_view text, int32_t value);
void say_flag(std::string_view text, int32_t value);

}  // namespace tavik::support::toolkit
