#pragma once
// The sequential branches of the record routines (card-image and
// unformatted interface files). `routine` names the caller in the
// error-return line; `twin` selects the converter's variants.

#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "support/results/table_access.hpp"

namespace tavik::support {

void put_sequential(std::string_view routine, bool twin, std::string_view IDGR, int32_t NWG,
                    std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);
void put_more_sequential(std::string_view routine, std::string_view IDGR, int32_t NWG,
                         std::span<const float> REC, int32_t& NREC, int32_t& IFLAG);
void get_sequential(std::string_view routine, bool twin, std::string& IDGR, int32_t& NWR,
                    std::span<float> REC, int32_t& LENREC, int32_t& IFLAG);
// The usual records of unformatted interface files, taken straight: a card
// of a counted or open-ended group that is one card record, nothing cut
// short and no trace printed, written to or read from the slot's staged
// block. False with nothing changed (beyond the look-up of the name, which
// the general routine repeats with the same answer) where put_sequential or
// get_sequential must take the record.
bool put_whole_card(std::string_view IDGR, int32_t NWG, std::span<const float> REC, int32_t NREC,
                    int32_t& IFLAG);
bool get_whole_card(std::string& IDGR, int32_t& NWR, std::span<float> REC, int32_t& LENREC,
                    int32_t& IFLAG);
void get_more_sequential(std::string_view routine, std::string_view IDGR, int32_t& NWR, int32_t IPT,
                         std::span<float> REC, int32_t& LENREC, int32_t& IFLAG);

// A record word as a whole number: the nearest (halves away from zero),
// held to +-2E9; a NaN gives -2E9.
[[gnu::always_inline]] inline int32_t round_word(float v) {
  return std::isnan(v) ? -2000000000 : nearest(v);
}

// True for the names of the two groups whose tails travel in 16-column
// fields and, unformatted, as one record.
bool is_wall_group(std::string_view name);
// True for "IEND" and the names that begin with "FORMAT".
bool is_control_card(std::string_view name);
// True for the names that begin with "FORMAT".
bool begins_format(std::string_view name);

}  // namespace tavik::support
